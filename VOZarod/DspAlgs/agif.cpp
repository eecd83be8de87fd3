// The animated-GIF parser and the WBMP decoder.

#include "VOZarod/DspAlgs/agif.h"

#include <cstdint>
#include <cstring>

#include "SysUtil/byte_stream.h"
#include "base/DBGUTL/debug.h"
#include "platform/nucleus/nucleus.h"

namespace {

// The parser's state: one file at a time.
UINT8* m_pRawData = nullptr;
UINT32 m_nCurrOffset = 0;
UINT32 m_nDataSize = 0;
UINT32 m_nGlobalCTSize = 0;

constexpr UINT32 kHeaderSize = 13;  // signature, version, logical screen descriptor
constexpr UINT16 kMaxWidth = 1600, kMaxHeight = 1200;

// 3 * 2^(n+1) bytes for a table-size field n.
UINT32 TableSize(UINT8 packed) { return 3u << ((packed & 0x07) + 1); }

bool SignatureOk() {
  if (m_nDataSize >= 6 && (std::memcmp(m_pRawData, "GIF87a", 6) == 0 ||
                           std::memcmp(m_pRawData, "GIF89a", 6) == 0)) {
    return true;
  }
  DBG_LINE(KCOMMON, "[AGIF] It's neither GIF87a nor GIF89a");
  return false;
}

void SetState(UINT8* data, UINT32 size) {
  m_pRawData = data;
  m_nDataSize = size;
  m_nCurrOffset = 0;
  m_nGlobalCTSize = 0;
}

GIFBlockTypes BlockType(UINT32 at) {
  if (at >= m_nDataSize) return BLOCK_UNKNOWN;
  switch (m_pRawData[at]) {
    case 0x2C: return BLOCK_IMAGE;
    case 0x3B: return BLOCK_TRAILER;
    case 0x21:
      if (at + 1 >= m_nDataSize) return BLOCK_UNKNOWN;
      switch (m_pRawData[at + 1]) {
        case 0xFF: return BLOCK_APPEXT;
        case 0xFE: return BLOCK_COMMEXT;
        case 0xF9: return BLOCK_CONTROLEXT;
        case 0x01: return BLOCK_PLAINTEXT;
        default: return BLOCK_UNKNOWN;
      }
    default: return BLOCK_UNKNOWN;
  }
}

// A sub-block chain's length from `at`: each length byte plus its data, and the terminator.
// A chain that runs out of data answers a length reaching past the end, so its skip fails.
INT32 ChainLen(UINT32 at) {
  const UINT32 start = at;
  while (at < m_nDataSize) {
    const UINT8 n = m_pRawData[at];
    at += 1u + n;
    if (n == 0) return static_cast<INT32>(at - start);
  }
  return static_cast<INT32>(m_nDataSize - start + 1);
}

INT32 GetNextBlockLen(UINT32 at) {
  switch (BlockType(at)) {
    case BLOCK_APPEXT: return 14 + ChainLen(at + 14);
    case BLOCK_COMMEXT: return 2 + ChainLen(at + 2);
    case BLOCK_CONTROLEXT: return 8;
    case BLOCK_PLAINTEXT: return 15 + ChainLen(at + 15);
    case BLOCK_IMAGE: {
      if (at + 10 > m_nDataSize) return static_cast<INT32>(m_nDataSize - at + 1);
      const UINT8 packed = m_pRawData[at + 9];
      const UINT32 lct = (packed & 0x80) ? TableSize(packed) : 0;
      return static_cast<INT32>(11 + lct) + ChainLen(at + 11 + lct);
    }
    case BLOCK_TRAILER: return 1;
    default: return -1;
  }
}

bool SkipBlock() {
  const INT32 len = GetNextBlockLen(m_nCurrOffset);
  if (len <= 0 || UINT64{m_nCurrOffset} + static_cast<UINT32>(len) > m_nDataSize) return false;
  m_nCurrOffset += static_cast<UINT32>(len);
  return true;
}

bool SkipNextGraphicBlock() {
  for (;;) {
    switch (BlockType(m_nCurrOffset)) {
      case BLOCK_APPEXT:
      case BLOCK_COMMEXT:
        if (!SkipBlock()) return false;
        break;
      case BLOCK_IMAGE:
      case BLOCK_PLAINTEXT: return SkipBlock();
      case BLOCK_CONTROLEXT:
        if (!SkipBlock()) return false;
        for (;;) {
          const GIFBlockTypes t = BlockType(m_nCurrOffset);
          if (t == BLOCK_IMAGE || t == BLOCK_PLAINTEXT) return SkipBlock();
          if (t == BLOCK_TRAILER || t == BLOCK_UNKNOWN) return false;
          if (!SkipBlock()) return false;
        }
      default: return false;
    }
  }
}

UINT16 CountGraphics() {
  m_nCurrOffset = kHeaderSize + m_nGlobalCTSize;
  UINT16 n = 0;
  while (SkipNextGraphicBlock() && n < 0xFFFF) ++n;
  return n;
}

// ---- LZW ----

// The next byte of the frame's sub-block chain into the work record; false when the data is
// used up (the chain's end or the file's).
bool NextByte(TGIFLZW* z, UINT32* at, UINT32 end, UINT8* out) {
  if (z->navail_bytes <= 0) {
    if (*at >= end) return false;
    const UINT8 n = m_pRawData[(*at)++];
    if (n == 0 || *at + n > end) return false;
    std::memcpy(z->byte_buff, m_pRawData + *at, n);
    *at += n;
    z->navail_bytes = n;
    z->pbytes = z->byte_buff;
  }
  *out = *z->pbytes++;
  --z->navail_bytes;
  return true;
}

// The next code, least significant bit first; -1 when the data runs out.
int NextCode(TGIFLZW* z, UINT32* at, UINT32 end) {
  UINT32 code = 0;
  for (UINT16 i = 0; i < z->curr_size; ++i) {
    if (z->nbits_left == 0) {
      if (!NextByte(z, at, end, &z->b1)) return -1;
      z->nbits_left = 8;
    }
    code |= static_cast<UINT32>((z->b1 >> (8 - z->nbits_left)) & 1) << i;
    --z->nbits_left;
  }
  return static_cast<int>(code);
}

// Decodes the frame's data (minimum code size at `at`, sub-blocks up to `end`) into the
// index buffer, rows in interlaced order where the frame says so.
void lzw_decoder(UINT8* work, UINT8* indexes, UINT32 at, UINT32 end, UINT16 width,
                 UINT16 height, bool interlaced) {
  if (at >= m_nDataSize) return;
  const UINT8 min_size = m_pRawData[at++];
  if (min_size < 2 || min_size > 9) return;
  TGIFLZW* z = reinterpret_cast<TGIFLZW*>(work);
  UINT8* line = work + sizeof(TGIFLZW);
  UINT16* order = reinterpret_cast<UINT16*>(line + width + (width & 1));
  // Row order: every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
  UINT32 rows = 0;
  if (interlaced) {
    static const UINT16 kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p) {
      for (UINT32 r = kStart[p]; r < height; r += kStep[p]) order[rows++] = static_cast<UINT16>(r);
    }
  } else {
    for (UINT32 r = 0; r < height; ++r) order[rows++] = static_cast<UINT16>(r);
  }

