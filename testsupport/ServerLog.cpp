/*
 * Turns raw server log text into entries, and entries into the statements or the ended sessions of
 * one database. LogEntries must run first, since the other functions search whole entries for the
 * database name in the line prefix. EntriesOfEndedSessions rereads the log from the mark until
 * enough disconnections are there.
 */
#include "ServerLog.h"

#include "TestHelpers.h"

#include <map>
#include <stdexcept>

std::vector<std::string> LogEntries(const std::string& text)
{
    std::vector<std::string> entries;
    for (size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1) {
        const std::string_view line(text.data() + pos, end - pos);
        // A tabbed line with no entry before it, as when the text starts in the middle of an
        // entry, becomes an entry itself and keeps its tab.
        if (!line.empty() && line[0] == '\t' && !entries.empty())
            entries.back().append("\n").append(line.substr(1));
        else
            entries.emplace_back(line);
    }
    return entries;
}

namespace {

// "2026-01-01 10:00:00.000 UTC [4711] user@db LOG:  ...": the process id between the brackets.
std::string ProcessOf(const std::string& entry)
{
    const size_t open = entry.find(" [");
    const size_t close = open == std::string::npos ? open : entry.find("] ", open);
    // In the example open is 27 and close is 33, so the four characters from 29 on give "4711"; a
    // missing bracket gives an empty id.
    return close == std::string::npos ? std::string() : entry.substr(open + 2, close - open - 2);
}

} // namespace

std::vector<std::string> SessionStatements(const std::vector<std::string>& entries, const std::string& database)
{
    // The @ before and the space after the name keep database "a" from matching the entries of
    // "ab".
    const std::string run = "@" + database + " LOG:  statement: ";
    const std::string refused = "@" + database + " STATEMENT:  ";
    // A statement that was logged as run and then failed is repeated after its error.
    std::map<std::string, std::string> lastRun;
    std::vector<std::string> out;
    for (const std::string& e : entries) {
        if (const size_t at = e.find(run); at != std::string::npos) {
            out.push_back(e.substr(at + run.size()));
            lastRun[ProcessOf(e)] = out.back();
        } else if (const size_t at2 = e.find(refused); at2 != std::string::npos) {
            const std::string text = e.substr(at2 + refused.size());
            // Text equal to this process's last run statement counts as its repeat after an error
            // and is dropped; other text is added. Keying by process keeps interleaved sessions
            // apart.
            if (lastRun[ProcessOf(e)] != text)
                out.push_back(text);
        }
    }
    return out;
}

int EndedSessions(const std::vector<std::string>& entries, const std::string& database)
{
    const std::string ended = "@" + database + " LOG:  disconnection: ";
    int count = 0;
    for (const std::string& e : entries)
        count += Contains(e, ended) ? 1 : 0;
    return count;
}

std::vector<std::string> EntriesOfEndedSessions(const std::string& path, size_t mark, const std::string& database,
                                                int sessions, std::chrono::milliseconds timeout)
{
    std::vector<std::string> entries;
    // The server logs a session's end after the session has left pg_stat_activity.
    if (!WaitUntil([&] {
            // Read again from the mark on each pass, so an entry that was cut off in mid-write is
            // whole on a later one.
            entries = LogEntries(ReadFileFrom(path, mark));
            return EndedSessions(entries, database) >= sessions;
        }, timeout))
        throw std::runtime_error("server log " + path + ": " + std::to_string(EndedSessions(entries, database)) +
                                 " of " + std::to_string(sessions) + " sessions of database " + database +
                                 " ended within " + std::to_string(timeout.count()) + " ms");
    return entries;
}
