// Opens the table through the database-access layer, as "open" does, and reads the first rows'
// fields, as the grid does to show them.
//   table_open HOST PORT DBNAME
#include "BenchTable.h"
#include "Exceptions.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: table_open HOST PORT DBNAME\n");
        return 2;
    }
    try {
        BenchTable t(argv[1], argv[2], argv[3]);
        const auto start = std::chrono::steady_clock::now();
        t.table->Open();
        size_t bytes = 0;
        const int rows = t.table->RecordCount() < 30 ? t.table->RecordCount() : 30;
        for (int r = 0; r < rows; ++r)
            bytes += t.username->TextAt(r).size() + t.nst->TextAt(r).size();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("open_ms=%.3f rows=%d read_bytes=%zu\n", ms, t.table->RecordCount(), bytes);
        t.table->Close();
    } catch (const Exception& e) {
        std::fprintf(stderr, "open failed: %s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
