// The Exif header writers and bounded readers, and the thumbnail walk over them.

#include "BRISVEL/camera/Exif22.h"

#include <cstring>

#include "base/DBGUTL/debug.h"
#include "SysUtil/byte_stream.h"
#include "SysUtil/jpeg_markers.h"

namespace {

bool KnownOrder(EXIF22_BYTE_ORDER o) { return o == EXIF22_LITTLE_ENDIAN || o == EXIF22_BIG_ENDIAN; }

// A 2- or 4-byte field at dest + *cur, which moves past it.
void PutBytes(UINT8* dest, UINT64* cur, UINT32 value, int n, EXIF22_BYTE_ORDER order) {
  UINT8* at = dest + *cur;
  const bool le = order == EXIF22_LITTLE_ENDIAN;
  if (n == 2) {
    le ? bytes::PutLe16(at, value) : bytes::PutBe16(at, value);
  } else {
    le ? bytes::PutLe32(at, value) : bytes::PutBe32(at, value);
  }
  *cur += n;
}

// A 2- or 4-byte field at src as a number, or false when it runs past end.
bool GetBytes(const UINT8* src, const UINT8* end, int n, EXIF22_BYTE_ORDER order, UINT32* value) {
  if (src == nullptr || end == nullptr || src > end || end - src < n) return false;
  const bool le = order == EXIF22_LITTLE_ENDIAN;
  *value = n == 2 ? (le ? bytes::Le16(src) : bytes::Be16(src)) : (le ? bytes::Le32(src) : bytes::Be32(src));
  return true;
}

EXIF22_BYTE_ORDER ReadOrder(EXIF22_BYTE_ORDER o) { return o == EXIF22_LITTLE_ENDIAN ? o : EXIF22_BIG_ENDIAN; }

// The width and height of a JPEG stream's first frame header, within [p, end).
bool JpegFrameSize(const UINT8* p, const UINT8* end, UINT16* w, UINT16* h) {
  UINT32 at = 0;
  return end > p && FindJpegFrame(p, static_cast<UINT32>(end - p), &at, w, h);
}

}  // namespace

// ---- Writers ----

void putExifShort(UINT8* ptrbDest, UINT64* ptru64CurIdx, UINT16 u16Val, EXIF22_BYTE_ORDER enumByteOrder) {
  if (KnownOrder(enumByteOrder)) PutBytes(ptrbDest, ptru64CurIdx, u16Val, 2, enumByteOrder);
}

void putExifLong(UINT8* ptrbDest, UINT64* ptru64CurIdx, UINT32 u32Val, EXIF22_BYTE_ORDER enumByteOrder) {
  if (KnownOrder(enumByteOrder)) PutBytes(ptrbDest, ptru64CurIdx, u32Val, 4, enumByteOrder);
}

void putExifSLong(UINT8* ptrbDest, UINT64* ptru64CurIdx, INT32 i32Val, EXIF22_BYTE_ORDER enumByteOrder) {
  putExifLong(ptrbDest, ptru64CurIdx, static_cast<UINT32>(i32Val), enumByteOrder);
}

void putExifRational(UINT8* ptrbDest, UINT64* ptru64CurIdx, UINT32 u32Numerator, UINT32 u32Denominator,
                     EXIF22_BYTE_ORDER enumByteOrder) {
  if (!KnownOrder(enumByteOrder)) return;
  putExifLong(ptrbDest, ptru64CurIdx, u32Numerator, enumByteOrder);
  putExifLong(ptrbDest, ptru64CurIdx, u32Denominator, enumByteOrder);
}

void putExifSRational(UINT8* ptrbDest, UINT64* ptru64CurIdx, INT32 i32Numerator, INT32 i32Denominator,
                      EXIF22_BYTE_ORDER enumByteOrder) {
  putExifRational(ptrbDest, ptru64CurIdx, static_cast<UINT32>(i32Numerator), static_cast<UINT32>(i32Denominator),
                  enumByteOrder);
}

void putExifASCII(UINT8* ptrbDest, UINT64* ptru64CurIdx, const char* sVal) {
  const size_t n = std::strlen(sVal);
  std::memcpy(ptrbDest + *ptru64CurIdx, sVal, n + 1);
  *ptru64CurIdx += n;
}

