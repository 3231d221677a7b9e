#pragma once

// Makes TPSQLDatabase and TPSQLTable known to the stored-description reader.
void RegisterPgAccessClasses();
