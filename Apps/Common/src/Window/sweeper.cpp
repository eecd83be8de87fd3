// The sweeper.

#include "Apps/Common/inc/sweeper.h"

#include "base/key_events.h"

bool gHold = false;
bool gKeyLongPress = false;
UINT16 gHoldCount = 0;
UINT16 gTimerCount = 0;
UINT16 gDoubleSweepCount = 0;

namespace {

constexpr UNSIGNED kFirstDelay = 60;
// A hold repeats every 100 ticks, from the 20th report every 80 and from the 40th every 70,
// so a long list speeds up under a finger that stays down.
constexpr UNSIGNED kHoldInterval = 100;
constexpr UINT16 kFasterAt = 20, kFastestAt = 40;
constexpr UNSIGNED kFasterInterval = 80, kFastestInterval = 70;
// A long press and a double sweep step once every 80 ticks.
constexpr UNSIGNED kStepInterval = 80;

struct StripState {
  INT16 strip;
  INT16 direction;
  INT16 state;
};
constexpr StripState kStripStates[] = {
    {ESWEEPONUP, ESWEEPLEFT2RIGHT, ESweepUpperLeftToRight},
    {ESWEEPONDOWN, ESWEEPLEFT2RIGHT, ESweepLowerLeftToRight},
    {ESWEEPONUP, ESWEEPRIGHT2LEFT, ESweepUpperRightToLeft},
    {ESWEEPONDOWN, ESWEEPRIGHT2LEFT, ESweepLowerRightToLeft},
    {ESWEEPONLEFT, ESWEEPUP2DOWN, ESweepLeftTopToBottom},
    {ESWEEPONRIGHT, ESWEEPUP2DOWN, ESweepRightTopToBottom},
    {ESWEEPONLEFT, ESWEEPDOWN2UP, ESweepLeftBottomToTop},
    {ESWEEPONRIGHT, ESWEEPDOWN2UP, ESweepRightBottomToTop},
};

// The corner keys, as taps and as long presses; 0 for any other key.
INT16 CornerState(INT16 key) {
  switch (key) {
    case EKEYLEFTUP: return ESweepLeftBottomToTop;
    case EKEYLEFTDOWN: return ESweepLeftTopToBottom;
    case EKEYRIGHTUP: return ESweepRightBottomToTop;
    case EKEYRIGHTDOWN: return ESweepRightTopToBottom;
    default: return 0;
  }
}

bool Vertical(INT16 state) {
  return state >= ESweepLeftTopToBottom && state <= ESweepRightBottomToTop;
}

}  // namespace

CSweeper::CSweeper(MSweepObserver* aObserver, CAsyncTimerContainer* aContainer)
    : CAsyncTimer(aContainer), mObserver(aObserver) {
  CreateTimer("SweepTimer", kFirstDelay, 0, NU_DISABLE_TIMER);
}

CSweeper::~CSweeper() {
  mObserver = nullptr;
  DeleteTimer();
}

void CSweeper::Report() {
  if (mObserver != nullptr) mObserver->SweepProc(mCurrentSweepState);
}

void CSweeper::RestartTimer(UNSIGNED aInterval, UNSIGNED aReschedule) {
  ResetTimer(aInterval, aReschedule, NU_ENABLE_TIMER);
}

void CSweeper::StopSweepping() {
  if (!gHold) return;
  mTimerStopped = true;
  StopTimer();
}

void CSweeper::SweepEventProc(const rsEvent& e) {
  switch (e.eventType) {
    case tkeyClick:
      if (const INT16 corner = CornerState(e.eventButtons)) {
        if (mObserver != nullptr) mObserver->SweepProc(corner);
      }
      break;
    case tkeySweep:
      for (const StripState& s : kStripStates) {
        if (s.strip == e.eventButtons && s.direction == e.eventUser[1]) {
          mCurrentSweepState = s.state;
          msInfo.direction = e.eventUser[1];
          const INT16 speed = e.eventUser[0];
          msInfo.speed = speed >= ESWEEPSLOW && speed <= ESWEEPFAST ? speed : INT16{ESWEEPIGNORE};
          break;
        }
      }
      break;
    case tkeySweepNHold:
      if (!gHold) {
        gHold = true;
        gKeyLongPress = false;
        RestartTimer(kHoldInterval, kHoldInterval);
      }
      break;
    case tkeyDoubleSweep:
      ++gDoubleSweepCount;
      RestartTimer(kStepInterval, 0);
      break;
    case tkeySweepRelease:
      gTimerCount = 0;
      if (gHold) {
        gHoldCount = 0;
        gHold = false;
        StopTimer();
      }
      break;
    case tkeyLongPressNHold:
      if (!gKeyLongPress) {
        gKeyLongPress = true;
        gHold = false;
        RestartTimer(kStepInterval, 0);
      }
      if (const INT16 corner = CornerState(e.eventButtons)) mCurrentSweepState = corner;
      break;
    case tkeyLongPressRelease:
      if (gKeyLongPress) {
        gKeyLongPress = false;
        StopTimer();
      }
      break;
    default: break;
  }
}

void CSweeper::SweepProcess(rsEvent* pEvent, bool aUseSweepSpeed) {
  gTimerCount = 0;
  gHoldCount = 0;
  SweepEventProc(*pEvent);
  switch (pEvent->eventType) {
    case tkeySweep:
      // A two-finger sweep along the upper or lower strip belongs to the window, not the list.
      if (aUseSweepSpeed || Vertical(mCurrentSweepState) ||
          (mCurrentSweepState >= ESweepUpperLeftToRight && msInfo.speed != ESWEEPIGNORE)) {
        Report();
      }
      break;
    case tkeySweepNPress:
      gHold = false;
      StopTimer();
      break;
    default: break;
  }
}

void CSweeper::TimerExpirationRoutineA(UNSIGNED) {
  if (mTimerStopped) {
    mTimerStopped = false;
    StopTimer();
    return;
  }
  if (gHold) {
    Report();
    ++gHoldCount;
    if (gHoldCount == kFasterAt) RestartTimer(kFasterInterval, kFasterInterval);
    if (gHoldCount == kFastestAt) RestartTimer(kFastestInterval, kFastestInterval);
    return;
  }
  NU_Sleep(1);
  Report();
  if (gKeyLongPress) RestartTimer(kStepInterval, 0);
}
