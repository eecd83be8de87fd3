// The MP4/3GP play manager. It runs in the local play task: the movie box is read into the
// heap and parsed in place, the codecs are chosen from what the parser found, and each stream
// is pumped one access unit per tick of its timer. A unit the tables place past the end of the
// file (a truncated file) ends its stream at the unit before; a unit larger than the dump
// buffer every read goes through is stored as a missing one (video) or skipped.

#include "VOZarod/src/mp4_playmgr.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/h264.h"
#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/movie_engine.h"
#include "base/superpage.h"

namespace {

constexpr const char* kSource = "VOZarod\\src\\mp4_playmgr";
constexpr UNSIGNED kStartInterval = 30;
constexpr UNSIGNED kPumpInterval = 2;
constexpr UINT32 kSeekTotals = 0x0FFFFFFF;

tAUHeader audio_Au_Info, video_Au_Info, text_AU_Info;
UNSIGNED a_pumpingInterval, v_pumpingInterval, t_pumpingInterval;
UNSIGNED tmpvar;
UINT32 nLayerLoadingCtrl;
UINT32 file_size;
// Whether the first enhancement-layer unit has been fetched since the start or the last seek.
bool gEnhanceStarted;

bool HasAudio() { return (TheSuperPage.streamMode & STREAM_AUDIO) != 0; }
bool HasVideo() { return (TheSuperPage.streamMode & STREAM_VIDEO) != 0; }
bool HasText() { return (TheSuperPage.streamMode & STREAM_TEXT) != 0; }
bool Layered() { return EnhancePlayflag == 1 && g_MMBuffer.u8VideoETrackNo != kNoTrack; }

UINT32 VideoCurrent() { return current_vsamplecount + (Layered() ? current_Evsamplecount : 0); }
UINT32 VideoTotal() { return total_vsamplecount + (Layered() ? total_Evsamplecount : 0); }

void ErrorExit(int line) {
  MOVLOG(KMPEG, "<<LOC_MP4_ERR>> play ends on an error -->%s(%d)\n", kSource, line);
  LocalPlay_ErrorExit();
}

// ---- Fetching ----

// The next video unit's layer, keeping decoding-time order between the two layers.
MediaType NextVideoLayer() {
  if (!Layered()) return MEDIA_VIDEO;
  const bool baseLeft = current_vsamplecount < total_vsamplecount || total_vsamplecount == 0;
  const bool enhanceLeft = current_Evsamplecount < total_Evsamplecount || total_Evsamplecount == 0;
  if (!enhanceLeft) return MEDIA_VIDEO;
  if (!baseLeft && nLayerLoadingCtrl != 0) return MEDIA_VIDEO_E;
  if (nLayerLoadingCtrl == 0) return MEDIA_VIDEO;
  // Until the first enhancement unit, every base unit before it goes first (its next time is
  // not known before it has been fetched).
  if (!gEnhanceStarted) return SecondV_DTS < First_ehnancelayer_dts ? MEDIA_VIDEO : MEDIA_VIDEO_E;
  // Equal times: the base unit first, the unit it refines.
  return SecondEnV_DTS < SecondV_DTS ? MEDIA_VIDEO_E : MEDIA_VIDEO;
}

void FetchVideo(tAUHeader* au) {
  const MediaType layer = NextVideoLayer();
  Get_AUInfo(layer, au);
  if (layer == MEDIA_VIDEO_E) gEnhanceStarted = true;
  ++nLayerLoadingCtrl;
}

// True when the held unit lies inside the file.
bool InsideFile(const tAUHeader& au) {
  return au.pData <= file_size && au.u32Size <= file_size - au.pData;
}

// Reads the held unit into the dump buffer; false on a file error.
bool ReadUnit(INT32 fid, const tAUHeader& au, UINT32 stream) {
  if (MOVF_seek(fid, static_cast<INT32>(au.pData), 0, FALSE, stream) != 0 ||
      MOVF_read(fid, MovPtr.AU_DumpBuff, au.u32Size, FALSE, stream) != static_cast<INT32>(au.u32Size)) {
    MOVLOG(KMPEG, "<<LOC_MP4_ERR>> File operation err!! Terminate!! -->%s(%d)\n", kSource, __LINE__);
    return false;
  }
  return true;
}

bool FitsDump(const tAUHeader& au) { return au.u32Size <= MovPtr.AU_DumpBuffSize; }

// Stores the held video unit; false on a file error.
bool StoreVideo() {
  tAUHeader au = video_Au_Info;
  if (!FitsDump(au)) {
    MOVLOG(KMPEG, "<<LOC_MP4_WARN>> AU larger than the dump buffer (%d) -->%s(%d)\n", static_cast<int>(au.u32Size),
           kSource, __LINE__);
    au.u32Size = 0;
    compose_visualAU_fromFile(&au, MovPtr.AU_DumpBuff, 0);
    return true;
  }
  const UINT32 stream = au.mType == MEDIA_VIDEO_E ? STREAM_VIDEO_E : MOVF_VIDEO;
  if (au.u32Size != 0 && !ReadUnit(Mov.vfid, au, stream)) return false;
  compose_visualAU_fromFile(&au, MovPtr.AU_DumpBuff, 0);
  return true;
}

bool StoreAudio() {
  if (!FitsDump(audio_Au_Info)) return true;  // skipped: the decoder goes on with the next
  if (audio_Au_Info.u32Size != 0 && !ReadUnit(Mov.afid, audio_Au_Info, MOVF_AUDIO)) return false;
  compose_audioAU_fromFile(&audio_Au_Info, MovPtr.AU_DumpBuff);
  return true;
}

bool StoreText() {
  if (!FitsDump(text_AU_Info)) return true;
  if (text_AU_Info.u32Size != 0 && !ReadUnit(Mov.tfid, text_AU_Info, STREAM_TEXT)) return false;
  compose_textAU_fromFile(&text_AU_Info, MovPtr.AU_DumpBuff);
  return true;
}

void FileSizeOver(int line) {
  MOVLOG(KMPEG, "<<LOC_MP4>> File size over! Terminate Video-Decoding -->%s(%d)\n", kSource, line);
}

// ---- Ring fullness ----

struct Ring {
  UINT32 write, read, wptr, rptr, size, entries, total;
};

bool RingFull(const Ring& r, UINT32 frameSize, UINT8 bit) {
  if (r.total != 0 && r.write == r.total) return true;
  if (r.write <= r.read) return false;
  // The table must not overtake the entries still to be read either.
  if (r.write - r.read >= r.entries - 1) return true;
  const UINT32 free = r.wptr < r.rptr ? r.rptr - r.wptr : r.size - r.wptr + r.rptr;
  if (UINT64{frameSize} * 2 >= free) return true;
  return bufferingCheck(bit) / 1000 > buffering_time;
}

// ---- The I-frame table ----

UINT32 Word(const UINT8* table, UINT32 index) { return CHARtoLONG(table + 4 * static_cast<size_t>(index)); }

// ---- Ticks ----

// "Not running" is also the wait after a seek (2): the refilled rings restart the stream tasks.
void StartDecodersIf(bool condition) {
  if (condition && MovCtrl.runAvDecoder != 1) set_compositor_run();
}

bool AudioEnded() { return !HasAudio() || MovSts.availAFrameInFile == 0; }
bool VideoEnded() { return !HasVideo() || MovSts.availVFrameInFile == 0; }

void AudioTick() {
  if (MovSts.availAFrameInFile != 1) {
    MovCtrl.getAFrameOffset = FALSE;
    StartDecodersIf(true);
    return;
  }
  bool cut = false;
  if (MovCtrl.getAFrameOffset) {
    Get_AUInfo(MEDIA_AUDIO, &audio_Au_Info);
    if (!InsideFile(audio_Au_Info)) {
      FileSizeOver(__LINE__);
      total_asamplecount = current_asamplecount - 1;
      if (total_asamplecount == 0) return ErrorExit(__LINE__);
      cut = true;
    }
  }
  if (!cut) {
    if (check_AVTframeBuffer_forMultiTrack(MOV_AUDIO_FRAME, audio_Au_Info.u32Size) != 0) {
      MovCtrl.getAFrameOffset = FALSE;
      StartDecodersIf(!MovCtrl.getVFrameOffset);
      return;
    }
    if (!StoreAudio()) return ErrorExit(__LINE__);
    MovCtrl.getAFrameOffset = TRUE;
  }
  if (current_asamplecount >= total_asamplecount) {
    PumpTimerStop(&nu_tid_apumping);
    MovSts.availAFrameInFile = 0;
    MovCtrl.getAFrameOffset = FALSE;
    StartDecodersIf(VideoEnded());
  }
}

void VideoTick() {
  if (MovSts.availVFrameInFile != 1) {
    MovCtrl.getVFrameOffset = FALSE;
    StartDecodersIf(true);
    return;
  }
  bool cut = false, full = false;
  if (MovCtrl.getVFrameOffset) {
    FetchVideo(&video_Au_Info);
    if (!InsideFile(video_Au_Info)) {
      FileSizeOver(__LINE__);
      total_vsamplecount = current_vsamplecount > 0 ? current_vsamplecount - 1 : 0;
      if (video_Au_Info.mType == MEDIA_VIDEO_E) {
        total_vsamplecount = current_vsamplecount;
        total_Evsamplecount = current_Evsamplecount - 1;
      } else if (Layered()) {
        total_Evsamplecount = current_Evsamplecount;
      }
      if (total_vsamplecount == 0) return ErrorExit(__LINE__);
      cut = true;
    }
  }
  if (!cut) {
    if (check_AVTframeBuffer_forMultiTrack(MOV_VIDEO_FRAME, video_Au_Info.u32Size, video_Au_Info.mType) != 0) {
      MovCtrl.getVFrameOffset = FALSE;
      full = true;
      StartDecodersIf(!MovCtrl.getAFrameOffset);
    } else {
      if (!StoreVideo()) return ErrorExit(__LINE__);
      MovCtrl.getVFrameOffset = TRUE;
    }
  }
  if (!full && VideoCurrent() >= VideoTotal()) {
    PumpTimerStop(&nu_tid_vpumping);
    MovSts.availVFrameInFile = 0;
    if (!Layered()) MovCtrl.getVFrameOffset = FALSE;
    StartDecodersIf(AudioEnded());
  }
  if (HasAudio() && MovSts.availAFrameInFile == 0 && !full) StartDecodersIf(true);
}

void TextTick() {
  if (MovSts.availTFrameInFile != 1) return;
  bool cut = false;
  if (MovCtrl.getTFrameOffset) {
    Get_AUInfo(MEDIA_TEXT, &text_AU_Info);
    if (!InsideFile(text_AU_Info)) {
      FileSizeOver(__LINE__);
      total_Tsamplecount = current_Tsamplecount - 1;
      if (total_Tsamplecount == 0) return ErrorExit(__LINE__);
      cut = true;
    }
  }
  if (!cut && MovCtrl.getTFrameOffset) {
    if (check_AVTframeBuffer_forMultiTrack(MOV_TEXT_FRAME, text_AU_Info.u32Size) != 0) {
      MovCtrl.getTFrameOffset = FALSE;
      return;
    }
    if (!StoreText()) return ErrorExit(__LINE__);
  }
  if (current_Tsamplecount >= total_Tsamplecount) {
    PumpTimerStop(&nu_tid_tpumping);
    MovSts.availTFrameInFile = 0;
    MovCtrl.getTFrameOffset = FALSE;
  }
}

// A stream's interval after a tick: halved while less than the target is buffered (quartered
// for video under a second), 1.2 times while more.
void Adapt(UINT8 bit, UNSIGNED* interval, NU_TIMER* timer, UNSIGNED low, UNSIGNED high, bool video) {
  const UINT32 buffered = bufferingCheck(bit);
  const UINT32 seconds = buffered / 1000;
  if (seconds < buffering_time) {
    tmpvar = *interval / 2;
    if (video && buffered < 1000) tmpvar = *interval / 4;
  } else if (seconds > buffering_time) {
    tmpvar = static_cast<UNSIGNED>(static_cast<double>(*interval) * 1.2);
  }
  tmpvar = std::clamp<UNSIGNED>(tmpvar, low, high);
  if (tmpvar != *interval) {
    *interval = tmpvar;
    PumpTimerReset(timer, tmpvar);
  }
}

void Pump(UNSIGNED events) {
  if (events & EV_ADATAPUMPING) AudioTick();
  if (events & EV_VDATAPUMPING) VideoTick();
  if (events & EV_TDATAPUMPING) TextTick();
  if (MovCtrl.runAvDecoder != 1) return;
  if ((events & EV_VDATAPUMPING) && MovSts.availVFrameInFile == 1) {
    Adapt(STREAM_VIDEO, &v_pumpingInterval, &nu_tid_vpumping, 5, 200, true);
  }
  if ((events & EV_ADATAPUMPING) && MovSts.availAFrameInFile == 1) {
    Adapt(STREAM_AUDIO, &a_pumpingInterval, &nu_tid_apumping, 1, 200, false);
  }
  if ((events & EV_TDATAPUMPING) && MovSts.availTFrameInFile == 1) {
    Adapt(STREAM_TEXT, &t_pumpingInterval, &nu_tid_tpumping, 1, 100, false);
  }
}

void StopTimers() {
  PumpTimerStop(&nu_tid_apumping);
  PumpTimerStop(&nu_tid_vpumping);
  PumpTimerStop(&nu_tid_tpumping);
}

void StartTimers() {
  if (HasAudio() && MovSts.availAFrameInFile == 1) PumpTimerStart(&nu_tid_apumping, a_pumpingInterval, EV_ADATAPUMPING);
  if (HasVideo() && MovSts.availVFrameInFile == 1) PumpTimerStart(&nu_tid_vpumping, v_pumpingInterval, EV_VDATAPUMPING);
  if (HasText() && MovSts.availTFrameInFile == 1) PumpTimerStart(&nu_tid_tpumping, t_pumpingInterval, EV_TDATAPUMPING);
}

void EmptyRings() {
  ResetRxBuffers();
  MovSts.IframePlay_sts = IFRAMEPLAY_INIT;
}

void Seek() {
  MOVLOG(KMPEG, "<<LOC_MP4>> EV_FwdStepSeeking received from xxx --> %s(%d)\n", kSource, __LINE__);
  Mov.aplay_position = 5;
  total_vsamplecount = total_asamplecount = total_Tsamplecount = kSeekTotals;
  if (Layered()) total_Evsamplecount = kSeekTotals;
  init_AVSampleCount_forFastSeek();
  gEnhanceStarted = false;
  MovCtrl.waitForIframe = 1;
  g_MP4Codec_Init = 1;
  MovCtrl.displayScreen = FALSE;
  MovCtrl.prevDisplayScreen = FALSE;
  MovTakeEvents(T_LOCALPLAY, EV_ADATAPUMPING | EV_VDATAPUMPING | EV_TDATAPUMPING, NU_NO_SUSPEND);
  Mov.play_laptime = 0;
  EmptyRings();
  UINT32 point = 0;
  if (HasVideo() && Iframe_Info != nullptr && Mov.Iframe_count <= Mov.Iframe_TotalCount) {
    point = Iframe_Info[Mov.Iframe_count].DTStime;
  } else if (HasAudio()) {
    point = static_cast<UINT32>(std::max(Mov.audioRestartTime, 0));
  } else if (HasText()) {
    point = Mov.textRestartTime;
  }
  // Every present stream pumps again, also one that had stored all its samples.
  MovSts.availAFrameInFile = HasAudio() ? 1 : 0;
  MovSts.availVFrameInFile = HasVideo() ? 1 : 0;
  MovSts.availTFrameInFile = HasText() && Mov.bLocalFile ? 1 : 0;
  MovCtrl.getAFrameOffset = HasAudio();
  MovCtrl.getVFrameOffset = HasVideo();
  MovCtrl.getTFrameOffset = HasText() && Mov.bLocalFile;
  if (seek_move_point(255, point, &audio_Au_Info, &video_Au_Info, &text_AU_Info, &nLayerLoadingCtrl) == 1) return;
  MovCtrl.runAvDecoder = 2;
  // The key-frame index goes on from the key frame the video restarts at; the sample count
  // behind it is that key frame's number in the file, not its place in the table.
  writeIFIndex = Mov.Iframe_count;
  realIndex = Iframe_Info != nullptr && Mov.Iframe_count <= Mov.Iframe_TotalCount ? Iframe_Info[Mov.Iframe_count].FrameNum
                                                                                  : Mov.Iframe_count;
  if (HasAudio() && MovSts.availAFrameInFile == 1) {
    if (!InsideFile(audio_Au_Info)) {
      FileSizeOver(__LINE__);
      return ErrorExit(__LINE__);
    }
    if (!StoreAudio()) return ErrorExit(__LINE__);
  }
  if (HasVideo() && MovSts.availVFrameInFile == 1) {
    if (!InsideFile(video_Au_Info)) {
      FileSizeOver(__LINE__);
      return ErrorExit(__LINE__);
    }
    const UINT32 before = writeIndex;
    if (!StoreVideo()) return ErrorExit(__LINE__);
    if (writeIndex != before) VideoAu(before).randomAccessFlag = TRUE;
  }
  if (HasText() && MovSts.availTFrameInFile == 1 && MovCtrl.getTFrameOffset) {
    if (!InsideFile(text_AU_Info)) {
      FileSizeOver(__LINE__);
      return ErrorExit(__LINE__);
    }
    if (!StoreText()) return ErrorExit(__LINE__);
  }
  a_pumpingInterval = v_pumpingInterval = t_pumpingInterval = kPumpInterval;
  StartTimers();
  Mov.AFrameCtrl.residLen = 0;
  Mov.AFrameCtrl.residSamps = 0;
}

// ---- Set-up ----

// Finds the top-level movie box: its offset and size, or false (logged).
bool FindMoov(UINT32* at, UINT32* size) {
  MOVLOG(KMPEG, "<<LOC_MP4>> Search MOOV atom\n");
  for (UINT32 offset = 0;;) {
    if (file_size < 8 || offset > file_size - 8) {
      MOVLOG(KMPEG, "<<LOC_MP4>> <<LOC_MP4_ERR>> Can not found MOOV atom. Terminate parsing -->%s(%d)\n", kSource,
             __LINE__);
      return false;
    }
    UINT8 head[8];
    const INT32 seek = MOVF_seek(Mov.vfid, static_cast<INT32>(offset), 0, FALSE, MOVF_VIDEO);
    const INT32 read = seek == 0 ? MOVF_read(Mov.vfid, head, 8, FALSE, MOVF_VIDEO) : -1;
    MOVLOG(KMPEG, "<<LOC_MP4>> File seek req:(%d), res:(%d)\n", static_cast<int>(offset), static_cast<int>(seek));
    if (seek != 0 || read != 8) return false;
    const UINT32 box = CHARtoLONG(head);
    if (head[4] == 'm' && head[5] == 'o' && head[6] == 'o' && head[7] == 'v') {
      *at = offset;
      *size = box;
      return true;
    }
    if (box < 8 || box > file_size - offset) {
      MOVLOG(KMPEG, "<<LOC_MP4_ERR>> Can not found MOOV atom. Terminate parsing  -->%s(%d)\n", kSource, __LINE__);
      return false;
    }
    offset += box;
  }
}

// The profile of one layer's video object: 1 simple, 2 advanced simple, 3 not supported; 0
// when the layer cannot be decoded.
int LayerProfile(int layer, Vo* vo) {
  MOVLOG(KMPEG, "<<LOC_MP4>> Profile checking \n");
  if (GetVoInfo(layer, vo) != 0) {
    MOVLOG(KMPEG, "<<LOC_MP4_ERR>> Video Object decode error!!-->%s(%d)\n", kSource, __LINE__);
    return 0;
  }
  const UINT8 pli = vo->profile_and_level_indication;
  int profile = 0;
  if (pli <= 15) {
    profile = 1;
    MOVLOG(KMPEG, "<<LOC_MP4>> Layer %d : simple profile \n", layer);
  } else if (pli >= 240) {
    profile = 2;
    MOVLOG(KMPEG, "<<LOC_MP4>> Layer %d : advanced simple profile \n", layer);
  } else {
    profile = 3;
    MOVLOG(KMPEG, "<<LOC_MP4>> Layer %d : Not support profile \n", layer);
  }
  MOVLOG(KMPEG, "<<LOC_MP4>> Video object type checking \n");
  if (vo->video_object_type_indication == 1) {
    profile = std::max(profile, 1);
    MOVLOG(KMPEG, "<<LOC_MP4>> Layer %d : simple video object \n", layer);
  } else if (vo->video_object_type_indication == 17) {
    profile = std::max(profile, 2);
    MOVLOG(KMPEG, "<<LOC_MP4>> Layer %d : advanced simple video object \n", layer);
  } else {
    profile = 3;
    MOVLOG(KMPEG, "<<LOC_MP4>> Layer %d : Not support video object \n", layer);
  }
  return profile;
}

// The video codec; false for a stream the play cannot take (logged).
bool ChooseVideo() {
  const UINT8 type = mp4_Get_videoType();
  if (!HasVideo()) {
    g_cp.vidCodec = NO_VIDEO;
    return true;
  }
  if (type == 20) {
    Vo vo{};
    const int base = LayerProfile(0, &vo);
    if (base == 0) return false;
    int profile = base;
    if (EnhancePlayflag == 1) {
      Vo enhance{};
      const int e = LayerProfile(1, &enhance);
      if (e == 0) return false;
      profile = e == 3 ? 3 : std::max(profile, e);
    }
    Mov.par_info.Mpeg4Profile = static_cast<UINT32>(profile);
    if (profile == 3) {
      MOVLOG(KMPEG, "<<LOC_MP4_ERR>> Not Support profile and video object type-->%s(%d)\n", kSource, __LINE__);
      return false;
    }
    g_cp.vidCodec = profile == 1 ? MPEG4_CODEC : MPEG4ASP_CODEC;
    Mov.par_info.streamWidth = static_cast<UINT16>(vo.width);
    Mov.par_info.streamHeight = static_cast<UINT16>(vo.height);
    Mov.par_info.recordedWidth = static_cast<UINT16>(vo.recordedWidth);
    Mov.par_info.recordedHeight = static_cast<UINT16>(vo.recordedHeight);
    if (vo.recordedWidth * vo.recordedHeight == 0) {
      MOVLOG(KMPEG, "<<LOC_MP4_ERR>> VOL Error -->%s(%d)\n", kSource, __LINE__);
      return false;
    }
    if ((vo.recordedWidth | vo.recordedHeight) & 1) {
      MOVLOG(KMPEG, "<<LOC_MP4_ERR>> width and height are not even -->%s(%d)\n", kSource, __LINE__);
      return false;
    }
    UINT8 vol[256];
    int length = 0;
    if (get_VOLheader(0, vol, &length) != 0) {
      TheSuperPage.streamMode &= static_cast<UINT8>(~STREAM_VIDEO);
      MovCtrl.getVFrameOffset = FALSE;
      g_cp.vidCodec = NO_VIDEO;
    }
  } else if (type == 10) {
    g_cp.vidCodec = MPEG4_CODEC;
  } else if (type == 30) {
    if (get_h264profile_indicator() != 66) {
      MOVLOG(KMPEG, "<<LOC_MP4_ERR>> Not Support profile and video object type-->%s(%d)\n", kSource, __LINE__);
      return false;
    }
    g_cp.vidCodec = H264_CODEC;
  } else if (type == 40) {
    g_cp.vidCodec = Mov.AVI.Divx_version_3xx ? DIVX_CODEC : MPEG4_CODEC;
  } else {
    g_cp.vidCodec = NO_VIDEO;
    TheSuperPage.streamMode &= static_cast<UINT8>(~STREAM_VIDEO);
    MovCtrl.getVFrameOffset = FALSE;
  }
  MOVLOG(KMPEG, "<<LOC_MP4>> Video codec set to %d-->%s(%d)\n", static_cast<int>(g_cp.vidCodec), kSource, __LINE__);
  return true;
}

void ChooseAudio() {
  if (audioType >= 1 && audioType <= 6) {
    const bool arm = Mov.par_info.Mpeg4Profile == 2 ||
                     (mp4_Get_videoType() == 20 &&
                      UINT32{Mov.par_info.recordedWidth} * Mov.par_info.recordedHeight > 150000);
    g_cp.audioCodec = arm ? ARM_AAC_CODEC : AAC_CODEC;
    if (arm) MOVChangePower(POWER_MPEG4_ARMDSP_MORE);
  } else if (audioType >= 32 && audioType <= 34) {
    g_cp.audioCodec = MP3_CODEC;
  } else if (audioType == 53) {
    g_cp.audioCodec = GSMAMR_CODEC;
  } else if (audioType == 22) {
    g_cp.audioCodec = ARM_BSAC_CODEC;
  } else {
    if (audioType == 0) MOVLOG(KMPEG, "<<LOC_MP4>> audioType == NULL_TYPE\n");
    g_cp.audioCodec = NO_AUDIO;
  }
  if (g_cp.audioCodec == NO_AUDIO) {
    TheSuperPage.streamMode &= static_cast<UINT8>(~STREAM_AUDIO);
    MovCtrl.getAFrameOffset = FALSE;
  } else {
    g_cp.audSampleRate = audioESD.samplingFrequency;
    g_cp.audNumChannels = audioESD.channelConfiguration;
  }
}

}  // namespace