void putExifBlock(UINT8* ptrbDest, UINT64* ptru64CurIdx, const UINT8* ptrbSrc, UINT32 u32SrcSize) {
  if (u32SrcSize != 0) std::memmove(ptrbDest + *ptru64CurIdx, ptrbSrc, u32SrcSize);
  *ptru64CurIdx += u32SrcSize;
}

void PutSOI(UINT8* ptrbDest, UINT64* ptru64CurIdx) {
  ptrbDest[*ptru64CurIdx] = 0xFF;
  ptrbDest[*ptru64CurIdx + 1] = 0xD8;
  *ptru64CurIdx += 2;
}

void PutAPP1Header(UINT8* ptrbDest, UINT64* ptru64CurIdx) {
  static const UINT8 kHeader[10] = {0xFF, 0xE1, 0x00, 0x00, 'E', 'x', 'i', 'f', 0x00, 0x00};
  putExifBlock(ptrbDest, ptru64CurIdx, kHeader, sizeof kHeader);
}

void PutAPP1TIFFHeader(UINT8* ptrbDest, UINT64* ptru64CurIdx, UINT32 u320IFDoffset, EXIF22_BYTE_ORDER enumByteOrder) {
  const EXIF22_BYTE_ORDER order = ReadOrder(enumByteOrder);
  const UINT8 mark = order == EXIF22_LITTLE_ENDIAN ? 'I' : 'M';
  ptrbDest[*ptru64CurIdx] = mark;
  ptrbDest[*ptru64CurIdx + 1] = mark;
  *ptru64CurIdx += 2;
  putExifShort(ptrbDest, ptru64CurIdx, 42, order);
  putExifLong(ptrbDest, ptru64CurIdx, u320IFDoffset, order);
}

void PutAPP1NumOfAttr(UINT8* ptrbDest, UINT64* ptru64CurIdx, UINT16 u16Num, EXIF22_BYTE_ORDER enumByteOrder) {
  putExifShort(ptrbDest, ptru64CurIdx, u16Num, enumByteOrder);
}

void PutAPP1Attribute(UINT8* ptrbDest, UINT64* ptru64CurIdx, EXIF_ATTRIBUTE structExifAttr,
                      EXIF22_BYTE_ORDER enumByteOrder) {
  if (!KnownOrder(enumByteOrder)) return;
  putExifShort(ptrbDest, ptru64CurIdx, structExifAttr.tag, enumByteOrder);
  putExifShort(ptrbDest, ptru64CurIdx, structExifAttr.type, enumByteOrder);
  putExifLong(ptrbDest, ptru64CurIdx, structExifAttr.count, enumByteOrder);
  putExifLong(ptrbDest, ptru64CurIdx, structExifAttr.offset, enumByteOrder);
}

void PutAPP1Length(UINT16 u16Length, UINT8* ptrbDest, EXIF22_BYTE_ORDER enumByteOrder) {
  UINT64 at = 4;
  PutBytes(ptrbDest, &at, u16Length, 2, ReadOrder(enumByteOrder));
}

UINT32 CalculateAttrOffset(UINT8 bNumOfAttr, UINT8 bIdxOfThis, UINT32 u32PrevAttrValOffset) {
  return u32PrevAttrValOffset + static_cast<UINT32>(bNumOfAttr - bIdxOfThis) * 12;
}

// ---- Readers ----

const UINT8* ReadSOI(const UINT8* ptrbSrc, const UINT8* ptrbEnd) {
  UINT32 v = 0;
  if (!GetBytes(ptrbSrc, ptrbEnd, 2, EXIF22_BIG_ENDIAN, &v) || v != 0xFFD8) {
    DBG_LINE(KCAM, "[exif] SOI Error");
    return nullptr;
  }
  return ptrbSrc + 2;
}

const UINT8* ReadAPP1Header(const UINT8* ptrbSrc, const UINT8* ptrbEnd, UINT16* ptru16App1Length,
                            char sIdentifier[5]) {
  UINT32 marker = 0, length = 0;
  if (!GetBytes(ptrbSrc, ptrbEnd, 2, EXIF22_BIG_ENDIAN, &marker) || marker != 0xFFE1 ||
      !GetBytes(ptrbSrc + 2, ptrbEnd, 2, EXIF22_BIG_ENDIAN, &length) || ptrbEnd - ptrbSrc < 10) {
    DBG_LINE(KCAM, "[exif]APP1 Marker Error!");
    return nullptr;
  }
  *ptru16App1Length = static_cast<UINT16>(length);
  std::memcpy(sIdentifier, ptrbSrc + 4, 5);
  return ptrbSrc + 10;
}

