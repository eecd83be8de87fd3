// The power node. Register values are written as given, without range tests: it is a bring-up
// tool for the clock controller.

#include "SerialKeyServer/inc/PNPower.h"

#include "base/ipc_categories.h"
#include "MsgRouter/src/CommMgr/se_agent.h"
#include "base/key.h"
#include "base/platform.h"
#include "drivers/GIO/gio.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/power/clkc_regs.h"
#include "drivers/power/power_manager.h"
#include "drivers/power/sleep_manager.h"
#include "drivers/power/sleep_task.h"
#include "platform/dm340/bus.h"

namespace {

constexpr UINT32 CLKC_MOD[3] = {CLKC_MOD0, CLKC_MOD1, CLKC_MOD2};

void Common(const char* format, UINT32 value) {
  DBG_LINE(KCOMMON, format, value);
}

void PublishByte(UINT8 sub, const std::u16string& word) {
  const UINT8 level = static_cast<UINT8>(ReadNumber(word, 16));
  PublishMessage message;
  message.setMainEvent(IPC_CMD_INFO);
  message.setSubEvent(sub);
  message.setData(&level, 1);
  SEAgent agent;
  agent.publish(message);
}

void SerialExceptions(bool on) {
  CBacklightManager::getInstance()->setExceptionState("SERIAL", on);
  CSleepManager::getInstance()->setExceptionState("SERIAL", on);
}

}  // namespace

void CPNPower::Parser(wstrvector w) {
  if (IsCommand(w, 2, u"pm")) {
    MENU_run(w[1]);
  } else if (IsCommand(w, 3, u"mod")) {
    Change_MOD(w[1], w[2]);
  } else if (IsCommand(w, 4, u"div")) {
    Change_DIV(w[1], w[2], w[3]);
  } else if (w.size() >= 2 && w[0] == u"bat") {
    PublishByte(IPC_SUB_CMD_BATT_LEVEL, w[1]);
  } else if (w.size() >= 2 && w[0] == u"extbatlevel") {
    PublishByte(IPC_SUB_CMD_EXT_BATT_LEVEL, w[1]);
  } else if (w.size() >= 2 && w[0] == u"extbat") {
    PublishByte(IPC_SUB_CMD_EXT_BATT, w[1]);
  }
}

void CPNPower::MENU_run(const std::u16string& sel) {
  if (sel == u"1") {
    UINT32 active = 0;
    TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
    Common("DATA_AP_ACTIVE ===> %d", active);
    ShowClockHz();
  } else if (sel == u"2") {
    REG16(DM320_GIO_BITSET1) = static_cast<UINT16>(REG16(DM320_GIO_BITSET1) | 0x100);
    ShowClockHz();
  } else if (sel == u"3" || sel == u"4") {
    CPowerManager::getInstance()->setPowerModeState(POWER_FULL, sel == u"3");
    ShowClockHz();
  } else if (sel == u"6" || sel == u"7") {
    SerialExceptions(sel == u"6");
  } else if (sel == u"8") {
    ShowClockHz();
  } else if (sel == u"9") {
    DBG_LINE(KCOMMON, "===> Sleep_NOW !!!");
    NU_Set_Events(&GetSysInfoPtr(T_SLEEP)->evGrp, EV_SLEEP_TEST, NU_OR);
  }
}

void CPNPower::Change_MOD(const std::u16string& n, const std::u16string& value) {
  static const char* const kLines[3] = {"MOD0 ===> %#x", "MOD1 ===> %#x", "MOD2 ===> %#x"};
  for (int i = 0; i < 3; ++i) {
    if (n.size() == 1 && n[0] == u'0' + i) {
      REG16(CLKC_MOD[i]) = static_cast<UINT16>(ReadNumber(value, 16));
      Common(kLines[i], REG16(CLKC_MOD[i]));
    }
  }
  ShowClockHz();
}

void CPNPower::Change_DIV(const std::u16string& n, const std::u16string& field,
                          const std::u16string& value) {
  const UINT16 v = static_cast<UINT16>(ReadNumber(value, 10));
  if (n == u"0") {
    REG16(CLKC_DIV0) = v;
    // An ARM divider of 0 would stop the processor's clock: take the AHB field's 1 instead.
    if ((REG16(CLKC_DIV0) & 0x1F) == 0) REG16(CLKC_DIV0) = static_cast<UINT16>(v | 0x100);
    Common("DIV0[9:8]_AHB [4:0]_ARM ===> %#x", REG16(CLKC_DIV0));
  } else if (n == u"1") {
    if (field == u"axl") REG16(CLKC_DIV1) = static_cast<UINT16>(v << 8);
    if (field == u"sdr") REG16(CLKC_DIV1) = v;
    Common("DIV1[12:8]_AXL [4:0]_SDR ===> %#x", REG16(CLKC_DIV1));
  } else if (n == u"2") {
    if (field == u"dsp") REG16(CLKC_DIV2) = static_cast<UINT16>(v << 8);
    if (field == u"msd") REG16(CLKC_DIV2) = v;
    Common("DIV2[12:8]_DSP [4:0]_MSSD ===> %#x", REG16(CLKC_DIV2));
  } else if (n == u"3") {
    if (field == u"sd") REG16(CLKC_DIV3) = v;
    Common("DIV3[12:8]_VENC [7:0]_SD ===> %#x", REG16(CLKC_DIV3));
  }
  ShowClockHz();
}

void CPNPower::PrintCmd() {
  static const char* const kHelp[] = {
      "\t[========== Power Node ==========]\r\n",
      "\tpm [1~9] : \r\n\t\t[1] TheKey Value,  [5] Sleep_Timer Set 1sec,   \r\n",
      "\t\t [6] Sleep Disable, [7] Sleep Enable,[8] ShowClock, [9] Sleep Request to CP\r\n",
      "\tmod [0|1|2] [hex_value] \r\n\t\t: ex) mod 1 0x3FFF \t ; change the module reg \r\n",
      "\tdiv [0|1|2|3] [field_name] [value]\t \t; refers to DM340TRM\r\n"};
  for (const char* line : kHelp) SHELL_PRINT("%s", line);
}
