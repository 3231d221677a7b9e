#pragma once

#include <memory>

struct pg_result;

// Owns one libpq result; frees it with the loaded PQclear. Made only by LibPq::Exec, which counts
// it as a live handle until it is freed.
struct PgResultDeleter {
    void operator()(pg_result* result) const noexcept;
};
using PgResult = std::unique_ptr<pg_result, PgResultDeleter>;
