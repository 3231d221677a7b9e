#pragma once

#include "GuiTestMain.h"
#include "LibPqProbe.h"
#include "TApplication.h"
#include "TestServer.h"
#include "TestHelpers.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a user types into the window.
struct Settings {
    std::string host = "127.0.0.1";
    std::string port;
    std::string database;
    std::string table = "users";
    std::string user = "postgres";
    std::string password;
    bool sslOff = true; // the "useSSL" box ticked
};

// The fixture's superuser on a database of a server, over TCP without SSL.
Settings SettingsFor(const TestServer& server, const std::string& database);

// The real window, built from its stored description, hidden. Every message box it shows fails
// the test unless the test takes it out of ShownBoxes().
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Type(const Settings& settings);
    // Presses "open" or "close" as a user does; what the log box got, nullopt when nothing.
    std::optional<std::string> ClickOpen();
    std::optional<std::string> ClickClose();
    // Whether the grid shows an open table, and a cell of it (column 0 username, 1 nst).
    bool TableShown() const;
    int ShownRows() const;
    std::string Cell(int row, int column) const;

    std::unique_ptr<TForm1> form;

private:
    std::optional<std::string> Click(TButton* button);
};

// A cluster of the test's own (no SSL), for faults that stop or restart a server.
class OwnCluster {
public:
    OwnCluster();
    ~OwnCluster();
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    const TestServer& Server() const { return server_; }
    // A fast shutdown: the server ends every session first.
    void Stop();
    void Start();
    void Restart();

private:
    void PgCtl(const std::string& arguments) const;

    std::string folder_, info_;
    TestServer server_;
};

// users(id serial primary key, username varchar(50), nst varchar(100)) with two rows.
void CreateUsersTable(const TestServer& server, const std::string& database, const std::string& table = "users");

// The process's resident memory.
long ResidentBytes();

inline const std::string kCodeLine = "\r\nPostgreSQL Error Code: (1)";
