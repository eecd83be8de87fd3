// The scenario-script commands: one table entry per command, holding its name, its arguments
// and what it does. A new command is one more entry; the parser, the help text and the runner
// all read this table.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/script.h"

namespace phonesim {

class ScriptRunner;
struct Step;

// Argument placeholders say what an argument is: MS is a count of milliseconds, REGEX an
// ECMAScript regular expression, MASK a 32-bit hexadecimal word (0x04000801), PAD, FROM and TO
// a touch pad (0..8 or its name), ACTION "press" or "release", MAIN a 32-bit and SUB an 8-bit
// number (decimal, or hexadecimal after 0x), HEX bytes as pairs of hexadecimal digits ("01",
// "0aff"), any other word plain text (a file). A placeholder in brackets may be left out; only
// trailing ones can be. A last placeholder ending in "..." takes any number of words.
struct CommandDef {
  std::string_view name;  // one or more words: "run", "card insert"
  std::string_view args;  // "REGEX [MS]"
  std::string_view help;
  Step (*run)(ScriptRunner&, const ScriptCommand&);
};

enum class ArgKind { kMillis, kRegex, kMask, kPad, kAction, kMain, kSub, kHex, kText };

// A touch pad by number (0..8, by column from the top-left) or name (nw left sw up centre down
// ne right se); false for anything else.
bool parse_pad(std::string_view text, unsigned* pad);
// "press" (1) or "release" (0).
bool parse_action(std::string_view text, uint32_t* pressed);

struct ArgSlot {
  std::string_view placeholder;
  ArgKind kind;
  bool optional;
  bool repeated = false;  // takes every word left
};

// How long `until` waits when the script does not say.
inline constexpr uint64_t kDefaultUntilMillis = 10000;
// How long a `host` program may keep the phone running when the script does not say.
inline constexpr uint64_t kDefaultHostMillis = 600000;

std::span<const CommandDef> script_commands();
std::vector<ArgSlot> arg_slots(const CommandDef& def);
// The command part of --help: one line per command.
std::string script_commands_help();

}  // namespace phonesim
