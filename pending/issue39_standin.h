// STAND-IN for what the main menu window uses of work not merged yet; each part keeps only
// what the window calls and goes when its real class reaches main:
// - the number-entry control: replaced by the number control work (small controls).

#pragma once

#include <string>

#include "Apps/Common/inc/grafix_wnd.h"
#include "base/types.h"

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
