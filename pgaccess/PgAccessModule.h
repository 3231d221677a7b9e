#pragma once

#include "ModuleTable.h"

// The database-access layer's module: its start makes TPSQLDatabase and TPSQLTable known to the
// stored-description reader; its end unloads libpq when it was loaded.
const TModule& PgAccessModule();
