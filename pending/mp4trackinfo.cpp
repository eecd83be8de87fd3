// STAND-IN, replaced by the multimedia engine work. Delete this file when it merges.

#include "pending/mp4trackinfo.h"

namespace {
UINT32 Be32(const UINT8* p) { return static_cast<UINT32>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
constexpr UINT32 Tag(const char (&t)[5]) {
  return static_cast<UINT32>(t[0]) << 24 | t[1] << 16 | t[2] << 8 | static_cast<UINT32>(t[3]);
}

// The boxes inside [at, end): the handler of each 'trak' on the way 'trak' > 'mdia' > 'hdlr'.
void Walk(const UINT8* p, UINT32 at, UINT32 end, int depth, std::vector<UINT32>* types) {
  while (at + 8 <= end) {
    const UINT32 size = Be32(p + at), tag = Be32(p + at + 4);
    if (size < 8 || size > end - at) return;
    if (tag == Tag("trak") || tag == Tag("mdia")) {
      Walk(p, at + 8, at + size, depth + 1, types);
    } else if (tag == Tag("hdlr") && depth == 2 && size >= 20) {
      types->push_back(Be32(p + at + 16));  // version and flags, pre-defined, then the type
    }
    at += size;
  }
}
}  // namespace

void MP4TrackInfo::init(const UINT8* moov, UINT32 size) {
  types_.clear();
  if (moov == nullptr || size < 8) return;
  Walk(moov, 8, size < Be32(moov) ? size : Be32(moov), 0, &types_);
}
