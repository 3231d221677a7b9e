/*
 * Tests connecting, session set-up and disconnecting against real PostgreSQL servers, with a
 * scripted server for the timeout. Set-up is checked through the server's log: a test takes a
 * mark, opens and closes, then compares the statements of the ended sessions of its own database.
 * Failures are compared with what libpq itself says for the same settings, followed by the code
 * line. The tests share one server, so they use their own database, a process id or a probe text
 * to find their traces.
 */
#include "ConnTestSupport.h"
#include "LibPq.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Statements = std::vector<std::string>;

// The set-up statements in the order they must reach the server, for the character set WIN1252 and
// a command timeout of 0. The third is sent only when a character set is given.
const Statements kSetUp = {
    "SET DateStyle TO 'ISO, MDY'",
    "SELECT current_setting('bytea_output')",
    "set client_encoding to 'WIN1252'",
    "SELECT set_config('statement_timeout', '0', false)",
};

const TestServer& Server()
{
    return TestServer::Main();
}

TEST(Connect, SetsUpTheSessionInOrderAndForgetsItOnClose)
{
    // A database of its own lets the log be filtered by name, so sessions of other tests do not
    // mix in.
    const std::string name = Server().FreshDatabase("pgaccess_conn_setup");
    auto db = NewDatabase("127.0.0.1", Server().port, name);
    db->SetCharSet("WIN1252");
    const size_t mark = Server().LogMark();
    db->Open();
    ASSERT_TRUE(db->Connected());
    EXPECT_EQ(db->ServerVersion().substr(0, 3), "15.");
    EXPECT_GE(db->ServerVersionNumber(), 150000);
    EXPECT_EQ(db->CharSet(), "WIN1252");
    EXPECT_EQ(db->CommandTimeout(), 0u);
    EXPECT_TRUE(db->ByteaHex());
    db->Close();
    // Read after Close because the helper collects the statements of sessions that have ended.
    EXPECT_EQ(Server().StatementsOfEndedSessions(mark, name), kSetUp);
    EXPECT_FALSE(db->Connected());
    // What was learned from the session is forgotten, while the character set, a setting, stays
    // for the next open.
    EXPECT_EQ(db->ServerVersion(), "");
    EXPECT_EQ(db->CharSet(), "WIN1252");
    EXPECT_EQ(LibPq::LiveHandles(), 0) << "the session's connection object is finished";
}

TEST(Connect, ByteaEscapeSettingGivesTheEscapeForm)
{
    const std::string name = Server().FreshDatabase("pgaccess_conn_escape");
    // Must come before Open: a database's setting applies to sessions started afterwards, not to
    // those already running.
    Server().Admin("ALTER DATABASE " + name + " SET bytea_output = 'escape'");
    auto db = NewDatabase(Server().socket, Server().port, name);
    db->Open();
    EXPECT_FALSE(db->ByteaHex());
}

TEST(Connect, OpenCloseOpenLoadsOnceAndSetsUpTwice)
{
    const std::string name = Server().FreshDatabase("pgaccess_conn_twice");
    auto db = NewDatabase(Server().socket, Server().port, name);
    db->SetCharSet("WIN1252");
    // An earlier test in the same process may have loaded libpq already; the first open then adds
    // no load, otherwise exactly one.
    const bool wasLoaded = LibPq::IsLoaded();
    const int loadsBefore = LibPq::LoadCount();
    const size_t mark = Server().LogMark();
    db->Open();
    const int loadsAfterFirst = LibPq::LoadCount();
    db->Close();
    db->Open();
    db->Close();
    EXPECT_EQ(loadsAfterFirst, wasLoaded ? loadsBefore : loadsBefore + 1);
    EXPECT_EQ(LibPq::LoadCount(), loadsAfterFirst);
    Statements twice = kSetUp;
    twice.insert(twice.end(), kSetUp.begin(), kSetUp.end());
    // Two sessions are expected, so the set-up must appear twice in full, one after the other.
    EXPECT_EQ(Server().StatementsOfEndedSessions(mark, name, 2), twice);
}

struct SslCase {
    TSSLMode mode;
    const char* ssl;
};

void PrintTo(const SslCase& c, std::ostream* os)
{
    *os << SSLModeText(c.mode);
}

class SslMode : public testing::TestWithParam<SslCase> {};

TEST_P(SslMode, ReachesTheServer)
{
    // Uses TCP on purpose: libpq ignores the SSL mode on Unix-domain sockets.
    auto db = NewDatabase("127.0.0.1", Server().port, "postgres");
    db->SetSSLMode(GetParam().mode);
    db->Open();
    // The server is asked about this very session, so the test sees what was negotiated and not
    // just what was set.
    EXPECT_EQ(Value(db->Execute("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")), GetParam().ssl);
}

INSTANTIATE_TEST_SUITE_P(Modes, SslMode, testing::Values(SslCase{sslRequire, "t"}, SslCase{sslDisable, "f"}));

