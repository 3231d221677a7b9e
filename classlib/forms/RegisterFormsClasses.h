#pragma once

// Makes TForm, TLabel, TEdit, TCheckBox, TButton, TMemo and TDBGrid known to the stored description
// reader, with the properties the description writes.
void RegisterFormsClasses();
