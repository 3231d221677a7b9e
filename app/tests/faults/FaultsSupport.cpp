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

#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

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
    ShownBoxes().clear();
    try {
        form.reset(new TForm1(Application));
    } catch (const Exception& e) {
        FAIL() << e.ClassName() << ": " << e.Message();
    }
}

void WindowTest::TearDown()
{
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
    if (after == before)
        return std::nullopt;
    EXPECT_TRUE(StartsWith(after, before)) << "the log box lost earlier text";
    std::string added = after.substr(std::min(before.size(), after.size()));
    EXPECT_TRUE(EndsWith(added, "\r\n")) << "an append ends with CR LF";
    if (EndsWith(added, "\r\n"))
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
    std::system((std::string(QUARNEL_TEST_SERVER_SCRIPT) + " stop " + Quoted(info_) + " >/dev/null 2>&1").c_str());
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void OwnCluster::PgCtl(const std::string& arguments) const
{
    // The cluster belongs to the postgres account when the tests run as root.
    const std::string as = geteuid() == 0 ? "runuser -u postgres -- " : "";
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

int SessionsSettledAt(const TestServer& server, const std::string& database, int expected)
{
    int count = -1;
    for (int i = 0; i < 300; ++i) {
        count = std::stoi(
            server.Admin("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + database + "'")[0][0]);
        if (count == expected)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return count;
}

namespace {

// The log's entries since a mark: each begins with a time stamp, its further lines with a tab.
std::vector<std::string> LogEntries(const std::string& text)
{
    std::vector<std::string> entries;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            break; // a line still being written
        const std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line[0] == '\t' && !entries.empty())
            entries.back() += "\n" + line.substr(1);
        else
            entries.push_back(line);
        pos = end + 1;
    }
    return entries;
}

std::string LogFrom(const TestServer& server, size_t mark)
{
    std::ifstream in(server.log, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string all = ss.str();
    return mark < all.size() ? all.substr(mark) : std::string();
}

} // namespace

std::vector<std::string> StatementsOfEndedSessions(const TestServer& server, size_t mark, const std::string& database,
                                                   int sessions)
{
    const std::string statement = "@" + database + " LOG:  statement: ";
    const std::string ended = "@" + database + " LOG:  disconnection: ";
    std::vector<std::string> entries;
    for (int i = 0; i < 250; ++i) {
        entries = LogEntries(LogFrom(server, mark));
        int count = 0;
        for (const std::string& e : entries)
            count += Contains(e, ended) ? 1 : 0;
        if (count >= sessions)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A statement the parser refuses is not logged as run, only after its error; one that was
    // logged is repeated there.
    const std::string refused = "@" + database + " STATEMENT:  ";
    std::map<std::string, std::string> lastRun; // by process id
    std::vector<std::string> out;
    for (const std::string& e : entries) {
        const size_t open = e.find(" [");
        const size_t close = e.find("] ");
        const std::string pid = open != std::string::npos && close > open ? e.substr(open + 2, close - open - 2) : "";
        if (const size_t at = e.find(statement); at != std::string::npos) {
            out.push_back(e.substr(at + statement.size()));
            lastRun[pid] = out.back();
        } else if (const size_t at2 = e.find(refused); at2 != std::string::npos) {
            const std::string text = e.substr(at2 + refused.size());
            if (lastRun[pid] != text)
                out.push_back(text);
        }
    }
    return out;
}

long ResidentBytes()
{
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

bool StartsWith(const std::string& text, const std::string& head)
{
    return text.compare(0, head.size(), head) == 0;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
