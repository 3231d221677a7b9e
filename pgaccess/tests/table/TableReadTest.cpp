/*
 * Checks on a real server that column values arrive as the expected text and that a table opens on
 * the right record. For each case the fixture makes a database, the case's setup fills a table
 * users in it, and the open table is read row by row into pairs of username and nst. The id column
 * has no field in the window; as the primary key it gives the rows a fixed order.
 */
#include "TableTestFixture.h"

namespace {

struct ReadCase {
    const char* label;
    std::string setup; // makes the table users with a primary key id, so rows come in id order
    Records records;
    friend void PrintTo(const ReadCase& row, std::ostream* os) { *os << row.label; }
};

// Takes the database and components from TableTest and adds the case as a parameter, so each row
// runs in its own database.
class TableReadTest : public TableTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TableReadTest, ValuesReadAsText)
{
    Sql(GetParam().setup);
    ASSERT_EQ(OpenMessage(), "");
    EXPECT_EQ(Read(), GetParam().records);
}

std::string Table(const std::string& usernameType, const std::string& nstType, const std::string& rows)
{
    // Without rows the INSERT is left out, since VALUES needs at least one.
    return "CREATE TABLE users (id int PRIMARY KEY, username " + usernameType + ", nst " + nstType + ")" +
           (rows.empty() ? "" : "; INSERT INTO users VALUES " + rows);
}

const std::string kEuro = "\u20ac";
// 309 characters: 7 before the run, 300 in it and 2 after. That is far longer than the first row's
// json, so a size taken from that row would cut it.
const std::string kLongJson = "{\"a\": \"" + Repeat("y", 300) + "\"}";

// The limit is 8192 characters, not bytes. A quote, 9000 euro signs and a quote make 9002, so the
// quote and 8191 signs remain; 8190 letters with two quotes make exactly 8192 and stay whole. The
// timestamptz value has 32 characters, more than the 29 its field size allows, and must still
// arrive whole. Its time zone is set on the database before the table connects, because new
// sessions take it from there. The DO block is needed since ALTER DATABASE accepts no expression
// as a name.
INSTANTIATE_TEST_SUITE_P(
    Values, TableReadTest,
    ::testing::Values(
        ReadCase{"UuidInBracesUpperCase",
                 Table("uuid", "varchar(5)", "(1, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 'x')"),
                 {{"{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}", "x"}}},
        ReadCase{"NullReadsEmpty", Table("varchar(5)", "varchar(5)", "(1, NULL, 'x'), (2, 'y', NULL)"),
                 {{"", "x"}, {"y", ""}}},
        ReadCase{"CharKeepsTrailingBlanks", Table("char(8)", "char(3)", "(1, 'ab', 'c')"), {{"ab      ", "c  "}}},
        ReadCase{"Varchar500Whole", Table("varchar(5)", "varchar(500)", "(1, 'a', '" + Repeat("x", 500) + "')"),
                 {{"a", Repeat("x", 500)}}},
        ReadCase{"NonAsciiThroughTheClientEncoding",
                 Table("varchar(5)", "varchar(5)", "(1, '\u00e4\u00f6\u00fc\u00e9" + kEuro + "', 'ok')"),
                 {{"\u00e4\u00f6\u00fc\u00e9" + kEuro, "ok"}}},
        ReadCase{"JsonLongerInLaterRowsWhole",
                 Table("varchar(5)", "json", "(1, 'a', '{\"a\": 1}'), (2, 'b', '" + kLongJson + "')"),
                 {{"a", "{\"a\": 1}"}, {"b", kLongJson}}},
        ReadCase{"JsonWithoutFirstValue", Table("varchar(5)", "json", "(1, 'a', NULL), (2, 'b', '" + kLongJson + "')"),
                 {{"a", ""}, {"b", kLongJson}}},
        ReadCase{"At8192Characters",
                 Table("varchar(5)", "json", "(1, 'a', '\"" + Repeat(kEuro, 9000) + "\"'), (2, 'b', '\"" +
                                                 Repeat("z", 8190) + "\"')"),
                 {{"a", "\"" + Repeat(kEuro, 8191)}, {"b", "\"" + Repeat("z", 8190) + "\""}}},
        ReadCase{"DeclaredLengthAbove8192Characters",
                 Table("varchar(5)", "char(9000)", "(1, 'a', '" + Repeat(kEuro, 9000) + "')"),
                 {{"a", Repeat(kEuro, 8192)}}},
        ReadCase{"IntervalAndArray",
                 Table("interval", "int[]", "(1, '1 day', '{1}'), (2, '1 year 2 mons 3 days 04:05:06', '{1,2,3,4,5}')"),
                 {{"1 day", "{1}"}, {"1 year 2 mons 3 days 04:05:06", "{1,2,3,4,5}"}}},
        ReadCase{"TimestamptzWithHalfHourOffset",
                 "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET timezone = ''Asia/Kolkata''', current_database()); END $$; " +
                     Table("varchar(5)", "timestamptz", "(1, 'a', '2024-01-01 12:00:00.123456+05:30')"),
                 {{"a", "2024-01-01 12:00:00.123456+05:30"}}},
        ReadCase{"NameAndEnum",
                 "CREATE TYPE mood AS ENUM ('ok', 'very good'); " +
                     Table("name", "mood", "(1, 'pg_user', 'ok'), (2, 'x', 'very good')"),
                 {{"pg_user", "ok"}, {"x", "very good"}}}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(TableTest, EmptyTableOpensWithoutRecords)
{
    Sql("CREATE TABLE users (username varchar(5), nst varchar(5))");
    ASSERT_EQ(OpenMessage(), "");
    EXPECT_TRUE(table->Active());
    EXPECT_EQ(table->RecordCount(), 0);
    // There is no current record, and reading a field then gives an empty text instead of an
    // error.
    EXPECT_EQ(table->RecNo(), -1);
    EXPECT_EQ(username->AsString(), "");
}

TEST_F(TableTest, OpensOnItsFirstRecord)
{
    // Inserted in reverse, so the first record can be a only if the open orders by the primary
    // key.
    Sql("CREATE TABLE users (id int PRIMARY KEY, username varchar(5), nst varchar(5));"
        " INSERT INTO users VALUES (2, 'b', 'y'), (1, 'a', 'x')");
    ASSERT_EQ(OpenMessage(), "");
    EXPECT_EQ(table->RecNo(), 0);
    EXPECT_EQ(username->AsString(), "a");
    table->Last();
    EXPECT_EQ(nst->AsString(), "y");
}

} // namespace
