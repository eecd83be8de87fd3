// The player's control panel: pictures of the style, the state they show, the hide timer,
// the song counts, indicators, time, volume and the album picture.

#include "Apps/Common/inc/ControlPanel.h"

#include <cstring>

#include "Apps/Common/inc/DataManager.h"
#include "QNV5/API/qnv5.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/base/panic.h"
#include "base/base/superpage.h"
#include "Apps/Album/AppUI/inc/album_command.h"

namespace {
constexpr INT32 kIndicatorY = 220;
constexpr UINT32 kCountColor = 0xEE7C;
constexpr UINT32 kMaxSongCount = 999;
constexpr INT32 kAlbumArtX = 117, kAlbumArtY = 20;

const IMAGE_INDEX kEqualiserPictures[] = {
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_EQ_NOR,  BMP_IMG_MUSICPLAYER_MUSICPLAYER_EQ_ROCK,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_EQ_JAZZ, BMP_IMG_MUSICPLAYER_MUSICPLAYER_EQ_CLAS,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_EQ_BASS, BMP_IMG_MUSICPLAYER_MUSICPLAYER_EQ_LIVE,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_EQ_DANCE, BMP_IMG_MUSICPLAYER_MUSICPLAYER_EQ_SOFT,
};
const IMAGE_INDEX kRepeatPictures[] = {
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_REPEAT_NOR,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_REPEAT_ONE,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_REPEAT_ALL,
};
// The settings' shuffle value: 0 means shuffle on.
const IMAGE_INDEX kShufflePictures[] = {
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_SHUFFLE_ON,
    BMP_IMG_MUSICPLAYER_MUSICPLAYER_SHUFFLE_OFF,
};
const IMAGE_INDEX kEqFrames[20] = {
    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_01, BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_02,
    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_03, BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_04,
    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_05, BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_06,
    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_07, BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_08,
    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_09, BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_10,
    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_11, BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_12,
    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_13, BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_14,
    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_15, BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_16,
    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_17, BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_18,
    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_19, BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_20,
};

void Show(CPictureBoxBase* p) {
  if (p != nullptr) p->ShowControl();
}
void Hide(CPictureBoxBase* p) {
  if (p != nullptr) p->HideControl();
}

// The no-album picture of the resources, copied whole into the album picture's buffer.
void CopyNoAlbumPicture(image* aOut) {
  image* picture = nullptr;
  palData* palette = nullptr;
  if (GetBmpImage(BMP_IMG_ALBUM_MUSICPLAYER_NO_ALBUM_RECENT_BIG, &picture, &palette) &&
      picture != nullptr) {
    std::memcpy(aOut, picture, kAlbumArtBytes);
  }
}

// A picture the library wrote: exactly the header of an 88 x 88 16-bit picture.
bool IsAlbumPicture(const image* aPicture) {
  return aPicture->imWidth == static_cast<INT32>(kAlbumArtSide) &&
         aPicture->imHeight == static_cast<INT32>(kAlbumArtSide) && aPicture->imBits == 16 &&
         aPicture->imBytes == static_cast<INT32>(kAlbumArtSide * 2);
}
}  // namespace

CControlPanel::CControlPanel(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer,
                             AppId aCAppID)
    : CAsyncTimer(aTContainer), mCAppID(aCAppID), mParentWnd(aParentWnd) {}

CControlPanel::~CControlPanel() {
  if (mHiddenInterval != 0) DeleteTimer();
  delete mCurrentCountLabel;
  delete mTotalCountLabel;
  for (CPictureBoxBase* p : {mControlBgPicBox, mPlayPicBox, mPausePicBox, mRewPicBox, mFfPicBox,
                             mEQLinePicBox, mpEQType, mpRepeatType, mpShuffle, mSweepSpin[0],
                             mSweepSpin[1], mOnePicBox, mBackPicBox}) {
    delete p;
  }
  delete mTimeLabel;
  delete mProgressBar;
  if (mAlbumArtControl != nullptr && mParentWnd->GetWindowHandle() != nullptr) {
    CTRL_Delete_Control(mAlbumArtControl, mParentWnd->GetWindowHandle());
  }
  delete[] reinterpret_cast<UINT8*>(mAlbumArtImage);
  if (mEQAnimation != nullptr) {
    mEQAnimation->StopAnimation(TRUE, FALSE);
    delete mEQAnimation;
  }
  delete mVolumeControl;
}

