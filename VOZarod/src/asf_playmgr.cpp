// The ASF play manager. One pump takes the next frame of either stream from the packet parser,
// so the two rings fill in file order; the fetch flag and the availability flags serve both.

#include "VOZarod/src/asf_playmgr.h"

#include <cstdlib>
#include <new>

#include "VOZarod/AsfParser/asfparser.h"
#include "VOZarod/DspAlgs/ig_frameaudio.h"
#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/mp4_playmgr.h"
#include "VOZarod/src/rx_buffers.h"
#include "base/superpage.h"

namespace {

constexpr const char* kSource = "VOZarod\\src\\asf_playmgr";
constexpr UNSIGNED kStartInterval = 2;
constexpr UINT32 kAudioRing = 1024 * 1024;
constexpr UINT32 kMaxPixels = 129600;

UINT8* gPacketOrg;
UNSIGNED interval, candidate;
ASF_STATUS lastStatus;
UINT32 frameSize, frameTime, frameKey;
ASF_FRAME_TYPE frameType;

bool HasAudio() { return (TheSuperPage.streamMode & STREAM_AUDIO) != 0; }
bool HasVideo() { return (TheSuperPage.streamMode & STREAM_VIDEO) != 0; }

void StartDecoders() {
  if (MovCtrl.runAvDecoder == 0) set_compositor_run();
}

UINT32 FreeBytes(UINT32 wptr, UINT32 rptr, UINT32 size) {
  if (wptr < rptr) return rptr - wptr;
  return size > wptr ? size - wptr + rptr : rptr;
}

bool AllocatePacket() {
  delete[] gPacketOrg;
  gPacketOrg = new (std::nothrow) UINT8[gp->pktSize + 160];
  gp->pktBufOrg = gPacketOrg;
  gp->pktBuf = gPacketOrg == nullptr ? nullptr : gPacketOrg + ((32 - (PTR_TO_U32(gPacketOrg) & 31)) & 31);
  return gPacketOrg != nullptr;
}

void FreePacket() {
  delete[] gPacketOrg;
  gPacketOrg = nullptr;
  gp->pktBuf = gp->pktBufOrg = nullptr;
}

void ErrorExit(int line) {
  MOVLOG(KMPEG, "<<LOC_ASF_ERR>> play ends on an error -->%s(%d)\n", kSource, line);
  FreePacket();
  LocalPlay_ErrorExit();
}

bool SeekPacket(UINT32 packet, BOOL fast = FALSE) {
  const UINT64 at = UINT64{gp->dataStartPos} + UINT64{gp->pktSize} * packet;
  return at <= 0x7FFFFFFF && MOVF_seek(Mov.vfid, static_cast<INT32>(at), 0, fast, MOVF_VIDEO) == 0;
}

// The next audio frame in fast-move mode within `tries` frames: its time, or false.
bool NextAudio(UINT32 tries, UINT32* time) {
  for (UINT32 i = 0; i < tries; ++i) {
    UINT32 size = 0, t = 0, key = 0;
    ASF_FRAME_TYPE type{};
    const ASF_STATUS s = ASF_GetFrame(MovPtr.AU_DumpBuff, MovPtr.AU_DumpBuffSize, &size, &t, &key, &type, TRUE);
    if ((s & ~ASF_FRAME_TOO_BIG) != 0) return false;
    if (type == ASF_AUDIO_FRAME) {
      *time = t;
      return true;
    }
  }
  return false;
}

void StopTimers() { PumpTimerStop(&nu_tid_pumping); }

void StartTimers() {
  // Resumed without an immediate tick.
  interval = kStartInterval;
  PumpTimerReset(&nu_tid_pumping, interval);
}

void Adapt() {
  if (MovCtrl.runAvDecoder != 1 || MovSts.availAFrameInFile == 0 || MovSts.availVFrameInFile == 0) return;
  const UINT32 b = bufferingCheck(STREAM_VIDEO);
  const UINT32 s = b / 1000;
  if (s < buffering_time) candidate = b < 1000 ? interval / 4 : interval / 2;
  if (s > buffering_time) candidate = interval * 2;
  if (candidate < 10) candidate = 10;
  if (candidate > 300) candidate = 300;
  if (candidate != interval) {
    interval = candidate;
    PumpTimerReset(&nu_tid_pumping, interval);
  }
}

void Pump(UNSIGNED) {
  if (MovSts.availAFrameInFile == 0 || MovSts.availVFrameInFile == 0) {
    MovCtrl.getVFrameOffset = FALSE;
    MovSts.availAFrameInFile = MovSts.availVFrameInFile = 0;
    StartDecoders();
    return;
  }
  if (MovCtrl.getVFrameOffset) {
    lastStatus = ASF_GetFrame(MovPtr.AU_DumpBuff, MovPtr.AU_DumpBuffSize, &frameSize, &frameTime, &frameKey, &frameType,
                              FALSE);
  }
  if (lastStatus == ASF_NO_MORE_PACKETS) {
    MOVLOG(KMPEG, "<<LOC_ASF>> There are no more packets to parse in file. Every packets parsed!\n");
    MovSts.availAFrameInFile = MovSts.availVFrameInFile = 0;
    StartDecoders();
    return;
  }
  if ((lastStatus & ~ASF_FRAME_TOO_BIG) != 0) {
    MovSts.endReason = MOV_FILE_ERR_NOTPUMPING;
    PumpTimerStop(&nu_tid_pumping);
    MovCtrlErrEndReq();
    return;
  }
  if (frameType == ASF_VIDEO_FRAME && HasVideo()) {
    if (check_ASFframeBuffer_forSingleTrack(ASF_VIDEO_FRAME, frameSize) != 0) {
      MovCtrl.getVFrameOffset = FALSE;
      StartDecoders();
      return;
    }
    compose_ASF_visualAU_fromFile(MovPtr.AU_DumpBuff, frameSize, frameTime, frameKey);
  } else if (frameType == ASF_AUDIO_FRAME && HasAudio()) {
    if (check_ASFframeBuffer_forSingleTrack(ASF_AUDIO_FRAME, frameSize) != 0) {
      MovCtrl.getVFrameOffset = FALSE;
      StartDecoders();
      return;
    }
    compose_ASF_audioAU_fromFile(MovPtr.AU_DumpBuff, frameSize, frameTime);
  }
  MovCtrl.getVFrameOffset = TRUE;
  Adapt();
}

void Seek() {
  MOVLOG(KMPEG, "<<LOC_ASF>> EV_FwdStepSeeking received from xxx --> %s(%d)\n", kSource, __LINE__);
  ResetRxBuffers();
  MovSts.availAFrameInFile = MovSts.availVFrameInFile = 1;
  MovCtrl.runAvDecoder = 2;
  MovCtrl.getVFrameOffset = TRUE;
  MovSts.IframePlay_sts = IFRAMEPLAY_INIT;
  interval = kStartInterval;
  PumpTimerStart(&nu_tid_pumping, interval, EV_DATAPUMPING);
  if (!HasVideo()) {
    const INT32 p = ASF_findAudioPacketNum(Mov.audioRestartTime > 0 ? static_cast<UINT32>(Mov.audioRestartTime) : 0);
    gp->numPktsParsed = p > 0 ? static_cast<UINT32>(p) : 0;
  } else if (gp->numPktsParsed != 0) {
    gp->numPktsParsed -= 1;
  }
  const UINT32 packet = gp->numPktsParsed;
  ASF_ResetFrameState();
  gp->numPktsParsed = packet;
  if (!SeekPacket(packet)) {
    MovCtrlErrEndReq();
    return;
  }
  // The WMA decoder starts afresh at the new place.
  if (g_cp.audioCodec == ARM_WMA_CODEC) IG_FrameAudioDecodeforWMAInit();
  Mov.AFrameCtrl.residLen = 0;
  Mov.AFrameCtrl.residSamps = 0;
  g_MP4Codec_Init = 1;
  MovCtrl.displayScreen = FALSE;
  MovCtrl.prevDisplayScreen = FALSE;
}

}  // namespace