  z->navail_bytes = 0;
  z->nbits_left = 0;
  z->b1 = 0;
  z->pbytes = z->byte_buff;
  std::memset(z->prefix, 0, sizeof z->prefix);
  std::memset(z->suffix, 0, sizeof z->suffix);
  const UINT16 first_size = static_cast<UINT16>(min_size + 1);
  z->clear = static_cast<UINT16>(1u << min_size);
  z->ending = static_cast<UINT16>(z->clear + 1);
  z->newcodes = static_cast<UINT16>(z->clear + 2);
  z->curr_size = first_size;
  z->slot = z->newcodes;
  z->top_slot = static_cast<UINT16>(1u << first_size);

  UINT32 row = 0, x = 0;
  bool done = false;
  auto emit = [&](UINT8 pixel) {
    line[x++] = pixel;
    if (x == width) {
      if (order[row] < height) std::memcpy(indexes + UINT32{order[row]} * width, line, width);
      x = 0;
      if (++row == rows) done = true;
    }
  };

  int prev = -1;
  UINT8 first = 0;
  while (!done) {
    int c = NextCode(z, &at, end);
    if (c < 0 || c == z->ending) break;
    if (c == z->clear) {
      z->curr_size = first_size;
      z->slot = z->newcodes;
      z->top_slot = static_cast<UINT16>(1u << first_size);
      do {
        c = NextCode(z, &at, end);
      } while (c == z->clear);
      if (c < 0 || c == z->ending) break;
      if (c >= z->slot) c = 0;  // not yet defined
      first = static_cast<UINT8>(c);
      prev = c;
      emit(first);
      continue;
    }
    // Only the next free slot may stand for "previous string + its first character"; a code
    // beyond it is damage, and the frame stops there.
    if (c > z->slot || prev < 0) break;
    UINT32 sp = 0;
    int code = c;
    if (c == z->slot) {
      z->stack[sp++] = first;
      code = prev;
    }
    while (code >= z->newcodes && sp < sizeof z->stack) {
      z->stack[sp++] = z->suffix[code];
      code = z->prefix[code];
    }
    if (sp >= sizeof z->stack) break;
    z->stack[sp++] = static_cast<UINT8>(code);
    first = static_cast<UINT8>(code);
    if (z->slot < z->top_slot) {
      z->suffix[z->slot] = first;
      z->prefix[z->slot] = static_cast<UINT16>(prev);
      ++z->slot;
    }
    if (z->slot >= z->top_slot && z->curr_size < 12) {
      ++z->curr_size;
      z->top_slot = static_cast<UINT16>(z->top_slot << 1);
    }
    prev = c;
    while (sp > 0 && !done) emit(z->stack[--sp]);
  }
}

