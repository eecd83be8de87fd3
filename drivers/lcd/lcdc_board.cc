// The LCD control task's calls into its neighbours. Services of subsystems that are not built
// yet go through their stand-ins (pending/): the modem link records what it would send.

#include "drivers/lcd/lcdc_board.h"

#include "base/key.h"
#include "base/platform.h"
#include "base/state.h"
#include "drivers/power/sleep_manager.h"

extern NU_MEMORY_POOL gSYS_MemoryPool;

namespace lcdc_board {

UINT32 ap_active() {
  UINT32 value = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &value, sizeof value);
  return value;
}

void ui_state_lcd(bool on) { TheState = on ? SYSTEM_LCD_ON : SYSTEM_LCD_OFF; }

void sleep_exception(const char* name, bool on) {
  SleepsetExceptionState(const_cast<char*>(name), on ? 1 : 0);
}

// The touch-key lights' state belongs to the touch-key task; until it exists the lights follow
// the last request sent to it.
namespace {
bool led_on = false;
}
bool touchkey_led_on() { return led_on; }

void touchkey_event(UNSIGNED bits) {
  if (bits & 0x00100000) led_on = true;
  if (bits & 0x00200000) led_on = false;
  NU_Set_Events(&ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp, bits, NU_OR);
}

void send_to_modem(const void* message, UINT32 size) { SendMessage(message, size); }

void subscribe(NU_QUEUE*) {
  // The modem link's subscription agent arrives with the modem link; until then nothing from
  // the modem side reaches this queue.
}

void color_test(UINT8) {}

VOID* system_memory(UNSIGNED bytes) {
  VOID* p = nullptr;
  const STATUS s = NU_Allocate_Memory(&gSYS_MemoryPool, &p, bytes, NU_NO_SUSPEND);
  if (s != NU_SUCCESS) ERC_System_Error(s);
  return p;
}

}  // namespace lcdc_board
