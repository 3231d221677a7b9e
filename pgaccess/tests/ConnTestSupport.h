#pragma once

#include "EPSQLDatabaseError.h"
#include "FakePgServer.h"
#include "LibPq.h"
#include "LibPqProbe.h"
#include "TPSQLDatabase.h"
#include "TestServer.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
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

// Read through the loaded library: the test programs do not link libpq.
inline std::string Value(const PgResult& result, int row = 0, int column = 0)
{
    return LibPq::Load().PQgetvalue(result.get(), row, column);
}

inline const std::string kCodeLine = "\r\nPostgreSQL Error Code: (1)";
