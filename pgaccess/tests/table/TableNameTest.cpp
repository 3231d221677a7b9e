/*
 * Checks how a typed table name becomes the quoted form used in statements, and when the table
 * applies that quoting. The case table tests QuoteTableName alone; the last two tests drive a
 * TPSQLTable without owner or connection, so no server is involved.
 */
#include "Exceptions.h"
#include "QuoteTableName.h"
#include "TPSQLTable.h"

#include <gtest/gtest.h>

namespace {

struct QuoteCase {
    const char* label;
    std::string typed;
    std::string stored;
    friend void PrintTo(const QuoteCase& row, std::ostream* os) { *os << row.label; }
};

class QuoteTableNameTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTableNameTest, StoresTheQuotedForm)
{
    EXPECT_EQ(QuoteTableName(GetParam().typed), GetParam().stored);
}

// The results read as a split at the dots, then one quote taken off each end of a part where
// present, inner quotes doubled and the part wrapped again. So "public.users" in one pair of
// quotes gives two quoted parts, and a""b inside quotes gets four inner quotes. An empty name
// stays empty, but an empty part becomes a pair of quotes.
INSTANTIATE_TEST_SUITE_P(
    Names, QuoteTableNameTest,
    ::testing::Values(QuoteCase{"Empty", "", ""}, QuoteCase{"Plain", "users", "\"users\""},
                      QuoteCase{"MixedCase", "Users", "\"Users\""},
                      QuoteCase{"SchemaAndTable", "public.users", "\"public\".\"users\""},
                      QuoteCase{"AlreadyQuoted", "\"public\".\"Users\"", "\"public\".\"Users\""},
                      QuoteCase{"QuoteOnOneSideOnly", "\"public.users\"", "\"public\".\"users\""},
                      QuoteCase{"InnerQuoteDoubled", "we\"ird", "\"we\"\"ird\""},
                      QuoteCase{"QuotedWithInnerQuote", "\"a\"\"b\"", "\"a\"\"\"\"b\""},
                      QuoteCase{"LoneQuote", "\"", "\"\""},
                      QuoteCase{"EmptyParts", "a..b.", "\"a\".\"\".\"b\".\"\""},
                      QuoteCase{"StatementInName", "x\"; DROP TABLE x; --", "\"x\"\"; DROP TABLE x; --\""},
                      QuoteCase{"NonAscii", "b\u00e4r", "\"b\u00e4r\""}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(TableNameTest, StoredNameArrivesUnchangedAndEqualTextChangesNothing)
{
    TPSQLTable table(nullptr);
    // While loading, a name is stored as it comes. After Loaded, a name that differs from the
    // stored text is quoted.
    table.SetLoading(true);
    table.SetTableName("users");
    table.Loaded();
    EXPECT_EQ(table.TableName(), "users");

    // Equal to the stored text, so it is not quoted. The next name differs only in case, which is
    // enough to count as new.
    table.SetTableName("users");
    EXPECT_EQ(table.TableName(), "users");

    table.SetTableName("Users");
    EXPECT_EQ(table.TableName(), "\"Users\"");
    // The stored text is now the quoted form: typing the name again quotes it again, to the same text.
    table.SetTableName("Users");
    EXPECT_EQ(table.TableName(), "\"Users\"");

    table.SetTableName("");
    EXPECT_EQ(table.TableName(), "");
}

TEST(TableNameTest, EmptyNameFailsTheOpenBeforeAnythingElse)
{
    // No database is set either, so the message shows that the name is checked before the
    // connection.
    TPSQLTable table(nullptr);
    table.SetName("PSQLTable1");
    try {
        table.Open();
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "PSQLTable1: Missing TableName property");
    }
    EXPECT_FALSE(table.Active());
}

} // namespace
