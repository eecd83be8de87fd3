// Narrow and lower-case helpers over the C++ library's classic-locale classification: wide
// paths printed in log lines or handed to 8-bit interfaces, file extensions compared
// case-blind.

#pragma once

#include <string>

namespace StringUtil {

// Same length as the input; a character without an 8-bit form becomes '^'.
std::string narrow(const std::u16string& wide);

// ASCII letters only, in place.
void tolower(std::string& text);

}  // namespace StringUtil