UINT32 check_ASFframeBuffer_forSingleTrack(UINT8 type, UINT32 size) {
  if (type == ASF_AUDIO_FRAME) {
    if (writeIndexA <= readIndexA) return 0;
    // Never more than the table holds either.
    if (writeIndexA - readIndexA >= kAudioAuEntries - 1) return 1;
    if (UINT64{size} * 2 >= FreeBytes(awriteptr, areadptr, kAudioRing < MovPtr.ARxBuffSize ? kAudioRing : MovPtr.ARxBuffSize)) return 1;
    if (!HasVideo() && bufferingCheck(STREAM_AUDIO) / 1000 > buffering_time) return 1;
    return 0;
  }
  if (type == ASF_VIDEO_FRAME) {
    if (writeIndex <= readIndex) return 0;
    if (writeIndex - readIndex >= kVideoAuEntries - 1) return 2;
    if (UINT64{size} * 2 >= FreeBytes(vwriteptr, vreadptr, MovPtr.VRxBuffSize)) return 2;
    return bufferingCheck(STREAM_VIDEO) / 1000 > buffering_time ? 2 : 0;
  }
  return 3;
}

int ASF_Get_Iframe_info() {
  Free_Iframe_info();
  const UINT32 window = gp->idxBufEndNum - gp->idxBufStartNum;
  const UINT32 entries = gp->numIndexEntries < window ? gp->numIndexEntries : window;
  Iframe_Info = static_cast<Iframe_info_t*>(std::calloc(entries + 2, sizeof(Iframe_info_t)));
  if (Iframe_Info == nullptr) return 1;
  UINT32 count = 0;
  UINT32 previous = gp->idxBufStartNum + 1;
  for (UINT32 i = 0; i < entries; ++i) {
    UINT32 packet = 0;
    UINT16 span = 0;
    if (!ASF_IndexEntry(gp->idxBufStartNum + i, &packet, &span)) break;
    if (packet == previous) continue;
    previous = packet;
    Iframe_info_t& r = Iframe_Info[++count];
    r.FrameNum = packet;
    r.Addr = static_cast<UINT32>(UINT64{gp->dataStartPos} + UINT64{packet} * gp->pktSize);
    r.Size = span;
    r.DTStime = gp->idxInterval * i;
  }
  Mov.Iframe_TotalCount = count;
  Iframe_Info[count + 1] = {gp->idxBufEndNum, 0, 0, Mov.play_totaltime};
  return count >= 5 ? 0 : 2;
}

