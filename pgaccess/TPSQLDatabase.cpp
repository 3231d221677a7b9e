/*
 * Runs one libpq session for the datasets that share it. SetConnected drives the cycle: DoConnect
 * opens the connection from the name=value settings, SetUpSession settles encoding, timeout and
 * verbosity, and DoDisconnect closes the datasets before it drops the connection. Statements
 * arrive as UTF-8 and pass through ToClientEncoding before libpq sees them; server text comes back
 * through the same codec_. That codec exists only from SetUpSession to DoDisconnect, so
 * conversions outside that span use a fallback. Guarded edits of params_ are refused while
 * connected.
 */
#include "TPSQLDatabase.h"
#include "TPSQLTable.h"

#include "ClientCodec.h"
#include "EPSQLDatabaseError.h"
#include "Exceptions.h"
#include "IsNumericAddress.h"
#include "LibPq.h"
#include "StrToIntDef.h"
#include "TDataSet.h"
#include "TextUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// libpq can return null for a missing status or message; an empty text lets callers build a
// std::string or call strcmp without a test of their own.
const char* Text(const char* maybe)
{
    return maybe ? maybe : "";
}

// Each letter is a libpq error field code; RaiseLibPqError asks the result for them one at a time.
const char* const kErrorFields = "SVCMDHPpqWstcdnFLR";

} // namespace

const char* SSLModeText(TSSLMode mode)
{
    switch (mode) {
    case sslDisable: return "disable";
    case sslAllow: return "allow";
    case sslPrefer: return "prefer";
    case sslRequire: return "require";
    case sslVerifyCA: return "verify-ca";
    case sslVerifyFull: return "verify-full";
    }
    return "prefer";
}

// The callback captures this, so params_ stays tied to this object's address. The port and timeout
// written here equal the fallbacks in Port and ConnectionTimeout.
TPSQLDatabase::TPSQLDatabase(TComponent* owner) : TComponent(owner), params_([this] { CheckInactive(); })
{
    params_.SetValueUnguarded("connect_timeout", "15");
    params_.SetValueUnguarded("port", "5432");
    params_.SetValueUnguarded("sslmode", SSLModeText(sslPrefer));
}

// Disconnecting comes first, while the datasets are still registered and can be closed. The list
// is then emptied before the loop, so the iteration runs over a local copy whatever the tables do
// to the registration.
TPSQLDatabase::~TPSQLDatabase()
{
    SetConnected(false);
    // Tables that outlive their connection must not keep a pointer to it.
    const auto dataSets = std::exchange(dataSets_, {});
    for (TDataSet* dataSet : dataSets)
        if (auto* table = dynamic_cast<TPSQLTable*>(dataSet))
            table->ForgetDatabase();
}

void TPSQLDatabase::CheckInactive() const
{
    if (Connected())
        DatabaseError("Cannot perform this operation on an open database", this);
}

std::string TPSQLDatabase::Host() const
{
    std::string address = params_.Value("hostaddr");
    return address.empty() ? params_.Value("host") : address;
}

void TPSQLDatabase::SetHost(const std::string& host)
{
    // Checked up front because SetValue returns without calling the guard when an empty value
    // meets an absent name. The two entries exclude each other: writing one removes the other, and
    // Host reads whichever is left.
    CheckInactive();
    if (IsNumericAddress(host)) {
        params_.SetValue("hostaddr", host);
        params_.SetValue("host", "");
    } else {
        params_.SetValue("hostaddr", "");
        params_.SetValue("host", host);
    }
}

uint32_t TPSQLDatabase::Port() const
{
    // The fallback applies when the entry was removed or its text is not a number.
    return StrToUInt32(params_.Value("port")).value_or(5432);
}

void TPSQLDatabase::SetPort(uint32_t port)
{
    CheckInactive();
    params_.SetValue("port", std::to_string(port));
}

std::string TPSQLDatabase::DatabaseName() const
{
    return params_.Value("dbname");
}

void TPSQLDatabase::SetDatabaseName(const std::string& name)
{
    CheckInactive();
    params_.SetValue("dbname", name);
}

