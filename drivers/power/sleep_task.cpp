// The sleep task: the periodic check, the handshake with the modem side and the power-down
// around it.

#include "drivers/power/sleep_task.h"

#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/panic.h"
#include "base/platform.h"
#include "base/state.h"
#include "base/system_label.h"
#include "drivers/power/power_down.h"
#include "drivers/power/sleep_manager.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "base/ipc_categories.h"
#include "base/modem_port.h"

namespace {

constexpr UNSIGNED kSleepTimerId = 5;

// The sleep request to the modem side: {2, 1}, no payload.

// During the handshake the task runs above everything but the initial task.
constexpr OPTION kHandshakePriority = 3;
constexpr UNSIGNED kHandshakeTimeSlice = 20;

const char* const kSleepExceptions[] = {"LCD_ON", "TV_OUT", "USB", "SERIAL", "FILE_TRANS",
                                        "DVB_H"};

NU_EVENT_GROUP* SleepEvents() { return &GetSysInfoPtr(T_SLEEP)->evGrp; }

SleepCameraHooks gCamera{};

bool SensorPowered() { return gCamera.sensor_powered && gCamera.sensor_powered() != 0; }

}  // namespace

void SleepTask_InstallCameraHooks(const SleepCameraHooks& hooks) { gCamera = hooks; }

NU_TIMER gSleepTimer;

VOID sleep_task(UNSIGNED, VOID*) {
  PushLabel("sleep_task");
  Init_Sleep_Task();
  CSleepManager* manager = CSleepManager::getInstance();
  for (;;) {
    UNSIGNED events = 0;
    NU_Retrieve_Events(SleepEvents(), EV_SLEEP_TIMER | EV_SLEEP_TEST | EV_SLEEP_RECHECK,
                       NU_OR_CONSUME, &events, NU_SUSPEND);
    DBG_LINE(KCOMMON, "Sleep task receives a event : %ld , 0x%x",
             static_cast<long>(NU_Retrieve_Clock()), events);
    if (events & EV_SLEEP_TIMER) {
      if (manager->IsAnyRunningTask() || manager->isException()) {
        reset_sleep_timer(nu_tmr_Sleep_Req, SLEEP_CHECK_TICKS);
      } else {
        Send_Sleep_Req();
      }
    } else if (events & EV_SLEEP_TEST) {
      DBG_LINE(KCOMMON, "request a sleep for test.");
      Send_Sleep_Req();
    } else if (events & EV_SLEEP_RECHECK) {
      reset_sleep_timer(nu_tmr_Sleep_Req, SLEEP_RECHECK_TICKS);
    }
  }
}

void Init_Sleep_Task() {
  std::memset(&gSleepTimer, 0, sizeof gSleepTimer);
  const STATUS status =
      NU_Create_Timer(&gSleepTimer, const_cast<CHAR*>("key_check_tmr"), nu_tmr_Sleep_Req,
                      kSleepTimerId, SLEEP_CHECK_TICKS, 0, NU_ENABLE_TIMER);
  if (status != NU_SUCCESS) ReportPanic(status);
  CSleepManager* manager = CSleepManager::getInstance();
  for (const char* name : kSleepExceptions) manager->registerException(name, false);
}

// The timer's expiry: one shot, then the task decides.
VOID nu_tmr_Sleep_Req(UNSIGNED) {
  STATUS status = NU_Control_Timer(&gSleepTimer, NU_DISABLE_TIMER);
  if (status != NU_SUCCESS) ReportPanic(status);
  status = NU_Set_Events(SleepEvents(), EV_SLEEP_TIMER, NU_OR);
  if (status != NU_SUCCESS) ReportPanic(status);
}

void reset_sleep_timer(VOID (*expiration_routine)(UNSIGNED), UNSIGNED ticks) {
  NU_Control_Timer(&gSleepTimer, NU_DISABLE_TIMER);
  NU_Reset_Timer(&gSleepTimer, expiration_routine, ticks, 0, NU_ENABLE_TIMER);
  DBG_LINE(KCOMMON, "Sleep timer is reset.");
}

void Send_Sleep_Req() {
  TouchOKDisable();
  NU_TASK* self = NU_Current_Task_Pointer();
  const OPTION old_priority = NU_Change_Priority(self, kHandshakePriority);
  const UNSIGNED old_time_slice = NU_Change_Time_Slice(self, kHandshakeTimeSlice);

  // An answer to an earlier request that came after its time-out is no answer to this one:
  // left standing, it would power the chip down without the modem side's consent.
  UNSIGNED stale = 0;
  NU_Retrieve_Events(SleepEvents(), EV_SLEEP_RESPONSE, NU_OR_CONSUME, &stale, NU_NO_SUSPEND);

  DBG_LINE(KCOMMON, "==> Send Sleep_Request_IPC to CP");
  const UINT8 request[5] = {
      static_cast<UINT8>(IPC_SEND_CMD_POWER & 0xFF),
      static_cast<UINT8>((IPC_SEND_CMD_POWER >> 8) & 0xFF),
      static_cast<UINT8>((IPC_SEND_CMD_POWER >> 16) & 0xFF),
      static_cast<UINT8>((IPC_SEND_CMD_POWER >> 24) & 0xFF),
      IPC_SEND_SUB_CMD_SLEEP_REQUEST,
  };
  const UNSIGNED requested_at = NU_Retrieve_Clock();
  ModemPort_Send(request, sizeof request);

  UNSIGNED events = 0;
  const STATUS status = NU_Retrieve_Events(SleepEvents(), EV_SLEEP_RESPONSE, NU_OR_CONSUME,
                                           &events, SLEEP_RESPONSE_TICKS);
  if (status != NU_SUCCESS) {
    DBG_LINE(KCOMMON, "==> Did not receive ACK from CP. =>  Sleep Fail ");
  } else {
    TheState = SYSTEM_SLEEP_START;
    DBG_LINE(KCOMMON, "====> AP Going to Sleep!!  : %ld",
             static_cast<long>(NU_Retrieve_Clock() - requested_at));
    if (SensorPowered()) gCamera.slept_powered(1);
    PowerDownDM340();
    // The sensor lost its state while the chip slept.
    if (SensorPowered()) gCamera.power_off();
    DBG_LINE(KCOMMON, "wow!!!");
    TheState = SYSTEM_SLEEP_END;
  }

  TouchOKEnable();
  // A press of the OK key while the key was off (the handshake, the sleep itself: its edge
  // woke the chip and was cleared with the other pending interrupts) is read again now, so
  // that one press lights the panel.
  TouchOKHISR();
  NU_Change_Time_Slice(self, old_time_slice);
  NU_Change_Priority(self, old_priority);
  reset_sleep_timer(nu_tmr_Sleep_Req, SLEEP_CHECK_TICKS);
}