UINT32 check_AVTframeBuffer_forMultiTrack(UINT8 frameType, UINT32 frameSize, MediaType layer) {
  switch (frameType) {
    case MOV_AUDIO_FRAME:
      return RingFull({writeIndexA, readIndexA, awriteptr, areadptr, 0x100000, kAudioAuEntries, total_asamplecount},
                      frameSize, STREAM_AUDIO)
                 ? STREAM_AUDIO
                 : 0;
    case MOV_VIDEO_FRAME: {
      // "Every unit stored" holds only for the ring the unit goes to: a layer that has stored
      // its last unit must not hold back the other layer's remaining ones.
      const bool toEnhance = layer == MEDIA_VIDEO_E;
      const bool base = RingFull({writeIndex, readIndex, vwriteptr, vreadptr, MovPtr.VRxBuffSize, kVideoAuEntries,
                                  toEnhance ? 0 : total_vsamplecount},
                                 toEnhance ? 0 : frameSize, STREAM_VIDEO);
      // The enhancement ring is small (3 KB): the next unit must fit it as well.
      const bool enhance = Layered() && RingFull({vewriteIndex, vereadIndex, vewriteptr, vereadptr,
                                                  MovPtr.VeRxBuffSize, kEnhanceAuEntries,
                                                  toEnhance ? total_Evsamplecount : 0},
                                                 toEnhance ? frameSize : 0, 0);
      return base || enhance ? STREAM_VIDEO : 0;
    }
    case MOV_TEXT_FRAME:
      return RingFull({writeIndexT, readIndexT, twriteptr, treadptr, 0x8000, kTextAuEntries, total_Tsamplecount},
                      frameSize, STREAM_TEXT)
                 ? STREAM_TEXT
                 : 0;
    default:
      return 3;
  }
}