// Extracts the graphic at the current offset.
UINT32 GetNextGraphicBlock(TAGIFHeader* h, UINT8* gif_out, UINT8* indexes) {
  TGIFFrame& f = h->m_GIFFrame;
  TGIFFrame& prev = h->m_PrevGIFFrame;
  prev.m_nframeX = f.m_nframeX;
  prev.m_nframeY = f.m_nframeY;
  prev.m_nframeWidth = f.m_nframeWidth;
  prev.m_nframeHeight = f.m_nframeHeight;
  prev.m_nDisposal = f.m_nDisposal;
  f.m_nDisposal = 0;

  GIFBlockTypes t = BlockType(m_nCurrOffset);
  while (t == BLOCK_APPEXT || t == BLOCK_COMMEXT) {
    if (!SkipBlock()) return 0;
    t = BlockType(m_nCurrOffset);
  }
  if (t == BLOCK_TRAILER || t == BLOCK_UNKNOWN) return 0;
  const UINT32 start = m_nCurrOffset;
  INT32 first_len = GetNextBlockLen(start);
  if (first_len <= 0) return 0;
  UINT32 running = static_cast<UINT32>(first_len);

  if (t == BLOCK_CONTROLEXT) {
    if (start + 8 > m_nDataSize) return 0;
    const UINT8 packed = m_pRawData[start + 3];
    f.m_nDelay = bytes::Le16(m_pRawData + start + 4);
    f.m_nDisposal = static_cast<UINT16>((packed >> 2) & 0x07);
    f.m_bTransParentFlag = (packed & 1) ? TRUE : FALSE;
    f.m_nTransParentIndex = m_pRawData[start + 6];
    if (!SkipBlock()) return 0;
    for (;;) {
      t = BlockType(m_nCurrOffset);
      if (t == BLOCK_TRAILER || t == BLOCK_UNKNOWN) return 0;
      const INT32 len = GetNextBlockLen(m_nCurrOffset);
      if (len <= 0) return 0;
      running += static_cast<UINT32>(len);
      if (t == BLOCK_IMAGE || t == BLOCK_PLAINTEXT) break;
      if (!SkipBlock()) return 0;
    }
  } else {
    f.m_nDelay = 0;
  }

  const UINT32 desc = m_nCurrOffset;
  if (t == BLOCK_IMAGE) {
    if (desc + 11 > m_nDataSize) return 0;
    f.m_nframeX = bytes::Le16(m_pRawData + desc + 1);
    f.m_nframeY = bytes::Le16(m_pRawData + desc + 3);
    f.m_nframeWidth = bytes::Le16(m_pRawData + desc + 5);
    f.m_nframeHeight = bytes::Le16(m_pRawData + desc + 7);
    const UINT8 packed = m_pRawData[desc + 9];
    f.m_bLocalColorTableFlag = (packed & 0x80) ? TRUE : FALSE;
    f.m_bInterlaceFlag = (packed & 0x40) ? TRUE : FALSE;
    if (UINT32{f.m_nframeWidth} * f.m_nframeHeight == 0 || f.m_nframeWidth > kMaxWidth ||
        f.m_nframeHeight > kMaxHeight) {
      DBG_LINE(KCOMMON, "[AGIF] Parsing ERROR : GIF Image frame Size is zero or big !! (%d X %d)",
               f.m_nframeWidth, f.m_nframeHeight);
      return 0;
    }
    f.m_nLocalColorTableOffset = desc + 10;
    if (f.m_bLocalColorTableFlag) {
      const UINT32 size = TableSize(packed);
      if (size > sizeof f.m_localPallette) {
        DBG_LINE(KCOMMON,
                 "[AGIF] ERROR : Image Local Color Table size is big(%u). parsing is impossible.",
                 size);
        return 0;
      }
      if (desc + 10 + size > m_nDataSize) return 0;
      std::memcpy(f.m_localPallette, m_pRawData + desc + 10, size);
      f.m_localPalletteSize = static_cast<UINT16>(size);
      f.m_nLZWDataOffset = desc + 10 + size;
    } else {
      f.m_localPalletteSize = 0;
      f.m_nLZWDataOffset = desc + 10;
    }

    // The end of the image data: a sub-block reaching the file's last byte ends the walk two
    // bytes before the end.
    UINT32 at = f.m_nLZWDataOffset + 1;
    UINT32 end = at;
    while (at < m_nDataSize) {
      const UINT8 n = m_pRawData[at];
      if (n == 0) {
        end = at + 1;
        break;
      }
      if (at + 1u + n >= m_nDataSize - 1) {
        end = m_nDataSize >= 2 ? m_nDataSize - 2 : 0;
        break;
      }
      at += 1u + n;
      end = at;
    }
    if (end > m_nDataSize) end = m_nDataSize;

    std::memset(indexes, 0, UINT32{f.m_nframeWidth} * f.m_nframeHeight);
    // The work record holds a pointer: it starts at the first 8-byte boundary.
    UINT8* work = gif_out + ((8 - (reinterpret_cast<uintptr_t>(gif_out) & 7)) & 7);
    lzw_decoder(work, indexes, f.m_nLZWDataOffset, end, f.m_nframeWidth, f.m_nframeHeight,
                f.m_bInterlaceFlag != FALSE);
  }
  if (!SkipBlock()) return 0;

  // The one-frame GIF: the file's header and global table, this graphic's blocks, a trailer.
  const UINT32 head = kHeaderSize + m_nGlobalCTSize;
  if (head > m_nDataSize || start + running > m_nDataSize) return 0;
  std::memmove(gif_out, m_pRawData, head);
  std::memmove(gif_out + head, m_pRawData + start, running);
  gif_out[head + running] = 0x3B;
  f.m_ngifSize = head + running + 1;
  return f.m_ngifSize;
}

}  // namespace

