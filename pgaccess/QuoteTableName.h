#pragma once

#include <string>

// One name part in double quotes, inner quotes doubled.
std::string QuoteIdentifier(const std::string& name);
// "users" -> "\"users\"", "public.users" -> "\"public\".\"users\"": each part quoted, the quotes
// around a part that has them already dropped first.
std::string QuoteTableName(const std::string& name);
