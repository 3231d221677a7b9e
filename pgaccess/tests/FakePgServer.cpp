/*
 * Plays a PostgreSQL server on a loopback port, speaking enough of protocol 3 for libpq to connect
 * and run simple queries against scripted replies. The constructor listens and starts an accept
 * thread, which gives each connection a worker running Serve(). That method does the startup
 * exchange, logs what the client sent, and turns the Reply chosen by Answer() into wire messages.
 * Scripts, logs and the list of client sockets are shared between the test's thread and the
 * workers, and mutex_ guards them. The destructor stops the accept thread first, then the workers.
 * A second, smaller class provides a port that refuses connections.
 */
#include "FakePgServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// The protocol number holds the major version in its upper half: 3 * 65536 = 196608. The two
// request codes arrive in the same field, so Serve() tells them apart by value.
constexpr int32_t kProtocol3 = 196608;
constexpr int32_t kSslRequest = 80877103;
constexpr int32_t kGssEncRequest = 80877104;

// Changes ASCII letters only, whatever the locale, so the length stays the same. Answer() depends
// on that when it matches on the lowered text but cuts from the original.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// One backend message under construction.
class Message {
public:
    explicit Message(char type) : type_(type) {}
    // Integers go out in network byte order; the return value allows the fields of a message to be
    // chained.
    Message& Int32(int32_t v)
    {
        const uint32_t n = htonl(static_cast<uint32_t>(v));
        body_.append(reinterpret_cast<const char*>(&n), 4);
        return *this;
    }
    Message& Int16(int16_t v)
    {
        const uint16_t n = htons(static_cast<uint16_t>(v));
        body_.append(reinterpret_cast<const char*>(&n), 2);
        return *this;
    }
    // A protocol string, ended by a zero byte. Values in a data row use Bytes() instead, since
    // their length is sent ahead of them.
    Message& Str(const std::string& s)
    {
        body_ += s;
        body_ += '\0';
        return *this;
    }
    Message& Bytes(const std::string& s)
    {
        body_ += s;
        return *this;
    }
    Message& Byte(char c)
    {
        body_ += c;
        return *this;
    }
    // The length field counts itself and the body but not the type byte. ReadyForQuery has a body
    // of one byte, so its length is 5 and six bytes go out.
    std::string Wire() const
    {
        std::string out(1, type_);
        const uint32_t n = htonl(static_cast<uint32_t>(body_.size() + 4));
        out.append(reinterpret_cast<const char*>(&n), 4);
        return out + body_;
    }

private:
    char type_;
    std::string body_;
};

