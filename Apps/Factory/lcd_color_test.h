// The factory display tests (lcd_color_test.cpp), which the LCD control task runs through the
// hook the start-up installs (LCDC_InstallFactoryTest).

#pragma once

#include "base/types.h"

// The factory display test of a code the modem side sent (its LCD test message); run only by
// the LCD control task.
void LCD_Color_Test(UINT8 code);
// Ends the factory camera and camcorder tests' use of their memory: stops a recording, if one
// runs, and waits (a few seconds at most) until its clip is saved, stops the clip's playback
// and turns the test's camera off, and gives the memory back: the preview, the recording's
// record and rings and the playback share SDRAM with the documents viewer's arena, and no
// application owns these tests to end them.
void LCD_Color_Test_EndRecording();
// The test's counting text screen over the main menu, which the window system implements:
// one more digit each step (a line holds 24, the screen ten lines, then it starts empty again),
// and closing it.
void LCD_Color_Test_TextStep();
void LCD_Color_Test_TextClose();
