// The frame service: one frame of work per VD0 interrupt in "T_VDSVC", chosen by the driver's
// operation mode, and the stream controls that set the mode and the camera input up.

#include "BRISVEL/camera/CMR_VD_Service.h"

#include <cstring>

#include "BRISVEL/camera/CI_Camera.h"
#include "VOZarod/DspAlgs/preview_resize.h"
#include "MsgRouter/src/IPCL/screen_socket.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/ig_encode.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "base/DBGUTL/debug.h"
#include "VOZarod/src/media_buffers.h"
#include "base/base/memory_map.h"
#include "base/base/panic.h"
#include "base/base/platform.h"
#include "base/base/superpage.h"
#include "base/dm340_regs.h"
#include "drivers/UTIL/interrupt.h"
#include "base/semaphore.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/video/osd.h"
#include "BRISVEL/camera/CamVClip.h"
#include "platform/dm340/bus.h"

BOOL g_VDHandleComplete = FALSE;
BOOL g_VDISRInstall = FALSE;
UINT8 skipFrame_Sony = 0;
UINT32 g_capturebuffer = CAPTURE_ADDR;
BOOL g_bIsLCDWide = FALSE;
UINT16 g_capturedImageSize = SAVE_SVGA;
extern UINT32 g_nPreviewNum;
extern UNSIGNED g_nStartTick;
CScreenSocket g_SelfshotScreenSocket;
tHISRInfo g_VD0_Hisr;

namespace {

constexpr UNSIGNED kFrameEvent = 0x1;
constexpr UNSIGNED kServiceEvents = 0x7;
constexpr UNSIGNED kPreviewWaitLimit = 2500;
constexpr UINT16 kQcamCropWidth = 448, kQcamCropHeight = 600;

UINT32 FrameBytes(const CMR_IMG_MODE& m) { return UINT32{m.width} * m.height * 2; }

// The half of the capture buffer the camera input writes next; the frame just completed lies
// in the same half (the address takes effect one frame later).
UINT32 PingPongHalf() {
  return g_capturebuffer + FrameBytes(g_status.preview_mode) * g_status.current_ccd_buffer;
}

void FlipPingPong() { g_status.current_ccd_buffer ^= 1; }

UINT16 RoundUp16(UINT16 v) { return static_cast<UINT16>((v + 15) & ~15u); }

// Counts frames; every hundredth logs the rate since the last report.
void CountFrame(const char* line) {
  if (g_nPreviewNum++ % 100 == 0) {
    const UNSIGNED now = NU_Retrieve_Clock();
    const UNSIGNED ticks = now - g_nStartTick;
    if (ticks) DBG_LINE(KCAM, line, 100.0 / (ticks / 1000.0));
    g_nStartTick = now;
  }
}

// Shows display pair i: the turned copy on the LCD, the scaled frame itself on TV-out.
void ShowDisplayBuffer(UINT16 i) {
  const CMR_IMG_MODE& w = g_status.lcd_mode;
  if (g_status.tvout_state) {
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, g_status.circular_buffer[i]);
    H_OSD_Change_VideoWindow0_Size(w.x, w.y, w.width, w.height);
  } else {
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, g_status.circular_buffer[i + 1]);
    H_OSD_Change_VideoWindow0_Size(w.x, w.y, RoundUp16(w.height), w.width);
  }
}

// A quarter turn of a 4:2:2 picture (Cb Y0 Cr Y1 per pixel pair) on the ARM: each target pair
// takes its colour from the source pixel of its first half.
void TurnOnArm(UINT32 input, UINT32 output, UINT16 w, UINT16 h, UINT16 outLine, UINT32 angle) {
  const UINT8* src = U32_TO_PTR(const UINT8*, input);
  UINT8* dst = U32_TO_PTR(UINT8*, output);
  const UINT32 ow = h, oh = w;
  for (UINT32 ty = 0; ty < oh; ++ty) {
    for (UINT32 tx = 0; tx < ow; ++tx) {
      const UINT32 x = angle == 90 ? ty : w - 1 - ty, y = angle == 90 ? h - 1 - tx : tx;
      const UINT8* s = src + (size_t(y) * w + (x & ~1u)) * 2;
      UINT8* d = dst + (size_t(ty) * outLine + (tx & ~1u)) * 2;
      d[1 + 2 * (tx & 1)] = s[1 + 2 * (x & 1)];
      if ((tx & 1) == 0) d[0] = s[0], d[2] = s[2];
    }
  }
}

