#pragma once

#include <string>

// True when the text is a numeric IPv4 or IPv6 address ("hostaddr"); false for host names.
bool IsNumericAddress(const std::string& text);
