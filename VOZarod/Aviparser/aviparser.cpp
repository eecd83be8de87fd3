// The AVI parser. Every size the file gives is checked against the bytes in hand before it is
// used: the hdrl list and the index come from outside.

#include "VOZarod/Aviparser/aviparser.h"

#include <cmath>
#include <cstring>

#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movie_engine.h"
#include "SysUtil/byte_stream.h"

AVICONTENTHEADER AVIContentHeaderInfo;
AVISTREAMHEADER AVIVideoStreamInfo, AVIAudioStreamInfo;
AVI_BITMAPINFOHEADER AVIBitmapInfoHeader;
AVI_WAVEFORMATEX AVIWaveFormInfo;
bool divx_vmode, divx_amode, bPluralStreamCnt;
UINT32 movi_chunk_start_offset, movi_chunk_size;
UINT32 u32AVICurVSampleCount, u32AVICurASampleCount;

namespace {

// The audio walk's timing.
double MSperFrame;
UINT32 nextTimeStamp;
UINT32 AudTotalSize;
UINT32 AudTotalFrameCount;
double fps;

using bytes::Le16;
using bytes::Le32;
bool Is(const UINT8* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

// A value in range of UINT32, for results computed in floating point from file values.
UINT32 ToU32(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<UINT32>(v);
}

// A stream header's length in ms: dwLength / (dwRate / dwScale) × 1000; 0 without a rate.
double StreamMs(const AVISTREAMHEADER& h) {
  if (h.dwRate == 0 || h.dwScale == 0) return 0;
  return static_cast<double>(h.dwLength) * 1000.0 / (static_cast<double>(h.dwRate) / h.dwScale);
}

// Milliseconds per video frame of the video stream header, 0 without a rate.
double VideoFrameMs() {
  const AVISTREAMHEADER& h = AVIVideoStreamInfo;
  return h.dwRate == 0 ? 0 : static_cast<double>(h.dwScale) * 1000.0 / h.dwRate;
}

bool IsVideoChunk(const UINT8* e) { return (e[2] == 'd' && e[3] == 'c') || (e[2] == 'd' && e[3] == 'b'); }
// The audio stream's two digits in the chunk ids: its place among the stream lists ("01" behind
// the video, "00" in a file of sound alone).
char gAudioDigits[2] = {'0', '1'};
bool IsAudioChunk(const UINT8* e) {
  return e[0] == gAudioDigits[0] && e[1] == gAudioDigits[1] && e[2] == 'w' && e[3] == 'b';
}

// The data of an index entry as a file offset; false when it starts beyond the file.
bool DataOffset(const UINT8* e, UINT32* offset) {
  const UINT64 at = UINT64{Le32(e + 8)} + movi_chunk_start_offset;
  if (at > Mov.par_info.parsingFileSize) return false;
  *offset = static_cast<UINT32>(at + 8);
  return true;
}

UINT8 VideoTypeOfHandler(const char* h) {
  static const char* const kXvid[] = {"XVID", "xvid"};
  static const char* const kDivx[] = {"dx50", "DX50", "divx", "DIVX", "dxm4", "DXM4",
                                      "div4", "DIV4", "div3", "DIV3", "dx45", "DX45"};
  static const char* const kWmv[] = {"WMV1", "wmv1", "WMV2", "wmv2", "WMV3", "wmv3"};
  for (const char* c : kXvid) {
    if (std::memcmp(h, c, 4) == 0) return AVI_VIDEO_MPEG4;
  }
  for (const char* c : kDivx) {
    if (std::memcmp(h, c, 4) == 0) {
      if (std::memcmp(c + 1, "iv4", 3) == 0 || std::memcmp(c + 1, "IV4", 3) == 0 ||
          std::memcmp(c + 1, "iv3", 3) == 0 || std::memcmp(c + 1, "IV3", 3) == 0) {
        Mov.AVI.Divx_version_3xx = 1;
      }
      return AVI_VIDEO_DIVX;
    }
  }
  for (const char* c : kWmv) {
    if (std::memcmp(h, c, 4) == 0) return AVI_VIDEO_WMV;
  }
  return 0;
}

UINT8 AudioTypeOfTag(UINT16 tag) {
  switch (tag) {
    case 0x55: case 0x50: return AVI_AUDIO_MP3;
    case 0x2000: return AVI_AUDIO_AC3;
    case 0x674F: case 0x676F: case 0x6750: case 0x6770: case 0x6751: case 0x6771: return AVI_AUDIO_OGG;
    default: return 0;
  }
}

}  // namespace

int isAVIFormatcontent(const UINT8* buffer, UINT32* content_size) {
  if (!Is(buffer, "RIFF") || !Is(buffer + 8, "AVI ")) return 0;
  const UINT32 riff = Le32(buffer + 4);
  *content_size = riff > 0xFFFFFFFFu - 8 ? 0xFFFFFFFFu : riff + 8;
  return 1;
}

int Init_AVIparser() {
  gAudioDigits[0] = '0';
  gAudioDigits[1] = '1';
  Mov.AVI.idxMarkerV = 0;
  Mov.AVI.idxMarkerA = 0;
  u32AVICurVSampleCount = 0;
  u32AVICurASampleCount = 0;
  bVOLheader_detect = FALSE;
  std::memset(&AVIContentHeaderInfo, 0, sizeof AVIContentHeaderInfo);
  std::memset(&AVIVideoStreamInfo, 0, sizeof AVIVideoStreamInfo);
  std::memset(&AVIAudioStreamInfo, 0, sizeof AVIAudioStreamInfo);
  std::memset(&AVIBitmapInfoHeader, 0, sizeof AVIBitmapInfoHeader);
  std::memset(&AVIWaveFormInfo, 0, sizeof AVIWaveFormInfo);
  return 0;
}

int Main_AVIheader_Parser(const UINT8* b, UINT32 size) {
  if (size < 56) return 2;
  AVIMAINHEADER& m = AVIContentHeaderInfo.main_info;
  m.dwMicroSecPerFrame = Le32(b);
  m.dwMaxBytesPerSec = Le32(b + 4);
  m.dwFlags = Le32(b + 12);  // after the padding granularity
  m.dwTotalFrames = Le32(b + 16);
  m.dwInitialFrames = Le32(b + 20);
  m.dwStreams = Le32(b + 24);
  m.dwSuggestedBufferSize = Le32(b + 28);
  m.dwWidth = Le32(b + 32);
  m.dwHeight = Le32(b + 36);
  return 0;
}

int AVI_hdrl_parser(const UINT8* b, UINT32 size) {
  Init_AVIparser();
  divx_vmode = divx_amode = bPluralStreamCnt = false;
  if (size < 8 || !Is(b, "avih")) return 3;
  const UINT32 avih = Le32(b + 4);
  if (avih > size - 8) return 1;
  if (const int r = Main_AVIheader_Parser(b + 8, avih); r != 0) return r;
  UINT32 pos = 8 + avih;
  while (pos < size) {
    if (size - pos < 8) return 1;
    const UINT8* c = b + pos;
    const UINT32 len = Le32(c + 4);
    if (Is(c, "LIST")) {
      if (len < 4 || len > size - pos - 8) return 1;
      if (Is(c + 8, "strl")) {
        ++AVIContentHeaderInfo.StreamCnt;
        if (const int r = AVI_strl_parser(c + 12, len - 4); r != 0) return r;
        pos += 8 + len;
      } else if (Is(c + 8, "odml") || Is(c + 8, "lmdo")) {
        pos += 8 + len;
      } else {
        pos += 12;  // entered: its chunks follow in the walk
      }
    } else if (Is(c, "segm") || Is(c, "JUNK")) {
      return 0;
    } else {
      return 1;
    }
  }
  return pos == size ? 0 : 1;
}

int AVI_strl_parser(const UINT8* b, UINT32 size) {
  UINT32 pos = 0;
  UINT8 type = 0;
  while (pos < size) {
    if (size - pos < 8) return 13;
    const UINT8* c = b + pos;
    UINT32 len = Le32(c + 4);
    if (len > size - pos - 8) return 13;
    if (Is(c, "strh")) {
      if (const int r = AVI_strh_parser(c + 8, len, &type); r != 0) return r;
    } else if (Is(c, "strf")) {
      if (const int r = AVI_strf_parser(c + 8, len, type); r != 0) return r;
    } else if (Is(c, "strn") && (len & 1) != 0) {
      ++len;
    }
    pos += 8 + len;
  }
  return pos == size ? 0 : 13;
}

int AVI_strh_parser(const UINT8* b, UINT32 size, UINT8* streamtype) {
  if (size < 56) return 5;
  AVISTREAMHEADER* h = nullptr;
  if (Is(b, "vids")) {
    *streamtype = 2;
    h = divx_vmode ? nullptr : &AVIVideoStreamInfo;
  } else if (Is(b, "auds")) {
    *streamtype = 1;
    h = divx_amode ? nullptr : &AVIAudioStreamInfo;
  } else {
    return 7;
  }
  if (h == nullptr) {
    MOVLOG(KMPEG, "<<LOC_AVI_WARN>> a second %s stream is skipped\n", *streamtype == 2 ? "video" : "audio");
    bPluralStreamCnt = true;
    return 0;
  }
  if (*streamtype == 1) {
    const UINT32 n = AVIContentHeaderInfo.StreamCnt == 0 ? 1 : (AVIContentHeaderInfo.StreamCnt - 1) % 100;
    gAudioDigits[0] = static_cast<char>('0' + n / 10);
    gAudioDigits[1] = static_cast<char>('0' + n % 10);
  }
  std::memcpy(h->fccType, b, 4);
  h->fccType[4] = 0;
  std::memcpy(h->fccHandler, b + 4, 4);
  h->fccHandler[4] = 0;
  h->dwFlags = Le32(b + 8);
  h->wPriority = Le16(b + 12);
  h->wLanguage = Le16(b + 14);
  h->dwInitialFrames = Le32(b + 16);
  h->dwScale = Le32(b + 20);
  h->dwRate = Le32(b + 24);
  h->dwStart = Le32(b + 28);
  h->dwLength = Le32(b + 32);
  h->dwSuggestedBufferSize = Le32(b + 36);
  h->dwQuality = Le32(b + 40);
  h->dwSampleSize = Le32(b + 44);
  h->rcFrame.left = static_cast<INT16>(Le16(b + 48));
  h->rcFrame.top = static_cast<INT16>(Le16(b + 50));
  h->rcFrame.right = static_cast<INT16>(Le16(b + 52));
  h->rcFrame.bottom = static_cast<INT16>(Le16(b + 54));
  h->dwIFrames = 0;
  return 0;
}

int AVI_strf_parser(const UINT8* b, UINT32 size, UINT8 streamtype) {
  if (streamtype == 2) {
    if (divx_vmode) return 0;
    divx_vmode = true;
    return AVI_BitmapInfoHeaderParser(b, size) != 0 ? 11 : 0;
  }
  if (streamtype == 1) {
    if (divx_amode) return 0;
    divx_amode = true;
    return AVI_WaveFormatHeaderparser(b, size) != 0 ? 11 : 0;
  }
  return 10;
}

int AVI_BitmapInfoHeaderParser(const UINT8* b, UINT32 size) {
  if (size < 40) return 8;
  AVI_BITMAPINFOHEADER& h = AVIBitmapInfoHeader;
  h.biSize = Le32(b);
  h.biWidth = static_cast<INT32>(Le32(b + 4));
  h.biHeight = static_cast<INT32>(Le32(b + 8));
  h.biPlanes = Le16(b + 12);
  h.biBitCount = Le16(b + 14);
  h.biCompression = Le32(b + 16);
  h.biSizeImage = Le32(b + 20);
  h.biXPelsPerMeter = static_cast<INT32>(Le32(b + 24));
  h.biYPelsPerMeter = static_cast<INT32>(Le32(b + 28));
  h.biClrUsed = Le32(b + 32);
  h.biClrImportant = Le32(b + 36);
  return 0;
}

int AVI_WaveFormatHeaderparser(const UINT8* b, UINT32 size) {
  if (size < 16) return 9;
  AVI_WAVEFORMATEX& w = AVIWaveFormInfo;
  w.wFormatTag = Le16(b);
  w.nChannels = Le16(b + 2);
  w.nSamplesPerSec = Le32(b + 4);
  w.nAvgBytesPerSec = Le32(b + 8);
  w.nBlockAlign = Le16(b + 12);
  w.wBitsPerSample = Le16(b + 14);
  w.cbSize = size >= 18 ? Le16(b + 16) : 0;
  return 0;
}

UINT32 AVI_VideoDurationMs() {
  const AVISTREAMHEADER& h = AVIVideoStreamInfo;
  if (h.dwRate == 0 || h.dwScale == 0) return 1;
  const float ms = static_cast<float>(h.dwLength) * 1000.0f / (static_cast<float>(h.dwRate) / static_cast<float>(h.dwScale));
  const UINT32 v = ToU32(ms);
  return v == 0 ? 1 : v;
}

UINT32 AVI_AudioDurationMs() {
  const UINT32 v = ToU32(StreamMs(AVIAudioStreamInfo));
  return v == 0 ? 1 : v;
}

void set_visualESD_forAVI(UINT8* videoType, VISUAL_ESD* vESD, UINT32 movie_chunk_size, UINT32 audio_bitrate) {
  Mov.AVI.Divx_version_3xx = 0;
  std::memset(vESD, 0, sizeof *vESD);
  double a = StreamMs(AVIAudioStreamInfo);
  if (a < 1) a = 1;
  const double audio_bytes = static_cast<double>(audio_bitrate) * a / 8000.0;
  double v = StreamMs(AVIVideoStreamInfo);
  if (v < 1) v = 1;
  const double video_bytes = static_cast<double>(movie_chunk_size) - audio_bytes;
  vESD->avgBitrate = ToU32(video_bytes * 8.0 / (v / 1000.0));
  vESD->buffersizeDB = AVIVideoStreamInfo.dwSuggestedBufferSize;
  vTimeScale = 1000;
  *videoType = VideoTypeOfHandler(AVIVideoStreamInfo.fccHandler);
}

void set_audioESD_forAVI(UINT8* type, AUDIO_ESD* aESD) {
  std::memset(aESD, 0, sizeof *aESD);
  aESD->buffersizeDB = AVIAudioStreamInfo.dwSuggestedBufferSize;
  aESD->avgBitrate = AVIWaveFormInfo.nAvgBytesPerSec > 0xFFFFFFFFu / 8 ? 0xFFFFFFFFu : AVIWaveFormInfo.nAvgBytesPerSec * 8;
  aESD->channelConfiguration = static_cast<UINT8>(AVIWaveFormInfo.nChannels);
  aESD->samplingFrequency = AVIWaveFormInfo.nSamplesPerSec;
  aESD->samplingFrequencyIndex = get_audio_FsIndex(AVIWaveFormInfo.nSamplesPerSec);
  aTimeScale = 1000;
  *type = AudioTypeOfTag(AVIWaveFormInfo.wFormatTag);
  aESD->audioObjectType = *type;
}

UINT32 get_AVIPlaytime(UINT8 streamMode) {
  const UINT32 v = (streamMode & 2) != 0 ? ToU32(StreamMs(AVIVideoStreamInfo)) : 0;
  const UINT32 a = (streamMode & 1) != 0 ? ToU32(StreamMs(AVIAudioStreamInfo)) : 0;
  if (a > v && a - v > 5000) return v;
  return a > v ? a : v;
}

bool AVI_IsAudioEntry(const UINT8* e) { return IsAudioChunk(e); }

const UINT8* AVI_IndexEntry(UINT32 n) {
  if (n >= Mov.AVI.idx1ChunkCount) return nullptr;
  if (n < Mov.AVI.maxIdxCount) {
    return Mov.AVI.idx1DataPtr == nullptr ? nullptr : Mov.AVI.idx1DataPtr + UINT64{n} * 16;
  }
  return Mov.AVI.idx1DataVMPtr == nullptr ? nullptr : Mov.AVI.idx1DataVMPtr + UINT64{n - Mov.AVI.maxIdxCount} * 16;
}

int AVI_VIDEO_Get_AUInfo(tAUHeader* au) {
  const UINT8* e = AVI_IndexEntry(Mov.AVI.idxMarkerV);
  if (e == nullptr) return 1;
  if (IsVideoChunk(e)) {
    UINT32 at = 0;
    if (!DataOffset(e, &at)) return 1;
    au->mType = MEDIA_VIDEO;
    au->bDiscontinuity = 0;
    au->randomAccessFlag = Le32(e + 4) != 0 ? 1 : 0;
    au->pData = at;
    au->u32Size = Le32(e + 12);
    au->u32TimeStamp = ToU32(VideoFrameMs() * u32AVICurVSampleCount);
    ++u32AVICurVSampleCount;
  } else {
    au->mType = IsAudioChunk(e) ? MEDIA_AUDIO : MEDIA_NONE;
  }
  ++Mov.AVI.idxMarkerV;
  au->u32SampleCount = Mov.AVI.idxMarkerV;
  return 0;
}

int AVI_AUDIO_Get_AUInfo(tAUHeader* au) {
  const UINT8* e = AVI_IndexEntry(Mov.AVI.idxMarkerA);
  if (e == nullptr) return 1;
  if (IsAudioChunk(e)) {
    UINT32 at = 0;
    if (!DataOffset(e, &at)) return 1;
    au->mType = MEDIA_AUDIO;
    au->bDiscontinuity = 0;
    au->pData = at;
    const UINT32 size = Le32(e + 12);
    au->u32Size = size;
    const UINT32 block = AVIWaveFormInfo.nBlockAlign == 0 ? 1 : AVIWaveFormInfo.nBlockAlign;
    const bool first = u32AVICurASampleCount == 0;
    switch (audioType) {
      case 32: case 33: case 34: case 55: case 59: {
        const UINT32 frames = audioType == 55 || audioType == 59 ? size / block : (size + block - 1) / block;
        if (first) {
          const AVISTREAMHEADER& h = AVIAudioStreamInfo;
          fps = h.dwScale == 0 ? 0 : static_cast<double>(h.dwRate) / h.dwScale;
          AudTotalFrameCount = 0;
          au->u32TimeStamp = 0;
        } else {
          au->u32TimeStamp = nextTimeStamp;
        }
        AudTotalFrameCount += frames;
        nextTimeStamp = fps > 0 ? ToU32(AudTotalFrameCount * 1000.0 / fps) : 0;
        break;
      }
      case 56: {
        const UINT32 fs = get_match_FsIndex_vs_Fs(audioESD.samplingFrequencyIndex);
        const double per_unit = static_cast<double>(AVIAudioStreamInfo.dwRate) * 1024.0 / fs;
        if (first) {
          MSperFrame = 1024000.0 / fs;
          AudTotalSize = size;
          au->u32TimeStamp = 0;
        } else {
          au->u32TimeStamp = nextTimeStamp;
        }
        nextTimeStamp = per_unit > 0 ? ToU32(AudTotalSize * MSperFrame / per_unit) : 0;
        if (!first) AudTotalSize += size;
        break;
      }
      default: {
        const UINT32 fs = get_match_FsIndex_vs_Fs(audioESD.samplingFrequencyIndex);
        au->u32TimeStamp = (1152000 / fs) * u32AVICurASampleCount;
        break;
      }
    }
    ++u32AVICurASampleCount;
  } else {
    au->mType = IsVideoChunk(e) ? MEDIA_VIDEO : MEDIA_NONE;
  }
  ++Mov.AVI.idxMarkerA;
  au->u32SampleCount = Mov.AVI.idxMarkerA;
  return 0;
}

int AVIGetSampleInfo_Video(UINT32* au_Size, MediaType* mType, UINT32* au_offset, UINT8* Au_Keyframe) {
  const UINT8* e = AVI_IndexEntry(Mov.AVI.idxMarkerV);
  if (e != nullptr && IsVideoChunk(e)) {
    *mType = MEDIA_VIDEO;
    *au_offset = Le32(e + 8);
    *au_Size = Le32(e + 12);
    *Au_Keyframe = static_cast<UINT8>(Le32(e + 4));
    return 0;
  }
  if (e != nullptr && IsAudioChunk(e)) {
    *mType = MEDIA_AUDIO;
    return 0;
  }
  *mType = MEDIA_NONE;
  return 1;
}

int AVIGetSampleInfo_Audio(UINT32* au_Size, MediaType* mType, UINT32* au_offset) {
  const UINT8* e = AVI_IndexEntry(Mov.AVI.idxMarkerA);
  if (e != nullptr && IsAudioChunk(e)) {
    *mType = MEDIA_AUDIO;
    *au_offset = Le32(e + 8);
    *au_Size = Le32(e + 12);
    return 0;
  }
  if (e != nullptr && IsVideoChunk(e)) {
    *mType = MEDIA_VIDEO;
    return 0;
  }
  *mType = MEDIA_NONE;
  return 1;
}

int AVIGetSampleInfo(UINT32* au_Size, MediaType* mType, UINT32* au_offset) {
  const UINT8* e = AVI_IndexEntry(Mov.AVI.idxMarkerV);
  if (e == nullptr) return 1;
  if (IsVideoChunk(e)) {
    *mType = MEDIA_VIDEO;
  } else if (e[2] == 'w' && e[3] == 'b') {
    *mType = MEDIA_AUDIO;
  } else {
    return 1;
  }
  *au_offset = Le32(e + 8);
  *au_Size = Le32(e + 12);
  return 0;
}

void init_AVI_SampleCount_forFastSeek() {
  Mov.AVI.idxMarkerV = 0;
  Mov.AVI.idxMarkerA = 0;
  u32AVICurVSampleCount = 0;
  u32AVICurASampleCount = 0;
}

int AVI_VIDEO_seek_move_point(UINT32 move_point, tAUHeader* au, UINT8*) {
  if (MovCtrl.pmpPower == 0) return 1;
  const UINT32 from = move_point <= 500 ? 0 : move_point - 500;
  const UINT32 want = Iframe_Info != nullptr ? Iframe_Info[Mov.Iframe_count].Size : 0;
  for (;;) {
    if (AVI_VIDEO_Get_AUInfo(au) != 0) return 1;
    if (au->mType != MEDIA_VIDEO || au->randomAccessFlag == 0) continue;
    const UINT32 ms = vTimeScale == 0 ? au->u32TimeStamp : ToU32(au->u32TimeStamp * 1000.0 / vTimeScale);
    if (ms >= from && au->u32Size == want) return 0;
  }
}

int AVI_AUDIO_seek_move_point(UINT32 move_point, tAUHeader* au) {
  if (MovCtrl.pmpPower == 0) return 1;
  UINT32 previous = 0;
  for (;;) {
    if (AVI_AUDIO_Get_AUInfo(au) != 0) return 1;
    if (au->mType != MEDIA_AUDIO) continue;
    const UINT32 ms = vTimeScale == 0 ? au->u32TimeStamp : ToU32(au->u32TimeStamp * 1000.0 / vTimeScale);
    if (ms >= move_point) {
      Mov.FastMovePointGapTime = static_cast<INT32>(move_point - previous);
      return 0;
    }
    previous = ms;
  }
}

void AVI_Get_Previous_AUInfo() {
  bool other = false;
  for (;;) {
    Mov.AVI.idxMarkerV = Mov.AVI.idxMarkerV >= 2 ? Mov.AVI.idxMarkerV - 2 : 0;
    const UINT8* e = AVI_IndexEntry(Mov.AVI.idxMarkerV);
    if (e == nullptr || IsVideoChunk(e) || Mov.AVI.idxMarkerV == 0) break;
    if (other && u32AVICurASampleCount > 0) --u32AVICurASampleCount;
    other = !other;
  }
  ++Mov.AVI.idxMarkerV;
}

int get_AVIFirstIFrame(MediaType, tAUHeader* au) {
  au->mType = MEDIA_VIDEO;
  au->bDiscontinuity = 0;
  au->randomAccessFlag = 1;
  au->pData = 0;
  au->u32Size = 0;
  for (UINT32 n = 0; n < Mov.AVI.idx1ChunkCount; ++n) {
    const UINT8* e = AVI_IndexEntry(n);
    if (e == nullptr) break;
    if (IsVideoChunk(e) && (Le32(e + 4) & 0x10) != 0) {
      au->pData = static_cast<UINT32>(UINT64{Le32(e + 8)} + movi_chunk_start_offset + 8);
      au->u32Size = Le32(e + 12);
      break;
    }
  }
  return 1;
}
