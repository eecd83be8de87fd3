// The modem-side key parser, task "CPEventParsingTask".
//
// The keypad and the side keys belong to the modem side, which forwards them while an
// application of this processor is in front. The parser turns them into toolkit clicks with
// the modem-side key codes, so they take the touch keys' road through the GUI event
// dispatcher. The keys the camera uses for zoom and brightness are timed: a short press gives
// its code once at the release, a hold of 1000 ticks becomes a long press that repeats the
// code every 100 ticks until the release or the viewfinder's limit. The headset's remote keys
// pass on as remote-control events.

#pragma once

#include "base/key_parser_queue.h"
#include "base/types.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/key_events.h"
#include "UIFramework/inc/mse_agent.h"
#include "UIFramework/inc/task.h"
#include "platform/nucleus/nucleus.h"

// The parser's command queue, "QCamera", is declared in base/key_parser_queue.h.

class CParsingEventQueueTask : public CTask, public CControlGrafixWnd, public CAsyncTimer {
 public:
  CParsingEventQueueTask();
  ~CParsingEventQueueTask() override;

  // Start-up: the object and its task, after the GUI dispatcher and the main menu.
  static void TaskCreate();
  void Initialize2nd();

  void TaskEntry(UNSIGNED argc, VOID* argv) override;
  void CommandProc(UNSIGNED main, UNSIGNED sub, void* data, UINT size) override;
  // The long-press and repeat step, on the timer container's task under the UI lock.
  void TimerExpirationRoutineA(UNSIGNED timerBit) override;

  void KeyProcessing(UINT16 code);
  // payload: the key message's 16-bit little-endian button number.
  void CPKeyPressed(const UINT8* payload);

  MSEAgent mSEAgent;
  UINT16 mShortKey = 0;       // the code delivered for the key being handled
  UINT16 mLongKey = 0;        // long-press code of key 0 and #; nothing delivers it
  BOOL mKeyPressed = FALSE;   // a timed key is held
  BOOL mKeyLongPressed = FALSE;
  BOOL SkipKey = TRUE;        // set by every timed press, never cleared
  BOOL mBlocking = TRUE;      // the long press's repeat must stop

 private:
  void HandleMessage(UINT32 main, UINT32 sub, VOID* data, UINT32 size);
  void StartHold(UINT16 shortKey);
  void StartZoomHold(UINT16 shortKey);
  bool EndHold(UINT16 code);
  void StopRepeat();
  void RearmTimer();
};
