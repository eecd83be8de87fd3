// The power manager: the registry of mode clock sets, the combination of the modes that are
// on, and the clock change in "CLKHISR".

#include "drivers/power/power_manager.h"

#include <algorithm>

#include "base/DBGUTL/debug.h"
#include "base/panic.h"
#include "drivers/power/clkc_regs.h"
#include "base/ipc_categories.h"
#include "base/modem_port.h"
#include "platform/dm340/bus.h"

namespace {

// The power-mode message to the modem side: {1, 7, code}.

constexpr UINT8 kClkHisrPriority = 1;
constexpr UINT32 kClkHisrStackSize = 1024;

constexpr UINT16 kPllOff = 0x1000;
constexpr UINT16 kPllValueBits = 0x7FFF;  // bit 15 is the lock flag
constexpr UINT16 kAllFromReference = 0x1111;
constexpr UINT16 kAhbDivField = 0x0300;
constexpr UINT16 kSel2AxlFromPllB = 0x1000;
constexpr UINT16 kSel2DspFromPllB = 0x0010;
constexpr UINT16 kSel2ArmFromPllB = 0x0001;
constexpr unsigned kPllSettlePasses = 1000;

// Below every set's ARM clock: the first mode merged always sets the pace.
constexpr UINT32 kSlowestArmHz = CLKC_REFERENCE_HZ;
constexpr UINT8 kNoDivider = 255;

UINT16 PllValue(UINT8 m, UINT8 n) {
  return static_cast<UINT16>(((n - 1) & 0x7) | (((m - 1) & 0xF) << 4));
}

bool AllFrom(const CLKC_ConfigData& c, CLKC_SOURCE_ID pll) {
  return c.axlPll == pll && c.sdramPll == pll && c.armPll == pll && c.dspPll == pll;
}

UINT16 WithBit(UINT16 value, UINT16 bit, bool set) {
  return static_cast<UINT16>(set ? (value | bit) : (value & ~bit));
}

UINT16 WithField(UINT16 value, UINT16 mask, unsigned shift, unsigned field) {
  return static_cast<UINT16>((value & ~mask) | ((field << shift) & mask));
}

}  // namespace

CPowerManager* CPowerManager::_instance = nullptr;
CPowerModeClock clockForChanging;

UINT32 CPowerModeClock::ArmHz() const {
  const bool from_b = clock.armPll == CLKC_PLLB_OUT;
  const UINT64 m = from_b ? clock.pllB_M : clock.pllA_M;
  const UINT64 n = from_b ? clock.pllB_N : clock.pllA_N;
  if (n == 0 || clock.armDiv == 0) return 0;
  return static_cast<UINT32>(UINT64{CLKC_REFERENCE_HZ} * m / n / clock.armDiv);
}

// ---- Life cycle ----

CPowerManager* CPowerManager::getInstance() {
  if (_instance == nullptr) _instance = new CPowerManager();
  return _instance;
}

CPowerManager::CPowerManager() {
  const STATUS status =
      NU_Create_Semaphore(&m_FlowCtrl, const_cast<CHAR*>("PowerM"), 1, NU_FIFO);
  ASSERT(status == NU_SUCCESS);
  InitClockChange();
}

void CPowerManager::InitClockChange() {
  gCLKCHISR = tHISRInfo{};
  ThePlatform.SetHisrInfo(&gCLKCHISR, changeClock, "CLKHISR", kClkHisrPriority,
                          kClkHisrStackSize);
  ThePlatform.CreateHisr(&gCLKCHISR);
}

void CPowerManager::Lock() {
  const STATUS status = NU_Obtain_Semaphore(&m_FlowCtrl, NU_SUSPEND);
  ASSERT(status == NU_SUCCESS);
}

void CPowerManager::Unlock() {
  const STATUS status = NU_Release_Semaphore(&m_FlowCtrl);
  ASSERT(status == NU_SUCCESS);
}

