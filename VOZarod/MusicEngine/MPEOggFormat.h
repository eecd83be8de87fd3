// The Ogg Vorbis format kit's page parser and information handler: the Vorbis identification
// and comment headers of the first pages, the play time from the last page's granule position,
// and the page search after a jump.

#pragma once

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MPEFrameParser.h"

inline constexpr UINT32 OGG_PAGEREAD_SIZE = 32;
inline constexpr UINT32 OGG_PAGEHEADER_MAX_SIZE = 27 + 255;
inline constexpr UINT32 OGG_PAGEHEADERREAD_SIZE = 4096;
inline constexpr UINT32 OGG_SAMPLECOUNTSEEK_SIZE = 8192;
inline constexpr UINT32 OGG_MAXFIELDNAME_SIZE = 32;
inline constexpr UINT32 OGG_BUFFERING_UNIT_SIZE = 8192;

typedef enum : UINT8 { IDENTIFICATION_HEADER = 1, COMMENT_HEADER = 3, SETUP_HEADER = 5 } OGGPACKETTYPE;
typedef enum : UINT8 {
  OGG_TITLE = 0, OGG_ALBUM, OGG_TRACK, OGG_ARTIST, OGG_COMMENT, OGG_GENRE, OGG_DATE, SIZEOFCOMMENTID
} OGGCOMMENTID;

typedef struct _OggPageElement {
  UINT8 Pattern[4];
  UINT64 AbsGranulePos;
  UINT32 StreamNumber;
  UINT32 PageSeqNumber;
  UINT8 PageCheckSum[4];
  UINT16 SegmentTblEndPos;
  UINT8 StructureVersion;
  UINT8 HeaderType;
  UINT8 PageSegment;
  UINT32 PageSize;
} OGGPAGE;

typedef struct _OggIdentificationHeader {
  UINT8 BlockSize0, BlockSize1, FramingFlag, AudioChannels;
  UINT32 VorbisVersion, AudioSamplerate, MaxBitrate, NominalBitrate, MinBitrate;
} OGGIDHEADER;

typedef struct _OggCommentElement {
  UINT32 CommentLength;
  UINT8* CommentStr;
} OGGCOMMELE;

typedef struct _OggCommontHeader {
  UINT32 VendorLength;
  UINT32 CommentListLength;
  OGGCOMMELE CommentList[SIZEOFCOMMENTID];
  UINT8 FramingBit;
} OGGCOMMHEADER;

class CMPEOggFrameParser : public CMPEFrameParser {
 public:
  BOOL InitData() override { return TRUE; }

  // `size`: the bytes readable from `buffer`. A header or segment table that runs past them
  // is no page.
  static BOOL OggPageParse(const UINT8* buffer, UINT32 size, OGGPAGE* pageInfo);
  static BOOL IDHeaderParse(const UINT8* buffer, UINT32 size, OGGIDHEADER* IdHeader);
  // Stops at the end of the `size` bytes: the comments whole before it are kept.
  static BOOL CommentHeaderParse(const UINT8* buffer, UINT32 size, OGGCOMMHEADER* CommHeader);
  static UINT8 GetCommentFieldNameSize(const UINT8* buffer, UINT32 size);
  static UINT8 FindUsedCommentField(char* FieldName, UINT8 FieldSize);
  static void SetTagInfoFromCommentHeader(MHINFO* HeaderInfo, OGGCOMMHEADER* CommHeader);
  static void ReleaseComments(OGGCOMMHEADER* CommHeader);
  static INT32 FindOggPageFromBuffer(const UINT8* buffer, UINT32 bufferSize, OGGPAGE* pageInfo);
  static UINT32 GetTimeStamp(UINT32 framecount, UINT32 AvgDefaultDTSus);
};

class CMPEOggFormatPot : public CMPEFormatPot {
 public:
  void GetFormatInfo(BFDES* FileDes) override;

 private:
  // The play time from the last page of the file; FALSE on a read failure.
  BOOL ReadPlayTime(BFDES* FileDes);
  CMPEOggFrameParser FormatParser;
};
