// Track selection, decoder settings and the sample walk over the parsed movie record.

#include "VOZarod/mp4parser/mp4parser.h"

#include <algorithm>
#include <cstring>

#include "DBGUTL/debug.h"
#include "VOZarod/src/movie_engine.h"
#include "base/superpage.h"

tMMBuffer g_MMBuffer;
VISUAL_ESD visualESD, veESD;
AUDIO_ESD audioESD;
TEXTESD TextESD;
UINT8 audioType;
int visualTotalLayer = -1;

UINT32 total_vsamplecount, current_vsamplecount, total_asamplecount, current_asamplecount, total_Evsamplecount,
    current_Evsamplecount, total_Tsamplecount, current_Tsamplecount;
UINT32 vTimeScale, aTimeScale, veTimeScale, tTimeScale;
UINT32 BaseTimeStamp, EnTimeStamp, SecondV_DTS, SecondEn_SampleDTS, SecondEnV_DTS;
UINT8 EnhancePlayflag;
UINT8 iFrameNumber;

namespace {

UINT8 videoType;

// The chunk walk of one kind of access unit: the samples of the current chunk, those already
// served, the bytes served and the chunk's file offset.
struct ChunkWalk {
  UINT32 sampleCount, curSampleCount, sampleOffset, offset;
  UINT8 lastFlag;
};
ChunkWalk gWalk[4];  // base video, audio, text, enhancement video (MediaType - 1)

UINT32 Word(const UINT8* table, UINT32 index) {
  UINT32 v = 0;
  read32AndConvertToLittleEndian(&v, table + 4 * static_cast<size_t>(index));
  return v;
}

tTrackAtom* Track(tMovieAtom* movie, UINT8 track) {
  return movie != nullptr && track < movie->u8NumOfTrack && track < kMp4Tracks ? &movie->trak[track] : nullptr;
}

tSampleTableAtom& Stbl(tTrackAtom* t) { return t->mdia.minf.stbl; }

// The track's initial empty edit in its own media units. The edit list counts in the movie's
// time scale and the samples in the media's; added unconverted, a clip whose scales differ
// would start its delayed track at the wrong time.
UINT32 EditOffset(tMovieAtom* movie, tTrackAtom* t) {
  const UINT32 movieScale = movie->mvhd.timeScale;
  if (t->u32CurEditOffset == 0 || movieScale == 0) return t->u32CurEditOffset;
  const UINT64 v = UINT64{t->u32CurEditOffset} * t->mdia.mdhd.timeScale / movieScale;
  return static_cast<UINT32>(std::min<UINT64>(v, 0xFFFFFFFFu));
}

// One sample of a track: decoding time and size; 0 when the size table is used up.
UINT8 SampleStep(tMovieAtom* movie, UINT8 track, UINT32* scale, UINT32* pu32TS, UINT32* pu32Size, UINT32* total,
                 UINT32* current, UINT32* delta) {
  *pu32TS = 0;
  *pu32Size = 0;
  *delta = 0;
  tTrackAtom* t = Track(movie, track);
  if (t == nullptr) return 0;
  *scale = t->mdia.mdhd.timeScale;
  tTimeToSampleAtom& stts = Stbl(t).stts;
  while (stts.u32CurX < stts.u32EntryCount && stts.u32CurXCount >= Word(stts.u32SampleCountAndDelta, 2 * stts.u32CurX)) {
    stts.u32CurX += 1;
    stts.u32CurXCount = 0;
  }
  *delta = stts.u32CurX < stts.u32EntryCount ? Word(stts.u32SampleCountAndDelta, 2 * stts.u32CurX + 1) : 0;
  *pu32TS = stts.u32CurTS + EditOffset(movie, t);
  stts.u32CurTS += *delta;
  stts.u32CurXCount += 1;
  tSampleSizeAtom& stsz = Stbl(t).stsz;
  *total = stsz.u32SampleCount;
  if (stsz.u32SampleSize != 0) {
    *pu32Size = stsz.u32SampleSize;
  } else {
    if (stsz.u32CurX >= stsz.u32SampleCount) {
      *current = stsz.u32CurX;
      return 0;
    }
    *pu32Size = Word(stsz.u32EntrySize, stsz.u32CurX);
  }
  stsz.u32CurX += 1;
  *current = stsz.u32CurX;
  return 1;
}

// The object type, stream type and rates of an ES descriptor into one of the ES records.
template <typename Esd>
void CopyEsd(const tES_Descriptor& es, Esd* out) {
  out->esID = es.u16ESID;
  out->streamPriority = es.u5StreamPriority;
  out->objectTypeIndication = es.DecoderConfigDesc.u8ObjectTypeIndication;
  out->streamType = es.DecoderConfigDesc.u6StreamType;
  out->upstream = es.DecoderConfigDesc.u1UpStream != 0;
  out->buffersizeDB = es.DecoderConfigDesc.u24BufferSizeDB;
  out->maxBitrate = es.DecoderConfigDesc.u32MaxBitrate;
  out->avgBitrate = es.DecoderConfigDesc.u32AvgBitrate;
}

void Audio_ESD_Parser(const tES_Descriptor& es, const UINT8* info, UINT32 size) {
  if (audioType == 53 || audioType == 54) return;
  CopyEsd(es, &audioESD);
  const UINT8 b0 = size > 0 ? info[0] : 0, b1 = size > 1 ? info[1] : 0;
  audioESD.audioObjectType = b0 >> 3;
  audioESD.samplingFrequencyIndex = static_cast<UINT8>(((b0 << 8 | b1) >> 7) & 15);
  audioESD.channelConfiguration = (b1 >> 3) & 15;
  audioESD.samplingFrequency = get_match_FsIndex_vs_Fs(audioESD.samplingFrequencyIndex);
  audioType = audioESD.audioObjectType;
  if (audioType == 1) {
    MOVLOG(0x20, "<<MPEG_WARN>>Ooops!! It's Main Profile !! --> Convert to AAC_LC\n");
    audioType = 2;
  } else if (audioType == 29) {
    audioType = 5;
  } else if (audioType != 2 && audioType != 5 && audioType != 6) {
    audioType = 0;
  }
}

ChunkWalk& WalkOf(MediaType k) { return gWalk[k - 1]; }

}  // namespace

