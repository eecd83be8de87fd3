// STAND-IN, replaced by the photo album and image service's detail window. Delete this file
// and detail_wnd.cpp when it lands.

#pragma once

#include <string>
#include <vector>

#include "Apps/Common/inc/control_grafix_wnd.h"
#include "base/types.h"

enum DetailWndEvent : INT32 { EDetailWndOpened = 0, EDetailWndClosed = 1 };

class MDetailWndObserver {
 public:
  virtual void HandleDetailWndEvent(DetailWndEvent aEvent) = 0;
  virtual ~MDetailWndObserver() = default;
};

// The file's details as a list of labelled fields; opening and closing are reported to the
// observer. The stand-in draws nothing: it keeps the fields for whoever asks.
class CDetailWnd {
 public:
  explicit CDetailWnd(MDetailWndObserver* aObserver) : mObserver(aObserver) {}
  virtual ~CDetailWnd() = default;

  void AddField(const std::u16string& aLabel, const std::u16string& aValue);
  void Open();
  void Close();
  bool IsHidden() const { return mHidden; }
  bool IsActiveWnd() const { return !mHidden; }
  // Any key closes the details.
  virtual INT32 GrafixWndProc(rsEvent* pEvent, INT32 aCommand);
  virtual void CommandProc(UNSIGNED, UNSIGNED, void*, UINT) {}

  MDetailWndObserver* mObserver;
  std::vector<std::pair<std::u16string, std::u16string>> mFields;
  bool mHidden = true;
};
