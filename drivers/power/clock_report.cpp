// The clock reports: the panic record's clock lines and the serial shell's clock tree. Both
// read the clock controller as it stands, so they show what runs, not what was asked for.

#include "Policy/music_disp_policy.h"
#include "base/DBGUTL/debug.h"
#include "base/state.h"
#include "drivers/power/clkc_regs.h"
#include "drivers/power/power_manager.h"
#include "platform/dm340/bus.h"

namespace {

constexpr UINT16 kSel2AxlFromPllB = 0x1000;
constexpr UINT16 kSel2DspFromPllB = 0x0010;
constexpr UINT16 kSel2ArmFromPllB = 0x0001;


UINT32 PllHz(UINT32 reg) {
  const UINT16 v = REG16(reg);
  return static_cast<UINT32>(UINT64{CLKC_REFERENCE_HZ} * (((v >> 4) & 0xF) + 1) /
                             ((v & 0x7) + 1));
}

UINT32 Divided(UINT32 hz, unsigned field) { return hz / (field + 1); }

// The four clocks the sets choose, from the registers in force. The SDRAM always takes PLL A:
// no clock set moves it.
struct ClockTree {
  UINT32 plla, pllb, arm, dsp, sdram, axl;
};

ClockTree ReadTree() {
  ClockTree t{};
  t.plla = PllHz(CLKC_PLLA);
  t.pllb = PllHz(CLKC_PLLB);
  const UINT16 sel2 = REG16(CLKC_SEL2);
  const UINT16 div0 = REG16(CLKC_DIV0);
  const UINT16 div1 = REG16(CLKC_DIV1);
  const UINT16 div2 = REG16(CLKC_DIV2);
  t.arm = Divided((sel2 & kSel2ArmFromPllB) ? t.pllb : t.plla, div0 & 0x1F);
  t.dsp = Divided((sel2 & kSel2DspFromPllB) ? t.pllb : t.plla, (div2 >> 8) & 0x1F);
  t.sdram = Divided(t.plla, div1 & 0x1F);
  t.axl = Divided((sel2 & kSel2AxlFromPllB) ? t.pllb : t.plla, (div1 >> 8) & 0x1F);
  return t;
}

// "%4d.%-6ld MHz": whole megahertz, then the rest in hertz.
int Mhz(UINT32 hz) { return static_cast<int>(hz / 1000000); }
long Rest(UINT32 hz) { return static_cast<long>(hz % 1000000); }

}  // namespace

void DBG_SavePMInformation() {
  const ClockTree t = ReadTree();
  dprint("\r\n ARM CLK   = %4d.%-6ld MHz", Mhz(t.arm), Rest(t.arm));
  dprint("\r\n DSP CLK   = %4d.%-6ld MHz", Mhz(t.dsp), Rest(t.dsp));
  dprint("\r\n SDRAM CLK = %4d.%-6ld MHz", Mhz(t.sdram), Rest(t.sdram));
  dprint("\r\n AXL CLK   = %4d.%-6ld MHz", Mhz(t.axl), Rest(t.axl));
  dprint("PLLA : 0x%x \r\n", REG16(CLKC_PLLA).read());
  dprint("PLLB : 0x%x \r\n", REG16(CLKC_PLLB).read());
  dprint("MOD0 : 0x%x \r\n", REG16(CLKC_MOD0).read());
  dprint("MOD1 : 0x%x \r\n", REG16(CLKC_MOD1).read());
  dprint("MOD2 : 0x%x \r\n", REG16(CLKC_MOD2).read());
  dprint("=>SEL0 : 0x%x \r\n", REG16(CLKC_SEL0).read());
  dprint("=>SEL1 : 0x%x \r\n", REG16(CLKC_SEL1).read());
  dprint("=>SEL2 : 0x%x \r\n", REG16(CLKC_SEL2).read());
  dprint("=>OSEL : 0x%x \r\n", REG16(CLKC_OSEL).read());
  // A panic before start-up registered the modes has none to show.
  if (CPowerManager::_instance == nullptr) return;
  for (const auto& [mode, set] : CPowerManager::_instance->pm) {
    if (set.on) dprint("PowerMode name : %s, on :  %d\r\n", set.appModeName.c_str(), 1);
  }
}

void ShowClockHz() {
  if (!DBG_ON(KCOMMON)) return;
  const ClockTree t = ReadTree();
  const UINT16 div2 = REG16(CLKC_DIV2);
  const UINT16 div3 = REG16(CLKC_DIV3);
  const UINT32 sd = Divided(Divided(t.plla, div2 & 0x1F), div3 & 0xFF);
  // The SD controller divides by four times its code, or by two when the code is 0.
  const UINT16 sdif_code = REG16(SDIF_CLK_CTRL) & 0xFF;
  const UINT32 sdif = sdif_code != 0 ? sd / (4u * sdif_code) : sd / 2;
  const UINT32 venc = Divided(t.plla, (div3 >> 8) & 0x1F);

  sprintln("PLLA CLK   = %4d.%-6ld MHz", Mhz(t.plla), Rest(t.plla));
  sprint("PLLB CLK   = %4d.%-6ld MHz \r\n", Mhz(t.pllb), Rest(t.pllb));
  sprintln("ARM CLK    = %4d.%-6ld MHz", Mhz(t.arm), Rest(t.arm));
  sprintln("DSP CLK    = %4d.%-6ld MHz", Mhz(t.dsp), Rest(t.dsp));
  sprintln("SDRAM CLK  = %4d.%-6ld MHz", Mhz(t.sdram), Rest(t.sdram));
  sprintln("AXL CLK    = %4d.%-6ld MHz", Mhz(t.axl), Rest(t.axl));
  sprintln("SD CLK     = %4d.%-6ld MHz", Mhz(sd), Rest(sd));
  sprintln("SDIF CLK   = %4d.%-6ld MHz", Mhz(sdif), Rest(sdif));
  sprintln("VENC CLK   = %4d.%-6ld MHz", Mhz(venc), Rest(venc));

  static const struct {
    const char* name;
    UINT32 reg;
  } kRegisters[] = {
      {"PLLA", CLKC_PLLA}, {"PLLB", CLKC_PLLB}, {"BYP", CLKC_BYP},   {"MOD0", CLKC_MOD0},
      {"MOD1", CLKC_MOD1}, {"MOD2", CLKC_MOD2}, {"DIV0", CLKC_DIV0}, {"DIV1", CLKC_DIV1},
      {"DIV2", CLKC_DIV2}, {"DIV3", CLKC_DIV3}, {"SEL0", CLKC_SEL0}, {"SEL1", CLKC_SEL1},
      {"SEL2", CLKC_SEL2}, {"OSEL", CLKC_OSEL},
  };
  for (const auto& r : kRegisters) sprintln("%s : 0x%x", r.name, REG16(r.reg).read());

  const CMusicDispPolicy* display = CMusicDispPolicy::getInstance();
  sprintln("[PM] LCD_state = %s",
           State::CState::GetStateName(display->GetCurrentLCDState()).c_str());
  sprintln("[PM] MUSIC_state = %s",
           State::CState::GetStateName(display->GetCurrentMusicState()).c_str());
  sprintln("[PM] TVOUT_state = %s",
           State::CState::GetStateName(display->GetCurrentTVOUTState()).c_str());
  if (CPowerManager::_instance != nullptr) CPowerManager::_instance->printPowerModeOn();
  sprint("\r\nRGBMAT bit in VDPRO register is %d  \r\n", (REG16(VENC_VDPRO) >> 7) & 1);
}
