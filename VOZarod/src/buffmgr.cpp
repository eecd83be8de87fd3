// The receive buffers: access units stored by the play managers and handed to the decode tasks,
// the decoder-configuration stores, and the audio sampling-frequency table.

#include <algorithm>
#include <cstring>

#include "VOZarod/AsfParser/asfparser.h"
#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/DspAlgs/ig_frameaudio.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/audiomgr.h"
#include "VOZarod/src/h264.h"
#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/rx_buffers.h"
#include "SysUtil/mpeg_audio.h"
#include "base/superpage.h"
#include "VOZarod/src/vid_task.h"

namespace {

UINT8* Store(int layer) { return layer == 0 ? Mov.par_info.volB_data : Mov.par_info.volE_data; }
}  // namespace

void set_VOLheader(int currentLayer, const UINT8* bitstream, int bitstreamLen) {
  UINT8* store = Store(currentLayer);
  std::memset(store, 0, 256);
  if (bitstream == nullptr || bitstreamLen < 4) return;
  const int n = bitstreamLen;
  int i = 0;
  while (i + 3 < n && !(bitstream[i] == 0 && bitstream[i + 1] == 0 && bitstream[i + 2] == 1 && bitstream[i + 3] < 0x40)) ++i;
  if (i + 3 >= n) return;
  UINT32 at = 1;
  if (bitstream[i + 3] >= 0x20 && currentLayer != 0) {
    // An enhancement VOL alone takes the base layer's video object start code in front.
    const UINT8* base = Mov.par_info.volB_data;
    if (base[0] >= 4) {
      std::memcpy(store + 1, base + 1, 4);
      at = 5;
    }
  } else if (bitstream[i + 3] >= 0x20) {
    MOVLOG(0x20, "<<VOL>>abnormal Vb-VOL bitstream !!!-->%s(%d)\n", __FILE__, __LINE__);
  }
  const UINT32 count = std::min<UINT32>(static_cast<UINT32>(n - i), 256 - at);
  std::memcpy(store + at, bitstream + i, count);
  store[0] = static_cast<UINT8>(at - 1 + count);
}

int get_VOLheader(int currentLayer, UINT8* StreamData, int* StreamLen) {
  const UINT8* store = Store(currentLayer);
  *StreamLen = store[0];
  if (store[0] == 0) return 1;
  std::memcpy(StreamData, store + 1, store[0]);
  return 0;
}

UINT8 get_audio_FsIndex(UINT32 sampling_frequency) {
  for (UINT8 i = 3; i <= 11; ++i) {
    if (kAacSampleRates[i] == sampling_frequency) return i;
  }
  return 15;
}

UINT32 get_match_FsIndex_vs_Fs(UINT8 fs_index) { return fs_index >= 3 && fs_index <= 11 ? kAacSampleRates[fs_index] : kAacSampleRates[5]; }

// ---- Access units in and out of the receive buffers ----


UINT32 gVideoDispTime, gAudioDispTime, gTextDispTime;
UINT32 buffering_time = 10;
UINT32 AudioSampleCountForOGG;
BOOL bVBL_discontinuity, bVbDiscontinuity, bVeDiscontinuity, bVOLheader_detect;
UINT32 delta_vbdts = 0xFFFFFFFF;

namespace {

// Storage-format AMR-NB frame sizes by frame type, the type byte included. The types without
// speech bits (the other codecs' comfort noise, the unused ones, no data) are the type byte
// alone: each is still 20 ms of the sound.
constexpr UINT32 kAmrFrameBytes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};

UINT32 ToMs(UINT32 stamp, UINT8 stream) {
  const UINT32 scale = get_mp4timescale(stream);
  if (scale == 0) return 0;
  return static_cast<UINT32>(static_cast<float>(stamp) / static_cast<float>(scale) * 1000.0f);
}

