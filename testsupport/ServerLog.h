#pragma once

// Reading the test server's log (log_line_prefix '%m [%p] %q%u@%d ', every statement, connection
// and disconnection logged). Plain functions, also behind the server_log_statements program.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// The complete entries of a log text: a line that starts without a tab begins one, the lines after
// it that start with a tab continue it (joined with "\n", the tab removed). A last line without
// its line feed is still being written and left out.
std::vector<std::string> LogEntries(const std::string& text);

// The statements that sessions of a database sent, in order and as sent: those logged as run, and
// those the parser refused, which are logged only after their error.
std::vector<std::string> SessionStatements(const std::vector<std::string>& entries, const std::string& database);

// How many sessions of a database the entries show ended.
int EndedSessions(const std::vector<std::string>& entries, const std::string& database);

// The entries after `mark` once `sessions` sessions of the database have ended there; throws
// std::runtime_error when they have not within the time-out.
std::vector<std::string> EntriesOfEndedSessions(const std::string& path, size_t mark, const std::string& database,
                                                int sessions,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(10));