struct ConnectFailureCase {
    const char* name;
    // Makes the connection that must fail; `password` gets the password it was given, if any.
    std::function<std::unique_ptr<TPSQLDatabase>(std::string& password)> make;
    const char* says;                                 // part of libpq's text
    std::function<void(TPSQLDatabase&)> mend = nullptr; // settings with which the next open connects
};

void PrintTo(const ConnectFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectFailure : public testing::TestWithParam<ConnectFailureCase> {};

// Each failure is libpq's own text, then the code line; no password shows; nothing stays connected.
TEST_P(ConnectFailure, IsLibPqsTextAndTheCodeLine)
{
    const ConnectFailureCase& c = GetParam();
    std::string password;
    auto db = c.make(password);
    // Taken from libpq at run time with the same pairs, so the test does not depend on the exact
    // wording of the installed library.
    const std::string expected = LibPqConnectError(*db);
    const std::string message = PSQLErrorOf([&] { db->Open(); });
    EXPECT_EQ(message, expected + kCodeLine);
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    // Both the password tried and the server's real one are looked for. An empty one is skipped,
    // since an empty string is found in any text.
    for (const std::string& secret : {password, Server().scramPassword})
        if (!secret.empty()) {
            EXPECT_EQ(message.find(secret), std::string::npos) << "a password shows in: " << message;
        }
    EXPECT_FALSE(db->Connected());
    EXPECT_EQ(db->ServerVersion(), "");

    // The next attempt is a new one, with the settings then in force.
    if (c.mend) {
        // Changing settings is possible here because the failed open left no session, and the same
        // object must then connect.
        c.mend(*db);
        db->Open();
        EXPECT_TRUE(db->Connected());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ConnectFailure,
    testing::Values(
        ConnectFailureCase{"RequireAgainstAServerWithoutSsl",
                           [](std::string&) {
                               auto db = NewDatabase("127.0.0.1", TestServer::NoSsl().port, "postgres");
                               db->SetSSLMode(sslRequire);
                               return db;
                           },
                           "SSL"},
        ConnectFailureCase{"WrongPassword",
                           [](std::string& password) {
                               // Contains the real password, so the message is searched for both
                               // the whole and the part.
                               password = "wrong-" + Server().scramPassword;
                               auto db = NewDatabase("127.0.0.1", Server().port, "postgres", Server().scramUser);
                               db->SetUserPassword(password);
                               return db;
                           },
                           "password authentication failed for user \"quarnel_scram\"",
                           [](TPSQLDatabase& db) { db.SetUserPassword(Server().scramPassword); }},
        ConnectFailureCase{"RefusedPort",
                           [](std::string& password) {
                               // Static, because the port must go on refusing after this function
                               // has returned; the open happens later, in the test body.
                               static const RefusingPort closed;
                               password = "s3cret-pw";
                               auto db = NewDatabase("127.0.0.1", closed.Port(), "postgres");
                               db->SetUserPassword(password);
                               return db;
                           },
                           "Connection refused"},
        // The name is never read as a connection string.
        ConnectFailureCase{"DatabaseNameWithSettingsInIt",
                           [](std::string&) {
                               // The error must quote the whole text as the database name. Had it
                               // been read as settings, the attempt would have gone to another
                               // host and port.
                               return NewDatabase(Server().socket, Server().port, "host=elsewhere port=1");
                           },
                           "database \"host=elsewhere port=1\" does not exist"}),
    [](const testing::TestParamInfo<ConnectFailureCase>& p) { return std::string(p.param.name); });

TEST(ConnectTimeout, SilentListenerEndsTheAttempt)
{
    // Accepts the connection but never answers, so only the timeout can end the attempt.
    const FakePgServer silent(FakePgOptions{.silent = true});
    auto db = NewDatabase(silent);
    db->SetConnectionTimeout(2);
    const auto start = std::chrono::steady_clock::now();
    const std::string message = PSQLErrorOf([&] { db->Open(); });
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Well above the two seconds set, to leave room for a slow machine, yet low enough to show
    // that the setting took effect.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    EXPECT_NE(message.find("timeout expired"), std::string::npos) << message;
    // The size is tested first, as the subtraction would wrap around for a message shorter than
    // the code line.
    EXPECT_TRUE(message.size() > kCodeLine.size() &&
                message.compare(message.size() - kCodeLine.size(), kCodeLine.size(), kCodeLine) == 0)
        << message;
    EXPECT_FALSE(db->Connected());
}

// libpq takes C strings: a value with a NUL must not log in with the part before it.
TEST(ConnectRefusal, NulInASettingIsRefusedBeforeConnecting)
{
    auto db = NewDatabase("127.0.0.1", Server().port, "postgres", Server().scramUser);
    // The length is given explicitly because a plain C string would end at the NUL. The part
    // before it is the correct password, so a value cut short would log in and the test would
    // fail.
    db->SetUserPassword(Server().scramPassword + std::string("\0tail", 5));
    uint16_t code = 0;
    const std::string message = PSQLErrorOf([&] { db->Open(); }, &code);
    EXPECT_EQ(code, 9986);
    EXPECT_EQ(message, "DBI Error Code: (9986)\r\nThe connection setting \"password\" holds a NUL character, "
                       "which cannot be passed to libpq \r\nInvalid parameter.");
    EXPECT_FALSE(db->Connected());
}

TEST(Session, NulInAStatementIsRefusedAndNothingIsSent)
{
    auto db = NewDatabase(Server().socket, Server().port, "postgres");
    db->Open();
    const size_t mark = Server().LogMark();
    uint16_t code = 0;
    // Other tests share the server's log: the statement is told apart by its text.
    const std::string probe = "SELECT 'nul-probe'";
    // 15 bytes: the NUL and the 14 characters after it.
    PSQLErrorOf([&] { db->Execute(probe + std::string("\0; DROP TABLE x", 15)); }, &code);
    EXPECT_EQ(code, 9986);
    // The variant that ignores failures reports the same refusal as a null result, without an
    // exception.
    EXPECT_EQ(db->ExecuteIgnoringFailure(probe + std::string("\0", 1)), nullptr);
    EXPECT_EQ(Server().LogSince(mark).find("nul-probe"), std::string::npos);
}

TEST(ClientEncoding, RefusedNameLeavesTheServersInUpperCase)
{
    const std::string name = Server().FreshDatabase("pgaccess_conn_noenc");
    auto db = NewDatabase(Server().socket, Server().port, name);
    db->SetCharSet("NOSUCHENC");
    const size_t mark = Server().LogMark();
    db->Open();
    // The server refused the name, so the property now shows the encoding the session really has.
    EXPECT_EQ(db->CharSet(), "UTF8");
    db->Close();
    const Statements statements = Server().StatementsOfEndedSessions(mark, name);
    // Stops the test here on a wrong count, so the indexing below stays within the list.
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[2], "set client_encoding to 'NOSUCHENC'");
    // The refused encoding does not end the set-up; the timeout statement still follows.
    EXPECT_EQ(statements[3], "SELECT set_config('statement_timeout', '0', false)");
}

TEST(ClientEncoding, EmptyCharSetReadsTheSessionsEncoding)
{
    const std::string name = Server().FreshDatabase("pgaccess_conn_emptyenc");
    auto db = NewDatabase(Server().socket, Server().port, name);
    const size_t mark = Server().LogMark();
    db->Open();
    EXPECT_EQ(db->CharSet(), "UTF8");
    db->Close();
    // With no character set given, the third set-up statement is missing and the property is
    // filled from the session.
    EXPECT_EQ(Server().StatementsOfEndedSessions(mark, name), (Statements{kSetUp[0], kSetUp[1], kSetUp[3]}));
}

TEST(Session, FailingStatementKeepsTheServersFields)
{
    auto db = NewDatabase(Server().socket, Server().port, "postgres");
    db->Open();
    try {
        db->Execute("SELECT * FROM no_such_table_here");
        FAIL() << "no exception";
    } catch (const EPSQLDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ERROR:  relation \"no_such_table_here\" does not exist\n"
                               "LINE 1: SELECT * FROM no_such_table_here\n"
                               "                      ^\n" + kCodeLine);
        // Fields are asked for by libpq's one-letter codes: 'C' is the SQLSTATE, here an undefined
        // table, and 'S' the severity.
        EXPECT_EQ(e.ServerField('C'), "42P01");
        EXPECT_EQ(e.ServerField('S'), "ERROR");
        EXPECT_EQ(e.NativeCode(), 1);
        EXPECT_EQ(e.ResultCode(), 1001);
    }
    // A failing statement costs neither the session nor the statements after it, whether the
    // failure is thrown or ignored.
    EXPECT_TRUE(db->Connected());
    EXPECT_EQ(db->ExecuteIgnoringFailure("SELECT * FROM no_such_table_here"), nullptr);
    EXPECT_EQ(Value(db->Execute("SELECT 1")), "1");
}