void CPowerManager::registerPowerMode(APP_MODE mode, const CPowerModeClock& set) {
  Lock();
  if (pm.count(mode) != 0) {
    DBG_LINE(KCOMMON, "The appMode(%d) is registered already.", mode);
    ASSERT(FALSE);
  } else {
    pm[mode] = set;
  }
  Unlock();
}

// ---- Switching ----

void CPowerManager::setPowerModeState(APP_MODE mode, bool on) {
  Lock();
  auto it = pm.find(mode);
  if (it == pm.end()) {
    DBG_LINE(KCOMMON, "Unregistered name.: %d", mode);
    ASSERT(FALSE);
    Unlock();
    return;
  }
  CPowerModeClock& set = it->second;
  if (set.on != on) {
    set.on = on;
    DBG_LINE(KCOMMON, "[PM]%s %s", set.appModeName.c_str(), on ? "ON" : "OFF");
    getModeOnTotalPower(mode);
    notifyPowerModeForBatteryLevel(set);
  }
  Unlock();
}

void PowersetPowerModeState(APP_MODE mode, UINT8 on) {
  CPowerManager::getInstance()->setPowerModeState(mode, on != 0);
}

BOOL CPowerManager::getCurrentModeState(APP_MODE mode) {
  auto it = pm.find(mode);
  return it != pm.end() && it->second.on ? TRUE : FALSE;
}

BOOL CPowerManager::isIdle() {
  for (const auto& [mode, set] : pm) {
    if (mode != POWER_Idle && set.on) return FALSE;
  }
  return TRUE;
}

CPowerModeClock CPowerManager::getModePower(APP_MODE mode) {
  auto it = pm.find(mode);
  if (it == pm.end()) {
    ASSERT(FALSE);
    return CPowerModeClock();
  }
  return it->second;
}

// Every mode that is on takes part, whichever of them changed: a mode switched on later must
// not take the clocks of one already running, and a mode that ends gives its clocks back. The
// fastest ARM clock decides the clocks (the earlier mode on a tie); the SDRAM and the DSP get
// the smallest divider any running mode asks for; the module clocks are all that any running
// mode needs.
void CPowerManager::getModeOnTotalPower(APP_MODE /*changed*/) {
  if (isIdle()) {
    REG16(CLKC_MOD0) |= static_cast<UINT16>(Power::DSP | Power::EHIF);
    auto idle = pm.find(POWER_Idle);
    if (idle != pm.end()) clockForChanging = idle->second;
  } else {
    CPowerModeClock total;
    UINT32 highest = kSlowestArmHz;
    UINT8 sdram_div = kNoDivider;
    UINT8 dsp_div = kNoDivider;
    UINT16 mod0 = 0, mod1 = 0, mod2 = 0;
    for (const auto& [mode, set] : pm) {
      if (mode == POWER_Idle || !set.on) continue;
      const UINT32 arm_hz = set.ArmHz();
      if (arm_hz > highest) {
        total = set;
        highest = arm_hz;
      }
      sdram_div = std::min(sdram_div, set.clock.sdramDiv);
      dsp_div = std::min(dsp_div, set.clock.dspDiv);
      mod0 |= set.mode0;
      mod1 |= set.mode1;
      mod2 |= set.mode2;
    }
    total.clock.sdramDiv = sdram_div;
    total.clock.dspDiv = dsp_div;
    total.mode0 = mod0;
    total.mode1 = mod1;
    total.mode2 = mod2;
    clockForChanging = total;
  }
  // "CLKHISR" runs before any task; the caller goes on only once the clocks have changed.
  NU_Activate_HISR(&gCLKCHISR.hHandle);
  NU_Sleep(1);
}

