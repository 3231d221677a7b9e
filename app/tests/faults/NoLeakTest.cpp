/*
 * Checks that a password typed into the window turns up nowhere else. The test makes a role with a
 * random password, then opens tables with the right and a wrong password, with and without SSL,
 * through successes and failures. After each open it searches the process for both secrets while
 * the form still holds its state, and at the end it searches the server's log.
 */
#include "FaultsSupport.h"

#include "TEdit.h"
#include "TMemo.h"
#include "TPSQLDatabase.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <unistd.h>

#include <filesystem>
#include <random>

namespace {

// 16 divides the range of random_device evenly, so each digit is equally likely. The 24 digits
// used below make 96 random bits, so a match elsewhere cannot be chance.
std::string RandomHex(int digits)
{
    std::random_device device;
    std::string out;
    for (int i = 0; i < digits; ++i)
        out += "0123456789abcdef"[device() % 16];
    return out;
}

// Where a secret could end up in this process: the log box (its text and what it shows), the
// message boxes, the environment, the command line, and every file the process holds open.
std::vector<std::string> PlacesHolding(const TForm1& form, const std::string& secret)
{
    // One entry per find, so a file open through two descriptors is listed twice. An empty result
    // means that no place held the secret.
    std::vector<std::string> places;
    if (Contains(form.Memo1->Text(), secret))
        places.push_back("the log box");
    if (Contains(form.Memo1->Editor()->toPlainText().toStdString(), secret))
        places.push_back("the log box's display");
    for (const MessageBoxRequest& box : ShownBoxes())
        if (Contains(box.text, secret) || Contains(box.title, secret))
            places.push_back("a message box");
    // The kernel's copy holds the environment the process started with, `environ` its changes.
    if (Contains(ReadFileFrom("/proc/self/environ"), secret))
        places.push_back("the environment at start");
    for (char** variable = environ; *variable; ++variable)
        if (Contains(*variable, secret))
            places.push_back("the environment");
    if (Contains(ReadFileFrom("/proc/self/cmdline"), secret))
        places.push_back("the command line");
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ec);
        // Sockets and pipes have link targets such as "socket:[123]", which are no paths, and a
        // descriptor may be gone by now; both are passed over.
        if (ec || !std::filesystem::is_regular_file(target, ec))
            continue;
        if (Contains(ReadFileFrom(target.string()), secret))
            places.push_back("the open file " + target.string());
    }
    return places;
}

class NoLeak : public WindowTest {};

TEST_F(NoLeak, APasswordStaysInItsEdit)
{
    const TestServer& server = TestServer::Main();
    const std::string db = server.FreshDatabase("faults_secret");
    CreateUsersTable(server, db);
    server.Admin("CREATE TABLE nonst (username varchar(50))", db);
    const std::string role = "faults_secret_role";
    const std::string password = "Pw-" + RandomHex(24);
    const std::string wrong = "Wr-" + RandomHex(24);
    server.Admin("DROP ROLE IF EXISTS " + role);
    server.Admin("CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'");
    // The grant covers nonst as well, so that its open fails over the missing column and not over
    // a missing permission.
    server.Admin("GRANT SELECT ON users, nonst TO " + role, db);
    // Taken after CREATE ROLE, whose text contains the password: a server that logs statements
    // would otherwise put it into the part searched below.
    const size_t mark = server.LogMark();

    struct Step {
        const char* what;
        // A reference to one of the two strings above, which therefore have to outlive the array
        // of steps.
        const std::string& password;
        bool sslOff;
        const char* table;
        bool opens;
    };
    const Step steps[] = {
        {"wrong password", wrong, true, "users", false},
        {"wrong password over SSL", wrong, false, "users", false},
        {"right password", password, true, "users", true},
        {"right password over SSL", password, false, "users", true},
        {"a missing table", password, true, "missing", false},
        {"a table without nst", password, false, "nonst", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Settings settings = SettingsFor(server, db);
        settings.user = role;
        settings.password = step.password;
        settings.sslOff = step.sslOff;
        settings.table = step.table;
        Type(settings);
        const std::optional<std::string> logged = ClickOpen();
        EXPECT_EQ(TableShown(), step.opens) << logged.value_or("");
        // An open that succeeds logs nothing and one that fails must log something, so a silent
        // failure is caught too.
        EXPECT_EQ(logged.has_value(), !step.opens);
        // Looked at while the session is open, too.
        for (const std::string& secret : {password, wrong}) {
            const std::vector<std::string> places = PlacesHolding(*form, secret);
            EXPECT_TRUE(places.empty()) << "the password is in " << ::testing::PrintToString(places);
        }
        // Four characters are "Pw-" or "Wr-" and the first random digit, so a display that masks
        // just the rest is caught as well.
        EXPECT_FALSE(Contains(form->Edit6->LineEdit()->displayText().toStdString(), step.password.substr(0, 4)))
            << "the password edit shows the password";
        ClickClose();
    }
    EXPECT_EQ(server.SessionsSettledAt(db, 0), 0);

    // Nor does the server's log hold it: the password never travels in the clear.
    const std::string log = server.LogSince(mark);
    EXPECT_FALSE(Contains(log, password));
    EXPECT_FALSE(Contains(log, wrong));
    // Shows that the searched part of the log really covers these logins; without it, an empty log
    // would pass the two checks above.
    EXPECT_TRUE(Contains(log, "connection authorized: user=" + role)) << "the right password was not taken";

    // The database has to go before the role: PostgreSQL refuses to drop a role that still holds
    // privileges on tables.
    server.Admin("DROP DATABASE " + db + " WITH (FORCE)");
    server.Admin("DROP ROLE " + role);
}

} // namespace
