// The camcorder's control strip (see CamcorderControlPanel.h).

#include "Apps/Common/inc/CamcorderControlPanel.h"

#include "base/base/superpage.h"

namespace {
void Show(CPictureBoxBase* p) {
  if (p != nullptr) p->ShowControl();
}
void Hide(CPictureBoxBase* p) {
  if (p != nullptr) p->HideControl();
}
void Draw(CPictureBoxBase* p) {
  if (p != nullptr) p->DrawControl();
}

struct Spot {
  INT32 x, y;
};
// The first hint and the rewind picture share their side, the second and fast-forward theirs.
constexpr Spot kRecordingHints[2] = {{2, 214}, {298, 214}};
constexpr Spot kStandbyHints[2] = {{70, 216}, {230, 216}};
constexpr Spot kRecordingSeek[2] = {{2, 216}, {298, 216}};
constexpr Spot kStandbySeek[2] = {{70, 221}, {230, 221}};
constexpr IMAGE_INDEX kHintPictures[2] = {BMP_IMG_CAMERA_ROTATE_NUM_01, BMP_IMG_CAMERA_ROTATE_NUM_STAR};
}  // namespace

CCamcorderControlPanel::CCamcorderControlPanel(CControlGrafixWnd* aParentWnd, void*, BOOL aRotateMode)
    : CControlPanel(aParentWnd, theTContainer, EAppCamera), mRotateMode(aRotateMode) {}

CCamcorderControlPanel::~CCamcorderControlPanel() {
  DeleteBox(&mSavePicBox);
  DeleteBox(&mDeletePicBox);
  DeleteBox(&mViewfinderPicBox);
  DeleteBox(&mRotatePicBox[0]);
  DeleteBox(&mRotatePicBox[1]);
}

void CCamcorderControlPanel::DeleteBox(CPictureBoxBase** aBox) {
  delete *aBox;
  *aBox = nullptr;
}

// The seek pictures of the mode, or with the phone turned the keypad hints in their place.
void CCamcorderControlPanel::CreateSeekOrHints() {
  const bool recording = mCamcorderMode == ECamcorderRecording;
  const Spot* hints = recording ? kRecordingHints : kStandbyHints;
  const Spot* seek = recording ? kRecordingSeek : kStandbySeek;
  if (mRotateMode) {
    for (int i = 0; i < 2; ++i) {
      if (mRotatePicBox[i] == nullptr) CreatePictureControl(&mRotatePicBox[i], kHintPictures[i], hints[i].x, hints[i].y, 16, 18);
    }
    return;
  }
  if (mRewPicBox == nullptr)
    CreatePictureControl(&mRewPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW_PUSH, seek[0].x, seek[0].y, 18, 13);
  if (mFfPicBox == nullptr)
    CreatePictureControl(&mFfPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF_PUSH, seek[1].x, seek[1].y, 18, 13);
}

void CCamcorderControlPanel::CreateStandby() {
  CreateSeekOrHints();
  CreatePictureControl(&mViewfinderPicBox, BMP_IMG_CAMERA_BOT_CENTER_VIEWFINDER, 89, 216, 21, 21);
  CreatePictureControl(&mDeletePicBox, BMP_IMG_CAMERA_BOT_CENTER_DELECT, 208, 216, 21, 21);
}

void CCamcorderControlPanel::CreateControls() {
  CreatePictureControl(&mControlBgPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_BG, 0, 208, 320, 32);
  switch (mCamcorderMode) {
    case ECamcorderRecording:
      CreateSeekOrHints();
      CreatePictureControl(&mPlayPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PAUSE, 150, 216, 16, 21);
      CreatePictureControl(&mSavePicBox, BMP_IMG_CAMERA_BOT_CENTER_SAVE, 23, 214, 21, 21);
      CreatePictureControl(&mViewfinderPicBox, BMP_IMG_CAMERA_BOT_CENTER_VIEWFINDER, 272, 214, 21, 21);
      break;
    case ECamcorderPlayerStandby:
      CreatePictureControl(&mPlayPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PLAY, 150, 216, 16, 21);
      CreateStandby();
      if (mTimeLabel == nullptr) mTimeLabel = new CImageTimeLabelEx(mParentWnd);
      mTimeLabel->SetData(CRect{256, 221, 60, 12}, CRect{7, 221, 60, 12}, EVideoPlayerTimeLabelStyle);
      mTimeLabel->InitTimeLabel();
      if (mProgressBar == nullptr) mProgressBar = new CProgressBar(mParentWnd);
      mProgressBar->SetData(CRect{6, 210, 308, 7}, EPMPPlayerProgressBarStyle);
      mProgressBar->PrepareControl();
      break;
    default: break;
  }
}

