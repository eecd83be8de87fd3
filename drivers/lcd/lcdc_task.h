// The LCD control task "T_LCDC": decides when the panel and its backlight are on, dimmed or off.
// Everything else asks it through its queue "LCDCQ" with LCD_Msg codes.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

enum LCD_Msg : UINT32 {
  LCD_ON = 20,
  LCD_DIM = 21,
  LCD_OFF = 22,
  LCD_TOUCH_SWEEP = 23,
  LCD_TOUCH_CLICK = 24,
  LCD_TOUCH_LONG_PRESS_N_HOLD = 25,
  LCD_TOUCH_LONG_PRESS_RELEASE = 26,
  LCD_TOUCH_SWEEP_N_HOLD = 27,
  LCD_TOUCH_SWEEP_RELEASE = 28,
  LCD_EXCEPTION = 29,
  LCD_EXCEPTION_ON = 30,
  LCD_EXCEPTION_OFF = 31,
  LCD_SETTING = 32,
  LCD_SETTING_NORMAL = 33,
  LCD_SETTING_DIMMED = 34,
  LCD_EXT_EVENT = 35,
  LCD_INIT = 36,
};

VOID LCDC_Task(UNSIGNED argc, VOID* argv);
NU_QUEUE* LCDC_GetQueue();  // "LCDCQ", which exists once the task has started

// The panel state: LCD_ON, LCD_DIM or LCD_OFF (at load). Only the task changes it (tests stand
// in for the task); others read it without a lock through these two.
extern UINT16 LcdStatus;
bool Is_lcd_off();
UINT16 Is_lcd_stats();
void setBacklightTime(UINT32 normal, UINT32 dimmed);
UINT32 getBacklightNormalTime();  // ms
UINT32 getBacklightDimmedTime();  // ms
void reset_normal_backlight_ctl_timer();
void disable_backlight_ctl_timer();

// The factory display test this task runs for a code the modem side sent (its LCD test
// message), installed by the start-up; without one the message is dropped.
void LCDC_InstallFactoryTest(void (*test)(UINT8 code));
void sendLcdEvent(UINT32 code);
