// The GUI event dispatcher: the one task, "GUIEventTask", through which every key, touch
// gesture and remote-control key reaches the windows.
//
// Producers store toolkit events and wake the task through bit 0x4 of "EV_GRAFIX". The task
// drains the toolkit's queue, drops the keys that the key lock or a video call forbid, and
// sends every other event, under the UI lock, to the focused window. Window procedures run in
// this task: whatever a window or control does in answer to a key runs here.

#pragma once

#include "base/grafix_events.h"
#include "base/types.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "base/key_events.h"
#include "UIFramework/inc/task.h"
#include "platform/nucleus/nucleus.h"

class CGUIEventDispatcherMain : public CTask {
 public:
  CGUIEventDispatcherMain() = default;
  ~CGUIEventDispatcherMain() override;

  // Start-up: the object and its task, right after the graphics toolkit is up.
  static void StartGUIDispatcher();
  void Initialize2nd();
  void TaskEntry(UNSIGNED argc, VOID* argv) override;
  void InitializeEventDispatcher();
  // One event to the focused window under the UI lock; always 0.
  INT SendMessage(rsEvent* event, INT command);

 private:
  void Dispatch(rsEvent* event);
};

// SetGuiEvent, which wakes the dispatcher, is declared with "EV_GRAFIX" (base/grafix_events.h).

// "ParsingInit": made by the dispatcher's task, bit 0x1 set by the modem-side key parser when
// its task is created. Nothing waits on it.
extern NU_EVENT_GROUP gParsingInitComplete;
void InitializeParsingEvent();
