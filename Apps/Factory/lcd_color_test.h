// The factory display tests (lcd_color_test.cpp), which the LCD control task runs through the
// hook the start-up installs (LCDC_InstallFactoryTest).

#pragma once

#include "base/types.h"

// The factory display test of a code the modem side sent (its LCD test message); run only by
// the LCD control task.
void LCD_Color_Test(UINT8 code);
// Stops the factory camcorder test's recording, if one runs, and waits (a few seconds at most)
// until its clip is saved: the recording's record and rings share SDRAM with the documents
// viewer's arena, and no application owns this recording to end it.
void LCD_Color_Test_EndRecording();
// The test's counting text screen over the main menu, which the window system implements:
// one more digit each step (a line holds 24, the screen ten lines, then it starts empty again),
// and closing it.
void LCD_Color_Test_TextStep();
void LCD_Color_Test_TextClose();
