// The sweeper: turns the touch pad's sweeps, holds, long presses and corner taps into sweep
// states for one observer, once for a single gesture and repeatedly on a timer while the
// finger stays down. Lists, players, the camera windows and the camera's option window each
// own one and hand it the key events they do not handle themselves.
//
// The hold and long-press flags are shared by every sweeper, so only one gesture repeats at a
// time in the whole phone.

#pragma once

#include "UIFramework/inc/async_timer.h"
#include "base/key_events.h"
#include "base/types.h"
#include "platform/grafix/grafix.h"

// The event types that make up a gesture on the touch pad: sweeps, holds, long presses and their
// releases. A window passes all of them on together, to its sweeper or to the control in front.
inline bool IsSweepFamily(UINT8 aType) {
  switch (aType) {
    case tkeySweep:
    case tkeySweepNHold:
    case tkeySweepNPress:
    case tkeyDoubleSweep:
    case tkeySweepRelease:
    case tkeyLongPressNHold:
    case tkeyLongPressRelease: return true;
    default: return false;
  }
}

class MSweepObserver {
 public:
  virtual void SweepProc(INT16 aSweepState) = 0;
  virtual ~MSweepObserver() = default;
};

// Sweep states: the strip and the way the finger went. The corner keys report the state of
// the side strip they sit on.
enum : INT16 {
  ESweepUpperLeftToRight = 1,
  ESweepLowerLeftToRight = 2,
  ESweepUpperRightToLeft = 3,
  ESweepLowerRightToLeft = 4,
  ESweepLeftTopToBottom = 5,   // also the lower-left corner
  ESweepRightTopToBottom = 6,  // also the lower-right corner
  ESweepLeftBottomToTop = 7,   // also the upper-left corner
  ESweepRightBottomToTop = 8,  // also the upper-right corner
};

typedef struct _SCROLL_INFO {
  INT16 direction;  // the last sweep's
  INT16 speed;      // 0 to 2, or 3 for anything else
} SCROLL_INFO;

extern bool gHold;
extern bool gKeyLongPress;
extern UINT16 gHoldCount;
extern UINT16 gTimerCount;
extern UINT16 gDoubleSweepCount;

class CSweeper : public CAsyncTimer {
 public:
  // A null container is the default one.
  CSweeper(MSweepObserver* aObserver, CAsyncTimerContainer* aContainer);
  ~CSweeper() override;

  // Every key event the owner does not handle; the owners pass FALSE for aUseSweepSpeed.
  void SweepProcess(rsEvent* pEvent, bool aUseSweepSpeed);
  // The list cannot move further: a hold in progress repeats no more.
  void StopSweepping();
  void RestartTimer(UNSIGNED aInterval, UNSIGNED aReschedule);
  INT16 GetDirectionInfo() { return 0; }
  // The repeat step, in the timer container's task under the UI lock.
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;

  SCROLL_INFO msInfo{};
  INT16 mCurrentSweepState = 0;
  MSweepObserver* mObserver;
  // The next expiry only stops the timer.
  bool mTimerStopped = false;

 private:
  void SweepEventProc(const rsEvent& e);
  void Report();
};
