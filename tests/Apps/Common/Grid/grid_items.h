// Items and pictures for the grid's tests. Pictures are made as the thumbnail generator makes
// them (one heap block each); the ones made here are counted while they live, so a test sees
// exactly which the grid freed.

#pragma once

#include <cstring>
#include <set>
#include <string>

#include "Apps/Common/inc/grid_model.h"

namespace grid_test {

inline std::set<const void*>& Tracked() {
  static std::set<const void*> live;
  return live;
}
inline int& LivePictures() {
  static int live = 0;
  return live;
}

// A w x h picture filled with one RGB565 colour.
inline image* Picture(INT32 w, INT32 h, UINT16 colour) {
  auto* block = new UINT8[sizeof(image) + size_t(w) * h * 2];
  auto* p = reinterpret_cast<image*>(block);
  std::memset(p, 0, sizeof(image));
  p->imWidth = w;
  p->imHeight = h;
  p->imBytes = w * 2;
  p->imBits = 16;
  p->imPlanes = 1;
  auto* pixels = reinterpret_cast<UINT16*>(block + sizeof(image));
  for (INT32 i = 0; i < w * h; ++i) pixels[i] = colour;
  Tracked().insert(block);
  ++LivePictures();
  return p;
}
inline void FreePicture(image* p) { FreeGridPicture(p); }

// A path the grid may own.
inline UNICHAR* Path(const char16_t* text) {
  const std::u16string s(text);
  auto* p = new UNICHAR[s.size() + 1];
  std::memcpy(p, s.c_str(), (s.size() + 1) * sizeof(UNICHAR));
  return p;
}

// An item with a 70 x 50 thumbnail and an 86 x 68 focus picture when asked.
inline CGridItem* Item(UNICHAR* path, UINT32 type, bool picture = false, bool focus = false) {
  auto* item = new CGridItem{};
  item->mImagePath = path;
  item->mGridItemType = type;
  if (picture) {
    item->mThumbnail = Picture(70, 50, 0x07E0);
    item->mIsHeapImage = true;
  }
  if (focus) {
    item->mFocusThumbnail = Picture(86, 68, 0x001F);
    item->mIsHeapFocusImage = true;
  }
  return item;
}

}  // namespace grid_test