INT32 ASF_findAudioPacketNum(UINT32 ftime) {
  const UINT32 remembered = gp->numPktsParsed;
  const UINT32 tries = gp->totalPkts;
  ASF_ResetFrameState();
  gp->numPktsParsed = 0;
  if (!SeekPacket(0, TRUE)) return -1;
  UINT32 t1 = 0, t2 = 0, result = 0;
  const auto restore = [&]() -> INT32 {
    gp->numPktsParsed = remembered;
    ASF_ResetFrameState();
    gp->numPktsParsed = remembered;
    return SeekPacket(remembered) ? static_cast<INT32>(result) : -1;
  };
  if (!NextAudio(tries, &t1) || !NextAudio(tries, &t2) || t2 <= t1) {
    MOVLOG(KMPEG, "<<LOC_ASF_WARN>> Can't find the packet for fastmove --> %s(%d)\n", kSource, __LINE__);
    result = 0;
    return restore();
  }
  UINT32 p = ftime / (t2 - t1);
  if (gp->totalPkts != 0 && p >= gp->totalPkts) p = gp->totalPkts - 1;
  const auto from = [&](UINT32 packet) {
    ASF_ResetFrameState();
    gp->numPktsParsed = packet;
    return SeekPacket(packet, TRUE);
  };
  if (!from(p)) return -1;
  UINT32 t = 0;
  if (NextAudio(tries, &t)) {
    if (t + 500 < ftime) {
      while (NextAudio(tries, &t) && t <= ftime + 500) {
      }
    } else if (t > ftime + 500) {
      if (!from(p > 10 ? p - 10 : 0)) return -1;
      while (NextAudio(tries, &t) && t <= ftime + 500) {
      }
    }
  }
  result = gp->numPktsParsed;
  return restore();
}

