#pragma once

// Private to the database-access layer: the only place that includes libpq-fe.h.
#include <libpq-fe.h>

#include <string>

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
    // Releases the library at shutdown.
    static void Unload();
    // The library when loaded, else nullptr (for releasing handles without loading).
    static const LibPq* Loaded();

#define QUARNEL_LIBPQ_ENTRY(name) \
    template <typename... A> auto name(A... args) const { return Need(p_##name, #name)(args...); }
    QUARNEL_LIBPQ_ENTRY(PQconnectdbParams)
    QUARNEL_LIBPQ_ENTRY(PQstatus)
    QUARNEL_LIBPQ_ENTRY(PQerrorMessage)
    QUARNEL_LIBPQ_ENTRY(PQfinish)
    QUARNEL_LIBPQ_ENTRY(PQexec)
    QUARNEL_LIBPQ_ENTRY(PQresultStatus)
    QUARNEL_LIBPQ_ENTRY(PQresultErrorField)
    QUARNEL_LIBPQ_ENTRY(PQntuples)
    QUARNEL_LIBPQ_ENTRY(PQnfields)
    QUARNEL_LIBPQ_ENTRY(PQfname)
    QUARNEL_LIBPQ_ENTRY(PQftype)
    QUARNEL_LIBPQ_ENTRY(PQfmod)
    QUARNEL_LIBPQ_ENTRY(PQftable)
    QUARNEL_LIBPQ_ENTRY(PQftablecol)
    QUARNEL_LIBPQ_ENTRY(PQgetvalue)
    QUARNEL_LIBPQ_ENTRY(PQgetisnull)
    QUARNEL_LIBPQ_ENTRY(PQgetlength)
    QUARNEL_LIBPQ_ENTRY(PQclear)
    QUARNEL_LIBPQ_ENTRY(PQescapeStringConn)
    QUARNEL_LIBPQ_ENTRY(PQserverVersion)
    QUARNEL_LIBPQ_ENTRY(PQparameterStatus)
    QUARNEL_LIBPQ_ENTRY(PQsetClientEncoding)
    QUARNEL_LIBPQ_ENTRY(PQsetNoticeProcessor)
    QUARNEL_LIBPQ_ENTRY(PQsetErrorVerbosity)
#undef QUARNEL_LIBPQ_ENTRY

private:
    template <typename F> static F Need(F f, const char* name)
    {
        if (!f)
            MissingEntryPoint(name);
        return f;
    }
    [[noreturn]] static void MissingEntryPoint(const char* name);

public:
    // Filled by Load() with dlsym; nullptr for an entry point the library lacks.
    decltype(&::PQconnectdbParams) p_PQconnectdbParams = nullptr;
    decltype(&::PQstatus) p_PQstatus = nullptr;
    decltype(&::PQerrorMessage) p_PQerrorMessage = nullptr;
    decltype(&::PQfinish) p_PQfinish = nullptr;
    decltype(&::PQexec) p_PQexec = nullptr;
    decltype(&::PQresultStatus) p_PQresultStatus = nullptr;
    decltype(&::PQresultErrorField) p_PQresultErrorField = nullptr;
    decltype(&::PQntuples) p_PQntuples = nullptr;
    decltype(&::PQnfields) p_PQnfields = nullptr;
    decltype(&::PQfname) p_PQfname = nullptr;
    decltype(&::PQftype) p_PQftype = nullptr;
    decltype(&::PQfmod) p_PQfmod = nullptr;
    decltype(&::PQftable) p_PQftable = nullptr;
    decltype(&::PQftablecol) p_PQftablecol = nullptr;
    decltype(&::PQgetvalue) p_PQgetvalue = nullptr;
    decltype(&::PQgetisnull) p_PQgetisnull = nullptr;
    decltype(&::PQgetlength) p_PQgetlength = nullptr;
    decltype(&::PQclear) p_PQclear = nullptr;
    decltype(&::PQescapeStringConn) p_PQescapeStringConn = nullptr;
    decltype(&::PQserverVersion) p_PQserverVersion = nullptr;
    decltype(&::PQparameterStatus) p_PQparameterStatus = nullptr;
    decltype(&::PQsetClientEncoding) p_PQsetClientEncoding = nullptr;
    decltype(&::PQsetNoticeProcessor) p_PQsetNoticeProcessor = nullptr;
    decltype(&::PQsetErrorVerbosity) p_PQsetErrorVerbosity = nullptr;
};
