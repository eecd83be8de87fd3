// Stand-in: the LCD control task's queue without the task. Replaced by the LCD control task
// (drivers/lcd).

#include "pending/lcdc.h"

#include <cstring>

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
