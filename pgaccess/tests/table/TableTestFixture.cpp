/*
 * Builds the components that the table tests share and gives each test its own database.
 * TableComponents can be used alone with any port, as the scripted server's tests do; TableTest
 * wraps it, creating the database before the components and destroying them after the test. The
 * free functions pick out and build statement texts, so that tests can compare what was sent.
 */
#include "TableTestFixture.h"

#include "Exceptions.h"

#include <cctype>
#include <cstdio>
#include <functional>

TableComponents::TableComponents(int port, const std::string& database, const std::string& user)
    : owner(std::make_unique<TComponent>())
{
    // The owner destroys these components, so the members are plain pointers that end with it.
    conn = new TPSQLDatabase(owner.get());
    conn->SetName("PSQLDatabase1");
    table = new TPSQLTable(owner.get());
    table->SetName("PSQLTable1");
    username = new TStringField(owner.get());
    username->SetName("PSQLTable1username");
    nst = new TStringField(owner.get());
    nst->SetName("PSQLTable1nst");

    // The table takes its stored name as the description has it: unquoted.
    table->SetLoading(true);
    conn->SetHost("127.0.0.1");
    conn->SetPort(static_cast<uint32_t>(port));
    conn->SetDatabaseName(database);
    conn->SetUserName(user);
    conn->SetSSLMode(sslDisable);
    conn->SetCharSet("WIN1252");
    // Makes the connection end with the table, which many tests rely on when they count sessions.
    conn->SetKeepConnection(false);
    table->SetDatabase(conn);
    table->SetOptions(dsoUseGUIDField);
    table->SetTableName("users");
    username->SetFieldName("username");
    // The sizes stored here do not limit what is read: nst has 100, yet a value of 500 characters
    // arrives whole.
    username->SetSize(50);
    username->SetDataSet(table);
    nst->SetFieldName("nst");
    nst->SetSize(100);
    nst->SetDataSet(table);
    // Ends the loading state, after which a new table name is quoted.
    table->Loaded();
}

// Turns a failed open into its message, so a test can compare it as text; an empty string means
// the table opened. Other kinds of exception pass through to the test runner.
std::string TableComponents::OpenMessage()
{
    try {
        table->Open();
        return "";
    } catch (const Exception& e) {
        return e.Message();
    }
}

Records TableComponents::Read() const
{
    Records out;
    for (int r = 0; r < table->RecordCount(); ++r)
        out.emplace_back(username->TextAt(r), nst->TextAt(r));
    return out;
}

void TableTest::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterized tests have slashes in both names; the loop below turns them into underscores.
    std::string name = std::string("tbl_") + info->test_suite_name() + "_" + info->name();
    for (char& ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch))
                 ? static_cast<char>(std::tolower(static_cast<unsigned char>(ch)))
                 : '_';
    // PostgreSQL cuts identifiers to 63 bytes, which could give two long test names the same
    // database. The hash of the full name keeps them apart: 54 characters, an underscore and 8 hex
    // digits make 63.
    if (name.size() > 63) {
        char hash[9];
        std::snprintf(hash, sizeof hash, "%08zx", std::hash<std::string>{}(name) & 0xffffffffu);
        name = name.substr(0, 54) + "_" + hash;
    }
    db = Server().FreshDatabase(name);
    window = std::make_unique<TableComponents>(Server().port, db, Server().superuser);
    // Shortcuts for the tests. They own nothing and go stale as soon as the window is reset.
    owner = window->owner.get();
    conn = window->conn;
    table = window->table;
    username = window->username;
    nst = window->nst;
}

void TableTest::TearDown()
{
    // Ends the sessions before the next test starts. Does nothing if the test has already reset
    // the window.
    window.reset();
}

TestServer::Rows TableTest::Sql(const std::string& sql) const
{
    return Server().Admin(sql, db);
}

std::vector<std::string> TableTest::TableStatementsSince(size_t mark) const
{
    return FromFirstRead(Server().StatementsSince(mark, db));
}

std::vector<size_t> TableTest::LogLines(const std::vector<std::string>& entries, const std::string& text,
                                        const std::string& alsoContaining) const
{
    // The database name in front ties the entry to this test, as other databases write to the same
    // log.
    const std::string tag = "@" + db + " " + text;
    std::vector<size_t> at;
    for (size_t i = 0; i < entries.size(); ++i)
        if (Contains(entries[i], tag) && Contains(entries[i], alsoContaining))
            at.push_back(i);
    return at;
}

std::vector<std::string> FromFirstRead(const std::vector<std::string>& statements)
{
    size_t first = 0;
    // Without such a statement the search runs to the end and the result is empty, which tells a
    // test that no table was read.
    while (first < statements.size() && !statements[first].starts_with("SELECT * FROM "))
        ++first;
    return {statements.begin() + static_cast<long>(first), statements.end()};
}

std::string FirstRead(const std::string& name)
{
    // Must match the table's first statement to the byte, as the scripted server looks it up by
    // its full text.
    return "SELECT * FROM " + name + "\r\nLIMIT 1\r\n";
}

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}
