// The AVI play manager. The RIFF walk trusts no size in the file: the hdrl list must fit the
// engine heap, the index must fit the file, and a large index's paged area must be available
// before it is taken.

#include "VOZarod/src/avi_playmgr.h"

#include <cstring>
#include <new>

#include <cstdlib>

#include "VOZarod/Aviparser/aviparser.h"
#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/mp4_playmgr.h"
#include "base/base/memory_pool.h"
#include "base/superpage.h"
#include "SysUtil/byte_stream.h"

namespace {

constexpr UINT32 kFirstIndexBytes = 16384;
// The engine heap the header list is read into (39,616 bytes).
constexpr UINT32 kHeaderListBytes = 0x9AC0;
constexpr UINT32 kIndexStaging = 2 * 1024 * 1024;

using bytes::Le32;
bool Is(const UINT8* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

bool ReadAt(INT32 fid, UINT32 at, void* buffer, UINT32 count) {
  if (at > 0x7FFFFFFFu) return false;
  if (MOVF_seek(fid, static_cast<INT32>(at), 0, FALSE, MOVF_VIDEO) != 0) return false;
  return count == 0 || MOVF_read(fid, buffer, count, FALSE, MOVF_VIDEO) == static_cast<INT32>(count);
}

bool ReadMore(INT32 fid, void* buffer, UINT32 count) {
  return count == 0 || MOVF_read(fid, buffer, count, FALSE, MOVF_VIDEO) == static_cast<INT32>(count);
}

// Loads `size` bytes of idx1 whose first four are in `head` (the file position is behind them):
// the whole index for a play, only its first 16 KB otherwise.
bool LoadIndex(INT32 fid, const UINT8* head, UINT32 size, int state) {
  if (MovPtr.aviIdxPtr == nullptr) return false;
  Mov.AVI.idx1DataPtr = MovPtr.aviIdxPtr;
  Mov.AVI.maxIdxCount = MovPtr.aviIdxSize / 16;
  Mov.AVI.idx1ChunkCount = 0;
  UINT32 take = state == AVI_PARSE_PLAY ? size : (size < kFirstIndexBytes ? size : kFirstIndexBytes);
  take &= ~15u;  // whole entries
  if (take < 16) return true;
  const UINT32 resident = take > MovPtr.aviIdxSize ? MovPtr.aviIdxSize : take;
  std::memcpy(MovPtr.aviIdxPtr, head, 4);
  if (!ReadMore(fid, MovPtr.aviIdxPtr + 4, resident - 4)) return false;
  if (take > resident) {
    if (Mov.AVI.idx1DataVMPtr != nullptr) {
      VirtualFree(Mov.AVI.idx1DataVMPtr);
      Mov.AVI.idx1DataVMPtr = nullptr;
    }
    const UINT32 rest = take - resident;
    bool failed = true;
    VirtualMemoryPool.GetFreePage((rest + 4095) / 4096, &failed);
    if (failed) return false;
    auto* staging = new (std::nothrow) UINT8[kIndexStaging];
    if (staging == nullptr) return false;
    auto* paged = static_cast<UINT8*>(VirtualAlloc(rest));
    Mov.AVI.idx1DataVMPtr = paged;
    bool ok = true;
    for (UINT32 done = 0; ok && done < rest;) {
      const UINT32 piece = rest - done < kIndexStaging ? rest - done : kIndexStaging;
      ok = ReadMore(fid, staging, piece);
      if (ok) std::memcpy(paged + done, staging, piece);
      done += piece;
    }
    delete[] staging;
    if (!ok) return false;
  }
  Mov.AVI.idx1ChunkCount = take / 16;
  if (Le32(MovPtr.aviIdxPtr + 8) != 4) movi_chunk_start_offset = 0;
  return true;
}

}  // namespace

int AVI_Parsing(INT32 fid, int parsing_state) {
  const UNSIGNED t0 = NU_Retrieve_Clock();
  UINT8 head[12];
  if (!ReadAt(fid, 0, head, sizeof head)) return -1;
  UINT32 content = 0;
  if (isAVIFormatcontent(head, &content) == 0) return -1;
  Mov.par_info.parsingFileSize = content;
  const UINT32 file_size = static_cast<UINT32>(MOVF_getFileSize(fid, Mov.fsize));
  Mov.AVI.hdrlChunkDataPtr = MovPtr.heap;
  Mov.AVI.idx1ChunkCount = 0;
  movi_chunk_start_offset = 0;
  movi_chunk_size = 0;
  bool hdrl = false, index = false;
  UINT64 pos = 12;
  while (pos + 12 <= content && pos + 12 <= file_size) {
    if (!ReadAt(fid, static_cast<UINT32>(pos), head, sizeof head)) return -1;
    MOVLOG(KMPEG, "Read data %d for header parsing", 12);
    const UINT32 size = Le32(head + 4);
    if (Is(head, "LIST")) {
      if (size < 4) return -1;
      if (Is(head + 8, "hdrl")) {
        // A list the heap cannot hold is not read over what follows it.
        if (size - 4 > kHeaderListBytes) return -1;
        if (parsing_state == AVI_PARSE_HEADERS) {
          // The information of a file leaves the play's heap alone: the list is read for the call.
          auto* list = new (std::nothrow) UINT8[size - 4 + 1];
          const bool ok = list != nullptr && ReadMore(fid, list, size - 4) && AVI_hdrl_parser(list, size - 4) == 0;
          delete[] list;
          return ok ? 0 : -1;
        }
        if (Mov.AVI.hdrlChunkDataPtr == nullptr || size - 4 > MovPtr.heapSize ||
            !ReadMore(fid, Mov.AVI.hdrlChunkDataPtr, size - 4)) {
          return -1;
        }
        if (AVI_hdrl_parser(Mov.AVI.hdrlChunkDataPtr, size - 4) != 0) return -1;
        hdrl = true;
      } else if (Is(head + 8, "movi")) {
        movi_chunk_start_offset = static_cast<UINT32>(pos + 8);
        movi_chunk_size = size - 4;
      } else if (!Is(head + 8, "INFO") && !Is(head + 8, "JUNK") && !Is(head + 8, "DXDT") &&
                 !Is(head + 8, "DMNU") && !Is(head + 8, "DMTA")) {
        return -1;
      }
    } else if (Is(head, "idx1")) {
      if (size > content || UINT64{size} > file_size - pos - 8) return -1;
      if (!LoadIndex(fid, head + 8, size, parsing_state)) return -1;
      index = true;
    } else if (!Is(head, "JUNK") && !Is(head, "RIFF") && !Is(head, "MTDA")) {
      return -1;
    }
    pos += UINT64{8} + size + (size & 1);
  }
  if (!hdrl || !index) return -1;
  MOVLOG(KMPEG, "<<LOC_AVI>> Parsing & Index Loading time %d ", static_cast<int>(NU_Retrieve_Clock() - t0));
  return 0;
}

// ---- Play ----

namespace {

constexpr const char* kSource = "VOZarod\\src\\avi_playmgr";
constexpr UNSIGNED kVideoStart = 3;
constexpr UNSIGNED kAudioStart = 2;
constexpr UINT32 kOtherEntriesPerTick = 600;
constexpr UINT32 kAudioRing = 1024 * 1024;

tAUHeader video_au, audio_au;
UNSIGNED v_interval, a_interval;

bool HasAudio() { return (TheSuperPage.streamMode & STREAM_AUDIO) != 0; }
bool HasVideo() { return (TheSuperPage.streamMode & STREAM_VIDEO) != 0; }

void ErrorExit(int line) {
  MOVLOG(KMPEG, "<<LOC_AVI_ERR>> play ends on an error -->%s(%d)\n", kSource, line);
  LocalPlay_ErrorExit();
}

// "Not running" is also the wait after a seek (2): the refilled rings restart the stream tasks.
bool DecodersWait() { return MovCtrl.runAvDecoder != 1; }

void StartDecoders() {
  if (DecodersWait()) set_compositor_run();
}

UINT32 FreeBytes(UINT32 wptr, UINT32 rptr, UINT32 size) {
  if (wptr < rptr) return rptr - wptr;
  return size > wptr ? size - wptr + rptr : rptr;
}

UINT32 Seconds(UINT8 bit) { return bufferingCheck(bit) / 1000; }

UINT32 AtLeast(UINT32 v, UINT32 floor) { return v < floor ? floor : v; }

// Reads the held unit into the dump buffer; false on a file error.
bool ReadUnit(INT32 fid, const tAUHeader& au, UINT32 stream, BOOL fast = FALSE) {
  if (au.pData > 0x7FFFFFFF || MOVF_seek(fid, static_cast<INT32>(au.pData), 0, fast, stream) != 0) return false;
  return MOVF_read(fid, MovPtr.AU_DumpBuff, au.u32Size, fast, stream) == static_cast<INT32>(au.u32Size);
}

void AVI_Adata_Pumping(INT32 fid, tAUHeader* au, UINT32 bufferStatus) {
  if (bufferStatus & 1) return;
  if (MovCtrl.getAFrameOffset) {
    UINT32 n = 0;
    do {
      if (AVI_AUDIO_Get_AUInfo(au) != 0) {
        MovSts.availAFrameInFile = 0;
        return;
      }
    } while (au->mType != MEDIA_AUDIO && ++n < kOtherEntriesPerTick);
    if (au->mType != MEDIA_AUDIO) return;
  }
  if (check_AVIframeBuffer_forMultiTrack(MOV_AUDIO_FRAME, au->u32Size) != 0) {
    MovCtrl.getAFrameOffset = FALSE;
    if (!MovCtrl.getVFrameOffset) StartDecoders();
    return;
  }
  if (au->mType == MEDIA_AUDIO) {
    // A chunk larger than the dump buffer is skipped rather than read over what follows it.
    if (au->u32Size <= MovPtr.AU_DumpBuffSize) {
      if (!ReadUnit(fid, *au, MOVF_AUDIO)) {
        MovCtrlErrEndReq();
        return;
      }
      compose_audioAU_fromFile(au, MovPtr.AU_DumpBuff);
    }
  }
  MovCtrl.getAFrameOffset = TRUE;
}

void AVI_Vdata_Pumping(INT32 fid, tAUHeader* au, UINT32 bufferStatus) {
  if (bufferStatus & 2) return;
  if (MovCtrl.getVFrameOffset) {
    UINT32 n = 0;
    do {
      if (AVI_VIDEO_Get_AUInfo(au) != 0) {
        MovSts.availVFrameInFile = 0;
        return;
      }
    } while (au->mType != MEDIA_VIDEO && ++n < kOtherEntriesPerTick);
    if (au->mType != MEDIA_VIDEO) return;
  }
  if (check_AVIframeBuffer_forMultiTrack(MOV_VIDEO_FRAME, au->u32Size) != 0) {
    MovCtrl.getVFrameOffset = FALSE;
    if (!MovCtrl.getAFrameOffset) StartDecoders();
    return;
  }
  if (au->mType == MEDIA_VIDEO && au->u32Size <= MovPtr.AU_DumpBuffSize) {
    if (!ReadUnit(fid, *au, MOVF_VIDEO)) {
      MovCtrlErrEndReq();
      return;
    }
    compose_AVI_visualAU_fromFile(au, MovPtr.AU_DumpBuff);
  }
  MovCtrl.getVFrameOffset = TRUE;
}

void Adapt(UINT8 bit, UNSIGNED* interval, NU_TIMER* timer, UNSIGNED floor) {
  const UINT32 b = bufferingCheck(bit);
  const UINT32 s = b / 1000;
  UNSIGNED candidate = 0;
  if (s < buffering_time) candidate = *interval / 2;
  if (s > buffering_time) candidate = *interval * 2;
  if (candidate < floor) candidate = floor;
  if (candidate > 200) candidate = 200;
  if (candidate != *interval) {
    *interval = candidate;
    PumpTimerReset(timer, candidate);
  }
}

void StopTimers() {
  PumpTimerStop(&nu_tid_pumping);
  PumpTimerStop(&nu_tid_apumping);
}

void StartTimers() {
  v_interval = kVideoStart;
  a_interval = kAudioStart;
  PumpTimerStart(&nu_tid_pumping, v_interval, EV_DATAPUMPING);
  PumpTimerStart(&nu_tid_apumping, a_interval, EV_ADATAPUMPING);
}

// The buffered units the decoders need before they start: about 4.2 s of video.
void StartupTest() {
  const AVISTREAMHEADER& h = AVIVideoStreamInfo;
  const UINT32 n = h.dwScale == 0 ? 0 : static_cast<UINT32>(static_cast<double>(h.dwRate) * 100.0 / (h.dwScale * 24.0));
  UINT32 ready = 0;
  if (HasVideo()) {
    if (writeIndex - readIndex < n) return;
    ready = 2;
    if (HasAudio()) {
      const UINT64 want = total_vsamplecount == 0 ? 0 : UINT64{n} * total_asamplecount / total_vsamplecount;
      if (writeIndexA - readIndexA >= want) ready |= 1;
    }
  } else {
    return;
  }
  if (ready == (TheSuperPage.streamMode & (STREAM_AUDIO | STREAM_VIDEO))) StartDecoders();
}

void Pump(UNSIGNED events) {
  const UINT32 state = check_AVIframeBuffer_forMultiTrack();
  if (DecodersWait()) {
    const UINT32 want = (HasAudio() ? 1u : 0u) | (HasVideo() ? 2u : 0u);
    if (want != 0 && (state & want) == want) {
      MOVLOG(KMPEG, "<<LOC_AVI>> If the vuffer is not full, U must check this routine again. \n");
      set_compositor_run();
    }
  }
  if (events & EV_DATAPUMPING) {
    if (MovSts.availVFrameInFile == 1) {
      AVI_Vdata_Pumping(Mov.vfid, &video_au, state);
      if (u32AVICurVSampleCount >= total_vsamplecount) MovSts.availVFrameInFile = 0;
      if (MovSts.availVFrameInFile == 0) {
        MovCtrl.getVFrameOffset = FALSE;
        StartDecoders();
      }
      if (HasVideo()) Adapt(STREAM_VIDEO, &v_interval, &nu_tid_pumping, 3);
    } else {
      MovCtrl.getVFrameOffset = FALSE;
      StartDecoders();
    }
  }
  if (events & EV_ADATAPUMPING) {
    if (MovSts.availAFrameInFile == 1) {
      AVI_Adata_Pumping(Mov.afid, &audio_au, state);
      if (u32AVICurASampleCount >= total_asamplecount) MovSts.availAFrameInFile = 0;
      if (MovSts.availAFrameInFile == 0) {
        MovCtrl.getAFrameOffset = FALSE;
        StartDecoders();
      }
      if (HasAudio()) Adapt(STREAM_AUDIO, &a_interval, &nu_tid_apumping, 2);
    } else {
      MovCtrl.getAFrameOffset = FALSE;
      StartDecoders();
    }
  }
  if (DecodersWait()) StartupTest();
}

void FwdStepSeeking() {
  MOVLOG(KMPEG, "<<LOC_AVI>> EV_FwdStepSeeking received from xxx --> %s(%d)\n", kSource, __LINE__);
  MovTakeEvents(T_LOCALPLAY, EV_DATAPUMPING | EV_ADATAPUMPING, NU_NO_SUSPEND);
  Mov.aplay_position = 5;
  MovCtrl.waitForIframe = 1;
  g_MP4Codec_Init = 1;
  MovSts.IframePlay_sts = IFRAMEPLAY_INIT;
  MovCtrl.displayScreen = FALSE;
  MovCtrl.prevDisplayScreen = FALSE;
  Mov.play_laptime = 0;
  MovSts.availVFrameInFile = HasVideo() ? 1 : 0;
  MovSts.availAFrameInFile = HasAudio() ? 1 : 0;
  ResetRxBuffers();
  MovCtrl.getVFrameOffset = HasVideo();
  MovCtrl.getAFrameOffset = HasAudio();
  UINT32 point = 0;
  if (HasVideo() && Iframe_Info != nullptr) {
    point = Iframe_Info[Mov.Iframe_count].DTStime;
  } else if (HasAudio()) {
    point = Mov.audioRestartTime > 0 ? static_cast<UINT32>(Mov.audioRestartTime) : 0;
  } else {
    point = Mov.textRestartTime;
  }
  init_AVI_SampleCount_forFastSeek();
  if (HasVideo()) {
    if (AVI_VIDEO_seek_move_point(point, &video_au, MovPtr.AU_DumpBuff) != 0) {
      MovSts.availVFrameInFile = 0;
      return;
    }
    MovCtrl.runAvDecoder = 2;
    if (video_au.mType == MEDIA_VIDEO) {
      if (video_au.u32Size > MovPtr.AU_DumpBuffSize || !ReadUnit(Mov.vfid, video_au, MOVF_VIDEO, TRUE)) return;
      compose_AVI_visualAU_fromFile(&video_au, MovPtr.AU_DumpBuff);
    }
  }
  if (HasAudio()) {
    if (AVI_AUDIO_seek_move_point(point, &audio_au) != 0) {
      MovSts.availAFrameInFile = 0;
      return;
    }
    MovCtrl.runAvDecoder = 2;
    if (audio_au.mType == MEDIA_AUDIO) {
      if (audio_au.u32Size > MovPtr.AU_DumpBuffSize || !ReadUnit(Mov.afid, audio_au, MOVF_AUDIO, TRUE)) return;
      compose_audioAU_fromFile(&audio_au, MovPtr.AU_DumpBuff);
    }
  }
  StartTimers();
}

void Seek() {
  FwdStepSeeking();
  // A stream the seek found nothing more of ends at its next tick.
  MovSts.availVFrameInFile = MovSts.availAFrameInFile = MovSts.availTFrameInFile = 1;
  Mov.AFrameCtrl.residLen = 0;
  Mov.AFrameCtrl.residSamps = 0;
}

bool IsVideoEntry(const UINT8* e) { return e[2] == 'd' && (e[3] == 'c' || e[3] == 'b'); }

}  // namespace

UINT32 check_AVIframeBuffer_forMultiTrack() {
  UINT32 state = 0;
  if (HasAudio() && writeIndexA > readIndexA) {
    const UINT32 need = 2 * AtLeast(AVIAudioStreamInfo.dwSuggestedBufferSize, 8192);
    if (Seconds(STREAM_AUDIO) > buffering_time || FreeBytes(awriteptr, areadptr, kAudioRing) <= need ||
        writeIndexA - readIndexA > 1495 || (total_asamplecount != 0 && writeIndexA >= total_asamplecount)) {
      state |= 1;
    }
  }
  if (HasVideo() && writeIndex > readIndex) {
    const UINT32 need = 2 * AtLeast(AVIVideoStreamInfo.dwSuggestedBufferSize, 16384);
    if (Seconds(STREAM_VIDEO) > buffering_time || FreeBytes(vwriteptr, vreadptr, MovPtr.VRxBuffSize) <= need ||
        writeIndex - readIndex >= 896) {
      state |= 2;
    }
  }
  if ((TheSuperPage.streamMode & STREAM_TEXT) != 0 && writeIndexT > readIndexT) {
    if (writeIndexT - readIndexT >= 55 || FreeBytes(twriteptr, treadptr, 32 * 1024) <= 512) state |= 8;
  }
  return state;
}

UINT32 check_AVIframeBuffer_forMultiTrack(UINT8 frameType, UINT32 frameSize) {
  switch (frameType) {
    case MOV_AUDIO_FRAME:
      if (writeIndexA <= readIndexA) return 0;
      // Never more than the table holds either.
      if (writeIndexA - readIndexA >= kAudioAuEntries - 1) return 1;
      if (UINT64{frameSize} * 2 >= FreeBytes(awriteptr, areadptr, MovPtr.ARxBuffSize)) return 1;
      if (g_cp.vidCodec == WMV9_CODEC && Seconds(STREAM_AUDIO) > buffering_time) return 1;
      if (total_asamplecount != 0 && writeIndexA >= total_asamplecount) return 1;
      return 0;
    case MOV_VIDEO_FRAME:
      if (writeIndex <= readIndex) return 0;
      if (writeIndex - readIndex >= kVideoAuEntries - 1) return 2;
      return UINT64{frameSize} * 2 >= FreeBytes(vwriteptr, vreadptr, MovPtr.VRxBuffSize) ? 2 : 0;
    case MOV_TEXT_FRAME:
      if (writeIndexT <= readIndexT) return 0;
      return writeIndexT - readIndexT >= 55 || UINT64{frameSize} * 2 >= FreeBytes(twriteptr, treadptr, MovPtr.TRxBuffSize)
                 ? 8
                 : 0;
    default: return 3;
  }
}

int AVI_Get_Iframe_info(UINT8 direction) {
  if (Iframe_Info == nullptr) {
    Iframe_Info = static_cast<Iframe_info_t*>(std::calloc(2, sizeof(Iframe_info_t)));
    if (Iframe_Info == nullptr) {
      MOVLOG(0x1000, "Iframe_Info dynamic allocation failure\n");
      return 0;
    }
  }
  Mov.Iframe_count = 0;
  Iframe_info_t& r = Iframe_Info[0];
  const double frame_ms = AVIVideoStreamInfo.dwRate == 0
                              ? 0
                              : static_cast<double>(AVIVideoStreamInfo.dwScale) * 1000.0 / AVIVideoStreamInfo.dwRate;
  const auto stamp = [&](UINT32 count) {
    const double ms = count * frame_ms;
    const float scaled = vTimeScale == 0 ? static_cast<float>(ms) : static_cast<float>(ms / vTimeScale) * 1000.0f;
    return scaled > 0 && scaled < 4.0e9f ? static_cast<UINT32>(scaled) : 0u;
  };
  const auto take = [&](UINT32 n, const UINT8* e) {
    r.FrameNum = 1;
    r.Addr = static_cast<UINT32>(UINT64{Le32(e + 8)} + movi_chunk_start_offset + 8);
    r.Size = Le32(e + 12);
    r.DTStime = stamp(u32AVICurVSampleCount);
    Mov.AVI.idxMarkerV = n;
  };
  if (direction == VDEC_FF) {
    r = {1, movi_chunk_start_offset + 8, 0, stamp(u32AVICurVSampleCount)};
    for (UINT32 n = Mov.AVI.idxMarkerV; n < Mov.AVI.idx1ChunkCount; ++n) {
      const UINT8* e = AVI_IndexEntry(n);
      if (e == nullptr) break;
      if (!IsVideoEntry(e)) continue;
      if ((Le32(e + 4) & 0x10) != 0 && n != Mov.AVI.idxMarkerV) {
        take(n, e);
        return 1;
      }
      ++u32AVICurVSampleCount;
    }
    MovSts.IframePlay_sts = IFRAMEPLAY_LAST;
  } else if (direction == VDEC_FR) {
    for (UINT32 n = Mov.AVI.idxMarkerV; n-- > 0;) {
      const UINT8* e = AVI_IndexEntry(n);
      if (e == nullptr || !IsVideoEntry(e)) continue;
      if (u32AVICurVSampleCount > 0) --u32AVICurVSampleCount;
      if ((Le32(e + 4) & 0x10) != 0) {
        take(n, e);
        return 1;
      }
    }
    MovSts.IframePlay_sts = IFRAMEPLAY_FIRST;
  }
  return 1;
}

void AVI_contents_playmgr() {
  Mov.par_info.Mpeg4Profile = 0;
  Mov.play_position = Mov.cposition = Mov.bposition = 0;
  Mov.fileFormat = AVI_FILE;
  MovSts.stopInBuffering = 0;
  MovCtrl.seekable = TRUE;
  video_au = audio_au = {};
  MOVLOG(KMPEG, "<<LOC_AVI>> File Format : AVI_FILE \n");
  const INT32 size = MOVF_getFileSize(Mov.vfid, Mov.fsize);
  if (size <= 0) {
    MOVLOG(KMPEG, "<<LOC_AVI_ERR>> File size is 0\n");
    return ErrorExit(__LINE__);
  }
  MOVLOG(KMPEG, "<<LOC_AVI>> File size(%ld byte)\n", static_cast<long>(size));
  if (Mov.AVI.idx1DataVMPtr != nullptr) {
    VirtualFree(Mov.AVI.idx1DataVMPtr);
    Mov.AVI.idx1DataVMPtr = nullptr;
  }
  MOVLOG(KMPEG, "<<LOC_AVI>> Header parsing start\n");
  if (AVI_Parsing(Mov.vfid, AVI_PARSE_PLAY) != 0) {
    MOVLOG(KMPEG, "<<LOC_AVI_ERR>> Header parsing error!!\n");
    return ErrorExit(__LINE__);
  }
  MOVLOG(KMPEG, "<<LOC_AVI>> Header parsing complete\n");

  TheSuperPage.streamMode = 0;
  set_audioESD_forAVI(&audioType, &audioESD);
  if (audioType == AVI_AUDIO_MP3 || audioType == AVI_AUDIO_AC3 || audioType == AVI_AUDIO_OGG) {
    g_cp.audBytesPerSec = audioESD.avgBitrate / 8;
    g_cp.audNumChannels = audioESD.channelConfiguration;
    g_cp.audSampleRate = audioESD.samplingFrequency;
    TheSuperPage.streamMode |= STREAM_AUDIO;
    if (Mov.bLocalFile) {
      Mov.afid = MOVF_open(Mov.FName, 0, TRUE, Mov.fsize, Mov.fileType, MOVF_AUDIO);
      if (Mov.afid < 0) {
        MOVLOG(KMPEG, "<<LOC_AVI_ERR>> File open error!!  check! -->%s(%d)\n", kSource, __LINE__);
        return ErrorExit(__LINE__);
      }
    } else {
      Mov.afid = Mov.vfid;
    }
    if (audioType == AVI_AUDIO_MP3) {
      g_cp.audioCodec = Mov.par_info.Mpeg4Profile == 1 ? MP3_CODEC : ARM_MP3_CODEC;
      MOVLOG(KMPEG, "<<LOC_AVI>> %d (ARM_CODEC(1) or not (0)), Profile %d(1:Simple, 2: Advanced) ",
             g_cp.audioCodec == ARM_MP3_CODEC ? 1 : 0, static_cast<int>(Mov.par_info.Mpeg4Profile));
    } else {
      g_cp.audioCodec = audioType == AVI_AUDIO_AC3 ? ARM_AC3_CODEC : ARM_OGG_CODEC;
    }
  } else {
    g_cp.audioCodec = NO_AUDIO;
    MovCtrl.getAFrameOffset = FALSE;
  }
  UINT8 vtype = 0;
  set_visualESD_forAVI(&vtype, &visualESD, movi_chunk_size, audioESD.avgBitrate);
  if (vtype == AVI_VIDEO_MPEG4 || vtype == AVI_VIDEO_DIVX) {
    mp4_Set_videoType(vtype);
    TheSuperPage.streamMode |= STREAM_VIDEO;
    const UINT8 a = g_cp.audioCodec;
    g_cp.vidCodec = Mov.AVI.Divx_version_3xx || a == ARM_AC3_CODEC || a == ARM_MP3_CODEC || a == ARM_OGG_CODEC ||
                            a == ARM_PCM_CODEC
                        ? DIVX_CODEC
                        : MPEG4_CODEC;
  } else if (vtype == AVI_VIDEO_WMV) {
    TheSuperPage.streamMode |= STREAM_VIDEO;
    g_cp.vidCodec = WMV9_CODEC;
  } else {
    g_cp.vidCodec = NO_VIDEO;
    MovCtrl.getVFrameOffset = FALSE;
  }
  if (HasVideo()) {
    const INT32 bw = AVIBitmapInfoHeader.biWidth, bh = AVIBitmapInfoHeader.biHeight;
    const UINT32 rw = bw < 0 ? 0u - static_cast<UINT32>(bw) : static_cast<UINT32>(bw);
    const UINT32 rh = bh < 0 ? 0u - static_cast<UINT32>(bh) : static_cast<UINT32>(bh);
    const UINT32 w = (rw + 15) & ~15u, h = (rh + 15) & ~15u;
    Mov.par_info.streamWidth = static_cast<UINT16>(w);
    Mov.par_info.streamHeight = static_cast<UINT16>(h);
    Mov.par_info.recordedWidth = static_cast<UINT16>(rw);
    Mov.par_info.recordedHeight = static_cast<UINT16>(rh);
    MOVLOG(KMPEG, "========> %d %d", static_cast<int>(rw), static_cast<int>(rh));
    if (UINT64{rw} * rh == 0 || rw > 0xFFFF || rh > 0xFFFF) {
      MOVLOG(KMPEG, "<<LOC_MP4_ERR>> VOL Error -->%s(%d)\n", kSource, __LINE__);
      return ErrorExit(__LINE__);
    }
    if ((rw & 1) != 0 || (rh & 1) != 0) {
      MOVLOG(KMPEG, "<<LOC_MP4_ERR>> width and height are not even -->%s(%d)\n", kSource, __LINE__);
      return ErrorExit(__LINE__);
    }
    if (g_cp.vidCodec != WMV9_CODEC && (UINT64{w} * h > 345600 || w > 720)) {
      MOVLOG(KMPEG, "<<LOC_AVI_ERR>> Video size over error!!\n");
      return ErrorExit(__LINE__);
    }
  }
  MOVChangePower(POWER_MPEG4_ARMDSP_MORE);
  if (!HasAudio() && !HasVideo()) {
    MOVLOG(KMPEG, "<<LOC_AVI_ERR>> No media! -->%s(%d)\n", kSource, __LINE__);
    return ErrorExit(__LINE__);
  }
  Mov.play_totaltime = get_AVIPlaytime(TheSuperPage.streamMode);
  MOVLOG(KMPEG, "<<LOC_AVI>> Total playing time (%d ms)\n", static_cast<int>(Mov.play_totaltime));
  total_vsamplecount = HasVideo() ? AVIVideoStreamInfo.dwLength : 0;
  total_asamplecount = 0;
  if (HasAudio()) {
    if (Mov.AVI.idx1ChunkCount < total_vsamplecount) {
      MOVLOG(KMPEG, "<<LOC_AVI_ERR>> incorrect A/V chunk numbers -->%s(%d)\n", kSource, __LINE__);
      return ErrorExit(__LINE__);
    }
    total_asamplecount = Mov.AVI.idx1ChunkCount - total_vsamplecount;
    const UINT32 lo = total_asamplecount < total_vsamplecount ? total_asamplecount : total_vsamplecount;
    const UINT32 hi = total_asamplecount < total_vsamplecount ? total_vsamplecount : total_asamplecount;
    if (lo != 0 && hi / lo > 300) {
      MOVLOG(KMPEG, "<<LOC_AVI_ERR>> remarkable difference of A/V chunk numbers -->%s(%d)\n", kSource, __LINE__);
      return ErrorExit(__LINE__);
    }
    if (bPluralStreamCnt || AVIContentHeaderInfo.StreamCnt > 2 || !HasVideo()) {
      total_asamplecount = 0;
      for (UINT32 n = 0; n < Mov.AVI.idx1ChunkCount; ++n) {
        const UINT8* e = AVI_IndexEntry(n);
        if (e != nullptr && AVI_IsAudioEntry(e)) ++total_asamplecount;
      }
    }
  }
  const UINT8* first = AVI_IndexEntry(Mov.AVI.maxIdxCount < Mov.AVI.idx1ChunkCount ? Mov.AVI.maxIdxCount : 0);
  if (first != nullptr && std::memcmp(first, "0000", 4) == 0) {
    MOVLOG(KMPEG, "<<LOC_AVI_ERR>> idx1 chunk error -->%s(%d)\n", kSource, __LINE__);
    return ErrorExit(__LINE__);
  }
  const UINT32 area = UINT32{Mov.par_info.recordedWidth} * Mov.par_info.recordedHeight;
  if (g_cp.vidCodec == MPEG4_CODEC && g_cp.audioCodec == MP3_CODEC &&
      (area >= 150000 || total_asamplecount < total_vsamplecount + 10)) {
    g_cp.vidCodec = DIVX_CODEC;
    g_cp.audioCodec = ARM_MP3_CODEC;
  } else if (g_cp.vidCodec == MPEG4_CODEC && !HasAudio() && area >= 150000) {
    g_cp.vidCodec = DIVX_CODEC;
  }
  buffering_time = !HasVideo() ? 5 : (!HasAudio() ? 7 : 10);
  if (HasVideo()) {
    MovSts.availVFrameInFile = 1;
    MovCtrl.getVFrameOffset = TRUE;
    if (total_vsamplecount < 50) MovCtrl.seekable = FALSE;
  } else {
    MovSts.availVFrameInFile = 0;
    MovCtrl.getVFrameOffset = FALSE;
    MovCtrl.seekable = FALSE;
  }
  if (HasAudio()) {
    MovSts.availAFrameInFile = 1;
    MovCtrl.getAFrameOffset = TRUE;
    MovCtrl.seekable = TRUE;
  } else {
    MovSts.availAFrameInFile = 0;
    MovCtrl.getAFrameOffset = FALSE;
  }
  MOVF_resetHeaderMode();
  createPlayTask();
  StartTimers();
  MovSts.localplayTask = MOVIE_TASK_RUN;
  LocalPlay_EventLoop({"<<LOC_AVI>>", "OFF", EV_DATAPUMPING | EV_ADATAPUMPING, StopTimers, StartTimers, Seek, Pump});
}