int Get_Iframe_info() {
  Free_Iframe_info();
  tTrackAtom* t = g_Moov != nullptr && g_MMBuffer.u8VideoBTrackNo < g_Moov->u8NumOfTrack
                      ? &g_Moov->trak[g_MMBuffer.u8VideoBTrackNo]
                      : nullptr;
  if (t == nullptr) return 1;
  const tSampleTableAtom& stbl = t->mdia.minf.stbl;
  const UINT32 n = stbl.stss.u32EntryCount;
  Mov.Iframe_TotalCount = n;
  if (n < 5) return 1;
  Iframe_Info = static_cast<Iframe_info_t*>(std::calloc(n + 1, sizeof(Iframe_info_t)));
  if (Iframe_Info == nullptr) return 1;
  const UINT32 scale = t->mdia.mdhd.timeScale;
  // Running positions in the three tables: each key frame continues from the one before.
  UINT32 sttsEntry = 0, sttsBefore = 0;
  UINT64 timeBefore = 0;
  UINT32 stscEntry = 0, chunk = 1, chunkFirst = 1;  // chunk numbers and sample numbers from 1
  UINT32 addrChunk = 0, addrSample = 0, addr = 0;
  auto samplesPerChunk = [&]() -> UINT32 {
    while (stscEntry + 1 < stbl.stsc.u32EntryCount && Word(stbl.stsc.u32FirstChunk, 3 * (stscEntry + 1)) <= chunk) {
      ++stscEntry;
    }
    return stbl.stsc.u32EntryCount != 0 ? Word(stbl.stsc.u32FirstChunk, 3 * stscEntry + 1) : 0;
  };
  auto sizeOf = [&](UINT32 sample) -> UINT32 {
    if (stbl.stsz.u32SampleSize != 0) return stbl.stsz.u32SampleSize;
    return sample >= 1 && sample <= stbl.stsz.u32SampleCount ? Word(stbl.stsz.u32EntrySize, sample - 1) : 0;
  };
  for (UINT32 k = 1; k <= n; ++k) {
    const UINT32 b = Word(stbl.stss.u32SampleNumber, k - 1);
    while (sttsEntry < stbl.stts.u32EntryCount &&
           sttsBefore + Word(stbl.stts.u32SampleCountAndDelta, 2 * sttsEntry) < b) {
      const UINT32 count = Word(stbl.stts.u32SampleCountAndDelta, 2 * sttsEntry);
      sttsBefore += count;
      timeBefore += UINT64{count} * Word(stbl.stts.u32SampleCountAndDelta, 2 * sttsEntry + 1);
      ++sttsEntry;
    }
    const UINT32 delta = sttsEntry < stbl.stts.u32EntryCount ? Word(stbl.stts.u32SampleCountAndDelta, 2 * sttsEntry + 1) : 0;
    const UINT64 dts = timeBefore + UINT64{b >= sttsBefore + 1 ? b - 1 - sttsBefore : 0} * delta;
    Iframe_info_t& e = Iframe_Info[k];
    e.FrameNum = b;
    e.DTStime = scale != 0 ? static_cast<UINT32>(static_cast<float>(dts) / static_cast<float>(scale) * 1000.0f) : 0;
    for (UINT32 spc = samplesPerChunk(); spc != 0 && chunkFirst + spc <= b && chunk < stbl.stco.u32EntryCount;
         spc = samplesPerChunk()) {
      chunkFirst += spc;
      ++chunk;
    }
    // The address runs on inside a chunk: a long clip has thousands of key frames per chunk.
    if (chunk != addrChunk) {
      addrChunk = chunk;
      addrSample = chunkFirst;
      addr = chunk <= stbl.stco.u32EntryCount ? Word(stbl.stco.u32ChunkOffset, chunk - 1) : 0;
    }
    for (; addrSample < b; ++addrSample) addr += sizeOf(addrSample);
    e.Addr = addr;
    e.Size = sizeOf(b);
  }
  return 0;
}