void TurnForLcd(UINT16 i, UINT32 angle) {
  const CMR_IMG_MODE& w = g_status.lcd_mode;
  if (g_status.tvout_state) return;
  // While a clip records, the DSP runs the encoder; the imaging library would take its place.
  if (g_CodecType == CODEC_IG && gIG_codecInfo.dspct == MPEG4_GSMAMR_ENC) {
    TurnOnArm(g_status.circular_buffer[i], g_status.circular_buffer[i + 1], w.width, w.height,
              RoundUp16(w.height), angle);
    return;
  }
  TI_ImageRotate2(g_status.circular_buffer[i], g_status.circular_buffer[i + 1], w.width, w.height,
                  RoundUp16(w.height), angle);
}

void NextDisplayPair() {
  g_status.current_circular_buffer = static_cast<UINT16>((g_status.current_circular_buffer + 2) % 6);
}

}  // namespace

void CCDC_setSdramAddress(UINT32 address) {
  const UINT32 units = (address - kSdramBase) >> 5;
  REG16(CCDC_STADRH) = static_cast<UINT16>(units >> 16);
  REG16(CCDC_STADRL) = static_cast<UINT16>(units);
}

void CCDC_enable(BOOL bSync, BOOL bWrite) {
  REG16(CCDC_SYNCEN) = static_cast<UINT16>((bSync ? 1 : 0) | (bSync && bWrite ? 2 : 0));
}

void CMR_VD_LISR_Enable(BOOL bDo) {
  DM320_Interrupt_Disable(eDM320_Interrupt_CCDC_VD0);
  if (!bDo) return;
  REG16(INTC_IRQ0) = static_cast<UINT16>(1u << eDM320_Interrupt_CCDC_VD0);
  g_VDHandleComplete = TRUE;
  if (!g_VDISRInstall) {
    DM320_Interrupt_RegisterLISR(eDM320_Interrupt_CCDC_VD0, CMR_VD_LISR);
    ThePlatform.SetHisrInfo(&g_VD0_Hisr, CMR_VD_HISR, "VDISR", 2, 1024);
    ThePlatform.CreateHisr(&g_VD0_Hisr);
    g_VDISRInstall = TRUE;
  }
  DM320_Interrupt_Enable(eDM320_Interrupt_CCDC_VD0);
}

void CMR_VD_LISR(INT vector) {
  (void)vector;
  if (!g_VDISRInstall) return;
  if (g_status.operation_mode == CMR_OP_MOVIE) {
    // The encoder must always read a whole frame, even when the service lags: the buffers
    // are swapped here, at the boundary, and the input writes the next frame elsewhere.
    const UINT32 captured = gEncInfo.capBuf;
    gEncInfo.capBuf = gEncInfo.fullBuf;
    gEncInfo.fullBuf = captured;
    CCDC_setSdramAddress(gEncInfo.fullBuf);
  }
  if (g_VDHandleComplete) {
    g_VDHandleComplete = FALSE;
    NU_Activate_HISR(&g_VD0_Hisr.hHandle);
  }
}

void CMR_VD_HISR() {
  SYSINFO* task = GetSysInfoPtr(T_VDSVC);
  if (!task || !task->pTask) return;
  const STATUS status = NU_Set_Events(&task->evGrp, kFrameEvent, NU_OR);
  if (status != NU_SUCCESS) ReportPanic(status);
}

VOID CMR_VD_Service(UNSIGNED argc, VOID* argv) {
  (void)argc;
  (void)argv;
  SYSINFO* self = GetSysInfoPtr(T_VDSVC);
  for (;;) {
    UNSIGNED got = 0;
    if (NU_Retrieve_Events(&self->evGrp, kServiceEvents, NU_OR_CONSUME, &got, NU_SUSPEND) !=
        NU_SUCCESS)
      continue;
    if (got & kFrameEvent) {
      switch (g_status.operation_mode) {
        case CMR_OP_PREVIEW: CMR_VD_Preview(FALSE); break;
        case CMR_OP_MOVIE: CMR_VD_Preview(TRUE); break;
        case CMR_OP_NORMAL_SHOT: CMR_VD_NormalShot(); break;
        case CMR_OP_SERIES_SHOT: CMR_VD_SeriesShot(); break;
        case CMR_OP_SPLIT_SHOT: CMR_VD_SplitShot(); break;
        case CMR_OP_QCAM_PREVIEW: CMR_VD_QCAM_Preview(); break;
        case CMR_OP_SELF_PREVIEW: CMR_VD_SELF_Preview(); break;
        default: break;
      }
    }
    g_VDHandleComplete = TRUE;
  }
}

