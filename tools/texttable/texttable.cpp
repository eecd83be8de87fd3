// texttable: compiles the authored user-interface texts (assets/text/*.txt) into the firmware's
// text table.
//
//   texttable IDS_HEADER TABLE_SOURCE INPUT...
//
// IDS_HEADER gets one enumeration per text group (its ids with their values and the group's
// LEND_ value) and the group's first table slot; TABLE_SOURCE gets `language`, the 6 x 681
// pointers to NUL-terminated UTF-8 texts, column after column. The inputs are read in the
// order given; their groups must tile the table from slot 0 without gaps.
//
// A mistake in a text file stops the build with "file:line: reason": the checks are those a
// translator can get wrong without noticing on a desktop (broken UTF-8, a forgotten column, a
// lost "%d", decomposed Vietnamese marks that the phone's fonts cannot stack).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 6;
constexpr int kSlots = 681;
const char* const kColumnTags[kColumns] = {"en", "zh", "id", "ms", "vi", "th"};
constexpr int kVietnamese = 4;

struct Entry {
  std::string id;
  int value = 0;
  int line = 0;
  bool has_texts = false;
  std::string text[kColumns];
};

struct Group {
  std::string name;
  int first = 0;
  int slots = 0;
  std::vector<Entry> entries;
};

std::vector<std::string> g_errors;

void fail(const std::string& where, const std::string& what) { g_errors.push_back(where + ": " + what); }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Decoded code points
// go to `out` when given.
bool decode_utf8(const std::string& s, std::vector<unsigned>* out) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return false;
    if (i + extra >= s.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static const unsigned kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (out) out->push_back(cp);
    i += extra + 1;
  }
  return true;
}

// The printf conversions a text carries, in order ("%s", "%d", ...); "%%" is not one.
std::vector<std::string> placeholders(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (s[i + 1] == '%') { ++i; continue; }
    size_t j = i + 1;
    while (j < s.size() && std::string("0123456789.-+ #l").find(s[j]) != std::string::npos) ++j;
    if (j < s.size() && std::string("sdiuxXcS").find(s[j]) != std::string::npos) {
      out.push_back(s.substr(i, j - i + 1));
      i = j;
    }
  }
  return out;
}

bool unquote(const std::string& body, std::string* out) {
  if (body.size() < 2 || body.front() != '"' || body.back() != '"') return false;
  out->clear();
  for (size_t i = 1; i + 1 < body.size(); ++i) {
    char c = body[i];
    if (c == '"') return false;
    if (c == '\\') {
      if (i + 2 >= body.size()) return false;
      const char e = body[++i];
      if (e == 'n') c = '\n';
      else if (e == '"' || e == '\\') c = e;
      else return false;
    }
    out->push_back(c);
  }
  return true;
}

bool parse_file(const std::string& path, Group* group) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fail(path, "cannot read");
    return false;
  }
  std::string line;
  int n = 0;
  Entry* current = nullptr;
  int next_column = 0;
  while (std::getline(in, line)) {
    ++n;
    const std::string where = path + ":" + std::to_string(n);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] == '#') continue;
    if (line.compare(0, 6, "group ") == 0) {
      std::istringstream ss(line.substr(6));
      if (!(ss >> group->name >> group->first >> group->slots)) fail(where, "expected: group NAME FIRST SLOTS");
      continue;
    }
    if (start == 0) {  // "ID VALUE"
      std::istringstream ss(line);
      Entry e;
      e.line = n;
      if (!(ss >> e.id >> e.value)) {
        fail(where, "expected: ID VALUE");
        continue;
      }
      group->entries.push_back(e);
      current = &group->entries.back();
      next_column = 0;
      continue;
    }
    // "  TAG "text""
    if (!current) {
      fail(where, "a text before any id");
      continue;
    }
    const std::string tag = line.substr(start, 2);
    if (next_column >= kColumns || tag != kColumnTags[next_column]) {
      fail(where, std::string("expected the '") + (next_column < kColumns ? kColumnTags[next_column] : "?") +
                      "' column of " + current->id);
      continue;
    }
    std::string text;
    if (!unquote(line.substr(start + 3), &text)) {
      fail(where, "a text is one double-quoted string (escapes \\n \\\" \\\\)");
      continue;
    }
    current->text[next_column++] = text;
    current->has_texts = true;
  }
  return true;
}