VOID changeClock(VOID) {
  const CPowerModeClock& set = clockForChanging;
  const CLKC_ConfigData& c = set.clock;
  const UINT16 plla = AllFrom(c, CLKC_PLLB_OUT) ? kPllOff : PllValue(c.pllA_M, c.pllA_N);
  const UINT16 pllb = AllFrom(c, CLKC_PLLA_OUT) ? kPllOff : PllValue(c.pllB_M, c.pllB_N);

  // Everything runs from the reference while the PLLs change under it.
  REG16(CLKC_BYP) = kAllFromReference;
  REG16(CLKC_DIV0) &= static_cast<UINT16>(~kAhbDivField);
  // A PLL rewritten with its own value would lose lock for nothing.
  if ((REG16(CLKC_PLLA) & kPllValueBits) != plla) REG16(CLKC_PLLA) = plla;
  if ((REG16(CLKC_PLLB) & kPllValueBits) != pllb) REG16(CLKC_PLLB) = pllb;

  UINT16 sel2 = REG16(CLKC_SEL2);
  sel2 = WithBit(sel2, kSel2AxlFromPllB, c.axlPll == CLKC_PLLB_OUT);
  sel2 = WithBit(sel2, kSel2DspFromPllB, c.dspPll == CLKC_PLLB_OUT);
  sel2 = WithBit(sel2, kSel2ArmFromPllB, c.armPll == CLKC_PLLB_OUT);
  REG16(CLKC_SEL2) = sel2;

  UINT16 div1 = REG16(CLKC_DIV1);
  div1 = WithField(div1, 0x1F00, 8, c.axlDiv - 1u);
  div1 = WithField(div1, 0x001F, 0, c.sdramDiv - 1u);
  REG16(CLKC_DIV1) = div1;
  REG16(CLKC_DIV2) = WithField(REG16(CLKC_DIV2), 0x1F00, 8, c.dspDiv - 1u);
  REG16(CLKC_DIV0) = WithField(REG16(CLKC_DIV0), 0x001F, 0, c.armDiv - 1u);

  // Time for the PLLs to lock before the clocks leave the reference.
  for (unsigned pass = 0; pass < kPllSettlePasses; ++pass) (void)REG16(CLKC_PLLA).read();

  REG16(CLKC_DIV0) = WithField(REG16(CLKC_DIV0), kAhbDivField, 8, c.ahbDiv - 1u);
  REG16(CLKC_BYP) = 0;

  REG16(CLKC_MOD0) = set.mode0;
  REG16(CLKC_MOD1) = set.mode1;
  REG16(CLKC_MOD2) = set.mode2;
}

// A mode without a code of its own stays silent: sending 0 would tell the modem side the LCD
// had come on.
void CPowerManager::notifyPowerModeForBatteryLevel(const CPowerModeClock& set) {
  const Power::MSG_FOR_BATTERY_LEVEL code = set.on ? set.appModeStartIPC : set.appModeEndIPC;
  if (code == Power::NO_MSG) return;
  const UINT8 message[6] = {
      static_cast<UINT8>(IPC_SEND_CMD_SYS_CONTROL & 0xFF),
      static_cast<UINT8>((IPC_SEND_CMD_SYS_CONTROL >> 8) & 0xFF),
      static_cast<UINT8>((IPC_SEND_CMD_SYS_CONTROL >> 16) & 0xFF),
      static_cast<UINT8>((IPC_SEND_CMD_SYS_CONTROL >> 24) & 0xFF),
      IPC_SEND_SUB_CMD_AP_STATUS,
      static_cast<UINT8>(code),
  };
  ModemPort_Send(message, sizeof message);
}

// ---- Reports ----

void CPowerManager::printPowerModeState() {
  if (!DBG_ON(KCOMMON)) return;
  for (const auto& [mode, set] : pm) {
    sprintln("PowerMode name : %s, on :  %d", set.appModeName.c_str(), set.on ? 1 : 0);
  }
}

void CPowerManager::printPowerModeOn() {
  if (!DBG_ON(KCOMMON)) return;
  for (const auto& [mode, set] : pm) {
    if (set.on) sprintln("PowerMode name : %s, on :  %d", set.appModeName.c_str(), 1);
  }
}
