// The movie display task, the black video window, and the layouts after a stop or a pause.

#include "VOZarod/src/movie_display.h"

#include <cstring>

#include "VOZarod/DspAlgs/preview_resize.h"
#include "VOZarod/DspAlgs/ig_video.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/rx_buffers.h"
#include "VOZarod/src/video_geometry.h"
#include "base/key.h"
#include "base/superpage.h"
#include "base/dm340_regs.h"
#include "drivers/video/osd.h"

namespace {

constexpr const char* kSource = "VOZarod\\src\\movie_display";
constexpr UINT32 kDspOffset = 0x900000;
constexpr UNSIGNED kGeometryPoll = 10;
constexpr int kGeometryPolls = 800;
// Small clips are scaled for the TV in two steps through a 320 x 240 picture.
constexpr UINT32 kTvSmallW = 176, kTvSmallH = 144;
constexpr UINT8 kResizeType = 2;

UINT32 Arm(UINT32 dsp) { return dsp + kDspOffset; }

int ScreenMode() {
  UINT32 value = 0;
  TheKey.QueryValue("MovScreenMode", &value, sizeof value);
  const INT16 mode = static_cast<INT16>(value & 0xFFFF);
  return mode >= 0 && mode <= 3 ? mode : 0;
}

bool TvModeOne() { return TheSuperPage.TVoutMode == 1; }
void TvBase(bool fullWidth) {
  if (fullWidth) {
    H_OSD_SetWinBasePos(TvModeOne() ? 131 : 122, TvModeOne() ? 45 : 18);
  } else {
    H_OSD_SetWinBasePos(TvModeOne() ? 175 : 166, TvModeOne() ? 45 : 18);
  }
}

bool TinyInMode(int mode) {
  const Arg_Parsing_info& p = Mov.par_info;
  return mode != 0 && p.streamWidth < 70 && p.streamHeight < 70;
}

void AdvanceRing(int mode) {
  if (TinyInMode(mode)) {
    const UINT32 t = outFrame;
    outFrame = out1Frame;
    out1Frame = t;
    return;
  }
  const UINT32 t = outFrame;
  outFrame = out1Frame;
  out1Frame = out2Frame;
  out2Frame = t;
}

// The unrotated picture scaled to 640 x 480 into outFrame; a small one through a 320 x 240
// step. The step goes through the plan's own scaling buffer: the memory behind the decoder's
// picture may be a reference frame still in use.
void ScaleForTv(UINT32 picture) {
  const Arg_Parsing_info& p = Mov.par_info;
  if (p.recordedWidth < kTvSmallW && p.recordedHeight < kTvSmallH) {
    const UINT32 step = PTR_TO_U32(MovPtr.resizeIn);
    preview_resize_tvout(kResizeType, picture, step, p.streamWidth, p.streamHeight, 320, 240, 0);
    preview_resize_tvout(kResizeType, step, outFrame, 320, 240, 640, 480, 0);
  } else {
    preview_resize_tvout(kResizeType, picture, outFrame, p.streamWidth, p.streamHeight, 640, 480, 0);
  }
}

// One black line built and copied down the kept first-picture buffer.
void PaintBlack(UINT32 pixels, UINT32 lines) {
  UINT32* line = reinterpret_cast<UINT32*>(MovPtr.refBFrame);
  for (UINT32 i = 0; i < pixels / 2; ++i) line[i] = 0x00800080;
  for (UINT32 y = 0; y < lines; ++y) std::memcpy(MovPtr.decodedFirstFrame + y * pixels * 2, line, pixels * 2);
}

}  // namespace

VOID MOVDisp_Task(UNSIGNED, VOID*) {
  MOVLOG(KMPEG, "<<MOV_DISP>> Video Frame Display Task Start !!--> %s(%d)\n", kSource, __LINE__);
  for (;;) {
    UNSIGNED got = 0;
    NU_Retrieve_Events(MovTaskEvents(T_MOVDISP), EV_MOVDISP_SHOW, NU_OR_CONSUME, &got, NU_SUSPEND);
    MOVDisplay();
  }
}