TEST(Session, KilledBackendFailsTheStatementAndStillCloses)
{
    auto db = NewDatabase(Server().socket, Server().port, "postgres");
    db->Open();
    const std::string pid = Value(db->Execute("SELECT pg_backend_pid()"));
    // Ended from a separate administrative session, so the client learns of it only with its next
    // statement.
    Server().Admin("SELECT pg_terminate_backend(" + pid + ")");
    const std::string message = PSQLErrorOf([&] { db->Execute("SELECT 1"); });
    EXPECT_NE(message.find("server closed the connection unexpectedly"), std::string::npos) << message;
    EXPECT_EQ(message.compare(message.size() - kCodeLine.size(), kCodeLine.size(), kCodeLine), 0) << message;
    // Closing must work although the server's side is already gone.
    db->Close();
    EXPECT_FALSE(db->Connected());
}

TEST(Session, DisconnectEndsTheServerSession)
{
    auto db = NewDatabase(Server().socket, Server().port, "postgres");
    db->Open();
    const std::string pid = Value(db->Execute("SELECT pg_backend_pid()"));
    db->Close();
    // Polled, because the server process ends a moment after the client has closed, not at the
    // same instant.
    EXPECT_TRUE(WaitUntil([&] {
        return Server().Admin("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid)[0][0] == "0";
    }));
}

} // namespace
