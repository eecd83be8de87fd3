// The video player's TV output and title line: the TV output and the video window follow the
// player when the cable comes or goes and when the screen passes between the two processors;
// the clip's name shows at the top of the window for a while.

#include "Apps/Camera/inc/CameraModel.h"
#include "Apps/Common/inc/LibraryWnd.h"
#include "Apps/Common/inc/PMPDefs.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "base/ipc_categories.h"
#include "VOZarod/src/movie_engine.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/SysUtil/textconv.h"
#include "base/base/key.h"
#include "base/base/superpage.h"
#include "drivers/power/power_manager.h"
#include "drivers/video/osd.h"
#include "drivers/video/tvout.h"
#include "VOZarod/src/movie_display.h"
#include "VOZarod/src/video_geometry.h"

namespace {
constexpr UINT8 kTvOff = 0x10;
constexpr UINT8 kTvOn = 0x11;

// 1 or 0 as the key says; anything else when it holds another value.
UINT32 ApActiveValue() {
  UINT32 value = 2;
  TheKey.QueryValue("DATA_AP_ACTIVE", &value, sizeof value);
  return value;
}

bool EmptyName(const UNICHAR* aName) { return aName == nullptr || aName[0] == 0; }

bool SameText(const UNICHAR* aText, const std::u16string& aOther) {
  if (aText == nullptr) return aOther.empty();
  return std::u16string(reinterpret_cast<const char16_t*>(aText)) == aOther;
}

const char* StateName(PMP_STATE_MACHINE aState) {
  switch (aState) {
    case PMP_STATE_START: return "PMP_STATE_START";
    case PMP_STATE_PAUSE: return "PMP_STATE_PAUSE";
    case PMP_STATE_RESUME: return "PMP_STATE_RESUME";
    case PMP_STATE_FF: return "PMP_STATE_FF";
    case PMP_STATE_REW: return "PMP_STATE_REW";
    default: return "default";
  }
}

void MPEG4Power(bool aOn) { PowersetPowerModeState(POWER_MPEG4Dec, aOn ? 1 : 0); }
}  // namespace