// ---- Codec codes ----

UINT8 mp4_Get_videoType() { return videoType; }
void mp4_Set_videoType(UINT8 codec_type) {
  videoType = codec_type;
  visualTotalLayer += 1;
}
int mp4_Get_videoTotalLayer() { return visualTotalLayer; }
void mp4_Clear_videoType() {
  videoType = 0;
  visualTotalLayer = -1;
}

void set_audioType(UINT8 type, UINT32 Fs, UINT8 Fs_index, UINT8 no_of_ch) {
  audioESD.audioObjectType = type;
  audioESD.samplingFrequency = Fs;
  audioESD.samplingFrequencyIndex = Fs_index;
  audioESD.channelConfiguration = no_of_ch;
  audioType = type;
}

UINT8 getAudioChannelConfiguration() { return audioESD.channelConfiguration; }
UINT32 getAudioSamplingFrequency() { return audioESD.samplingFrequency; }

// ---- Parse and select ----

int mp4parser_main(UINT8* ptrbuffer, UINT32 atom_size) {
  TheSuperPage.streamMode = 0;
  init_AVSampleCount();
  Init_Mp4parser(ptrbuffer, atom_size);
  g_MMBuffer = {};
  g_MMBuffer.u8VideoBTrackNo = g_MMBuffer.u8VideoETrackNo = g_MMBuffer.u8AudioTrackNo = g_MMBuffer.u8TextTrackNo =
      kNoTrack;
  if (parseMovie() < 0 || g_Moov == nullptr || g_Moov->u8NumOfTrack == 0) return -1;
  for (UINT8 u = 0; u < g_Moov->u8NumOfTrack; ++u) {
    const UINT32 kind = MP4GetMediaType(g_Moov, u);
    UINT8 streamType = 0;
    UINT8* info = nullptr;
    UINT32 volSize = 0;
    if (kind == Mp4Type("soun")) {
      g_MMBuffer.u8AudioTrackNo = u;
      if (audioType == 0) {
        MP4GetDecoderSpecificInfo(g_Moov, u, &streamType, &g_MMBuffer.AudioSpecificInfo, &volSize, 0);
      } else if (audioType == 53) {
        AMRGetDecoderSpecificInfo(g_Moov, u);
      }
      TheSuperPage.streamMode |= STREAM_AUDIO;
    } else if (kind == Mp4Type("text")) {
      g_MMBuffer.u8TextTrackNo = u;
      MP4GetDecoderSpecificInfo(g_Moov, u, &streamType, &g_MMBuffer.TextSpecificInfo, &volSize, 0);
      TheSuperPage.streamMode |= STREAM_TEXT;
    } else if (kind == Mp4Type("vide") && g_MMBuffer.u8VideoBTrackNo == kNoTrack) {
      g_MMBuffer.u8VideoBTrackNo = u;
      if (videoType == 20) {
        const UINT8 n = MP4GetDecoderSpecificInfo(g_Moov, u, &streamType, &info, &volSize, 0);
        set_VOLheader(0, info, n);
      } else if (videoType == 30) {
        H264GetDecoderSpecificInfo(g_Moov, u);
      }
      TheSuperPage.streamMode |= STREAM_VIDEO;
    } else if (kind == Mp4Type("vide")) {
      g_MMBuffer.fScalability = 1;
      g_MMBuffer.u8VideoETrackNo = u;
      EnhancePlayflag = 1;
      const UINT8 n = MP4GetDecoderSpecificInfo(g_Moov, u, &streamType, &info, &volSize, 1);
      set_VOLheader(1, info, n);
      TheSuperPage.streamMode |= STREAM_VIDEO_E;
    }
  }
  return 0;
}

