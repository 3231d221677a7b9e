/*
 * Runs a connection against a scripted server and checks what opening sends, which errors come
 * out, and how the session is guarded, counted and closed. A test scripts the answers, builds the
 * connection from the server, sets properties, then opens it and compares queries, events or
 * messages. Many tests report version 7.3.2, which gets neither the bytea_output query nor the
 * timeout statement, so the server's built-in answer to SET is enough for set-up.
 */
#include "ConnTestSupport.h"
#include "TDataSet.h"

#include <gtest/gtest.h>

namespace {

using Queries = std::vector<std::string>;

const std::string kDateStyle = "SET DateStyle TO 'ISO, MDY'";
const std::string kBytea = "SELECT current_setting('bytea_output')";
const std::string kEncoding = "set client_encoding to 'WIN1252'";
const std::string kTimeout = "SELECT set_config('statement_timeout', '0', false)";

struct VersionCase {
    const char* name;
    const char* version;
    const char* byteaOutput;
    Queries queries;
    bool hex;
    uint32_t commandTimeout; // after connecting with 30 asked for
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.version;
}

class OlderServers : public testing::TestWithParam<VersionCase> {};

TEST_P(OlderServers, GetTheSetUpTheirVersionCalls)
{
    const VersionCase& c = GetParam();
    FakePgServer server(FakePgOptions{.serverVersion = c.version});
    server.On(kBytea, FakePgServer::Single("current_setting", c.byteaOutput));
    server.OnPrefix("SELECT set_config('statement_timeout'", FakePgServer::Single("set_config", "30"));
    auto db = NewDatabase(server);
    db->SetCharSet("WIN1252");
    db->SetCommandTimeout(30);
    db->Open();
    EXPECT_EQ(server.Queries(), c.queries);
    EXPECT_EQ(db->ByteaHex(), c.hex);
    EXPECT_EQ(db->CommandTimeout(), c.commandTimeout);
    EXPECT_EQ(db->ServerVersion(), c.version);
    EXPECT_EQ(db->CharSet(), "WIN1252");
}

const std::string kTimeout30 = "SELECT set_config('statement_timeout', '30', false)";

// The rows sit on both sides of each limit: 9.0.0 is asked for bytea_output and 8.4.22 is not;
// 7.3.3 gets the timeout statement and 7.3.2 does not, so its timeout of 30 reads 0 after
// connecting. "HEX" counts as not hex because the comparison regards case.
INSTANTIATE_TEST_SUITE_P(Versions, OlderServers, testing::Values(
    VersionCase{"Hex", "9.0.0", "hex", {kDateStyle, kBytea, kEncoding, kTimeout30}, true, 30},
    VersionCase{"Escape", "9.6.24", "escape", {kDateStyle, kBytea, kEncoding, kTimeout30}, false, 30},
    VersionCase{"HexInCapitals", "12.1", "HEX", {kDateStyle, kBytea, kEncoding, kTimeout30}, false, 30},
    VersionCase{"Before90", "8.4.22", "hex", {kDateStyle, kEncoding, kTimeout30}, false, 30},
    VersionCase{"From733", "7.3.3", "hex", {kDateStyle, kEncoding, kTimeout30}, false, 30},
    VersionCase{"Before733", "7.3.2", "hex", {kDateStyle, kEncoding}, false, 0}),
    [](const testing::TestParamInfo<VersionCase>& p) { return std::string(p.param.name); });

// An error reply to the bytea_output query does not fail Open: the session stands and ByteaHex
// reads false.
TEST(SessionSetUp, FailedByteaQueryLeavesTheEscapeForm)
{
    FakePgServer server(FakePgOptions{.serverVersion = "10.4"});
    server.On(kBytea, FakePgServer::Error("42704", "unrecognized configuration parameter \"bytea_output\""));
    server.OnPrefix("SELECT set_config(", FakePgServer::Single("set_config", "0"));
    auto db = NewDatabase(server);
    db->Open();
    EXPECT_TRUE(db->Connected());
    EXPECT_FALSE(db->ByteaHex());
}

// The answer "5s" does not read as an integer, so the 5000 that was sent stays, and Open succeeds.
TEST(SessionSetUp, CommandTimeoutThatIsNoIntegerKeepsTheValueSent)
{
    FakePgServer server;
    server.On(kBytea, FakePgServer::Single("current_setting", "hex"));
    server.On("SELECT set_config('statement_timeout', '5000', false)", FakePgServer::Single("set_config", "5s"));
    auto db = NewDatabase(server);
    db->SetCommandTimeout(5000);
    db->Open();
    EXPECT_EQ(db->CommandTimeout(), 5000u);
}

// The timeout statement comes last in the set-up, so when its error leaves Open the version and
// encoding are already in place. The session is not torn down: whoever catches the exception still
// has an open connection to close.
TEST(SessionSetUp, FailingTimeoutStatementRaisesWithTheSessionKept)
{
    FakePgServer server(FakePgOptions{.serverVersion = "9.6.0"});
    server.On(kBytea, FakePgServer::Single("current_setting", "hex"));
    FakePgServer::Reply refused = FakePgServer::Error("42501", "permission denied to set parameter");
    server.OnPrefix("SELECT set_config(", refused);
    auto db = NewDatabase(server);
    db->SetCharSet("WIN1252");
    db->SetCommandTimeout(7);
    try {
        db->Open();
        FAIL() << "no exception";
    } catch (const EPSQLDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ERROR:  permission denied to set parameter\n" + kCodeLine);
        EXPECT_EQ(e.ServerField('C'), "42501");
    }
    EXPECT_TRUE(db->Connected());
    EXPECT_EQ(db->ServerVersion(), "9.6.0");
    EXPECT_EQ(db->CharSet(), "WIN1252");
    EXPECT_EQ(db->CommandTimeout(), 7u);
    db->Close();
    EXPECT_FALSE(db->Connected());
    EXPECT_TRUE(server.WaitForTerminations(1));
}

struct VerbosityCase {
    TErrorVerbosity verbosity;
    const char* message;
};

void PrintTo(const VerbosityCase& c, std::ostream* os)
{
    *os << (c.verbosity == evTERSE ? "terse" : c.verbosity == evVERBOSE ? "verbose" : "default");
}

class Verbosity : public testing::TestWithParam<VerbosityCase> {};

TEST_P(Verbosity, IsSetOnlyWhenNotDefault)
{
    FakePgServer server(FakePgOptions{.serverVersion = "7.3.2"});
    FakePgServer::Reply failing = FakePgServer::Error("22000", "boom");
    // Error takes only the SQLSTATE and message, and On takes its reply by value, so the detail
    // has to be added before the reply is registered.
    failing.error->detail = "more";
    server.On("SELECT 1", failing);
    auto db = NewDatabase(server);
    db->SetErrorVerbosity(GetParam().verbosity);
    db->Open();
    EXPECT_EQ(PSQLErrorOf([&] { db->Execute("SELECT 1"); }), GetParam().message + kCodeLine);
}

// Terse drops the DETAIL line; verbose keeps it and puts the SQLSTATE 22000 before the message. No
// LOCATION line is expected, since the fake error has no source fields to send.
INSTANTIATE_TEST_SUITE_P(Levels, Verbosity, testing::Values(
    VerbosityCase{evDEFAULT, "ERROR:  boom\nDETAIL:  more\n"},
    VerbosityCase{evTERSE, "ERROR:  boom\n"},
    VerbosityCase{evVERBOSE, "ERROR:  22000: boom\nDETAIL:  more\n"}));

TEST(SessionSetUp, NoticesGoToOnNoticeOrNowhere)
{
    FakePgServer server(FakePgOptions{.serverVersion = "7.3.2"});
    FakePgServer::Reply noisy = FakePgServer::Single("x", "1");
    noisy.notices = {"hello"};
    server.On("SELECT 1", noisy);
    auto db = NewDatabase(server);
    db->Open();

    // libpq's default notice processor prints to stderr, so an empty capture shows that notices
    // are kept from it even with no OnNotice handler set.
    testing::internal::CaptureStderr();
    db->Execute("SELECT 1");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    std::vector<std::string> notices;
    db->OnNotice = [&](TPSQLDatabase*, const std::string& text) { notices.push_back(text); };
    db->Execute("SELECT 1");
    EXPECT_EQ(notices, (std::vector<std::string>{"NOTICE:  hello\n"}));
}

// A plus sign records that Connected was true inside the event. The second Open and the second
// Close add nothing, and AfterDisconnect already sees a closed connection.
TEST(SessionSetUp, EventsAroundConnectAndDisconnect)
{
    FakePgServer server(FakePgOptions{.serverVersion = "7.3.2"});
    auto db = NewDatabase(server);
    std::vector<std::string> seen;
    db->BeforeConnect = [&](TPSQLDatabase* d) { seen.push_back(d->Connected() ? "before+" : "before"); };
    db->AfterConnect = [&](TPSQLDatabase* d) { seen.push_back(d->Connected() ? "after+" : "after"); };
    db->BeforeDisconnect = [&](TPSQLDatabase* d) { seen.push_back(d->Connected() ? "bd+" : "bd"); };
    db->AfterDisconnect = [&](TPSQLDatabase* d) { seen.push_back(d->Connected() ? "ad+" : "ad"); };
    db->Open();
    db->Open();
    db->Close();
    db->Close();
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "after+", "bd+", "ad"}));
}

