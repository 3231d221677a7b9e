#include "FaultsSupport.h"

#include "FakePgServer.h"
#include "TEdit.h"
#include "TMemo.h"
#include "TPSQLDatabase.h"
#include "TextUtils.h"

#include <QPlainTextEdit>

#include <cctype>
#include <cstdio>
#include <random>
#include <ranges>
#include <string_view>
#include <set>
#include <sstream>

namespace {

// UTF-8 of one code point.
std::string Utf8(char32_t cp)
{
    std::string out;
    AppendUtf8(out, cp);
    return out;
}

// Windows-1252 bytes as UTF-8; the five bytes it leaves undefined become U+FFFD.
std::string Win1252ToUtf8(const std::string& bytes)
{
    static const char32_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += Utf8(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b);
    }
    return out;
}

const std::string kReplacement = "\xEF\xBF\xBD";

// Text for a trace line: control characters and quotes shown as escapes.
std::string Printable(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", b);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// Parses a standard string literal ('' for a quote) from `pos`.
std::optional<std::string> StringLiteral(const std::string& text, size_t& pos)
{
    if (pos >= text.size() || text[pos] != '\'')
        return std::nullopt;
    ++pos;
    std::string value;
    while (pos < text.size()) {
        if (text[pos] == '\'') {
            if (pos + 1 < text.size() && text[pos + 1] == '\'') {
                value += '\'';
                pos += 2;
                continue;
            }
            ++pos;
            return value;
        }
        value += text[pos++];
    }
    return std::nullopt;
}

// A text as a standard string literal.
std::string Literal(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The quoted form the name should reach the server in, made by the server's own quote_ident: each
// "."-separated part of the typed text, less one double quote at either end, always enclosed in
// double quotes (a leading X forces quote_ident to quote; it is taken out again after).
std::string ServerQuoted(const TestServer& server, const std::string& typed)
{
    std::string select;
    for (const auto part : std::views::split(typed, '.')) {
        std::string_view meant(part.begin(), part.end());
        if (meant.starts_with('"'))
            meant.remove_prefix(1);
        if (meant.ends_with('"'))
            meant.remove_suffix(1);
        select += select.empty() ? "SELECT " : ", ";
        select += "quote_ident('X' || " + Literal(std::string(meant)) + ")";
    }
    const TestServer::Rows rows = server.Admin(select);
    std::string quoted;
    for (const std::string& column : rows.at(0)) {
        EXPECT_TRUE(column.starts_with("\"X")) << column;
        quoted += (quoted.empty() ? "\"" : ".\"") + column.substr(2);
    }
    return quoted;
}

// Schema and table for the lookups by name: the name without its double quotes, cut at its first ".".
std::pair<std::string, std::string> LookupParts(std::string typed)
{
    std::erase(typed, '"');
    const std::string_view bare = typed;
    const size_t dot = bare.find('.');
    return dot == std::string_view::npos ? std::pair<std::string, std::string>{"%", typed}
                                         : std::pair<std::string, std::string>{std::string(bare.substr(0, dot)),
                                                                               std::string(bare.substr(dot + 1))};
}

struct Piece {
    const char* text;
    bool outsideWin1252 = false;
};

const Piece kPieces[] = {
    {"\""}, {"\"\""}, {"'"}, {"''"}, {"."}, {".."}, {";"}, {" "}, {"  "}, {"\r\n"}, {"\n"}, {"\r"}, {"\t"},
    {"\\"}, {"\\\\"}, {"\\'"}, {"--"}, {"/*"}, {"*/"}, {"$$"}, {"$1"}, {"%"}, {"_"}, {"("}, {")"}, {","},
    {"="}, {"\x01"}, {"\x1b"}, {"\x7f"}, {"users"}, {"sentinel"}, {"public"}, {"pg_catalog"}, {"SELECT"},
    {"UNION SELECT 1"}, {"OR 1=1"}, {"pg_sleep(5)"}, {"DROP TABLE sentinel"}, {"\"; DROP TABLE sentinel; --"},
    {"'; DROP TABLE sentinel; --"}, {"E'\\x27"}, {"\xC3\xBC"} /* ü */, {"\xE2\x82\xAC"} /* € */,
    {"\xC3\x9F"} /* ß */, {"\xC5\x92"} /* Œ */, {"M\xC3\xBCller"}, {"\xE8\xA1\xA8", true} /* 表 */,
    {"\xC5\x91", true} /* ő */, {"\xF0\x9F\x98\x80", true} /* 😀 */,
};

struct Name {
    std::string text;
    std::string firstRefused; // the first character outside Windows-1252, if any
};

Name RandomName(std::mt19937& random)
{
    std::uniform_int_distribution<int> count(1, 6);
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    Name name;
    for (int n = count(random); n > 0; --n) {
        const Piece& piece = kPieces[pick(random)];
        if (piece.outsideWin1252 && name.firstRefused.empty())
            name.firstRefused = piece.text;
        name.text += piece.text;
    }
    return name;
}

class BadInput : public WindowTest {
protected:
    TEdit* EditNo(int n) const
    {
        TEdit* const edits[] = {form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit5, form->Edit6};
        return edits[n - 1];
    }
};

// Checks that a session's statements are the program's own, with the name only in its quoted
// form and inside string literals; counts the first reads.
void CheckStatements(const std::vector<std::string>& statements, const std::string& typed, const std::string& quoted,
                     int& firstReads)
{
    static const std::set<std::string> setUp = {
        "SET DateStyle TO 'ISO, MDY'",
        "SELECT current_setting('bytea_output')",
        "set client_encoding to 'WIN1252'",
        "SELECT set_config('statement_timeout', '0', false)",
    };
    static const char* const catalogueHeads[] = {
        "SELECT typtype FROM pg_catalog.pg_type WHERE oid = ",
        "SELECT a.attnum, a.attrelid, ",
        "SELECT ic.relname, i.indisunique, i.indkey, i.indisprimary FROM ",
    };
    const std::string read = "SELECT * FROM " + quoted + "\r\n";
    const auto [schema, table] = LookupParts(typed);
    firstReads = 0;
    for (const std::string& s : statements) {
        SCOPED_TRACE("statement: " + Printable(s));
        if (setUp.count(s))
            continue;
        if (s.starts_with("SELECT * FROM ")) {
            ASSERT_TRUE(s.starts_with(read)) << "the name is not in the server's quoted form " << Printable(quoted);
            const std::string rest = s.substr(read.size());
            if (rest == "LIMIT 1\r\n")
                ++firstReads;
            else
                EXPECT_TRUE(rest.empty() || rest.starts_with("ORDER BY \r\n")) << "after the name";
            continue;
        }
        if (s.starts_with("SELECT c.oid, ")) {
            size_t pos = s.find(" c.relname = ");
            ASSERT_NE(pos, std::string::npos);
            pos += std::string(" c.relname = ").size();
            const auto relname = StringLiteral(s, pos);
            ASSERT_TRUE(relname);
            EXPECT_EQ(*relname, table);
            ASSERT_TRUE(s.compare(pos, 21, " AND n.nspname LIKE '") == 0);
            pos += 20;
            const auto nspname = StringLiteral(s, pos);
            ASSERT_TRUE(nspname);
            EXPECT_EQ(*nspname, schema);
            EXPECT_EQ(pos, s.size()) << "text after the schema literal";
            continue;
        }
        bool known = false;
        for (const char* head : catalogueHeads)
            known = known || s.starts_with(head);
        EXPECT_TRUE(known) << "a statement the program does not send";
    }
}

TEST_F(BadInput, RandomTableNamesReachTheServerOnlyAsQuotedIdentifiers)
{
    const TestServer& server = TestServer::Main();
    const std::string db = server.FreshDatabase("faults_names");
    server.Admin("CREATE TABLE sentinel (x int); INSERT INTO sentinel VALUES (42)", db);
    CreateUsersTable(server, db);
    const std::string relationsSql =
        "SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class WHERE relnamespace = 'public'::regnamespace";
    const std::string relations = server.Admin(relationsSql, db)[0][0];
    Type(SettingsFor(server, db));
    // From here on the stored name is in its quoted form, as after any typed name.
    form->Edit4->SetText("sentinel");
    ASSERT_TRUE(ClickOpen());

    const unsigned seed = 20261218;
    std::mt19937 random(seed);
    for (int i = 0; i < 150; ++i) {
        const Name name = RandomName(random);
        form->Edit4->SetText(name.text);
        const std::string typed = form->Edit4->Text();
        SCOPED_TRACE("seed " + std::to_string(seed) + ", name " + std::to_string(i) + ": " + Printable(typed));
        EXPECT_EQ(typed, name.text) << "the edit changed the text";

        const size_t mark = server.LogMark();
        const std::optional<std::string> logged = ClickOpen();
        if (TableShown())
            ClickClose();
        const std::vector<std::string> statements = server.StatementsOfEndedSessions(mark, db);

        if (!name.firstRefused.empty()) {
            ASSERT_TRUE(logged);
            EXPECT_TRUE(logged->starts_with("DBI Error Code: (9986)\r\n")) << *logged;
            EXPECT_TRUE(Contains(*logged, "'" + name.firstRefused + "'")) << *logged;
            EXPECT_TRUE(logged->ends_with(" \r\nInvalid parameter.")) << *logged;
            for (const std::string& s : statements)
                EXPECT_FALSE(s.starts_with("SELECT * FROM ") || s.starts_with("SELECT c.oid, ")) << Printable(s);
        } else {
            int firstReads = 0;
            CheckStatements(statements, typed, ServerQuoted(server, typed), firstReads);
            EXPECT_EQ(firstReads, 1) << "exactly one first read";
        }
        EXPECT_EQ(server.SessionsSettledAt(db, 0), 0);
    }
    EXPECT_EQ(server.Admin("SELECT x FROM sentinel", db), TestServer::Rows{{"42"}});
    EXPECT_EQ(server.Admin(relationsSql, db)[0][0], relations);
}

TEST_F(BadInput, NamesInWin1252ReachTheServerAndOthersAreRefusedByTheProgram)
{
    const TestServer& server = TestServer::Main();
    const std::string db = server.FreshDatabase("faults_win1252_names");
    CreateUsersTable(server, db);
    Settings settings = SettingsFor(server, db);
    settings.table = "M\xC3\xBCller";
    Type(settings);

    // Missing: the server's refusal, as libpq gives it in the client encoding, read back.
    const std::string firstRead = "SELECT * FROM \"M\xFCller\"\r\nLIMIT 1\r\n";
    const std::string refusal = LibPqStatementError({{"host", "127.0.0.1"}, {"port", std::to_string(server.port)},
                                                     {"dbname", db}, {"user", "postgres"}, {"sslmode", "disable"},
                                                     {"client_encoding", "WIN1252"}},
                                                    firstRead);
    ASSERT_TRUE(Contains(refusal, "does not exist")) << refusal;

    const std::optional<std::string> logged = ClickOpen();
    ASSERT_TRUE(logged);
    EXPECT_EQ(*logged, Win1252ToUtf8(refusal) + kCodeLine);
    EXPECT_FALSE(TableShown());

    // Present: it opens with its non-ASCII values intact.
    CreateUsersTable(server, db, "M\xC3\xBCller");
    server.Admin("UPDATE \"M\xC3\xBCller\" SET username = 'J\xC3\xBCrgen \xE2\x82\xAC' WHERE id = 1", db);
    EXPECT_EQ(ClickOpen(), std::nullopt);
    EXPECT_TRUE(TableShown());
    EXPECT_EQ(Cell(0, 0), "J\xC3\xBCrgen \xE2\x82\xAC");

    // Outside Windows-1252: the program's own refusal, and nothing is left connected.
    form->Edit4->SetText("\xE8\xA1\xA8");
    const std::optional<std::string> refused = ClickOpen();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with("DBI Error Code: (9986)\r\n")) << *refused;
    EXPECT_TRUE(Contains(*refused, "'\xE8\xA1\xA8'")) << *refused;
    EXPECT_TRUE(refused->ends_with(" \r\nInvalid parameter.")) << *refused;
    EXPECT_FALSE(TableShown());
    EXPECT_FALSE(form->PSQLDatabase1->Connected());
    EXPECT_EQ(server.SessionsSettledAt(db, 0), 0);

    form->Edit4->SetText("users");
    EXPECT_EQ(ClickOpen(), std::nullopt) << "the window goes on";
    EXPECT_EQ(ShownRows(), 2);
}

struct EditCase {
    const char* name;
    int edit; // 1 to 6
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

const EditCase kEditCases[] = {
    {"Host", 1}, {"Port", 2}, {"Database", 3}, {"Table", 4}, {"User", 5}, {"Password", 6},
};

enum class OddText { Megabyte, ControlCharacters, Nul };

void PrintTo(OddText t, std::ostream* os)
{
    *os << (t == OddText::Megabyte ? "Megabyte" : t == OddText::ControlCharacters ? "ControlCharacters" : "Nul");
}

std::string TextOf(OddText t)
{
    switch (t) {
    case OddText::Megabyte: {
        std::string text;
        while (text.size() < 1024 * 1024)
            text += "x7Q-\xC3\xBC";
        return text;
    }
    case OddText::ControlCharacters:
        return "k\x01q\tz\x1b\x7f\r\nw\b";
    case OddText::Nul: {
        static const char withNul[] = "k\0q\"; DROP TABLE users; --";
        return std::string(withNul, sizeof withNul - 1);
    }
    }
    return {};
}

class OddEdits : public BadInput, public ::testing::WithParamInterface<std::tuple<EditCase, OddText>> {};

// Every input takes a text of 1 MB, one with control characters or one with a NUL: the open
// ends in a logged failure, the program goes on, and the password never reaches the log box.
TEST_P(OddEdits, EndInALoggedFailure)
{
    const auto& [c, kind] = GetParam();
    const std::string text = TextOf(kind);
    const TestServer& server = TestServer::Main();
    std::ostringstream name;
    PrintTo(kind, &name);
    std::string suffix = std::string(c.name) + "_" + name.str();
    for (char& ch : suffix)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Each case has its own database: ctest runs them side by side.
    const std::string db = server.FreshDatabase("faults_odd_" + suffix);
    CreateUsersTable(server, db);
    Settings settings = SettingsFor(server, db);
    if (c.edit == 2)
        settings.host = server.socket; // the fallback port 5432 has no socket there: a certain refusal
    if (c.edit == 6)
        settings.user = server.scramUser; // a password that is asked for
    Type(settings);
    // A host that starts with "/" names a socket folder: no name lookup leaves the machine.
    EditNo(c.edit)->SetText(c.edit == 1 ? "/" + text : text);
    EXPECT_EQ(EditNo(c.edit)->Text(), c.edit == 1 ? "/" + text : text) << "the edit changed the text";

    const std::optional<std::string> logged = ClickOpen();
    ASSERT_TRUE(logged) << "neither opened nor logged";
    EXPECT_FALSE(TableShown());
    EXPECT_FALSE(logged->empty());
    EXPECT_FALSE(form->PSQLDatabase1->Connected());
    if (c.edit == 2) {
        EXPECT_EQ(form->PSQLDatabase1->Port(), 5432u);
    }
    if (c.edit == 6) {
        EXPECT_FALSE(Contains(form->Memo1->Text(), text.substr(0, 8))) << "the password reached the log box";
    }
    EXPECT_EQ(ClickClose(), std::nullopt);

    // The window goes on with sound settings.
    Type(SettingsFor(server, db));
    EXPECT_EQ(ClickOpen(), std::nullopt);
    EXPECT_EQ(ShownRows(), 2);
}

INSTANTIATE_TEST_SUITE_P(Edits, OddEdits,
                         ::testing::Combine(::testing::ValuesIn(kEditCases),
                                            ::testing::Values(OddText::Megabyte, OddText::ControlCharacters,
                                                              OddText::Nul)),
                         [](const auto& p) {
                             std::ostringstream name;
                             name << std::get<0>(p.param).name;
                             PrintTo(std::get<1>(p.param), &name);
                             return name.str();
                         });

// A NUL cannot travel to libpq, which takes C strings: a text with one must not be taken for
// the part before it (a prefix of the typed password logging in, another database opening).
class NulInEdits : public BadInput, public ::testing::WithParamInterface<EditCase> {};

TEST_P(NulInEdits, TextAfterItIsNotDroppedSilently)
{
    const EditCase& c = GetParam();
    const TestServer& server = TestServer::Main();
    const std::string db = server.FreshDatabase("faults_nul_" + std::to_string(c.edit));
    CreateUsersTable(server, db);
    server.Admin("GRANT SELECT ON users TO " + server.scramUser, db);
    Settings settings = SettingsFor(server, db);
    settings.user = server.scramUser;
    settings.password = server.scramPassword;
    Type(settings);
    ASSERT_EQ(ClickOpen(), std::nullopt) << "the sound settings open the table";
    ASSERT_EQ(ClickClose(), std::nullopt);

    const std::string sound = EditNo(c.edit)->Text();
    EditNo(c.edit)->SetText(sound + std::string("\0tail", 5));
    const std::optional<std::string> logged = ClickOpen();
    const std::string shown = c.edit == 6 ? "(the password)" : "\"" + sound + "\"";
    EXPECT_FALSE(TableShown()) << c.name << " " << shown << " followed by a NUL and more text was taken for "
                               << shown << " alone: the text is cut at the NUL on its way to libpq";
    EXPECT_TRUE(logged) << "no failure was logged";
}

// The port edit goes through the integer conversion, which refuses such a text as a whole.
const EditCase kNulCases[] = {
    {"Host", 1}, {"Database", 3}, {"Table", 4}, {"User", 5}, {"Password", 6},
};

INSTANTIATE_TEST_SUITE_P(Edits, NulInEdits, ::testing::ValuesIn(kNulCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Bytes that are not UTF-8 come from the server: the grid and the log box show them with
// replacement characters, and the rest of the text whole.
TEST_F(BadInput, BytesThatAreNotUtf8FromARealServer)
{
    const TestServer& server = TestServer::Main();
    const std::string db = "faults_sql_ascii";
    server.Admin("DROP DATABASE IF EXISTS " + db + " WITH (FORCE)");
    server.Admin("CREATE DATABASE " + db + " ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
    // A SQL_ASCII server stores and sends any byte: 0x81 and 0x8D are undefined in Windows-1252.
    server.Admin("CREATE TABLE users (username varchar(50), nst varchar(100));"
                 "INSERT INTO users VALUES ('a\x81z\xFF', '\xC3(\x8D!')",
                 db);
    server.Admin("CREATE FUNCTION boom() RETURNS SETOF users LANGUAGE plpgsql AS "
                 "'BEGIN RAISE EXCEPTION ''bad \x81\xFF\x8D bytes, then the rest''; END';"
                 "CREATE VIEW boomview AS SELECT * FROM boom()",
                 db);
    Type(SettingsFor(server, db));

    EXPECT_EQ(ClickOpen(), std::nullopt);
    ASSERT_TRUE(TableShown());
    EXPECT_EQ(form->PSQLDatabase1->CharSet(), "WIN1252");
    EXPECT_EQ(Cell(0, 0), "a" + kReplacement + "z\xC3\xBF");
    EXPECT_EQ(Cell(0, 1), "\xC3\x83(" + kReplacement + "!");

    form->Edit4->SetText("boomview");
    const std::optional<std::string> logged = ClickOpen();
    ASSERT_TRUE(logged);
    const std::string message = "bad " + kReplacement + "\xC3\xBF" + kReplacement + " bytes, then the rest";
    EXPECT_TRUE(logged->starts_with("ERROR:  " + message)) << *logged;
    EXPECT_TRUE(logged->ends_with(kCodeLine)) << *logged;
    const std::string shown = form->Memo1->Editor()->toPlainText().toStdString();
    EXPECT_TRUE(Contains(shown, message)) << shown;
    server.Admin("DROP DATABASE " + db + " WITH (FORCE)");
}

TEST_F(BadInput, ErrorTextThatIsNotUtf8FromTheWire)
{
    const std::string bytes = "bad \x81\xFF\x8D\xC3 bytes, then the rest";
    FakePgServer server(FakePgOptions{.startupError = FakePgError{.severity = "FATAL", .sqlstate = "28000",
                                                                  .message = bytes}});
    Settings settings;
    settings.port = std::to_string(server.Port());
    settings.database = "fake";
    Type(settings);

    const std::optional<std::string> logged = ClickOpen();
    ASSERT_TRUE(logged);
    const std::string libpq = LibPqConnectError(form->PSQLDatabase1->ConnectionPairs());
    ASSERT_TRUE(Contains(libpq, bytes)) << libpq;
    EXPECT_EQ(*logged, Win1252ToUtf8(libpq) + kCodeLine);
    EXPECT_TRUE(Contains(*logged, "bad " + kReplacement + "\xC3\xBF" + kReplacement + "\xC3\x83 bytes, then the rest"));
    EXPECT_FALSE(TableShown());
}

} // namespace
