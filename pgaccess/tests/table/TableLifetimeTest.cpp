/*
 * Checks against a real server when a table's open, close, failure or destruction starts and ends
 * a database session. Most tests create data through a separate admin session with Sql, open
 * through OpenMessage, which returns the error text or an empty string, and then compare two
 * views: the components' own state and the session count on the server. The fixture turns
 * KeepConnection off, so a connection made by an open is expected to end with the table unless a
 * test says otherwise.
 */
#include "TableTestFixture.h"

#include "Exceptions.h"

namespace {

// Created through the admin session, with no grants, so another account cannot read it.
const std::string kGoodTable = "CREATE TABLE users (username varchar(10), nst varchar(10)); INSERT INTO users VALUES ('u', 'n')";

// The fixture's table name is users, which is not created here, so the first open has to fail on
// the server after connecting.
TEST_F(TableTest, MissingTableThenGoodTableOpens)
{
    Sql("CREATE TABLE good (username varchar(10), nst varchar(10)); INSERT INTO good VALUES ('g', 'n')");
    EXPECT_NE(OpenMessage(), "");
    // The failed open must also drop the connection it made, or the settings below would be
    // refused.
    EXPECT_FALSE(conn->Connected());
    EXPECT_EQ(conn->UserCount(), 0);
    EXPECT_EQ(SessionsSettledAt(0), 0);

    // The open command's next steps: close, take the settings (refused while connected), open.
    table->Close();
    conn->SetDatabaseName(db);
    table->SetTableName("good");
    ASSERT_EQ(OpenMessage(), "");
    EXPECT_EQ(Read(), (Records{{"g", "n"}}));
    EXPECT_EQ(conn->UserCount(), 1);
}

TEST_F(TableTest, NoPrivilegeLeavesNoConnection)
{
    Sql(kGoodTable);
    conn->SetUserName(Server().scramUser);
    conn->SetUserPassword(Server().scramPassword);
    const std::string message = OpenMessage();
    // Position 0 from rfind makes this a prefix test, since more text may follow the server's
    // first line.
    EXPECT_EQ(message.rfind("ERROR:  permission denied for table users\n", 0), 0u) << message;
    EXPECT_FALSE(conn->Connected());
    EXPECT_EQ(SessionsSettledAt(0), 0);
}

TEST_F(TableTest, KeptConnectionSurvivesAFailedOpen)
{
    conn->SetKeepConnection(true);
    EXPECT_NE(OpenMessage(), "");
    EXPECT_TRUE(conn->Connected());
    // UserCount follows open tables, not the connection itself, so it is 0 here while the session
    // is still alive.
    EXPECT_EQ(conn->UserCount(), 0);
    Sql(kGoodTable);
    ASSERT_EQ(OpenMessage(), "");
    table->Close();
    EXPECT_TRUE(conn->Connected());
    // With KeepConnection on, closing the table is not enough, so the session has to be ended by
    // hand.
    conn->Close();
    EXPECT_EQ(SessionsSettledAt(0), 0);
}

TEST_F(TableTest, AFailedOpenLeavesAConnectionItDidNotMake)
{
    // KeepConnection is still off here. What saves the connection is that it was open before the
    // table asked for it.
    conn->Open();
    EXPECT_NE(OpenMessage(), "");
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(conn->UserCount(), 0);
}

TEST_F(TableTest, ConnectFailureLeavesTableClosed)
{
    conn->SetPort(1); // nothing listens on loopback port 1
    const std::string message = OpenMessage();
    EXPECT_NE(message.find("PostgreSQL Error Code: (1)"), std::string::npos) << message;
    EXPECT_FALSE(table->Active());
    EXPECT_FALSE(conn->Connected());
}

TEST_F(TableTest, EmptyNameMakesNoConnectionAttempt)
{
    table->SetTableName("");
    // Taken before the open, so that the search below covers whatever the attempt would have
    // logged.
    const size_t mark = Server().LogMark();
    EXPECT_EQ(OpenMessage(), "PSQLTable1: Missing TableName property");
    EXPECT_FALSE(conn->Connected());
    // The blank after the name keeps a longer database name with the same beginning from matching.
    EXPECT_EQ(Server().LogSince(mark).find("@" + db + " "), std::string::npos);
}

TEST_F(TableTest, OpenCloseOpenMakesTwoSessionsOneAfterTheOther)
{
    Sql(kGoodTable);
    conn->SetSSLMode(sslRequire);
    const size_t mark = Server().LogMark();
    // Limited to this test's database, so one row means one session. Column 0 is the server
    // process and column 1 tells whether it is encrypted.
    const std::string activity = "SELECT pid, ssl FROM pg_stat_activity JOIN pg_stat_ssl USING (pid) WHERE datname = '" + db + "'";

    ASSERT_EQ(OpenMessage(), "");
    const TestServer::Rows first = Server().Admin(activity);
    table->Close();
    EXPECT_FALSE(conn->Connected());
    // The first session must be gone before the second open, otherwise the second query could
    // return two rows.
    EXPECT_EQ(SessionsSettledAt(0), 0);
    ASSERT_EQ(OpenMessage(), "");
    const TestServer::Rows second = Server().Admin(activity);
    table->Close();
    EXPECT_EQ(SessionsSettledAt(0), 0);

    // These stop the test before the indexing below can run past an empty result.
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Each session has its own server process, so a different pid shows that the second open did
    // not reuse the first session.
    EXPECT_NE(first[0][0], second[0][0]);
    EXPECT_EQ(first[0][1], "t");
    // The admin's sessions come over the socket; ours over TCP.
    const std::vector<std::string> entries = EntriesOfEndedSessions(Server().log, mark, db, 2);
    const std::vector<size_t> connected = LogLines(entries, "LOG:  connection authorized");
    const std::vector<size_t> ended = LogLines(entries, "LOG:  disconnection", "host=127.0.0.1");
    ASSERT_EQ(connected.size(), 2u);
    ASSERT_EQ(ended.size(), 2u);
    // Both numbers are positions in the same list of log entries, so the first session's end must
    // stand before the second one's start.
    EXPECT_LT(ended[0], connected[1]);
}

TEST_F(TableTest, ClosingAClosedTableDoesNothing)
{
    // Both events raise the same counter, so one real close adds 2 and a close without effect adds
    // nothing.
    int closes = 0;
    table->BeforeClose = [&](TDataSet*) { ++closes; };
    table->AfterClose = [&](TDataSet*) { ++closes; };
    table->Close();
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(conn->Connected());

    Sql(kGoodTable);
    ASSERT_EQ(OpenMessage(), "");
    table->Close();
    EXPECT_EQ(closes, 2);
    table->Close();
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(conn->Connected());
    EXPECT_FALSE(username->Bound());
}

TEST_F(TableTest, NewNameRefusedWhileOpen)
{
    Sql(kGoodTable);
    ASSERT_EQ(OpenMessage(), "");
    table->SetTableName("users"); // the stored text: nothing happens
    try {
        table->SetTableName("other");
        // FAIL records the failure and returns from the test. It throws nothing, so the handler
        // below cannot hide it.
        FAIL() << "renamed an open table";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "PSQLTable1: Operation bei ge\u00f6ffneter Datenmenge nicht ausf\u00fchrbar");
    }
    EXPECT_EQ(table->TableName(), "users");
    EXPECT_TRUE(table->Active());
}