void MOVDisplay() {
  const int mode = ScreenMode();
  for (int i = 0; i < kGeometryPolls && (Mov.AddrImgRec[mode].width == 0 || Mov.AddrImgRec[mode].height == 0); ++i) {
    NU_Sleep(kGeometryPoll);
  }
  getImageResizeInfo(mode);
  Arg_Parsing_info& p = Mov.par_info;

  if (readIndex == 1) {
    MOVLOG(KMPEG, "<<MOV_DISP>> Output Frame setting--> %s(%d)\n", kSource, __LINE__);
    const UINT32 shown = H_OSD_GetWinBuffAddr(OSD_VID_WIN0);
    if (shown >= outFrame - p.addrOffset - 32 && shown <= outFrame + p.addrOffset + 32) AdvanceRing(mode);
  }

  if (TheSuperPage.TVout == 1) {
    if (p.recordedWidth == 720 && p.recordedHeight == 480) {
      TvBase(true);
      H_OSD_SetWinPosition(OSD_BMP_WIN0, 43, 0, 640, 240);
      H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 720, 240);
      H_OSD_SetWinLineOffset(OSD_VID_WIN0, p.recordedWidth);
      H_OSD_SetWinBuffAddr(OSD_VID_WIN0, Arm(dispTVFramePtr));
    } else if (p.recordedWidth == 640 && p.recordedHeight <= 480) {
      TvBase(false);
      H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, 640, 240);
      H_OSD_SetWinPosition(OSD_VID_WIN0, 0, static_cast<UINT16>((480 - p.recordedHeight) / 4), p.recordedWidth,
                           static_cast<UINT16>(p.recordedHeight / 2));
      H_OSD_SetWinLineOffset(OSD_VID_WIN0, p.recordedWidth);
      H_OSD_SetWinBuffAddr(OSD_VID_WIN0, Arm(dispTVFramePtr));
    } else {
      const UINT16 basex = g_osd_regs->basex;
      ScaleForTv(Arm(dispTVFramePtr));
      H_OSD_SetWinBuffAddr(OSD_VID_WIN0, outFrame);
      if (basex == 131 || basex == 122) TvBase(false);
      H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, 640, 240);
      H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 640, 240);
      H_OSD_SetWinLineOffset(OSD_VID_WIN0, 640);
    }
    H_OSD_SetWinZoom(OSD_VID_WIN0, 1, 1);
    H_OSD_SetFieldFrame(OSD_VID_WIN0, M_FRAME);
  } else {
    const UINT32 rotated = Arm(dispFramePtr);
    if (p.dispDiffWidth != 0) {
      preview_resize(kResizeType, rotated + 2u * p.dispDiffWidth, outFrame, p.streamHeight, p.streamWidth,
                     p.dispWidth, p.dispHeight, 0);
    } else if (TinyInMode(mode)) {
      preview_resize(kResizeType, rotated, out2Frame, p.streamHeight, p.streamWidth, 128,
                     static_cast<UINT16>(p.dispHeight / 2), 0);
      preview_resize(kResizeType, out2Frame, outFrame, 128, static_cast<UINT16>(p.dispHeight / 2), p.dispWidth,
                     p.dispHeight, 0);
    } else {
      preview_resize(kResizeType, rotated, outFrame, p.streamHeight, p.streamWidth, p.dispWidth, p.dispHeight, 0);
    }
    IG_VideoWindowSetSizeInfo();
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, outFrame + p.addrOffset);
  }
  AdvanceRing(mode);

  if (++Mov.nVideoFrameCounter == 1) {
    MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_STARTC);
    std::memcpy(MovPtr.decodedFirstFrame, U32_TO_PTR(const UINT8*, Arm(dispTVFramePtr)),
                size_t{p.streamWidth} * p.streamHeight * 2);
    H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
  }
}

void MOVDisplayBlank() {
  MOVLOG(KMPEG, "<<MOV_DISP>>MOVDisplayBlank ++ (%ld)\n", static_cast<long>(NU_Retrieve_Clock()));
  const UINT32 black = PTR_TO_U32(MovPtr.decodedFirstFrame);
  if (TheSuperPage.TVout == 1) {
    PaintBlack(720, 480);
    if (Mov.par_info.streamWidth == 720 && (TheSuperPage.TVoutMode == 1 || TheSuperPage.TVoutMode == 0)) {
      TvBase(true);
      H_OSD_SetWinPosition(OSD_BMP_WIN0, 43, 0, 640, 240);
      H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 720, 240);
    }
    H_OSD_SetWinLineOffset(OSD_VID_WIN0, 720);
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, black);
    H_OSD_SetWinZoom(OSD_VID_WIN0, 1, 1);
    H_OSD_SetFieldFrame(OSD_VID_WIN0, M_FRAME);
  } else {
    PaintBlack(240, 320);
    H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 960, 320);
    H_OSD_SetWinLineOffset(OSD_VID_WIN0, 240);
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, black);
  }
  MOVLOG(KMPEG, "<<MOV_DISP>>MOVDisplayBlank -- (%ld)\n", static_cast<long>(NU_Retrieve_Clock()));
}