void CMR_VD_Preview(BOOL video_mode) {
  CountFrame("[CAM] ===> Camera Frame Rate : %f");
  if (!g_status.camera_power) {
    DBG_LINE(KCAM, "[CAM] ===> CMR_VD_PREVIEW : Camera power is off !! [T:%d]",
             static_cast<int>(NU_Retrieve_Clock()));
    return;
  }
  if (video_mode && !gEncInfo.init_encoder) {
    NU_Sleep(1);
    return;
  }
  if (g_waitedPreviewNum >= 1) {
    if (g_waitedPreviewNum > 10) {
      g_waitedPreviewNum = 0;
    } else {
      DBG_LINE(KCAM, "[CAM] preview wait...");
      ++g_waitedPreviewNum;
    }
  }
  if (skipFrame) {
    DBG_LINE(KCAM, "[CAM] skipFrame!!");
    return;
  }
  if (skipFrame_Sony >= 1) {
    --skipFrame_Sony;
    NU_Sleep(1);
    return;
  }
  g_status.previewStatus = TRUE;
  NextDisplayPair();
  const UINT16 i = g_status.current_circular_buffer;
  const CMR_IMG_MODE& w = g_status.lcd_mode;
  UINT32 frame = 0;
  if (!video_mode) {
    frame = PingPongHalf();
    CCDC_setSdramAddress(frame);
  }
  if (g_waitedPreviewNum == 0) {
    if (!video_mode) {
      preview_resize(FALSE, frame, g_status.circular_buffer[i], g_status.preview_mode.width,
                     g_status.preview_mode.height, w.width, w.height, 1, get_zoom_level());
      TheSuperPage.Camera.VideoAddrForTVOUT = g_status.circular_buffer[i];
      TurnForLcd(i, 90);
    } else {
      preview_resize(FALSE, gEncInfo.fullBuf, g_status.circular_buffer[i],
                     g_status.preview_mode.width, g_status.preview_mode.height, w.width, w.height,
                     1, get_zoom_level());
      // The encoder's frame lies as the preview's does: the same quarter turn shows it the
      // viewfinder's way round (a three-quarter turn showed it upside down and mirrored).
      TurnForLcd(i, 90);
      CMR_VD_Movie();
    }
    ShowDisplayBuffer(i);
    TheSuperPage.Camera.camPreviewReady = true;
  }
  if (!video_mode) FlipPingPong();
  g_status.previewStatus = FALSE;
}

void CMR_VD_Movie() {
  UINT16 cw = 320, ch = 240;
  switch (g_status.movie_mode.mode) {
    case SAVE_VGA: cw = 640; ch = 480; break;
    case SAVE_CIF: cw = 352; ch = 288; break;
    case SAVE_QVGA: break;
    case SAVE_MOBILE: cw = 240; ch = 320; break;
    case SAVE_QCIF: cw = 176; ch = 144; break;
    case SAVE_QQVGA: cw = 160; ch = 120; break;
    case SAVE_SQCIF: cw = 128; ch = 96; break;
    default:
      DBG_LINE(KCAM, "[Err] CMR_VD_Movie() -- movie_mode: %d", g_status.movie_mode.mode);
      break;
  }
  const CMR_IMG_MODE& w = g_status.lcd_mode;
  preview_resize(FALSE, g_status.circular_buffer[g_status.current_circular_buffer],
                 gEncInfo.resizeBuf, w.width, w.height, cw, ch, 0);
  if (vd_wCount < 3) {
    gEncInfo.timeStarted = NU_Retrieve_Clock();
    ++vd_wCount;
    return;
  }
  gEncInfo.captureTime = NU_Retrieve_Clock();
  prvEncodeVideoInHISR();
}

