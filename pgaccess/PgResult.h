#pragma once

#include <memory>

struct pg_result;

// Owns one libpq result; frees it with the loaded PQclear.
struct PgResultDeleter {
    void operator()(pg_result* result) const;
};
using PgResult = std::unique_ptr<pg_result, PgResultDeleter>;
