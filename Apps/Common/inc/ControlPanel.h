// The strip of playback controls at the bottom of a player window: background, play/pause,
// rewind and fast-forward, time digits and progress bar; in the music style also the album
// picture with its pause overlay, song number and count, equaliser, repeat and shuffle
// indicators, an animated equaliser band and the sweep arrows. It owns the volume control.
// A hide timer hides the video panels after a pause in activity and, in the music style,
// swaps the rewind/fast-forward pictures for the song counts after the first play.
// Everything runs in the owning window's task.

#pragma once

#include <string>

#include "Apps/Common/inc/PMPDefs.h"
#include "Apps/Common/inc/app_interface.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/image_label.h"
#include "Apps/Common/inc/label.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/progress_bar.h"
#include "Apps/Common/inc/volume_control.h"
#include "base/types.h"

enum ControlPanelStyle : UINT8 {
  EVideoPlayerControlPanelStyle = 0,
  EMusicPlayerControlPanelStyle = 1,
  ECamcorderControlPanelStyle = 2,
};
enum CamcorderControlPanelMode : UINT8 {
  ECamcorderNONE = 0,
  ECamcorderRecording = 1,
  ECamcorderPlayerStandby = 2,
  ECamcorderPlayerPlay = 3,
};
enum MusicPlayMode : UINT8 { EMusicPlayImage = 0, EMusicPauseImage = 1 };

// The album picture: one 20-byte image header and 88 x 88 pixels of 16 bits.
inline constexpr UINT32 kAlbumArtSide = 88;
inline constexpr UINT32 kAlbumArtBytes = 20 + kAlbumArtSide * kAlbumArtSide * 2;

class CControlPanel : public CAsyncTimer, public CVolumeObserver {
 public:
  CControlPanel(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer, AppId aCAppID);
  ~CControlPanel() override;

  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  virtual void ShowControlPanel(UINT32 aState, BOOL bIsPlayCommand);
  virtual void CreateControls();
  virtual void HideWindow();
  virtual void UnHideWindow();
  void VolumeControlEventHandle(INT32 aEvent) override;

  void SetData(CRect aRect, ControlPanelStyle aStyle, CamcorderControlPanelMode aMode);
  void SetControlPanelHide(UINT8 aFlag) { mIsControlPanelHide = aFlag; }
  void InitControlPanel() {}
  void SetTimer(UNSIGNED aHiddenInterval);
  void ResetHideTime(UNSIGNED aHiddenInterval);
  void ShowControlPanelMusicType(UINT32 aState, BOOL aActive);
  void ShowControlPanelVideoType(UINT32 aState, BOOL aActive);
  void ChangeButtonImage(CPictureBoxBase* aPictureBox, IMAGE_INDEX aImage);
  void CreatePictureControl(CPictureBoxBase** aPicture, IMAGE_INDEX aImage, INT32 aX, INT32 aY,
                            INT32 aWidth, INT32 aHeight);
  void HidePlayButton();
  void UnhidePlayButton();
  void HideSongCount();
  void UnhideSongCount();
  void ToggleAlbumArt(MusicPlayMode aMode);

  void SetIndicator(INT32 aType, INT32 aValue);
  void SetCurrentSongCount(INT32 aValue, BOOL bActive);
  void SetTotalSongCount(INT32 aValue, BOOL bActive);
  void SetEqualizer(INT32 aValue);
  void SetRepeatType(INT32 aValue);
  void SetShuffle(INT32 aValue);
  void UpdateIndicator();
  void CreateEQAnimmation();
  void StartEQAnimmation();
  void StopEQAnimmation();
  // The album's picture as the library saved it; anything but an 88 x 88 16-bit picture
  // shows the no-album picture.
  void CreateAlbumArt(const std::u16string& aAlbumName, INT32 aAlbumNameSize);
  // The picture kept for one file: its path with every "/" made "_", under "/c/"; the same
  // checks as above.
  void CreateAlbumArt(const UNICHAR* aFileName);

  void InitTimeControls(INT32 aFullTime);
  void SetCurrentPlayTime(INT32 aPlayTime, BOOL bActive);
  void SetUpdateControlPanelFlag(BOOL aFlag) { mUpdateUiFlag = aFlag; }
  void UnHideProgressBar();

  void CreateVolumeControl(INT16 aLevel);
  bool HasVolumeControl() const { return mVolumeControl != nullptr; }
  void ShowVolume();
  void HideVolume();
  BOOL IsVolumeHidden();
  void SetVolumeLevel(INT16 aLevel, BOOL bActive);
  void VolumeUp();
  void VolumeDown();
  INT32 GetVolumeMaxLevel() const { return CVolumeControl::GetMaxLevel(); }
  void ResetVolumeTimer(UNSIGNED aInterval);

  AppId mCAppID;
  CControlGrafixWnd* mParentWnd;
  CPictureBoxBase* mControlBgPicBox = nullptr;
  CPictureBoxBase* mPlayPicBox = nullptr;
  CPictureBoxBase* mPausePicBox = nullptr;
  CPictureBoxBase* mRewPicBox = nullptr;
  CPictureBoxBase* mFfPicBox = nullptr;
  CPictureBoxBase* mEQLinePicBox = nullptr;
  CImageTimeLabelEx* mTimeLabel = nullptr;
  CProgressBar* mProgressBar = nullptr;
  BOOL mIsTimeCreated = FALSE;
  UINT32 mPMPState = 0;
  UNSIGNED mHiddenInterval = 0;
  INT32 mFullTime = 0;
  INT32 mPlayingTimeTick = 0;
  CRect mControlPanelRect{};
  UINT8 mControlPanelStyle = 0;
  UINT8 mCamcorderMode = 0;
  CLabelBase* mCurrentCountLabel = nullptr;
  CLabelBase* mTotalCountLabel = nullptr;
  UINT32 mCurrentSongCount = 0, mTotalSongCount = 0;
  CPictureBoxBase* mpEQType = nullptr;
  CPictureBoxBase* mpShuffle = nullptr;
  CPictureBoxBase* mpRepeatType = nullptr;
  CPictureBoxBase* mSweepSpin[2] = {};
  CPictureBoxAnimation* mEQAnimation = nullptr;
  CAnimationStruct mEQAniStruct{};
  CVolumeControl* mVolumeControl = nullptr;
  CPictureBoxBase* mOnePicBox = nullptr;
  CPictureBoxBase* mBackPicBox = nullptr;
  BOOL mUpdateUiFlag = TRUE;
  BOOL mIsHidden = FALSE;
  BOOL mIsVolumeActive = FALSE;
  BOOL mIsControlPanelHide = FALSE;
  CTRL* mAlbumArtControl = nullptr;
  UINT32 mAlbumArtControlID = 0;
  image* mAlbumArtImage = nullptr;
  BOOL mIsFirstPlay = TRUE;
  // How many times the hide timer's expiry refreshed the window.
  UINT32 mRefreshCount = 0;

 private:
  bool Music() const;
  void Refresh(const rect& aArea);
  rect PanelArea() const;
  void SetIndicatorPicture(CPictureBoxBase** aPicture, IMAGE_INDEX aImage, INT32 aX);
  // Reads an album picture into a new buffer (the no-album picture when the file is missing,
  // short or not 88 x 88 16-bit) and shows it.
  void LoadAlbumArt(const std::u16string& aPath, bool aLogOpen);
};
