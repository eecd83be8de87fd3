// Stand-in: the LCD control task's queue, and a task that only switches the touch keys on and
// takes what is posted. Replaced by the LCD control task (drivers/lcd).

#include "pending/lcdc.h"

#include <cstring>

#include "base/platform.h"
#include "base/task_entries.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "pending/pending.h"

namespace {
bool g_lcd_off = false;
}  // namespace

bool Is_lcd_off() { return g_lcd_off; }

namespace pending {
void set_lcd_off(bool off) { g_lcd_off = off; }
}  // namespace pending

NU_QUEUE* LCDC_GetQueue() {
  static NU_QUEUE queue;
  static UNSIGNED storage[100];
  CHAR name[NU_MAX_NAME + 1];
  VOID* start;
  UNSIGNED size, available, messages, message_size, waiting;
  OPTION type, suspend;
  NU_TASK* first;
  // Created on first use, and again after a restart of the kernel forgot it.
  if (NU_Queue_Information(&queue, name, &start, &size, &available, &messages, &type,
                           &message_size, &suspend, &waiting, &first) != NU_SUCCESS) {
    std::memset(&queue, 0, sizeof queue);
    NU_Create_Queue(&queue, const_cast<CHAR*>("LCDCQ"), storage, 100, NU_VARIABLE_SIZE, 6,
                    NU_FIFO);
  }
  return &queue;
}

// The real task lights the panel when asked and switches the touch keys on with it. Here the
// panel is on from power-on, so the keys are switched on at once; the queue is then emptied as
// messages come, so that nobody posting to it ever waits for room.
VOID LCDC_Task(UNSIGNED, VOID*) {
  PendingLog("LCDC_Task");
  NU_Set_Events(&ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp,
                EV_TOUCHKEY_ENABLE | EV_TOUCHKEY_LED_ALL_ON, NU_OR);
  for (;;) {
    UNSIGNED words[6];
    UNSIGNED size = 0;
    NU_Receive_From_Queue(LCDC_GetQueue(), words, 6, &size, NU_SUSPEND);
  }
}
