// STAND-IN, replaced by the modem link and file service work. Delete this file when it
// merges.

#include "base/key.h"
#include "base/platform.h"
#include "base/task_entries.h"
#include "drivers/lcd/lcdc_task.h"
#include "pending/grafix.h"
#include "pending/msgrouter.h"
#include "pending/pending.h"

namespace {
// The router's own event-group bit for "the modem side has sent something".
constexpr UNSIGNED kModemSideMessage = 0x1;
}  // namespace

// Right after the two processors connect, the modem side tells the router whether this
// processor drives the display and owns the keys, and the router's agent asks the LCD control
// task to light the panel. Without a modem side the stand-in does so itself, as the modem side
// does once the phone is up, so that the screen and the keys work. The LCD control task makes
// its queue when it starts, which may be after this task's first turn.
//
// The modem side's other messages (phonesim's card slot and `modem send`) start to flow once
// the phone's user interface is up, when every engine task has made its subscriptions; the
// stand-in then hands each one to its subscribers as the link's handler does.
VOID MsgRouter_Task(UNSIGNED, VOID*) {
  TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
  TheKey.SetDWORDValue("DATA_LOCK_KEY", 1);
  UNSIGNED on = LCD_ON;
  while (NU_Send_To_Queue(LCDC_GetQueue(), &on, 1, NU_NO_SUSPEND) == NU_INVALID_QUEUE) {
    NU_Sleep(10);
  }
  PendingLog("MsgRouter_Task");
  UNSIGNED events = 0;
  NU_Retrieve_Events(&evGrafixDefaultEvent, EV_GRAFIX_STARTED, NU_OR, &events, NU_SUSPEND);
  NU_EVENT_GROUP* own = &GetSysInfoPtr(T_MSG_ROUTER)->evGrp;
  pending::modem_link_up(own, kModemSideMessage);
  for (;;) {
    pending::route_modem_side_messages();
    NU_Retrieve_Events(own, kModemSideMessage, NU_OR_CONSUME, &events, NU_SUSPEND);
  }
}
PENDING_TASK_ENTRY(EventManager_Task)
PENDING_TASK_ENTRY(NotifyEvent_Task)
PENDING_TASK_ENTRY(FileMgr_Task)
PENDING_TASK_ENTRY(IPCFileTransferSync)
PENDING_TASK_ENTRY(IPCFileTransfer)
