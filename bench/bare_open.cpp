// The baseline for opening a table: libpq used directly. It connects with the given parameters,
// sends the given statements one by one with PQexec, keeps the largest result (the full read) and
// reads the first rows of it, as a program would to show them.
//   bare_open STATEMENTS_FILE KEY=VALUE...
// STATEMENTS_FILE holds the statements separated by the byte 0x1e.
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bare_open STATEMENTS_FILE KEY=VALUE...\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> statements;
    std::stringstream split(all);
    for (std::string s; std::getline(split, s, '\x1e');)
        if (!s.empty())
            statements.push_back(s);

    std::vector<std::string> keys, values;
    for (int i = 2; i < argc; ++i) {
        const std::string kv = argv[i];
        const size_t eq = kv.find('=');
        keys.push_back(kv.substr(0, eq));
        values.push_back(kv.substr(eq + 1));
    }
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].c_str());
        v.push_back(values[i].c_str());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    PGconn* conn = PQconnectdbParams(k.data(), v.data(), 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "connect: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return 1;
    }
    PQserverVersion(conn);
    PGresult* kept = nullptr;
    for (const std::string& sql : statements) {
        PGresult* r = PQexec(conn, sql.c_str());
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "statement failed: %s%s\n", PQerrorMessage(conn), sql.c_str());
            PQclear(r);
            PQfinish(conn);
            return 1;
        }
        if (!kept || PQntuples(r) > PQntuples(kept))
            std::swap(kept, r);
        PQclear(r);
    }
    size_t bytes = 0;
    const int rows = PQntuples(kept) < 30 ? PQntuples(kept) : 30;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < PQnfields(kept); ++c)
            bytes += std::string(PQgetvalue(kept, r, c), static_cast<size_t>(PQgetlength(kept, r, c))).size();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("open_ms=%.3f rows=%d read_bytes=%zu\n", ms, PQntuples(kept), bytes);
    PQclear(kept);
    PQfinish(conn);
    return 0;
}
