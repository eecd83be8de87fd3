// The modem-side screen policy: its protocol check, then the hand-over itself.

#include "MsgRouter/src/CommMgr/cp_screen_policy.h"

#include "DBGUTL/debug.h"
#include "base/key.h"
#include "base/panic.h"
#include "base/state.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "drivers/lcd/lcdc_task.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/platform.h"
#include "drivers/power/power_manager.h"
#include "drivers/power/sleep_manager.h"

namespace {

// Replies to the modem side about its screen.
constexpr UINT8 kScreenStarted = IPC_SEND_SUB_CMD_ACK_START_CP_LCD;
constexpr UINT8 kScreenEnded = IPC_SEND_SUB_CMD_ACK_END_CP_LCD;
constexpr UINT8 kScreenReturned = IPC_SEND_SUB_CMD_ACK_AP_LCD;

// The sleep task's stream-sleep event.
constexpr UNSIGNED EV_SLEEP_STREAM = 0x00000008;

void SendScreenReply(UINT8 sub) {
  const UINT8 message[5] = {IPC_SEND_CMD_CP_STREAM & 0xFF, (IPC_SEND_CMD_CP_STREAM >> 8) & 0xFF, 0, 0, sub};
  SendMessage(message, sizeof(message));
}

void SetTaskEvents(Tasks task, UNSIGNED events) {
  NU_Set_Events(&ThePlatform.GetSysInfoPtr(task)->evGrp, events, NU_OR);
}

void SerialException(bool on) { SleepsetExceptionState(const_cast<char*>("SERIAL"), on); }

}  // namespace

bool CCPScreenPolicy::CheckException(UI_STATE state, bool) {
  if (state < SYSTEM_CP_SCREEN_ON || state > SYSTEM_STREAM_SLEEP_END) return false;

  bool in_order = state != m_State;
  if (in_order) {
    switch (state) {
      case SYSTEM_CP_SCREEN_PRE_ON:
        in_order = m_State == SYSTEM_AP_SCREEN;
        break;
      case SYSTEM_CP_SCREEN_ON:
        in_order = m_State == SYSTEM_CP_SCREEN_PRE_ON;
        break;
      case SYSTEM_STREAM_SLEEP_START:
      case SYSTEM_CP_SCREEN_OFF:
        in_order = !m_bAPLCD && m_bStart;
        break;
      case SYSTEM_STREAM_SLEEP_END:
        in_order = !m_bAPLCD && m_bStart && m_bSleep;
        break;
      case SYSTEM_AP_SCREEN:
        in_order = !m_bAPLCD;
        break;
      default:
        break;
    }
  }
  // The modem side got its own protocol wrong; the phone itself is fine, so the state is
  // logged and refused instead of stopping everything.
  if (!in_order) {
    if (DBG_ON(KERROR)) {
      sprintln("[STREAM] m_State=%d", m_State);
      sprintln("[STREAM] %s refused", State::CState::GetStateName(state).c_str());
    }
    return false;
  }

  switch (state) {
    case SYSTEM_CP_SCREEN_PRE_ON:
      m_bAPLCD = false;
      break;
    case SYSTEM_CP_SCREEN_ON:
      m_bStart = true;
      break;
    case SYSTEM_STREAM_SLEEP_START:
      m_bSleep = true;
      break;
    case SYSTEM_STREAM_SLEEP_END:
      m_bSleep = false;
      break;
    case SYSTEM_CP_SCREEN_OFF:
      m_bStart = false;
      break;
    default:
      break;
  }
  m_State = state;
  return true;
}

void CCPScreenPolicy::Execute(UI_STATE state, void*) {
  switch (state) {
    case SYSTEM_CP_SCREEN_ON:
      SerialException(true);
      PowersetPowerModeState(POWER_STREAM, 1);
      SendScreenReply(kScreenStarted);
      TheKey.SetBinaryValue("SEND_TOUCH_KEY", true);
      TheKey.SetDWORDValue("DATA_LOCK_KEY", 1);
      SetTaskEvents(T_TOUCHKEY, EV_TOUCHKEY_ENABLE);
      break;
    case SYSTEM_CP_SCREEN_OFF:
      SerialException(false);
      PowersetPowerModeState(POWER_STREAM, 0);
      TheKey.SetBinaryValue("SEND_TOUCH_KEY", false);
      TheKey.SetDWORDValue("DATA_LOCK_KEY", 0);
      SetTaskEvents(T_TOUCHKEY, EV_TOUCHKEY_DISABLE);
      SendScreenReply(kScreenEnded);
      break;
    case SYSTEM_CP_SCREEN_PRE_ON:
      // The backlight pump's control line goes low while the modem side takes the panel.
      DM320_GIO_BitClear(DM340_GIO_DMLCD_BL_EN);
      TheKey.SetBinaryValue("STREAM", true);
      break;
    case SYSTEM_AP_SCREEN: {
      // The panel comes back from the modem side in an unknown state: the LCD task sets it up
      // again. The queue is not waited on: its task may itself be waiting to report a state.
      PublishMessage message;
      message.setMainEvent(LCD_INIT);
      const STATUS status = NU_Send_To_Queue(LCDC_GetQueue(), &message,
                                             sizeof(message) / sizeof(UNSIGNED), NU_NO_SUSPEND);
      ASSERT(status == NU_SUCCESS);
      SendScreenReply(kScreenReturned);
      TheKey.SetBinaryValue("STREAM", false);
      break;
    }
    case SYSTEM_STREAM_SLEEP_START:
      SerialException(false);
      SetTaskEvents(T_SLEEP, EV_SLEEP_STREAM);
      break;
    case SYSTEM_STREAM_SLEEP_END:
      SerialException(true);
      break;
    default:
      hold();
      break;
  }
}
