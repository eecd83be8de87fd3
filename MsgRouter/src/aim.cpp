#include "MsgRouter/src/aim.h"

#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "drivers/UTIL/interrupt.h"

tHISRInfo gAIMHISR;

namespace {
constexpr UINT32 kHisrStack = 1024;
constexpr UINT8 kHisrPriority = 2;
constexpr int kHisrFailed = 0x2402;
constexpr int kEventFailed = 0x2401;
// The modem side samples the doorbell slowly: the pulse is held that long.
constexpr int kPulseSpins = 5000;
constexpr int kSettleSpins = 100;

NU_EVENT_GROUP* RouterEvents() { return &GetSysInfoPtr(T_MSG_ROUTER)->evGrp; }

void Spin(int loops) {
  for (int i = 0; i < loops; ++i) asm volatile("" ::: "memory");
}
}  // namespace

void InitAIM() {
  DM320_Interrupt_RegisterLISR(eDM320_Interrupt_EXTHOST, &AIMISR);
  DM320_Interrupt_Enable(eDM320_Interrupt_EXTHOST);
  SetHisrInfo(&gAIMHISR, &AIMHISR, "AIMHISR", kHisrPriority, kHisrStack);
  CreateHisr(&gAIMHISR);
}

void AIMISR(INT) {
  if (NU_Activate_HISR(&gAIMHISR.hHandle) != NU_SUCCESS) ReportCStub(__FILE__, __LINE__, kHisrFailed);
}

void AIMHISR() {
  if (NU_Set_Events(RouterEvents(), EV_RECV_DATA, NU_OR) != NU_SUCCESS) {
    ReportCStub(__FILE__, __LINE__, kEventFailed);
  }
}

int AL_CBWaitForEvent(int index) {
  ASSERT(index == 0);
  UNSIGNED events = 0;
  const STATUS status = NU_Retrieve_Events(RouterEvents(), EV_RECV_DATA | EV_CP_PANIC,
                                           NU_OR_CONSUME, &events, NU_SUSPEND);
  ASSERT(status == NU_SUCCESS);
  if (events & EV_CP_PANIC) cphold();
  return static_cast<int>(events);
}

int AL_CBSetEvent(int index) {
  switch (index) {
    case 1:
      DM320_GIO_BitClear(DM340_GIO_DM_INT);
      DM320_GIO_BitSet(DM340_GIO_DM_INT);
      Spin(kPulseSpins);
      DM320_GIO_BitClear(DM340_GIO_DM_INT);
      Spin(kSettleSpins);
      return 0;
    case 0:
      NU_Set_Events(RouterEvents(), EV_RECV_DATA, NU_OR);
      return 0;
    default:
      ASSERT(false);
      return -1;
  }
}