void CVideoPlayerMain::CheckTVOutEvent(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  const UINT8* d = static_cast<const UINT8*>(aData);
  const UINT32 active = ApActiveValue();
  const bool ap = active == 1;
  const AppId app = CurrentAppId();
  const bool albumOrCamera = app == EAppAlbum || app == EAppCamera;
  const UNICHAR* current = mLibraryWnd != nullptr ? mLibraryWnd->GetCurrentFile() : nullptr;
  const bool noFile = EmptyName(current);
  const bool noPicture = Mov.par_info.dispWidth == 0 || Mov.par_info.dispHeight == 0;

  if (aMainCmd == IPC_CMD_SYS_CONTROL && aSubCmd == IPC_SUB_CMD_EXTERNAL_EVENT && d != nullptr && aSize >= 1) {
    const PMP_STATE_MACHINE s = mPMPState;
    if (d[0] == kTvOff) {
      if (s == PMP_STATE_START || s == PMP_STATE_PAUSE || s == PMP_STATE_RESUME || s == PMP_STATE_FF ||
          s == PMP_STATE_REW) {
        DBG_LINE(kPMPLogBit, "[TVout] TV-OUT OFF %s current mPMPState=%d", StateName(s), s);
        TVoutVideoPause();
        if (ap) {
          DBG_LINE(kPMPLogBit, "[TVout] TV-OUT OFF %s current mPMPState=%d", StateName(s), s);
          IG_VideoWindowSetSizeInfo();
          TVoutStopVideoPause(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
        } else {
          if (gTVoutSet == 1) TVoutStopVideoPause(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
          TVoutStopActiveCP(TVOUT_UI_BMP);
        }
      } else if (s == PMP_STATE_STOP) {
        DBG_LINE(kPMPLogBit, "[TVout] TV-OUT OFF PMP_STATE_STOP current mPMPState=%d", s);
        if (albumOrCamera) {
          TVoutVideoStop(1);
        } else if (noFile) {
          TVoutVideoStop(0);
          if (ap) {
            TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
            IG_VideoWindowSetSizeInfo();
          } else {
            if (gTVoutSet == 1) TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
            TVoutStopActiveCP(TVOUT_UI_BMP);
          }
        } else {
          TVoutVideoStop(1);
          if (ap) {
            TVoutStopVideoPause(mPMPInit ? TVOUT_VID_WIN_OFF : TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
            IG_VideoWindowSetSizeInfo();
          } else {
            if (gTVoutSet == 1) TVoutStopVideoPause(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
            TVoutStopActiveCP(TVOUT_UI_BMP);
          }
        }
      } else if (ap && app == EAppVideoPlayer) {
        DBG_LINE(kPMPLogBit, "[TVout] TV-OUT OFF default current mPMPState=%d", s);
        TVoutStop(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
        IG_VideoWindowSetSizeInfo();
      } else {
        if (gTVoutSet == 1 && !(app == EAppCamera && gRecordMode == 7)) {
          DBG_LINE(kPMPLogBit,
                   "[TVout] TV-OUT OFF default current mPMPState=%d, theAppInterface->GetCurrentApp()=%d, gRecordMode =%d",
                   s, app, static_cast<int>(gRecordMode));
          TVoutStop(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
        }
        TVoutStopActiveCP(TVOUT_UI_BMP);
      }
    } else if (d[0] == kTvOn) {
      if (s == PMP_STATE_STOP) {
        DBG_LINE(kPMPLogBit, "[TVout] PMP_STATE_STOP current mPMPState=%d", s);
        if (albumOrCamera) {
          TVoutVideoStop(1);
        } else if (ap) {
          if (noFile) {
            TVoutVideoStop(0);
            TVoutStart(noPicture ? TVOUT_VID_WIN_OFF : TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
          } else {
            TVoutVideoStop(1);
            TVoutStart(noPicture || mPMPInit ? TVOUT_VID_WIN_OFF : TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
          }
        } else {
          TVoutStopActiveCP(TVOUT_UI_BMP);
        }
      } else if (s == PMP_STATE_PAUSE || s == PMP_STATE_FF || s == PMP_STATE_REW) {
        TVoutVideoPause();
        if (ap) {
          DBG_LINE(kPMPLogBit, "[TVout] %s current mPMPState=%d", StateName(s), s);
          TVoutStart(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
        }
      } else if (ap && app == EAppVideoPlayer) {
        DBG_LINE(kPMPLogBit, "[TVout] default current mPMPState=%d", s);
        TVoutStart(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
      }
    }
  }

  if (aMainCmd == IPC_CMD_SETTING && aSubCmd == IPC_SUB_CMD_LOCK_KEY) {
    e_MOVStatusFlag status = MOV_STATUS_NULL;
    MovPlayerStatus(MOV_STATUS_NULL, &status);
    DBG_LINE(kPMPLogBit,
             "[TVout] IPC_SUB_CMD_LOCK_KEY current mPMPState=%d. Lock_Key IPC Processing. out of tv routine. MOV_status = %d",
             mPMPState, status);
    if (TheSuperPage.TVout != 1 || d == nullptr || aSize < 2) return;
    const bool paused = status == MOV_STATUS_DEC_PAUSEC || status == MOV_STATUS_DEC_PAUSE;
    if (d[1] == kTvOff) {
      DBG_LINE(kPMPLogBit, "[TVout] IPC_SUB_CMD_LOCK_KEY cp active current mPMPState=%d. Lock_Key IPC Processing. MOV_Status = %d",
               mPMPState, status);
      if (paused) TVoutVideoPause();
      TVoutStop(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
    } else if (d[1] == kTvOn) {
      DBG_LINE(kPMPLogBit, "[TVout] IPC_SUB_CMD_LOCK_KEY ap active current mPMPState=%d. Lock_Key IPC Processing. MOV_Status = %d",
               mPMPState, status);
      if (mPMPState == PMP_STATE_STOP && app == EAppVideoPlayer) {
        if (noFile) {
          DBG_LINE(kPMPLogBit, "[TVout] IPC_SUB_CMD_LOCK_KEY  if(!str_cmp(mLibraryWnd->GetCurrentFile() ,PMP_NULL))");
          TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
        } else {
          DBG_LINE(kPMPLogBit, "[TVout] IPC_SUB_CMD_LOCK_KEY ))");
          MPEG4Power(true);
          TVoutVideoStop(1);
          MPEG4Power(false);
          TVoutStart(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
        }
      } else if (mPMPState == PMP_STATE_STOP && app == EAppCamera) {
        MPEG4Power(true);
        TVoutVideoStop(1);
        MPEG4Power(false);
        TVoutStart(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
      } else {
        TVoutStart(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
      }
      if (paused || status == MOV_STATUS_FF_RESUME || status == MOV_STATUS_REW_RESUME) {
        MPEG4Power(true);
        TVoutVideoPause();
      }
    }
  }
}

void CVideoPlayerMain::RestoreOSDForTV() {
  if (TheSuperPage.TVout != 1) return;
  const UINT32 active = ApActiveValue();
  if (active == 1) {
    if (TheSuperPage.TVoutMode == 1) {
      H_OSD_SetWinBasePos(175, 45);
    } else {
      H_OSD_SetWinBasePos(166, 18);
    }
    H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
    H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 640, 240);
    H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, 640, 240);
  } else if (active == 0) {
    H_OSD_SetWinBasePos(20, 1);
    H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, 960, 320);
    H_OSD_SetWinLineOffset(OSD_BMP_WIN0, 240);
  }
}

// ---- Title line ----

namespace {
const CRect kTitleRect{25, 22, 275, 28};
constexpr INT32 kTitleFore = 0xFFFF;
constexpr INT32 kSeeThrough = 0xF81F;
}  // namespace

CTitleIndicator::CTitleIndicator(CAsyncTimerContainer* aTContainer, CPMPPlayer* aPmp)
    : CAsyncTimer(aTContainer), mPmp(aPmp) {
  CreateTimer("TitleTimer", kShowMs, kShowMs, NU_DISABLE_TIMER);
}

CTitleIndicator::~CTitleIndicator() {
  StopTimer();
  delete mTitleLabel;
  mTitleLabel = nullptr;
}

void CTitleIndicator::TimerExpirationRoutineA(UNSIGNED) { RemoveTitleInfo(TRUE); }

void CTitleIndicator::ShowTitleInfo(const UNICHAR* aTitle, BOOL) {
  ResetTimer(kShowMs, 0, NU_DISABLE_TIMER);
  char path[512] = {};
  if (aTitle != nullptr) UCS2toUTF8(path, sizeof path, aTitle);
  DBG_LINE(kPMPLogBit, "[Video Player] Show title info from file: '%s'", path);
  RemoveTitleInfo(TRUE);
  const std::u16string empty = PmpText(LEND_PMP);
  if (mTitleLabel == nullptr) {
    mPmp->SaveScrPort();
    mTitleLabel = new CLabel(mPmp);
    mTitleLabel->CreateLabel(reinterpret_cast<const UNICHAR*>(empty.c_str()), kTitleRect, kTitleFore, kSeeThrough,
                             kTitleFore, kSeeThrough, TRUE);
    mTitleLabel->SetAttrib(SS_20d, 1, -1);
    mTitleLabel->SetTextOffset(1, 1);
    mPmp->RestoreScrPort();
  }
  mPmp->SaveScrPort();
  const std::u16string emptyMark = PmpText(LPMP_EMPTY_);
  bool timed = true;
  if (SameText(aTitle, emptyMark)) {
    mTitleLabel->SetContext(aTitle);
    timed = false;
  } else if (SameText(aTitle, empty)) {
    const std::u16string unknown = PmpText(LPMP_UNKNOWN);
    mTitleLabel->SetContext(reinterpret_cast<const UNICHAR*>(unknown.c_str()));
  } else {
    mTitle[0] = 0;
    size_t start = 0, n = 0;
    for (size_t i = 0; aTitle[i] != 0; ++i) {
      if (aTitle[i] == u'/' || aTitle[i] == u'\\') start = i + 1;
    }
    for (; n + 1 < sizeof mTitle / sizeof mTitle[0] && aTitle[start + n] != 0; ++n) mTitle[n] = aTitle[start + n];
    mTitle[n] = 0;
    mTitleLabel->SetContext(mTitle);
    mTitleLabel->DrawControl();
    mTitleLabel->SetFocus(true);
  }
  mTitleLabel->ShowControl();
  const rect r = kTitleRect.GetRect();
  mPmp->UpdateWindowRect(&r);
  mPmp->RestoreScrPort();
  if (timed) StartTimer();
}

void CTitleIndicator::RemoveTitleInfo(BOOL) {
  StopTimer();
  if (mTitleLabel == nullptr) return;
  mPmp->SaveScrPort();
  if (mTitleLabel->HasFocus()) mTitleLabel->SetFocus(false);
  mTitleLabel->HideControl();
  if (!CAppInterface::IsLowBattery()) {
    const rect r = kTitleRect.GetRect();
    mPmp->UpdateWindowRect(&r);
  }
  mPmp->RestoreScrPort();
  DBG_LINE(kPMPLogBit, "[Video Player] CTitleIndicator::RemoveTitleInfo - delete title info");
}
