#pragma once

#include "TPSQLDatabase.h"
#include "TPSQLTable.h"
#include "TStringField.h"
#include "ServerLog.h"
#include "TestServer.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using Records = std::vector<std::pair<std::string, std::string>>;

// The window's part for the table: connection, table and the two stored fields, owned, named and
// stored as the window has them (the table name "users" as stored, KeepConnection off).
struct TableComponents {
    TableComponents(int port, const std::string& database, const std::string& user);

    // Opens the table: "" when it opened, else the failure's message.
    std::string OpenMessage();
    // Every record as the stored fields read it: username, nst.
    Records Read() const;

    std::unique_ptr<TComponent> owner;
    TPSQLDatabase* conn = nullptr;
    TPSQLTable* table = nullptr;
    TStringField* username = nullptr;
    TStringField* nst = nullptr;
};

// The components against a fresh database of the test's own on the main server.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static const TestServer& Server() { return TestServer::Main(); }
    // SQL in the test's database, as the superuser.
    TestServer::Rows Sql(const std::string& sql) const;
    std::string OpenMessage() { return window->OpenMessage(); }
    Records Read() const { return window->Read(); }
    // Sessions on the test's database, once they have settled on the expected number (or after a while).
    int SessionsSettledAt(int expected) const { return Server().SessionsSettledAt(db, expected); }
    // What the test's database received since a log mark, from the first read on (the session set-up dropped).
    std::vector<std::string> TableStatementsSince(size_t mark) const;
    // Which log entries of the test's database begin with a text ("LOG:  disconnection") and
    // contain another.
    std::vector<size_t> LogLines(const std::vector<std::string>& entries, const std::string& text,
                                 const std::string& alsoContaining = "") const;

    std::string db;
    std::unique_ptr<TableComponents> window;
    // Shortcuts into window.
    TComponent* owner = nullptr;
    TPSQLDatabase* conn = nullptr;
    TPSQLTable* table = nullptr;
    TStringField* username = nullptr;
    TStringField* nst = nullptr;
};

// The statements from the first read on.
std::vector<std::string> FromFirstRead(const std::vector<std::string>& statements);
// "SELECT * FROM <name>\r\nLIMIT 1\r\n".
std::string FirstRead(const std::string& name);
std::string Repeat(const std::string& text, int times);
