// What the LCD control task asks of its neighbours: the key store, the UI state, the sleep
// exceptions, the touch-key task, the modem link and the factory test. Kept in one place so the
// task reads as its own rules.

#pragma once

#include "base/types.h"
#include "pending/msgrouter.h"
#include "platform/nucleus/nucleus.h"

namespace lcdc_board {
UINT32 ap_active();                             // the key "DATA_AP_ACTIVE"
void ui_state_lcd(bool on);                     // SYSTEM_LCD_ON / SYSTEM_LCD_OFF
void sleep_exception(const char* name, bool on);
bool touchkey_led_on();
void touchkey_event(UNSIGNED bits);             // to the event group of "T_TOUCHKEY"
void send_to_modem(const void* message, UINT32 size);
void subscribe(NU_QUEUE* queue);                // the eight modem-side categories
void color_test(UINT8 code);
VOID* system_memory(UNSIGNED bytes);            // from "SYS_MEM"
}  // namespace lcdc_board
