#pragma once

#include <string>
#include <utility>
#include <vector>

using ConnectionPairList = std::vector<std::pair<std::string, std::string>>;

// What libpq said to one request, made in the pq_client process (the test programs do not
// link libpq).
struct PqReply {
    bool connected = false;
    std::string connectError; // PQerrorMessage after connecting
    bool succeeded = false;   // the statement's result was COMMAND_OK or TUPLES_OK
    std::string execError;    // PQerrorMessage after the statement
    std::vector<std::vector<std::string>> rows;
};

// Connects with the pairs and, when `sql` is given, runs it; throws std::runtime_error when the
// helper process cannot be started or answers nothing.
PqReply AskLibPq(const ConnectionPairList& pairs, const std::string* sql = nullptr);
