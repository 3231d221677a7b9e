#pragma once

// Private to the database-access layer: the only place that includes libpq-fe.h.
#include <libpq-fe.h>

#include "PgConn.h"
#include "PgResult.h"

#include <string>

// Every libpq entry point the layer uses, listed once. The ones that make or free a handle
// (PQconnectdbParams, PQexec, PQfinish, PQclear) are reached only through the owning types below.
#define QUARNEL_LIBPQ_CALLS(X)                                                                              \
    X(PQstatus) X(PQerrorMessage) X(PQresultStatus) X(PQresultErrorField) X(PQntuples) X(PQnfields)        \
    X(PQfname) X(PQftype) X(PQfmod) X(PQftable) X(PQftablecol) X(PQgetvalue) X(PQgetisnull) X(PQgetlength) \
    X(PQescapeStringConn) X(PQserverVersion) X(PQparameterStatus) X(PQsetClientEncoding)                   \
    X(PQsetNoticeProcessor) X(PQsetErrorVerbosity)
#define QUARNEL_LIBPQ_HANDLE_CALLS(X) X(PQconnectdbParams) X(PQexec) X(PQfinish) X(PQclear)

// libpq, loaded with dlopen on first use and kept until Unload() at shutdown.
// Each entry point is looked up once; calling one the library lacks throws an
// Exception-family error instead of crashing.
class LibPq {
public:
    // The loaded library; loads it on first use. A failed load throws EWin32Error and the
    // next call tries again.
    static const LibPq& Load();
    static bool IsLoaded();
    // The file name given to dlopen ("libpq.so.5"; the normal search order applies).
    static void SetFileName(const std::string& fileName);
    static const std::string& FileName();
    // How many times the library has actually been loaded in this process.
    static int LoadCount();
    // Connection objects and results not yet freed. Their deleters call into the library, so it
    // must stay loaded while any lives.
    static int LiveHandles();
    // Releases the library at shutdown. Refused (false, the library stays loaded) while a handle
    // lives; true once nothing is loaded.
    static bool Unload();

    // Connects; the connection object, or none (libpq out of memory).
    PgConn ConnectdbParams(const char* const* keywords, const char* const* values, int expandDbname) const;
    // Runs one statement; the result, or none.
    PgResult Exec(pg_conn* conn, const char* sql) const;

#define QUARNEL_LIBPQ_CALL(name) \
    template <typename... A> auto name(A... args) const { return Need(p_##name, #name)(args...); }
    QUARNEL_LIBPQ_CALLS(QUARNEL_LIBPQ_CALL)
#undef QUARNEL_LIBPQ_CALL

private:
    friend struct PgConnDeleter;
    friend struct PgResultDeleter;

    template <typename F> static F Need(F f, const char* name)
    {
        if (!f)
            MissingEntryPoint(name);
        return f;
    }
    [[noreturn]] static void MissingEntryPoint(const char* name);
    // The library while a handle lives; the deleters' way in.
    static const LibPq& Holding();
    static void Adopted();
    static void Released() noexcept;

    // Filled by Load() with dlsym; nullptr for an entry point the library lacks.
#define QUARNEL_LIBPQ_POINTER(name) decltype(&::name) p_##name = nullptr;
    QUARNEL_LIBPQ_CALLS(QUARNEL_LIBPQ_POINTER)
    QUARNEL_LIBPQ_HANDLE_CALLS(QUARNEL_LIBPQ_POINTER)
#undef QUARNEL_LIBPQ_POINTER
};
