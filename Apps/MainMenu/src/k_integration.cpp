// The scene engine's host layer (see k_integration.h).

#include "Apps/MainMenu/inc/k_integration.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "UIFramework/inc/text_compose.h"
#include "UIFramework/inc/text_draw.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/Settings/setting_manager.h"
#include "base/panic.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/addr.h"

KHI_Font systemfont_12 = {{0, 12}, {0, -2}, {0, 13}};
KHI_Font systemfont_16 = {{0, 16}, {0, -2}, {0, 17}};
KHI_Font systemfont_20 = {{0, 20}, {0, -2}, {0, 21}};

UINT8* gpResource = nullptr;
UINT32 giResourceSize = 0;
UINT32 giOffset = 0;

UINT8 FontBitmap[kGlyphMaskBytes];
UINT8 FontBitmap_first[kGlyphMaskBytes];
UINT8 FontBitmap_second[kGlyphMaskBytes];
UINT8 FontBitmap_third[kGlyphMaskBytes];
UINT16 Native_Font_width = 0, Native_Font_height = 0;
UINT16 Font_current_width = 0, Font_current_height = 0;

namespace {

constexpr UNICHAR kThaiBase = 0x0E00;
constexpr UINT32 kNikhahitOffset = kNikhahit - kThaiBase;
constexpr UINT8 kNoCompleteChar = 255;

template <typename T>
T* Table(const fontRcd* font, INT32 offset) {
  return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(font) + static_cast<UINT32>(offset));
}

// Glyph g's entry of a table of `entry`-byte entries lies inside the record.
bool Within(const fontRcd* font, INT32 offset, UINT32 bytes) {
  return offset > 0 && static_cast<UINT32>(offset) + bytes <= font->fontSize;
}

// The glyph's strip in the scanline pointers: the strip of the map entry the look-up matched.
void ShowGlyphStrip(fontRcd* font) {
  if (!Within(font, font->offwidTbl, 3 * sizeof(INT16))) return;
  const INT16* cache = Table<const INT16>(font, font->offwidTbl);
  if (cache[1] == cache[2]) {
    TXTD_SetRowPointers(font);
  } else {
    TXTD_SetWCHARRowPointers(font, static_cast<UINT16>(cache[1]));
  }
}

void RaiseFinishedSize() {
  Native_Font_width = std::max(Native_Font_width, Font_current_width);
  Native_Font_height = std::max(Native_Font_height, Font_current_height);
}

void ClearWork() {
  std::memset(FontBitmap, 0, sizeof FontBitmap);
  std::memset(FontBitmap_first, 0, sizeof FontBitmap_first);
  std::memset(FontBitmap_second, 0, sizeof FontBitmap_second);
  std::memset(FontBitmap_third, 0, sizeof FontBitmap_third);
  Native_Font_width = Native_Font_height = 0;
  Font_current_width = Font_current_height = 0;
}

void GlyphMissing() {
  if (DBG_ON(KFLASH)) sprint("[TAT] ERROR : KHI_PrepareGlyph() - text isn't exist. \r\n");
}

