// The scenario-script parser.

#include "sim/script_parser.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/port/simtime.h"
#include "sim/script_commands.h"

namespace phonesim {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (is_blank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Finds the command whose name (one or more words) the line starts with; the longest name
// wins, so "card insert" and a future "card" can live side by side.
const CommandDef* match_command(const std::vector<std::string>& words, std::size_t* name_words) {
  const CommandDef* best = nullptr;
  std::size_t best_words = 0;
  for (const CommandDef& def : script_commands()) {
    std::vector<std::string> name;
    if (!split_script_line(def.name, &name, nullptr)) continue;
    if (name.size() <= best_words || name.size() > words.size()) continue;
    if (std::equal(name.begin(), name.end(), words.begin())) {
      best = &def;
      best_words = name.size();
    }
  }
  *name_words = best_words;
  return best;
}

// Milliseconds: plain decimal digits, small enough that the nanosecond count fits.
bool parse_millis(const std::string& s, uint64_t* out) {
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX / sim::kMilli - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *out = v;
  return true;
}

// A mask: "0x" and one to eight hexadecimal digits.
bool parse_mask(const std::string& s, uint32_t* out) {
  if (s.size() < 3 || s.size() > 10 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
  uint32_t v = 0;
  for (std::size_t i = 2; i < s.size(); ++i) {
    const char c = s[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    else return false;
    v = v << 4 | digit;
  }
  *out = v;
  return true;
}

// A number: decimal digits, or "0x" and hexadecimal digits; at most `max`.
bool parse_number(const std::string& s, uint32_t max, uint32_t* out) {
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    return s.size() <= 10 && parse_mask(s, out) && *out <= max;
  }
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > max) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// Bytes: pairs of hexadecimal digits, "01" or "0aff".
bool parse_hex_bytes(const std::string& s, std::vector<uint8_t>* out) {
  if (s.empty() || s.size() % 2 != 0) return false;
  out->clear();
  for (std::size_t i = 0; i < s.size(); i += 2) {
    uint32_t byte = 0;
    if (!parse_mask("0x" + s.substr(i, 2), &byte)) return false;
    out->push_back(static_cast<uint8_t>(byte));
  }
  return true;
}

bool convert_arg(const ArgSlot& slot, std::string text, ScriptArg* out, std::string* error) {
  out->text = std::move(text);
  switch (slot.kind) {
    case ArgKind::kMillis:
      if (!parse_millis(out->text, &out->millis)) {
        *error = "bad number '" + out->text + "' for " + std::string(slot.placeholder) +
                 " (milliseconds expected)";
        return false;
      }
      return true;
    case ArgKind::kRegex:
      try {
        out->regex = std::regex(out->text, std::regex::ECMAScript);
      } catch (const std::regex_error& e) {
        *error = "bad regex \"" + out->text + "\": " + e.what();
        return false;
      }
      return true;
    case ArgKind::kMask:
      if (!parse_mask(out->text, &out->word)) {
        *error = "bad mask '" + out->text + "' for " + std::string(slot.placeholder) +
                 " (hexadecimal word expected, e.g. 0x04000801)";
        return false;
      }
      return true;
    case ArgKind::kPad: {
      unsigned pad = 0;
      if (!parse_pad(out->text, &pad)) {
        *error = "bad pad '" + out->text + "' for " + std::string(slot.placeholder) +
                 " (0..8 or nw left sw up centre down ne right se)";
        return false;
      }
      out->word = pad;
      return true;
    }
    case ArgKind::kAction:
      if (!parse_action(out->text, &out->word)) {
        *error = "bad action '" + out->text + "' (press or release)";
        return false;
      }
      return true;
    case ArgKind::kMain:
    case ArgKind::kSub: {
      const bool main = slot.kind == ArgKind::kMain;
      if (!parse_number(out->text, main ? UINT32_MAX : UINT8_MAX, &out->word)) {
        *error = "bad number '" + out->text + "' for " + std::string(slot.placeholder) +
                 (main ? " (0 to 0xFFFFFFFF)" : " (0 to 255)");
        return false;
      }
      return true;
    }
    case ArgKind::kHex:
      if (!parse_hex_bytes(out->text, &out->bytes)) {
        *error = "bad bytes '" + out->text + "' for " + std::string(slot.placeholder) +
                 " (pairs of hexadecimal digits, e.g. 01 or 0aff)";
        return false;
      }
      return true;
    case ArgKind::kText:
      return true;
  }
  return true;
}

std::string usage(const CommandDef& def) {
  std::string u(def.name);
  if (!def.args.empty()) u += " " + std::string(def.args);
  return u;
}

// Parses one non-blank line into `out`; false with the reason otherwise.
bool parse_line(std::vector<std::string> words, ScriptCommand* out, std::string* error) {
  std::size_t name_words = 0;
  const CommandDef* def = match_command(words, &name_words);
  if (def == nullptr) {
    *error = "unknown command '" + words[0] + "'";
    return false;
  }
  const std::vector<ArgSlot> slots = arg_slots(*def);
  std::size_t required = 0;
  for (const ArgSlot& s : slots) required += s.optional ? 0 : 1;
  const std::size_t given = words.size() - name_words;
  const bool open_ended = !slots.empty() && slots.back().repeated;
  if (given < required || (given > slots.size() && !open_ended)) {
    *error = "wrong number of arguments (usage: " + usage(*def) + ")";
    return false;
  }
  out->def = def;
  out->args.resize(given);
  for (std::size_t i = 0; i < given; ++i) {
    const ArgSlot& slot = slots[std::min(i, slots.size() - 1)];
    if (!convert_arg(slot, std::move(words[name_words + i]), &out->args[i], error)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool split_script_line(std::string_view line, std::vector<std::string>* words,
                       std::string* error) {
  words->clear();
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (true) {
    while (i < n && (is_blank(line[i]) || line[i] == '\r')) ++i;
    if (i == n || line[i] == '#') return true;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        const char c = line[i];
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        if (c == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word += line[i + 1];
          i += 2;
        } else {
          word += c;
          ++i;
        }
      }
      if (!closed) {
        if (error) *error = "unterminated quote";
        return false;
      }
      if (i < n && !is_blank(line[i]) && line[i] != '\r') {
        if (error) *error = "text right after a closing quote";
        return false;
      }
    } else {
      while (i < n && !is_blank(line[i]) && line[i] != '\r') {
        if (line[i] == '"') {
          if (error) *error = "quote inside an unquoted argument";
          return false;
        }
        word += line[i++];
      }
    }
    words->push_back(std::move(word));
  }
}

bool parse_script(std::string_view text, const std::string& file, Script* out,
                  std::vector<std::string>* errors) {
  out->commands.clear();
  errors->clear();
  unsigned number = 0;
  while (!text.empty() || number == 0) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;

    std::vector<std::string> words;
    std::string error;
    ScriptCommand command;
    if (split_script_line(line, &words, &error)) {
      if (words.empty()) continue;
      if (parse_line(std::move(words), &command, &error)) {
        command.file = file;
        command.line = number;
        command.source = std::string(trim(line));
        out->commands.push_back(std::move(command));
        continue;
      }
    }
    errors->push_back(file + ":" + std::to_string(number) + ": " + error);
  }
  return errors->empty();
}

bool load_script(const std::string& path, Script* out, std::vector<std::string>* errors) {
  // Plain read(2) rather than a stream: a stream reads a directory as an empty script, which
  // would then pass. Pipes are fine, so a script may come from a process substitution.
  std::string text;
  int err = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
  } else {
    char buf[4096];
    while (true) {
      const ssize_t got = ::read(fd, buf, sizeof buf);
      if (got > 0) {
        text.append(buf, static_cast<std::size_t>(got));
      } else if (got == 0) {
        break;
      } else if (errno != EINTR) {
        err = errno;
        break;
      }
    }
    ::close(fd);
  }
  if (err != 0) {
    errors->assign({"phonesim: cannot read script " + path + ": " + std::strerror(err)});
    return false;
  }
  return parse_script(text, path, out, errors);
}

}  // namespace phonesim
