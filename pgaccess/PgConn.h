#pragma once

#include <memory>

struct pg_conn;

// Owns one libpq connection object; ends it with the loaded PQfinish. Made only by
// LibPq::ConnectdbParams, which counts it as a live handle until it is finished.
struct PgConnDeleter {
    void operator()(pg_conn* conn) const noexcept;
};
using PgConn = std::unique_ptr<pg_conn, PgConnDeleter>;