namespace {
UINT32 MdhdOf(UINT8 track, bool duration) {
  tTrackAtom* t = Track(g_Moov, track);
  if (t == nullptr) return 0;
  return duration ? t->mdia.mdhd.duration : t->mdia.mdhd.timeScale;
}
}  // namespace

UINT32 GetContentDuration() { return g_Moov != nullptr ? g_Moov->mvhd.duration : 0; }
UINT32 GetContentTimescale() { return g_Moov != nullptr ? g_Moov->mvhd.timeScale : 0; }
UINT32 GetVideoDuration() { return MdhdOf(g_MMBuffer.u8VideoBTrackNo, true); }
UINT32 GetVideoTimescale() { return MdhdOf(g_MMBuffer.u8VideoBTrackNo, false); }
UINT32 GetVideoEDuration() { return MdhdOf(g_MMBuffer.u8VideoETrackNo, true); }
UINT32 GetVideoETimescale() { return MdhdOf(g_MMBuffer.u8VideoETrackNo, false); }
UINT32 GetAudioDuration() { return MdhdOf(g_MMBuffer.u8AudioTrackNo, true); }
UINT32 GetAudioTimescale() { return MdhdOf(g_MMBuffer.u8AudioTrackNo, false); }
UINT32 GetTextDuration() { return MdhdOf(g_MMBuffer.u8TextTrackNo, true); }
UINT32 GetTextTimescale() { return MdhdOf(g_MMBuffer.u8TextTrackNo, false); }

UINT8 MP4GetMovieTrackCount(tMovieAtom* movie) { return movie != nullptr ? movie->u8NumOfTrack : 0; }

UINT32 MP4GetMediaType(tMovieAtom* movie, UINT8 u8TrackNo) {
  tTrackAtom* t = Track(movie, u8TrackNo);
  return t != nullptr ? t->mdia.hdlr.u32HandlerType : 0;
}

UINT8 MP4IsEnhanceLayerTrack(tMovieAtom* movie, UINT8 u8TrackNo) {
  tTrackAtom* t = Track(movie, u8TrackNo);
  return t != nullptr && t->tref.type.base.u32Type == Mp4Type("dpnd") ? 1 : 0;
}

UINT8 MP4GetDecoderSpecificInfo(tMovieAtom* movie, UINT8 u8TrackNo, UINT8* pu8StreamType, UINT8** ppu8Info,
                                UINT32* volSize, UINT8 NoLayer) {
  tTrackAtom* t = Track(movie, u8TrackNo);
  if (t == nullptr) return 0;
  const UINT32 kind = t->mdia.hdlr.u32HandlerType;
  auto& se = Stbl(t).stsd.SampleEntry;
  const tES_Descriptor* es = nullptr;
  if (kind == Mp4Type("vide")) {
    es = &se.mp4v.ES.ESDesc;
  } else if (kind == Mp4Type("soun")) {
    es = &se.mp4a.ES.ESDesc;
  } else if (kind == Mp4Type("text")) {
    es = &se.mp4s.ES.ESDesc;
  } else {
    return 0;
  }
  const tDecoderConfigDescriptor& dc = es->DecoderConfigDesc;
  const UINT8 size = static_cast<UINT8>(std::min(dc.DecSpecificInfo.base.u32Size, kMp4DecoderInfo));
  *pu8StreamType = dc.u8ObjectTypeIndication;
  *ppu8Info = const_cast<UINT8*>(dc.DecSpecificInfo.u8Data);
  if (kind == Mp4Type("vide")) {
    *volSize = size;
    CopyEsd(*es, NoLayer == 0 ? &visualESD : &veESD);
  } else if (kind == Mp4Type("soun")) {
    Audio_ESD_Parser(*es, dc.DecSpecificInfo.u8Data, size);
  } else {
    CopyEsd(*es, &TextESD);
  }
  return size;
}