bool CControlPanel::Music() const {
  return mControlPanelStyle == EMusicPlayerControlPanelStyle;
}

rect CControlPanel::PanelArea() const { return mControlPanelRect.GetRect(); }

void CControlPanel::Refresh(const rect& aArea) {
  if (mParentWnd->IsActiveWnd()) mParentWnd->UpdateWindow(&aArea);
}

void CControlPanel::SetData(CRect aRect, ControlPanelStyle aStyle,
                            CamcorderControlPanelMode aMode) {
  mControlPanelRect = aRect;
  mControlPanelStyle = aStyle;
  mCamcorderMode = aMode;
  SetControlPanelHide(aStyle != EMusicPlayerControlPanelStyle);
}

void CControlPanel::CreatePictureControl(CPictureBoxBase** aPicture, IMAGE_INDEX aImage, INT32 aX,
                                         INT32 aY, INT32 aWidth, INT32 aHeight) {
  auto* picture = new CPictureBoxBase(mParentWnd);
  picture->SetData(aImage, aX, aY, aWidth, aHeight);
  picture->PrepareControl(static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  *aPicture = picture;
}

void CControlPanel::CreateControls() {
  if (Music()) {
    CreatePictureControl(&mControlBgPicBox, BMP_IMG_MUSICPLAYER_MUSICPLAYER_CONTROL_BG, 0, 208,
                         320, 32);
    CreatePictureControl(&mPlayPicBox, BMP_IMG_ALBUM_MUSICPLAYER_NO_ALBUM_RECENT_BIG, kAlbumArtX,
                         kAlbumArtY, 88, 88);
    CreatePictureControl(&mPausePicBox, BMP_IMG_MUSICPLAYER_MUSICPLAYER_PAUSE_, kAlbumArtX,
                         kAlbumArtY, 88, 88);
    mPausePicBox->HideControl();
    CreatePictureControl(&mRewPicBox, BMP_IMG_MUSICPLAYER_MUSICPLAYER_REW, 76, 59, 26, 21);
    CreatePictureControl(&mFfPicBox, BMP_IMG_MUSICPLAYER_MUSICPLAYER_FF, 220, 59, 26, 21);
    CreatePictureControl(&mEQLinePicBox, BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_00, 0, 153, 320, 54);
    mEQLinePicBox->HideControl();
    CreateEQAnimmation();
    SetEqualizer(0);
    SetRepeatType(0);
    SetShuffle(0);
    CreatePictureControl(&mSweepSpin[0], BMP_IMG_MUSICPLAYER_MUSICPLAYER_SPIN_RIGHT, 3, 108, 10,
                         20);
    CreatePictureControl(&mSweepSpin[1], BMP_IMG_MUSICPLAYER_MUSICPLAYER_SPIN_LEFT, 309, 108, 10,
                         20);
  } else {
    CreatePictureControl(&mControlBgPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_BG, 0, 208,
                         320, 32);
    CreatePictureControl(&mPlayPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PLAY, 152, 217, 16,
                         21);
    CreatePictureControl(&mRewPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW, 121, 221, 18,
                         13);
    CreatePictureControl(&mFfPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF, 181, 221, 18, 13);
  }
  if (mTimeLabel == nullptr) mTimeLabel = new CImageTimeLabelEx(mParentWnd);
  mTimeLabel->SetData(CRect{256, 221, 60, 12}, CRect{7, 221, 60, 12},
                      Music() ? EMusicPlayerTimeLabelStyle : EVideoPlayerTimeLabelStyle);
  mTimeLabel->InitTimeLabel();
  if (mProgressBar == nullptr) mProgressBar = new CProgressBar(mParentWnd);
  mProgressBar->SetData(CRect{6, 210, 308, 7},
                        Music() ? EMusicPlayerProgressBarStyle : EPMPPlayerProgressBarStyle);
  mProgressBar->PrepareControl();
}

void CControlPanel::ShowControlPanel(UINT32 aState, BOOL) {
  if (Music()) {
    ShowControlPanelMusicType(aState, TRUE);
    if (mParentWnd->IsActiveWnd()) {
      const rect whole{0, 0, 320, 240};
      mParentWnd->UpdateWindow(&whole);
    }
  } else {
    ShowControlPanelVideoType(aState, TRUE);
    Refresh(PanelArea());
  }
  if (mPMPState == PMP_STATE_EXIT || mPMPState == PMP_STATE_BACK_IN_PROGRESS) return;
  if (mHiddenInterval == 0) return;
  ResetTimer(mHiddenInterval, 0, NU_DISABLE_TIMER);
  const bool staysVisible = mPMPState == PMP_STATE_STOP || mPMPState == PMP_STATE_FF ||
                            mPMPState == PMP_STATE_REW;
  if (!staysVisible && mIsFirstPlay) StartTimer();
}

void CControlPanel::ShowControlPanelMusicType(UINT32 aState, BOOL) {
  mPMPState = aState;
  switch (aState) {
    case PMP_STATE_STOP:
    case PMP_STATE_PAUSE:
    case PMP_STATE_PREVIOUS:
    case PMP_STATE_NEXT:
    case PMP_STATE_FF:
    case PMP_STATE_REW:
      HideSongCount();
      UnhidePlayButton();
      ToggleAlbumArt(EMusicPauseImage);
      if (mEQAnimation != nullptr && mEQAnimation->isControlDraw()) {
        mEQAnimation->HideControl();
        mEQAnimation->StopAnimation(TRUE, FALSE);
      }
      Show(mEQLinePicBox);
      break;
    case PMP_STATE_START:
    case PMP_STATE_RESUME:
      if (!mIsFirstPlay) {
        HidePlayButton();
        UnhideSongCount();
      }
      ToggleAlbumArt(EMusicPlayImage);
      Hide(mEQLinePicBox);
      StartEQAnimmation();
      break;
    default:
      break;
  }
  if (aState >= PMP_STATE_START && aState <= PMP_STATE_RESUME) {
    ChangeButtonImage(mFfPicBox, BMP_IMG_MUSICPLAYER_MUSICPLAYER_FF);
    ChangeButtonImage(mRewPicBox, BMP_IMG_MUSICPLAYER_MUSICPLAYER_REW);
  } else if (aState == PMP_STATE_PREVIOUS || aState == PMP_STATE_REW) {
    ChangeButtonImage(mRewPicBox, BMP_IMG_MUSICPLAYER_MUSICPLAYER_REW_SEL);
  } else if (aState == PMP_STATE_NEXT || aState == PMP_STATE_FF) {
    ChangeButtonImage(mFfPicBox, BMP_IMG_MUSICPLAYER_MUSICPLAYER_FF_SEL);
  }
}

void CControlPanel::ShowControlPanelVideoType(UINT32 aState, BOOL) {
  mPMPState = aState;
  if (mIsVolumeActive) {
    HideVolume();
    mIsVolumeActive = FALSE;
  }
  UnHideWindow();
  const bool playing = aState == PMP_STATE_START || aState == PMP_STATE_RESUME;
  const bool still = aState == PMP_STATE_STOP || aState == PMP_STATE_PAUSE;
  if (playing || still) {
    const IMAGE_INDEX play = playing ? BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PAUSE
                                     : BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PLAY;
    const bool turned = TheSuperPage.HallSensing == 1 && gAppCommand == EAppEmbeded &&
                        mCAppID == EAppAlbum;
    if (turned) {
      Hide(mFfPicBox);
      Hide(mRewPicBox);
      delete mOnePicBox;
      delete mBackPicBox;
      CreatePictureControl(&mOnePicBox, BMP_IMG_CAMERA_ROTATE_NUM_01, 64, 220, 16, 18);
      CreatePictureControl(&mBackPicBox, BMP_IMG_CAMERA_ROTATE_BACK, 80, 220, 16, 18);
      mOnePicBox->DrawControl();
      mBackPicBox->DrawControl();
      delete mPlayPicBox;
      CreatePictureControl(&mPlayPicBox, play, 152, 217, 16, 21);
      mPlayPicBox->DrawControl();
    } else {
      Hide(mOnePicBox);
      Hide(mBackPicBox);
      delete mPlayPicBox;
      CreatePictureControl(&mPlayPicBox, play, 152, 217, 16, 21);
      mPlayPicBox->DrawControl();
      ChangeButtonImage(mFfPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF);
      ChangeButtonImage(mRewPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW);
    }
    return;
  }
  switch (aState) {
    case PMP_STATE_PREVIOUS:
      ChangeButtonImage(mRewPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW_PUSH);
      break;
    case PMP_STATE_NEXT:
      ChangeButtonImage(mFfPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF_PUSH);
      break;
    case PMP_STATE_FF:
      ChangeButtonImage(mFfPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_FF_LONG);
      break;
    case PMP_STATE_REW:
      ChangeButtonImage(mRewPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_REW_LONG);
      break;
    case PMP_STATE_EXIT:
      ChangeButtonImage(mPlayPicBox, BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_CONTROL_PLAY);
      break;
    default:
      break;
  }
}

void CControlPanel::HideWindow() {
  mParentWnd->SaveScrPort();
  for (CPictureBoxBase* p : {mControlBgPicBox, mPlayPicBox, mPausePicBox, mRewPicBox, mFfPicBox}) {
    Hide(p);
  }
  if (mTimeLabel != nullptr) mTimeLabel->HideLabel();
  if (mProgressBar != nullptr) mProgressBar->Hide();
  mParentWnd->RestoreScrPort();
  mIsHidden = TRUE;
}

void CControlPanel::UnHideWindow() {
  for (CPictureBoxBase* p : {mControlBgPicBox, mPlayPicBox, mPausePicBox, mRewPicBox, mFfPicBox}) {
    Show(p);
  }
  if (mTimeLabel != nullptr) mTimeLabel->UnHideLabel();
  if (mProgressBar != nullptr) mProgressBar->UnHide();
  mIsHidden = FALSE;
}

void CControlPanel::ChangeButtonImage(CPictureBoxBase* aPictureBox, IMAGE_INDEX aImage) {
  if (aPictureBox != nullptr) aPictureBox->RedrawControl(aImage, 0);
}

void CControlPanel::HidePlayButton() {
  Hide(mRewPicBox);
  Hide(mFfPicBox);
}

void CControlPanel::UnhidePlayButton() {
  Show(mRewPicBox);
  Show(mFfPicBox);
}

void CControlPanel::HideSongCount() {
  if (mCurrentCountLabel != nullptr) mCurrentCountLabel->HideLabelControl();
  if (mTotalCountLabel != nullptr) mTotalCountLabel->HideLabelControl();
}

void CControlPanel::UnhideSongCount() {
  if (mCurrentCountLabel != nullptr) mCurrentCountLabel->UnhideLabelControl();
  if (mTotalCountLabel != nullptr) mTotalCountLabel->UnhideLabelControl();
}

void CControlPanel::ToggleAlbumArt(MusicPlayMode aMode) {
  mParentWnd->SaveScrPort();
  const bool overlay = aMode == EMusicPauseImage && mPMPState != PMP_STATE_STOP &&
                       mPMPState != PMP_STATE_PREVIOUS && mPMPState != PMP_STATE_NEXT;
  if (overlay) {
    if (mAlbumArtControl != nullptr) mAlbumArtControl->cAttrib |= HIDEATTR;
    Show(mPausePicBox);
  } else {
    Hide(mPausePicBox);
    if (mAlbumArtControl != nullptr) mAlbumArtControl->cAttrib &= ~HIDEATTR;
  }
  mParentWnd->RestoreScrPort();
}

void CControlPanel::SetIndicator(INT32 aType, INT32 aValue) {
  switch (aType) {
    case 0:
      SetCurrentSongCount(aValue, TRUE);
      break;
    case 1:
      SetTotalSongCount(aValue, TRUE);
      break;
    case 2:
      SetEqualizer(aValue);
      break;
    case 3:
      SetShuffle(aValue);
      break;
    case 5:
      SetRepeatType(aValue);
      break;
    default:
      break;
  }
}

void CControlPanel::SetCurrentSongCount(INT32 aValue, BOOL bActive) {
  DBG_LINE(kPMPLogBit, "[Control Panel] CControlPanel::SetCurrentSongCount Set Current Count Start");
  mCurrentSongCount = (aValue < 0 || aValue > static_cast<INT32>(kMaxSongCount)) ? 0 : aValue;
  if (mCurrentCountLabel == nullptr) {
    mCurrentCountLabel = new CLabelBase(mParentWnd);
    mCurrentCountLabel->SetData(CRect{66, 59, 25, 25}, SS_16d, kCountColor, 2);
  }
  if (bActive && !mIsFirstPlay) {
    mCurrentCountLabel->DrawLabel(static_cast<INT32>(mCurrentSongCount), TRUE);
  }
  DBG_LINE(kPMPLogBit, "[Control Panel] CControlPanel::SetCurrentSongCount Set Current Count End");
}

void CControlPanel::SetTotalSongCount(INT32 aValue, BOOL bActive) {
  DBG_LINE(kPMPLogBit, "[Control Panel] CControlPanel::SetCurrentSongCount Set Total Count Start");
  mTotalSongCount = (aValue < 0 || aValue > static_cast<INT32>(kMaxSongCount)) ? 0 : aValue;
  if (mTotalCountLabel == nullptr) {
    mTotalCountLabel = new CLabelBase(mParentWnd);
    mTotalCountLabel->SetData(CRect{230, 59, 25, 25}, SS_16d, kCountColor, 0);
  }
  if (bActive && !mIsFirstPlay) {
    mTotalCountLabel->DrawLabel(static_cast<INT32>(mTotalSongCount), TRUE);
  }
  DBG_LINE(kPMPLogBit, "[Control Panel] CControlPanel::SetCurrentSongCount Set Total Count End");
}

void CControlPanel::SetIndicatorPicture(CPictureBoxBase** aPicture, IMAGE_INDEX aImage, INT32 aX) {
  if (*aPicture == nullptr) {
    CreatePictureControl(aPicture, aImage, aX, kIndicatorY, 21, 7);
  } else {
    (*aPicture)->RedrawControl(aImage, 0);
  }
}

void CControlPanel::SetEqualizer(INT32 aValue) {
  if (aValue < 0 || aValue > 7) {
    DBG_LINE(kPMPLogBit, "[Music Player] CPlayIndicator::SetEqualizer() Invalid!! Value = %d",
             static_cast<int>(aValue));
    return;
  }
  SetIndicatorPicture(&mpEQType, kEqualiserPictures[aValue], 123);
}

void CControlPanel::SetRepeatType(INT32 aValue) {
  if (aValue < 0 || aValue > 2) {
    DBG_LINE(kPMPLogBit, "[Music Player] CPlayIndicator::SetRepeatType() Invalid!! Value = %d",
             static_cast<int>(aValue));
    return;
  }
  SetIndicatorPicture(&mpRepeatType, kRepeatPictures[aValue], 150);
}

void CControlPanel::SetShuffle(INT32 aValue) {
  if (aValue < 0 || aValue > 1) {
    DBG_LINE(kPMPLogBit, "[Music Player] CPlayIndicator::SetShuffle() Invalid!! Value = %d",
             static_cast<int>(aValue));
    return;
  }
  SetIndicatorPicture(&mpShuffle, kShufflePictures[aValue], 177);
}

void CControlPanel::UpdateIndicator() {
  mParentWnd->SaveScrPort();
  for (CPictureBoxBase* p : {mpEQType, mpRepeatType, mpShuffle}) {
    if (p != nullptr) p->DrawControl();
  }
  mParentWnd->RestoreScrPort();
}

void CControlPanel::CreateEQAnimmation() {
  if (mEQAnimation != nullptr) return;
  mEQAnimation = new CPictureBoxAnimation(mParentWnd, 500, nullptr, nullptr);
  std::memset(&mEQAniStruct, 0, sizeof mEQAniStruct);
  for (int i = 0; i < kAnimationFrames; ++i) mEQAniStruct.mImageIndex[i] = kEqFrames[i];
  mEQAniStruct.mXPos = 0;
  mEQAniStruct.mYPos = 153;
  mEQAniStruct.mWidth = 320;
  mEQAniStruct.mHeight = 54;
  mEQAniStruct.mID = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
  mEQAnimation->SetData(&mEQAniStruct);
  mEQAnimation->PrepareControl();
  mEQAnimation->HideControl();
}

void CControlPanel::StartEQAnimmation() {
  if (mEQAnimation == nullptr) return;
  DBG_LINE(kPMPLogBit, "[Control Panel] CControlPanel::StartEQAnimmation Start");
  mEQAnimation->ShowControl();
  mEQAnimation->StartAnimation();
  DBG_LINE(kPMPLogBit, "[Control Panel] CControlPanel::StartEQAnimmation End");
}

void CControlPanel::StopEQAnimmation() {
  if (mEQAnimation == nullptr) return;
  mEQAnimation->HideControl();
  mEQAnimation->StopAnimation(TRUE, FALSE);
}

void CControlPanel::CreateAlbumArt(const std::u16string& aAlbumName, INT32) {
  // Where the library saves the album's picture, never a path built from tag text.
  const std::u16string path =
      aAlbumName.empty() ? std::u16string() : CDataManager::AlbumArtPath(aAlbumName);
  delete mPlayPicBox;
  mPlayPicBox = nullptr;
  LoadAlbumArt(path, false);
}

void CControlPanel::CreateAlbumArt(const UNICHAR* aFileName) {
  // The file's own picture: its whole path, folders flattened, as one name on the system
  // drive. With no "/" left the name cannot leave "/c/".
  std::u16string path = u"/c/";
  for (const UNICHAR* c = aFileName; c != nullptr && *c != 0; ++c) path += *c == u'/' ? u'_' : *c;
  LoadAlbumArt(path, true);
}

void CControlPanel::LoadAlbumArt(const std::u16string& aPath, bool aLogOpen) {
  delete[] reinterpret_cast<UINT8*>(mAlbumArtImage);
  mAlbumArtImage = reinterpret_cast<image*>(new UINT8[kAlbumArtBytes]());
  bool loaded = false;
  const t_int32 fd = aPath.empty() ? -1 : qnv5_open(aPath.c_str(), O_RDONLY);
  if (aLogOpen) {
    DBG_LINE(1, fd >= 0 ? "[ControlPanel] Image file open ok!!!"
                        : "[ControlPanel] Image file open error!!! ");
  }
  if (fd >= 0) {
    const t_int32 got = qnv5_read(fd, mAlbumArtImage, kAlbumArtBytes);
    qnv5_close(fd);
    DBG_LINE(1, "[ControlPanel] Image file read => [%d, %u]", static_cast<int>(got),
             kAlbumArtBytes);
    loaded = got == static_cast<t_int32>(kAlbumArtBytes) && IsAlbumPicture(mAlbumArtImage);
  }
  if (!loaded) CopyNoAlbumPicture(mAlbumArtImage);

  TK_WINDOW window = mParentWnd->GetWindowHandle();
  if (window == nullptr) return;
  mParentWnd->SaveScrPort();
  if (mAlbumArtControl == nullptr) {
    mAlbumArtControlID = mParentWnd->GetCTLID(TRUE);
    mAlbumArtControl = TK_Create_Control(window, 23, u"Main Window Basic Skin", kAlbumArtX,
                                         kAlbumArtY, 320, 240, nullptr, 0,
                                         static_cast<int32_t>(mAlbumArtControlID));
  }
  TK_Prep_Control(window, nullptr, 0, mAlbumArtImage, nullptr,
                  static_cast<int32_t>(mAlbumArtControlID));
  TK_Init_Control_Setup();
  theCtrlSetUp.removeAttrib = 0x8000;
  TK_Control_Setup(window, static_cast<int32_t>(mAlbumArtControlID));
  CTRL_Paint_Controls(window);
  mParentWnd->RestoreScrPort();
  if (mParentWnd->IsActiveWnd()) mParentWnd->ShowWindow(nullptr, TRUE);
}

void CControlPanel::InitTimeControls(INT32 aFullTime) {
  DBG_LINE(kPMPLogBit, "[Control Panel] CControlPanel::InitTimeControls Time INIT Start");
  mFullTime = aFullTime;
  if (mTimeLabel != nullptr) mTimeLabel->SetTimeLabel(static_cast<UINT32>(aFullTime), FALSE);
  if (mProgressBar != nullptr) mProgressBar->SetFullTime(aFullTime);
  DBG_LINE(kPMPLogBit, "[Control Panel] CControlPanel::InitTimeControls Time INIT End");
}

void CControlPanel::SetCurrentPlayTime(INT32 aPlayTime, BOOL bActive) {
  if (aPlayTime > mFullTime || aPlayTime < 0) return;
  mPlayingTimeTick = aPlayTime;
  if (!mUpdateUiFlag) return;
  if (mTimeLabel != nullptr) mTimeLabel->SetTimeLabel(static_cast<UINT32>(aPlayTime), bActive);
  if (mProgressBar != nullptr) {
    mProgressBar->SetCurTime(aPlayTime);
    mProgressBar->DrawProgressBar();
  }
  if (!mIsHidden && !mIsVolumeActive) Refresh(PanelArea());
}

void CControlPanel::UnHideProgressBar() {
  if (mProgressBar != nullptr) mProgressBar->UnHide();
}

void CControlPanel::SetTimer(UNSIGNED aHiddenInterval) {
  if (aHiddenInterval == 0) return;
  mHiddenInterval = aHiddenInterval;
  CreateTimer("CtlPanelTimer", aHiddenInterval, 0, NU_DISABLE_TIMER);
  mIsTimeCreated = TRUE;
}

void CControlPanel::ResetHideTime(UNSIGNED aHiddenInterval) {
  if (aHiddenInterval != 3000 && aHiddenInterval != 5000 && aHiddenInterval != 7000 &&
      aHiddenInterval != 10000) {
    return;
  }
  if (!mIsTimeCreated) {
    SetTimer(aHiddenInterval);
    return;
  }
  mHiddenInterval = aHiddenInterval;
  StopTimer();
  ResetTimer(aHiddenInterval, aHiddenInterval, NU_DISABLE_TIMER);
}

void CControlPanel::TimerExpirationRoutineA(UNSIGNED) {
  ResetTimer(mHiddenInterval, 0, NU_DISABLE_TIMER);
  DBG_LINE(kPMPLogBit, "[Control Panel] Timer event handler called. CControlPanel");
  bool refresh = false;
  rect area{};
  if (Music()) {
    if (mIsFirstPlay) {
      mIsFirstPlay = FALSE;
      HidePlayButton();
      SetCurrentSongCount(static_cast<INT32>(mCurrentSongCount), TRUE);
      SetTotalSongCount(static_cast<INT32>(mTotalSongCount), TRUE);
      area = rect{0, 0, 320, 240};
      refresh = true;
    }
  } else {
    if (mIsControlPanelHide) HideWindow();
    area = PanelArea();
    refresh = true;
  }
  if (refresh && !CAppInterface::IsLowBattery() && mParentWnd->IsActiveWnd()) {
    ++mRefreshCount;
    mParentWnd->UpdateWindow(&area);
  }
}

void CControlPanel::CreateVolumeControl(INT16 aLevel) {
  if (Music()) {
    mVolumeControl = new CMusicVolumeControl(mParentWnd, VOLUME_CONTROL_HIDE_TIME, theTContainer);
  } else {
    mVolumeControl = new CVideoVolumeControl(mParentWnd, VOLUME_CONTROL_HIDE_TIME, theTContainer);
  }
  mVolumeControl->SetVolumeObserver(this);
  mVolumeControl->SetData(aLevel, static_cast<INT32>(mParentWnd->GetCTLID(TRUE)), FALSE);
}

void CControlPanel::VolumeControlEventHandle(INT32 aEvent) {
  if (Music()) {
    if (aEvent == 0) {
      if ((mPMPState == PMP_STATE_START || mPMPState == PMP_STATE_RESUME) &&
          mEQAnimation != nullptr) {
        StartEQAnimmation();
      }
    } else if (aEvent == 1 && mEQAnimation != nullptr && mEQAnimation->isControlDraw()) {
      StopEQAnimmation();
    }
    return;
  }
  mIsVolumeActive = aEvent == 1;
  Refresh(PanelArea());
}

void CControlPanel::ShowVolume() {
  if (mVolumeControl != nullptr) mVolumeControl->Show();
}

void CControlPanel::HideVolume() {
  if (mVolumeControl != nullptr) mVolumeControl->Hide();
}

BOOL CControlPanel::IsVolumeHidden() {
  return mVolumeControl == nullptr || mVolumeControl->IsHidden();
}

void CControlPanel::SetVolumeLevel(INT16 aLevel, BOOL bActive) {
  if (mVolumeControl != nullptr) mVolumeControl->SetLevel(aLevel, bActive);
}

void CControlPanel::VolumeUp() {
  if (mVolumeControl == nullptr) return;
  mParentWnd->SaveScrPort();
  mVolumeControl->Up();
  mParentWnd->RestoreScrPort();
}

void CControlPanel::VolumeDown() {
  if (mVolumeControl == nullptr) return;
  mParentWnd->SaveScrPort();
  mVolumeControl->Down();
  mParentWnd->RestoreScrPort();
}

void CControlPanel::ResetVolumeTimer(UNSIGNED aInterval) {
  if (mVolumeControl != nullptr) mVolumeControl->ResetVolumeTimer(aInterval);
}
