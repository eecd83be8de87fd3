// The scenario-script command table and the commands' handlers.

#include "sim/script_commands.h"

#include <algorithm>

#include "sim/script_runner.h"

namespace phonesim {
namespace {

Step run_command(ScriptRunner& runner, const ScriptCommand& c) {
  return runner.advance(c.args[0].millis * sim::kMilli);
}

Step until_command(ScriptRunner& runner, const ScriptCommand& c) {
  const uint64_t ms = c.args.size() > 1 ? c.args[1].millis : kDefaultUntilMillis;
  return runner.wait_for_line(c.args[0].regex, c.args[0].text, ms * sim::kMilli);
}

Step expect_log_command(ScriptRunner& runner, const ScriptCommand& c) {
  return runner.expect_seen(c.args[0].regex, c.args[0].text);
}

Step quit_command(ScriptRunner&, const ScriptCommand&) {
  return {Step::Kind::kQuit, {}};
}

const CommandDef kCommands[] = {
    {"run", "MS", "let MS milliseconds of simulated time pass", &run_command},
    {"until", "REGEX [MS]",
     "wait for the next debug-output line matching REGEX; fail after MS (default 10000)",
     &until_command},
    {"expect-log", "REGEX", "fail unless some debug-output line so far matches REGEX",
     &expect_log_command},
    {"quit", "", "end the script successfully here", &quit_command},
};

ArgKind kind_of(std::string_view placeholder) {
  if (placeholder == "MS") return ArgKind::kMillis;
  if (placeholder == "REGEX") return ArgKind::kRegex;
  return ArgKind::kText;
}

}  // namespace

std::span<const CommandDef> script_commands() { return kCommands; }

std::vector<ArgSlot> arg_slots(const CommandDef& def) {
  std::vector<ArgSlot> slots;
  std::string_view rest = def.args;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    if (word.empty()) continue;
    const bool optional = word.front() == '[' && word.back() == ']';
    if (optional) word = word.substr(1, word.size() - 2);
    slots.push_back({word, kind_of(word), optional});
  }
  return slots;
}

std::string script_commands_help() {
  std::size_t width = 0;
  for (const auto& c : kCommands) width = std::max(width, c.name.size() + 1 + c.args.size());
  std::string text = "Script commands (one a line; # starts a comment; \"quoted\" arguments may\n"
                     "hold spaces, \\\" and \\\\):\n";
  for (const auto& c : kCommands) {
    std::string left(c.name);
    if (!c.args.empty()) left += " " + std::string(c.args);
    text += "  " + left + std::string(width - left.size() + 2, ' ') + std::string(c.help) + "\n";
  }
  return text;
}

}  // namespace phonesim