void check_group(const std::string& path, const Group& g, std::set<std::string>* names) {
  if (g.name.empty() || g.slots <= 0) {
    fail(path, "no 'group' line");
    return;
  }
  std::set<int> values;
  bool has_end = false;
  for (const Entry& e : g.entries) {
    const std::string where = path + ":" + std::to_string(e.line);
    if (!names->insert(e.id).second) fail(where, e.id + " is named twice");
    if (e.value < 0 || e.value >= g.slots) fail(where, e.id + "'s value lies outside the group");
    if (!values.insert(e.value).second) fail(where, "value " + std::to_string(e.value) + " is used twice");
    const bool is_end = e.id.compare(0, 5, "LEND_") == 0;
    if (is_end) {
      has_end = true;
      if (e.value != g.slots - 1) fail(where, e.id + " must be the group's last value");
      if (e.has_texts) fail(where, e.id + " holds the empty text in every column");
      continue;
    }
    std::vector<unsigned> cps;
    for (int c = 0; c < kColumns; ++c) {
      cps.clear();
      if (!decode_utf8(e.text[c], &cps)) fail(where, e.id + " (" + kColumnTags[c] + ") is not valid UTF-8");
      if (!e.text[0].empty() && e.text[c].empty())
        fail(where, e.id + " has no " + kColumnTags[c] + " text");
      if (placeholders(e.text[c]) != placeholders(e.text[0]))
        fail(where, e.id + " (" + kColumnTags[c] + ") does not carry English's placeholders");
      if (c == kVietnamese)
        for (unsigned cp : cps)
          if (cp >= 0x300 && cp <= 0x36F)
            fail(where, e.id + " (vi) has a combining mark: write the precomposed letter (NFC)");
    }
  }
  if (!has_end) fail(path, g.name + " has no LEND_ value");
}

std::string c_literal(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') { out += '\\'; out += c; }
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out + "\"";
}

bool write_if_changed(const std::string& path, const std::string& content) {
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream old;
    old << in.rdbuf();
    if (in && old.str() == content) return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: texttable IDS_HEADER TABLE_SOURCE INPUT...\n");
    return 2;
  }
  std::vector<Group> groups;
  std::set<std::string> names;
  int next_slot = 0;
  for (int i = 3; i < argc; ++i) {
    Group g;
    parse_file(argv[i], &g);
    check_group(argv[i], g, &names);
    if (g.first != next_slot)
      fail(argv[i], g.name + " starts at slot " + std::to_string(g.first) + ", the table continues at " +
                        std::to_string(next_slot));
    next_slot = g.first + g.slots;
    groups.push_back(g);
  }
  if (next_slot != kSlots) fail("texttable", "the groups fill " + std::to_string(next_slot) + " slots, not 681");
  if (!g_errors.empty()) {
    for (const std::string& e : g_errors) std::fprintf(stderr, "texttable: %s\n", e.c_str());
    return 1;
  }

  std::string h =
      "// Generated by tools/texttable from assets/text: the text groups and their ids.\n"
      "#pragma once\n\n"
      "inline constexpr int TEXT_TABLE_COLUMNS = 6;\n"
      "inline constexpr int TEXT_TABLE_SLOTS = 681;\n";
  for (const Group& g : groups) {
    h += "\nenum " + g.name + " {\n";
    for (const Entry& e : g.entries) h += "  " + e.id + " = " + std::to_string(e.value) + ",\n";
    h += "};\ninline constexpr int " + g.name + "_FIRST_SLOT = " + std::to_string(g.first) + ";\n";
  }

  std::vector<std::string> table(kColumns * kSlots);
  for (const Group& g : groups)
    for (const Entry& e : g.entries)
      for (int c = 0; c < kColumns; ++c) table[c * kSlots + g.first + e.value] = e.text[c];
  std::string s =
      "// Generated by tools/texttable from assets/text: the six columns of the text table, one\n"
      "// after the other (column c, slot s at c * 681 + s).\n\n"
      "extern const char* const language[6 * 681];\n"
      "const char* const language[6 * 681] = {\n";
  for (int i = 0; i < kColumns * kSlots; ++i) {
    if (i % kSlots == 0) s += "    // " + std::string(kColumnTags[i / kSlots]) + "\n";
    s += "    " + c_literal(table[i]) + ",\n";
  }
  s += "};\n";
  if (!write_if_changed(argv[1], h) || !write_if_changed(argv[2], s)) {
    std::fprintf(stderr, "texttable: cannot write the outputs\n");
    return 1;
  }
  return 0;
}
