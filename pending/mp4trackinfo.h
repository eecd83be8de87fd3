// STAND-IN, replaced by the multimedia engine work. Delete mp4trackinfo.h and
// mp4trackinfo.cpp when it merges.
//
// The engine's track information of a parsed MP4 header, as far as the remote-file cache asks
// for it: how many tracks, and each one's handler type ('soun', 'vide', 'text', 'texu'). The
// stand-in walks the movie box it is given for each track's handler.

#pragma once

#include <vector>

#include "base/types.h"

class MP4TrackInfo {
 public:
  // `moov`: the movie box, from its size field on.
  void init(const UINT8* moov, UINT32 size);
  UINT32 getTrackCount() const { return static_cast<UINT32>(types_.size()); }
  UINT32 getMediaType(UINT32 index) const { return index < types_.size() ? types_[index] : 0; }

 private:
  std::vector<UINT32> types_;
};