const UINT8* ReadAPP1TIFFHeader(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER* ptrenumByteOrder,
                                UINT32* ptru320IFDoffset) {
  if (ptrbSrc == nullptr || ptrbSrc > ptrbEnd || ptrbEnd - ptrbSrc < 8) return nullptr;
  EXIF22_BYTE_ORDER order;
  if (ptrbSrc[0] == 'I' && ptrbSrc[1] == 'I') {
    order = EXIF22_LITTLE_ENDIAN;
  } else if (ptrbSrc[0] == 'M' && ptrbSrc[1] == 'M') {
    order = EXIF22_BIG_ENDIAN;
  } else {
    DBG_LINE(KCAM, "[exif]Endian Format Read Fail!...Exit Program!");
    return nullptr;
  }
  UINT32 magic = 0;
  GetBytes(ptrbSrc + 2, ptrbEnd, 2, order, &magic);
  if (magic != 42) {
    DBG_LINE(KCAM, "[exif]TIFF Header Error in APP1!");
    return nullptr;
  }
  *ptrenumByteOrder = order;
  GetBytes(ptrbSrc + 4, ptrbEnd, 4, order, ptru320IFDoffset);
  return ptrbSrc + 8;
}

const UINT8* ReadAPP1NumOfAttr(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                               UINT16* ptru16Num) {
  return ReadExifShort(ptrbSrc, ptrbEnd, enumByteOrder, ptru16Num);
}

const UINT8* ReadExifShort(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                           UINT16* ptru16Val) {
  UINT32 v = 0;
  if (!GetBytes(ptrbSrc, ptrbEnd, 2, ReadOrder(enumByteOrder), &v)) return nullptr;
  *ptru16Val = static_cast<UINT16>(v);
  return ptrbSrc + 2;
}

const UINT8* ReadExifLong(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                          UINT32* ptru32Val) {
  if (!GetBytes(ptrbSrc, ptrbEnd, 4, ReadOrder(enumByteOrder), ptru32Val)) return nullptr;
  return ptrbSrc + 4;
}

const UINT8* ReadExifSLong(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                           INT32* ptri32Val) {
  UINT32 v = 0;
  const UINT8* next = ReadExifLong(ptrbSrc, ptrbEnd, enumByteOrder, &v);
  if (next != nullptr) *ptri32Val = static_cast<INT32>(v);
  return next;
}

const UINT8* ReadExifRational(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                              RATIONAL* ptrVal) {
  RATIONAL r{};
  const UINT8* p = ReadExifLong(ptrbSrc, ptrbEnd, enumByteOrder, &r.u32Numerator);
  p = ReadExifLong(p, ptrbEnd, enumByteOrder, &r.u32Denominator);
  if (p != nullptr) *ptrVal = r;
  return p;
}

const UINT8* ReadExifSRational(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                               SRATIONAL* ptrVal) {
  RATIONAL r{};
  const UINT8* p = ReadExifRational(ptrbSrc, ptrbEnd, enumByteOrder, &r);
  if (p != nullptr) *ptrVal = {static_cast<INT32>(r.u32Numerator), static_cast<INT32>(r.u32Denominator)};
  return p;
}

const UINT8* ReadExifBlock(const UINT8* ptrbSrc, const UINT8* ptrbEnd, UINT8* ptrbDest, UINT32 u32BlkSize) {
  if (ptrbSrc == nullptr || ptrbSrc > ptrbEnd || static_cast<UINT64>(ptrbEnd - ptrbSrc) < u32BlkSize) return nullptr;
  if (u32BlkSize != 0) std::memcpy(ptrbDest, ptrbSrc, u32BlkSize);
  return ptrbSrc + u32BlkSize;
}

const UINT8* ReadAPP1Attribute(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                               EXIF_ATTRIBUTE* ptrstructExifAttr) {
  EXIF_ATTRIBUTE a = *ptrstructExifAttr;
  const UINT8* p = ReadExifShort(ptrbSrc, ptrbEnd, enumByteOrder, &a.tag);
  p = ReadExifShort(p, ptrbEnd, enumByteOrder, &a.type);
  p = ReadExifLong(p, ptrbEnd, enumByteOrder, &a.count);
  p = ReadExifLong(p, ptrbEnd, enumByteOrder, &a.offset);
  if (p != nullptr) *ptrstructExifAttr = a;
  return p;
}

