#include "FaultsSupport.h"

#include "TForm.h"
#include "Exceptions.h"
#include "TPSQLTable.h"
#include "TPSQLDatabase.h"

#include <QCoreApplication>
#include <QEvent>

#include <functional>

namespace {

// Here the allocator's noise is tens of kilobytes; a leak of half a kilobyte per cycle is more.
// AddressSanitizer holds freed memory back on purpose, so there its leak checker stands in.
void ExpectNoGrowth(long before, long after)
{
    ::testing::Test::RecordProperty("rss_growth_bytes", std::to_string(after - before));
#if !defined(__SANITIZE_ADDRESS__)
    constexpr long kMargin = 512 * 1024;
    EXPECT_LT(after - before, kMargin) << "resident memory grew from " << before << " to " << after << " bytes";
#endif
}


class OpenCloseCycles : public WindowTest {
protected:
    // A hundred cycles to warm up, a thousand measured: each must succeed, and afterwards no
    // session is left and the memory has not grown.
    static void ExpectSteady(const std::function<bool()>& cycle, const TestServer& server, const std::string& db)
    {
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(cycle()) << "warm-up cycle " << i;
        const long before = ResidentBytes();
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(cycle()) << "cycle " << i;
        const long after = ResidentBytes();

        EXPECT_EQ(server.SessionsSettledAt(db, 0), 0) << "sessions left on the server";
        ExpectNoGrowth(before, after);
    }
};

TEST_F(OpenCloseCycles, LeaveNoSessionAndNoGrowingMemory)
{
    const TestServer& server = TestServer::Main();
    const std::string db = server.FreshDatabase("faults_cycles");
    CreateUsersTable(server, db);
    Type(SettingsFor(server, db));
    form->Show();

    // One "open" and one "close", with the event loop's work done between them as a user's run has it.
    const auto cycle = [&]() -> bool {
        if (const std::optional<std::string> logged = ClickOpen()) {
            ADD_FAILURE() << *logged;
            return false;
        }
        QCoreApplication::processEvents();
        if (!TableShown() || ShownRows() != 2 || Cell(1, 1) != "zwei")
            return false;
        if (ClickClose() || form->PSQLDatabase1->Connected())
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return true;
    };

    ExpectSteady(cycle, server, db);
}

// The same for opens that the server refuses after connecting: the failure's path frees what it
// made. The table is opened directly, as the "open" button does after taking the settings, since
// the log box's growth with every message is by design.
TEST_F(OpenCloseCycles, RefusedOpensLeaveNoSessionAndNoGrowingMemory)
{
    const TestServer& server = TestServer::Main();
    const std::string db = server.FreshDatabase("faults_refused_cycles");
    Settings settings = SettingsFor(server, db);
    settings.table = "missing";
    Type(settings);
    ASSERT_TRUE(ClickOpen());

    const auto cycle = [&]() -> bool {
        try {
            form->PSQLTable1->Open();
        } catch (const Exception& e) {
            return Contains(e.Message(), "does not exist") && !TableShown() && !form->PSQLDatabase1->Connected();
        }
        return false;
    };

    ExpectSteady(cycle, server, db);
}

} // namespace
