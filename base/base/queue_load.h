// What a kernel queue holds at one moment, read in one call: its messages, its free words, and
// the tasks suspended on it (its reader waiting on it empty, or senders waiting for room).

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

struct QueueLoad {
  UNSIGNED messages = 0;
  UNSIGNED available = 0;
  UNSIGNED tasksWaiting = 0;
};

// All 0 for no queue, or one the kernel does not know.
inline QueueLoad LoadOf(NU_QUEUE* queue) {
  QueueLoad load;
  if (queue == nullptr) return load;
  CHAR name[9];
  VOID* start = nullptr;
  UNSIGNED size = 0, messageSize = 0;
  OPTION type = 0, suspend = 0;
  NU_TASK* first = nullptr;
  if (NU_Queue_Information(queue, name, &start, &size, &load.available, &load.messages, &type,
                           &messageSize, &suspend, &load.tasksWaiting, &first) != NU_SUCCESS) {
    return QueueLoad{};
  }
  return load;
}

// The queue's one reader waits on it, empty: everything posted to it has been taken.
inline bool ReaderIdle(const QueueLoad& load) { return load.messages == 0 && load.tasksWaiting == 1; }