UINT32 ASF_getKeyFrame(UINT8* outBuff, UINT32* size, UINT32 startPacketAddr, UINT32 packetCount, UINT32* frameDTS) {
  ASF_ResetFrameState();
  if (gp->pktSize == 0 || startPacketAddr < gp->dataStartPos || startPacketAddr > 0x7FFFFFFF ||
      MOVF_seek(Mov.vfid, static_cast<INT32>(startPacketAddr), 0, TRUE, MOVF_VIDEO) != 0) {
    return ASF_SEEK_ERROR;
  }
  const UINT32 first = (startPacketAddr - gp->dataStartPos) / gp->pktSize;
  gp->numPktsParsed = first;
  for (;;) {
    UINT32 n = 0, t = 0, key = 0;
    ASF_FRAME_TYPE type{};
    const ASF_STATUS s = ASF_GetFrame(outBuff, MovPtr.AU_DumpBuffSize, &n, &t, &key, &type, TRUE);
    const UINT32 scanned = gp->numPktsParsed - first + (gp->payCnt != 0 ? 1 : 0);
    if ((s & ~ASF_FRAME_TOO_BIG) != 0) {
      MOVLOG(KMPEG, "<<LOC_ASF_WARN>> There are no more key frames !! -->%s(%d)", kSource, __LINE__);
      return 0;
    }
    if (type == ASF_VIDEO_FRAME && key != 0) {
      *size = n;
      if (frameDTS != nullptr) *frameDTS = t;
      return scanned == 0 ? 1 : scanned;
    }
    if (scanned >= packetCount) {
      MOVLOG(KMPEG, "<<LOC_ASF_WARN>> Key frame retrieve FAIL !! -->%s(%d)", kSource, __LINE__);
      return 0;
    }
  }
}

