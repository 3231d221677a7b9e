#include "LibPq.h"

#include "EPSQLDatabaseError.h"
#include "Exceptions.h"
#include "PgResult.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

struct State {
    std::string fileName = "libpq.so.5";
    std::string loadedName; // what was loaded, for messages about its entry points
    void* handle = nullptr;
    int loadCount = 0;
    std::unique_ptr<LibPq> table;
};

State& Lib()
{
    static State state;
    return state;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// dlopen leaves errno alone, so the cause is read from its text (strerror's wording, in any locale).
// Codes are the system's for a failed library load: 126 not found (the file or one it needs),
// 5 access denied, 127 a missing symbol, 193 anything else (not a loadable library for this machine).
int LoadErrorCode(const std::string& text)
{
    if (text.empty())
        return 0;
    if (EndsWith(text, std::string(": ") + std::strerror(ENOENT)))
        return 126;
    if (EndsWith(text, std::string(": ") + std::strerror(EACCES)))
        return 5;
    if (text.find("undefined symbol") != std::string::npos)
        return 127;
    return 193;
}

std::string TrimDescription(std::string text)
{
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.back());
        if (c > ' ' && c != '.' && c != 0x7F)
            break;
        text.pop_back();
    }
    return text;
}

[[noreturn]] void RaiseLoadError(const char* dlText)
{
    const std::string description = TrimDescription(dlText ? dlText : "");
    const int code = LoadErrorCode(description);
    if (code == 0)
        throw EWin32Error("Eine Win32-API-Funktion ist fehlgeschlagen", 0);
    throw EWin32Error("Win32-Fehler. Code: " + std::to_string(code) + ".\n" + description, code);
}

template <typename F> void Find(void* handle, F& slot, const char* name)
{
    slot = reinterpret_cast<F>(dlsym(handle, name));
}

} // namespace

const LibPq& LibPq::Load()
{
    State& s = Lib();
    if (s.table)
        return *s.table;
    dlerror();
    void* handle = dlopen(s.fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        RaiseLoadError(dlerror());

    auto table = std::make_unique<LibPq>();
#define QUARNEL_FIND(name) Find(handle, table->p_##name, #name);
    QUARNEL_FIND(PQconnectdbParams)
    QUARNEL_FIND(PQstatus)
    QUARNEL_FIND(PQerrorMessage)
    QUARNEL_FIND(PQfinish)
    QUARNEL_FIND(PQexec)
    QUARNEL_FIND(PQresultStatus)
    QUARNEL_FIND(PQresultErrorField)
    QUARNEL_FIND(PQntuples)
    QUARNEL_FIND(PQnfields)
    QUARNEL_FIND(PQfname)
    QUARNEL_FIND(PQftype)
    QUARNEL_FIND(PQfmod)
    QUARNEL_FIND(PQftable)
    QUARNEL_FIND(PQftablecol)
    QUARNEL_FIND(PQgetvalue)
    QUARNEL_FIND(PQgetisnull)
    QUARNEL_FIND(PQgetlength)
    QUARNEL_FIND(PQclear)
    QUARNEL_FIND(PQescapeStringConn)
    QUARNEL_FIND(PQserverVersion)
    QUARNEL_FIND(PQparameterStatus)
    QUARNEL_FIND(PQsetClientEncoding)
    QUARNEL_FIND(PQsetNoticeProcessor)
    QUARNEL_FIND(PQsetErrorVerbosity)
#undef QUARNEL_FIND
    dlerror();

    s.handle = handle;
    s.loadedName = s.fileName;
    s.table = std::move(table);
    ++s.loadCount;
    return *s.table;
}

bool LibPq::IsLoaded()
{
    return Lib().table != nullptr;
}

void LibPq::SetFileName(const std::string& fileName)
{
    Lib().fileName = fileName;
}

const std::string& LibPq::FileName()
{
    return Lib().fileName;
}

int LibPq::LoadCount()
{
    return Lib().loadCount;
}

void LibPq::Unload()
{
    State& s = Lib();
    if (!s.handle)
        return;
    s.table.reset();
    dlclose(s.handle);
    s.handle = nullptr;
}

const LibPq* LibPq::Loaded()
{
    return Lib().table.get();
}

void LibPq::MissingEntryPoint(const char* name)
{
    const State& s = Lib();
    throw EPSQLDatabaseError((s.table ? s.loadedName : s.fileName) + " has no entry point " + name, 0, 12289);
}

void PgResultDeleter::operator()(pg_result* result) const
{
    const LibPq* lib = LibPq::Loaded();
    if (result && lib && lib->p_PQclear)
        lib->p_PQclear(result);
}
