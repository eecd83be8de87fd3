// STAND-IN for what the thumbnail grid needs of the application window base work (the control
// interface, control ids, key codes and key sounds), which is built in parallel. Delete this
// file when that work merges and use its classes.

#pragma once

#include "Apps/Common/inc/key_events.h"
#include "base/types.h"
#include "pending/appwnd.h"
#include "platform/grafix/grafix.h"

enum KeyEventConsumed { EKeyConsumed = 0, EKeyNotConsumed = 1 };

// A control that takes key events in its window.
class MControlProc {
 public:
  virtual KeyEventConsumed ControlProc(rsEvent* aEvent, INT32 aCommand, INT32* aResult) = 0;
  virtual ~MControlProc() = default;
};

// The key-sound hooks; the stand-in plays nothing.
class MSoundProc {
 public:
  virtual ~MSoundProc() = default;
  virtual void SoundOnMoveFocus() {}
};

// The touch pad's keys and strips as the grid reads them.
enum : INT16 { EKEYCENTER = 4, EKEYCAMERA = 9 };
enum : INT16 { ESWEEPONLEFT = 8, ESWEEPONRIGHT = 9 };
enum : INT16 { ESWEEPUP2DOWN = 2, ESWEEPDOWN2UP = -2 };

// A new control id of the window: the first one the toolkit does not know yet, from 281.
inline UINT32 StandInGetCTLID(CControlGrafixWnd* aWnd) {
  static INT32 last = 280;
  do {
    ++last;
  } while (aWnd->mWindow != nullptr && TK_Find_Control(aWnd->mWindow, last) != nullptr);
  return static_cast<UINT32>(last);
}
