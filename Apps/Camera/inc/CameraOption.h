// The sliding option menu of the camera and camcorder viewfinders: a rail of option icons on
// the left edge and, beside it, the list of the selected option's values (the camera's shooting
// mode opens a second list). Sweeps move between options and rows, the centre key chooses, and
// every choice goes to the owner, which stores and applies it. A menu lives for one showing:
// once it has reported that it closed it takes no more keys and the owner deletes it.

#pragma once

#include <string>

#include "Apps/Camera/inc/CameraCommonImpl.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "UIFramework/inc/sound_proc.h"
#include "Apps/Common/inc/sweeper.h"
#include "base/types.h"

class CLabel;
class CPictureBoxBase;
class CPictureBoxToggle;
class MSEAgent;

enum CameraOptionEvent : UINT8 {
  ECameraOptionOpened = 0,
  ECameraOptionClosed = 1,
  ECameraOptionSelected = 2,
  ECameraOptionItemSelected = 3,
};

class MCameraOptionObserver {
 public:
  virtual void HandleCameraOptionEvent(CameraOptionEvent aEvent, INT32 aMenuIndex, INT32 aFirstIndex,
                                       INT32 aSecondIndex) = 0;
  virtual ~MCameraOptionObserver() = default;
};

struct CMenuItem {
  std::u16string mText;
  BOOL mHasSubItem = FALSE;
};

// The auto-close intervals: without a key, and after a value was chosen.
inline constexpr UNSIGNED kOptionIdleMs = 35000;
inline constexpr UNSIGNED kOptionChosenMs = 3000;

class CCameraOption : public MControlProc, public MSweepObserver, public MSoundProc, public CAsyncTimer {
 public:
  CCameraOption(CControlGrafixWnd* aParentWnd, CCameraCommonImpl* aCommonImpl, MCameraOptionObserver* aObserver);
  ~CCameraOption() override;
  CCameraOption(const CCameraOption&) = delete;
  CCameraOption& operator=(const CCameraOption&) = delete;

  void PopCameraOption();
  BOOL IsHidden() const { return mIsHidden; }
  // The agent through which an auto-close during an alarm tells the other tasks the alarm ended.
  void SetAgent(MSEAgent* aAgent) { mAgent = aAgent; }

  KeyEventConsumed ControlProc(rsEvent* pEvent, INT32 aCommand, INT32 aResult) override;
  void SweepProc(INT16 aSweepState) override;
  void SoundOnSweepRightToLeft() override { SoundOnSlideLibraryWnd(); }
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;

  // What the menu shows, for the owner and the tests.
  INT32 CurrentMenu() const { return mCurrentMenuIndex; }
  UINT8 Depth() const { return mCurrentMenuDepth; }
  UINT8 RowCount() const { return mCurrentMenuItemCnt; }
  INT32 FocusedRow() const { return mCurrentMenuItemIndex; }
  // The row shown in visible line aLine, -1 for an empty line.
  INT32 LineRow(int aLine) const { return mDisplayItemIndex[aLine] != nullptr ? *mDisplayItemIndex[aLine] : -1; }
  // The row with the check mark (the current value), -1 without one.
  INT32 CheckedRow() const { return mCheckedRow; }
  const std::u16string& RowText(int aRow) const;
  UNSIGNED HiddenInterval() const { return mHiddenInterval; }
  BOOL Closed() const { return CloseObserver || mTimerExpirationStart; }
  // The rail page on screen: 0 for options 0 to 6, 1 for the rest.
  int RailPage() const { return mCurrentMenuIndex >= 7 ? 1 : 0; }
  UINT32 MenuCount() const { return mMaxMenuCnt; }

 private:
  void Draw();
  void DrawRail();
  void UpdateRail();
  void SetMenuItem();
  void DrawMenuItem();
  void DeleteLevel(UINT8 aLevel);
  void AddTitle(const std::u16string& aText);
  void AddRow(const std::u16string& aText, BOOL aHasSub);
  void ScrollLines();
  void ShowLines();
  void CheckRow(INT32 aRow);
  void MoveFocus(int aStep);
  void MoveMenu(int aStep);
  void HandleSelect();
  void HandleBack();
  void CloseNow();
  void Report(CameraOptionEvent aEvent, INT32 aMenu, INT32 aFirst, INT32 aSecond);
  void RestartTimer(UNSIGNED aInterval);
  void StopSliding();
  // The row of the current value in the current list, -1 when the option has none.
  INT32 ValueRow() const;
  // A choice of aRow closes the menu at once.
  bool ClosesAtOnce(INT32 aRow) const;
  bool HasRows() const;

  UINT32 mTmpID = 0;
  CControlGrafixWnd* mParentWnd;
  CCameraCommonImpl* mCommonImpl;
  UINT32 mCamMode = 0;
  UINT32 mMaxMenuCnt = 11;
  CCamViewfinderOptions* mCamOption = nullptr;
  CRecordViewfinderOptions* mRecordOption = nullptr;
  CSweeper* mpSweeper = nullptr;
  UNSIGNED mHiddenInterval = kOptionIdleMs;
  BOOL mIsHidden = TRUE;
  BOOL mIsSecondSelected = FALSE;
  INT32 mOldMenuIndex = 0;
  INT32 mCurrentMenuIndex = 0;
  UINT8 mCurrentMenuItemCnt = 0;
  UINT8 mFirstMenuItemCnt = 0;
  INT32 mFirstDisplayItemIndex[5] = {};
  INT32 mSecondDisplayItemIndex[5] = {};
  INT32* mDisplayItemIndex[5] = {};
  INT32 mOldMenuItemIndex = 0;
  INT32 mCurrentMenuItemIndex = 0;
  UINT8 mCurrentMenuDepth = 0;
  INT32 mFirstSelectedIndex = -1;
  INT32 mSecondSelectedIndex = -1;
  UINT16 mXPos = 0, mYPos = 0;
  UINT16 mXStartPos = 0, mYStartPos = 0;
  UINT16 mBackupXPos = 0, mBackupYPos = 0;
  CLabel* mTitleLabel = nullptr;
  CPictureBoxBase* mTitleBorderPicBox = nullptr;
  CPictureBoxBase* mFirstMenuItemBgPicBox[5] = {};
  CPictureBoxBase* mSecondMenuItemBgPicBox[5] = {};
  CLabel* mFirstTextLabel[5] = {};
  CLabel* mSecondTextLabel[5] = {};
  CLabel* mFirstFocusedLabel = nullptr;
  CLabel* mSecondFocusedLabel = nullptr;
  CMenuItem* mFirstMenuItem[10] = {};
  CMenuItem* mSecondMenuItem[10] = {};
  CPictureBoxBase* mCheckPicBox[2] = {};
  CPictureBoxBase* mSubIndiPicBox[5] = {};
  CPictureBoxBase* mFirstScroll[2] = {};
  CPictureBoxBase* mSecondScroll[2] = {};
  CPictureBoxBase* mOptionDotBgMenuPicBox = nullptr;
  CPictureBoxBase* mOptionDotBgLinePicBox[6] = {};
  CPictureBoxToggle* mOptionMenu[11] = {};
  MCameraOptionObserver* mObserver;
  BOOL mTimerExpirationStart = FALSE;
  BOOL CloseObserver = FALSE;
  BOOL mIsLongText = FALSE;
  UINT8 mOldMode = 0, mOldItem = 0, mOldMultiItem = 0;
  INT32 mCheckedRow = -1;
  MSEAgent* mAgent = nullptr;
};
