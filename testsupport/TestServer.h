#pragma once

#include <string>
#include <vector>

// The throwaway server the CTest fixture started (scripts/test-server), read from its info file.
// Tests use it to prepare fixtures and to read what the server received.
struct TestServer {
    std::string dir, socket, log, superuser, scramUser, scramPassword;
    int port = 0;
    bool ssl = false;

    // The fixture's main server (SSL on), or the one without SSL.
    static const TestServer& Main();
    static const TestServer& NoSsl();
    // A server described by an info file that scripts/test-server wrote.
    static TestServer FromInfoFile(const std::string& path);

    using Rows = std::vector<std::vector<std::string>>;
    // Runs SQL as the superuser over the private socket; throws std::runtime_error on failure.
    Rows Admin(const std::string& sql, const std::string& database = "postgres") const;
    // Creates a fresh database (dropping an old one of that name) and returns its name.
    std::string FreshDatabase(const std::string& name) const;

    // The server log's length now, and what was written after such a mark.
    size_t LogMark() const;
    std::string LogSince(size_t mark) const;
    // The statements logged after a mark by sessions of one database ("statement: " lines).
    std::vector<std::string> StatementsSince(size_t mark, const std::string& database) const;
};
