// STAND-IN for what the main menu window uses of work not merged yet; each part keeps only
// what the window calls and goes when its real class reaches main:
// - the application dialogs and the dialog observer: replaced by the dialog box and dialog
//   manager work ([Dialogs]);
// - the number-entry control: replaced by the number control work (small controls).

#pragma once

#include <string>
#include <vector>

#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/Common/inc/grafix_wnd.h"
#include "base/types.h"

// ---- Dialogs ----
enum DialogWndEvent : INT32 {
  EDlgWndOpened = 0,
  EDlgWndClose = 1,
  EDlgWndAutoClose = 2,
  EDlgWndReceivedKeyEvent = 3,
};
enum DialogType : INT32 { EDlgConfirmation = 0, EDlgQuestionTimelimit = 1, EDlgWaiting = 2 };
enum CmdBarType : UINT8 { ECmdNone = 0, ECmdYesNo = 1 };

class MDialogWndObserver {
 public:
  virtual void HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) = 0;
  virtual ~MDialogWndObserver() = default;
};


namespace pending {
struct AppDialog {
  INT32 id;
  MDialogWndObserver* observer;
  DialogType type;
  CmdBarType bar;
  std::u16string text;
  INT32 displayMs;
};
// The application dialogs up now, oldest first.
std::vector<AppDialog>& app_dialogs();
// Registers one (counted in gAppDlgOpencnt); its id, from 1 on.
INT32 RegisterAppDialog(MDialogWndObserver* observer, DialogType type, CmdBarType bar,
                        const UNICHAR* text, INT32 displayMs);
void DeleteAppDialog(INT32 id);
void DeleteAllAppDialogs();
// A system dialog of the application manager's kind for the event; its id is the event.
INT32 RequestSystemDialog(UINT8 event, const UNICHAR* text);
bool SystemDialogOpen(UINT8 event);
void DeleteSystemDialog(INT32 id);
}  // namespace pending

// ---- Application interface and USB (replaced by their own work) ----
// TRUE while the tutorial was reached from the settings: the main menu offers it no more.
extern BOOL gAccess_Tutorial;
// Ends a running mass-storage or MTP connection; the stand-in logs.
void sendEndUsbMsgToUsb();

// ---- Number entry ----
enum NumCtrlEvent : INT32 {
  LeftKeyClosed = 0,
  RightKeyClosed = 1,
  DownKeyClosed = 2,
  CenterKeyClosed = 3,
};

class MNumberCtrlObserver {
 public:
  virtual void NumberControlEvent(char* aValue, NumCtrlEvent aEvent) = 0;
  virtual ~MNumberCtrlObserver() = default;
};

// Collects the modem side's digit keys; the touch pad's centre, left, right and down keys close
// it and report to the observer. It draws nothing.
class CNumberControl {
 public:
  CNumberControl(CGrafixWnd* aParent, MNumberCtrlObserver* aObserver)
      : mParent(aParent), mObserver(aObserver) {}
  void SetData() { mDigits.clear(); }
  void InitControl() {}
  void HideControl() {}
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);

  CGrafixWnd* mParent;
  MNumberCtrlObserver* mObserver;
  std::string mDigits;
};
