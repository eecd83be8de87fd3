// STAND-IN for the video decode side of the movie clock. Delete with movie_sync.h.

#include "pending/movie_sync.h"

#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/rx_buffers.h"
#include "base/superpage.h"
#include "platform/nucleus/nucleus.h"

DSP_CODEC_TYPE getDspCodecType() {
  const UINT8 a = g_cp.audioCodec;
  switch (g_cp.vidCodec) {
    case MPEG4_CODEC:
      if (a == MP3_CODEC) return MPEG4_MP3_DEC;
      if (a == AAC_CODEC) return MPEG4_AAC_DEC;
      if (a == ARM_AAC_CODEC || a == ARM_WMA_CODEC) return MPEG4_ASP_DEC;
      return MPEG4_GSMAMR_DEC;
    case MPEG4ASP_CODEC: return a == GSMAMR_CODEC ? MPEG4_GSMAMR_DEC : MPEG4_ASP_DEC;
    case WMV9_CODEC: return ARM_WMA_DEC;
    case H264_CODEC: return H264_AAC_SBR_DEC;
    case DIVX_CODEC: return Mov.AVI.Divx_version_3xx ? DIVX_V311_DEC : DIVX_ASP_DEC;
    case NO_VIDEO:
      if (a == MP3_CODEC) return MPEG4_MP3_DEC;
      if (a == AAC_CODEC) return NOVIDEO_AAC_DEC;
      if (a == GSMAMR_CODEC) return MPEG4_GSMAMR_DEC;
      if (a == ARM_AAC_CODEC || a == ARM_MP3_CODEC) return DIVX_ASP_DEC;
      return CODECTYPE_NONE;
    default: return CODECTYPE_NONE;
  }
}

namespace {
// The media time of the next unit to be played: the earlier of audio and video.
UINT32 NextDue() {
  const bool audio = (TheSuperPage.streamMode & STREAM_AUDIO) != 0 && readIndexA < writeIndexA;
  const bool video = (TheSuperPage.streamMode & STREAM_VIDEO) != 0 && readIndex < writeIndex;
  if (audio && video) return AudioAu(readIndexA).DTS < VideoAu(readIndex).DTS ? AudioAu(readIndexA).DTS : VideoAu(readIndex).DTS;
  if (audio) return AudioAu(readIndexA).DTS;
  if (video) return VideoAu(readIndex).DTS;
  return 0;
}
}  // namespace

void settingOCR() {
  const UINT32 value = NextDue();
  const UINT32 now = NU_Retrieve_Clock();
  Mov.play_starttime = value;
  Mov.AVTresync_starttime = now;
  Mov.OCRbase = now - value;
}

int resyncAV(INT32, UINT8) {
  const UINT32 now = NU_Retrieve_Clock();
  MovCtrl.waitForResync = 1;
  Mov.AVTresync_starttime = now;
  Mov.audio_dts_offset = Mov.video_dts_offset = 0;
  Mov.OCRbase = now - NextDue();
  MovCtrl.waitForResync = 0;
  return 1;
}

void send_video_play_event() {
  Mov.video_dts_offset = static_cast<INT32>(NU_Retrieve_Clock() - Mov.AVTresync_starttime);
  NU_Set_Events(MovTaskEvents(T_VID), 0x2, NU_OR);
}