// One Thai cell: up to three code points, drawn in layers and merged.
void PrepareThaiCell(fontRcd* font, const uint32* codes) {
  UNICHAR cell[4] = {};
  int n = 0;
  while (n < 3 && codes[n] != 0) {
    cell[n] = static_cast<UNICHAR>(codes[n]);
    ++n;
  }
  if (n >= 2) {
    // A prepared glyph for the cluster replaces one of its characters.
    const UINT8 index = Find_CompleteChar_Index(n - 1, cell[0], cell[1], cell[2], cell);
    if (index != kNoCompleteChar) {
      const UNICHAR prepared = static_cast<UNICHAR>(0x0E60 + index);
      if (n == 2) {
        if (cell[0] != 0) {
          cell[1] = prepared;
        } else {
          cell[0] = prepared;
          cell[1] = 0;
        }
      } else {
        if (cell[1] != 0) {
          cell[2] = prepared;
        } else {
          cell[1] = prepared;
          cell[2] = 0;
        }
      }
    }
  }
  std::memset(FontBitmap, 0, sizeof FontBitmap);
  Native_Font_width = Native_Font_height = 0;
  UINT8* layers[3] = {FontBitmap_first, FontBitmap_second, FontBitmap_third};
  UINT16 widths[3] = {};
  int used = 0;
  for (int i = 0; i < 3; ++i) {
    if (cell[i] == 0) continue;
    const UINT16 glyph = TXTD_GetUnicodeCharWidth(font, cell[i]);
    if (glyph == 0) {
      GlyphMissing();
      continue;
    }
    ShowGlyphStrip(font);
    KHI_makeBitmapFont(layers[used], font, glyph, 255, 0);
    widths[used] = Font_current_width;
    ++used;
    RaiseFinishedSize();
  }
  const UINT32 height = Native_Font_height;
  for (int l = 0; l < used; ++l) {
    if (widths[l] < Native_Font_width) {
      Font_current_height = static_cast<UINT16>(height);
      KHI_adjustFontWidth_RightAlign(layers[l], widths[l], Native_Font_width);
    }
  }
  // The whole finished mask takes part: a 20-pixel glyph fills far more than 400 bytes, and its
  // lower rows belong to it as much as the upper ones.
  const UINT32 bytes = std::min<UINT32>(UINT32(Native_Font_width) * height, kGlyphMaskBytes);
  for (UINT32 i = 0; i < bytes; ++i) {
    bool ink = false;
    for (int l = 0; l < used; ++l) ink = ink || layers[l][i] == 255;
    FontBitmap[i] = ink ? 255 : 0;
  }
}

}  // namespace

fontRcd* KHI_GlyphFont(const KHI_Font* font) {
  return font == &systemfont_12 || font == &systemfont_16 ? SS_18b : SS_20b;
}

void* KHI_MemAlloc(void*, int32 nSize) {
  return nSize > 0 ? std::malloc(static_cast<size_t>(nSize)) : nullptr;
}

void KHI_MemFree(void*, void* p) { std::free(p); }

void KHI_MemClr(uint8* dst, uint32 count) { std::memset(dst, 0, count); }

void KHI_MemCpy(uint8* dst, const uint8* src, uint32 count) { std::memcpy(dst, src, count); }

uint32 KHI_GetTimeMS(void*) { return NU_Retrieve_Clock(); }

void KHI_DbgPrint(const int8* pszText) {
  if (DBG_ON(KFLASH)) sprint("[TAT]KHI_DbgPrint: %s \r\n", reinterpret_cast<const char*>(pszText));
}

KResult KHI_LockFrameBuffer(void*, void**) { return KFAILURE; }
void KHI_UnlockFrameBuffer(void*) {}
KResult KHI_glLockContext(int32*) { return KSUCCESS; }
void KHI_glUnlockContext() {}
KResult KHI_PlaySound(void*, const int8*) { return KFAILURE; }

KHI_Font* KHI_LoadFont(void*, const int8* pFontName) {
  const char* name = reinterpret_cast<const char*>(pFontName);
  if (DBG_ON(KFLASH)) sprint("[TAT] KHI_LoadFont pFontName = %s\r\n", name);
  static const char* const k12[] = {"Eurostile-Spacious-9", "Eurostile-Norm-12",
                                    "Eurostile-Demi-12"};
  static const char* const k16[] = {"Eurostile-Demi-16", "Eurostile-Demi-17", "Eurostile-Demi-18"};
  for (const char* n : k12) {
    if (std::strcmp(n, name) == 0) return &systemfont_12;
  }
  for (const char* n : k16) {
    if (std::strcmp(n, name) == 0) return &systemfont_16;
  }
  return &systemfont_20;
}

void KHI_ReleaseFont(void*, KHI_Font*) {}

KResult KHI_GetGlyphMetrics(void*, KHI_Font* pFont, uint32* uCodePoint, KPoint* pAdvance) {
  fontRcd* font = KHI_GlyphFont(pFont);
  const UINT16 glyph = TXTD_GetUnicodeCharWidth(font, static_cast<UINT16>(*uCodePoint & 0xFFFF));
  INT32 pixels = 10;
  if (glyph != 0 && Within(font, font->ofwdTbl, (UINT32(glyph) + 1) * sizeof(ofswid))) {
    pixels = Table<const ofswid>(font, font->ofwdTbl)[glyph].wid;
  } else if (DBG_ON(KFLASH)) {
    sprint("[TAT] ERROR : KHI_GetGlyphMetrics() - text isn't exist. \r\n");
  }
  pAdvance->iX = pixels << 16;
  pAdvance->iY = 0;
  return KSUCCESS;
}