// Loops because send() may take just part of the data. MSG_NOSIGNAL turns a vanished client into a
// false return; otherwise SIGPIPE would end the test process.
bool SendAll(int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Returns false when the peer closes, even halfway through. A length of 0 succeeds without
// reading, which messages with an empty body rely on.
bool ReadAll(int fd, char* buffer, size_t length)
{
    size_t got = 0;
    while (got < length) {
        const ssize_t n = recv(fd, buffer + got, length - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool ReadInt32(int fd, int32_t& value)
{
    uint32_t n = 0;
    if (!ReadAll(fd, reinterpret_cast<char*>(&n), 4))
        return false;
    value = static_cast<int32_t>(ntohl(n));
    return true;
}

std::string ParameterStatus(const std::string& name, const std::string& value)
{
    return Message('S').Str(name).Str(value).Wire();
}

// The body is a run of one-letter field codes, each followed by a string, with a zero byte after
// the last. Severity goes out twice, as 'S' and as 'V', the form that is not translated. Empty
// detail and hint are left out, so the client sees no such field instead of an empty one.
std::string ErrorOrNotice(char type, const FakePgServer::ErrorFields& e)
{
    Message m(type);
    m.Byte('S').Str(e.severity).Byte('V').Str(e.severity);
    m.Byte('C').Str(e.sqlstate.empty() ? "XX000" : e.sqlstate).Byte('M').Str(e.message);
    if (!e.detail.empty())
        m.Byte('D').Str(e.detail);
    if (!e.hint.empty())
        m.Byte('H').Str(e.hint);
    m.Byte('\0');
    return m.Wire();
}

// The 'I' reports an idle session outside a transaction; no transaction state is kept here.
std::string ReadyForQuery()
{
    return Message('Z').Byte('I').Wire();
}

} // namespace

// The rows flag is what tells a result set from a command, so a reply with no data rows still
// sends its column description and "SELECT 0".
FakePgServer::Reply FakePgServer::Rows(std::vector<Column> columns, std::vector<std::vector<Value>> data)
{
    Reply r;
    r.rows = true;
    r.columns = std::move(columns);
    r.data = std::move(data);
    return r;
}

// An empty optional as the value gives one row holding NULL.
FakePgServer::Reply FakePgServer::Single(const std::string& column, const Value& value)
{
    return Rows({Column{column}}, {{value}});
}

FakePgServer::Reply FakePgServer::Command(const std::string& tag)
{
    Reply r;
    r.commandTag = tag;
    return r;
}

FakePgServer::Reply FakePgServer::Error(const std::string& sqlstate, const std::string& message)
{
    Reply r;
    r.error = ErrorFields{"ERROR", sqlstate, message, "", ""};
    return r;
}

FakePgServer::FakePgServer(FakePgOptions options) : options_(std::move(options))
{
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname() reads back below, so tests
    // running side by side do not collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 16) != 0 || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        pipe2(wakeFds_, O_CLOEXEC) != 0) {
        // Taken before close(), which may overwrite errno.
        const std::string why = std::strerror(errno);
        if (listenFd_ >= 0)
            close(listenFd_);
        throw std::runtime_error("fake server: cannot listen: " + why);
    }
    port_ = ntohs(addr.sin_port);
    // Started last, because the loop uses the listening socket and the pipe. Clients may connect
    // earlier: the kernel queues them from listen() on.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

FakePgServer::~FakePgServer()
{
    // The flag and the byte in the pipe get the accept thread out of its endless poll(). Once it
    // is joined, no new worker can appear, so the lists below are final.
    stopping_ = true;
    const char wake = 'x';
    [[maybe_unused]] const ssize_t n = write(wakeFds_[1], &wake, 1);
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Shutdown makes a blocked recv() in Serve() return, while the worker still owns the
        // descriptor and closes it itself.
        for (int fd : clientFds_)
            shutdown(fd, SHUT_RDWR);
        workers.swap(workers_);
    }
    // Joined without the lock, since each worker takes mutex_ on its way out and would otherwise
    // wait forever.
    for (std::thread& t : workers)
        t.join();
    close(listenFd_);
    close(wakeFds_[0]);
    close(wakeFds_[1]);
}

void FakePgServer::On(const std::string& query, Reply reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    exact_[query] = std::move(reply);
}

void FakePgServer::OnPrefix(const std::string& prefix, Reply reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    prefixes_[prefix] = std::move(reply);
}

// The handler is asked before the fixed scripts; returning nullopt passes the query on to them.
void FakePgServer::SetHandler(std::function<std::optional<Reply>(const std::string&)> handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<std::string> FakePgServer::Queries() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queries_;
}

void FakePgServer::ClearQueries()
{
    std::lock_guard<std::mutex> lock(mutex_);
    queries_.clear();
}

std::vector<std::map<std::string, std::string>> FakePgServer::Startups() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return startups_;
}

int FakePgServer::Terminations() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return terminations_;
}

// The worker counts a goodbye on its own thread, so the number can lag behind the client's close;
// tests wait here instead of reading it at once. False means the time ran out first.
bool FakePgServer::WaitForTerminations(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return terminated_.wait_for(lock, timeout, [&] { return terminations_ >= count; });
}

void FakePgServer::AcceptLoop()
{
    for (;;) {
        // Rebuilt on each pass, so after an interrupted poll() revents is still 0 and the loop
        // simply goes round again.
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (stopping_ || (fds[1].revents & POLLIN))
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(mutex_);
        // Listed before the worker starts, so that its cleanup finds the entry. Added later, a
        // closed descriptor could stay in the list and be shut down after its number was reused.
        clientFds_.push_back(fd);
        workers_.emplace_back([this, fd] { Serve(fd); });
    }
}

std::optional<FakePgServer::Reply> FakePgServer::Scripted(const std::string& query) const
{
    // Copied under the lock but called outside it, so a handler may itself use On() or Queries()
    // without deadlock.
    std::function<std::optional<Reply>(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = handler_;
    }
    if (handler)
        if (std::optional<Reply> r = handler(query))
            return r;
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = exact_.find(query); it != exact_.end())
        return it->second;
    const Reply* best = nullptr;
    size_t bestLength = 0;
    // The longest matching prefix wins: for "SELECT v FROM t", "SELECT v" (8) beats "SELECT" (6).
    // The >= lets an empty prefix, of length 0, serve as a catch-all. The winner is copied while
    // the lock is still held.
    for (const auto& [prefix, reply] : prefixes_)
        if (query.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= bestLength) {
            best = &reply;
            bestLength = prefix.size();
        }
    if (best)
        return *best;
    return std::nullopt;
}

