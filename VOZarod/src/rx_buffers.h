// The receive buffers' bookkeeping that every movie-engine task reads: the access-unit tables
// of the four buffers and their cursors. Indices count access units from the start of a play
// and never wrap; entry i of a table is entry i modulo its size.

#pragma once

#include "base/types.h"

inline constexpr UINT32 kAudioAuEntries = 1500;
inline constexpr UINT32 kVideoAuEntries = 900;
inline constexpr UINT32 kTextAuEntries = 60;
inline constexpr UINT32 kEnhanceAuEntries = 900;

struct A_BUFMGRTBL {
  BOOL Au_startflag, Au_endflag, randomAccessFlag, bRecorded;
  UINT32 SeqNo, AuLength, OCR;
  UINT32 DTS;  // ms from the start of the media
  UINT32 startbufptr, endbufptr;
  INT32 rxbyte;
  UINT32 latest_loseless_idx;
  UINT32 acc_loseless_bytes;
  UINT32 u32SampleCount, u32Mp3SampleCount;
  UINT8 bTOCtable, TOCtable_count;
  UINT32 pData;
};

struct V_BUFMGRTBL {
  BOOL Au_startflag, Au_endflag, randomAccessFlag, bEnhance_layer;
  UINT32 SeqNo, AuLength, OCR;
  UINT32 DTS;
  UINT32 startbufptr, endbufptr;
  INT32 rxbyte;
  UINT32 latest_loseless_idx;
  UINT32 u32SampleCount;
  BOOL bRecorded, bDiscontinuity;
};

struct T_BUFMGRTBL {
  BOOL Au_startflag, Au_endflag, randomAccessFlag, bRecorded;
  UINT32 SeqNo, AuLength, OCR;
  UINT32 DTS;
  UINT32 startbufptr, endbufptr;
  INT32 rxbyte;
  UINT32 latest_loseless_idx;
};

// The kinds of access unit the play managers hand over.
enum MediaType : UINT8 {
  MEDIA_VIDEO = 1,
  MEDIA_AUDIO = 2,
  MEDIA_TEXT = 3,
  MEDIA_VIDEO_E = 4,  // the enhancement layer of scalable MPEG-4 video
  MEDIA_DD = 5,
  MEDIA_NONE = 255,
};

// One sample as a play manager hands it over. The parsers put the sample's file offset, not an
// address, into pData.
struct tAUHeader {
  MediaType mType;
  UINT32 u32TimeStamp;  // in the track's time scale
  UINT32 u32Size;       // 0: a missing sample
  UINT8 randomAccessFlag;
  UINT8 bDiscontinuity;
  UINT32 pData;
  UINT32 u32MP3CurFrameCount;
  UINT32 u32SampleCount;
};

extern UINT32 writeIndex, readIndex, writeIndexA, readIndexA, writeIndexT, readIndexT,
    vewriteIndex, vereadIndex, prev_readIndex, prev_vereadIndex, realIndex, writeIFIndex;
extern UINT32 aau_endflag, vau_endflag, tau_endflag, veau_endflag;
extern UINT32 awriteptr, areadptr, vwriteptr, vreadptr, vewriteptr, vereadptr, twriteptr,
    treadptr;
extern UINT32 OCRtable[4];

// The table entry of a running index.
A_BUFMGRTBL& AudioAu(UINT32 index);
V_BUFMGRTBL& VideoAu(UINT32 index);
T_BUFMGRTBL& TextAu(UINT32 index);
V_BUFMGRTBL& EnhanceAu(UINT32 index);

// Cursors, flags and the entries at the write indices back to the start of a play.
void ResetRxBuffers();
