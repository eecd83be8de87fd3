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

// The MPEG-4 decoder configuration (VOL header) of a layer (0 base, 1 enhancement), kept in the
// parse information's stores from its first video object or VOL start code on.
void set_VOLheader(int currentLayer, const UINT8* bitstream, int bitstreamLen);
// 0 when it copied the layer's header (and its length), 1 when the store is empty.
int get_VOLheader(int currentLayer, UINT8* StreamData, int* StreamLen);

// The sampling-frequency index (3 to 11) of a rate, 15 for another rate; the rate of an index,
// 32000 for an index outside 3 to 11.
UINT8 get_audio_FsIndex(UINT32 sampling_frequency);
UINT32 get_match_FsIndex_vs_Fs(UINT8 fs_index);

// ---- Writing (the play managers) ----

// One MP4/3GP video sample of the base or enhancement layer (H.264 goes to its own composer).
// A sample larger than its ring is stored as a missing one: the decoder waits for a key frame.
void compose_visualAU_fromFile(const tAUHeader* au, const UINT8* buffer, UINT8 content_type);
void compose_audioAU_fromFile(const tAUHeader* au, const UINT8* buffer);
// A raw AAC frame of an MP4 track for the stream-based (ADIF) decoder: the first unit of a play
// or of a seek starts with an ADIF header made from the track's decoder configuration.
void compose_AAC_ADIF_fromFile(const tAUHeader* au, const UINT8* buffer);
// Sub-frame `nSubFrame` of an AU that holds several AAC frames, the AU stamped `base_cts` in
// the audio track's time scale.
void compose_mpeg4aacAU(UINT32 base_cts, UINT32 nSubFrame, const UINT8* bufptr, UINT32 length);
void compose_textAU_fromFile(const tAUHeader* au, const UINT8* buffer);
// One ASF video frame or audio payload, its time already in ms; the entry's sequence number is
// the ASF parser's count of parsed packets.
void compose_ASF_visualAU_fromFile(const UINT8* buffer, UINT32 frameSize, UINT32 timestamp, UINT32 keyframeFlag);
void compose_ASF_audioAU_fromFile(const UINT8* buffer, UINT32 frameSize, UINT32 timestamp);
// One AVI video chunk. MPEG-4 (not DivX 3) takes its VOL header from the chunks before the first
// VOP and stores each chunk from its VOP on.
void compose_AVI_visualAU_fromFile(const tAUHeader* au, const UINT8* buffer);
// The offset of the first VOP start code (00 00 01 B6) in an MPEG-4 unit, or `size` when there
// is none.
UINT32 FirstVop(const UINT8* b, UINT32 size);
// The ASF video stream's decoder data as the base layer's configuration (at most 255 bytes).
void set_ASFVOLheader(const UINT8* bitstream, int length);
// The profile of a visual object sequence header into Mpeg4Profile: 1 simple, 2 advanced
// simple, 3 other.
void DetermineMPEG4ASP(const UINT8* vol_temp, UINT32 length);
// Starts the stream tasks once the first buffering is done, or resumes them after a seek.
void set_compositor_run();
// The first buffering target in seconds, from the leading stream's buffer size and bit rate.
void calc_bufferingTime();
// Buffered play time (ms) of the audio (bit 1), else video (2), else text (8) ring.
UINT32 bufferingCheck(UINT8 mode);
void clear_visualDiscontinuity();

// ---- Reading (the decode tasks) ----

// 1 when the next video AU is not due yet; 0 when one was handed on (`*StreamLen` 0 for a
// broken one, which the decoder skips).
int get_visualAU_fromVRxBuff(int currentLayer, UINT8* bDiscontinuity, UINT32* frame_index, UINT8** vbuffptr,
                             UINT32* StreamLen, int* nextLayer);
int get_audioAU_fromARxBuff(UINT8** StreamData, UINT32* StreamLen, UINT32* abuffptr);
// The next group of AMR frames of the AU being read; `no_of_frame` counts them.
int get_amrAU_fromARxBuff(UINT8** StreamData, UINT32* StreamLen, UINT32* abuffptr, UINT32* no_of_frame);
int get_textAU_fromTRxBuff(UINT8* StreamData, UINT32* StreamLen);

extern UINT32 gVideoDispTime, gAudioDispTime, gTextDispTime;
extern UINT32 buffering_time;  // seconds
extern UINT32 AudioSampleCountForOGG;
extern BOOL bVBL_discontinuity, bVbDiscontinuity, bVeDiscontinuity, bVOLheader_detect;
extern UINT32 delta_vbdts;
