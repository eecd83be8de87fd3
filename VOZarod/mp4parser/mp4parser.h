// The upper half of the MP4/3GP parser: parses the movie box a play manager read into memory,
// picks the tracks the engine plays (base video, an optional enhancement layer, audio, text),
// takes their decoder settings, and serves the play managers one access unit at a time from
// the sample tables in place. The state is global: one movie is parsed and played at a time.

#pragma once

#include "VOZarod/mp4parser/mp4_atoms.h"
#include "VOZarod/src/mpeg4_header.h"
#include "VOZarod/src/rx_buffers.h"
#include "base/types.h"

inline constexpr UINT8 kNoTrack = 255;

typedef struct {
  UINT8 u8VideoBTrackNo, u8VideoETrackNo, u8AudioTrackNo, u8TextTrackNo;
  UINT8 fScalability;
  UINT8* VOLHeaderBase;
  UINT8* VOLHeaderEnhance;
  UINT8 VOLHeaderBSize, VOLHeaderESize;
  UINT8* AudioSpecificInfo;
  UINT8* TextSpecificInfo;
} tMMBuffer;
extern tMMBuffer g_MMBuffer;

typedef struct tagSLConfigDescriptor {
  UINT8 predefined;
  BOOL useAccessUnitStartFlag, useAccessUnitEndFlag, useRandomAccessPointFlag, useTimeStampsFlag;
  UINT32 timeStampResolution, OCRResolution;
  UINT8 timeStampLength, OCRLength, AU_Length, AU_seqNumLength, packetSeqNumLength;
  BOOL OCRstreamFlag;
} SL_CONFIG;

typedef struct tagVisualESD {
  UINT16 esID;
  UINT8 streamPriority, objectTypeIndication, streamType;
  bool upstream;
  UINT32 buffersizeDB, maxBitrate, avgBitrate;
  SL_CONFIG slConfig;
} VISUAL_ESD;

typedef struct tagAudioESD {
  UINT16 esID;
  UINT8 streamPriority, objectTypeIndication, streamType;
  bool upstream;
  UINT32 buffersizeDB, maxBitrate, avgBitrate;
  UINT8 audioObjectType, samplingFrequencyIndex;
  UINT32 samplingFrequency;
  UINT8 channelConfiguration, framesPerSample;
  SL_CONFIG slConfig;
} AUDIO_ESD;

typedef struct tagTextESD {
  UINT16 esID;
  UINT8 streamPriority, objectTypeIndication, streamType;
  bool upstream;
  UINT32 buffersizeDB, maxBitrate, avgBitrate;
} TEXTESD;

extern VISUAL_ESD visualESD, veESD;
extern AUDIO_ESD audioESD;
extern TEXTESD TextESD;

// The audio codec the parsers found: 0 not known yet or not playable, 2 AAC LC, 5 AAC with SBR,
// 6 MPEG-4 audio object type 6, 53 AMR narrow band, 54 AMR wide band.
extern UINT8 audioType;

// ---- Parse and select ----

// 0, or -1 when the walk failed or kept no track. `ptrbuffer` holds the whole movie box and
// stays valid while the movie plays.
int mp4parser_main(UINT8* ptrbuffer, UINT32 atom_size);

// 0 none, 10 H.263, 20 MPEG-4 visual, 30 H.264 (40 DivX and 50 WMV for AVI files).
UINT8 mp4_Get_videoType();
void mp4_Set_videoType(UINT8 codec_type);  // also counts one more visual layer
int mp4_Get_videoTotalLayer();
void mp4_Clear_videoType();
void set_audioType(UINT8 type, UINT32 Fs, UINT8 Fs_index, UINT8 no_of_ch);
UINT8 getAudioChannelConfiguration();
UINT32 getAudioSamplingFrequency();

UINT32 GetContentDuration();
UINT32 GetContentTimescale();
UINT32 GetVideoDuration();
UINT32 GetVideoTimescale();
UINT32 GetVideoEDuration();
UINT32 GetVideoETimescale();
UINT32 GetAudioDuration();
UINT32 GetAudioTimescale();
UINT32 GetTextDuration();
UINT32 GetTextTimescale();

UINT8 MP4GetMovieTrackCount(tMovieAtom* movie);
UINT32 MP4GetMediaType(tMovieAtom* movie, UINT8 u8TrackNo);
UINT8 MP4IsEnhanceLayerTrack(tMovieAtom* movie, UINT8 u8TrackNo);
UINT8 MP4GetDecoderSpecificInfo(tMovieAtom* movie, UINT8 u8TrackNo, UINT8* pu8StreamType, UINT8** ppu8Info,
                                UINT32* volSize, UINT8 NoLayer);
UINT8 H264GetDecoderSpecificInfo(tMovieAtom* movie, UINT8 u8TrackNo);
UINT8 AMRGetDecoderSpecificInfo(tMovieAtom* movie, UINT8 u8TrackNo);
int GetVoInfo(int NoLayer, Vo* CurrVO);

// ---- Sample access ----

void Get_AUInfo(MediaType mType, tAUHeader* au);
int get_Mp4FirstIFrame(MediaType mType, tAUHeader* au);
UINT32 MP4GetSampleCountAndOffsetOfCurChunk(tMovieAtom* movie, UINT8 track, UINT32* pu32Offset, UINT8* pu8LastFlag);
UINT8 MP4GetVSampleInfo(tMovieAtom* movie, UINT8 track, UINT32* pu32TS, UINT32* pu32Size, UINT32* total_samplecount,
                        UINT32* current_samplecount);
UINT8 MP4GetASampleInfo(tMovieAtom* movie, UINT8 track, UINT32* pu32TS, UINT32* pu32Size, UINT32* total_samplecount,
                        UINT32* current_samplecount);
UINT8 MP4GetEnVSampleInfo(tMovieAtom* movie, UINT8 track, UINT32* pu32TS, UINT32* pu32Size,
                          UINT32* total_samplecount, UINT32* current_samplecount);
UINT8 MP4GetTSampleInfo(tMovieAtom* movie, UINT8 track, UINT32* pu32TS, UINT32* pu32Size, UINT32* total_samplecount,
                        UINT32* current_samplecount);
int MP4GetSampleiFrame(tMovieAtom* movie, UINT8 track);
UINT8 MP4GetFPS(tMovieAtom* movie, UINT8 track);

// The time scale behind stream-mode bits (tested 1, 2, 4, 8) or a MediaType; 1000 otherwise.
UINT32 get_mp4timescale(UINT8 stream);
UINT32 get_mp4timescale2(MediaType type);

void init_AVSampleCount();
void init_AVSampleCount_forFastSeek();
void init_MP4ParseSTTS(int track_index);
void init_MP4ParseSTSZ(int track_index);
void init_MP4ParseSTSC(int track_index);
void init_MP4ParseSTSS(int track_index);
void init_MP4ParseSTBL(int track_index);
void init_MP4ParseTrackAtom(int track_index);

// The sample-walk state the play managers read.
extern UINT32 total_vsamplecount, current_vsamplecount, total_asamplecount, current_asamplecount,
    total_Evsamplecount, current_Evsamplecount, total_Tsamplecount, current_Tsamplecount;
extern UINT32 vTimeScale, aTimeScale, veTimeScale, tTimeScale;
extern UINT32 BaseTimeStamp, EnTimeStamp, SecondV_DTS, SecondEn_SampleDTS, SecondEnV_DTS;
extern UINT8 EnhancePlayflag;
extern UINT8 iFrameNumber;
extern int visualTotalLayer;