const UINT8* ReadOneExifAttrValue(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                                  UINT16* pTag, UINT16* pType, UINT32* pCount, UINT32* pVal) {
  EXIF_ATTRIBUTE a{};
  const UINT8* next = ReadAPP1Attribute(ptrbSrc, ptrbEnd, enumByteOrder, &a);
  if (next == nullptr) return nullptr;
  *pTag = a.tag;
  *pType = a.type;
  *pCount = a.count;
  if (a.tag == TIFF60_JPEGInterchangeFormat_TAG || a.tag == TIFF60_JPEGInterchangeFormatLength_TAG) *pVal = a.offset;
  return next;
}

void ExifAttribProc(const EXIF_ATTRIBUTE* pAttrib, UINT32* u32ThumbPtr, UINT32* u32ThumbSize) {
  if (pAttrib->tag == TIFF60_JPEGInterchangeFormat_TAG) *u32ThumbPtr = pAttrib->value;
  if (pAttrib->tag == TIFF60_JPEGInterchangeFormatLength_TAG) *u32ThumbSize = pAttrib->value;
}

UINT8 fnGetThumbnailJPEG(const UINT8* aFile, UINT32 aFileSize, const UINT8** aThumb, UINT32* aThumbSize) {
  if (aFile == nullptr || aThumb == nullptr || aThumbSize == nullptr) return 0;
  const UINT8* fileEnd = aFile + aFileSize;
  const UINT8* p = ReadSOI(aFile, fileEnd);
  UINT16 app1Length = 0;
  char id[5] = {};
  p = ReadAPP1Header(p, fileEnd, &app1Length, id);
  if (p == nullptr || std::memcmp(id, "Exif", 5) != 0) return 0;
  // Nothing of the walk may leave the APP1 segment (its length counts from file offset 4).
  if (app1Length < 8 || static_cast<UINT32>(app1Length) + 4 > aFileSize) return 0;
  const UINT8* end = aFile + 4 + app1Length;
  const UINT8* base = p;
  EXIF22_BYTE_ORDER order = EXIF22_LITTLE_ENDIAN;
  UINT32 ifd0 = 0;
  p = ReadAPP1TIFFHeader(p, end, &order, &ifd0);
  if (p == nullptr || ifd0 < 8 || ifd0 >= static_cast<UINT32>(end - base)) return 0;
  p = base + ifd0;
  UINT16 n = 0;
  p = ReadAPP1NumOfAttr(p, end, order, &n);
  if (p == nullptr || static_cast<UINT64>(end - p) < UINT64{n} * 12) return 0;
  p += size_t{n} * 12;
  UINT32 ifd1 = 0;
  p = ReadExifLong(p, end, order, &ifd1);
  if (p == nullptr || ifd1 == 0 || ifd1 >= app1Length || ifd1 >= static_cast<UINT32>(end - base)) {
    DBG_LINE(KCAM, "[exif] No Thumbnail info");
    return 0;
  }
  p = ReadExifShort(base + ifd1, end, order, &n);
  UINT32 offset = 0, length = 0;
  for (UINT16 i = 0; p != nullptr && i < n; ++i) {
    EXIF_ATTRIBUTE a{};
    p = ReadOneExifAttrValue(p, end, order, &a.tag, &a.type, &a.count, &a.value);
    if (p != nullptr) ExifAttribProc(&a, &offset, &length);
  }
  if (length == 0 || length >= aFileSize || offset >= static_cast<UINT32>(end - base) ||
      length > static_cast<UINT32>(end - base) - offset) {
    return 0;
  }
  const UINT8* thumb = base + offset;
  if (thumb[0] != 0xFF || length < 2 || thumb[1] != 0xD8) {
    DBG_LINE(KCAM, "[exif]There are no Thumbnail data");
    return 0;
  }
  UINT16 w = 0, h = 0;
  if (!JpegFrameSize(thumb, thumb + length, &w, &h) || w == 0 || h == 0 || w > 1600 || h > 1200) {
    DBG_LINE(KCAM, "[exif]Thumbnail image size is error [%dX%d]", w, h);
    return 0;
  }
  *aThumb = thumb;
  *aThumbSize = length;
  return 1;
}
