// What windows and drivers told the panel: the requests the LCD control task's queue ("LCDCQ")
// holds, oldest first, as their first words (LCD_ON, LCD_OFF, ...). Reading empties the queue,
// so each call gives what came since the last.

#pragma once

#include <vector>

#include "drivers/lcd/lcdc_task.h"

namespace testsupport {

inline std::vector<UNSIGNED> LcdRequests() {
  std::vector<UNSIGNED> codes;
  UNSIGNED words[6], size = 0;
  while (NU_Receive_From_Queue(LCDC_GetQueue(), words, 6, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
    codes.push_back(words[0]);
  }
  return codes;
}

}  // namespace testsupport
