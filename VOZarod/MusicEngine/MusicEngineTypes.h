// The music engine's records: the formats it knows, one tag text, the tag record, the header
// information the applications read, and the engine's full description of a file that the
// format kits fill and the buffering reads.

#pragma once

#include "VOZarod/MMCodecMgr/music_trace.h"
#include "base/file_type.h"
#include "base/DBGUTL/debug.h"
#include "base/types.h"

typedef enum : UINT8 {
  UNKOWN_FORMAT = 0,
  MF_MPEG1_LAYER3 = 16,
  MF_MPEG2_LAYER3 = 17,
  MF_MPEG25_LAYER3 = 18,
  MF_AAC_ADTS = 32,
  MF_AAC_ADIF = 33,
  MF_M4A = 48,
  MF_WMA = 64,
  MF_OGG = 80,
} MFFORMAT;

typedef enum : UINT8 { MPE_CBR = 0, MPE_VBRI = 1, MPE_VBR = 2 } MPE_CVBR;
typedef enum : UINT8 { MPE_DSPCODEC = 0, MPE_ARMCODEC = 1 } MPE_CODECTYPE;

// How a tag text is encoded: ID3v2's encoding byte (other values are kept as read).
enum TE_DESC : UINT8 { TEXT_STRING = 0, UTF_16 = 1, UTF_16BE = 2, UTF_8 = 3 };
enum TE_BOM : UINT8 { BOM_NONE = 0, BOM_LE = 1, BOM_BE = 2 };

// One tag text: `Size` bytes at `Info`, not terminated. Two elements hold no text: `Apic`'s
// `Size` is the file offset of the attached-picture frame (its `Info` the picture's MIME type,
// terminated), `Wmid` a 16-byte identifier.
typedef struct {
  UINT32 Size;
  UINT8 TextEnc;
  UINT8 Bom;
  const UINT8* Info;
} TAG_ELEMENT;

typedef struct {
  TAG_ELEMENT TAGID, Genre, Year, Title, Artist, Album, Comment, Track, Apic, Wmid;
} ID3_TAG;

inline constexpr UINT32 MAX_ID3TAGINFO_SIZE = 128;

typedef struct _MusicHeaderInfo {
  UINT8 PRes;  // non-zero when a format handler described the file
  MFFORMAT FileFormat;
  UINT8 Channel;  // 1 mono, 2 stereo
  UINT8 Layer;    // MPEG audio layer bits as found (MP3 only)
  UINT32 Bitrate;        // bit/s
  UINT32 SampleRate;     // Hz
  UINT32 TotalPlayTime;  // ms
  ID3_TAG ID3Info;
  UINT16* FFTAddress;  // the decoder's band energies while playing; null in descriptions
} MHINFO;

inline constexpr UINT32 FileFullpassSize = 260;
inline constexpr UINT32 MPEAllowFileEndDummySize = 500;

typedef struct _BasicFileDes {
  t_char Bfilename[FileFullpassSize];
  UINT32 Bfilesize;
  UINT32 BfileEndOffset;  // no frame is read at or beyond it
  INT32 ID3Size;          // leading ID3v2 tag: the audio starts here
  INT32 TagSize;          // trailing ID3v1 and APE tags
  UINT32 FirstFramePtr;
  UINT32 BFrameSize;          // bytes per frame or read chunk
  UINT32 BFrameDuration;      // ms per frame
  UINT32 BFrameDefaultDTSus;  // time step per frame in 10 us
  MHINFO Bfileinfo;
  UINT32 VBRITotalDuration, VBRITableSize, VBRITableScale, VBRIEntryFrames;
  UINT32 VBRITable[512];
  UINT8 TOC[100];
  UINT8 CVBRFlag;
  BOOL IsAPfileFlag;
  FILE_TYPE BfileType;
  UINT8 PlayCodecType;
} BFDES;
typedef BFDES BasicFileDes;

// The engine's shared work buffers.
inline constexpr UINT32 SDRAM_MPE_HEADER_CACHE_SZ = 12288;
inline constexpr UINT32 MPEHeaderSeekSize = 8192;
inline constexpr UINT32 MPEAttachedPictureSize = 0x100000;
inline constexpr UINT32 MPE_ATTACHED_PICTURE_MAX = MPEAttachedPictureSize;
inline constexpr UINT32 MAX_APIC_HEADER_SIZE = 283;
extern UINT8 MPEHeaderInfoBuff[SDRAM_MPE_HEADER_CACHE_SZ];
extern UINT8 MPEAttachedPictureBuffer[MPEAttachedPictureSize];

// Non-zero: MP3 files are decoded on the ARM instead of the DSP (serial shell).
extern UINT8 gUseARMCodec;
// Non-zero: damaged stretches play silent replacement frames.
extern UINT8 gEnableDummyFrameDecoder;

#define MPE_TRACE(level, ...)                                             \
  do {                                                                    \
    if ((gLevelDbgFlag & (level)) != 0) DBG_LINE(KMUSIC, __VA_ARGS__);    \
  } while (0)