int seek_move_point(UINT8, UINT32 move_point, tAUHeader* audio, tAUHeader* video, tAUHeader* text,
                    UINT32* layerCtrl) {
  bool audioDone = !HasAudio() || MovSts.availAFrameInFile != 1;
  bool videoDone = !HasVideo() || MovSts.availVFrameInFile != 1;
  bool textDone = !HasText() || MovSts.availTFrameInFile != 1 || !MovCtrl.getTFrameOffset;
  const UINT32 key = Iframe_Info != nullptr && Mov.Iframe_count <= Mov.Iframe_TotalCount
                         ? Iframe_Info[Mov.Iframe_count].FrameNum
                         : 1;
  while (!(audioDone && videoDone && textDone)) {
    if (MovCtrl.pmpPower == 0) return 1;
    if (!audioDone) {
      if (writeIndexA > 0 && AudioAu(writeIndexA - 1).DTS >= move_point) {
        audioDone = true;
      } else if (current_asamplecount < total_asamplecount) {
        Get_AUInfo(MEDIA_AUDIO, audio);
        const UINT32 scale = get_mp4timescale(STREAM_AUDIO);
        const UINT32 ms = scale != 0 ? static_cast<UINT32>(static_cast<float>(audio->u32TimeStamp) /
                                                           static_cast<float>(scale) * 1000.0f)
                                     : 0;
        if (ms >= move_point) {
          audioDone = true;
          Mov.FastMovePointGapTime = static_cast<INT32>(ms - move_point + 150);
        } else if (current_asamplecount >= total_asamplecount) {
          MovSts.availAFrameInFile = 0;
          audioDone = true;
        }
      } else {
        MovSts.availAFrameInFile = 0;
        audioDone = true;
      }
    }
    if (!videoDone) {
      if (writeIndex > 0 && VideoAu(writeIndex - 1).DTS >= move_point) {
        videoDone = true;
      } else if (VideoCurrent() < VideoTotal()) {
        nLayerLoadingCtrl = *layerCtrl;
        FetchVideo(video);
        *layerCtrl = nLayerLoadingCtrl;
        if (video->mType == MEDIA_VIDEO && current_vsamplecount == key) videoDone = true;
      } else {
        MovSts.availVFrameInFile = 0;
        videoDone = true;
      }
    }
    if (!textDone) {
      if (writeIndexT > 0 && TextAu(writeIndexT - 1).DTS >= move_point) {
        while (readIndexT < writeIndexT && TextAu(readIndexT).DTS < move_point) ++readIndexT;
        textDone = true;
      } else if (current_Tsamplecount < total_Tsamplecount) {
        Get_AUInfo(MEDIA_TEXT, text);
        const UINT32 scale = get_mp4timescale(STREAM_TEXT);
        const UINT32 ms = scale != 0 ? static_cast<UINT32>(static_cast<float>(text->u32TimeStamp) /
                                                           static_cast<float>(scale) * 1000.0f)
                                     : 0;
        if (ms >= move_point) textDone = true;
      } else {
        MovSts.availTFrameInFile = 0;
        textDone = true;
      }
    }
  }
  return 0;
}

