// A scenario script as the runner executes it: every line already checked and its arguments
// converted, so nothing can go wrong in the script's own text once the board is running.

#pragma once

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace phonesim {

struct CommandDef;

struct ScriptArg {
  std::string text;     // as written, quotes and escapes resolved
  uint64_t millis = 0;  // for MS arguments
  std::regex regex;     // for REGEX arguments (ECMAScript)
  uint32_t word = 0;    // for MASK, PAD, ACTION, MAIN and SUB arguments
  std::vector<uint8_t> bytes;  // for HEX arguments
};

struct ScriptCommand {
  const CommandDef* def = nullptr;
  std::vector<ScriptArg> args;  // optional arguments that were left out are absent
  std::string file;
  unsigned line = 0;
  std::string source;  // the line as written, for reports
};

struct Script {
  std::vector<ScriptCommand> commands;
};

}  // namespace phonesim
