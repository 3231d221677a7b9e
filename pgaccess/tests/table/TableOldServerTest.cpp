/*
 * Runs the table's open against a scripted server that reports a chosen version, and checks which
 * statements are sent and in what order. An open sends the first read with LIMIT 1, the column
 * details, the index lookup, the full read and the table properties. The versions differ in how
 * the index is looked up, how its key numbers are understood and which catalog columns are asked
 * for. OldServer holds the scripted answers, and TableComponents supplies the same components as
 * the tests on a real server.
 */
#include "FakePgServer.h"
#include "TableTestFixture.h"

namespace {

using Value = FakePgServer::Value;
// The result columns, the column details and the lookup by table number must all carry this same
// value.
constexpr uint32_t kTableOid = 16500;

// A table users(username varchar(20), nst varchar(20)) whose columns sit at table column numbers 5 and
// 7 (earlier ones dropped), on a scripted server of the given version.
class OldServer {
public:
    explicit OldServer(FakePgOptions options) : server(std::move(options))
    {
        // Sent when the session is set up, before any table statement, so an open without this
        // answer would fail early.
        server.On("SELECT set_config('statement_timeout', '0', false)", FakePgServer::Single("set_config", "0"));
        // Differs from the rows of the full read, so a test can tell from the values which of the
        // two results the table shows.
        server.On(FirstRead("users"), FakePgServer::Rows(Columns(), {{"first", "x"}}));
        // The text after this beginning varies with the version, so one prefix serves all
        // versions.
        server.OnPrefix("SELECT a.attnum",
                        FakePgServer::Rows({{"attnum", 21}, {"attrelid", 26}, {"nullable", 16}, {"default_value"}},
                                           {{"5", std::to_string(kTableOid), "t", std::nullopt},
                                            {"7", std::to_string(kTableOid), "t", std::nullopt}}));
        // Matches the full read with or without an ORDER BY. The first read begins the same way
        // but has its own exact answer above.
        server.OnPrefix("SELECT * FROM users\r\n", FakePgServer::Rows(Columns(), {{"b", "1"}, {"a", "2"}}));
    }

    static std::vector<FakePgServer::Column> Columns()
    {
        // Each entry gives name, type, table, table column number and modifier; 24 is the length
        // 20 plus 4.
        return {{"username", 1043, kTableOid, 5, 24}, {"nst", 1043, kTableOid, 7, 24}};
    }
    static FakePgServer::Reply Index(const std::string& indkey)
    {
        return FakePgServer::Rows({{"relname", 19}, {"indisunique", 16}, {"indkey", 22}, {"indisprimary", 16}},
                                  {{"users_pkey", "t", indkey, "t"}});
    }
    // Leaves out the session set-up, so index 0 is the first read.
    std::vector<std::string> TableQueries() const { return FromFirstRead(server.Queries()); }

    FakePgServer server;
};

FakePgOptions Version(const std::string& version)
{
    FakePgOptions options;
    options.serverVersion = version;
    return options;
}

// One server version with the answer to its index lookup, followed by what the open should report
// and send.
struct VersionCase {
    const char* label;
    std::string version;
    std::optional<std::string> indkey; // nullopt: the index lookup fails
    std::string message;               // "" when it opens
    std::string details;               // the default expression's source in the column-details query
    std::string indexCondition;
    std::string fullRead;              // "" when not sent
    std::string hasOids;               // relhasoids in the properties query
    friend void PrintTo(const VersionCase& row, std::ostream* os) { *os << row.label; }
};

class TableOldServerTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(TableOldServerTest, AsksAndOrdersAsTheVersionNeeds)
{
    const VersionCase& row = GetParam();
    OldServer fake(Version(row.version));
    // Without a script the server answers the lookup with an error, which is how the failure rows
    // are made.
    if (row.indkey)
        fake.server.OnPrefix("SELECT ic.relname", OldServer::Index(*row.indkey));
    // Declared after the server, so it is destroyed first and its connection ends while the server
    // still exists.
    TableComponents window(fake.server.Port(), "fake", "postgres");

    const std::string message = window.OpenMessage();
    // Every text starts with an empty string, so rows that should open need their own test for an
    // empty message.
    EXPECT_TRUE(row.message.empty() ? message.empty() : message.starts_with(row.message)) << message;
    EXPECT_EQ(window.table->Active(), row.message.empty());

