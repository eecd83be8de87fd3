// The resource image: every picture, the user-interface fonts, the short sounds and the main
// menu's archive, in one image on the flash that the paged window shows. The generated index
// IMAGE_INDEX (image_index.h) gives each item's offset; the holder turns an offset into an
// address, and GetBmpImage hands a picture to the graphics toolkit.
//
// The image is read-only, so what the holder hands out stays valid after its locks are given
// back.

#pragma once

#include "base/critical_section.h"
#include "base/smart_ptr.h"
#include "base/types.h"
#include "image_index.h"
#include "platform/grafix/grafix.h"

class CBmpHolder {
 public:
  CBmpHolder() = default;
  CBmpHolder(const CBmpHolder&) = delete;
  CBmpHolder& operator=(const CBmpHolder&) = delete;

  void Create(UINT32 baseAddr);
  // The item at an offset of the index. Offsets are trusted: only the index of the image that
  // was built names them.
  UINT8* GetData(UINT32 offset);
  const char* GetMagic();

  UINT32 m_BaseAddr = 0;
  SmartPtr<CCriticalSection> mpCS;
};

extern CBmpHolder TheBmpHolder;

// The tag at the image's start: a firmware runs only with the image of its own build.
inline constexpr char kResourceImageTag[] = "2007-06-08-11:03";

// Start-up: maps the image into the paged window, checks its tag, makes it read-only and sets
// the fonts.
void LoadVirtualImage();

// A picture of the image; its palette is null (pictures are true-colour). A record of
// impossible size (an image of another build, a damaged one) is an assertion.
bool GetBmpImage(IMAGE_INDEX offset, image** picture, palData** palette);

// The fonts the windows draw with.
extern fontRcd* SS_16b;
extern fontRcd* SS_16d;
extern fontRcd* SS_18b;
extern fontRcd* SS_18d;
extern fontRcd* SS_20b;
extern fontRcd* SS_20d;
extern fontRcd* SS_24b;
extern fontRcd* SS_24d;
