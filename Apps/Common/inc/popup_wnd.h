// The centred popup: a 310-pixel-wide window over the dimmed screen holding a pick-one list, a
// check list or a spin control, with an optional title, a caption-size sample line and soft
// keys. Keys become one of five reports to the observer; the popup hides itself on a closing
// report and never deletes itself: its owner does.

#pragma once

#include <memory>
#include <vector>

#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/spin_control.h"
#include "Apps/Common/inc/command_bar.h"
#include "Apps/Common/inc/label.h"
#include "Apps/Common/inc/sweeper.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"

enum PopupWndEvent {
  EPopupWndClosed = 0,
  EPopupItemValueChanged = 1,
  EPopupContextSaved = 2,
  EPopupSavedAndClosed = 3,
  EPopupCancelAndClosed = 4,
};

class MPopupWndObserver {
 public:
  virtual void HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) = 0;
  virtual ~MPopupWndObserver() = default;
};

// gPopupCnt (menu_overlay.h) counts the popups up: each from its creation until it hides or
// goes, and again while it is shown once more; the main menu's overlay stays on while any is
// up.

class CPopupWnd : public CControlGrafixWnd, public MListBoxObserver, public MSweepObserver {
 public:
  CPopupWnd(CControlGrafixWnd* aParentWnd, MPopupWndObserver* aObserver);
  ~CPopupWnd() override;

  void CreatePopupWnd(bool aDrawBGFlag, const UNICHAR* aTitleText, UINT32 aCmdBarType);
  void SetListBox(CListBox* aListBox) { mListBox = aListBox; }
  void SetSpinControl(CSpinControl* aSpinControl) { mSpinControl = aSpinControl; }
  void SetSampleText(BOOL aSampleText) { mSampleText = aSampleText != FALSE; }
  void SetCommandBar(CCommandBar* aCommandBar) { mCommandBar = aCommandBar; }
  void InitPopupWnd(CListBox* aListBox, CSpinControl* aSpinControl, bool isCheckPopupWnd);
  void DrawPopupWnd();
  void HideWindow();
  void UnHideWindow();
  bool IsHidden() const { return mIsHidden; }
  bool HasTitleBar() const { return mTitleText != nullptr; }
  bool HasCommandBar() const { return mCmdBarType != 0; }

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  INT32 GrafixExitProc(TK_WINDOW aWnd) override;
  void ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                         UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd,
                         UINT32 aItemId) override;
  void SweepProc(INT16 aDirection) override;
  void SoundOnKey1() override { MSoundProc::SoundOnKeyLeft(); }
  void SoundOnKeyStar() override { MSoundProc::SoundOnKeyRight(); }
  void SoundOnKey0() override { SoundOnMoveFocus(); }
  void SoundOnKeyPound() override { SoundOnMoveFocus(); }

  // The height of the content for the popup's layout: list, spin control, sample line.
  UINT32 ContentHeight() const;

  CControlGrafixWnd* mParentWnd;
  MPopupWndObserver* mObserver;
  UNICHAR* mTitleText = nullptr;
  bool mSampleText = false;
  CListBox* mListBox = nullptr;
  CSpinControl* mSpinControl = nullptr;
  bool mCheckStyle = false;
  UINT32 mCmdBarType = 0;
  CCommandBar* mCommandBar = nullptr;
  CCommandBar* mCmdBar = nullptr;
  bool mDrawBGFlag = false;
  CPictureBoxBase* mBGPic = nullptr;
  UINT32 mBGPicId = 0;
  CPictureStruct mBGPicStruct{};
  CPictureBoxBase* mPopupBGPic = nullptr;
  UINT32 mPopupBgPicId = 0;
  CPictureStruct mPopupBgPicStruct{};
  CLabel* mTitleLText = nullptr;
  UINT32 mTitleTextId = 0;
  CTRL* mSampleLText = nullptr;
  CTRL* mSampleLText2 = nullptr;
  UINT32 mSampleTextId = 0;
  UINT32 mSampleTextId2 = 0;
  UINT32 mWndHeight = 0;
  UINT8 mCountList = 0;
  bool mIsHidden = true;
  // This popup is counted in gPopupCnt.
  bool mCounted = false;
  // The check list's report: bit 4 x (i mod 8) of word i / 8 for each marked item i.
  std::vector<UINT32> mCheckMask;

 private:
  CControlGrafixWnd* PortOwner() { return mParentWnd != nullptr ? mParentWnd : this; }
  void CountUp();
  void CountDown();
  void MergeIntoMenu();
  void Save(rsEvent* aEvent);
  void Close(PopupWndEvent aEvent);
  void ReportChecks();
  void NewSecondBar(CmdBarType aType);
  void StepSpin(bool aUp);
};
