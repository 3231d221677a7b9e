#include "TestServer.h"

#include <libpq-fe.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

TestServer TestServer::FromInfoFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("test server info missing: " + path);
    std::map<std::string, std::string> kv;
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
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
    const std::string portText = std::to_string(port);
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {socket.c_str(), portText.c_str(), superuser.c_str(), database.c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("admin connect: " + msg);
    }
    PGresult* res = PQexec(conn, sql.c_str());
    // A multi-statement text yields the last result; earlier failures still show in the status.
    const ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::string msg = PQerrorMessage(conn);
        PQclear(res);
        PQfinish(conn);
        throw std::runtime_error("admin sql: " + msg + " in: " + sql);
    }
    Rows rows;
    for (int r = 0; r < PQntuples(res); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < PQnfields(res); ++c)
            row.emplace_back(PQgetvalue(res, r, c));
        rows.push_back(std::move(row));
    }
    PQclear(res);
    PQfinish(conn);
    return rows;
}

std::string TestServer::FreshDatabase(const std::string& name) const
{
    Admin("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
    Admin("CREATE DATABASE \"" + name + "\"");
    return name;
}

size_t TestServer::LogMark() const
{
    std::ifstream in(log, std::ios::binary | std::ios::ate);
    return in ? static_cast<size_t>(in.tellg()) : 0;
}

std::string TestServer::LogSince(size_t mark) const
{
    // The server writes its log asynchronously; give it a moment to catch up.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::ifstream in(log, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str();
    return mark < all.size() ? all.substr(mark) : std::string();
}

std::vector<std::string> TestServer::StatementsSince(size_t mark, const std::string& database) const
{
    std::vector<std::string> out;
    const std::string text = LogSince(mark);
    const std::string tag = "@" + database + " LOG:  statement: ";
    size_t pos = 0;
    while ((pos = text.find(tag, pos)) != std::string::npos) {
        pos += tag.size();
        // A statement runs until the next log line, which starts with a timestamp "20".
        size_t end = pos;
        for (;;) {
            end = text.find('\n', end);
            if (end == std::string::npos) {
                end = text.size();
                break;
            }
            if (end + 3 > text.size() || text.compare(end + 1, 2, "20") == 0)
                break;
            ++end;
        }
        out.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return out;
}
