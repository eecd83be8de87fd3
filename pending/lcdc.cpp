// Stand-in: the LCD control task's queue without the task. Replaced by the LCD control task
// (drivers/lcd).

#include "pending/lcdc.h"

NU_QUEUE* LCDC_GetQueue() {
  static NU_QUEUE queue{};
  static UNSIGNED storage[100];
  if (queue.qu_id != QU_QUEUE_ID) {
    NU_Create_Queue(&queue, const_cast<CHAR*>("LCDCQ"), storage, 100, NU_VARIABLE_SIZE, 6,
                    NU_FIFO);
  }
  return &queue;
}