void CMR_VD_NormalShot() {
  if (vd_wCount == 160) {
    // Sync stays so the frame being written now completes; nothing after it is written.
    CCDC_enable(TRUE, FALSE);
  } else if (vd_wCount > 160) {
    CCDC_enable(FALSE, FALSE);
    CMR_VD_LISR_Enable(FALSE);
    NextDisplayPair();
    const UINT16 i = g_status.current_circular_buffer;
    const CMR_IMG_MODE& w = g_status.lcd_mode;
    UINT16 rw = 0, rh = 0;
    CMR_Get_Size(g_capturedImageSize, &rw, &rh);
    preview_resize(FALSE, g_capturebuffer, g_status.circular_buffer[i], rw, rh, w.width, w.height,
                   1, get_zoom_level());
    TurnForLcd(i, 90);
    ShowDisplayBuffer(i);
    std::memcpy(U32_TO_PTR(UINT8*, CAPTURE_RESIZE_ADDR),
                U32_TO_PTR(UINT8*, g_status.circular_buffer[i]), FrameBytes(w));
  }
  ++vd_wCount;
}

void CMR_VD_SplitShot() { CMR_VD_NormalShot(); }

// A series picture: the next frame scaled into its series buffer, with its thumbnails and
// JPEG (CMR_SeriesEncode), then shown as the preview would show it.
void CMR_VD_SeriesShot() {
  if (vd_wCount != 160) return;
  NextDisplayPair();
  const UINT16 i = g_status.current_circular_buffer;
  const UINT32 frame = PingPongHalf();
  CCDC_setSdramAddress(frame);
  const CMR_IMG_MODE& s = g_status.multishot_mode;
  CMR_SeriesEncode(frame, g_status.preview_mode.width, g_status.preview_mode.height);
  const UINT32 series = g_seriesbuffer[g_seriesIndex < MAX_MULTI_CAPTURE ? g_seriesIndex : 0];
  TheSuperPage.Camera.VideoAddrForTVOUT = series;
  if (g_status.tvout_state) {
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, series);
    H_OSD_Change_VideoWindow0_Size(g_status.lcd_mode.x, g_status.lcd_mode.y, s.width, s.height);
  } else {
    TI_ImageRotate2(series, g_status.circular_buffer[i + 1], s.width, s.height,
                    RoundUp16(s.height), 90);
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, g_status.circular_buffer[i + 1]);
    H_OSD_Change_VideoWindow0_Size(g_status.lcd_mode.x, g_status.lcd_mode.y,
                                   RoundUp16(s.height), s.width);
  }
  FlipPingPong();
  vd_wCount = 161;
}

void CMR_VD_QCAM_Preview() {
  CountFrame("[CAM] ===> Camera Frame Rate : %f");
  DBG_LINE(KCAM, "void CMR_VD_QCAM_Preview() - start");
  Semaphore_P(SM_DSP);
  g_status.previewStatus = TRUE;
  g_status.current_qcam_circular_buffer =
      static_cast<UINT16>((g_status.current_qcam_circular_buffer + 2) % 6);
  const UINT16 i = g_status.current_qcam_circular_buffer;
  const UINT32 frame = PingPongHalf();
  CCDC_setSdramAddress(frame);
  WaitForPreviewEnCheck();
  const CMR_IMG_MODE& p = g_status.preview_mode;
  const UINT16 x = static_cast<UINT16>((p.width - kQcamCropWidth) / 2 & ~15u);
  ISP_Resize_16Multiple(FALSE, frame, g_status.circular_qcam_buffer[i], p.width, p.height, x, 0,
                        kQcamCropWidth, kQcamCropHeight, 288, 288, 352);
  TI_ImageRotate2(g_status.circular_qcam_buffer[i], g_status.circular_qcam_buffer[i + 1], 288,
                  352, 352, 90);
  H_OSD_SetWinBuffAddr(OSD_VID_WIN0, g_status.circular_qcam_buffer[i + 1]);
  FlipPingPong();
  TheSuperPage.Camera.camPreviewReady = true;
  g_status.previewStatus = FALSE;
  Semaphore_V(SM_DSP);
  DBG_LINE(KCAM, "void CMR_VD_QCAM_Preview() - end");
}