void CCamcorderControlPanel::RedrawControls(CamcorderControlPanelMode aMode, BOOL aRotateMode) {
  mCamcorderMode = aMode;
  mRotateMode = aRotateMode;
  switch (aMode) {
    case ECamcorderRecording:
      if (aRotateMode) {
        Hide(mRewPicBox);
        Hide(mFfPicBox);
      } else {
        Hide(mRotatePicBox[0]);
        Hide(mRotatePicBox[1]);
      }
      CreateSeekOrHints();
      for (CPictureBoxBase* p : {aRotateMode ? mRotatePicBox[0] : mRewPicBox, aRotateMode ? mRotatePicBox[1] : mFfPicBox}) {
        Show(p);
        Draw(p);
      }
      break;
    case ECamcorderPlayerStandby:
      for (CPictureBoxBase** p : {&mRewPicBox, &mFfPicBox, &mRotatePicBox[0], &mRotatePicBox[1], &mViewfinderPicBox,
                                  &mDeletePicBox}) {
        DeleteBox(p);
      }
      CreateStandby();
      break;
    case ECamcorderPlayerPlay:
      for (CPictureBoxBase** p : {&mRewPicBox, &mFfPicBox, &mViewfinderPicBox, &mDeletePicBox, &mRotatePicBox[0],
                                  &mRotatePicBox[1]}) {
        Hide(*p);
        DeleteBox(p);
      }
      if (!mIsHidden && !aRotateMode) {
        CreatePictureControl(&mRewPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW, 120, 221, 18, 13);
        CreatePictureControl(&mFfPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF, 180, 221, 18, 13);
      }
      if (aRotateMode) {
        DeleteBox(&mOnePicBox);
        DeleteBox(&mBackPicBox);
        CreatePictureControl(&mOnePicBox, BMP_IMG_CAMERA_ROTATE_NUM_01, 64, 220, 16, 18);
        CreatePictureControl(&mBackPicBox, BMP_IMG_CAMERA_ROTATE_BACK, 80, 220, 16, 18);
        Draw(mOnePicBox);
        Draw(mBackPicBox);
      } else {
        Hide(mOnePicBox);
        Hide(mBackPicBox);
      }
      break;
    default: break;
  }
}

void CCamcorderControlPanel::ShowControlPanel(UINT32 aState, BOOL) {
  mPMPState = aState;
  if (mIsVolumeActive) {
    HideVolume();
    mIsVolumeActive = FALSE;
  }
  const bool playMode = mCamcorderMode == ECamcorderPlayerPlay;
  const IMAGE_INDEX ff = playMode ? BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF : BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF_PUSH;
  const IMAGE_INDEX rew = playMode ? BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW : BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW_PUSH;
  switch (aState) {
    case PMP_STATE_START:
    case PMP_STATE_RESUME:
      ChangeButtonImage(mPlayPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PAUSE);
      if (playMode && TheSuperPage.HallSensing == 1) {
        RedrawControls(ECamcorderPlayerPlay, TRUE);
      } else {
        if (playMode) {
          Hide(mOnePicBox);
          Hide(mBackPicBox);
        }
        ChangeButtonImage(mFfPicBox, ff);
        ChangeButtonImage(mRewPicBox, rew);
      }
      break;
    case PMP_STATE_STOP:
    case PMP_STATE_PAUSE:
      Hide(mOnePicBox);
      Hide(mBackPicBox);
      ChangeButtonImage(mPlayPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PLAY);
      ChangeButtonImage(mFfPicBox, ff);
      ChangeButtonImage(mRewPicBox, rew);
      break;
    case PMP_STATE_PREVIOUS: ChangeButtonImage(mRewPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW_PUSH); break;
    case PMP_STATE_NEXT: ChangeButtonImage(mFfPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF_PUSH); break;
    case PMP_STATE_FF: ChangeButtonImage(mFfPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF_LONG); break;
    case PMP_STATE_REW: ChangeButtonImage(mRewPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW_LONG); break;
    case PMP_STATE_EXIT: ChangeButtonImage(mPlayPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PLAY); break;
    default: break;
  }
  mParentWnd->SaveScrPort();
  if (mControlPanelStyle == EMusicPlayerControlPanelStyle) {
    if (mProgressBar != nullptr) {
      mProgressBar->UnHide();
      mProgressBar->DrawProgressBar();
    }
  } else {
    UnHideWindow();
  }
  if (mParentWnd->IsActiveWnd()) {
    const rect area = mControlPanelRect.GetRect();
    mParentWnd->UpdateWindow(&area);
  }
  if (aState != PMP_STATE_BACK_IN_PROGRESS && aState != PMP_STATE_EXIT && mHiddenInterval != 0) {
    ResetTimer(mHiddenInterval, 0, NU_DISABLE_TIMER);
    if (aState != PMP_STATE_STOP && aState != PMP_STATE_FF && aState != PMP_STATE_REW) StartTimer();
  }
  mParentWnd->RestoreScrPort();
}

void CCamcorderControlPanel::HideWindow() {
  for (CPictureBoxBase* p : {mControlBgPicBox, mPlayPicBox, mRewPicBox, mFfPicBox, mRotatePicBox[0], mRotatePicBox[1],
                             mSavePicBox, mDeletePicBox, mViewfinderPicBox}) {
    Hide(p);
  }
  if (mTimeLabel != nullptr) mTimeLabel->HideLabel();
  if (mProgressBar != nullptr) mProgressBar->Hide();
  mIsHidden = TRUE;
}

void CCamcorderControlPanel::UnHideWindow() {
  Show(mControlBgPicBox);
  Show(mPlayPicBox);
  if (mRotateMode) {
    Show(mRotatePicBox[0]);
    Show(mRotatePicBox[1]);
  } else {
    Show(mRewPicBox);
    Show(mFfPicBox);
  }
  if (mTimeLabel != nullptr) mTimeLabel->UnHideLabel();
  if (mProgressBar != nullptr) mProgressBar->UnHide();
  Show(mSavePicBox);
  Show(mDeletePicBox);
  Show(mViewfinderPicBox);
  mIsHidden = FALSE;
}