UINT32 AGIF_WorkAreaSize(UINT16 frameWidth, UINT16 frameHeight) {
  return static_cast<UINT32>(sizeof(TGIFLZW)) + 7 + frameWidth + 1 + 2u * (frameHeight + 4u);
}

UINT16 AGIF_Parsing(UINT8* pImageData, UINT32 aImageSize, TAGIFHeader* pHeader) {
  if (aImageSize > AGIF_MAX_FILE_SIZE) {
    DBG_LINE(KCOMMON, "[AGIF] Image filesize is big !! [filesize=%u]", aImageSize);
    return 0;
  }
  const UNSIGNED started = NU_Retrieve_Clock();
  pHeader->m_nWidth = pHeader->m_nHeight = 0;
  pHeader->m_nFrameTotalNum = 0;
  SetState(pImageData, aImageSize);
  if (!SignatureOk() || aImageSize < kHeaderSize) return 0;
  const UINT8 packed = m_pRawData[10];
  if (packed & 0x80) m_nGlobalCTSize = TableSize(packed);
  const UINT16 frames = CountGraphics();
  pHeader->m_nWidth = bytes::Le16(m_pRawData + 6);
  pHeader->m_nHeight = bytes::Le16(m_pRawData + 8);
  pHeader->m_nFrameTotalNum = frames;
  pHeader->m_bGBColorTableFlag = (packed & 0x80) ? TRUE : FALSE;
  pHeader->m_nGBColorTableOffset = kHeaderSize;
  pHeader->m_nBGColorIndex = m_pRawData[11];
  CountGraphics();
  DBG_LINE(KCOMMON, "[AGIF] %dx%d, FN:%dFrames, [eTimes:%lums]", pHeader->m_nWidth,
           pHeader->m_nHeight, frames, static_cast<unsigned long>(NU_Retrieve_Clock() - started));
  return frames;
}

