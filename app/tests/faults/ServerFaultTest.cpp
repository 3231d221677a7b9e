/*
 * Breaks the server under the window and checks that the window recovers. The faults are a stopped
 * server, a restarted one, a terminated backend and a listener that never answers. The tests
 * expect a lost session to be closed without a message, an open that cannot connect to log libpq's
 * own text and leave the window closed, and the next open to work once a server is there. Tests
 * that stop or restart a server use a cluster of their own, the others the shared one or a fake.
 */
#include "FaultsSupport.h"

#include "FakePgServer.h"
#include "TPSQLDatabase.h"

#include <chrono>

namespace {

class ServerFault : public WindowTest {
protected:
    // Gives an empty string for no session and also for two or more, so a non-empty result shows
    // that the database has exactly one session.
    std::string Pid(const TestServer& server, const std::string& database) const
    {
        const auto rows = server.Admin("SELECT pid FROM pg_stat_activity WHERE datname = '" + database + "'");
        return rows.size() == 1 ? rows[0][0] : std::string();
    }

    // libpq's own text for the window's current settings, as the log box shows it.
    std::string LibPqFailure() const { return LibPqConnectError(form->PSQLDatabase1->ConnectionPairs()) + kCodeLine; }
};

TEST_F(ServerFault, ServerStoppedWhileTheTableIsOpen)
{
    OwnCluster cluster;
    const TestServer& server = cluster.Server();
    const std::string db = server.FreshDatabase("faults_stopped");
    CreateUsersTable(server, db);
    Type(SettingsFor(server, db));

    // Stopped, then "close", then "open"; and stopped, then "open" right away.
    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "close, then open" : "open again at once");
        ASSERT_EQ(ClickOpen(), std::nullopt);
        ASSERT_TRUE(TableShown());
        // Returns after the shutdown is complete, so the following open cannot reach a server that
        // is still going down.
        cluster.Stop();

        // The rows are in client memory and still show.
        EXPECT_EQ(Cell(1, 0), "bert");
        if (closeFirst) {
            EXPECT_EQ(ClickClose(), std::nullopt) << "closing reports nothing";
            EXPECT_FALSE(TableShown());
            EXPECT_FALSE(form->PSQLDatabase1->Connected());
        }
        const std::optional<std::string> logged = ClickOpen();
        ASSERT_TRUE(logged) << "the open against the stopped server logged nothing";
        // Compared before Start(), while the server is still down, so that libpq's text describes
        // the same failure.
        EXPECT_EQ(*logged, LibPqFailure());
        EXPECT_FALSE(TableShown());
        EXPECT_FALSE(form->PSQLDatabase1->Connected());
        EXPECT_EQ(ClickClose(), std::nullopt);

        cluster.Start();
        EXPECT_EQ(ClickOpen(), std::nullopt) << "the window goes on once the server is back";
        EXPECT_TRUE(TableShown());
        EXPECT_EQ(ClickClose(), std::nullopt);
    }

    // Stopped while open, then the program ends: the window goes without a word.
    ASSERT_EQ(ClickOpen(), std::nullopt);
    cluster.Stop();
    // Destroyed here, inside the test, because TearDown would do it only after the local cluster
    // is gone. TearDown still reports any message box this raised.
    form.reset();
}

TEST_F(ServerFault, ServerRestartedBetweenTwoOpens)
{
    OwnCluster cluster;
    const TestServer& server = cluster.Server();
    const std::string db = server.FreshDatabase("faults_restarted");
    CreateUsersTable(server, db);
    Type(SettingsFor(server, db));

    ASSERT_EQ(ClickOpen(), std::nullopt);
    const std::string firstSession = Pid(server, db);
    ASSERT_FALSE(firstSession.empty());

    // Restarted while the table is open: the next "open" closes the dead session silently.
    cluster.Restart();
    EXPECT_EQ(ClickOpen(), std::nullopt);
    EXPECT_TRUE(TableShown());
    EXPECT_EQ(Cell(0, 0), "anna");
    const std::string secondSession = Pid(server, db);
    EXPECT_FALSE(secondSession.empty());
    // A different backend process proves that the open made a new connection and did not just show
    // the old rows again.
    EXPECT_NE(secondSession, firstSession);

    // Restarted after "close".
    EXPECT_EQ(ClickClose(), std::nullopt);
    cluster.Restart();
    EXPECT_EQ(ClickOpen(), std::nullopt);
    EXPECT_TRUE(TableShown());
    EXPECT_EQ(ShownRows(), 2);
    EXPECT_EQ(ClickClose(), std::nullopt);
    EXPECT_EQ(server.SessionsSettledAt(db, 0), 0);
}

TEST_F(ServerFault, BackendTerminatedWhileTheTableIsOpen)
{
    const TestServer& server = TestServer::Main();
    const std::string db = server.FreshDatabase("faults_terminated");
    CreateUsersTable(server, db);
    Type(SettingsFor(server, db));

    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "close, then open" : "open again at once");
        ASSERT_EQ(ClickOpen(), std::nullopt);
        const std::string pid = Pid(server, db);
        ASSERT_FALSE(pid.empty());
        EXPECT_EQ(server.Admin("SELECT pg_terminate_backend(" + pid + ")")[0][0], "t");
        // pg_terminate_backend returns true once the signal is sent, not once the backend has
        // ended. Waiting for zero sessions ensures that the window's connection is dead before the
        // next click.
        ASSERT_EQ(server.SessionsSettledAt(db, 0), 0);

        if (closeFirst) {
            EXPECT_EQ(ClickClose(), std::nullopt) << "closing reports nothing";
            EXPECT_FALSE(TableShown());
            EXPECT_FALSE(form->PSQLDatabase1->Connected());
        }
        // Unlike with a stopped server, a new connection is possible at once, so this open has to
        // succeed in both passes.
        EXPECT_EQ(ClickOpen(), std::nullopt);
        EXPECT_TRUE(TableShown());
        EXPECT_EQ(ShownRows(), 2);
        EXPECT_NE(Pid(server, db), pid);
        EXPECT_EQ(ClickClose(), std::nullopt);
        EXPECT_EQ(server.SessionsSettledAt(db, 0), 0);
    }
}

TEST_F(ServerFault, ConnectToASilentListenerEndsWithinTheConnectTimeOut)
{
    FakePgServer silent(FakePgOptions{.silent = true});
    // Filled by hand because SettingsFor needs a TestServer; the host keeps its loopback default.
    Settings settings;
    settings.port = std::to_string(silent.Port());
    settings.database = "fake";
    Type(settings);
    // The stored 15 seconds would only make the test slow.
    form->PSQLDatabase1->SetConnectionTimeout(2);

    const auto start = std::chrono::steady_clock::now();
    const std::optional<std::string> logged = ClickOpen();
    // Read before anything else, so that the time spent on getting libpq's text below is not
    // counted.
    const auto took = std::chrono::steady_clock::now() - start;

    ASSERT_TRUE(logged);
    // The limit of 10 seconds lies between the 2 set here and the stored 15, so the test also
    // fails if the shorter time-out is not applied.
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_GE(took, std::chrono::milliseconds(1500)) << "it gave up before the time-out";
    EXPECT_TRUE(Contains(*logged, "timeout expired")) << *logged;
    EXPECT_EQ(*logged, LibPqFailure());
    EXPECT_FALSE(TableShown());
    EXPECT_FALSE(form->PSQLDatabase1->Connected());
}

} // namespace
