// STAND-IN, replaced by the modem link and file service work. Delete this file when it
// merges.

#include "DBGUTL/debug.h"
#include "base/key.h"
#include "base/platform.h"
#include "base/superpage.h"
#include "base/task_entries.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"
#include "pending/appmgr.h"
#include "pending/grafix.h"
#include "pending/msgrouter.h"
#include "pending/pending.h"

namespace {
// The router's own event-group bit for "the modem side has sent something".
constexpr UNSIGNED kModemSideMessage = 0x1;

constexpr UINT32 IPC_CMD_SYS_CONTROL = 8;
constexpr UINT8 IPC_SUB_CMD_EXTERNAL_EVENT = 2;
constexpr UINT8 kTvOutRemoved = 16, kTvOutInserted = 17;

constexpr UINT32 IPC_CMD_SETTING = 16;
constexpr UINT8 IPC_SUB_CMD_DEBUG_LEVEL = 13;

// The modem side's debug level: 0 leaves the serial shell deaf, 1 and 2 wake it, 3 wakes it
// with every category printed.
void DebugLevel(UINT8 level) {
  if (DBG_ON(KSERIAL)) sprintln("===> DBG Level %d", level);
  if (level > 3) return;
  gDebugLevel = level == 0 ? 0 : 1;
  gDebugMask = level == 3 ? RESET_DEBUG_MASK : DEFAULT_DEBUG_MASK;
}

// The agent's part of the TV cable report, before any subscriber sees it: the device-state
// record says whether the picture goes to the TV. The backlight goes dark first, because once
// the flag is set the panel calls only record a level. The camera's hold on TV-out changes and
// the other external events come with the modem link.
void AgentCommonEvent(const pending::SentMessage& m) {
  if (m.main == IPC_CMD_SETTING && m.sub == IPC_SUB_CMD_DEBUG_LEVEL && !m.payload.empty()) {
    DebugLevel(m.payload[0]);
    return;
  }
  if (m.main != IPC_CMD_SYS_CONTROL || m.sub != IPC_SUB_CMD_EXTERNAL_EVENT || m.payload.empty()) {
    return;
  }
  if (m.payload[0] == kTvOutInserted) {
    if (TheSuperPage.TVout == 0) {
      if (DBG_ON(KCOMMON)) sprintln("[IPC] TV-OUT ON");
      CLCD::SetBrightness(0, false);
      TheSuperPage.TVout = 1;
    } else if (DBG_ON(KCOMMON)) {
      sprintln("[IPC] TV-OUT ON -> But already TV-OUT was inserted.");
    }
  } else if (m.payload[0] == kTvOutRemoved) {
    if (TheSuperPage.TVout == 1) {
      if (DBG_ON(KCOMMON)) sprintln("[IPC] TV-OUT OFF");
      TheSuperPage.TVout = 0;
    } else if (DBG_ON(KCOMMON)) {
      sprintln("[IPC] TV-OUT OFF -> But already TV-OUT was removed.");
    }
  }
}

// What the application manager does with a message, in this task until it has its own.
void AppManagerRequest(const pending::SentMessage& m) {
  if (m.main == IPC_CMD_SYS_CONTROL && m.sub == IPC_SUB_CMD_EXTERNAL_EVENT && !m.payload.empty()) {
    pending::AppManagerExternalEvent(m.payload[0]);
  }
}
}  // namespace

// Right after the two processors connect, the modem side tells the router whether this
// processor drives the display and owns the keys, and the router's agent asks the LCD control
// task to light the panel. Without a modem side the stand-in does so itself, as the modem side
// does once the phone is up, so that the screen and the keys work. The LCD control task makes
// its queue when it starts, which may be after this task's first turn.
//
// The modem side's other messages (phonesim's card slot and `modem send`) start to flow once
// the phone's user interface is up, when every engine task has made its subscriptions; the
// stand-in then hands each one to its subscribers as the link's handler does, after the
// agent's handling of the TV cable, and then to the application manager's stand-in.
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
    pending::route_modem_side_messages(&AgentCommonEvent, &AppManagerRequest);
    NU_Retrieve_Events(own, kModemSideMessage, NU_OR_CONSUME, &events, NU_SUSPEND);
  }
}
PENDING_TASK_ENTRY(EventManager_Task)
PENDING_TASK_ENTRY(NotifyEvent_Task)
PENDING_TASK_ENTRY(FileMgr_Task)
PENDING_TASK_ENTRY(IPCFileTransferSync)
PENDING_TASK_ENTRY(IPCFileTransfer)
