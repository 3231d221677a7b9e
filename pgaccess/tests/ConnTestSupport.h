#pragma once

#include "EPSQLDatabaseError.h"
#include "FakePgServer.h"
#include "LibPqProbe.h"
#include "TPSQLDatabase.h"
#include "TestServer.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A connection like the window's: named PSQLDatabase1, closing with its last user.
inline std::unique_ptr<TPSQLDatabase> NewDatabase(const std::string& host, int port, const std::string& database,
                                                  const std::string& user = "postgres")
{
    auto db = std::make_unique<TPSQLDatabase>(nullptr);
    db->SetName("PSQLDatabase1");
    db->SetKeepConnection(false);
    db->SetHost(host);
    db->SetPort(static_cast<uint32_t>(port));
    db->SetDatabaseName(database);
    db->SetUserName(user);
    return db;
}

inline std::unique_ptr<TPSQLDatabase> NewDatabase(const FakePgServer& server, const std::string& database = "fake")
{
    return NewDatabase("127.0.0.1", server.Port(), database);
}

// What libpq itself says when it is handed the same pairs.
inline std::string LibPqConnectError(const TPSQLDatabase& db)
{
    return LibPqConnectError(db.ConnectionPairs());
}

// The message of the EPSQLDatabaseError that `f` raises; fails the test when it raises none.
inline std::string PSQLErrorOf(const std::function<void()>& f, uint16_t* resultCode = nullptr)
{
    try {
        f();
    } catch (const EPSQLDatabaseError& e) {
        if (resultCode)
            *resultCode = e.ResultCode();
        return e.Message();
    }
    ADD_FAILURE() << "no EPSQLDatabaseError";
    return {};
}

inline std::string Value(const PgResult& result, int row = 0, int column = 0)
{
    return PQgetvalue(result.get(), row, column);
}

inline bool WaitUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// The statements of `sessions` sessions of a database that have ended since `mark`, read once
// the server has logged their ends (its log trails behind under load).
inline std::vector<std::string> StatementsOfEndedSessions(const TestServer& server, size_t mark,
                                                          const std::string& database, int sessions = 1)
{
    const std::string end = "@" + database + " LOG:  disconnection:";
    for (int i = 0; i < 50; ++i) {
        const std::string log = server.LogSince(mark);
        int ended = 0;
        for (size_t pos = log.find(end); pos != std::string::npos; pos = log.find(end, pos + 1))
            ++ended;
        if (ended >= sessions)
            break;
    }
    return server.StatementsSince(mark, database);
}

inline const std::string kCodeLine = "\r\nPostgreSQL Error Code: (1)";
