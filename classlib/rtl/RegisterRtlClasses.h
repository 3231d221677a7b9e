#pragma once

// Makes TStringField and TDataSource known to the stored-description reader.
void RegisterRtlClasses();
