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
    // Runs SQL as the superuser over the private socket (through pq_client: the test programs do
    // not link libpq); the last statement's rows. Throws std::runtime_error on failure.
    Rows Admin(const std::string& sql, const std::string& database = "postgres") const;
    // Creates a fresh database (dropping an old one of that name) and returns its name.
    std::string FreshDatabase(const std::string& name) const;
    // The sessions a database has, once they have settled at `expected` (or after ten seconds).
    int SessionsSettledAt(const std::string& database, int expected) const;

    // The server log's length now.
    size_t LogMark() const;
    // The log after a mark, holding all that the server logged before this call: a marker
    // statement is sent over the admin connection and awaited.
    std::string LogSince(size_t mark) const;
    // The statements sessions of a database sent after a mark (see SessionStatements), read once
    // `sessions` of them have ended; throws when they do not end within ten seconds.
    std::vector<std::string> StatementsOfEndedSessions(size_t mark, const std::string& database,
                                                       int sessions = 1) const;
    // The same for sessions that may still be open, as far as LogSince reaches.
    std::vector<std::string> StatementsSince(size_t mark, const std::string& database) const;
};