void CMR_VD_SELF_Preview() {
  CountFrame("[CAM] selfpreview ===> Camera Frame Rate : %f");
  if (!g_status.camera_power) {
    DBG_LINE(KCAM, "[CAM] ===> CMR_VD_SELF_PREVIEW : Camera power is off !! [T:%d]",
             static_cast<int>(NU_Retrieve_Clock()));
    return;
  }
  if (g_waitedPreviewNum >= 1) {
    if (g_waitedPreviewNum > 10) {
      g_waitedPreviewNum = 0;
    } else {
      DBG_LINE(KCAM, "[CAM] selfpreview preview wait...");
      ++g_waitedPreviewNum;
    }
  }
  if (skipFrame) return;
  UINT16 z = get_zoom_level();
  if (z > 20) z = 20;
  const UINT16 cw =
      static_cast<UINT16>(kQcamCropWidth * zoom_in_ratios[z].resample_d / zoom_in_ratios[z].resample_u & ~15u);
  const UINT16 ch = static_cast<UINT16>(kQcamCropHeight * zoom_in_ratios[z].resample_d / zoom_in_ratios[z].resample_u);
  g_status.previewStatus = TRUE;
  NextDisplayPair();
  const UINT16 i = g_status.current_circular_buffer;
  const UINT32 frame = PingPongHalf();
  CCDC_setSdramAddress(frame);
  if (g_waitedPreviewNum == 0) {
    WaitForPreviewEnCheck();
    const CMR_IMG_MODE& p = g_status.preview_mode;
    const UINT16 x = static_cast<UINT16>((p.width - cw) / 2 & ~15u);
    const UINT16 y = static_cast<UINT16>((p.height - ch) / 2);
    const UINT32 a = g_status.circular_buffer[i], b = g_status.circular_buffer[i + 1];
    ISP_Resize_16Multiple(FALSE, frame, a, p.width, p.height, x, y, cw, ch, 240, 240, 320);
    TI_ImageRotate2(a, b, 240, 320, 320, 90);
    preview_resize_nolimit(FALSE, b, a, PREVIEWENGINE_RESIZE_TMP1_ADDR,
                           PREVIEWENGINE_RESIZE_TMP2_ADDR, 320, 240, 220, 176, 0);
    if (!g_SelfshotScreenSocket.Send(U32_TO_PTR(UINT8*, a)))
      DBG_LINE(KCAM, "[CAM]SELF_Preview:droped.[T:%d]", static_cast<int>(NU_Retrieve_Clock()));
    TheSuperPage.Camera.camPreviewReady = true;
  }
  FlipPingPong();
  g_status.previewStatus = FALSE;
}

PIC_CAM_ERR CMR_Start_Preview(UINT8 mode, BOOL bStart, BOOL bBacklightControl,
                              BOOL bWaitPreviewReady) {
  if (!bStart) {
    g_waitedPreviewNum = 6;
    CCDC_enable(FALSE, FALSE);
    CMR_VD_LISR_Enable(FALSE);
    g_status.operation_mode = CMR_OP_PREVIEW;
    if (bBacklightControl) CBacklightManager::getInstance()->setExceptionState("CAMERA_PREVIEW", false);
    return UICAM_OK;
  }
  if (!g_status.camera_power) {
    DBG_LINE(KCOMMON, "[CAM] START PREVIEW ERROR : Camera Power is off !!");
    return UICAM_POWER_ERR;
  }
  CMR_VD_LISR_Enable(FALSE);
  TheSuperPage.Camera.camPreviewReady = false;
  CMR_VD_TVOUT(TheSuperPage.TVout == 1);
  g_status.operation_mode = mode;
  skipFrame_Sony = 0;
  skipFrame = FALSE;
  if (mode >= CMR_OP_MOVIE && mode <= CMR_OP_SPLIT_SHOT) vd_wCount = 224;
  CCDC_setSdramAddress(g_capturebuffer);
  g_status.current_ccd_buffer = 0;
  REG16(CLKC_SEL1) = static_cast<UINT16>(REG16(CLKC_SEL1) & ~0x300u);
  CCDC_enable(TRUE, TRUE);
  CMR_VD_LISR_Enable(TRUE);
  TheSuperPage.Camera.camPreviewReady = false;
  if (bWaitPreviewReady) {
    const UNSIGNED start = NU_Retrieve_Clock();
    while (!TheSuperPage.Camera.camPreviewReady) {
      if (NU_Retrieve_Clock() - start > kPreviewWaitLimit) {
        DBG_LINE(KCOMMON, "[CAM] TIME_OVER ROUTINE [Preview Start] ==> Break !!!");
        break;
      }
      NU_Sleep(10);
    }
  }
  DBG_LINE(KCAM, "[CAM] ==== Preview Start ==== [T:%d]", static_cast<int>(NU_Retrieve_Clock()));
  if (bBacklightControl) CBacklightManager::getInstance()->setExceptionState("CAMERA_PREVIEW", true);
  return UICAM_OK;
}