// Where an AU of `size` bytes starts in a ring of `ring` bytes: stored whole, from the start
// when it would pass the end.
UINT32 Place(UINT32& writeptr, UINT32 size, UINT32 ring) {
  if (writeptr + size > ring) writeptr = 0;
  const UINT32 at = writeptr;
  writeptr += size;
  return at;
}

// The key-frame test of MPEG-4 and H.263 video by its first bytes: 1 key, 0 not, -1 unknown.
int KeyFrameByBytes(const UINT8* b, UINT32 size) {
  if (size < 5) return -1;
  if (b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0xB6) return (b[4] >> 6) == 0 ? 1 : 0;
  if (b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0xB3) return 1;
  if (b[0] == 0 && b[1] == 0 && (b[2] & 0xFC) == 0x80) return (b[4] & 0x02) == 0 ? 1 : 0;
  return -1;
}

bool IsH263Picture(const UINT8* b, UINT32 size) { return size >= 5 && b[0] == 0 && b[1] == 0 && (b[2] & 0xFC) == 0x80; }

// Current play time in ms as the video gate sees it.
UINT32 PlayClock() {
  if (TheSuperPage.streamMode == STREAM_VIDEO || MovPtr.ARxBufMgrTbl == nullptr) {
    return NU_Retrieve_Clock() - Mov.OCRbase - static_cast<UINT32>(Mov.video_dts_offset);
  }
  const bool arm = g_cp.audioCodec >= ARM_AAC_CODEC;
  const UINT32 frames = arm ? (CommBufLen * 6) >> 12 : 20;
  const UINT32 queued = frames * Mov.defaultAudioDispTime;
  const UINT32 dts = AudioAu(readIndexA).DTS;
  return dts > queued ? dts - queued : 0;
}

}  // namespace

void compose_visualAU_fromFile(const tAUHeader* au, const UINT8* buffer, UINT8 content_type) {
  if (mp4_Get_videoType() == 30) {
    compose_h264visualAU_fromFile(au, buffer, content_type);
    return;
  }
  const bool enhance = au->mType == MEDIA_VIDEO_E;
  UINT32& index = enhance ? vewriteIndex : writeIndex;
  UINT32& writeptr = enhance ? vewriteptr : vwriteptr;
  UINT8* ring = enhance ? MovPtr.VeRxBuff : MovPtr.VRxBuff;
  const UINT32 ringSize = enhance ? MovPtr.VeRxBuffSize : MovPtr.VRxBuffSize;
  V_BUFMGRTBL& e = enhance ? EnhanceAu(index) : VideoAu(index);
  V_BUFMGRTBL& next = enhance ? EnhanceAu(index + 1) : VideoAu(index + 1);
  const UINT8 stream = enhance ? STREAM_VIDEO_E : STREAM_VIDEO;

  // A sample that does not fit its ring (the enhancement ring holds 3 KB) would be written past
  // it: it goes in as a missing sample instead.
  if (au->u32Size == 0 || au->u32Size > ringSize) {
    e = {};
    e.Au_startflag = e.Au_endflag = TRUE;
    e.SeqNo = index;
    e.startbufptr = e.endbufptr = writeptr;
    e.bDiscontinuity = TRUE;
    e.bEnhance_layer = enhance;
    e.DTS = ToMs(au->u32TimeStamp, stream);
    next.DTS = e.DTS + 30;
    ++index;
    if (!enhance) ++realIndex;
    return;
  }

  bool key = false;
  if (!enhance && MovCtrl.seekable && Iframe_Info != nullptr) {
    if (writeIFIndex <= Mov.Iframe_TotalCount && realIndex == Iframe_Info[writeIFIndex].FrameNum) {
      key = true;
      ++writeIFIndex;
    }
  } else {
    const int byBytes = KeyFrameByBytes(buffer, au->u32Size);
    if (byBytes < 0) {
      MOVLOG(0x20, "<<LOC_MP4_ERR>>VOP error\n");
      return;
    }
    key = byBytes == 1;
  }
  if (IsH263Picture(buffer, au->u32Size)) {
    const UINT8 format = (buffer[4] >> 2) & 7;
    if (format != 7 && get_h263sourceformat() == 0) set_h263sourceformat(format);
  }

  e = {};
  e.Au_startflag = e.Au_endflag = TRUE;
  e.SeqNo = index;
  e.bDiscontinuity = au->bDiscontinuity;
  e.randomAccessFlag = key;
  e.bEnhance_layer = enhance;
  e.DTS = ToMs(au->u32TimeStamp, stream);
  e.startbufptr = Place(writeptr, au->u32Size, ringSize);
  std::memcpy(ring + e.startbufptr, buffer, au->u32Size);
  e.endbufptr = writeptr;
  e.AuLength = au->u32Size;
  e.rxbyte = static_cast<INT32>(au->u32Size);
  ++index;
  if (!enhance) ++realIndex;
}

