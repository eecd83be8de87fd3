// Reads scenario scripts.
//
// One command a line; blank lines and lines starting with # are skipped, and # at the start of
// an argument ends the line. Arguments are separated by spaces or tabs. A double-quoted
// argument may hold spaces; inside it \" is a quote and \\ a backslash, while any other
// backslash is kept as written, so regular expressions such as "\d+ files" need no doubling.
//
// The whole script is checked before anything runs: a mistake on line 40 must not surface
// after a minute of simulated boot.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/script.h"

namespace phonesim {

// Splits one line into its arguments. False, with the reason, on an unterminated quote or a
// quote glued to other text.
bool split_script_line(std::string_view line, std::vector<std::string>* words,
                       std::string* error);

// Parses `text`, naming it `file` in messages. On failure `errors` holds one "file:line: what"
// entry per bad line and `out` is left in an unknown state.
bool parse_script(std::string_view text, const std::string& file, Script* out,
                  std::vector<std::string>* errors);

// Reads and parses the script at `path`.
bool load_script(const std::string& path, Script* out, std::vector<std::string>* errors);

}  // namespace phonesim