BOOL CMR_Start_Movie(BOOL bStart) {
  if (!bStart) {
    CMR_VD_LISR_Enable(FALSE);
    g_status.operation_mode = CMR_OP_PREVIEW;
    return TRUE;
  }
  if (!g_status.camera_power) return FALSE;
  if (g_status.cam_settings.Size != g_status.movie_mode.mode)
    DBG_LINE(KCAM, "[Err] CMR_Start_Movie() -- movie_mode: %d", g_status.movie_mode.mode);
  g_waitedPreviewNum = 9;
  gEncInfo.init_encoder = 0;
  skipFrame_Sony = 3;
  g_status.operation_mode = CMR_OP_MOVIE;
  vd_wCount = 0;
  REG16(CLKC_SEL1) = static_cast<UINT16>(REG16(CLKC_SEL1) & ~0x300u);
  gEncInfo.capBuf = PTR_TO_U32(get_mp4_VRxBuff_address());
  gEncInfo.fullBuf = gEncInfo.capBuf + 960032;
  CCDC_setSdramAddress(gEncInfo.fullBuf);
  return TRUE;
}

void CMR_Initial_QCam() {
  g_capturebuffer = QCAM_CAPTURE_ADDR;
  CCDC_setSdramAddress(g_capturebuffer);
  g_status.current_ccd_buffer = 0;
}

void CMR_VD_TVOUT(BOOL aTVOUT) {
  if (!g_status.camera_power) return;
  CMR_IMG_MODE& w = g_status.lcd_mode;
  BOOL wide = FALSE;
  if (aTVOUT) {
    g_status.tvout_state = 1;
    H_OSD_SetWinZoom(OSD_VID_WIN0, 2, 2);
    H_OSD_SetFieldFrame(OSD_VID_WIN0, M_FRAME);
    set_preview_rectdata(g_status.capture_mode.mode, g_status.cam_settings.SkinMode, TRUE, &w.x,
                         &w.y, &w.width, &w.height, &wide);
  } else {
    g_status.tvout_state = 0;
    const BOOL is_wide = g_status.operation_mode == CMR_OP_SERIES_SHOT ? g_bIsLCDWide
                                                                       : TheSuperPage.Flip == 2;
    set_preview_rectdata(g_status.capture_mode.mode, g_status.cam_settings.SkinMode, is_wide,
                         &w.x, &w.y, &w.width, &w.height, &wide);
  }
  g_bIsLCDWide = wide;
}

void set_preview_rectdata(UINT16 SaveSize, BOOL IsSkin, BOOL IsWide, UINT16* nX, UINT16* nY,
                          UINT16* nWidth, UINT16* nHeight, BOOL* bWide) {
  (void)SaveSize;
  *bWide = IsWide;
  g_status.cam_settings.SkinMode = static_cast<UINT16>(IsSkin);
  set_zoom_level(g_status.cam_settings.ZoomIndex);
  struct Rect { UINT16 x, y, w, h; };
  Rect r{0, 0, 320, 240};
  if (IsSkin) {
    const bool camcorder = g_status.cam_settings.Mode == CMR_INITSETTING_CAMCORDER;
    if (g_status.tvout_state) r = {80, 28, 180, 240};
    else if (IsWide) r = {128, 40, 180, 240};
    else if (camcorder && g_status.movie_mode.mode == SAVE_QCIF) r = {128, 103, 176, 144};
    else if (camcorder && g_status.movie_mode.mode == SAVE_SQCIF) r = {224, 127, 128, 96};
    else r = {0, 85, 240, 180};
  }
  *nX = r.x;
  *nY = r.y;
  *nWidth = r.w;
  *nHeight = r.h;
}

void set_movieRect() {
  CMR_IMG_MODE& w = g_status.lcd_mode;
  if (TheSuperPage.Flip == 2) {
    w.x = 128, w.y = 40, w.width = 192, w.height = 240;
  } else if (g_status.movie_mode.mode == SAVE_QCIF) {
    w.x = 128, w.y = 103, w.width = 176, w.height = 144;
  } else if (g_status.movie_mode.mode == SAVE_SQCIF) {
    w.x = 224, w.y = 127, w.width = 128, w.height = 96;
  } else {
    w.x = 0, w.y = 85, w.width = 240, w.height = 180;
  }
}