UINT32 GetGifFrameinAGif(UINT16 aFrameNum, UINT8* pSrcAGifBuffer, UINT8* pDstGifBuffer,
                         UINT8* pDstRGBIndexBuffer, UINT32 aImageSize, TAGIFHeader* pHeader) {
  SetState(pSrcAGifBuffer, aImageSize);
  if (!SignatureOk() || aImageSize < kHeaderSize) return 0;
  const UINT8 packed = m_pRawData[10];
  if (packed & 0x80) {
    const UINT32 size = TableSize(packed);
    if (size > sizeof pHeader->m_globalPallette) {
      DBG_LINE(KCOMMON,
               "[AGIF] ERROR : Image Global Table size is big(%u). parsing is impossible.", size);
      return 0;
    }
    if (kHeaderSize + size > m_nDataSize) return 0;
    m_nGlobalCTSize = size;
    pHeader->m_globalPalletteSize = static_cast<UINT16>(size);
    pHeader->m_nGBColorTableOffset = kHeaderSize;
    std::memcpy(pHeader->m_globalPallette, m_pRawData + kHeaderSize, size);
  } else {
    pHeader->m_globalPalletteSize = 0;
    pHeader->m_nGBColorTableOffset = 0;
  }
  pHeader->m_nWidth = bytes::Le16(m_pRawData + 6);
  pHeader->m_nHeight = bytes::Le16(m_pRawData + 8);
  pHeader->m_nBGColorIndex = m_pRawData[11];
  if (UINT32{pHeader->m_nWidth} * pHeader->m_nHeight == 0 || pHeader->m_nWidth > kMaxWidth ||
      pHeader->m_nHeight > kMaxHeight) {
    DBG_LINE(KCOMMON, "[AGIF] Parsing ERROR : GIF Image Global Size is zero or big. (%d X %d)",
             pHeader->m_nWidth, pHeader->m_nHeight);
    return 0;
  }
  m_nCurrOffset = kHeaderSize + m_nGlobalCTSize;
  for (UINT16 n = 1; n < aFrameNum; ++n) {
    if (!SkipNextGraphicBlock()) return 0;
  }
  if (GetNextGraphicBlock(pHeader, pDstGifBuffer, pDstRGBIndexBuffer) == 0) return 0;
  pHeader->m_nWidth = bytes::Le16(m_pRawData + 6);
  pHeader->m_nHeight = bytes::Le16(m_pRawData + 8);
  return pHeader->m_GIFFrame.m_ngifSize;
}

