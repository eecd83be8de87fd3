// The players' volume overlay: a picture of the level, 0 to 14, that comes up while the user
// changes the volume and goes away by itself one interval after the last change. The players'
// control panel applies the level to the audio path; the overlay only shows it and tells the
// panel when it is built for showing (1) and when it has hidden itself (0).

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"

// The players' interval, in ticks.
inline constexpr UNSIGNED VOLUME_CONTROL_HIDE_TIME = 3000;

class CVolumeObserver {
 public:
  virtual void VolumeControlEventHandle(INT32 aEvent) = 0;
  virtual ~CVolumeObserver() = default;
};

class CVolumeControl : public CAsyncTimer {
 public:
  CVolumeControl(CControlGrafixWnd* aParentWnd, UNSIGNED aInterval,
                 CAsyncTimerContainer* aTContainer);
  ~CVolumeControl() override;
  CVolumeControl(const CVolumeControl&) = delete;
  CVolumeControl& operator=(const CVolumeControl&) = delete;

  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  virtual void CreateVolumeControl(BOOL aActive) = 0;
  virtual rect GetRect() = 0;

  void SetVolumeObserver(CVolumeObserver* aObserver) { mVolumeObserver = aObserver; }
  void SetData(INT32 aLevel, INT32 aID, BOOL aActive);
  void DrawControl();
  void Up();
  void Down();
  void SetLevel(INT16 aLevel, BOOL aActive);
  void Show();
  void Hide();
  void GhostHide();
  void ResetVolumeTimer(UNSIGNED aInterval);
  BOOL IsHidden() const { return mIsHidden; }
  INT16 CurrentLevel() const { return mLevel; }
  static INT16 GetMaxLevel() { return kMaxLevel; }

  static constexpr INT16 kMaxLevel = 14;

  CPictureBoxBase* mVolumePictureBox = nullptr;
  CPictureBoxBase* mRVolumePictureBox = nullptr;
  CPictureBoxBase* mVolumeBG = nullptr;
  UINT32 mVolumeBGID = 0;
  CControlGrafixWnd* mParentWnd;
  INT32 mVolumeID = 0;
  INT32 mRVolumeID = 0;
  INT16 mLevel = 0;
  UNSIGNED mIntervalTime;
  CVolumeObserver* mVolumeObserver = nullptr;
  BOOL mIsHidden = FALSE;

 protected:
  // The timer stopped and loaded with the interval, and the observer told of the rebuild.
  void Rebuild();
  void ForEachPicture(void (*aDo)(CPictureBoxBase*));
};

class CMusicVolumeControl : public CVolumeControl {
 public:
  CMusicVolumeControl(CControlGrafixWnd* aParentWnd, UNSIGNED aInterval,
                      CAsyncTimerContainer* aTContainer);
  ~CMusicVolumeControl() override;
  void CreateVolumeControl(BOOL aActive) override;
  rect GetRect() override { return rect{0, 153, 320, 207}; }
};

class CVideoVolumeControl : public CVolumeControl {
 public:
  CVideoVolumeControl(CControlGrafixWnd* aParentWnd, UNSIGNED aInterval,
                      CAsyncTimerContainer* aTContainer);
  ~CVideoVolumeControl() override;
  void CreateVolumeControl(BOOL aActive) override;
  rect GetRect() override { return rect{0, 0, 320, 240}; }
};