namespace {

// Stores one audio AU of `head` bytes followed by `size` bytes of `body`, due at `dts` ms.
A_BUFMGRTBL* StoreAudio(UINT32 dts, const UINT8* head, UINT32 headSize, const UINT8* body, UINT32 size) {
  const UINT32 total = headSize + size;
  if (total > MovPtr.ARxBuffSize) return nullptr;
  A_BUFMGRTBL& e = AudioAu(writeIndexA);
  e = {};
  e.Au_startflag = e.Au_endflag = TRUE;
  e.randomAccessFlag = TRUE;
  e.SeqNo = writeIndexA;
  e.DTS = dts;
  AudioAu(writeIndexA + 1).DTS = e.DTS + 30;
  e.startbufptr = Place(awriteptr, total, MovPtr.ARxBuffSize);
  if (headSize != 0) std::memcpy(MovPtr.ARxBuff + e.startbufptr, head, headSize);
  if (size != 0) std::memcpy(MovPtr.ARxBuff + e.startbufptr + headSize, body, size);
  e.endbufptr = awriteptr;
  e.AuLength = total;
  e.rxbyte = static_cast<INT32>(total);
  ++writeIndexA;
  return &e;
}

// Writes bits most significant first.
class BitWriter {
 public:
  BitWriter(UINT8* out, UINT32 capacity) : out_(out), capacity_(capacity) {}
  void Put(UINT32 value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      const UINT32 byte = at_ >> 3;
      if (byte >= capacity_) return;
      if (((value >> i) & 1) != 0) out_[byte] = static_cast<UINT8>(out_[byte] | (0x80 >> (at_ & 7)));
      ++at_;
    }
  }
  void Align() { at_ = (at_ + 7) & ~7u; }
  UINT32 Bytes() const { return std::min(at_ >> 3, capacity_); }

 private:
  UINT8* out_;
  UINT32 capacity_;
  UINT32 at_ = 0;
};

