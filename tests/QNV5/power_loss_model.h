// The model the power-loss tests judge a volume by: a tree of folders and files with their
// bytes, the operations of a workload and what each makes of the tree, and whether a volume
// after a cut shows one operation wholly done or wholly absent.

#pragma once

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "QNV5/API/qnv5_types.h"
#include "fat_fixture.h"

namespace qnv5test::power {

struct Node {
  bool dir = false;
  std::string data;
  bool operator==(const Node& o) const { return dir == o.dir && data == o.data; }
};
using Tree = std::map<std::u16string, Node>;

enum Kind { kMkdir, kRmdir, kCreate, kWrite, kTruncate, kRename, kUnlink };

struct Op {
  Kind kind;
  std::u16string path, to;
  t_uint32 offset = 0;  // write: where; truncate: the new size
  std::string data;
};

inline std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7 + static_cast<size_t>(seed) * 13) % 61);
  return s;
}

inline Op mkdir(std::u16string p) { return {kMkdir, std::move(p), u"", 0, ""}; }
inline Op rmdir(std::u16string p) { return {kRmdir, std::move(p), u"", 0, ""}; }
inline Op create(std::u16string p) { return {kCreate, std::move(p), u"", 0, ""}; }
inline Op write(std::u16string p, t_uint32 at, std::string d) { return {kWrite, std::move(p), u"", at, std::move(d)}; }
inline Op truncate(std::u16string p, t_uint32 size) { return {kTruncate, std::move(p), u"", size, ""}; }
inline Op rename(std::u16string p, std::u16string to) { return {kRename, std::move(p), std::move(to), 0, ""}; }
inline Op unlink(std::u16string p) { return {kUnlink, std::move(p), u"", 0, ""}; }

// The tree after an operation, as the model says.
inline Tree apply(Tree t, const Op& op) {
  switch (op.kind) {
    case kMkdir: t[op.path] = {true, ""}; break;
    case kRmdir:
    case kUnlink: t.erase(op.path); break;
    case kCreate: t[op.path] = {false, ""}; break;
    case kWrite: {
      std::string& d = t[op.path].data;
      if (d.size() < op.offset + op.data.size()) d.resize(op.offset + op.data.size(), '\0');
      d.replace(op.offset, op.data.size(), op.data);
      break;
    }
    case kTruncate: t[op.path].data.resize(op.offset, '\0'); break;
    case kRename: {
      Tree out;
      for (auto& [path, node] : t) {
        if (path == op.to) continue;  // replaced
        if (path == op.path || path.rfind(op.path + u"/", 0) == 0) {
          out[op.to + path.substr(op.path.size())] = node;
        } else {
          out[path] = node;
        }
      }
      return out;
    }
  }
  return t;
}

// Whether the volume shows the state before or after the operation that was cut short. A write
// cut short may leave the new size or the old, and what it wrote or zero-filled may be missing
// (data reaches the medium at the file's close); the bytes in front of it stay.
inline bool wholly_before_or_after(const Tree& actual, const Tree& before, const Tree& after, const Op& op) {
  if (actual == before || actual == after) return true;
  if (op.kind != kWrite) return false;
  Tree a = actual, b = before;
  const auto got = a.find(op.path), had = b.find(op.path);
  const auto wanted = after.find(op.path);
  if (got == a.end() || had == b.end()) return false;
  const std::string& g = got->second.data;
  const std::string& h = had->second.data;
  if (g.size() != h.size() && g.size() != wanted->second.data.size()) return false;
  const size_t kept = std::min<size_t>(op.offset, h.size());
  if (g.compare(0, kept, h, 0, kept) != 0) return false;
  const size_t end = op.offset + op.data.size();
  if (end < h.size() && g.compare(end, std::string::npos, h, end, std::string::npos) != 0) return false;
  a.erase(op.path);
  b.erase(op.path);
  return a == b;
}

inline std::string describe(const Tree& t) {
  std::ostringstream o;
  for (const auto& [path, node] : t) {
    o << "  " << qnv5test::narrow(path) << (node.dir ? "/" : "") << " " << node.data.size() << "\n";
  }
  return o.str();
}

// fsck.fat's report without anything to say: its version line and its summary line only.
inline bool fsck_clean(const std::string& report, int status) {
  if (status != 0) return false;
  int lines = 0;
  for (char c : report) lines += c == '\n';
  return lines <= 2;
}

}  // namespace qnv5test::power