void KHI_makeBitmapFont(UINT8* lpTarget, fontRcd* font, UINT16 glyphindex, UINT8 lfcolor,
                        UINT8 lbcolor) {
  Font_current_width = Font_current_height = 0;
  if (!Within(font, font->locTbl, (UINT32(glyphindex) + 2) * sizeof(INT16)) ||
      !Within(font, font->rowTbl, UINT32(font->chHeight) * sizeof(UINT32)) ||
      !Within(font, font->grafMapTbl, sizeof(fontGrafMap))) {
    return;
  }
  const INT16* loc = Table<const INT16>(font, font->locTbl);
  const INT32 first = loc[glyphindex];
  const INT32 width = loc[glyphindex + 1] - first;
  const INT32 height = font->chHeight;
  if (width <= 0 || height <= 0 || UINT32(width * height) > kGlyphMaskBytes) return;
  const INT32 stride = Table<const fontGrafMap>(font, font->grafMapTbl)->pixBytes;
  const UINT32* rows = Table<const UINT32>(font, font->rowTbl);
  for (INT32 y = 0; y < height; ++y) {
    const UINT8* row = rows[y] != 0 ? U32_TO_PTR(const UINT8*, rows[y]) : nullptr;
    for (INT32 x = 0; x < width; ++x) {
      const INT32 column = first + x;
      const bool set = row != nullptr && column / 8 < stride &&
                       (row[column >> 3] & (0x80 >> (column & 7))) != 0;
      *lpTarget++ = set ? lfcolor : lbcolor;
    }
  }
  Font_current_width = static_cast<UINT16>(width);
  Font_current_height = static_cast<UINT16>(height);
}

void KHI_adjustFontWidth_RightAlign(UINT8* targetBitmap, UINT16 oldWidth, UINT16 adjustWidth) {
  const UINT32 height = Font_current_height;
  if (adjustWidth <= oldWidth || UINT32(adjustWidth) * height > kGlyphMaskBytes) return;
  const UINT16 pad = static_cast<UINT16>(adjustWidth - oldWidth);
  // From the last row up, so that no row is overwritten before it has moved.
  for (UINT32 y = height; y-- > 0;) {
    std::memmove(targetBitmap + y * adjustWidth + pad, targetBitmap + y * oldWidth, oldWidth);
    std::memset(targetBitmap + y * adjustWidth, 0, pad);
  }
}

KResult KHI_PrepareGlyph(void*, KHI_Font* pFont, uint32* uCodePoint, KPoint, void*,
                         int32* pbDirectDraw, uint32* piMaskWidth, uint32* piMaskHeight) {
  *pbDirectDraw = 0;
  fontRcd* font = KHI_GlyphFont(pFont);
  if (TheSetting.GetData(DATA_LANGUAGE) == LANGUAGE_THAI) {
    PrepareThaiCell(font, uCodePoint);
  } else {
    const UINT16 glyph = TXTD_GetUnicodeCharWidth(font, static_cast<UINT16>(*uCodePoint));
    if (glyph == 0) {
      GlyphMissing();
      *piMaskWidth = Native_Font_width;
      *piMaskHeight = Native_Font_height;
      return KSUCCESS;
    }
    ShowGlyphStrip(font);
    std::memset(FontBitmap, 0, sizeof FontBitmap);
    KHI_makeBitmapFont(FontBitmap, font, glyph, 255, 0);
    Native_Font_width = Font_current_width;
    Native_Font_height = Font_current_height;
  }
  *piMaskWidth = Native_Font_width;
  *piMaskHeight = Native_Font_height;
  return KSUCCESS;
}