class Guard : public testing::Test {
protected:
    void SetUp() override
    {
        db_ = NewDatabase(server_);
        db_->SetUserPassword("pw");
        db_->Open();
        ASSERT_TRUE(db_->Connected());
        lines_ = db_->Params().Lines();
    }

    void ExpectRefused(const std::function<void()>& write, const char* what)
    {
        // The EPSQLDatabaseError handler stands first so that a server error can't pass as the
        // guard's plain EDatabaseError. ADD_FAILURE does not return, so the state checks below run
        // even after a wrong outcome.
        try {
            write();
            ADD_FAILURE() << what << ": no exception";
        } catch (const EPSQLDatabaseError&) {
            ADD_FAILURE() << what << ": EPSQLDatabaseError instead of EDatabaseError";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "PSQLDatabase1: Cannot perform this operation on an open database") << what;
        }
        EXPECT_EQ(db_->Params().Lines(), lines_) << what;
        EXPECT_EQ(db_->SSLMode(), sslPrefer) << what;
        EXPECT_TRUE(db_->Connected()) << what;
    }

    // Declared before db_, so the connection is destroyed while its server still runs.
    FakePgServer server_{FakePgOptions{.serverVersion = "7.3.2"}};
    std::unique_ptr<TPSQLDatabase> db_;
    std::vector<std::string> lines_;
};

