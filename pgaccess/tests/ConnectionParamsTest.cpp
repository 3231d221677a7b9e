/*
 * Pins down how connection settings become the name=value pairs handed to libpq, without opening a
 * connection. The first tests drive the bare list: matching, replacing, removing and the change
 * callback. The next ones go through the database component, whose setters write into that list
 * and whose getters read it back with fallbacks. Later tests take a stored list through Loaded(),
 * which renames and reorders lines, then through the setters to ConnectionPairs(), so the order of
 * earlier calls shows in the order of the pairs. The last test reads such a list from a form
 * description and checks module start and shutdown.
 */
#include "ClassRegistry.h"
#include "DescriptionReader.h"
#include "LibPq.h"
#include "ModuleTable.h"
#include "PgAccessModule.h"
#include "TPSQLDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

struct ListCase {
    const char* name;
    Lines before;
    const char* key;
    const char* value;
    Lines after;
    int announcements;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of ListCase. A
// failure then shows the case name instead of a byte dump.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListWrite : public testing::TestWithParam<ListCase> {};

TEST_P(ListWrite, FollowsTheListRules)
{
    const ListCase& c = GetParam();
    int announced = 0;
    TConnectionParams params([&] { ++announced; });
    params.Assign(c.before);
    // Assign() announces as well, so the count restarts here and covers SetValue() alone.
    announced = 0;
    params.SetValue(c.key, c.value);
    EXPECT_EQ(params.Lines(), c.after);
    EXPECT_EQ(announced, c.announcements);
}

// Names match whatever their case, and the line is rewritten with the key as passed: "port" finds
// "PORT=1" at index 0 and leaves "port=5432" there. An empty value deletes the line; if there was
// none, nothing is announced, hence the 0. The lambda turns the case names into test names, so
// they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Rules, ListWrite, testing::Values(
    ListCase{"ReplacesInPlaceInTheWrittenCase", {"PORT=1", "user=a"}, "port", "5432", {"port=5432", "user=a"}, 1},
    ListCase{"TakesTheFirstMatchingLine", {"user=a", "USER=b"}, "user", "c", {"user=c", "USER=b"}, 1},
    ListCase{"AppendsANewName", {"user=a"}, "dbname", "x", {"user=a", "dbname=x"}, 1},
    ListCase{"EmptyValueRemovesAndClosesTheGap", {"a=1", "User=u", "b=2"}, "user", "", {"a=1", "b=2"}, 1},
    ListCase{"EmptyValueWithoutLineChangesNothing", {"a=1"}, "user", "", {"a=1"}, 0},
    ListCase{"LineWithoutEqualsMatchesNone", {"user", "x=1"}, "user", "a", {"user", "x=1", "user=a"}, 1},
    ListCase{"ValueMayHoldEquals", {}, "password", "a=b", {"password=a=b"}, 1}),
    [](const testing::TestParamInfo<ListCase>& p) { return std::string(p.param.name); });

// A value begins after the first '=', so "password=a=b" yields "a=b". A line without '=' has no
// name: lookups miss it, though Delete() still reaches it by index.
TEST(ConnectionParams, ReadsAndDeletes)
{
    int announced = 0;
    TConnectionParams params([&] { ++announced; });
    params.Assign({"password=a=b", "x", "Host=h"});
    EXPECT_EQ(params.Value("PASSWORD"), "a=b");
    EXPECT_EQ(params.Value("host"), "h");
    EXPECT_EQ(params.Value("x"), "");
    EXPECT_EQ(params.IndexOfName("x"), -1);
    params.Delete(1);
    EXPECT_EQ(params.Lines(), (Lines{"password=a=b", "Host=h"}));
    // Past the end of the two lines left: ignored, and not announced.
    params.Delete(7);
    EXPECT_EQ(announced, 2); // Assign and one real Delete
}