// The ADIF header that turns the track's raw AAC frames into a stream the DSP's stream-based
// decoder reads: one program configuration with the channel elements of the track's channel
// configuration. Returns its size.
UINT32 AdifHeader(UINT8* out, UINT32 capacity) {
  std::memset(out, 0, capacity);
  BitWriter w(out, capacity);
  for (const char c : {'A', 'D', 'I', 'F'}) w.Put(static_cast<UINT8>(c), 8);
  w.Put(0, 1);  // no copyright id
  w.Put(0, 1);  // copy
  w.Put(0, 1);  // home
  w.Put(1, 1);  // variable rate: no buffer fullness follows
  const UINT32 rate = audioESD.avgBitrate != 0 ? audioESD.avgBitrate : audioESD.maxBitrate;
  w.Put(std::min<UINT32>(rate, (1u << 23) - 1), 23);
  w.Put(0, 4);  // one program configuration
  // Front single and pair elements, back single and pair elements, low-frequency elements by
  // channel configuration (1 to 7); anything else is taken as stereo.
  struct Layout {
    UINT8 frontSce, frontCpe, backSce, backCpe, lfe;
  };
  static constexpr Layout kLayouts[8] = {{0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {1, 1, 0, 0, 0},
                                         {1, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {1, 1, 0, 1, 1}, {1, 2, 0, 1, 1}};
  const UINT8 cc = audioESD.channelConfiguration;
  const Layout& l = kLayouts[cc < 8 ? cc : 0];
  const UINT8 aot = audioESD.audioObjectType;
  w.Put(0, 4);                                 // element instance tag
  w.Put(aot >= 1 && aot <= 3 ? aot - 1 : 1, 2);  // Main, LC or SSR; anything else as LC
  UINT8 fsIndex = audioESD.samplingFrequencyIndex;
  if (fsIndex > 11) fsIndex = get_audio_FsIndex(getAudioSamplingFrequency());
  w.Put(fsIndex, 4);
  w.Put(l.frontSce + l.frontCpe, 4);
  w.Put(0, 4);  // side
  w.Put(l.backSce + l.backCpe, 4);
  w.Put(l.lfe, 2);
  w.Put(0, 3);  // associated data
  w.Put(0, 4);  // coupling channels
  w.Put(0, 1);  // no mono mix-down
  w.Put(0, 1);  // no stereo mix-down
  w.Put(0, 1);  // no matrix mix-down
  UINT32 sceTag = 0, cpeTag = 0;
  for (UINT8 i = 0; i < l.frontSce; ++i) w.Put(sceTag++, 5);  // not a pair, its tag
  for (UINT8 i = 0; i < l.frontCpe; ++i) w.Put(0x10 | cpeTag++, 5);
  for (UINT8 i = 0; i < l.backSce; ++i) w.Put(sceTag++, 5);
  for (UINT8 i = 0; i < l.backCpe; ++i) w.Put(0x10 | cpeTag++, 5);
  for (UINT8 i = 0; i < l.lfe; ++i) w.Put(i, 4);
  w.Align();
  w.Put(0, 8);  // no comment
  return w.Bytes();
}

}  // namespace

void compose_audioAU_fromFile(const tAUHeader* au, const UINT8* buffer) {
  A_BUFMGRTBL* e = StoreAudio(ToMs(au->u32TimeStamp, STREAM_AUDIO), nullptr, 0, buffer, au->u32Size);
  if (e == nullptr) return;
  e->pData = au->pData;
  e->u32Mp3SampleCount = au->u32MP3CurFrameCount;
  e->u32SampleCount = au->u32SampleCount;
}

void compose_AAC_ADIF_fromFile(const tAUHeader* au, const UINT8* buffer) {
  // The stream starts over at every start of play and every seek (both reset the write index),
  // so its first unit carries the header.
  UINT8 header[32];
  const UINT32 headSize = writeIndexA == 0 ? AdifHeader(header, sizeof header) : 0;
  A_BUFMGRTBL* e = StoreAudio(ToMs(au->u32TimeStamp, STREAM_AUDIO), header, headSize, buffer, au->u32Size);
  if (e != nullptr) e->pData = au->pData;
}

void compose_mpeg4aacAU(UINT32 base_cts, UINT32 nSubFrame, const UINT8* bufptr, UINT32 length) {
  // Sub-frame n of a unit is due n AAC frames (1024 samples each) after the unit's own time.
  const UINT32 rate = getAudioSamplingFrequency();
  const UINT64 scale = get_mp4timescale(STREAM_AUDIO);
  const UINT64 offset = rate == 0 ? UINT64{nSubFrame} * 1024 : UINT64{nSubFrame} * 1024 * scale / rate;
  StoreAudio(ToMs(static_cast<UINT32>(base_cts + offset), STREAM_AUDIO), nullptr, 0, bufptr, length);
}

void compose_textAU_fromFile(const tAUHeader* au, const UINT8* buffer) {
  if (au->u32Size > MovPtr.TRxBuffSize) return;
  T_BUFMGRTBL& e = TextAu(writeIndexT);
  e = {};
  e.Au_startflag = e.Au_endflag = TRUE;
  e.SeqNo = writeIndexT;
  e.DTS = ToMs(au->u32TimeStamp, STREAM_TEXT);
  e.startbufptr = Place(twriteptr, au->u32Size, MovPtr.TRxBuffSize);
  if (au->u32Size != 0) std::memcpy(MovPtr.TRxBuff + e.startbufptr, buffer, au->u32Size);
  e.endbufptr = twriteptr;
  e.AuLength = au->u32Size;
  e.rxbyte = static_cast<INT32>(au->u32Size);
  ++writeIndexT;
}

void DetermineMPEG4ASP(const UINT8* vol_temp, UINT32 length) {
  if (length < 5) {
    Mov.par_info.Mpeg4Profile = 3;
    return;
  }
  const UINT8 pli = vol_temp[4];
  Mov.par_info.Mpeg4Profile = pli <= 3 ? 1 : pli >= 0xF0 && pli <= 0xF5 ? 2 : 3;
}

void clear_visualDiscontinuity() {
  bVbDiscontinuity = FALSE;
  bVeDiscontinuity = FALSE;
  delta_vbdts = 0xFFFFFFFF;
}

void calc_bufferingTime() {
  UINT32 size = 0, rate = 0;
  if (TheSuperPage.streamMode & STREAM_VIDEO) {
    size = visualESD.buffersizeDB;
    rate = visualESD.avgBitrate;
  } else {
    size = audioESD.buffersizeDB;
    rate = audioESD.avgBitrate;
  }
  UINT64 t = rate == 0 ? 0 : UINT64{size} * 8 / rate;
  if (t == 0) t = 10;
  if (t > 100) t = 100;
  if (t > 15) t = 10;
  if (t < 3) t = 3;
  buffering_time = static_cast<UINT32>(t);
}

void set_compositor_run() {
  MOVLOG(0x20, "<<BUF_DEC>> set decoder run (avdecoder status : %d)", static_cast<int>(MovCtrl.runAvDecoder));
  const UINT8 mode = TheSuperPage.streamMode;
  if (MovCtrl.runAvDecoder == 2) {
    MovCtrl.runAvDecoder = 1;
    const bool paused = MovCtrl.pauseBuffering != 0;
    if (mode & STREAM_VIDEO) {
      send_msgQ(Q_SYS2VID, paused ? Sys_Video_Restart : Sys_Video_FastMove_Restart,
                static_cast<UINT32>(Mov.vplay_position), 0);
    }
    if (mode & STREAM_AUDIO) {
      send_msgQ(Q_SYS2AUD, paused ? Sys_Audio_Restart : Sys_Audio_FastMove_Run, static_cast<UINT32>(Mov.aplay_position), 0);
    }
    MovCtrl.pauseBuffering = 0;
  } else if (MovCtrl.runAvDecoder == 0) {
    MovCtrl.runAvDecoder = 1;
    if (mode & STREAM_VIDEO) send_msgQ(Q_SYS2VID, Sys_Video_Start, 0, 0);
    if (mode & STREAM_AUDIO) send_msgQ(Q_SYS2AUD, Sys_Audio_Start, 0, 0);
    if (mode & STREAM_TEXT) send_msgQ(Q_SYS2TXT, Sys_Text_Start, 0, 0);
  }
}

UINT32 bufferingCheck(UINT8 mode) {
  auto span = [](UINT32 newest, UINT32 oldest) { return newest > oldest ? newest - oldest : 0; };
  if (mode & STREAM_AUDIO) {
    return writeIndexA > readIndexA ? span(AudioAu(writeIndexA - 1).DTS, AudioAu(readIndexA).DTS) : 0;
  }
  if (mode & STREAM_VIDEO) {
    return writeIndex > readIndex ? span(VideoAu(writeIndex - 1).DTS, VideoAu(readIndex).DTS) : 0;
  }
  if (mode & STREAM_TEXT) {
    return writeIndexT > readIndexT ? span(TextAu(writeIndexT - 1).DTS, TextAu(readIndexT).DTS) : 0;
  }
  return 0;
}

int get_visualAU_fromVRxBuff(int currentLayer, UINT8* bDiscontinuity, UINT32* frame_index, UINT8** vbuffptr,
                             UINT32* StreamLen, int* nextLayer) {
  *StreamLen = 0;
  *bDiscontinuity = 0;
  if (MovCtrl.pauseBuffering == 0 && MovCtrl.checkVDTS != 0) {
    MovCtrl.checkVDTS = 0;
    const UINT32 now = PlayClock();
    INT32 current = Mov.visualCurrentLayer, next = 0;
    UINT32 nextDTS = 0;
    get_nextLayer(&current, &next, &nextDTS);
    *nextLayer = next;
    const UINT32 due = *nextLayer != 0 ? EnhanceAu(vereadIndex).DTS : VideoAu(readIndex).DTS;
    if (due > now + 100) {
      gVideoDispTime = due - now;
      return 1;
    }
  }
  gVideoDispTime = getNextVideoEventTime(&Mov.visualCurrentLayer, &Mov.visualNextLayer);
  *nextLayer = Mov.visualNextLayer;

  const bool enhance = currentLayer != 0;
  V_BUFMGRTBL& e = enhance ? EnhanceAu(vereadIndex) : VideoAu(readIndex);
  // With no audio left to lead, the video's own times are the play time.
  const bool videoLeads = TheSuperPage.streamMode == STREAM_VIDEO ||
                          (MovSts.availAFrameInFile == 0 && readIndexA >= writeIndexA);
  if (videoLeads) {
    if (Mov.play_totaltime == 0) Mov.play_totaltime = 1;
    if (e.DTS >= Mov.play_starttime) Mov.play_laptime = e.DTS - Mov.play_starttime;
  }
  UINT32& readptr = enhance ? vereadptr : vreadptr;
  UINT8* ring = enhance ? MovPtr.VeRxBuff : MovPtr.VRxBuff;
  if (readptr != e.startbufptr) readptr = e.startbufptr;
  const UINT32 length = e.endbufptr - readptr;
  bool broken = length != e.AuLength;
  bool discontinuous = false;

  if (!enhance) {
    if (e.randomAccessFlag) {
      ++Mov.Iframe_count;
      if (broken) {
        discontinuous = true;
        e.bDiscontinuity = TRUE;
        e.randomAccessFlag = FALSE;
      } else {
        MovCtrl.waitForIframe = 0;
      }
    } else {
      if (e.bDiscontinuity || broken) {
        discontinuous = broken = true;
        e.bDiscontinuity = TRUE;
      }
      if (readIndex != prev_readIndex + 1) discontinuous = broken = true;
    }
    if (discontinuous) {
      MovCtrl.waitForIframe = 1;
      bVBL_discontinuity = TRUE;
    } else {
      prev_readIndex = readIndex;
      bVBL_discontinuity = FALSE;
    }
  } else {
    if (e.randomAccessFlag) {
      if (broken) {
        discontinuous = true;
        e.bDiscontinuity = TRUE;
        e.randomAccessFlag = FALSE;
      }
    } else {
      const V_BUFMGRTBL& baseBefore = VideoAu(readIndex - 1);
      const bool baseContinues = readIndex - 1 == prev_readIndex;
      if (!baseBefore.randomAccessFlag && (baseBefore.bDiscontinuity || !baseContinues)) discontinuous = broken = true;
      if (e.bDiscontinuity) discontinuous = broken = true;
      if (vereadIndex != prev_vereadIndex + 1) discontinuous = broken = true;
      if (discontinuous && (baseBefore.randomAccessFlag || baseContinues) && !e.bDiscontinuity && !bVBL_discontinuity) {
        discontinuous = broken = false;  // the base layer it refines is intact
      }
      if (!discontinuous && e.DTS >= baseBefore.DTS + delta_vbdts && VideoAu(readIndex).bDiscontinuity) {
        discontinuous = broken = true;
      }
      if (bVBL_discontinuity) discontinuous = broken = true;
    }
    if (discontinuous) {
      MovCtrl.waitForIframe = 1;
    } else {
      prev_vereadIndex = vereadIndex;
    }
  }
  MovCtrl.curVFrameBroken = broken ? 1 : 0;
  if (!broken) {
    *vbuffptr = ring + readptr;
    *StreamLen = length;
    *frame_index = enhance ? vereadIndex : readIndex;
  }
  *bDiscontinuity = discontinuous ? 1 : 0;
  if (enhance) {
    ++vereadIndex;
  } else {
    ++readIndex;
  }
  readptr += length;
  Mov.ASF.displayPacketNo = VideoAu(readIndex).SeqNo;
  return 0;
}

int get_audioAU_fromARxBuff(UINT8** StreamData, UINT32* StreamLen, UINT32* abuffptr) {
  gAudioDispTime = getNextAudioEventTime();
  A_BUFMGRTBL& e = AudioAu(readIndexA);
  if (areadptr != e.startbufptr) {
    MOVLOG(0x1000, "Warn Mis-match A-readptr[%d] with Start Pointer !!!", static_cast<int>(areadptr));
    areadptr = e.startbufptr;
  }
  const UINT32 length = e.endbufptr - areadptr;
  MovCtrl.curAFrameBroken = length != e.AuLength ? 1 : 0;
  AudioSampleCountForOGG = e.u32SampleCount;
  *StreamLen = 0;
  if (MovCtrl.curAFrameBroken == 0) {
    *StreamData = MovPtr.ARxBuff + areadptr;
    *abuffptr = areadptr;
    *StreamLen = length;
  }
  ++readIndexA;
  areadptr += length;
  return 0;
}

int get_amrAU_fromARxBuff(UINT8** StreamData, UINT32* StreamLen, UINT32* abuffptr, UINT32* no_of_frame) {
  *StreamLen = 0;
  gAudioDispTime = getNextAudioEventTime();
  const A_BUFMGRTBL& e = AudioAu(readIndexA);
  if (areadptr < e.startbufptr || areadptr >= e.endbufptr) areadptr = e.startbufptr;
  const UINT32 rest = e.endbufptr - areadptr;
  const UINT8* p = MovPtr.ARxBuff + areadptr;
  UINT32 bytes = 0;
  *no_of_frame = 0;
  // A sample's frames, each its own size: comfort noise and no-data frames count as much
  // time as speech frames.
  const UINT32 per_sample = std::max<UINT32>(audioESD.framesPerSample, 1);
  while (bytes < rest) {
    const UINT8 type = (p[bytes] >> 3) & 0xF;
    bytes += kAmrFrameBytes[type];
    *no_of_frame += 1;
    if (*no_of_frame >= per_sample) break;
  }
  bytes = std::min(bytes, rest);
  *StreamData = MovPtr.ARxBuff + areadptr;
  *abuffptr = areadptr;
  *StreamLen = bytes;
  if (rest > bytes) {
    areadptr += bytes;
    gAudioDispTime = Mov.defaultAudioDispTime;
  } else {
    ++readIndexA;
    areadptr = AudioAu(readIndexA).startbufptr;
  }
  return 0;
}

int get_textAU_fromTRxBuff(UINT8* StreamData, UINT32* StreamLen) {
  const T_BUFMGRTBL& e = TextAu(readIndexT);
  if (MovCtrl.pauseBuffering == 0) {
    const UINT32 now = NU_Retrieve_Clock();
    if (e.DTS + Mov.OCRbase > now + 100) {
      gTextDispTime = e.DTS + Mov.OCRbase - now;
      return 1;
    }
  }
  *StreamLen = 0;
  if (e.AuLength <= 256) {
    std::memcpy(StreamData, MovPtr.TRxBuff + e.startbufptr, e.AuLength);
    *StreamLen = e.AuLength;
  }
  ++readIndexT;
  treadptr = e.endbufptr;
  return 0;
}

// ---- ASF and AVI access units ----

namespace {

// Stores one video AU of the base ring, due at `dts` ms, with the provisional next time.
void StoreVideo(UINT32 dts, const UINT8* body, UINT32 size, BOOL key, UINT32 seq, UINT32 sample_count) {
  V_BUFMGRTBL& e = VideoAu(writeIndex);
  e = {};
  e.Au_startflag = e.Au_endflag = TRUE;
  e.SeqNo = seq;
  e.randomAccessFlag = key;
  e.DTS = dts;
  VideoAu(writeIndex + 1).DTS = dts + 30;
  e.startbufptr = Place(vwriteptr, size, MovPtr.VRxBuffSize);
  if (size != 0) std::memcpy(MovPtr.VRxBuff + e.startbufptr, body, size);
  e.endbufptr = vwriteptr;
  e.AuLength = size;
  e.rxbyte = static_cast<INT32>(size);
  e.u32SampleCount = sample_count;
  e.bDiscontinuity = size == 0;
  ++writeIndex;
  ++realIndex;
}

}  // namespace

UINT32 FirstVop(const UINT8* b, UINT32 size) {
  for (UINT32 i = 0; i + 4 <= size; ++i) {
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && b[i + 3] == 0xB6) return i;
  }
  return size;
}

