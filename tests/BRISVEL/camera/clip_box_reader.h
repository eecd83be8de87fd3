// A reader of ISO media boxes written for the tests from the box layout alone (not from the
// writer): it walks a buffer into a tree, checks that every child lies inside its parent and
// that the children fill it exactly, and reads big-endian fields.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cliptest {

struct Box {
  std::string type;
  size_t at = 0, size = 0;  // where the box starts in the buffer, its whole size
  std::vector<Box> kids;
  const Box* find(const std::string& path) const {  // "trak/mdia/minf"
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (const Box& k : kids) {
      if (k.type != head) continue;
      if (slash == std::string::npos) return &k;
      if (const Box* b = k.find(path.substr(slash + 1))) return b;
    }
    return nullptr;
  }
};

inline uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
inline uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

inline bool IsContainer(const std::string& t) {
  return t == "moov" || t == "trak" || t == "mdia" || t == "minf" || t == "stbl" || t == "dinf";
}

// Reads the boxes of [from, to) into `out`; false (with `why`) when sizes do not nest.
inline bool ReadBoxes(const uint8_t* data, size_t from, size_t to, std::vector<Box>& out,
                      std::string& why) {
  size_t at = from;
  while (at < to) {
    if (to - at < 8) return why = "a box head past its parent's end", false;
    Box b;
    b.at = at;
    b.size = Be32(data + at);
    b.type.assign(reinterpret_cast<const char*>(data + at + 4), 4);
    if (b.size < 8 || b.size > to - at) return why = b.type + " does not fit its parent", false;
    if (IsContainer(b.type) && !ReadBoxes(data, at + 8, at + b.size, b.kids, why)) return false;
    out.push_back(std::move(b));
    at += out.back().size;
  }
  return true;
}

// The table of a full box with a count word after version and flags: its entries.
inline std::vector<std::vector<uint32_t>> Table(const uint8_t* data, const Box& b, int columns,
                                                size_t skip = 0) {
  std::vector<std::vector<uint32_t>> rows;
  const uint8_t* p = data + b.at + 12 + skip;
  const uint32_t n = Be32(p);
  p += 4;
  for (uint32_t i = 0; i < n && p + 4 * columns <= data + b.at + b.size; ++i) {
    std::vector<uint32_t> row;
    for (int c = 0; c < columns; ++c, p += 4) row.push_back(Be32(p));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace cliptest