// ---- After a stop or during a pause ----

namespace {

// Lays the windows out for the output in use; `pause` shows a copy of the paused picture where
// the stop shows the decoder's own.
void TvOutLayout(bool pause) {
  Arg_Parsing_info& p = Mov.par_info;
  if (TheSuperPage.TVout != 1) {
    preview_resize(kResizeType, Arm(dispFramePtr), outFrame, p.streamHeight, p.streamWidth, p.dispWidth,
                   p.dispHeight, 0);
    H_OSD_SetWinBasePos(20, 1);
    H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, 960, 320);
    IG_VideoWindowSetSizeInfo();
    H_OSD_SetFieldFrame(OSD_VID_WIN0, M_FIELD);
    H_OSD_SetWinZoom(OSD_VID_WIN0, 4, 1);
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, outFrame);
    return;
  }
  const bool full = p.recordedWidth == 720 && p.recordedHeight == 480;
  if (full) {
    TvBase(true);
    H_OSD_SetWinPosition(OSD_BMP_WIN0, 43, 0, 640, 240);
    H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 720, 240);
    H_OSD_SetWinLineOffset(OSD_VID_WIN0, p.recordedWidth);
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, Arm(dispTVFramePtr));
  } else if (p.streamWidth == 640 && p.streamHeight <= 480) {
    TvBase(false);
    H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, 640, 240);
    H_OSD_SetWinPosition(OSD_VID_WIN0, 0, static_cast<UINT16>((480 - p.streamHeight) / 4), p.streamWidth,
                         static_cast<UINT16>(p.streamHeight / 2));
    H_OSD_SetWinLineOffset(OSD_VID_WIN0, p.streamWidth);
    if (pause) {
      std::memcpy(U32_TO_PTR(UINT8*, outFrame), U32_TO_PTR(const UINT8*, Arm(dispTVFramePtr)),
                  size_t{p.streamWidth} * p.streamHeight * 2);
      H_OSD_SetWinBuffAddr(OSD_VID_WIN0, outFrame);
    } else {
      H_OSD_SetWinBuffAddr(OSD_VID_WIN0, Arm(dispTVFramePtr));
    }
  } else if (p.recordedWidth >= kTvSmallW || p.recordedHeight >= kTvSmallH) {
    TvBase(false);
    preview_resize(kResizeType, Arm(dispTVFramePtr), outFrame, p.streamWidth, p.streamHeight, 640, 480, 0);
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, outFrame);
    const UINT16 lines = p.recordedHeight == p.streamHeight || p.streamHeight == 0
                             ? 240
                             : static_cast<UINT16>(p.recordedHeight * 240 / p.streamHeight);
    H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 640, lines);
  } else {
    ScaleForTv(Arm(dispTVFramePtr));
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, outFrame);
    TvBase(false);
    H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, 640, 240);
    H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 640, 240);
    H_OSD_SetWinLineOffset(OSD_VID_WIN0, 640);
  }
  if (!full) H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, 640, 240);
  H_OSD_SetWinZoom(OSD_VID_WIN0, 1, 1);
  H_OSD_SetFieldFrame(OSD_VID_WIN0, M_FRAME);
}

}  // namespace

void TVoutVideoStop(int playedFile) {
  MOVLOG(KGRAFIX, "[TVout] TVoutVideoStop Start");
  if (outFrame == 0) IG_VideoFrameRingInit(false);
  TvOutLayout(false);
  if (TheSuperPage.TVout == 1) REG16(CLKC_MOD1) |= 0x0004;
  if (playedFile == 0) MOVDisplayBlank();
  if (Mov.par_info.dispWidth != 0 && Mov.par_info.dispHeight != 0) {
    IG_VideoDisplayOneFrame(PTR_TO_U32(MovPtr.decodedFirstFrame));
  } else {
    H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  }
  MOVLOG(KGRAFIX, "[TVout] TVoutVideoStop Complete..");
}

void TVoutVideoPause() {
  MOVLOG(KGRAFIX, "[TVout] TVoutVideoPause Start");
  if (outFrame == 0) IG_VideoFrameRingInit(false);
  MOVLOG(KGRAFIX, TheSuperPage.TVout == 1 ? "[TVout] TVoutVideoPause TVOUT ON. resizing & copy"
                                          : "[TVout] TVoutVideoPause TVOUT OFF");
  TvOutLayout(true);
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
}

void MP4StopScreenRotateTVOut() {
  if (TheSuperPage.TVout == 1) H_OSD_SetWinBuffAddr(OSD_VID_WIN0, 0x3446000);
}