// ---- WBMP ----

namespace {

// A multi-byte integer, 7 bits a byte, most significant group first. At most five bytes (32
// bits) and never past `end`; false when it does not end in time.
bool ReadMultiByte(const UINT8* data, UINT32* at, UINT32 end, UINT32* value) {
  *value = 0;
  for (int i = 0; i < 5; ++i) {
    if (*at >= end) return false;
    const UINT8 b = data[(*at)++];
    *value = (*value << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

// The header's four integers; false when it does not fit in `size` bytes.
bool WBMP_ReadHeader(const UINT8* data, UINT32 size, WBMP_HEADER* h, UINT32* header_len) {
  UINT32 at = 0;
  if (!ReadMultiByte(data, &at, size, &h->type) || !ReadMultiByte(data, &at, size, &h->flags) ||
      !ReadMultiByte(data, &at, size, &h->width) || !ReadMultiByte(data, &at, size, &h->height)) {
    return false;
  }
  *header_len = at;
  return true;
}

// The largest header the four integers can make.
constexpr UINT32 kWbmpMaxHeader = 20;

}  // namespace

void WBMP_GetImageSize(UINT8* data, UINT16* pWidth, UINT16* pHeight) {
  WBMP_HEADER h{};
  UINT32 len = 0;
  if (!WBMP_ReadHeader(data, kWbmpMaxHeader, &h, &len)) {
    *pWidth = *pHeight = 0;
    return;
  }
  *pWidth = static_cast<UINT16>(h.width & 0xFFFE);
  *pHeight = static_cast<UINT16>(h.height);
}

UINT8 WBMP_Decode(UINT8* pSrcData, UINT16* pDstData, UINT32 aDataSize, UINT16* pDecodedWidth,
                  UINT16* pDecodedHeight) {
  *pDecodedWidth = *pDecodedHeight = 0;
  WBMP_HEADER h{};
  UINT32 len = 0;
  if (!WBMP_ReadHeader(pSrcData, aDataSize, &h, &len) || len >= aDataSize || h.width > kMaxWidth ||
      h.height > kMaxHeight || h.width * h.height == 0) {
    return 1;
  }
  const UINT32 w = h.width, hgt = h.height;
  const UINT32 per_line = (w + 7) / 8;
  if (aDataSize - len < per_line * hgt) {
    DBG_LINE(KCOMMON, "[WBMP] WBMP Decoding Fail. (Broken File)");
    return 1;
  }
  const UINT8* src = pSrcData + len;
  for (UINT32 y = 0; y < hgt; ++y) {
    UINT16* out = pDstData + y * w;
    for (UINT32 x = 0; x < w; ++x) {
      const UINT8 bits = src[y * per_line + x / 8];
      out[x] = (bits & (0x80 >> (x % 8))) ? 0xEB7F : 0x107F;
    }
  }
  UINT32 shown = w;
  if (w & 1) {
    // Pairs of pixels share their chroma: the last one of an odd line is dropped.
    shown = w - 1;
    for (UINT32 y = 1; y < hgt; ++y) std::memmove(pDstData + y * shown, pDstData + y * w, shown * 2);
  }
  *pDecodedWidth = static_cast<UINT16>(shown);
  *pDecodedHeight = static_cast<UINT16>(hgt);
  return 0;
}
