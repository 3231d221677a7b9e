// The statements that sessions of a database sent, read from a test server's log, for scripts:
//   server_log_statements LOG_FILE MARK DATABASE [SESSIONS]
// MARK is the log's size in bytes before the sessions began (stat -c %s). Waits until SESSIONS
// sessions (default 1) of DATABASE have ended, then prints each statement as sent, followed by the
// record separator 0x1E. Exits 1, saying why, when they do not end within ten seconds.
#include "ServerLog.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: %s LOG_FILE MARK DATABASE [SESSIONS]\n", argv[0]);
        return 2;
    }
    try {
        const size_t mark = std::stoul(argv[2]);
        const int sessions = argc == 5 ? std::stoi(argv[4]) : 1;
        for (const std::string& s : SessionStatements(EntriesOfEndedSessions(argv[1], mark, argv[3], sessions), argv[3]))
            std::printf("%s\036", s.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