// Host, Port and DatabaseName are written back unchanged, which shows that an equal value does not
// get past the guard. The last two calls go through the Params object, so edits of its lines must
// be refused as well.
TEST_F(Guard, RefusesEveryCoveredWriteEvenWithTheSameValue)
{
    TPSQLDatabase& db = *db_;
    ExpectRefused([&] { db.SetHost(db.Host()); }, "Host");
    ExpectRefused([&] { db.SetPort(db.Port()); }, "Port");
    ExpectRefused([&] { db.SetDatabaseName(db.DatabaseName()); }, "DatabaseName");
    ExpectRefused([&] { db.SetUserName("other"); }, "UserName");
    ExpectRefused([&] { db.SetUserPassword(""); }, "UserPassword");
    ExpectRefused([&] { db.SetConnectionTimeout(15); }, "ConnectionTimeout");
    ExpectRefused([&] { db.SetSSLMode(sslRequire); }, "SSLMode");
    ExpectRefused([&] { db.SetParams({"port=1"}); }, "Params");
    ExpectRefused([&] { db.Params().SetValue("port", "1"); }, "Params line");
    ExpectRefused([&] { db.Params().Delete(0); }, "Params delete");
}

// SSLMode differs from Host and Port: writing the value it already holds is allowed. The other
// settings may change on an open session and leave the parameter lines as they were. After Close
// the host can be written again.
TEST_F(Guard, LetsTheFreeSettingsAndTheHeldModeThrough)
{
    TPSQLDatabase& db = *db_;
    db.SetSSLMode(sslPrefer);
    db.SetCharSet("LATIN1");
    db.SetCommandTimeout(9);
    db.SetKeepConnection(true);
    db.SetErrorVerbosity(evTERSE);
    EXPECT_EQ(db.Params().Lines(), lines_);
    EXPECT_EQ(db.CharSet(), "LATIN1");
    db.Close();
    db.SetHost("localhost");
    EXPECT_EQ(db.Host(), "localhost");
}

