// libpq in a process of its own, for the test programs: they must not link libpq, so that the
// database layer's run-time loading finds no copy already in the process.
// Each request on stdin: the pair count, the pairs, a flag and a statement. Each answer on stdout:
// whether it connected, libpq's connect error text, and when a statement was sent whether it
// succeeded, libpq's error text after it and the result's cells.
#include "PqWire.h"

#include <libpq-fe.h>

#include <cstdio>
#include <vector>

using namespace pqwire;

int main()
{
    for (;;) {
        uint32_t count = 0;
        if (!GetNumber(0, count))
            return 0; // the test program has ended
        std::vector<std::string> keys(count), values(count);
        for (uint32_t i = 0; i < count; ++i)
            if (!GetText(0, keys[i]) || !GetText(0, values[i]))
                return 1;
        uint32_t hasSql = 0;
        std::string sql;
        if (!GetNumber(0, hasSql) || !GetText(0, sql))
            return 1;

        std::vector<const char*> k, v;
        for (uint32_t i = 0; i < count; ++i) {
            k.push_back(keys[i].c_str());
            v.push_back(values[i].c_str());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        PGconn* conn = PQconnectdbParams(k.data(), v.data(), 0);
        const bool connected = PQstatus(conn) != CONNECTION_BAD;
        bool ok = PutNumber(1, connected ? 1 : 0) && PutText(1, PQerrorMessage(conn));
        if (ok && connected && hasSql) {
            PGresult* res = PQexec(conn, sql.c_str());
            const ExecStatusType st = PQresultStatus(res);
            const int rows = PQntuples(res), columns = PQnfields(res);
            ok = PutNumber(1, st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK ? 1 : 0) &&
                 PutText(1, PQerrorMessage(conn)) && PutNumber(1, static_cast<uint32_t>(rows)) &&
                 PutNumber(1, static_cast<uint32_t>(columns));
            for (int r = 0; ok && r < rows; ++r)
                for (int c = 0; ok && c < columns; ++c)
                    ok = PutText(1, std::string(PQgetvalue(res, r, c), static_cast<size_t>(PQgetlength(res, r, c))));
            PQclear(res);
        }
        PQfinish(conn);
        if (!ok)
            return 1;
    }
}
