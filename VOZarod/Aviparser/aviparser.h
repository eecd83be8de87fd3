// The AVI parser: interprets the hdrl list the AVI play manager read into memory (the main
// header and one video and one audio stream), derives the engine's codec codes and stream
// records from it, and steps through the idx1 index the play manager loaded, one access unit
// at a time, giving each unit's file offset and time. One file at a time; the state is global.

#pragma once

#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/rx_buffers.h"
#include "base/types.h"

typedef struct {
  UINT32 dwMicroSecPerFrame, dwMaxBytesPerSec, dwFlags, dwTotalFrames, dwInitialFrames, dwStreams,
      dwSuggestedBufferSize, dwWidth, dwHeight, dwScale, dwRate, dwStart, dwLength;
} AVIMAINHEADER;

typedef struct {
  AVIMAINHEADER main_info;
  UINT32 StreamCnt;
} AVICONTENTHEADER;

typedef struct {
  char fccType[5];
  char fccHandler[5];
  UINT32 dwFlags;
  UINT16 wPriority, wLanguage;
  UINT32 dwInitialFrames, dwScale, dwRate, dwStart, dwLength, dwSuggestedBufferSize, dwQuality, dwSampleSize;
  struct {
    INT16 left, top, right, bottom;
  } rcFrame;
  UINT32 dwIFrames;
} AVISTREAMHEADER;

typedef struct {
  UINT32 biSize;
  INT32 biWidth, biHeight;
  UINT16 biPlanes, biBitCount;
  UINT32 biCompression, biSizeImage;
  INT32 biXPelsPerMeter, biYPelsPerMeter;
  UINT32 biClrUsed, biClrImportant;
} AVI_BITMAPINFOHEADER;

typedef struct {
  UINT16 wFormatTag, nChannels;
  UINT32 nSamplesPerSec, nAvgBytesPerSec;
  UINT16 nBlockAlign, wBitsPerSample, cbSize;
} AVI_WAVEFORMATEX;

extern AVICONTENTHEADER AVIContentHeaderInfo;
extern AVISTREAMHEADER AVIVideoStreamInfo, AVIAudioStreamInfo;
extern AVI_BITMAPINFOHEADER AVIBitmapInfoHeader;
extern AVI_WAVEFORMATEX AVIWaveFormInfo;
extern bool divx_vmode, divx_amode, bPluralStreamCnt;

// Set by the play manager: the file offset of the movi list's type field (0 when the index
// holds absolute offsets) and the list's size.
extern UINT32 movi_chunk_start_offset, movi_chunk_size;
// Video and audio units served since the start or the last seek.
extern UINT32 u32AVICurVSampleCount, u32AVICurASampleCount;

// The engine's codec codes the parser produces.
inline constexpr UINT8 AVI_VIDEO_MPEG4 = 20;
inline constexpr UINT8 AVI_VIDEO_DIVX = 40;
inline constexpr UINT8 AVI_VIDEO_WMV = 50;
inline constexpr UINT8 AVI_AUDIO_MP3 = 32;
inline constexpr UINT8 AVI_AUDIO_OGG = 55;
inline constexpr UINT8 AVI_AUDIO_AC3 = 59;

// 1 when the 12 bytes are a RIFF "AVI " head (`content_size` the RIFF size + 8), else 0.
int isAVIFormatcontent(const UINT8* buffer, UINT32* content_size);
int Init_AVIparser();
// The hdrl list's body from its avih chunk on: 0, or 1 (an unexpected chunk or sizes that do
// not add up), 2 (avih short), 3 (no avih first), 5 (strh short), 7 (a stream neither video nor
// audio), 10 (strf of an unknown stream), 11 (strf short), 13 (strl sizes do not add up).
int AVI_hdrl_parser(const UINT8* buffer, UINT32 size);
int Main_AVIheader_Parser(const UINT8* buffer, UINT32 size);
int AVI_strl_parser(const UINT8* buffer, UINT32 size);
// `streamtype` 2 video, 1 audio.
int AVI_strh_parser(const UINT8* buffer, UINT32 size, UINT8* streamtype);
int AVI_strf_parser(const UINT8* buffer, UINT32 size, UINT8 streamtype);
int AVI_BitmapInfoHeaderParser(const UINT8* buffer, UINT32 size);
int AVI_WaveFormatHeaderparser(const UINT8* buffer, UINT32 size);

// The video and audio records and codec codes (0 when the engine cannot play the stream).
void set_visualESD_forAVI(UINT8* videoType, VISUAL_ESD* vESD, UINT32 movie_chunk_size, UINT32 audio_bitrate);
void set_audioESD_forAVI(UINT8* audioType, AUDIO_ESD* aESD);
// A stream's playing time in ms by its header (at least 1), the video one in single precision.
UINT32 AVI_VideoDurationMs();
UINT32 AVI_AudioDurationMs();
// The play time of the streams in `streamMode` (2 video, 1 audio): the longer, unless the audio
// runs more than 5 s past the video.
UINT32 get_AVIPlaytime(UINT8 streamMode);

// The next index entry on the video or the audio walk: 0 (the entry taken; its kind in
// au->mType), 1 at the end of the index or at an entry beyond the file.
int AVI_VIDEO_Get_AUInfo(tAUHeader* au);
int AVI_AUDIO_Get_AUInfo(tAUHeader* au);
int AVIGetSampleInfo_Video(UINT32* au_Size, MediaType* mType, UINT32* au_offset, UINT8* Au_Keyframe);
int AVIGetSampleInfo_Audio(UINT32* au_Size, MediaType* mType, UINT32* au_offset);
int AVIGetSampleInfo(UINT32* au_Size, MediaType* mType, UINT32* au_offset);
void init_AVI_SampleCount_forFastSeek();
int AVI_VIDEO_seek_move_point(UINT32 move_point, tAUHeader* Au_Info, UINT8* aReadableBuffer);
int AVI_AUDIO_seek_move_point(UINT32 move_point, tAUHeader* Au_Info);
void AVI_Get_Previous_AUInfo();
// The first video key frame of the index (size 0 when there is none); always 1.
int get_AVIFirstIFrame(MediaType mType, tAUHeader* au);

// Whether an index entry is a chunk of the audio stream the headers chose.
bool AVI_IsAudioEntry(const UINT8* e);
// Index entry n of the loaded index (resident area, then the paged one), or null past it.
const UINT8* AVI_IndexEntry(UINT32 n);
