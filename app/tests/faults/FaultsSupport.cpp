/*
 * Gives the fault tests a window to drive and servers to break. The fixture builds a new form for
 * each test, fills its edits, clicks its buttons and reports a click's outcome as the text the log
 * box gained. OwnCluster sets up a private PostgreSQL cluster in a temporary folder through a
 * script, then stops and starts it with pg_ctl; a failing command throws, except in the
 * destructor. The other helpers fill a table and measure the process's memory.
 */
#include "FaultsSupport.h"

#include "Exceptions.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TDBGrid.h"
#include "TEdit.h"
#include "TMemo.h"
#include "TPSQLTable.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

Settings SettingsFor(const TestServer& server, const std::string& database)
{
    Settings s;
    s.port = std::to_string(server.port);
    s.database = database;
    s.user = server.superuser;
    return s;
}

void WindowTest::SetUp()
{
    // The list outlives a single test, so boxes left in it earlier would be counted against this
    // one.
    ShownBoxes().clear();
    try {
        form.reset(new TForm1(Application));
    } catch (const Exception& e) {
        FAIL() << e.ClassName() << ": " << e.Message();
    }
}

void WindowTest::TearDown()
{
    // The form goes first, so that a box shown during its destruction is already in the list when
    // the loop reads it.
    form.reset();
    for (const MessageBoxRequest& box : ShownBoxes())
        ADD_FAILURE() << "message box: " << box.text;
    ShownBoxes().clear();
}

void WindowTest::Type(const Settings& settings)
{
    form->Edit1->SetText(settings.host);
    form->Edit2->SetText(settings.port);
    form->Edit3->SetText(settings.database);
    form->Edit4->SetText(settings.table);
    form->Edit5->SetText(settings.user);
    form->Edit6->SetText(settings.password);
    form->CheckBox1->SetChecked(settings.sslOff);
}

std::optional<std::string> WindowTest::Click(TButton* button)
{
    const std::string before = form->Memo1->Text();
    // A click by the user: an exception that escapes goes to the default handling, not here.
    button->Button()->click();
    const std::string& after = form->Memo1->Text();
    // With "a\r\n" before and "a\r\nb\r\n" after, the result is "b". An appended empty line gives
    // an empty string, which is not the same as nullopt.
    if (after == before)
        return std::nullopt;
    EXPECT_TRUE(after.starts_with(before)) << "the log box lost earlier text";
    // substr throws when its start lies past the end; the min turns a shortened log into a failed
    // expectation instead of an exception.
    std::string added = after.substr(std::min(before.size(), after.size()));
    EXPECT_TRUE(added.ends_with("\r\n")) << "an append ends with CR LF";
    if (added.ends_with("\r\n"))
        added.resize(added.size() - 2);
    return added;
}

std::optional<std::string> WindowTest::ClickOpen()
{
    return Click(form->Button1);
}

std::optional<std::string> WindowTest::ClickClose()
{
    return Click(form->Button2);
}

bool WindowTest::TableShown() const
{
    return form->PSQLTable1->Active();
}

int WindowTest::ShownRows() const
{
    return form->PSQLTable1->RecordCount();
}

std::string WindowTest::Cell(int row, int column) const
{
    const QAbstractItemModel* model = form->DBGrid1->View()->model();
    return model->index(row, column).data(Qt::DisplayRole).toString().toStdString();
}

namespace {

void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

} // namespace

OwnCluster::OwnCluster()
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/quarnel-faults.XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp");
    folder_ = pattern;
    info_ = folder_ + "/cluster.info";
    Run(std::string(QUARNEL_TEST_SERVER_SCRIPT) + " start " + Quoted(info_) + " --no-ssl >/dev/null");

    server_ = TestServer::FromInfoFile(info_);
}

OwnCluster::~OwnCluster()
{
    // The result is dropped and Run is not used, because a destructor must not throw and a test
    // may have stopped the cluster already.
    std::system((std::string(QUARNEL_TEST_SERVER_SCRIPT) + " stop " + Quoted(info_) + " >/dev/null 2>&1").c_str());
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void OwnCluster::PgCtl(const std::string& arguments) const
{
    // The cluster belongs to the postgres account when the tests run as root.
    const std::string as = geteuid() == 0 ? "runuser -u postgres -- " : "";
    // Callers pass -w, so pg_ctl returns once the server is really down or up, or fails after 60
    // seconds and makes Run throw.
    Run(as + QUARNEL_PG_CTL + " -D " + Quoted(server_.dir + "/data") + " " + arguments + " >/dev/null 2>&1");
}

void OwnCluster::Stop()
{
    PgCtl("-m fast -w -t 60 stop");
}

void OwnCluster::Start()
{
    PgCtl("-l " + Quoted(server_.log) + " -w -t 60 start");
}

void OwnCluster::Restart()
{
    PgCtl("-l " + Quoted(server_.log) + " -m fast -w -t 60 restart");
}

void CreateUsersTable(const TestServer& server, const std::string& database, const std::string& table)
{
    const std::string name = "\"" + table + "\"";
    server.Admin("CREATE TABLE " + name +
                     " (id serial PRIMARY KEY, username varchar(50), nst varchar(100));"
                     "INSERT INTO " + name + " (username, nst) VALUES ('anna', 'eins'), ('bert', 'zwei')",
                 database);
}

long ResidentBytes()
{
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    // statm counts in pages: 2500 resident pages of 4096 bytes give 10240000.
    return resident * sysconf(_SC_PAGESIZE);
}
