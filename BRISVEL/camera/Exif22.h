// Byte-level writers and readers of the Exif APP1 header that every camera picture carries:
// the start of image, the APP1 segment with "Exif\0\0", the TIFF header with its byte order,
// IFDs of 12-byte entries and their typed values. The writers lay a header out in the caller's
// buffer through a cursor; the readers walk one back and find the embedded thumbnail.
//
// The writers trust the caller's buffer (the capture builds a fixed layout in its own area).
// The readers work on files from anywhere: each takes the end of the bytes it may read and
// returns nullptr rather than read past it, so a cut or lying header only means "no thumbnail".

#pragma once

#include "base/base/types.h"

enum EXIF22_BYTE_ORDER : UINT8 { EXIF22_LITTLE_ENDIAN = 0, EXIF22_BIG_ENDIAN = 1 };

enum TIFF60_TAG_VALUE_TYPE : UINT16 {
  EXIF_BYTE = 1,
  EXIF_ASCII = 2,
  EXIF_SHORT = 3,
  EXIF_LONG = 4,
  EXIF_RATIONAL = 5,
  EXIF_UNDEFINED = 7,
  EXIF_SLONG = 9,
  EXIF_SRATIONAL = 10,
};

enum EXIF22_IFD_TYPE : UINT8 { IFD_0 = 0, IFD_EXIF = 1, IFD_GPS = 2, IFD_INTEROPERABILITY = 3, IFD_1 = 4 };

// The tags the camera writes or the thumbnail walk reads.
inline constexpr UINT16 TIFF60_Compression_TAG = 0x0103;
inline constexpr UINT16 TIFF60_Make_TAG = 0x010F;
inline constexpr UINT16 TIFF60_Model_TAG = 0x0110;
inline constexpr UINT16 TIFF60_XResolution_TAG = 0x011A;
inline constexpr UINT16 TIFF60_YResolution_TAG = 0x011B;
inline constexpr UINT16 TIFF60_ResolutionUnit_TAG = 0x0128;
inline constexpr UINT16 TIFF60_Software_TAG = 0x0131;
inline constexpr UINT16 TIFF60_JPEGInterchangeFormat_TAG = 0x0201;
inline constexpr UINT16 TIFF60_JPEGInterchangeFormatLength_TAG = 0x0202;
inline constexpr UINT16 TIFF60_YCbCrPositioning_TAG = 0x0213;
inline constexpr UINT16 TIFF60_Copyright_TAG = 0x8298;
inline constexpr UINT16 TIFFEx_ExifIFDPointer_TAG = 0x8769;
inline constexpr UINT16 EXIF22_ExifVersion_TAG = 0x9000;
inline constexpr UINT16 EXIF22_ColorSpace_TAG = 0xA001;
inline constexpr UINT16 EXIF22_PixelXDimension_TAG = 0xA002;
inline constexpr UINT16 EXIF22_PixelYDimension_TAG = 0xA003;

// One IFD entry. `offset` is the entry's 4-byte value field (the value itself when it fits);
// `value` is what the thumbnail walk fetched for tags 513 and 514.
typedef struct _EXIF_ATTRIBUTE {
  UINT16 tag;
  UINT16 type;
  UINT32 count;
  UINT32 offset;
  UINT32 value;
} EXIF_ATTRIBUTE;

typedef struct _RATIONAL {
  UINT32 u32Numerator;
  UINT32 u32Denominator;
} RATIONAL;

typedef struct _SRATIONAL {
  INT32 i32Numerator;
  INT32 i32Denominator;
} SRATIONAL;

// ---- Writers: bytes at ptrbDest[*ptru64CurIdx], the cursor moved past them. A byte order
// other than 0 or 1 writes nothing.
void putExifShort(UINT8* ptrbDest, UINT64* ptru64CurIdx, UINT16 u16Val, EXIF22_BYTE_ORDER enumByteOrder);
void putExifLong(UINT8* ptrbDest, UINT64* ptru64CurIdx, UINT32 u32Val, EXIF22_BYTE_ORDER enumByteOrder);
void putExifSLong(UINT8* ptrbDest, UINT64* ptru64CurIdx, INT32 i32Val, EXIF22_BYTE_ORDER enumByteOrder);
void putExifRational(UINT8* ptrbDest, UINT64* ptru64CurIdx, UINT32 u32Numerator, UINT32 u32Denominator,
                     EXIF22_BYTE_ORDER enumByteOrder);
void putExifSRational(UINT8* ptrbDest, UINT64* ptru64CurIdx, INT32 i32Numerator, INT32 i32Denominator,
                      EXIF22_BYTE_ORDER enumByteOrder);
