#pragma once

#include "PqClient.h"

#include <string>

// What libpq itself reports when it connects with these pairs; "(connected)" when it gets in.
std::string LibPqConnectError(const ConnectionPairList& pairs);
// What libpq reports after running a statement over a connection made with these pairs.
std::string LibPqStatementError(const ConnectionPairList& pairs, const std::string& sql);
// A loopback port that nothing listens on: bound once to learn a free number, then released.
int ClosedLoopbackPort();
