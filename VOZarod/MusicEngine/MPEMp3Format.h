// The MP3 format kit's frame parser and information handler: MPEG-1, MPEG-2 and MPEG-2.5
// Layer III streams, with the Xing and VBRI headers of variable-rate files.

#pragma once

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MPEFrameParser.h"

inline constexpr UINT32 MAX_FRAMEBASE_AU_SIZE = 2881;

typedef struct {
  INT32 version;  // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
  INT32 layer, error_prot, br_index, fr_index, padding, extension, mode, mode_ext, copyright, original, emphasis;
} MP3_FRAME_HEADER;

typedef struct {
  INT32 flags;
  UINT32 frames, bytes, vbr_scale;
  UINT8 toc[100];
} XHEADDATA;

typedef struct {
  UINT32 Samplefrequency, TotalDuration;
  INT32 VbriVersion, VbriDelay, VbriQuality;
  UINT32 VbriStreamBytes, VbriStreamFrames, VbriTableSize, VbriTableScale, VbriEntryBytes, VbriEntryFrames;
  UINT32 VbriTable[512];
} VBRIHEADDATA;

class CMPEMp3FrameParser : public CMPEFrameParser {
 public:
  BOOL InitData() override;
  // `length` bytes of the stream from its first frame on.
  BOOL Mp3HeaderFrameFullParse(const UINT8* buffer, UINT32 length, BFDES* FileDes);
  UINT32 VBRHeaderParse(const UINT8* frame);
  // `length` bytes from "VBRI" on; 0 when the header is unusable.
  UINT32 VBRIHeaderParse(const UINT8* vbri, UINT32 length);
  BOOL GetBaseFrameInfo(BFDES* FileDes);
  BOOL HeaderParse(const UINT8* buffer, BFDES* FileDes);
  UINT32 SimpleFrameParse(const UINT8* buffer);
  UINT32 GetTimeStamp(UINT32 FrameCount, UINT32 SampleRate) const;
  static BOOL Is2ByteFrameHeader(const UINT8* b) { return b[0] == 0xFF && (b[1] & 0xE6) == 0xE2; }
  UINT32 GetVBRRandomFileOffset(UINT32 percent, const BFDES* FileDes) const;
  static UINT32 GetVBRIRandomFileOffset(UINT32 time, const BFDES* FileDes);

  const MP3_FRAME_HEADER& Header() const { return Mp3HData; }
  void SetVersion(INT32 version) { Mp3HData.version = version; }

 private:
  // Fields and version of a 4-byte header; FALSE when the version nibble is neither MPEG form.
  void ParseFields(const UINT8* b);
  UINT32 BitrateOf() const;
  // Where the Xing header sits in the first frame.
  UINT32 XingOffset() const;
  UINT32 FrequencyOf() const;

  MP3_FRAME_HEADER Mp3HData{};
  XHEADDATA XingHData{};
  VBRIHEADDATA VbriHData{};
  UINT32 VBRXTotalPlaytime = 0;
};

class CMPEMp3FormatPot : public CMPEFormatPot {
 public:
  void GetFormatInfo(BFDES* FileDes) override;

 private:
  CMPEMp3FrameParser FormatParser;
};