UINT8 H264GetDecoderSpecificInfo(tMovieAtom* movie, UINT8 u8TrackNo) {
  tTrackAtom* t = Track(movie, u8TrackNo);
  if (t == nullptr) return 0;
  const tAVCBitRateBox& b = Stbl(t).stsd.SampleEntry.h264.h264bitrate;
  visualESD.buffersizeDB = b.h264BufferSizeDB;
  visualESD.maxBitrate = b.h264MaxBitrate;
  visualESD.avgBitrate = b.h264AvgBitrate;
  if (visualESD.avgBitrate == 0) return 0;
  const UINT64 seconds = UINT64{visualESD.buffersizeDB} * 8 / visualESD.avgBitrate;
  return seconds >= 1 && seconds <= 19 ? 1 : 0;
}

UINT8 AMRGetDecoderSpecificInfo(tMovieAtom* movie, UINT8 u8TrackNo) {
  tTrackAtom* t = Track(movie, u8TrackNo);
  if (t == nullptr) return 0;
  audioESD.framesPerSample = Stbl(t).stsd.SampleEntry.sawb.damr.decSpecificInfo.u8FramesPerSample;
  return 1;
}

int GetVoInfo(int NoLayer, Vo* CurrVO) {
  // Only the two layers exist; another is the caller's mistake.
  if (NoLayer != 0 && NoLayer != 1) return -1;
  const UINT8 track = NoLayer == 0 ? g_MMBuffer.u8VideoBTrackNo : g_MMBuffer.u8VideoETrackNo;
  tTrackAtom* t = Track(g_Moov, track);
  if (t == nullptr) return -1;
  const tDecoderSpecificInfo& dsi = Stbl(t).stsd.SampleEntry.mp4v.ES.ESDesc.DecoderConfigDesc.DecSpecificInfo;
  return decode_VO(dsi.u8Data, std::min(dsi.base.u32Size, kMp4DecoderInfo), CurrVO) == 0 ? 0 : -1;
}

// ---- Sample access ----

UINT32 MP4GetSampleCountAndOffsetOfCurChunk(tMovieAtom* movie, UINT8 track, UINT32* pu32Offset, UINT8* pu8LastFlag) {
  *pu32Offset = 0;
  *pu8LastFlag = 1;
  tTrackAtom* t = Track(movie, track);
  if (t == nullptr) return 0;
  tSampleTableAtom& stbl = Stbl(t);
  tSampleToChunkAtom& stsc = stbl.stsc;
  const UINT32 c = stbl.u32CurChunkIndex;
  if (stsc.u32EntryCount == 1 && stbl.stco.u32EntryCount > 1) {
    stsc.u32CurIndex = 0;
  } else if (stsc.u32CurIndex + 1 < stsc.u32EntryCount && Word(stsc.u32FirstChunk, 3 * (stsc.u32CurIndex + 1)) == c + 1) {
    stsc.u32CurIndex += 1;
  }
  const UINT32 samples = stsc.u32CurIndex < stsc.u32EntryCount ? Word(stsc.u32FirstChunk, 3 * stsc.u32CurIndex + 1) : 0;
  *pu32Offset = c < stbl.stco.u32EntryCount ? Word(stbl.stco.u32ChunkOffset, c) : 0;
  stbl.u32CurChunkIndex = c + 1;
  *pu8LastFlag = stbl.u32CurChunkIndex == stsc.u32EntryCount ? 1 : 0;
  return samples;
}

UINT8 MP4GetVSampleInfo(tMovieAtom* movie, UINT8 track, UINT32* pu32TS, UINT32* pu32Size, UINT32* total_samplecount,
                        UINT32* current_samplecount) {
  UINT32 delta = 0;
  const UINT8 r = SampleStep(movie, track, &vTimeScale, pu32TS, pu32Size, total_samplecount, current_samplecount, &delta);
  SecondV_DTS += delta;
  return r;
}

