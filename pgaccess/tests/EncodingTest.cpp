#include "ConnTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

const TestServer& Server()
{
    return TestServer::Main();
}

// A WIN1252 database holding one value that needs the conversion; one per test, since ctest
// runs the tests side by side.
class Win1252Database : public testing::Test {
protected:
    void SetUp() override
    {
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : test)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        name_ = "pgaccess_w1252_" + test.substr(0, 40); // within the 63 bytes of a name
        Server().Admin("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        Server().Admin("CREATE DATABASE " + name_ + " ENCODING 'WIN1252' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
        // Unicode escapes keep the text ASCII whatever the admin session's encoding.
        Server().Admin("CREATE TABLE t (v text); INSERT INTO t VALUES (U&'M\\00FCller \\20AC')", name_);
    }

    std::unique_ptr<TPSQLDatabase> Open(const std::string& charSet)
    {
        auto db = NewDatabase(Server().socket, Server().port, name_);
        db->SetCharSet(charSet);
        db->Open();
        return db;
    }

    std::string name_;
};

TEST_F(Win1252Database, ValuesComeBackAsUtf8)
{
    auto db = Open("WIN1252");
    EXPECT_EQ(db->CharSet(), "WIN1252");
    const PgResult rows = db->Execute("SELECT v FROM t");
    EXPECT_EQ(Value(rows), "M\xFCller \x80"); // libpq hands over the client encoding's bytes
    const std::string bytes = Value(rows);
    EXPECT_EQ(db->ToUtf8(bytes.data(), bytes.size()), "M\u00fcller \u20ac");
    EXPECT_EQ(Value(db->Execute("SELECT count(*) FROM t WHERE v = 'M\u00fcller \u20ac'")), "1");
    EXPECT_EQ(db->EscapeString("O'M\u00fcller"), "O''M\u00fcller");
}

// The refusal names the relation as typed. "\u00c3\u00bcx" goes out as C3 BC 78, bytes that would
// also read as the UTF-8 of "\u00fcx": decoding them as such would name a relation nobody typed.
TEST_F(Win1252Database, ServerMessagesAreDecoded)
{
    auto db = Open("WIN1252");
    for (const std::string name : {"M\u00fcller", "\u00c3\u00bcx"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PSQLErrorOf([&] { db->Execute("SELECT * FROM \"" + name + "\""); }),
                  "ERROR:  relation \"" + name + "\" does not exist\n"
                  "LINE 1: SELECT * FROM \"" + name + "\"\n"
                  "                      ^\n" + kCodeLine);
    }
}

TEST_F(Win1252Database, UnrepresentableCharacterIsRefusedBeforeSending)
{
    auto db = Open("WIN1252");
    const size_t mark = Server().LogMark();
    uint16_t code = 0;
    EXPECT_EQ(PSQLErrorOf([&] { db->Execute("SELECT '\u03a9'"); }, &code),
              "DBI Error Code: (9986)\r\nThe character '\u03a9' (U+03A9) cannot be represented in the client "
              "encoding WIN1252 \r\nInvalid parameter.");
    EXPECT_EQ(code, 9986);
    EXPECT_EQ(db->ExecuteIgnoringFailure("SELECT '\u03a9'"), nullptr);
    EXPECT_TRUE(db->Connected());
    db->Close();
    EXPECT_TRUE(Server().StatementsOfEndedSessions(mark, name_).empty());
}

TEST_F(Win1252Database, Utf8SessionLeavesTheRefusalToTheServer)
{
    auto db = Open("UTF8");
    EXPECT_EQ(Value(db->Execute("SELECT v FROM t")), "M\u00fcller \u20ac");
    const std::string message = PSQLErrorOf([&] { db->Execute("SELECT '\u03a9'"); });
    EXPECT_NE(message.find("has no equivalent in encoding \"WIN1252\""), std::string::npos) << message;
}

// Once the session is set up, the server's texts are in its client encoding: bytes that do not
// decode still reach the caller, whole, and bytes that happen to be UTF-8 are not taken as such.
TEST(MessageDecoding, ServerTextsAfterSetUpAreInTheClientEncoding)
{
    FakePgServer server(FakePgOptions{.serverVersion = "7.3.2", .clientEncoding = "WIN1252"});
    server.On("SELECT 1", FakePgServer::Error("XX000", "M\xFCller \x81 kaputt"));
    server.On("SELECT 2", FakePgServer::Error("XX000", "\u03a9mega"));
    FakePgServer::Reply noisy;
    noisy.notices = {"\xC3\xBC"};
    server.On("SELECT 3", noisy);
    auto db = NewDatabase(server);
    std::vector<std::string> notices;
    db->OnNotice = [&](TPSQLDatabase*, const std::string& text) { notices.push_back(text); };
    db->Open();
    EXPECT_EQ(db->CharSet(), "WIN1252");
    EXPECT_EQ(PSQLErrorOf([&] { db->Execute("SELECT 1"); }), "ERROR:  M\u00fcller \uFFFD kaputt\n" + kCodeLine);
    EXPECT_EQ(PSQLErrorOf([&] { db->Execute("SELECT 2"); }), "ERROR:  \u00ce\u00a9mega\n" + kCodeLine);
    try {
        db->Execute("SELECT 2");
        ADD_FAILURE() << "not refused";
    } catch (const EPSQLDatabaseError& e) {
        EXPECT_EQ(e.ServerField('M'), "\u00ce\u00a9mega");
    }
    db->ExecuteIgnoringFailure("SELECT 3");
    EXPECT_EQ(notices, (std::vector<std::string>{"NOTICE:  \u00c3\u00bc\n"}));
}

struct StartupCase {
    const char* charSet;
    const char* sent;
    const char* shown;
};

void PrintTo(const StartupCase& c, std::ostream* os)
{
    *os << '"' << c.charSet << '"';
}

class StartupRefusal : public testing::TestWithParam<StartupCase> {};

// A refusal before any encoding is agreed: in the server's own code page, or in UTF-8.
TEST_P(StartupRefusal, IsDecodedWithTheEncodingAskedFor)
{
    FakePgServer server(FakePgOptions{.startupError = FakePgError{"FATAL", "28P01", GetParam().sent, "", ""}});
    auto db = NewDatabase(server);
    db->SetCharSet(GetParam().charSet);
    const std::string message = PSQLErrorOf([&] { db->Open(); });
    EXPECT_NE(message.find(GetParam().shown), std::string::npos) << message;
    EXPECT_EQ(message.compare(message.size() - kCodeLine.size(), kCodeLine.size(), kCodeLine), 0) << message;
}

const char kGermanRefusal[] = "Passwort-Authentifizierung f\xFCr Benutzer \xBB" "bob\xAB";

INSTANTIATE_TEST_SUITE_P(CharSets, StartupRefusal, testing::Values(
    StartupCase{"LATIN1", kGermanRefusal, "FATAL:  Passwort-Authentifizierung f\u00fcr Benutzer \u00bb" "bob\u00ab\n"},
    StartupCase{"", kGermanRefusal, "FATAL:  Passwort-Authentifizierung f\uFFFDr Benutzer \uFFFD" "bob\uFFFD\n"},
    // Where the encoding is not known, a text that is valid UTF-8 is kept as it is.
    StartupCase{"WIN1252", "Passwort f\u00fcr \u03a9", "FATAL:  Passwort f\u00fcr \u03a9\n"}));

} // namespace
