// What the camera's and the camcorder's full-screen windows have in common: a window over the
// live video with one timer (idle minutes, slider, self-timer), the sweeper, the option menu,
// the jump menu, the settings page and the zoom or brightness slider, the indicators both
// draw, and the key sounds of the sliding panels.

#pragma once

#include <string>

#include "Apps/Camera/inc/CameraOption.h"
#include "Apps/Common/inc/default_name.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/option_wnd.h"
#include "Apps/Common/inc/setting_page.h"
#include "Apps/Common/inc/sweeper.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/types.h"

class CSettingPage;
class CSpinControl;

enum SpinType : UINT8 { ESpinNone = 0, EBrigthess = 1, EZoom = 2 };

// Deletes each picture of a window's group and leaves its slot empty.
template <class Picture, size_t N>
void DeletePictureGroup(Picture* (&aGroup)[N]) {
  for (Picture*& p : aGroup) {
    delete p;
    p = nullptr;
  }
}

// The option menu's and the settings page's reports as they travel to the camera task.
struct CameraOptionReport {
  INT32 event, menu, first, second;
};
static_assert(sizeof(CameraOptionReport) == 16);
struct CameraSettingReport {
  rsEvent* event;
  INT32 kind, tab, parent, child;
};

class CCameraWndBase : public CControlGrafixWnd,
                       public CAsyncTimer,
                       public MSweepObserver,
                       public MOptionWndObserver,
                       public MDialogWndObserver,
                       public MCameraOptionObserver,
                       public MSettingPageObserver,
                       public MDefaultNameHost {
 public:
  // Key sounds: the sliding panels for horizontal sweeps, Key 1 and Key * as Left and Right,
  // and silence for the keys that shoot or record.
  void SoundOnSweepLeftToRight() override { MSoundProc::SoundOnSlideLibraryWnd(); }
  void SoundOnSweepRightToLeft() override { MSoundProc::SoundOnSlideSettingWnd(); }
  void SoundOnKey1() override { MSoundProc::SoundOnKeyLeft(); }
  void SoundOnKeyStar() override { MSoundProc::SoundOnKeyRight(); }
  void SoundOnKeyCenter() override {}
  void SoundOnKeyCamera() override {}
  void SoundOnKeyUpLeft() override {}
  void SoundOnKeyUpRight() override {}
  void SoundOnKeyDownLeft() override {}
  void SoundOnKeyDownRight() override {}
  void SoundOnHallsensingOff() override {}
  void SoundOnHallsensingOn() override {}

  // The option menu and the settings page report from the window's event handling; what they
  // ask is carried out later in the camera task, so each report is posted as it came
  // (ECMD_HANDLE_CAM_OPTION, ECMD_HANDLE_SETTINGPAGE).
  void HandleCameraOptionEvent(CameraOptionEvent aEvent, INT32 aMenuIndex, INT32 aFirstIndex,
                               INT32 aSecondIndex) override;
  void HandleSettingPageEvent(rsEvent* pEvent, SettingPageEvent aEvent, INT32 aTabIndex, INT32 aParentIndex,
                              INT32 aChildIndex, UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aMainCmd,
                              INT32 aSubCmd) override;

  CSweeper* mpSweeper = nullptr;
  // The slider and the kind it shows, and the kind before it.
  CSpinControl* mSpinControl = nullptr;
  UINT8 mSpinType = ESpinNone;
  UINT8 mOldSpinType = ESpinNone;
  CCameraOption* mOption = nullptr;
  COptionWnd* mOptionWnd = nullptr;
  CSettingPage* mSettingPage = nullptr;
  CPictureBoxBase* mGuidelinePic[4] = {};
  CPictureBoxBase* mTFCardPic[2] = {};
  // The one timer: what it counts, for how long, and the self-timer's count.
  UINT8 mTimerMode = 0;
  UNSIGNED mTimerTime = 120000;
  BOOL mTimerActive = FALSE;
  BOOL mTimerCancel = FALSE;
  UINT8 mMulitCount = 0;
  UINT8 mTimerCountTal = 0;
  BOOL mRotateMode = FALSE;
  IMAGE_INDEX mZoomBrightSound{};
  BOOL mLongSoundON = FALSE;
  BOOL mMemoryFullDlgOpened = FALSE;
  BOOL mGuidelinesDrawn = FALSE;
  BOOL mRotatedHintsDrawn = FALSE;

 protected:
  CCameraWndBase() : CControlGrafixWnd(FALSE), CAsyncTimer(static_cast<CAsyncTimerContainer*>(nullptr)) {}

  // Posts a report to the camera task under the window's own command, for its CommandProc.
  virtual void PostReport(UNSIGNED aSubCmd, const void* aData, UINT aSize) = 0;

  // A sweep over the live viewfinder: along the upper or lower strip it opens the option menu
  // (left to right) or the settings page (right to left); along the left strip it zooms and
  // along the right one it brightens, a step of the slider with that step's sound.
  void ViewfinderSweep(INT16 aSweepState);
  virtual void PopOption() = 0;
  virtual void ShowSettingWnd() = 0;
  virtual void SpinControlProc(SpinType aType, INT16 aState) = 0;

  std::u16string mDlgText;
};
