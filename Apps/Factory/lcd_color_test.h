// The factory display tests (lcd_color_test.cpp), which the LCD control task runs through the
// hook the start-up installs (LCDC_InstallFactoryTest).

#pragma once

#include "base/types.h"

// The factory display test of a code the modem side sent (its LCD test message); run only by
// the LCD control task.
void LCD_Color_Test(UINT8 code);
// Makes what the steps and the ends of the tests share (start-up, before the LCD control task
// runs).
void LCD_Color_Test_Create();
// Ends the factory camera and camcorder tests' use of their memory, after the step under way:
// stops a recording, if one runs, and waits until its clip is saved, stops the clip's playback
// and turns the test's camera off, and gives the memory back: the preview, the recording's
// record and rings and the playback share SDRAM with the applications' areas and the documents
// viewer's arena, and no application owns these tests to end them.
void LCD_Color_Test_EndRecording();
// The same, for an application about to start whose areas are `holders`, when they share the
// tests' memory.
void LCD_Color_Test_GiveWay(UINT32 holders);
// The test's counting text screen over the main menu, which the window system implements:
// one more digit each step (a line holds 24, the screen ten lines, then it starts empty again),
// and closing it.
void LCD_Color_Test_TextStep();
void LCD_Color_Test_TextClose();
