#include "ConnTestSupport.h"
#include "KeepLibPqDependencies.h"
#include "LibPq.h"
#include "PgAccessModule.h"

#include <gtest/gtest.h>

namespace {

// Freeing a connection object or a result calls into libpq, so the library must outlive them:
// unloading is refused while one lives, whatever order the program ends in.
TEST(LibraryUnload, IsRefusedWhileAConnectionOrAResultLives)
{
    KeepLibPqDependencies();
    // Before 7.3.3 the set-up sends nothing the fake server would have to be told.
    FakePgServer server(FakePgOptions{.serverVersion = "7.3.2"});
    server.On("SELECT 1", FakePgServer::Single("one", "1"));
    auto db = NewDatabase(server);
    db->Open();
    ASSERT_TRUE(db->Connected());
    PgResult kept = db->Execute("SELECT 1");
    const int live = LibPq::LiveHandles();
    EXPECT_GE(live, 2);

    EXPECT_FALSE(LibPq::Unload());
    EXPECT_TRUE(LibPq::IsLoaded());
    // The module's end at program exit is refused the same way and leaves the library mapped.
    PgAccessModule().finalize();
    EXPECT_TRUE(LibPq::IsLoaded());

    db->Close();
    EXPECT_EQ(LibPq::LiveHandles(), live - 1) << "the session's connection object is finished";
    EXPECT_FALSE(LibPq::Unload()) << "the result still lives after its session";
    EXPECT_EQ(Value(kept), "1");

    kept.reset();
    EXPECT_EQ(LibPq::LiveHandles(), live - 2);
    EXPECT_TRUE(LibPq::Unload());
    EXPECT_FALSE(LibPq::IsLoaded());
    EXPECT_TRUE(LibPq::Unload()) << "nothing left to unload";
}

} // namespace
