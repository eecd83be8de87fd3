// STAND-IN, replaced by the system message processor work. Delete this file when it merges.

#include "pending/msgprocessor.h"

#include "DBGUTL/debug.h"
#include "MsgRouter/inc/ipc_categories.h"
#include "MsgRouter/src/CommMgr/publish_message.h"
#include "base/key.h"
#include "base/panic.h"
#include "base/superpage.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"
#include "pending/appmgr.h"
#include "pending/pending.h"

namespace {
constexpr UINT8 kTvOutRemoved = 16, kTvOutInserted = 17;
constexpr UINT8 kApActive = 0x11, kApInactive = 0x10;

void SendLcd(UINT32 code) {
  PublishMessage message;
  message.setMainEvent(code);
  const STATUS status =
      NU_Send_To_Queue(LCDC_GetQueue(), &message, sizeof message / sizeof(UNSIGNED), NU_SUSPEND);
  ASSERT(status == NU_SUCCESS);
}

// The modem side's lock key and display owner: the low byte 0 unlocks the keys, the high byte
// says whether this processor has the display. The toolkit's lock events come with the
// window system.
void LockKey(UINT16 value) {
  const bool unlocked = (value & 0xFF) == 0;
  TheKey.SetDWORDValue("DATA_LOCK_KEY", unlocked ? 1 : 0);
  SendLcd(unlocked ? LCD_ON : LCD_DIM);
  if ((value >> 8) == kApActive) {
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
    if (!TheSuperPage.TVout) SendLcd(LCD_ON);
  } else if ((value >> 8) == kApInactive) {
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);
    if (!TheSuperPage.TVout) SendLcd(LCD_OFF);
  }
}

// The modem side's debug level: 0 leaves the serial shell deaf, 1 and 2 wake it, 3 wakes it
// with every category printed.
void DebugLevel(UINT8 level) {
  if (DBG_ON(KSERIAL)) sprintln("===> DBG Level %d", level);
  if (level > 3) return;
  gDebugLevel = level == 0 ? 0 : 1;
  gDebugMask = level == 3 ? RESET_DEBUG_MASK : DEFAULT_DEBUG_MASK;
}

// The backlight goes dark first, because once the flag is set the panel calls only record a
// level. The camera's hold on TV-out changes and the other external events come later.
void ExternalEvent(UINT8 event) {
  if (event == kTvOutInserted) {
    if (TheSuperPage.TVout == 0) {
      if (DBG_ON(KCOMMON)) sprintln("[IPC] TV-OUT ON");
      CLCD::SetBrightness(0, false);
      TheSuperPage.TVout = 1;
    } else if (DBG_ON(KCOMMON)) {
      sprintln("[IPC] TV-OUT ON -> But already TV-OUT was inserted.");
    }
  } else if (event == kTvOutRemoved) {
    if (TheSuperPage.TVout == 1) {
      if (DBG_ON(KCOMMON)) sprintln("[IPC] TV-OUT OFF");
      TheSuperPage.TVout = 0;
    } else if (DBG_ON(KCOMMON)) {
      sprintln("[IPC] TV-OUT OFF -> But already TV-OUT was removed.");
    }
  }
  // What the application manager does with it, here until it has its own task.
  pending::AppManagerExternalEvent(event);
}
}  // namespace

MsgProcessor* MsgProcessor::Instance() {
  static MsgProcessor instance;
  return &instance;
}

void MsgProcessor::handleEvent(UINT32 main, UINT8 sub, const UINT8* payload, UINT32 size) {
  if (main == IPC_CMD_SETTING && sub == IPC_SUB_CMD_LOCK_KEY && size >= 2) {
    LockKey(static_cast<UINT16>(payload[0] | payload[1] << 8));
  } else if (main == IPC_CMD_SETTING && sub == IPC_SUB_CMD_DEBUG_LEVEL && size >= 1) {
    DebugLevel(payload[0]);
  } else if (main == IPC_CMD_SYS_CONTROL && sub == IPC_SUB_CMD_EXTERNAL_EVENT && size >= 1) {
    ExternalEvent(payload[0]);
  }
}