void compose_ASF_visualAU_fromFile(const UINT8* buffer, UINT32 frameSize, UINT32 timestamp, UINT32 keyframeFlag) {
  if (mp4_Get_videoType() == 30) return;
  // A frame larger than the ring goes in as an empty, discontinuous one.
  const UINT32 size = frameSize > MovPtr.VRxBuffSize ? 0 : frameSize;
  StoreVideo(timestamp, buffer, size, size != 0 && keyframeFlag != 0, gp->numPktsParsed, 0);
}

void compose_ASF_audioAU_fromFile(const UINT8* buffer, UINT32 frameSize, UINT32 timestamp) {
  A_BUFMGRTBL* e = StoreAudio(timestamp, nullptr, 0, buffer, frameSize);
  if (e != nullptr) e->SeqNo = gp->numPktsParsed;
}

void compose_AVI_visualAU_fromFile(const tAUHeader* au, const UINT8* buffer) {
  UINT32 size = au->u32Size;
  if (size == 0 || au->mType != MEDIA_VIDEO || size > MovPtr.VRxBuffSize) return;
  const UINT8* b = buffer;
  if (!Mov.AVI.Divx_version_3xx) {
    if (!bVOLheader_detect) {
      if (size < 4 || b[0] != 0 || b[1] != 0 || b[2] != 1) return;
      const UINT8 code = b[3];
      if (!(code == 0xB0 || code == 0xB5 || code < 0x20 || (code & 0xD0) == 0)) return;
      if (code < 0x20) bVOLheader_detect = TRUE;
      if (code == 0xB0) DetermineMPEG4ASP(b, size);
      const UINT32 vop = FirstVop(b, size);
      if (vop < size) {
        bVOLheader_detect = TRUE;
        set_VOLheader(0, b, static_cast<int>(vop % 256));
        b += vop;
        size -= vop;
      }
    } else {
      if (size <= 4) return;
      const UINT32 vop = FirstVop(b, size);
      if (vop < size) {
        b += vop;
        size -= vop;
      }
    }
  }
  StoreVideo(ToMs(au->u32TimeStamp, STREAM_VIDEO), b, size, au->randomAccessFlag, writeIndex, au->u32SampleCount);
}

void set_ASFVOLheader(const UINT8* bitstream, int length) {
  UINT8* store = Mov.par_info.volB_data;
  std::memset(store, 0, sizeof Mov.par_info.volB_data);
  const int n = length < 0 ? 0 : (length > 255 ? 255 : length);
  store[0] = static_cast<UINT8>(n);
  if (n > 0) std::memcpy(store + 1, bitstream, static_cast<size_t>(n));
  Mov.par_info.volB_length = static_cast<UINT32>(n);
}