// The text and its NUL; the cursor moves by the text alone, so the next write lands on the NUL.
void putExifASCII(UINT8* ptrbDest, UINT64* ptru64CurIdx, const char* sVal);
void putExifBlock(UINT8* ptrbDest, UINT64* ptru64CurIdx, const UINT8* ptrbSrc, UINT32 u32SrcSize);
void PutSOI(UINT8* ptrbDest, UINT64* ptru64CurIdx);
// FF E1, room for the length, "Exif" 00 00.
void PutAPP1Header(UINT8* ptrbDest, UINT64* ptru64CurIdx);
// "II" for little-endian, "MM" for any other order, then 42 and the IFD0 offset.
void PutAPP1TIFFHeader(UINT8* ptrbDest, UINT64* ptru64CurIdx, UINT32 u320IFDoffset, EXIF22_BYTE_ORDER enumByteOrder);
void PutAPP1NumOfAttr(UINT8* ptrbDest, UINT64* ptru64CurIdx, UINT16 u16Num, EXIF22_BYTE_ORDER enumByteOrder);
void PutAPP1Attribute(UINT8* ptrbDest, UINT64* ptru64CurIdx, EXIF_ATTRIBUTE structExifAttr,
                      EXIF22_BYTE_ORDER enumByteOrder);
// Bytes 4 and 5 of the buffer, no cursor: low byte first for little-endian, else high first
// (the JPEG segment length is big-endian whatever the TIFF order).
void PutAPP1Length(UINT16 u16Length, UINT8* ptrbDest, EXIF22_BYTE_ORDER enumByteOrder);
// The offset just past an IFD's entries (index 0 and the offset of its first entry: the
// next-IFD field).
UINT32 CalculateAttrOffset(UINT8 bNumOfAttr, UINT8 bIdxOfThis, UINT32 u32PrevAttrValOffset);

// ---- Readers: each reads at ptrbSrc, never at or past ptrbEnd, and returns the position
// after what it read, or nullptr when the bytes are short or not what it expects. A byte order
// of 0 reads little-endian, any other big-endian.
const UINT8* ReadSOI(const UINT8* ptrbSrc, const UINT8* ptrbEnd);
// The big-endian length and the five bytes after it (the caller compares the identifier).
const UINT8* ReadAPP1Header(const UINT8* ptrbSrc, const UINT8* ptrbEnd, UINT16* ptru16App1Length,
                            char sIdentifier[5]);
const UINT8* ReadAPP1TIFFHeader(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER* ptrenumByteOrder,
                                UINT32* ptru320IFDoffset);
const UINT8* ReadAPP1NumOfAttr(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                               UINT16* ptru16Num);
const UINT8* ReadExifShort(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                           UINT16* ptru16Val);
const UINT8* ReadExifLong(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                          UINT32* ptru32Val);
const UINT8* ReadExifSLong(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                           INT32* ptri32Val);
const UINT8* ReadExifRational(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                              RATIONAL* ptrVal);
const UINT8* ReadExifSRational(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                               SRATIONAL* ptrVal);
const UINT8* ReadExifBlock(const UINT8* ptrbSrc, const UINT8* ptrbEnd, UINT8* ptrbDest, UINT32 u32BlkSize);
const UINT8* ReadAPP1Attribute(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                               EXIF_ATTRIBUTE* ptrstructExifAttr);
// One entry: tag, type and count always; the 32-bit value only for tags 513 and 514 (*pVal
// is left alone otherwise). Returns the entry's end.
const UINT8* ReadOneExifAttrValue(const UINT8* ptrbSrc, const UINT8* ptrbEnd, EXIF22_BYTE_ORDER enumByteOrder,
                                  UINT16* pTag, UINT16* pType, UINT32* pCount, UINT32* pVal);
// Thumbnail offset (513) into *u32ThumbPtr, length (514) into *u32ThumbSize.
void ExifAttribProc(const EXIF_ATTRIBUTE* pAttrib, UINT32* u32ThumbPtr, UINT32* u32ThumbSize);

// The walk: 1 with the thumbnail's place inside aFile and its length when aFile is
// FF D8, FF E1 "Exif\0" with an IFD1 naming a JPEG thumbnail of 1..1600 x 1..1200 that lies
// wholly inside the APP1 segment; 0 otherwise.
UINT8 fnGetThumbnailJPEG(const UINT8* aFile, UINT32 aFileSize, const UINT8** aThumb, UINT32* aThumbSize);
