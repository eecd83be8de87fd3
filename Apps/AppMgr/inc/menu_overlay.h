// The main menu's overlay: while the animated main menu is on screen, every dialog, popup or
// window shown over it is merged into the menu engine's frames. These calls switch the
// engine's overlay mode on, ask for a fresh merge and switch it off; they are made from many
// tasks (the application manager, the dialog manager, popups, labels, the data manager, the
// serial shell).
//
// Every place that shows a dialog or popup calls _TatMenuOverayStart before and
// _TatMenuOverayRefresh after; every place that removes one calls
// MenuOverayStopOrMenuOverayRefresh after.

#pragma once

#include "base/types.h"

// One word each on the menu engine's queue Q_TAT, followed by event bit 1 of T_TAT's group.
inline constexpr UINT32 TAT_CMD_OVERAY_GRAFIX_START = 3;
inline constexpr UINT32 TAT_CMD_OVERAY_GRAFIX_REFRESH = 4;
inline constexpr UINT32 TAT_CMD_OVERAY_GRAFIX_STOP = 5;
inline constexpr UNSIGNED EV_TAT_COMMAND = 0x1;

// 1 while the overlay is on. A plain byte: two tasks starting the overlay at the same moment
// may both send the start command, which the engine takes twice without harm.
extern UINT8 gTatStarted;

// Open application dialogs and a system dialog (the dialog manager's), popups shown (the
// popup window's). Plain globals that start at 0.
extern INT32 gAppDlgOpencnt;
extern INT32 gSysDlgOpened;
extern INT32 gPopupCnt;

// A dialog or popup is still over the menu: the overlay is refreshed rather than stopped.
inline bool MenuOverlayStillWanted() {
  return gAppDlgOpencnt != 0 || gSysDlgOpened != 0 || gPopupCnt != 0;
}

void _TatMenuOverayStart();
void _TatMenuOverayRefresh();
void _TatMenuOverayStop();
// Refreshes while a dialog or popup is still up, otherwise stops; then gives the engine 100
// ticks to merge or restore its frame.
void MenuOverayStopOrMenuOverayRefresh();
