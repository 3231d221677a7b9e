#pragma once

#include "TComponent.h"
#include "TPSQLDatabase.h"
#include "TPSQLTable.h"
#include "TStringField.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// The connection, the table and its two stored fields, set up as the window sets them up on "open".
struct BenchTable {
    TComponent owner;
    TPSQLDatabase* database = new TPSQLDatabase(&owner);
    TPSQLTable* table = new TPSQLTable(&owner);
    TStringField* username = new TStringField(&owner);
    TStringField* nst = new TStringField(&owner);

    BenchTable(const std::string& host, const std::string& port, const std::string& dbname)
    {
        database->SetName("PSQLDatabase1");
        database->SetCharSet("WIN1252");
        database->SetKeepConnection(false);
        database->SetHost(host);
        database->SetPort(static_cast<uint32_t>(std::strtoul(port.c_str(), nullptr, 10)));
        database->SetDatabaseName(dbname);
        database->SetUserName("postgres");
        database->SetSSLMode(sslDisable);
        table->SetName("PSQLTable1");
        table->SetDatabase(database);
        // Loading keeps the stored name unquoted, as the window's description gives it.
        table->SetLoading(true);
        table->SetTableName("users");
        table->SetLoading(false);
        username->SetName("PSQLTable1username");
        username->SetFieldName("username");
        username->SetSize(50);
        username->SetDataSet(table);
        nst->SetName("PSQLTable1nst");
        nst->SetFieldName("nst");
        nst->SetSize(100);
        nst->SetDataSet(table);
    }
};