TEST_F(TableTest, DestroyingTheOwnerWithTheTableOpenEndsTheSession)
{
    Sql(kGoodTable);
    int closes = 0;
    table->BeforeClose = [&](TDataSet*) { ++closes; };
    table->AfterClose = [&](TDataSet*) { ++closes; };
    ASSERT_EQ(OpenMessage(), "");
    // Shows that a session exists first, so that the 0 after the reset means it was ended.
    EXPECT_EQ(SessionsSettledAt(1), 1);
    // Destroys the owner with its components. The fixture's plain pointers dangle from here on and
    // must not be used.
    window.reset();
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(SessionsSettledAt(0), 0);
}

TEST_F(TableTest, DestroyingAStoredFieldClosesTheTableWithoutEvents)
{
    Sql(kGoodTable);
    int closes = 0;
    table->BeforeClose = [&](TDataSet*) { ++closes; };
    table->AfterClose = [&](TDataSet*) { ++closes; };
    ASSERT_EQ(OpenMessage(), "");
    owner->BeginDestroy(); // as the window does before it destroys its components
    // The table is still open and bound to this field, so losing the field has to close it.
    delete nst;
    EXPECT_FALSE(table->Active());
    EXPECT_EQ(closes, 0);
    // The connection ends right there, before the remaining components go.
    EXPECT_FALSE(conn->Connected());
    EXPECT_EQ(SessionsSettledAt(0), 0);
}

TEST_F(TableTest, DisconnectingClosesTheTable)
{
    Sql(kGoodTable);
    ASSERT_EQ(OpenMessage(), "");
    conn->Close();
    EXPECT_FALSE(table->Active());
    EXPECT_FALSE(username->Bound());
    EXPECT_EQ(conn->UserCount(), 0);
    EXPECT_EQ(SessionsSettledAt(0), 0);
    // A disconnect from outside must leave both components usable, so the same table connects
    // again and reads its row.
    ASSERT_EQ(OpenMessage(), "");
    EXPECT_EQ(Read(), (Records{{"u", "n"}}));
}

TEST_F(TableTest, ATableOutlivingItsConnectionForgetsIt)
{
    Sql(kGoodTable);
    ASSERT_EQ(OpenMessage(), "");
    // Even a close that its own event refuses must not keep the table on a dead connection.
    table->BeforeClose = [](TDataSet*) { throw EDatabaseError("refused"); };
    delete conn;
    // Clears both copies of the pointer, the fixture's and the window's, so that neither refers to
    // the deleted object.
    window->conn = conn = nullptr;
    EXPECT_FALSE(table->Active());
    EXPECT_EQ(table->Database(), nullptr);
    EXPECT_EQ(SessionsSettledAt(0), 0);
}

} // namespace
