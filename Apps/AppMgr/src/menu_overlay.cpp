// The main menu's overlay calls.

#include "Apps/AppMgr/inc/menu_overlay.h"

#include "Apps/MainMenu/inc/tat_task.h"

#include "base/DBGUTL/debug.h"
#include "base/platform.h"
#include "platform/nucleus/nucleus.h"

UINT8 gTatStarted = 0;
INT32 gAppDlgOpencnt = 0;
INT32 gSysDlgOpened = 0;
INT32 gPopupCnt = 0;

namespace {

constexpr UNSIGNED kMergeTicks = 100;

// The engine task reads its queue only when woken, so the word goes first and the bit after.
void SendToTat(UINT32 command) { TatSendCommand(command); }

}  // namespace

void _TatMenuOverayStart() {
  if (gTatStarted != 0) return;
  gTatStarted = 1;
  SendToTat(TAT_CMD_OVERAY_GRAFIX_START);
}

void _TatMenuOverayRefresh() { SendToTat(TAT_CMD_OVERAY_GRAFIX_REFRESH); }

void _TatMenuOverayStop() {
  gTatStarted = 0;
  SendToTat(TAT_CMD_OVERAY_GRAFIX_STOP);
}

void MenuOverayStopOrMenuOverayRefresh() {
  DBG_LINE(KGRAFIX,
           "[AppMsgTask]TatOverayStopOrTatOverayRefresh gAppDlgOpencnt =%d, gSysDlgOpened =%d, "
           "gPopupCnt=%d",
           gAppDlgOpencnt, gSysDlgOpened, gPopupCnt);
  if (MenuOverlayStillWanted()) {
    _TatMenuOverayRefresh();
  } else {
    _TatMenuOverayStop();
  }
  NU_Sleep(kMergeTicks);
}
