// The volume overlay: level pictures, rebuilds on every change, and the auto-hide.

#include "Apps/Common/inc/volume_control.h"

#include <algorithm>

#include "GLib/bmp_holder.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"

namespace {

constexpr IMAGE_INDEX kMusic[15] = {
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_00,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_01,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_02,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_03,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_04,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_05,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_06,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_07,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_08,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_09,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_10,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_11,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_12,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_13,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_14};
constexpr IMAGE_INDEX kVideoLeft[15] = {
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_00_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_01_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_02_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_03_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_04_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_05_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_06_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_07_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_08_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_09_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_10_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_11_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_12_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_13_L,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_14_L};
constexpr IMAGE_INDEX kVideoRight[15] = {
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_00_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_01_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_02_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_03_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_04_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_05_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_06_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_07_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_08_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_09_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_10_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_11_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_12_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_13_R,
    BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_14_R};

INT16 Clamp(INT32 aLevel) {
  return static_cast<INT16>(std::clamp<INT32>(aLevel, 0, CVolumeControl::kMaxLevel));
}

}  // namespace

// ---- CVolumeControl ----

CVolumeControl::CVolumeControl(CControlGrafixWnd* aParentWnd, UNSIGNED aInterval,
                               CAsyncTimerContainer* aTContainer)
    : CAsyncTimer(aTContainer), mParentWnd(aParentWnd), mIntervalTime(aInterval) {
  ASSERT(aParentWnd != nullptr);
  CreateTimer("VolumeTimer", aInterval, 0, NU_DISABLE_TIMER);
}

CVolumeControl::~CVolumeControl() {
  DeleteTimer();
  delete mVolumePictureBox;
  delete mRVolumePictureBox;
  delete mVolumeBG;
}

void CVolumeControl::ForEachPicture(void (*aDo)(CPictureBoxBase*)) {
  for (CPictureBoxBase* box : {mVolumePictureBox, mRVolumePictureBox, mVolumeBG})
    if (box != nullptr) aDo(box);
}

void CVolumeControl::Rebuild() {
  StopTimer();
  ResetTimer(mIntervalTime, 0, NU_DISABLE_TIMER);
  if (mVolumeObserver != nullptr) mVolumeObserver->VolumeControlEventHandle(1);
}

void CVolumeControl::SetData(INT32 aLevel, INT32 aID, BOOL aActive) {
  mVolumeID = aID;
  mLevel = Clamp(aLevel);
  CreateVolumeControl(aActive);
}

void CVolumeControl::DrawControl() {
  mParentWnd->SaveScrPort();
  ForEachPicture([](CPictureBoxBase* box) {
    box->ShowControl();
    box->DrawControl();
  });
  const rect r = GetRect();
  mParentWnd->UpdateWindowRect(&r);
  StartTimer();
  mParentWnd->RestoreScrPort();
}

// A key at the end of the range still brings the overlay up and restarts its interval.
void CVolumeControl::Up() { SetLevel(static_cast<INT16>(mLevel + 1), TRUE); }
void CVolumeControl::Down() { SetLevel(static_cast<INT16>(mLevel - 1), TRUE); }

void CVolumeControl::SetLevel(INT16 aLevel, BOOL aActive) {
  mLevel = Clamp(aLevel);
  if (!aActive) return;
  CreateVolumeControl(TRUE);
  DrawControl();
}

void CVolumeControl::Show() {
  mParentWnd->SaveScrPort();
  ForEachPicture([](CPictureBoxBase* box) {
    box->ShowControl();
    box->DrawControl();
  });
  StartTimer();
  mIsHidden = FALSE;
  mParentWnd->RestoreScrPort();
}

void CVolumeControl::Hide() {
  mParentWnd->SaveScrPort();
  GhostHide();
  mParentWnd->RestoreScrPort();
}

void CVolumeControl::GhostHide() {
  ForEachPicture([](CPictureBoxBase* box) { box->HideControl(); });
  mIsHidden = TRUE;
}

void CVolumeControl::ResetVolumeTimer(UNSIGNED aInterval) {
  if (aInterval == 0) return;
  mIntervalTime = aInterval;
  StopTimer();
  ResetTimer(aInterval, 0, NU_DISABLE_TIMER);
}

void CVolumeControl::TimerExpirationRoutineA(UNSIGNED) {
  StopTimer();
  ResetTimer(mIntervalTime, 0, NU_DISABLE_TIMER);
  DBG_LINE(KGRAFIX, "[TIMER] Timer event handler called. VolumeControl");
  mParentWnd->SaveScrPort();
  GhostHide();
  if (mParentWnd->IsActiveWnd()) {
    const rect r = GetRect();
    mParentWnd->UpdateWindowRect(&r);
  }
  mParentWnd->RestoreScrPort();
  if (mVolumeObserver != nullptr) mVolumeObserver->VolumeControlEventHandle(0);
}

// ---- The music player's overlay ----

CMusicVolumeControl::CMusicVolumeControl(CControlGrafixWnd* aParentWnd, UNSIGNED aInterval,
                                         CAsyncTimerContainer* aTContainer)
    : CVolumeControl(aParentWnd, aInterval, aTContainer) {
  DBG_LINE(KGRAFIX, "[VOLUME] Music volume control instance was allocated! Interval time : %d",
           static_cast<int>(aInterval));
}

CMusicVolumeControl::~CMusicVolumeControl() {
  DBG_LINE(KGRAFIX, "[VOLUME] Music volume control instance was deallocated!");
}

void CMusicVolumeControl::CreateVolumeControl(BOOL) {
  Rebuild();
  if (mVolumePictureBox == nullptr) mVolumePictureBox = new CPictureBoxBase(mParentWnd);
  mVolumePictureBox->SetData(kMusic[mLevel], 0, 153, 320, 54);
  mVolumePictureBox->PrepareControl(mVolumeID);
  mIsHidden = FALSE;
}

// ---- The video player's overlay ----

CVideoVolumeControl::CVideoVolumeControl(CControlGrafixWnd* aParentWnd, UNSIGNED aInterval,
                                         CAsyncTimerContainer* aTContainer)
    : CVolumeControl(aParentWnd, aInterval, aTContainer) {
  DBG_LINE(KGRAFIX, "[VOLUME] Video volume control instance was allocated! Interval time : %d",
           static_cast<int>(aInterval));
}

CVideoVolumeControl::~CVideoVolumeControl() {
  DBG_LINE(KGRAFIX, "[VOLUME] Video volume control instance was deallocated!");
}

// The bars stay hidden until the overlay is drawn or shown.
void CVideoVolumeControl::CreateVolumeControl(BOOL) {
  Rebuild();
  if (mVolumePictureBox == nullptr) mVolumePictureBox = new CPictureBoxBase(mParentWnd);
  if (mRVolumePictureBox == nullptr) {
    mRVolumePictureBox = new CPictureBoxBase(mParentWnd);
    mRVolumeID = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
  }
  mVolumePictureBox->SetData(kVideoLeft[mLevel], 4, 39, 20, 165);
  mVolumePictureBox->PrepareControl(mVolumeID);
  mRVolumePictureBox->SetData(kVideoRight[mLevel], 296, 39, 20, 165);
  mRVolumePictureBox->PrepareControl(mRVolumeID);
  mIsHidden = FALSE;
  mVolumePictureBox->HideControl();
  mRVolumePictureBox->HideControl();
}