TEST(ConnectionSettings, StartWithTheClassDefaults)
{
    TPSQLDatabase db(nullptr);
    EXPECT_EQ(db.Params().Lines(), (Lines{"connect_timeout=15", "port=5432", "sslmode=prefer"}));
    EXPECT_EQ(db.SSLMode(), sslPrefer);
    EXPECT_TRUE(db.KeepConnection());
    EXPECT_FALSE(db.LoginPrompt());
    EXPECT_EQ(db.CommandTimeout(), 0u);
    EXPECT_EQ(db.ErrorVerbosity(), evDEFAULT);
    EXPECT_EQ(db.DesignOptions(), TDesignOptions(ddoStoreConnected | ddoStorePassword));
    EXPECT_EQ(db.CharSet(), "");
    EXPECT_FALSE(db.Connected());
}

// The text decides the name: a numeric address goes to hostaddr, "db2" to host. The line under the
// other name is removed and the new one lands at the end, which is why port moves to the front
// after the first call.
TEST(ConnectionSettings, HostGoesUnderHostaddrOrHost)
{
    TPSQLDatabase db(nullptr);
    db.SetParams({"host=db1", "port=5432"});
    db.SetHost("10.0.0.5");
    EXPECT_EQ(db.Params().Lines(), (Lines{"port=5432", "hostaddr=10.0.0.5"}));
    EXPECT_EQ(db.Host(), "10.0.0.5");
    db.SetHost("db2");
    EXPECT_EQ(db.Params().Lines(), (Lines{"port=5432", "host=db2"}));
    EXPECT_EQ(db.Host(), "db2");
    db.SetHost("");
    EXPECT_EQ(db.Params().Lines(), (Lines{"port=5432"}));
    EXPECT_EQ(db.Host(), "");
}

TEST(ConnectionSettings, NumbersAreWrittenUnsigned)
{
    TPSQLDatabase db(nullptr);
    // Zero is written as "0"; it does not count as the empty value that removes a line.
    db.SetPort(0);
    EXPECT_EQ(db.Params().Value("port"), "0");
    EXPECT_EQ(db.Port(), 0u);
    // The cast gives 2^32 - 1. Written with a sign it would be "-1", which Port() does not accept
    // and would read back as 5432.
    db.SetPort(static_cast<uint32_t>(-1));
    EXPECT_EQ(db.Params().Value("port"), "4294967295");
    EXPECT_EQ(db.Port(), 4294967295u);
    db.SetConnectionTimeout(0);
    EXPECT_EQ(db.Params().Value("connect_timeout"), "0");
}

struct NumberReadCase {
    const char* line; // nullptr: no line
    uint32_t port;
};

// Tests for the null line first, since streaming a null char pointer is undefined.
void PrintTo(const NumberReadCase& c, std::ostream* os)
{
    *os << '"' << (c.line ? c.line : "(no line)") << '"';
}

class PortRead : public testing::TestWithParam<NumberReadCase> {};

TEST_P(PortRead, FallsBackTo5432)
{
    TPSQLDatabase db(nullptr);
    // SetParams() replaces the default lines too, so with a null line the 5432 comes from Port()
    // itself and not from a stored "port=5432".
    db.SetParams(GetParam().line ? Lines{GetParam().line} : Lines{});
    EXPECT_EQ(db.Port(), GetParam().port);
}

// The whole text must be a number that fits 32 bits. 4294967295 is the largest that does; one
// more, a sign, letters or a trailing space give the fallback, not a wrapped or partial number.
INSTANTIATE_TEST_SUITE_P(Texts, PortRead, testing::Values(
    NumberReadCase{"port=6000", 6000}, NumberReadCase{"port=0", 0}, NumberReadCase{"port=4294967295", 4294967295u},
    NumberReadCase{"port=4294967296", 5432}, NumberReadCase{"port=-1", 5432}, NumberReadCase{"port=abc", 5432},
    NumberReadCase{"port=12 ", 5432}, NumberReadCase{nullptr, 5432}));

TEST(ConnectionSettings, ConnectionTimeoutFallsBackTo15)
{
    TPSQLDatabase db(nullptr);
    db.SetParams({"connect_timeout=x"});
    EXPECT_EQ(db.ConnectionTimeout(), 15u);
    db.SetParams({});
    EXPECT_EQ(db.ConnectionTimeout(), 15u);
    db.SetConnectionTimeout(2);
    EXPECT_EQ(db.ConnectionTimeout(), 2u);
}

