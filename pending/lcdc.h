// Stand-in for the LCD control task's queue "LCDCQ" (drivers/lcd). The LCD control task work
// replaces this header and lcdc.cpp; until then the queue exists on its own, so that what is
// posted to it can be read back.

#pragma once

#include "platform/nucleus/nucleus.h"

inline constexpr UNSIGNED LCD_INIT = 36;  // re-initialise the panel

// "LCDCQ": 100 words, variable-size messages of at most 6 words, FIFO. Created on first use.
NU_QUEUE* LCDC_GetQueue();
