// The LCD node. Requests go to the LCD controller task as five-word records in its queue; a
// record's data travels with it and the task frees it.

#include "SerialKeyServer/inc/PNLcd.h"

#include <cstring>

#include "base/ipc_categories.h"
#include "base/publish_message.h"
#include "base/panic.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/video/osd.h"
#include "base/base/memory_map.h"
#include "platform/dm340/bus.h"

namespace {

constexpr UINT32 kWhiteScreenBytes = 320 * 240 * 2;

void Send(UINT32 main, UINT8 sub, const void* data, UINT32 size, int line) {
  PublishMessage message;
  message.setMainEvent(main);
  message.setSubEvent(sub);
  message.setData(static_cast<const UINT8*>(data), size);
  if (NU_Send_To_Queue(LCDC_GetQueue(), &message, 5, NU_SUSPEND) != NU_SUCCESS) {
    message.deleteData();
    AssertCStub("SerialKeyServer\\src\\PNLcd", line);
  }
}

int Number(const std::u16string& word) { return static_cast<int>(ReadNumber(word, 10)); }

}  // namespace

void CPNLCD::Parser(wstrvector w) {
  if (w.empty()) return;
  if (IsCommand(w, 2, u"wakeup")) {
    if (w[1] == u"lcd" || w[1] == u"tv") {
      WakeupTest(w[1]);
    } else {
      SHELL_PRINT("[Error] : Invaliable parameter.\r\n");
    }
  } else if (IsCommand(w, 2, u"bri")) {
    OnBrightness(Number(w[1]), 30);
  } else if (IsCommand(w, 3, u"bri")) {
    OnBrightness(Number(w[1]), Number(w[2]));
  } else if (IsCommand(w, 2, u"brc")) {
    const int level = Number(w[1]);
    if (level >= 0 && level <= 6) CLCD::SetBrightness(level, false);  // the pump's range
  } else if (IsCommand(w, 2, u"lcdtest")) {
    OnLCDTest(static_cast<UINT8>(Number(w[1])));
  } else if (IsCommand(w, 2, u"lcdntime")) {
    setTimeNormal(static_cast<UINT32>(Number(w[1])));
  } else if (IsCommand(w, 2, u"lcddtime")) {
    setTimeDimmed(static_cast<UINT32>(Number(w[1])));
  } else if (w[0] == u"lcd") {
    if (w.size() >= 2 && w[1] == u"dim") Send(LCD_DIM, 0, nullptr, 0, __LINE__);
  } else if (w[0] == u"TA") {
    if (w.size() >= 2) sendTAEvent(static_cast<UINT8>(Number(w[1])));
  } else if (w[0] == u"LCD_INIT") {
    send_LCD_Init_Event();
  }
}

void CPNLCD::OnBrightness(int level, int mA) {
  CBacklightManager::getInstance()->setExceptionState("SERIAL", true);
  const UINT32 high = g_osd_regs->bmpwinadh & 0x7F;  // window 0's high bits: the low byte
  const UINT32 frame = ((high << 16) | g_osd_regs->bmpwin0adl) * 32 + DM320_SDRAM_BASE;
  if (frame + kWhiteScreenBytes <= kSdramEnd) {
    std::memset(U32_TO_PTR(void*, frame), 0xFF, kWhiteScreenBytes);
  }
  SHELL_PRINT("Back light test mode Mode ++ \r\n");
  if (mA == 20) {
    SetBrightness_20mA(level);
  } else if (mA == 30) {
    SetBrightness_30mA(level);
  } else if (mA == -1) {
    SetBrightness_LowCurrent(level);
  } else {
    SHELL_PRINT("undeifned mA. \r\n");
  }
  SHELL_PRINT("Back light test mode Mode -- \r\n");
}

void CPNLCD::OnLCDTest(UINT8 number) {
  Send(IPC_CMD_AP_CONTROL, IPC_SUB_CMD_LCD_TEST, &number, 1, __LINE__);
}

void CPNLCD::setTimeNormal(UINT32 time) {
  Send(LCD_SETTING, LCD_SETTING_NORMAL, &time, sizeof time, __LINE__);
}

void CPNLCD::setTimeDimmed(UINT32 time) {
  Send(LCD_SETTING, LCD_SETTING_DIMMED, &time, sizeof time, __LINE__);
}

void CPNLCD::sendTAEvent(UINT8 state) { Send(IPC_CMD_INFO, IPC_SUB_CMD_TA, &state, 1, __LINE__); }

void CPNLCD::send_LCD_Init_Event() { Send(LCD_INIT, 0, nullptr, 0, __LINE__); }

// The panel's standby and wake-up belong to the LCD controller task, so the cycle asks it for
// them: its off request puts the panel in standby (the TV standby while TV output runs), its
// wake request lights it again. The shell stays in the cycle until the phone is reset.
void CPNLCD::WakeupTest(const std::u16string&) {
  for (UINT32 n = 0;; ++n) {
    Send(LCD_OFF, 0, nullptr, 0, __LINE__);
    SHELL_PRINT("count %d  ===> stadnby \r\n", static_cast<int>(n));
    NU_Sleep(1000);
    Send(LCD_ON, 0, nullptr, 0, __LINE__);
    NU_Sleep(50);
    SHELL_PRINT("wakeup \r\n");
    NU_Sleep(1000);
  }
}

void CPNLCD::PrintCmd() { SHELL_PRINT("\t [========== LCD Node ==========]\r\n"); }
