/* Stands in for libpq with only the entry points a connect reaches before its first statement:
   it "connects" to nothing, and PQexec and the rest are missing. */
#include <stddef.h>

static int finishCount;
static char handle;

void* PQconnectdbParams(const char* const* keys, const char* const* values, int expand)
{
    (void)keys;
    (void)values;
    (void)expand;
    return &handle;
}

int PQstatus(const void* conn)
{
    (void)conn;
    return 0; /* CONNECTION_OK */
}

char* PQerrorMessage(const void* conn)
{
    (void)conn;
    return "";
}

void* PQsetNoticeProcessor(void* conn, void* processor, void* arg)
{
    (void)conn;
    (void)processor;
    (void)arg;
    return NULL;
}

void PQfinish(void* conn)
{
    if (conn == &handle)
        ++finishCount;
}

int FakeFinishCount(void)
{
    return finishCount;
}