void Mp4_contents_playmgr() {
  Mov.par_info.Mpeg4Profile = 0;
  Mov.fileFormat = MP4_FILE;
  MovSts.stopInBuffering = 0;
  a_pumpingInterval = v_pumpingInterval = t_pumpingInterval = kStartInterval;
  tmpvar = 0;
  nLayerLoadingCtrl = 0;
  gEnhanceStarted = false;
  audio_Au_Info = video_Au_Info = text_AU_Info = {};
  MOVLOG(KMPEG, "<<LOC_MP4>> File Format : MP4_FILE \n");

  const INT32 size = MOVF_getFileSize(Mov.vfid, Mov.fsize);
  file_size = size > 0 ? static_cast<UINT32>(size) : 0;
  Mov.fsize = file_size;
  MOVLOG(KMPEG, "<<LOC_MP4>> File size(%ld byte)\n", static_cast<long>(file_size));
  if (file_size == 0) {
    MOVLOG(KMPEG, "<<LOC_MP4_ERR>> File size is 0\n");
    return ErrorExit(__LINE__);
  }

  UINT32 moovAt = 0, moovSize = 0;
  if (!FindMoov(&moovAt, &moovSize)) return ErrorExit(__LINE__);
  if (moovSize < 8 || moovSize > file_size - moovAt) {
    MOVLOG(KMPEG, "<<LOC_MP4>> File size over! Terminate Video-Decoding -->%s(%d)\n", kSource, __LINE__);
    return ErrorExit(__LINE__);
  }
  delete[] Mov.MP4.Meta_data;
  Mov.MP4.Meta_data = new (std::nothrow) UINT8[moovSize];
  if (Mov.MP4.Meta_data == nullptr) {
    MOVLOG(KMPEG, "<<LOC_MP4_WARN>> Not enough Heap !!--> %s(%d)\n", kSource, __LINE__);
    return ErrorExit(__LINE__);
  }
  Mov.MP4.g_u32MoovSize = moovSize;
  MOVLOG(KMPEG, "<<LOC_MP4>> Read Moov header from file \n");
  const INT32 seek = MOVF_seek(Mov.vfid, static_cast<INT32>(moovAt), 0, FALSE, MOVF_VIDEO);
  MOVLOG(KMPEG, "<<LOC_MP4>> File seek req:(%d), res:(%d)\n", static_cast<int>(moovAt), static_cast<int>(seek));
  const INT32 read = seek == 0 ? MOVF_read(Mov.vfid, Mov.MP4.Meta_data, moovSize, FALSE, MOVF_VIDEO) : -1;
  MOVLOG(KMPEG, "<<LOC_MP4>> File read req:(%d), res:(%d)\n", static_cast<int>(moovSize), static_cast<int>(read));
  if (seek != 0 || read != static_cast<INT32>(moovSize)) return ErrorExit(__LINE__);

  MOVLOG(KMPEG, "<<LOC_MP4>> MPEG4 Header parsing start\n");
  if (mp4parser_main(Mov.MP4.Meta_data, moovSize) < 0) {
    MOVLOG(KMPEG, "<<LOC_MP4>> Moov Atom parsing fail!! -->%s(%d)\n", kSource, __LINE__);
    return ErrorExit(__LINE__);
  }
  MovCtrl.getVFrameOffset = HasVideo();
  MovCtrl.getAFrameOffset = HasAudio();
  if (!ChooseVideo()) return ErrorExit(__LINE__);

  if (HasAudio() && audioType != 0) {
    if (Mov.bLocalFile) {
      Mov.afid = MOVF_open(Mov.FName, 0, TRUE, Mov.fsize, Mov.fileType, MOVF_AUDIO);
      if (Mov.afid < 0) {
        MOVLOG(KMPEG, "<<LOC_MP4_ERR>> File open error!!  check! -->%s(%d)\n", kSource, __LINE__);
        return ErrorExit(__LINE__);
      }
      Mov.MP4.AFOpen = 1;
    } else {
      Mov.MP4.AFOpen = 0;
      Mov.afid = Mov.vfid;
    }
  }
  ChooseAudio();
  MOVLOG(KMPEG, "<<LOC_MP4>> Audio codec set to %d-->%s(%d)\n", static_cast<int>(g_cp.audioCodec), kSource, __LINE__);
  MovCtrl.getTFrameOffset = FALSE;
  if (HasText()) {
    if (Mov.bLocalFile) {
      Mov.tfid = MOVF_open(Mov.FName, 0, TRUE, Mov.fsize, Mov.fileType, MOVF_TEXT);
      if (Mov.tfid < 0) {
        MOVLOG(KMPEG, "<<LOC_MP4_ERR>> File open error!!  check! -->%s(%d)\n", kSource, __LINE__);
        return ErrorExit(__LINE__);
      }
      MovCtrl.getTFrameOffset = TRUE;
    }
  }
  if (!HasAudio() && !HasVideo()) {
    MOVLOG(KMPEG, "<<LOC_MP4_ERR>> No media! -->%s(%d)\n", kSource, __LINE__);
    return ErrorExit(__LINE__);
  }

  const UINT32 timescale = GetContentTimescale();
  Mov.play_totaltime = timescale != 0 ? static_cast<UINT32>(static_cast<float>(GetContentDuration()) /
                                                            static_cast<float>(timescale) * 1000.0f)
                                      : 0;
  MOVLOG(KMPEG, "<<LOC_MP4>> Total playing time (%d ms)\n", static_cast<int>(Mov.play_totaltime));
  MovCtrl.seekable = FALSE;
  if (HasVideo()) {
    if (g_Moov->seekable) {
      MovCtrl.seekable = TRUE;
      if (Get_Iframe_info() != 0) {
        MOVLOG(KMPEG, "<<LOC_MP4>> Can't make I-frame information-Heap memory leak !!! -->%s(%d)\n", kSource, __LINE__);
        MovCtrl.seekable = FALSE;
        Free_Iframe_info();
      }
    }
  } else if (HasAudio()) {
    MovCtrl.seekable = Mov.play_totaltime > 5000 ? TRUE : FALSE;
  }
  calc_bufferingTime();
  MovSts.availAFrameInFile = MovSts.availVFrameInFile = MovSts.availTFrameInFile = 1;
  MOVF_resetHeaderMode();
  createPlayTask();
  a_pumpingInterval = v_pumpingInterval = t_pumpingInterval = kPumpInterval;
  StartTimers();
  MovSts.localplayTask = MOVIE_TASK_RUN;
  LocalPlay_EventLoop({"<<LOC_MP4>>", "off", EV_ADATAPUMPING | EV_VDATAPUMPING | EV_TDATAPUMPING, StopTimers,
                       StartTimers, Seek, Pump});
}
