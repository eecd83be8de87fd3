// The base of every application window, dialog, popup and option window: a window object, a
// command queue and the key-sound hooks in one, with a registry of the key-handling controls
// placed in the window. A key the window's own procedure passes on is offered to those
// controls in registration order until one consumes it, and then to the toolkit's default
// window procedure.

#pragma once

#include "UIFramework/inc/command_proc.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "UIFramework/inc/mse_agent.h"
#include "UIFramework/inc/node_manager.h"
#include "UIFramework/inc/sound_proc.h"
#include "base/types.h"

enum KeyEventConsumed : INT32 { EKeyConsumed = 0, EKeyNotConsumed = 1 };

// A control that takes part in a window's key handling.
class MControlProc {
 public:
  virtual KeyEventConsumed ControlProc(rsEvent* pEvent, INT32 aCommand, INT32 aResult) = 0;
  virtual ~MControlProc() = default;
};

// The common base of the drawn controls.
class CControlBase {
 public:
  virtual ~CControlBase() = default;
};

class CControlGrafixWnd : public CGrafixWnd, public MCommandProcA, public MSoundProc {
 public:
  explicit CControlGrafixWnd(BOOL aSysIndicatorAutoAttach);
  // Removes the controls from the registry and closes the window with its background
  // repainted; the command part then deletes the queue.
  ~CControlGrafixWnd() override;

  // The indicator bar joins and leaves the window in these two.
  TK_WINDOW CreateWindow(CGrafixWnd* aParent, INT32 aWClass, const UNICHAR* pTtl, INT32 aX,
                         INT32 aY, INT32 aW, INT32 aH, UNSIGNED aAttrib, INT32 aCbflag);
  void CloseWindow(BOOL bUpdateBg) override;
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  // Offers the event to the registered controls in registration order until one consumes it;
  // EKeyNotConsumed when none does (or none is registered).
  virtual KeyEventConsumed CallControlProc(rsEvent* pEvent, INT32 aCommand);
  // Hands timer events to their timers and does nothing else with a message: applications
  // override it and call it for the messages they do not handle.
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;

  // Without aNew the last id handed out; with it the next id no control of this window holds.
  // The first id of a window is 281.
  UINT32 GetCTLID(BOOL aNew);
  // A control registered under an id already held replaces the one before.
  void RegisterControl(INT32 aID, MControlProc* aControl);
  void DeRegisterControl(INT32 aID);
  void DeRegisterAllControls();
  MControlProc* GetControl(INT32 aID);

  // The status indicator bar (Controls/indicator.cpp): one per window, made for this window's mask;
  // with an agent (and no auto-attach) its modem-side categories are subscribed and removed
  // again on detach with the same agent.
  void AttachSysIndicator(MSEAgent* aSea, INT32 aIndicator, BOOL aSubscriptionOnly);
  void DetachSysIndicator(MSEAgent* aSea);
  // Every indicator of the bar redrawn, when there is a bar.
  void UpdateSysIndicator();

  // The window's visibility changes; the indicator bar follows each of them.
  void OpenWindow();
  void ShowWindow(const rect* aRect, BOOL aUpdateIndicators = TRUE);
  void UnHideWindow(bool aUpdateFlag);
  void PaintWindow();
  // A hidden window comes up in front with the focus and is painted; the caller has saved the
  // screen port and shows the result when it restores it.
  void ShowInFront();
  void HideWindow();

  CNodeManager mControlManager;
  UINT32 mUserControlID;
  // The indicator bar is made with the window and keeps no subscriptions of its own.
  BOOL mSysIndicatorAutoAttach;
  // The agent with which the bar's subscriptions were made; null when none.
  MSEAgent* mSea = nullptr;
};

// The status indicator bar is the applications' (Apps/Common/inc/indicator.h, with the window
// operations that attach, detach and refresh it). A closing window lets its bar go, and the
// command procedure hands every message on to the bar, through these calls, which the start-up
// installs (Startup/install_hooks.cpp) before any application starts; until then a bar is
// neither let go nor told. Only the applications attach one: a window without one needs none.
struct IndicatorBarCalls {
  void (*detach)(CControlGrafixWnd* wnd, MSEAgent* sea);  // the window's DetachSysIndicator
  void (*command)(CIndicatorContainer* bar, UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData,
                  UINT aSize);
};
void WindowFramework_InstallIndicatorBar(const IndicatorBarCalls& calls);