UINT8 MP4GetASampleInfo(tMovieAtom* movie, UINT8 track, UINT32* pu32TS, UINT32* pu32Size, UINT32* total_samplecount,
                        UINT32* current_samplecount) {
  UINT32 delta = 0;
  return SampleStep(movie, track, &aTimeScale, pu32TS, pu32Size, total_samplecount, current_samplecount, &delta);
}

UINT8 MP4GetEnVSampleInfo(tMovieAtom* movie, UINT8 track, UINT32* pu32TS, UINT32* pu32Size,
                          UINT32* total_samplecount, UINT32* current_samplecount) {
  UINT32 delta = 0;
  const UINT8 r = SampleStep(movie, track, &veTimeScale, pu32TS, pu32Size, total_samplecount, current_samplecount, &delta);
  SecondEn_SampleDTS += delta;
  tTrackAtom* t = Track(movie, track);
  SecondEnV_DTS = (t != nullptr ? EditOffset(movie, t) : 0) + SecondEn_SampleDTS;
  return r;
}

UINT8 MP4GetTSampleInfo(tMovieAtom* movie, UINT8 track, UINT32* pu32TS, UINT32* pu32Size, UINT32* total_samplecount,
                        UINT32* current_samplecount) {
  UINT32 delta = 0;
  return SampleStep(movie, track, &tTimeScale, pu32TS, pu32Size, total_samplecount, current_samplecount, &delta);
}

void Get_AUInfo(MediaType mType, tAUHeader* au) {
  au->bDiscontinuity = 0;
  if (mType < MEDIA_VIDEO || mType > MEDIA_VIDEO_E) return;
  const UINT8 track = mType == MEDIA_VIDEO   ? g_MMBuffer.u8VideoBTrackNo
                      : mType == MEDIA_AUDIO ? g_MMBuffer.u8AudioTrackNo
                      : mType == MEDIA_TEXT  ? g_MMBuffer.u8TextTrackNo
                                             : g_MMBuffer.u8VideoETrackNo;
  ChunkWalk& w = WalkOf(mType);
  if (w.sampleCount == w.curSampleCount) {
    w.sampleCount = MP4GetSampleCountAndOffsetOfCurChunk(g_Moov, track, &w.offset, &w.lastFlag);
    w.curSampleCount = 0;
    w.sampleOffset = 0;
  }
  au->mType = mType;
  switch (mType) {
    case MEDIA_VIDEO:
      MP4GetVSampleInfo(g_Moov, track, &au->u32TimeStamp, &au->u32Size, &total_vsamplecount, &current_vsamplecount);
      break;
    case MEDIA_AUDIO:
      MP4GetASampleInfo(g_Moov, track, &au->u32TimeStamp, &au->u32Size, &total_asamplecount, &current_asamplecount);
      break;
    case MEDIA_TEXT:
      MP4GetTSampleInfo(g_Moov, track, &au->u32TimeStamp, &au->u32Size, &total_Tsamplecount, &current_Tsamplecount);
      break;
    default:
      MP4GetEnVSampleInfo(g_Moov, track, &au->u32TimeStamp, &au->u32Size, &total_Evsamplecount,
                          &current_Evsamplecount);
      break;
  }
  au->pData = w.offset + w.sampleOffset;
  w.sampleOffset += au->u32Size;
  w.curSampleCount += 1;
  if (mType == MEDIA_VIDEO) {
    BaseTimeStamp = au->u32TimeStamp;
    if (total_vsamplecount == current_vsamplecount) SecondV_DTS = au->u32TimeStamp + 5000;
  } else if (mType == MEDIA_VIDEO_E) {
    EnTimeStamp = au->u32TimeStamp;
    if (total_Evsamplecount == current_Evsamplecount) SecondEnV_DTS = au->u32TimeStamp + 5000;
  }
}

int get_Mp4FirstIFrame(MediaType, tAUHeader* au) {
  Get_AUInfo(MEDIA_VIDEO, au);
  au->mType = MEDIA_VIDEO;
  au->bDiscontinuity = 0;
  au->randomAccessFlag = 1;
  return 1;
}

