// Reads a picture's title from the IPTC Object Name (dataset 2:05) that a photo editor stores
// in the Photoshop image-resource block 0x0404 of a JPEG's APP13 segment.

#pragma once

#include "base/types.h"

inline constexpr UINT32 KFileSize = 262144;
inline constexpr UINT32 KHeaderSize = 8192;
inline constexpr UINT32 KBufSize = 16;

class CIPTCParser {
 public:
  CIPTCParser() = default;
  virtual ~CIPTCParser();
  CIPTCParser(const CIPTCParser&) = delete;
  CIPTCParser& operator=(const CIPTCParser&) = delete;

  // 0 when an IPTC-NAA resource was found and walked, -1 otherwise; mObjectName holds the
  // Object Name or an empty text.
  int Parse(const t_char* aFilePath);
  // The same on bytes already in memory (the file's first bytes).
  int ParseBytes(const UCHAR* data, unsigned long size);

  UNICHAR mByline[KBufSize] = {}, mBylineTitle[KBufSize] = {}, mCredits[KBufSize] = {},
          mSource[KBufSize] = {}, mCaptionWriter[KBufSize] = {}, mCaption[KBufSize] = {},
          mHeadline[KBufSize] = {}, mSpecialInstructions[KBufSize] = {}, mObjectName[KBufSize] = {},
          mDateCreated[KBufSize] = {}, mCity[KBufSize] = {}, mState[KBufSize] = {},
          mCountry[KBufSize] = {}, mOriginalTransmissionReference[KBufSize] = {},
          mCategory[KBufSize] = {}, mCopyrightNotice[KBufSize] = {};
  UCHAR* mFileBuffer = nullptr;

 private:
  void InitTagData();
  int ReadData(const t_char* aFilePath);
  // Every step is bounded by `mSize`, the bytes actually read: a segment or block that would
  // run past them ends the search.
  UCHAR* GetAppHeader(UCHAR* file, const char* type, unsigned long& len);
  UCHAR* Get8BIMHeader(UCHAR* buffer, const char* type, unsigned long len);
  void ParseHeader(UCHAR* buffer);
  unsigned long GetNextHeaderInfo(const UCHAR* buffer, UCHAR* type, UCHAR* content);
  int ParseBuffer();
  unsigned long mSize = 0;
};
