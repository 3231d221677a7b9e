/*
 * Checks how opening a connection loads the client library on demand and what a failed load leaves
 * behind. The library state is shared by the whole process, so the fixture unloads before and
 * after a test; in between, the test names a file, opens a connection and reads the outcome from
 * the exception and the load state.
 */
#include "ConnTestSupport.h"
#include "Exceptions.h"
#include "LibPq.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Each test leaves the real library in place for the next.
class LibraryLoad : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/pgaccess-noload.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        LibPq::Unload();
    }
    void TearDown() override
    {
        // Unload is refused while a connection lives; the test body's own has been destroyed by
        // now.
        LibPq::Unload();
        LibPq::SetFileName("libpq.so.5");
        std::filesystem::remove_all(folder_);
    }

    std::unique_ptr<TPSQLDatabase> Db() const
    {
        return NewDatabase(TestServer::Main().socket, TestServer::Main().port, "postgres");
    }

    std::string folder_;
};

struct LoadFailureCase {
    const char* name;
    const char* content; // nullptr: no file at all
    int code;
    const char* reason;
};

void PrintTo(const LoadFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoadFailure : public LibraryLoad, public testing::WithParamInterface<LoadFailureCase> {};

// Two attempts must raise the same error without adding to the load count, and the process must
// still be able to load the real library afterwards.
TEST_P(LoadFailure, RaisesTheSystemFormThenRetries)
{
    const std::string path = folder_ + "/libpq.so.5";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Open. Its 13 bytes are less than an ELF header, hence "file too short".
    if (GetParam().content)
        std::ofstream(path) << GetParam().content;
    LibPq::SetFileName(path);
    auto db = Db();
    const int loads = LibPq::LoadCount();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db->Open();
            FAIL() << "no exception";
        } catch (const EWin32Error& e) {
            EXPECT_EQ(e.ErrorCode(), GetParam().code);
            EXPECT_EQ(e.Message(), "Win32-Fehler. Code: " + std::to_string(GetParam().code) + ".\n" + path + ": " +
                                       GetParam().reason);
        }
        EXPECT_FALSE(LibPq::IsLoaded());
        EXPECT_FALSE(db->Connected());
    }
    EXPECT_EQ(LibPq::LoadCount(), loads);

    // The library put in place: the next open connects, in the same process.
    LibPq::SetFileName("libpq.so.5");
    db->Open();
    EXPECT_TRUE(db->Connected());
    EXPECT_EQ(LibPq::LoadCount(), loads + 1);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFailure, testing::Values(
    LoadFailureCase{"Missing", nullptr, 126, "cannot open shared object file: No such file or directory"},
    LoadFailureCase{"NotALibrary", "not a library", 193, "file too short"}),
    [](const testing::TestParamInfo<LoadFailureCase>& p) { return std::string(p.param.name); });

TEST_F(LibraryLoad, MissingEntryPointIsAnExceptionAndTheHandleIsFinished)
{
    LibPq::SetFileName(QUARNEL_FAKE_LIBPQ);
    auto db = Db();
    uint16_t code = 0;
    const std::string message = PSQLErrorOf([&] { db->Open(); }, &code);
    EXPECT_EQ(message, std::string("DBI Error Code: (12289)\r\n") + QUARNEL_FAKE_LIBPQ +
                           " has no entry point PQexec \r\nCapability not supported.");
    EXPECT_EQ(code, 12289);
    EXPECT_FALSE(db->Connected());

    // RTLD_NOLOAD gives a handle only if the library is still mapped, so the counter read below is
    // the one the failed Open used. It also takes a reference, which dlclose returns.
    void* fake = dlopen(QUARNEL_FAKE_LIBPQ, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(fake, nullptr);
    auto finishes = reinterpret_cast<int (*)()>(dlsym(fake, "FakeFinishCount"));
    ASSERT_NE(finishes, nullptr);
    EXPECT_EQ(finishes(), 1);
    dlclose(fake);
}

} // namespace