    const std::vector<std::string> q = fake.TableQueries();
    // An index failure that ends the open skips the full read but not the properties query, which
    // leaves four statements. The size is asserted because the lines below index into the list.
    ASSERT_EQ(q.size(), row.fullRead.empty() ? 4u : 5u);
    EXPECT_EQ(q[0], FirstRead("users"));
    EXPECT_TRUE(q[1].starts_with("SELECT a.attnum") && Contains(q[1], row.details)) << q[1];
    EXPECT_TRUE(q[2].starts_with("SELECT ic.relname") && Contains(q[2], row.indexCondition)) << q[2];
    if (!row.fullRead.empty()) {
        EXPECT_EQ(q[3], row.fullRead);
    }
    // OldServer has no answer for this query, so it fails here, and the rows without a message
    // show that the open succeeds regardless.
    EXPECT_TRUE(q.back().starts_with("SELECT c.oid, " + row.hasOids + " AS relhasoids")) << q.back();
    if (row.message.empty()) {
        EXPECT_EQ(window.Read(), (Records{{"b", "1"}, {"a", "2"}}));
        window.table->Close();
        EXPECT_FALSE(window.conn->Connected());
    }
}

// The name users has no schema part, so the schema pattern is % and matches any schema.
const std::string kByName = "WHERE tc.relname = 'users' AND n.nspname LIKE '%'";
const std::string kByOid = "WHERE i.indrelid = " + std::to_string(kTableOid) + " AND i.indexprs IS NULL";
// The line breaks are part of the statement sent, and the comparison is exact.
const std::string kByNst = "SELECT * FROM users\r\nORDER BY \r\n\"nst\"\r\n";
const std::string kUnordered = "SELECT * FROM users\r\n";
const std::string kAdsrc = "d.adsrc AS default_value";
const std::string kGetExpr = "pg_catalog.pg_get_expr(d.adbin, d.adrelid) AS default_value";

// Key number 7 shows the change at 7.4. In 7.3 it is a result position, and with two columns there
// is no seventh, so the read is unordered; from 7.4 it is matched to table column 7, which is nst.
// From 7.4.1 the lookup goes by table number and its failure ends the open, where 7.4 still
// ignores it. Version 12 gets the constant false in place of relhasoids.
INSTANTIATE_TEST_SUITE_P(
    Versions, TableOldServerTest,
    ::testing::Values(
        // Up to 7.3 the key numbers are taken as result positions: 2 is nst.
        VersionCase{"V7_3KeysArePositions", "7.3.2", "2", "", kAdsrc, kByName, kByNst, "c.relhasoids"},
        VersionCase{"V7_3TableColumnNumberIsNoPosition", "7.3.2", "7", "", kAdsrc, kByName, kUnordered, "c.relhasoids"},
        VersionCase{"V7_3IndexFailureIgnored", "7.3.2", std::nullopt, "", kAdsrc, kByName, kUnordered, "c.relhasoids"},
        VersionCase{"V7_4ByNameWithTableColumns", "7.4", "7", "", kGetExpr, kByName, kByNst, "c.relhasoids"},
        VersionCase{"V7_4IndexFailureIgnored", "7.4", std::nullopt, "", kGetExpr, kByName, kUnordered, "c.relhasoids"},
        VersionCase{"V7_4_1ByTableOid", "7.4.1", "7", "", kGetExpr, kByOid, kByNst, "c.relhasoids"},
        VersionCase{"V7_4_1IndexFailureEndsTheOpen", "7.4.1", std::nullopt, "ERROR:  fake server: no answer scripted for: SELECT ic.relname",
                    kGetExpr, kByOid, "", "c.relhasoids"},
        VersionCase{"V11AsksForRelhasoids", "11.22", "7", "", kGetExpr, kByOid, kByNst, "c.relhasoids"},
        VersionCase{"V12HasNoRelhasoids", "12.0", "7", "", kGetExpr, kByOid, kByNst, "false"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(TableOldServerNameTest, LookupsByNameEscapeTheirLiteralsForTheSession)
{
    // Without standard_conforming_strings a backslash in a literal must be doubled too.
    FakePgOptions options = Version("7.3.2");
    options.standardConformingStrings = "off";
    OldServer fake(options);
    // The quoted form of the name set below, with one backslash. Both reads use this text, so they
    // need answers of their own.
    const std::string stored = "\"my'sch\".\"us\\er\"";
    fake.server.On(FirstRead(stored), FakePgServer::Rows(OldServer::Columns(), {}));
    fake.server.OnPrefix("SELECT * FROM " + stored + "\r\n", FakePgServer::Rows(OldServer::Columns(), {}));
    TableComponents window(fake.server.Port(), "fake", "postgres");
    window.table->SetTableName("my'sch.us\\er");
    ASSERT_EQ(window.table->TableName(), stored);

    // The index lookup has no answer here, but version 7.3.2 ignores that failure, so all five
    // statements are sent.
    ASSERT_EQ(window.OpenMessage(), "");
    const std::vector<std::string> q = fake.TableQueries();
    ASSERT_EQ(q.size(), 5u);
    // Four backslashes in this source are two in the statement: one from the name and one that
    // escapes it. The single quote in the schema is doubled as well.
    const std::string literals = "tc.relname = 'us\\\\er' AND n.nspname LIKE 'my''sch'";
    EXPECT_TRUE(Contains(q[2], literals)) << q[2];
    EXPECT_TRUE(Contains(q[4], "c.relname = 'us\\\\er' AND n.nspname LIKE 'my''sch'")) << q[4];
}

TEST(TableOldServerSessionTest, FailingSessionSetUpLeavesNoConnection)
{
    OldServer fake(Version("9.6.1"));
    // Must take the place of the success that the constructor scripted for the same statement.
    fake.server.On("SELECT set_config('statement_timeout', '0', false)",
                   FakePgServer::Error("42501", "permission denied to set parameter \"statement_timeout\""));
    TableComponents window(fake.server.Port(), "fake", "postgres");
    const std::string message = window.OpenMessage();
    EXPECT_TRUE(message.starts_with("ERROR:  permission denied to set parameter")) << message;
    EXPECT_FALSE(window.conn->Connected());
    // Checks the server's side too: the client has to end the session, not just report itself as
    // disconnected.
    EXPECT_TRUE(fake.server.WaitForTerminations(1));
    // The set-up failed first, so not even the first read may have been sent.
    EXPECT_TRUE(FromFirstRead(fake.server.Queries()).empty());
}

} // namespace