std::string TPSQLDatabase::UserName() const
{
    return params_.Value("user");
}

void TPSQLDatabase::SetUserName(const std::string& name)
{
    CheckInactive();
    params_.SetValue("user", name);
}

std::string TPSQLDatabase::UserPassword() const
{
    return params_.Value("password");
}

void TPSQLDatabase::SetUserPassword(const std::string& password)
{
    CheckInactive();
    params_.SetValue("password", password);
}

uint32_t TPSQLDatabase::ConnectionTimeout() const
{
    return StrToUInt32(params_.Value("connect_timeout")).value_or(15);
}

void TPSQLDatabase::SetConnectionTimeout(uint32_t seconds)
{
    CheckInactive();
    params_.SetValue("connect_timeout", std::to_string(seconds));
}

void TPSQLDatabase::SetSSLMode(TSSLMode mode)
{
    if (mode == sslMode_)
        return;
    // The check comes before both writes, so a refusal leaves sslMode_ and the sslmode entry in
    // step.
    CheckInactive();
    sslMode_ = mode;
    params_.SetValue("sslmode", SSLModeText(mode));
}

void TPSQLDatabase::Loaded()
{
    TComponent::Loaded();
    static const std::pair<const char*, const char*> renames[] = {
        {"UID", "user"},    {"PWD", "password"}, {"DatabaseName", "dbname"}, {"ConnectionTimeout", "connect_timeout"},
        {"Port", "port"},   {"SSLMode", "sslmode"}, {"Host", "host"},
    };
    // libpq keywords are lower case, while IndexOfName ignores case, so "Port" also finds
    // "PORT=5433" and rewrites it as "port=5433". An older name wins over a keyword already in the
    // list: "UID=a" with "user=b" ends as "user=a". The value has to be read before its line is
    // deleted.
    for (const auto& [older, keyword] : renames) {
        const int index = params_.IndexOfName(older);
        if (index < 0)
            continue;
        const std::string value = params_.Value(older);
        params_.DeleteUnguarded(index);
        params_.SetValueUnguarded(keyword, value);
    }
    const std::string host = params_.Value("host");
    if (IsNumericAddress(host)) {
        params_.SetValueUnguarded("hostaddr", host);
        params_.SetValueUnguarded("host", "");
    } else {
        params_.SetValueUnguarded("hostaddr", "");
        params_.SetValueUnguarded("host", host);
    }
}

