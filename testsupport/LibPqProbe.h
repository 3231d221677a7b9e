#pragma once

#include <string>
#include <utility>
#include <vector>

using ConnectionPairList = std::vector<std::pair<std::string, std::string>>;

// What libpq itself reports when it connects with these pairs; "(connected)" when it gets in.
std::string LibPqConnectError(const ConnectionPairList& pairs);
// A loopback port that nothing listens on: bound once to learn a free number, then released.
int ClosedLoopbackPort();