void Asf_contents_playmgr() {
  Mov.fileFormat = ASF_FILE;
  MovSts.stopInBuffering = 0;
  MOVLOG(KMPEG, "<<LOC_ASF>> Set fileFormat for ASF_FILE \n");
  const INT32 size = MOVF_getFileSize(Mov.vfid, Mov.fsize);
  if (size <= 0) {
    MOVLOG(KMPEG, "<<LOC_ASF_ERR>> File size is 0\n");
    return ErrorExit(__LINE__);
  }
  MOVLOG(KMPEG, "<<LOC_ASF>> File size(%ld byte)\n", static_cast<long>(size));
  MovCtrl.seekable = TRUE;
  ASFP_MemQuery(MAX_PARSER_PKT_SIZE);
  ASF_ParserInit(nullptr, nullptr, nullptr);
  ASF_VideoInfo video{};
  ASF_AudioInfo audio{};
  UINT32 total = 0, idx = 0;
  const ASF_STATUS s = ASF_ParseHdrSection(&video, &audio, &total, &idx);
  if (s == ASF_NO_INDEX_SECTION) {
    MovCtrl.seekable = FALSE;
  } else if (s != ASF_SUCCESS) {
    MOVLOG(KMPEG, "<<LOC_ASF_ERR>> Header parsing fail -->%s(%d)\n", kSource, __LINE__);
    return ErrorExit(__LINE__);
  }
  gp->videoBackup = 0;
  if (gp->pktSize > MAX_PARSER_PKT_SIZE || !AllocatePacket()) return ErrorExit(__LINE__);

  TheSuperPage.streamMode = 0;
  if (video.videoCodec == ASF_WMV9) {
    g_cp.vidCodec = WMV9_CODEC;
    if (UINT64{video.imageWidth} * video.imageHeight > kMaxPixels) {
      MOVLOG(KMPEG, "<<LOC_ASF_ERR>> Not support dimension (%d*%d)\n", static_cast<int>(video.imageWidth),
             static_cast<int>(video.imageHeight));
      return ErrorExit(__LINE__);
    }
    Mov.par_info.recordedWidth = static_cast<UINT16>(video.imageWidth);
    Mov.par_info.recordedHeight = static_cast<UINT16>(video.imageHeight);
    Mov.par_info.streamWidth = static_cast<UINT16>((video.imageWidth + 15) & ~15u);
    Mov.par_info.streamHeight = static_cast<UINT16>((video.imageHeight + 15) & ~15u);
    TheSuperPage.streamMode |= STREAM_VIDEO;
    if (video.imageWidth == 0 || video.imageHeight == 0) {
      MOVLOG(KMPEG, "<<LOC_MP4_ERR>> VOL Error -->%s(%d)\n", kSource, __LINE__);
      return ErrorExit(__LINE__);
    }
    if ((video.imageWidth & 1) != 0 || (video.imageHeight & 1) != 0) {
      MOVLOG(KMPEG, "<<LOC_MP4_ERR>> width and height are not even -->%s(%d)\n", kSource, __LINE__);
      return ErrorExit(__LINE__);
    }
    set_ASFVOLheader(video.volHeader, static_cast<int>(video.volLength));
  } else {
    g_cp.vidCodec = NO_VIDEO;
    MOVLOG(KMPEG, "<<LOC_ASF>> NO Video frame\n");
  }
  MOVLOG(KMPEG, "<<LOC_ASF>> Video codec set to %d-->%s(%d)\n", static_cast<int>(g_cp.vidCodec), kSource, __LINE__);
  switch (audio.audioCodec) {
    case ASF_MP3_AUDIO: g_cp.audioCodec = MP3_CODEC; break;
    case ASF_PCM_AUDIO: g_cp.audioCodec = PCM_CODEC; break;
    case ASF_WMA_V2_AUDIO: g_cp.audioCodec = ARM_WMA_CODEC; break;
    case ASF_GSMAMR_NOSID: case ASF_GSMAMR_SID: g_cp.audioCodec = GSMAMR_CODEC; break;
    default:
      g_cp.audioCodec = NO_AUDIO;
      MOVLOG(KMPEG, "<<LOC_ASF>> NO Audio frame\n");
      break;
  }
  if (g_cp.audioCodec != NO_AUDIO) {
    g_cp.audBytesPerSec = audio.bytesPerSec;
    g_cp.audNumChannels = audio.numChannels;
    g_cp.audSampleRate = audio.samplesPerSec;
    g_cp.wmaEncodeOpt = audio.encodeOpt;
    g_cp.wmaBlockAlign = audio.blockAlign;
    TheSuperPage.streamMode |= STREAM_AUDIO;
  }
  MOVLOG(KMPEG, "<<LOC_ASF>> Audio codec set to %d-->%s(%d)\n", static_cast<int>(g_cp.audioCodec), kSource, __LINE__);
  if (HasAudio() && HasVideo()) {
    MOVChangePower(POWER_MPEG4_ARMDSP_MORE);
  } else if (HasAudio()) {
    MOVChangePower(POWER_MPEG4_ARM_MORE);
    MovCtrl.seekable = TRUE;
  } else if (HasVideo()) {
    MOVChangePower(POWER_MPEG4_DSP_MORE);
  } else {
    MOVLOG(KMPEG, "<<LOC_ASF_ERR>> No media! -->%s(%d)\n", kSource, __LINE__);
    return ErrorExit(__LINE__);
  }
  Mov.play_totaltime = gp->preroll < total ? total - gp->preroll : total;
  if (HasVideo() && MovCtrl.seekable && ASF_Get_Iframe_info() != 0) {
    MOVLOG(KMPEG, "<<LOC_ASF>> Can't make I-frame information-Heap memory leak !!! -->%s(%d)\n", kSource, __LINE__);
    MovCtrl.seekable = FALSE;
  }
  MOVF_resetHeaderMode();
  NU_Sleep(10);
  if (!SeekPacket(0)) return ErrorExit(__LINE__);
  buffering_time = !HasVideo() ? 5 : (!HasAudio() ? 7 : 10);
  MovSts.availAFrameInFile = MovSts.availVFrameInFile = 1;
  MOVLOG(KMPEG, "<<LOC_ASF>> Total playing time (%d ms)\n", static_cast<int>(Mov.play_totaltime));
  createPlayTask();
  MovCtrl.getVFrameOffset = TRUE;
  lastStatus = ASF_SUCCESS;
  interval = kStartInterval;
  candidate = 0;
  PumpTimerStart(&nu_tid_pumping, interval, EV_DATAPUMPING);
  MovSts.localplayTask = MOVIE_TASK_RUN;
  LocalPlay_EventLoop({"<<LOC_ASF>>", "off", EV_DATAPUMPING, StopTimers, StartTimers, Seek, Pump});
  FreePacket();
}
