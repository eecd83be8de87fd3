// Controls of the one-task kernel the platform-base tests use until the kernel stand-in is in
// the tree. Nothing ever waits: a semaphore that is not free answers at once (unavailable, or
// time-out after moving the clock by the time-out), and a wait without limit aborts the test.

#pragma once

#include "platform/nucleus/nucleus.h"

namespace prekernel {

NU_TASK* main_task();                 // the task the test body runs as
void set_current_task(NU_TASK* task); // pretend another task is running (null: no task)
void advance_clock(UNSIGNED ticks);
INT interrupt_level();

}  // namespace prekernel