// With an empty name the message has no "PSQLDatabase1: " in front.
TEST(GuardUnnamed, RaisesTheTextAlone)
{
    FakePgServer server(FakePgOptions{.serverVersion = "7.3.2"});
    auto db = NewDatabase(server);
    db->SetName("");
    db->Open();
    try {
        db->SetPort(1);
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot perform this operation on an open database");
    }
}

// A dataset that holds the connection as a table does: counted while open, released on close.
class UsingDataSet : public TDataSet {
public:
    // Registering lets the connection close this data set when it disconnects; db must outlive it.
    UsingDataSet(TPSQLDatabase& db) : TDataSet(nullptr), db_(db) { db_.RegisterDataSet(this); }
    ~UsingDataSet() override
    {
        // Must happen here: from the base destructor the virtual InternalClose would no longer
        // reach this class, and the user would stay counted.
        Close();
        db_.UnregisterDataSet(this);
    }
    int closes = 0;

protected:
    void InternalOpen() override
    {
        // Opening an already open connection changes nothing, so several data sets can share the
        // session, each counted as one user.
        db_.Open();
        db_.AddUser();
    }
    void InternalClose() override
    {
        ++closes;
        db_.ReleaseUser();
    }
    int InternalRecordCount() const override { return 0; }
    std::string InternalFieldText(int, int) const override { return {}; }

private:
    TPSQLDatabase& db_;
};

// The count goes 2, 1, 0, and reaching 0 closes the connection. A further release leaves it at 0
// instead of going negative. With KeepConnection set, reaching 0 leaves the session open.
TEST(Lifetime, LastUserClosesTheConnectionUnlessKept)
{
    FakePgServer server(FakePgOptions{.serverVersion = "7.3.2"});
    auto db = NewDatabase(server);
    db->Open();
    db->AddUser();
    db->AddUser();
    db->ReleaseUser();
    EXPECT_TRUE(db->Connected());
    db->ReleaseUser();
    EXPECT_FALSE(db->Connected());
    EXPECT_EQ(db->UserCount(), 0);
    db->ReleaseUser();
    EXPECT_EQ(db->UserCount(), 0);

    db->SetKeepConnection(true);
    db->Open();
    db->AddUser();
    db->ReleaseUser();
    EXPECT_TRUE(db->Connected());
}

TEST(Lifetime, DisconnectClosesActiveDataSetsOnce)
{
    FakePgServer server(FakePgOptions{.serverVersion = "7.3.2"});
    auto db = NewDatabase(server);
    db->SetKeepConnection(true);
    UsingDataSet first(*db), second(*db);
    first.Open();
    second.Open();
    EXPECT_EQ(db->UserCount(), 2);
    // With keeping off, the release of the last user during Close would itself call for closing
    // the connection; the counts of 1 below show that no data set is closed twice by this.
    db->SetKeepConnection(false);
    db->Close();
    EXPECT_FALSE(first.Active());
    EXPECT_FALSE(second.Active());
    EXPECT_EQ(first.closes, 1);
    EXPECT_EQ(second.closes, 1);
    EXPECT_FALSE(db->Connected());
    EXPECT_EQ(db->UserCount(), 0);
}

// Destruction without a Close must still send Terminate, not just drop the socket.
TEST(Lifetime, DestroyingTheConnectionEndsTheSession)
{
    FakePgServer server(FakePgOptions{.serverVersion = "7.3.2"});
    auto db = NewDatabase(server);
    db->Open();
    db.reset();
    EXPECT_TRUE(server.WaitForTerminations(1));
}

// libpq can read a database name containing "=" as a connection string; here the whole text must
// arrive as the name, on a single connection to the fake server. The user name must arrive with
// its UTF-8 bytes unchanged.
TEST(Lifetime, ConnectingTakesTheDatabaseNameLiterally)
{
    FakePgServer server(FakePgOptions{.serverVersion = "7.3.2"});
    auto db = NewDatabase(server, "host=elsewhere port=1");
    db->SetUserName("M\xC3\xBCller");
    db->Open();
    const auto startups = server.Startups();
    ASSERT_EQ(startups.size(), 1u);
    EXPECT_EQ(startups[0].at("database"), "host=elsewhere port=1");
    EXPECT_EQ(startups[0].at("user"), "M\xC3\xBCller");
}

} // namespace
