#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The fields of an ErrorResponse or NoticeResponse.
struct FakePgError {
    std::string severity = "ERROR";
    std::string sqlstate{};
    std::string message{};
    std::string detail{};
    std::string hint{};
};

// How a FakePgServer presents itself.
struct FakePgOptions {
    // Reported as "server_version"; libpq derives PQserverVersion from it ("7.3.2" -> 70302).
    std::string serverVersion = "15.0";
    std::string serverEncoding = "UTF8";
    // The client encoding at start, unless the startup packet asks for an accepted one.
    std::string clientEncoding = "UTF8";
    // What "set client_encoding to 'X'" accepts (compared without regard to case).
    std::vector<std::string> acceptedEncodings = {"UTF8", "WIN1252", "LATIN1", "SQL_ASCII"};
    // Reported at start when set; libpq's PQescapeStringConn doubles backslashes without "on".
    std::optional<std::string> standardConformingStrings = "on";
    // Further ParameterStatus messages sent at start, in order.
    std::vector<std::pair<std::string, std::string>> extraParameters{};
    // Accept connections and never answer (for connect time-outs).
    bool silent = false;
    // Refuse every connection after its startup packet with this error (severity FATAL, say).
    std::optional<FakePgError> startupError{};
};

// A scripted PostgreSQL server on a loopback port, for tests that need server behaviour a real
// server can't show (old versions, chosen answers, bad bytes). Each connection runs on its own
// thread and speaks enough of protocol 3.0 for libpq: SSL and GSS encryption requests are
// refused with 'N', authentication is AuthenticationOk, then ParameterStatus (server_version,
// server_encoding, client_encoding, DateStyle, integer_datetimes, standard_conforming_strings,
// the extra ones), BackendKeyData and ReadyForQuery (or the startup error, then the end). Simple queries ('Q') are answered from the
// script; Terminate ends the connection. Every query text is recorded.
//
//   FakePgServer server(FakePgOptions{.serverVersion = "7.3.2"});
//   server.On("SELECT current_setting('bytea_output')", FakePgServer::Single("current_setting", "hex"));
//   db.SetHost("127.0.0.1");
//   db.SetPort(server.Port());
//   db.Open();
//   EXPECT_EQ(server.Queries()[0], "SET DateStyle TO 'ISO, MDY'");
//
// Answers, in this order of precedence: the handler (SetHandler) when it returns one; an exact
// entry (On); the longest matching prefix entry (OnPrefix); then the built-ins:
//   - "set client_encoding to 'X'": ParameterStatus client_encoding=X (upper-cased) and "SET" when
//     X is accepted, else ErrorResponse 22023 invalid value for parameter "client_encoding": "X";
//   - any other text starting with "SET " (any case): CommandComplete "SET";
//   - anything else: ErrorResponse 42601 "fake server: no answer scripted for: <text>".
class FakePgServer {
public:
    struct Column {
        std::string name;
        uint32_t typeOid = 25; // text
        uint32_t tableOid = 0;
        int16_t columnNumber = 0;
        int32_t typmod = -1;
        int16_t typlen = -1;
    };
    using Value = std::optional<std::string>; // nullopt sends NULL
    using ErrorFields = FakePgError;
    struct Reply {
        std::vector<std::pair<std::string, std::string>> parameterStatus; // sent first
        std::vector<std::string> notices;                                 // NoticeResponse messages, next
        bool rows = false;                 // RowDescription and DataRows
        std::vector<Column> columns;
        std::vector<std::vector<Value>> data;
        std::string commandTag;            // CommandComplete; "SELECT n" for rows when empty
        std::optional<ErrorFields> error;  // ErrorResponse in place of the result
        bool dropConnection = false;       // close the socket instead of answering
    };

    static Reply Rows(std::vector<Column> columns, std::vector<std::vector<Value>> data);
    // One text column, one row.
    static Reply Single(const std::string& column, const Value& value);
    static Reply Command(const std::string& tag);
    static Reply Error(const std::string& sqlstate, const std::string& message);

    explicit FakePgServer(FakePgOptions options);
    FakePgServer() : FakePgServer(FakePgOptions{}) {}
    // Ends every connection and joins its thread.
    ~FakePgServer();
    FakePgServer(const FakePgServer&) = delete;
    FakePgServer& operator=(const FakePgServer&) = delete;

    int Port() const { return port_; }

    void On(const std::string& query, Reply reply);
    void OnPrefix(const std::string& prefix, Reply reply);
    void SetHandler(std::function<std::optional<Reply>(const std::string& query)> handler);

    // Every query text received, over all connections, in arrival order.
    std::vector<std::string> Queries() const;
    void ClearQueries();
    // The startup parameters (user, database, ...) of each connection, in order.
    std::vector<std::map<std::string, std::string>> Startups() const;
    // Connections that sent Terminate. A client's PQfinish returns before this thread has read
    // its Terminate: wait for the count rather than reading it right away.
    int Terminations() const;
    // True once at least `count` connections have sent Terminate, false after `timeout`.
    bool WaitForTerminations(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    void AcceptLoop();
    void Serve(int fd);
    std::optional<Reply> Scripted(const std::string& query) const;
    Reply Answer(const std::string& query, std::string& clientEncoding) const;

    FakePgOptions options_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    mutable std::condition_variable terminated_;
    std::vector<std::thread> workers_;
    std::vector<int> clientFds_;
    std::map<std::string, Reply> exact_;
    std::map<std::string, Reply> prefixes_;
    std::function<std::optional<Reply>(const std::string&)> handler_;
    std::vector<std::string> queries_;
    std::vector<std::map<std::string, std::string>> startups_;
    int terminations_ = 0;
};

// A loopback port that refuses connections: bound but not listening, for as long as it lives.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};