std::vector<std::pair<std::string, std::string>> TPSQLDatabase::ConnectionPairs() const
{
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(params_.Lines().size());
    for (const std::string& line : params_.Lines()) {
        // Only the first '=' separates, so a value may contain more of them. A line without one
        // becomes a keyword with an empty value.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            pairs.emplace_back(line, std::string());
        else
            pairs.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return pairs;
}

void TPSQLDatabase::SetConnected(bool connected)
{
    // Asking for the present state does nothing and fires no events. SetUpSession must follow
    // DoConnect because it works on conn_, which DoConnect fills last.
    if (connected == Connected())
        return;
    if (connected) {
        if (BeforeConnect)
            BeforeConnect(this);
        DoConnect();
        SetUpSession();
        if (AfterConnect)
            AfterConnect(this);
    } else if (!disconnecting_) {
        DoDisconnect();
    }
}

// Takes the connection as an argument because DoConnect needs the version before conn_ is set. The
// answer is cached until serverVersionNumber_ goes back to -1.
int TPSQLDatabase::VersionNumberOf(pg_conn* conn)
{
    if (serverVersionNumber_ < 0)
        serverVersionNumber_ = LibPq::Load().PQserverVersion(conn);
    return serverVersionNumber_;
}

int TPSQLDatabase::ServerVersionNumber()
{
    return conn_ ? VersionNumberOf(conn_.get()) : 0;
}

namespace {

// arg is the database that DoConnect registered with the connection. Notices that arrive before
// SetUpSession has made the codec are still handled, since ServerTextToUtf8 then falls back to
// MessageToUtf8.
void DispatchNotice(void* arg, const char* message)
{
    auto* db = static_cast<TPSQLDatabase*>(arg);
    if (!db->OnNotice)
        return;
    // Nothing may unwind through libpq.
    try {
        db->OnNotice(db, db->ServerTextToUtf8(message));
    } catch (...) {
    }
}

} // namespace

void TPSQLDatabase::DoConnect()
{
    const LibPq& pq = LibPq::Load();

    const auto pairs = ConnectionPairs();
    // libpq takes C strings: a value cut at a NUL would log in with a prefix of what was typed.
    for (const auto& [key, value] : pairs)
        if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
            throw EPSQLDatabaseError("The connection setting \"" + MessageToUtf8(key.c_str()) +
                                         "\" holds a NUL character, which cannot be passed to libpq",
                                     0, DbiResult::InvalidParameter);
    // These arrays only point into the strings of pairs, so pairs must stay alive and unchanged
    // until ConnectdbParams returns. The null entries added at the end tell libpq where the lists
    // stop.
    std::vector<const char*> keys, values;
    keys.reserve(pairs.size() + 1);
    values.reserve(pairs.size() + 1);
    for (const auto& [key, value] : pairs) {
        keys.push_back(key.c_str());
        values.push_back(value.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);

    // The final 0 turns off dbname expansion, so a database name that looks like a connection
    // string is taken literally.
    PgConn conn = pq.ConnectdbParams(keys.data(), values.data(), 0);
    if (pq.PQstatus(conn.get()) == CONNECTION_BAD) {
        // The message belongs to the connection, so it is copied before the reset frees it.
        const std::string text = Text(pq.PQerrorMessage(conn.get()));
        conn.reset();
        RaiseLibPqError(text.c_str());
    }
    // Installed at once: libpq's own processor would print early notices to stderr.
    pq.PQsetNoticeProcessor(conn.get(), DispatchNotice, this);

    // Values cached from an earlier session are dropped before the new server is asked.
    serverVersionNumber_ = -1;
    byteaHex_ = false;
    pq.Exec(conn.get(), "SET DateStyle TO 'ISO, MDY'");
    // Servers before 9.0 have no bytea_output setting, and asking would only produce an error; for
    // them byteaHex_ stays false.
    if (VersionNumberOf(conn.get()) >= 90000) {
        const PgResult result = pq.Exec(conn.get(), "SELECT current_setting('bytea_output')");
        if (result && pq.PQntuples(result.get()) >= 1)
            byteaHex_ = std::strcmp(Text(pq.PQgetvalue(result.get(), 0, 0)), "hex") == 0;
    }
    // Ownership moves only at the end, so a throw further up finishes the local connection and
    // leaves conn_ unset.
    conn_ = std::move(conn);
}

void TPSQLDatabase::SetUpSession()
{
    const LibPq& pq = LibPq::Load();
    serverVersion_ = Text(pq.PQparameterStatus(conn_.get(), "server_version"));
    if (!charSet_.empty())
        pq.PQsetClientEncoding(conn_.get(), charSet_.c_str());
    // The encoding the server reports replaces the one asked for, so the codec matches what is
    // really in force even if the request was not honoured. With no request, this picks up the
    // session's default.
    charSet_ = AsciiUpper(Text(pq.PQparameterStatus(conn_.get(), "client_encoding")));
    codec_ = std::make_unique<ClientCodec>(charSet_);

    if (ServerVersionNumber() > 70302) {
        const std::string sent = std::to_string(commandTimeout_);
        // set_config returns the value now in force, which is read back into commandTimeout_. Text
        // that does not parse as a plain number leaves the requested value standing. The number is
        // formatted from an integer, so it needs no escaping.
        const PgResult result =
            pq.Exec(conn_.get(), ("SELECT set_config('statement_timeout', '" + sent + "', false)").c_str());
        if (result) {
            const char* error = pq.PQerrorMessage(conn_.get());
            if (error && *error)
                RaiseLibPqError(error, result.get());
            if (pq.PQntuples(result.get()) >= 1)
                commandTimeout_ = StrToUInt32(Text(pq.PQgetvalue(result.get(), 0, 0))).value_or(commandTimeout_);
        } else {
            commandTimeout_ = 0;
        }
    } else {
        // Here the timeout is not sent, and 0 records that none was set.
        commandTimeout_ = 0;
    }

    if (errorVerbosity_ != evDEFAULT)
        pq.PQsetErrorVerbosity(conn_.get(), errorVerbosity_ == evTERSE ? PQERRORS_TERSE : PQERRORS_VERBOSE);
}

void TPSQLDatabase::DoDisconnect()
{
    // Closing a dataset releases its use, which may ask to disconnect again: that request is ignored.
    disconnecting_ = true;
    // Handler exceptions are swallowed so the teardown always runs on; it is also reached from the
    // destructor, where an escaping exception would end the process.
    try {
        if (BeforeDisconnect)
            BeforeDisconnect(this);
    } catch (...) {
    }
    // Closing a dataset may change the registration, so the loop walks a copy and skips entries
    // that have left dataSets_ in the meantime. Without that test it could touch a dataset that no
    // longer exists.
    const std::vector<TDataSet*> dataSets = dataSets_;
    for (TDataSet* dataSet : dataSets) {
        if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end())
            continue;
        try {
            if (dataSet->Active())
                dataSet->Close();
        } catch (...) {
        }
    }
    // The connection goes only after the datasets have closed, since closing may still need it.
    // All session state is cleared with it, so AfterDisconnect sees a database that is fully
    // closed.
    conn_.reset();
    codec_.reset();
    serverVersion_.clear();
    serverVersionNumber_ = -1;
    byteaHex_ = false;
    userCount_ = 0;
    disconnecting_ = false;
    try {
        if (AfterDisconnect)
            AfterDisconnect(this);
    } catch (...) {
    }
}

void TPSQLDatabase::RegisterDataSet(TDataSet* dataSet)
{
    // Null and repeated registrations are ignored, so a dataset appears once in the list.
    if (dataSet && std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end())
        dataSets_.push_back(dataSet);
}

void TPSQLDatabase::UnregisterDataSet(TDataSet* dataSet)
{
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

void TPSQLDatabase::ReleaseUser()
{
    // The count never goes below zero. With two users, the first release leaves the connection
    // open and the second closes it, unless keepConnection_ is set.
    if (userCount_ > 0)
        --userCount_;
    if (userCount_ == 0 && !keepConnection_)
        SetConnected(false);
}

std::string TPSQLDatabase::ToClientEncoding(const std::string& text) const
{
    // libpq takes C strings: a statement cut at a NUL would be another statement.
    if (text.find('\0') != std::string::npos)
        throw EPSQLDatabaseError("The text holds a NUL character, which cannot be sent to the server", 0,
                                 DbiResult::InvalidParameter);
    // Without a codec there is no session encoding to convert to, so the text passes unchanged.
    if (!codec_)
        return text;
    ClientCodec::Refusal refusal;
    if (std::optional<std::string> encoded = codec_->FromUtf8(text, &refusal))
        return std::move(*encoded);
    if (refusal.invalidUtf8)
        throw EPSQLDatabaseError("The text is not valid UTF-8 and cannot be sent in the client encoding " +
                                     codec_->Encoding(),
                                 0, DbiResult::InvalidParameter);
    // At least four hex digits are written: 0x20AC gives "U+20AC" and 0x1F600 gives "U+1F600".
    // Even eight digits fit the buffer with the terminator.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(refusal.codePoint));
    std::string character;
    AppendUtf8(character, refusal.codePoint);
    throw EPSQLDatabaseError("The character '" + character + "' (" + code +
                                 ") cannot be represented in the client encoding " + codec_->Encoding(),
                             0, DbiResult::InvalidParameter);
}

PgResult TPSQLDatabase::Execute(const std::string& sql)
{
    if (!conn_)
        throw EPSQLDatabaseError("", 0, DbiResult::InvalidHandle);
    const std::string encoded = ToClientEncoding(sql);
    const LibPq& pq = LibPq::Load();
    PgResult result = pq.Exec(conn_.get(), encoded.c_str());
    // libpq leaves this message empty after a successful command, so any text means failure. It is
    // checked before the null result so that the server's own wording is reported when there is
    // one.
    const char* error = pq.PQerrorMessage(conn_.get());
    if (error && *error)
        RaiseLibPqError(error, result.get());
    if (!result)
        RaiseLibPqError("");
    return result;
}

// Null stands for every failure handled here: no connection, text that cannot be encoded, or an
// error from the server. Callers must test the result before reading it.
PgResult TPSQLDatabase::ExecuteIgnoringFailure(const std::string& sql)
{
    if (!conn_)
        return nullptr;
    std::string encoded;
    try {
        encoded = ToClientEncoding(sql);
    } catch (const EPSQLDatabaseError&) {
        return nullptr;
    }
    const LibPq& pq = LibPq::Load();
    PgResult result = pq.Exec(conn_.get(), encoded.c_str());
    const char* error = pq.PQerrorMessage(conn_.get());
    if (error && *error)
        return nullptr;
    return result;
}

std::string TPSQLDatabase::EscapeString(const std::string& text)
{
    if (!conn_)
        throw EPSQLDatabaseError("", 0, DbiResult::InvalidHandle);
    const std::string encoded = ToClientEncoding(text);
    const LibPq& pq = LibPq::Load();
    // libpq requires room for twice the input plus a terminator, as every byte might be doubled.
    // For "it's" that is 9 bytes, of which "it''s" uses 5.
    std::string escaped(encoded.size() * 2 + 1, '\0');
    int error = 0;
    const size_t length = pq.PQescapeStringConn(conn_.get(), escaped.data(), encoded.data(), encoded.size(), &error);
    if (error)
        RaiseLibPqError(pq.PQerrorMessage(conn_.get()));
    // The result goes back to UTF-8 because Execute encodes the whole statement again. Surrounding
    // quotes are not added, so the caller supplies them.
    return ToUtf8(escaped.data(), length);
}

std::string TPSQLDatabase::ToUtf8(const char* bytes, size_t length) const
{
    if (codec_)
        return codec_->ToUtf8(bytes, length);
    // With no codec the bytes are treated as UTF-8 and repaired where they are not.
    return ClientCodec::RepairUtf8(bytes, length);
}

std::string TPSQLDatabase::MessageToUtf8(const char* text) const
{
    if (codec_)
        return codec_->MessageToUtf8(text);
    // Before the session's encoding is known, the encoding asked for is the best guess.
    return ClientCodec(charSet_).MessageToUtf8(text);
}

void TPSQLDatabase::RaiseLibPqError(const char* text) const
{
    throw EPSQLDatabaseError(MessageToUtf8(Text(text)), 1, DbiResult::LibPqFailure);
}

std::string TPSQLDatabase::ServerTextToUtf8(const char* text) const
{
    // Unlike MessageToUtf8, this decodes strictly by the session encoding, which is right only for
    // text the server formed. Null becomes an empty string.
    if (!codec_)
        return MessageToUtf8(text);
    return text ? codec_->ToUtf8(text, std::strlen(text)) : std::string();
}

void TPSQLDatabase::RaiseLibPqError(const char* text, const pg_result* result) const
{
    const LibPq& pq = LibPq::Load();
    // A severity field means the server formed the error; without one the text is libpq's own
    // (a lost connection, say), whose encoding is the process locale's rather than the session's.
    const bool fromServer = result && pq.PQresultErrorField(result, PG_DIAG_SEVERITY);
    const auto decode = [&](const char* t) { return fromServer ? ServerTextToUtf8(t) : MessageToUtf8(t); };
    // Text and fields are decoded into the exception before the throw, because unwinding frees the
    // caller's result and the strings it owns. Fields the result lacks are skipped.
    EPSQLDatabaseError error(decode(Text(text)), 1, DbiResult::LibPqFailure);
    if (result) {
        for (const char* code = kErrorFields; *code; ++code)
            if (const char* value = pq.PQresultErrorField(result, *code))
                error.SetServerField(*code, decode(value));
    }
    throw error;
}
