#pragma once

#include "ModuleTable.h"

// Makes TStringField and TDataSource known to the stored-description reader.
void RegisterDataClasses();

// The module whose start registers them.
const TModule& DataClassesModule();