// Scripts come first, so a test can override even the built-in SET replies. The encoding is passed
// by reference because a successful change has to last for the session.
FakePgServer::Reply FakePgServer::Answer(const std::string& query, std::string& clientEncoding) const
{
    if (std::optional<Reply> r = Scripted(query))
        return *r;
    const std::string lower = Lower(query);
    const std::string encodingPrefix = "set client_encoding to '";
    if (lower.compare(0, encodingPrefix.size(), encodingPrefix) == 0 && query.back() == '\'') {
        // Cuts out the text between the quotes: "SET client_encoding TO 'latin1'" has 31
        // characters, the prefix 24, which leaves 31 - 24 - 1 = 6. With a semicolon after the
        // quote the query is treated as a plain SET below.
        const std::string wanted = query.substr(encodingPrefix.size(), query.size() - encodingPrefix.size() - 1);
        const bool accepted = std::any_of(options_.acceptedEncodings.begin(), options_.acceptedEncodings.end(),
                                          [&](const std::string& e) { return Upper(e) == Upper(wanted); });
        if (!accepted)
            return Error("22023", "invalid value for parameter \"client_encoding\": \"" + wanted + "\"");
        clientEncoding = Upper(wanted);
        Reply r = Command("SET");
        // libpq learns of the new encoding from this status message, not from the command tag.
        r.parameterStatus.emplace_back("client_encoding", clientEncoding);
        return r;
    }
    if (lower.compare(0, 4, "set ") == 0)
        return Command("SET");
    // An unscripted query fails with its own text in the message, so a test shows what was sent
    // unexpectedly.
    return Error("42601", "fake server: no answer scripted for: " + query);
}

