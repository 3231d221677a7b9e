#pragma once

#include "PgConn.h"
#include "PgResult.h"
#include "TComponent.h"
#include "TConnectionParams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct pg_conn;
class TDataSet;
class ClientCodec;

enum TSSLMode { sslDisable, sslAllow, sslPrefer, sslRequire, sslVerifyCA, sslVerifyFull };
enum TErrorVerbosity { evTERSE, evDEFAULT, evVERBOSE };
enum TDesignOption : unsigned { ddoStoreConnected = 1, ddoStorePassword = 2 };
using TDesignOptions = unsigned;

const char* SSLModeText(TSSLMode mode);

// The connection component: its settings in a parameter list, and one libpq session while connected.
class TPSQLDatabase : public TComponent {
public:
    explicit TPSQLDatabase(TComponent* owner);
    ~TPSQLDatabase() override;

    const char* ClassName() const override { return "TPSQLDatabase"; }

    TConnectionParams& Params() { return params_; }
    const TConnectionParams& Params() const { return params_; }
    void SetParams(std::vector<std::string> lines) { params_.Assign(std::move(lines)); }

    std::string Host() const;
    void SetHost(const std::string& host);
    uint32_t Port() const;
    void SetPort(uint32_t port);
    std::string DatabaseName() const;
    void SetDatabaseName(const std::string& name);
    std::string UserName() const;
    void SetUserName(const std::string& name);
    std::string UserPassword() const;
    void SetUserPassword(const std::string& password);
    uint32_t ConnectionTimeout() const;
    void SetConnectionTimeout(uint32_t seconds);
    TSSLMode SSLMode() const { return sslMode_; }
    void SetSSLMode(TSSLMode mode);

    const std::string& CharSet() const { return charSet_; }
    void SetCharSet(const std::string& charSet) { charSet_ = charSet; }
    bool KeepConnection() const { return keepConnection_; }
    void SetKeepConnection(bool keep) { keepConnection_ = keep; }
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool prompt) { loginPrompt_ = prompt; }
    uint32_t CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(uint32_t t) { commandTimeout_ = t; }
    TErrorVerbosity ErrorVerbosity() const { return errorVerbosity_; }
    void SetErrorVerbosity(TErrorVerbosity v) { errorVerbosity_ = v; }
    TDesignOptions DesignOptions() const { return designOptions_; }
    void SetDesignOptions(TDesignOptions o) { designOptions_ = o; }

    // True while the connection holds a session handle. A failed session set-up (after the handle
    // is stored) leaves it true on purpose: the exception reaches the caller, the session stays.
    bool Connected() const { return conn_ != nullptr; }
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    const std::string& ServerVersion() const { return serverVersion_; }

    // The load step, after the stored description has been read.
    void Loaded() override;

    // The keyword/value pairs of the parameter list, in list order, byte for byte.
    std::vector<std::pair<std::string, std::string>> ConnectionPairs() const;

    // What datasets use while connected.
    int ServerVersionNumber();          // asked of libpq once per session
    bool ByteaHex() const { return byteaHex_; }
    // Runs one statement (UTF-8 text, converted to the client encoding). Throws EPSQLDatabaseError
    // when the connection's error text is non-empty afterwards.
    PgResult Execute(const std::string& sql);
    // Runs one statement whose failure is ignored: nullptr on failure (a text the client encoding
    // cannot hold included: then nothing is sent).
    PgResult ExecuteIgnoringFailure(const std::string& sql);
    // A UTF-8 text escaped for a string literal by PQescapeStringConn (in the client encoding), back as UTF-8.
    std::string EscapeString(const std::string& text);
    // Converts a value from the session's client encoding to UTF-8; never fails.
    std::string ToUtf8(const char* bytes, size_t length) const;
    // A text whose source encoding is unknown (libpq's own texts, anything before the session's
    // encoding is agreed) as UTF-8: kept when it is valid UTF-8, else decoded from the client
    // encoding (U+FFFD for what still does not decode). Never fails.
    std::string MessageToUtf8(const char* text) const;
    // A text the server sent (an error of a statement, a notice) as UTF-8. Once the session's
    // client encoding is agreed the bytes are in it, so they are decoded from it even when they
    // would also read as UTF-8; before that, as MessageToUtf8. Never fails.
    std::string ServerTextToUtf8(const char* text) const;
    // Raises the failure rule's exception for a text of libpq's own.
    [[noreturn]] void RaiseLibPqError(const char* text) const;
    // The same for the error text after a statement, keeping the server's error fields of a failed
    // result on the exception; a text the server reported is decoded as ServerTextToUtf8 does.
    [[noreturn]] void RaiseLibPqError(const char* text, const pg_result* result) const;

    void RegisterDataSet(TDataSet* dataSet);
    void UnregisterDataSet(TDataSet* dataSet);
    void AddUser() { ++userCount_; }
    // Falls by one; at 0 with KeepConnection false the connection disconnects.
    void ReleaseUser();
    int UserCount() const { return userCount_; }

    std::function<void(TPSQLDatabase*)> BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
    std::function<void(TPSQLDatabase*, const std::string&)> OnNotice;

private:
    void CheckInactive() const;
    void DoConnect();
    void SetUpSession();
    void DoDisconnect();
    int VersionNumberOf(pg_conn* conn);
    // A UTF-8 text in the session's client encoding; EPSQLDatabaseError (9986) when it cannot be.
    std::string ToClientEncoding(const std::string& text) const;

    TConnectionParams params_;
    TSSLMode sslMode_ = sslPrefer;
    std::string charSet_;
    bool keepConnection_ = true;
    bool loginPrompt_ = false;
    uint32_t commandTimeout_ = 0;
    TErrorVerbosity errorVerbosity_ = evDEFAULT;
    TDesignOptions designOptions_ = ddoStoreConnected | ddoStorePassword;

    PgConn conn_;
    std::string serverVersion_;
    int serverVersionNumber_ = -1; // -1 until asked of libpq
    bool byteaHex_ = false;
    std::unique_ptr<ClientCodec> codec_;
    std::vector<TDataSet*> dataSets_;
    int userCount_ = 0;
    bool disconnecting_ = false;
};
