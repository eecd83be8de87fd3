// The modal message box: a full-screen window that dims the screen and shows a framed message
// of one to four lines, optionally soft keys, and for the USB mass-storage dialogs an animated
// connect or disconnect icon. It reports every outcome to its observer and decides nothing
// itself; only the dialog manager creates and deletes dialog boxes.

#pragma once

#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/command_bar.h"
#include "base/types.h"
#include "Apps/Common/inc/picture_box.h"

enum DialogType : INT32 {
  EDlgWarning = 1,
  EDlgConfirmation = 2,
  EDlgQuestion = 3,
  EDlgQuestionTimelimit = 4,
  EDlgWaiting = 5,
  EDlgTypeLast = 6,
};

enum DialogAttrib : UINT8 { EDlgHasCmdBar = 0, EDlgHasNoCmdBar = 1 };

enum DialogWndEvent : INT32 {
  EDlgWndOpen = 0,
  EDlgWndClose = 1,             // a soft key; the op code is the key's
  EDlgWndAutoClose = 2,         // time-out, or a click on a dialog without soft keys
  EDlgWndReceivedKeyEvent = 3,  // any key on a waiting dialog
  EDlgWndUpdating = 4,          // one animation step of a USB dialog
  EDlgWndNone = 5,
  EDlgWndScreenNotTaken = 6,    // a hand-over dialog whose screen the modem side never took
};

enum eUMS_state : INT32 { EUMS_notconnect = 0, EUMS_connect = 1, EUMS_disconnect = 2 };

// Units of a dialog's text buffer; the text is kept to one less, always terminated.
inline constexpr INT32 kDlgTextUnits = 256;
// The soft-key bar's control id in a dialog.
inline constexpr INT32 kDlgCmdBarId = 180;
// Time-outs of a system dialog and of a plain dialog after its report; a USB dialog's step.
inline constexpr UNSIGNED kSysDlgAutoCloseMs = 3000;
inline constexpr UNSIGNED kUsbDlgStepMs = 500;
// How long a "Switch screens" dialog waits for the modem side to take the screen. The modem
// side takes it within a few seconds of the request (the person turns to its screen); twelve
// seconds of an unchanging "Switch screens" is as long as a person waits before thinking the
// phone hung, so after that the switch is given up and the application gets its screen back.
inline constexpr UNSIGNED kScreenSwitchBoundMs = 12000;

struct CDlgStruct {
  INT32 DialogType;
  UINT8 mCmdType;
  UINT8 mDlgAttrib;
  UNICHAR* mDlgText;
};
typedef CDlgStruct DlgStruct;

struct CDlgRectStruct {
  CRect mRectWnd;
  CRect mRectText;
  CRect mRectCmd;
};
typedef CDlgRectStruct DlgRectStruct;

// The layouts by text line count (index 0: one line ... 3: four or more).
extern const CDlgRectStruct kDlgLayoutWithCmd[4];
extern const CDlgRectStruct kDlgLayoutNoCmd[4];

class MDialogWndObserver {
 public:
  virtual void HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) = 0;
  virtual ~MDialogWndObserver() = default;
};

class MSysDialogWndObserver {
 public:
  virtual void HandleSysDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aSysDlgId,
                                       INT32 aSysDlgEvent) = 0;
  virtual ~MSysDialogWndObserver() = default;
};

// Lines of an application dialog's text wrapped in SS_20d to aWidth pixels, less one, 0..3.
UINT32 DlgWrappedLineIndex(const UNICHAR* pText, INT32 aWidth);
// Lines of a system dialog's text, less one, 0..3: each line feed and every 30 characters of a
// line count one more.
UINT32 DlgSimpleLineIndex(const UNICHAR* pText);

class CDialogBox : public CControlGrafixWnd, public CAsyncTimer {
 public:
  CDialogBox(CControlGrafixWnd* aParentWnd, MDialogWndObserver* aObserver,
             MSysDialogWndObserver* aSysObserver);
  ~CDialogBox() override;

  void SetData(DialogType aDlgType, CmdBarType aCmdType, const UNICHAR* pDlgText, INT32 aAppDlgId,
               INT32 aDisplayTime, INT32 aState);
  void SetSysData(DialogType aDlgType, CmdBarType aCmdType, const UNICHAR* pDlgText,
                  INT32 aSysDlgId, INT32 aSysDlgEvent);
  TK_WINDOW PrepareControl();
  void OpenDlg();
  void NoOpenDlg();
  // A waiting dialog of a screen hand-over: aBoundMs after it opens, and as long as this side
  // still has the screen, it reports EDlgWndScreenNotTaken. While the modem side holds the
  // screen it waits on.
  void WatchScreenSwitch(UNSIGNED aBoundMs);

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  void SoundOnKey1() override;
  void SoundOnKeyStar() override;

  bool HasCmdBar() const { return mDlgStruct.mDlgAttrib == EDlgHasCmdBar; }
  const DlgRectStruct& Layout() const { return mDlgRect[mTextLineCnt]; }

  DlgStruct mDlgStruct{};
  CPictureBoxBase* mDlgPicBg = nullptr;
  CCommandBar* mCmdBar = nullptr;
  DlgRectStruct mDlgRect[4]{};
  CPictureStruct mBgStruct{};
  UINT32 mTextLineCnt = 0;
  UINT32 mCmdBarHeight = 0;
  INT32 mAppDlgId = 0;
  INT32 mSysDlgId = 0;
  INT32 mSysDlgEvent = 0;
  CControlGrafixWnd* mParentWnd;
  MDialogWndObserver* mObserver;
  MSysDialogWndObserver* mSysObserver;
  bool mDrawBGFlag = false;
  CPictureBoxBase* mBGPic = nullptr;
  INT32 mBGPicId = 0;
  CPictureStruct mBGPicStruct{};
  CPictureBoxToggle* mDbIconToggle = nullptr;
  INT32 mUMSState = EUMS_notconnect;
  UNSIGNED mScreenSwitchBoundMs = 0;  // 0: not a hand-over dialog

 private:
  void SetCommon(DialogType aDlgType, CmdBarType aCmdType, const UNICHAR* pDlgText);
  bool TimesOut() const;
  void Report(DialogWndEvent aEvent, INT16 aOpCode);
  void DrawDBAIcon();
};