void FakePgServer::Serve(int fd)
{
    // Takes the descriptor off the list before closing it, so the destructor cannot shut down a
    // number that has since been reused.
    auto finish = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            clientFds_.erase(std::remove(clientFds_.begin(), clientFds_.end(), fd), clientFds_.end());
        }
        close(fd);
    };

    if (options_.silent) {
        // Hold the connection open without a word until the client or the server gives up.
        char sink[256];
        while (recv(fd, sink, sizeof sink, 0) > 0) {
        }
        return finish();
    }

    // Startup, after any number of refused encryption requests.
    std::map<std::string, std::string> startup;
    for (;;) {
        int32_t length = 0, code = 0;
        // Startup packets have no type byte. The length counts itself and the code, hence at least
        // 8, and the upper bound limits what is allocated below.
        if (!ReadInt32(fd, length) || !ReadInt32(fd, code) || length < 8 || length > 10000)
            return finish();
        std::string body(static_cast<size_t>(length - 8), '\0');
        if (!ReadAll(fd, body.data(), body.size()))
            return finish();
        if (code == kSslRequest || code == kGssEncRequest) {
            // "N" declines encryption; the client may then go on in plain text on the same
            // connection, so the loop reads another packet.
            if (!SendAll(fd, "N"))
                return finish();
            continue;
        }
        if (code != kProtocol3)
            return finish(); // a cancel request, or a protocol we don't speak
        // Names and values alternate, and an empty name ends the list. In "user\0bob\0\0" the
        // value starts at 5 and the closing zero is at 9.
        size_t pos = 0;
        while (pos < body.size() && body[pos] != '\0') {
            const std::string key = body.c_str() + pos;
            pos += key.size() + 1;
            const std::string value = pos < body.size() ? body.c_str() + pos : "";
            pos += value.size() + 1;
            startup[key] = value;
        }
        break;
    }

    // An encoding asked for at startup counts if it is among the accepted ones; otherwise the
    // configured one stays and is what the client is told.
    std::string clientEncoding = options_.clientEncoding;
    if (auto it = startup.find("client_encoding"); it != startup.end())
        for (const std::string& e : options_.acceptedEncodings)
            if (Upper(e) == Upper(it->second))
                clientEncoding = Upper(it->second);
    {
        // Logged before the refusal below, so Startups() also shows logins that were turned down.
        std::lock_guard<std::mutex> lock(mutex_);
        startups_.push_back(startup);
    }
    if (options_.startupError) {
        SendAll(fd, ErrorOrNotice('E', *options_.startupError));
        return finish();
    }

    // An 'R' message with 0 accepts the login without asking for a password. The parameters that
    // follow are what libpq keeps as the session's settings.
    std::string hello = Message('R').Int32(0).Wire();
    hello += ParameterStatus("server_version", options_.serverVersion);
    hello += ParameterStatus("server_encoding", options_.serverEncoding);
    hello += ParameterStatus("client_encoding", clientEncoding);
    hello += ParameterStatus("DateStyle", "ISO, MDY");
    hello += ParameterStatus("integer_datetimes", "on");
    // Left unsent when unset, so a test can act as a server that does not report this setting.
    if (options_.standardConformingStrings)
        hello += ParameterStatus("standard_conforming_strings", *options_.standardConformingStrings);
    for (const auto& [name, value] : options_.extraParameters)
        hello += ParameterStatus(name, value);
    hello += Message('K').Int32(4242).Int32(17).Wire();
    hello += ReadyForQuery();
    if (!SendAll(fd, hello))
        return finish();

    for (;;) {
        char type = 0;
        int32_t length = 0;
        // From here on a type byte precedes the length, which counts itself but not the type,
        // hence the minimum of 4.
        if (!ReadAll(fd, &type, 1) || !ReadInt32(fd, length) || length < 4)
            return finish();
        std::string body(static_cast<size_t>(length - 4), '\0');
        if (!ReadAll(fd, body.data(), body.size()))
            return finish();
        // An orderly goodbye. Connections that just break off return through finish() and are not
        // counted.
        if (type == 'X') {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++terminations_;
            }
            terminated_.notify_all();
            break;
        }
        if (type != 'Q') {
            std::string out = ErrorOrNotice('E', ErrorFields{"ERROR", "0A000", "fake server: message not supported", "", ""});
            if (type == 'S' || type == 'H')
                out += ReadyForQuery();
            if (!SendAll(fd, out))
                return finish();
            continue;
        }
        const std::string query = body.c_str();
        {
            // Logged before the answer is chosen, so failed, dropped and empty queries appear in
            // Queries() too.
            std::lock_guard<std::mutex> lock(mutex_);
            queries_.push_back(query);
        }
        if (query.empty()) {
            // An empty query gets its own message in place of a command tag, and no script is
            // consulted.
            if (!SendAll(fd, Message('I').Wire() + ReadyForQuery()))
                return finish();
            continue;
        }
        const Reply reply = Answer(query, clientEncoding);
        // Closes without a reply, as a crashing server would; status changes and notices in the
        // same Reply are not sent.
        if (reply.dropConnection)
            return finish();
        std::string out;
        // Status changes and notices go ahead of the result, so libpq has handled them by the time
        // it returns that result. An error in the reply takes precedence over rows.
        for (const auto& [name, value] : reply.parameterStatus)
            out += ParameterStatus(name, value);
        for (const std::string& notice : reply.notices)
            out += ErrorOrNotice('N', ErrorFields{"NOTICE", "00000", notice, "", ""});
        if (reply.error) {
            out += ErrorOrNotice('E', *reply.error);
        } else if (reply.rows) {
            Message desc('T');
            desc.Int16(static_cast<int16_t>(reply.columns.size()));
            // The closing 0 for each column marks its values as text format.
            for (const Column& c : reply.columns)
                desc.Str(c.name).Int32(static_cast<int32_t>(c.tableOid)).Int16(c.columnNumber)
                    .Int32(static_cast<int32_t>(c.typeOid)).Int16(c.typlen).Int32(c.typmod).Int16(0);
            out += desc.Wire();
            for (const auto& row : reply.data) {
                Message dr('D');
                dr.Int16(static_cast<int16_t>(row.size()));
                for (const Value& v : row) {
                    if (!v) {
                        // A length of -1 means NULL and no bytes follow; an empty string has
                        // length 0.
                        dr.Int32(-1);
                    } else {
                        dr.Int32(static_cast<int32_t>(v->size())).Bytes(*v);
                    }
                }
                out += dr.Wire();
            }
            out += Message('C')
                       .Str(reply.commandTag.empty() ? "SELECT " + std::to_string(reply.data.size()) : reply.commandTag)
                       .Wire();
        } else {
            out += Message('C').Str(reply.commandTag.empty() ? "OK" : reply.commandTag).Wire();
        }
        // Ends failed answers as well, since the client waits for it before it takes the query as
        // finished.
        out += ReadyForQuery();
        if (!SendAll(fd, out))
            return finish();
    }
    finish();
}

// Binds a port but does not listen on it, so connection attempts are refused. Holding the socket
// keeps the kernel from handing the port to another program during the test.
RefusingPort::RefusingPort()
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error(std::string("refusing port: ") + std::strerror(errno));
    port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort()
{
    close(fd_);
}