TEST(ConnectionSettings, SSLModeIsHeldBesideTheList)
{
    TPSQLDatabase db(nullptr);
    db.SetSSLMode(sslRequire);
    EXPECT_EQ(db.Params().Lines(), (Lines{"connect_timeout=15", "port=5432", "sslmode=require"}));
    // Writes the line behind the setter's back: the held mode stays sslRequire, so "disable"
    // survives until a different mode is set.
    db.Params().SetValue("sslmode", "disable");
    EXPECT_EQ(db.SSLMode(), sslRequire);
    db.SetSSLMode(sslRequire); // the held mode: the line is not touched
    EXPECT_EQ(db.Params().Value("sslmode"), "disable");
    db.SetSSLMode(sslVerifyFull);
    EXPECT_EQ(db.Params().Value("sslmode"), "verify-full");
}

struct LoadCase {
    const char* name;
    Lines stored;
    Lines loaded;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoadStep : public testing::TestWithParam<LoadCase> {};

// Loaded() is called by hand here; in the module test at the end, reading the description brings
// the list into the same order.
TEST_P(LoadStep, RenamesAndReorders)
{
    TPSQLDatabase db(nullptr);
    db.SetParams(GetParam().stored);
    db.Loaded();
    EXPECT_EQ(db.Params().Lines(), GetParam().loaded);
}

// Port, sslmode and host lines move to the end in that order, while connect_timeout, user and
// dbname keep their places. A renamed line is written through the list rules: "UID=bob" replaces
// the value of an existing user line, or is appended when there is none.
INSTANTIATE_TEST_SUITE_P(Lists, LoadStep, testing::Values(
    LoadCase{"StoredSix",
             {"connect_timeout=15", "port=5432", "sslmode=prefer", "user=brindax", "dbname=brindax", "host=localhost"},
             {"connect_timeout=15", "user=brindax", "dbname=brindax", "port=5432", "sslmode=prefer", "host=localhost"}},
    LoadCase{"PortInCapitals", {"PORT=5433", "user=a"}, {"user=a", "port=5433"}},
    LoadCase{"UidBecomesUserAtTheEnd", {"UID=bob", "dbname=x"}, {"dbname=x", "user=bob"}},
    LoadCase{"UidReplacesAUserLine", {"user=alice", "UID=bob"}, {"user=bob"}},
    LoadCase{"OlderNames", {"PWD=s", "DatabaseName=d", "ConnectionTimeout=3", "SSLMode=disable"},
             {"password=s", "dbname=d", "connect_timeout=3", "sslmode=disable"}},
    LoadCase{"NumericHost", {"host=10.0.0.5", "port=1"}, {"port=1", "hostaddr=10.0.0.5"}},
    LoadCase{"EmptyOlderValueRemoves", {"Port=", "user=a"}, {"user=a"}}),
    [](const testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

struct OpenInputs {
    std::string host, database, user, password;
    uint32_t port;
    TSSLMode mode;
};

// The order of the setters matters, because a setting without a line is appended: host lands
// before user, and user before password.
void TakeInputs(TPSQLDatabase& db, const OpenInputs& in)
{
    db.SetHost(in.host);
    db.SetPort(in.port);
    db.SetDatabaseName(in.database);
    db.SetUserName(in.user);
    db.SetUserPassword(in.password);
    db.SetSSLMode(in.mode);
}

// Starts from the same six lines as the StoredSix case, so user and dbname already stand before
// port when the setters run.
std::unique_ptr<TPSQLDatabase> StoredDatabase()
{
    auto db = std::make_unique<TPSQLDatabase>(nullptr);
    db->SetParams({"connect_timeout=15", "port=5432", "sslmode=prefer", "user=brindax", "dbname=brindax",
                   "host=localhost"});
    db->Loaded();
    return db;
}

// The empty host removes "host=localhost" and the empty password adds no line, so six lines become
// five. User and sslmode change in place.
TEST(HandOver, DefaultInputsGiveExactlyFivePairs)
{
    auto db = StoredDatabase();
    TakeInputs(*db, {"", "brindax", "postgres", "", 5432, sslRequire});
    EXPECT_EQ(db->ConnectionPairs(), (Pairs{{"connect_timeout", "15"}, {"user", "postgres"}, {"dbname", "brindax"},
                                            {"port", "5432"}, {"sslmode", "require"}}));
}

TEST(HandOver, LinesComeBackAtTheEndOnLaterOpens)
{
    auto db = StoredDatabase();
    TakeInputs(*db, {"10.0.0.5", "brindax", "", "pw", 5432, sslDisable});
    EXPECT_EQ(db->ConnectionPairs(), (Pairs{{"connect_timeout", "15"}, {"dbname", "brindax"}, {"port", "5432"},
                                            {"sslmode", "disable"}, {"hostaddr", "10.0.0.5"}, {"password", "pw"}}));
    // The first call dropped the user line, so "postgres" now comes back at the end, after the new
    // host line. The empty password removes "pw", which must not carry over to this open.
    TakeInputs(*db, {"db.local", "brindax", "postgres", "", 5432, sslDisable});
    EXPECT_EQ(db->ConnectionPairs(), (Pairs{{"connect_timeout", "15"}, {"dbname", "brindax"}, {"port", "5432"},
                                            {"sslmode", "disable"}, {"host", "db.local"}, {"user", "postgres"}}));
}

// Spaces and quotes pass through without trimming or escaping, and the lone byte FC, which is not
// valid UTF-8, is not converted.
TEST(HandOver, TakesLinesByteForByte)
{
    TPSQLDatabase db(nullptr);
    db.SetParams({"dbname= a b='c' ", "user=M\xFC"});
    EXPECT_EQ(db.ConnectionPairs(), (Pairs{{"dbname", " a b='c' "}, {"user", "M\xFC"}}));
}

// Root object for the description below; ClassName() returns the class name given there for Form1.
class TTestRoot : public TComponent {
public:
    TTestRoot() : TComponent(nullptr) {}
    const char* ClassName() const override { return "TTestRoot"; }
};

TEST(PgAccessModule, RegistersTheClassesAndUnloadsLibPqAtTheEnd)
{
    ModuleTable modules({PgAccessModule()});
    modules.InitializeAll();
    ASSERT_NE(FindClass("TPSQLDatabase"), nullptr);
    ASSERT_NE(FindClass("TPSQLTable"), nullptr);

    TClassInfo root;
    root.name = "TTestRoot";
    RegisterClass(root);
    TTestRoot form;
    ReadDescription(form, R"(object Form1: TTestRoot
  object PSQLDatabase1: TPSQLDatabase
    CharSet = 'WIN1252'
    DesignOptions = []
    KeepConnection = False
    Params.Strings = (
      'connect_timeout=15'
      'port=5432'
      'sslmode=prefer'
      'user=brindax'
      'dbname=brindax'
      'host=localhost')
    Left = 480
    Top = 16
  end
end
)");
    auto* db = dynamic_cast<TPSQLDatabase*>(form.FindComponent("PSQLDatabase1"));
    ASSERT_NE(db, nullptr);
    // The stored text has port and sslmode before user; finding them after dbname shows that the
    // load step ran as part of reading.
    EXPECT_EQ(db->Params().Lines(), (Lines{"connect_timeout=15", "user=brindax", "dbname=brindax", "port=5432",
                                           "sslmode=prefer", "host=localhost"}));
    EXPECT_EQ(db->CharSet(), "WIN1252");
    EXPECT_FALSE(db->KeepConnection());
    // An empty set in the description clears both flags that a new object starts with.
    EXPECT_EQ(db->DesignOptions(), 0u);
    EXPECT_EQ(db->SSLMode(), sslPrefer);

    LibPq::Load();
    ASSERT_TRUE(LibPq::IsLoaded());
    // Called explicitly so that the unloaded state can be checked while the test is still running.
    modules.FinalizeAll();
    EXPECT_FALSE(LibPq::IsLoaded());
}

} // namespace
