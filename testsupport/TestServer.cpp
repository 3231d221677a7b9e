/*
 * Describes a running test server and works on it as the superuser. Main and NoSsl each read their
 * info file once, on first use. SQL goes through Admin to the pq_client helper, while what the
 * server received is read from its log file: take LogMark first, let the client run, then ask for
 * the statements since that mark.
 */
#include "TestServer.h"

#include "PqClient.h"
#include "ServerLog.h"
#include "TestHelpers.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <stdexcept>
#include <unistd.h>

TestServer TestServer::FromInfoFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("test server info missing: " + path);
    std::map<std::string, std::string> kv;
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        // Splits at the first equals sign, so "a=b=c" gives key "a" and value "b=c"; lines without
        // one are ignored.
        if (eq != std::string::npos)
            kv[line.substr(0, eq)] = line.substr(eq + 1);
    }
    TestServer s;
    s.dir = kv["dir"];
    s.socket = kv["socket"];
    s.log = kv["log"];
    s.superuser = kv["superuser"];
    s.scramUser = kv["scram_user"];
    s.scramPassword = kv["scram_password"];
    // A key missing from the file reads as an empty string; stoi throws on that here, while the
    // text fields just stay empty.
    s.port = std::stoi(kv["port"]);
    s.ssl = kv["ssl"] == "on";
    return s;
}

const TestServer& TestServer::Main()
{
    static const TestServer s = FromInfoFile(QUARNEL_TEST_SERVER_INFO);
    return s;
}

const TestServer& TestServer::NoSsl()
{
    static const TestServer s = FromInfoFile(QUARNEL_TEST_SERVER_NOSSL_INFO);
    return s;
}

TestServer::Rows TestServer::Admin(const std::string& sql, const std::string& database) const
{
    const ConnectionPairList pairs = {
        {"host", socket}, {"port", std::to_string(port)}, {"user", superuser}, {"dbname", database}};
    PqReply reply = AskLibPq(pairs, &sql);
    if (!reply.connected)
        throw std::runtime_error("admin connect: " + reply.connectError);
    // A multi-statement text yields the last result; earlier failures still show in the status.
    if (!reply.succeeded)
        throw std::runtime_error("admin sql: " + reply.execError + " in: " + sql);
    return std::move(reply.rows);
}

std::string TestServer::FreshDatabase(const std::string& name) const
{
    // Two separate calls, since PostgreSQL refuses DROP and CREATE DATABASE in a transaction
    // block, which statements sent in one text would form. FORCE ends sessions still connected to
    // the old database.
    Admin("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
    Admin("CREATE DATABASE \"" + name + "\"");
    return name;
}

int TestServer::SessionsSettledAt(const std::string& database, int expected) const
{
    int count = -1;
    WaitUntil([&] {
        count = std::stoi(Admin("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + database + "'").at(0).at(0));
        return count == expected;
    });
    return count;
}

size_t TestServer::LogMark() const
{
    std::ifstream in(log, std::ios::binary | std::ios::ate);
    // Opened at the end, so tellg gives the size; a log that cannot be opened gives mark 0, the
    // start of the file.
    return in ? static_cast<size_t>(in.tellg()) : 0;
}

std::string TestServer::LogSince(size_t mark) const
{
    // Sessions write their own log lines, each before the statement runs; once the marker is
    // in, so is every line logged before it was sent.
    static std::atomic<int> count{0};
    // Process id, counter and clock make the marker unique, so a marker from another call or test
    // process cannot end the wait early.
    const std::string marker = "log-marker-" + std::to_string(getpid()) + "-" + std::to_string(++count) + "-" +
                               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    Admin("SELECT '" + marker + "'");
    std::string text;
    if (!WaitUntil([&] {
            text = ReadFileFrom(log, mark);
            const size_t at = text.find(marker);
            return at != std::string::npos && text.find('\n', at) != std::string::npos;
        }))
        throw std::runtime_error("server log " + log + ": the marker " + marker + " did not arrive within ten seconds");
    return text;
}

std::vector<std::string> TestServer::StatementsOfEndedSessions(size_t mark, const std::string& database,
                                                               int sessions) const
{
    return SessionStatements(EntriesOfEndedSessions(log, mark, database, sessions), database);
}

std::vector<std::string> TestServer::StatementsSince(size_t mark, const std::string& database) const
{
    // The marker statement runs in the postgres database, so it appears in the result only when
    // that database is asked for.
    return SessionStatements(LogEntries(LogSince(mark)), database);
}