KResult KHI_RasterizeGlyph(void*, uint8* pMask, KPoint* pMaskOffset) {
  const UINT32 bytes = std::min<UINT32>(UINT32(Native_Font_width) * Native_Font_height,
                                        kGlyphMaskBytes);
  std::memcpy(pMask, FontBitmap, bytes);
  pMaskOffset->iX = 1 << 16;
  pMaskOffset->iY = -(INT32(Native_Font_height) << 16);
  ClearWork();
  return KSUCCESS;
}

void* KHI_FOpen(void*, const int8*, uint32) {
  gpResource = TheBmpHolder.GetData(BIN_TAT_KAVELMENU);
  giResourceSize = SZ_TAT_KAVELMENU;
  return reinterpret_cast<void*>(1);
}

void KHI_FClose(void*, void*) {}

int32 KHI_FRead(void*, void*, uint8* pMem, int32 iLengthInBytes) {
  if (pMem == nullptr) return 1;
  if (gpResource == nullptr) {
    if (IsPanicMode()) AssertCStub("Apps\\TAT\\src\\k_integration", 671);
    return 0;
  }
  // Reads stop at the blob's end: a seek or a length from a damaged archive must not read the
  // resource image beyond it.
  if (iLengthInBytes <= 0 || giOffset >= giResourceSize) return 0;
  const UINT32 bytes = std::min<UINT32>(UINT32(iLengthInBytes), giResourceSize - giOffset);
  std::memcpy(pMem, gpResource + giOffset, bytes);
  return static_cast<int32>(bytes);
}

int32 KHI_FWrite(void*, void*, uint8*, int32) { return 0; }

void KHI_FSeek(void*, void*, int32 iOffset, uint32) { giOffset = static_cast<UINT32>(iOffset); }

uint32 KHI_FEOF(void*, void*) { return 0; }

int32 KHI_FTell(void*, void*) { return -1; }

KResult KHI_CollapseCompositeChars(void*, uint32* pChars, uint32*, int32 iNumChars,
                                   int32* iNumOutChars) {
  int32 n = iNumChars;
  bool changed = false;
  auto off = [](uint32 c) { return (c - kThaiBase) & 0x3FF; };
  for (int32 i = 1; i < n; ++i) {
    const uint32 lead = pChars[i - 1], cur = pChars[i];
    // A character already collapsed is no longer a Thai letter to combine with.
    const bool plainLead = (lead & kCollapsedBit) == 0;
    if (plainLead && IS_CompositeChar(static_cast<UNICHAR>(cur), static_cast<UNICHAR>(lead))) {
      uint32 code = kCollapsedBit | off(lead) | off(cur) << 10;
      int32 absorbed = 1;
      if (i + 1 < n) {
        const uint32 next = pChars[i + 1];
        if (IS_CompositeChar(static_cast<UNICHAR>(next), static_cast<UNICHAR>(cur))) {
          code |= off(next) << 20;
          absorbed = 2;
        } else if (IS_Consonant(static_cast<UNICHAR>(lead)) && next == kSaraAm) {
          code |= kNikhahitOffset << 20;
          pChars[i + 1] = kSaraAa;
        }
      }
      pChars[i - 1] = code;
      std::memmove(pChars + i, pChars + i + absorbed, sizeof(uint32) * size_t(n - i - absorbed));
      n -= absorbed;
      changed = true;
    } else if (plainLead && cur == kSaraAm && IS_Consonant(static_cast<UNICHAR>(lead))) {
      pChars[i - 1] = kCollapsedBit | off(lead) | kNikhahitOffset << 10;
      pChars[i] = kSaraAa;
      changed = true;
    }
  }
  if (!changed) return KFAILURE;
  *iNumOutChars = n;
  return KSUCCESS;
}

KResult KHI_DecodeCollapsedComposite(void*, uint32 codedChar, uint32* pOutChars) {
  if (codedChar & kCollapsedBit) {
    const uint32 third = (codedChar >> 20) & 0x3FF;
    pOutChars[0] = kThaiBase + (codedChar & 0x3FF);
    pOutChars[1] = kThaiBase + ((codedChar >> 10) & 0x3FF);
    pOutChars[2] = third != 0 ? kThaiBase + third : 0;
  } else {
    pOutChars[0] = codedChar;
    pOutChars[1] = 0;
    pOutChars[2] = 0;
  }
  pOutChars[3] = 0;
  return KSUCCESS;
}