int MP4GetSampleiFrame(tMovieAtom* movie, UINT8 track) {
  tTrackAtom* t = Track(movie, track);
  if (t == nullptr) return 1;
  tSyncSampleAtom& stss = Stbl(t).stss;
  const UINT32 n = stss.u32CurXCount + 1;
  if (stss.u32CurX < stss.u32EntryCount && n == Word(stss.u32SampleNumber, stss.u32CurX)) {
    if (stss.u32CurX + 1 < stss.u32EntryCount) stss.u32CurX += 1;
    iFrameNumber = static_cast<UINT8>(n);
  }
  stss.u32CurXCount += 1;
  return 1;
}

UINT8 MP4GetFPS(tMovieAtom* movie, UINT8 track) {
  tTrackAtom* t = Track(movie, track);
  if (t == nullptr || Stbl(t).stts.u32EntryCount == 0) return 0;
  const tTimeToSampleAtom& stts = Stbl(t).stts;
  UINT32 smallest = 100000;
  for (UINT32 x = 0; x < stts.u32EntryCount; ++x) {
    const UINT32 d = Word(stts.u32SampleCountAndDelta, 2 * x + 1);
    if (d != 0 && d < smallest) smallest = d;
  }
  return static_cast<UINT8>(1000 / smallest);
}

UINT32 get_mp4timescale(UINT8 stream) {
  if (stream & STREAM_AUDIO) return aTimeScale;
  if (stream & STREAM_VIDEO) return vTimeScale;
  if (stream & STREAM_VIDEO_E) return veTimeScale;
  if (stream & STREAM_TEXT) return tTimeScale;
  return 1000;
}

UINT32 get_mp4timescale2(MediaType type) {
  switch (type) {
    case MEDIA_VIDEO: return vTimeScale;
    case MEDIA_AUDIO: return aTimeScale;
    case MEDIA_TEXT: return tTimeScale;
    case MEDIA_VIDEO_E: return veTimeScale;
    default: return 1000;
  }
}

// ---- Resets ----

namespace {
void ResetWalks(bool keepTotals) {
  for (ChunkWalk& w : gWalk) w = {};
  current_vsamplecount = current_asamplecount = current_Evsamplecount = current_Tsamplecount = 0;
  SecondV_DTS = SecondEnV_DTS = SecondEn_SampleDTS = 0;
  if (keepTotals) return;
  total_vsamplecount = total_asamplecount = total_Evsamplecount = total_Tsamplecount = 0;
  First_ehnancelayer_dts = 0;
  EnhancePlayflag = 0;
}
}  // namespace

void init_AVSampleCount() { ResetWalks(false); }

void init_AVSampleCount_forFastSeek() {
  ResetWalks(true);
  if (g_Moov == nullptr) return;
  for (int i = 0; i < g_Moov->u8NumOfTrack; ++i) {
    init_MP4ParseSTBL(i);
    init_MP4ParseTrackAtom(i);
    init_MP4ParseSTTS(i);
    init_MP4ParseSTSZ(i);
    init_MP4ParseSTSC(i);
    init_MP4ParseSTSS(i);
  }
}

namespace {
tTrackAtom* TrackAt(int i) { return i >= 0 && i < 256 ? Track(g_Moov, static_cast<UINT8>(i)) : nullptr; }
}  // namespace

void init_MP4ParseSTTS(int i) {
  if (tTrackAtom* t = TrackAt(i)) Stbl(t).stts.u32CurX = Stbl(t).stts.u32CurXCount = Stbl(t).stts.u32CurTS = 0;
}
void init_MP4ParseSTSZ(int i) {
  if (tTrackAtom* t = TrackAt(i)) Stbl(t).stsz.u32CurX = 0;
}
void init_MP4ParseSTSC(int i) {
  if (tTrackAtom* t = TrackAt(i)) Stbl(t).stsc.u32CurIndex = 0;
}
void init_MP4ParseSTSS(int i) {
  if (tTrackAtom* t = TrackAt(i)) Stbl(t).stss.u32CurX = Stbl(t).stss.u32CurXCount = 0;
}
void init_MP4ParseSTBL(int i) {
  if (tTrackAtom* t = TrackAt(i)) Stbl(t).u32CurChunkIndex = 0;
}
void init_MP4ParseTrackAtom(int i) {
  if (tTrackAtom* t = TrackAt(i)) {
    t->u32ChunckOffset = 0;
    t->u8LastChunckFlag = 0;
  }
}
