// What the toolchain's runtime library needs from this board: character output to the debug
// UART, the calendar time and the clock, file-level system calls (there are none: the file
// system is used directly), heap and stack placement, and locks that make the library safe for
// several tasks.
//
// On the phone the runtime library calls these by name. On this host the runtime is the C
// library of the machine, which has its own fputc, time and clock for the whole process
// (phonesim included), so the hooks keep their names inside the namespace `Retargeting` and
// the firmware's own hooks that the host library does not have are plain functions.

#pragma once

#include <cstdio>
#include <ctime>

#include "base/types.h"

namespace Retargeting {

int fputc(int ch, std::FILE* f);  // the low 8 bits to the debug UART; returns ch
time_t time(time_t* result);      // from the system time service
clock_t clock();                  // kernel ticks since _clock_init, divided by 1000

}  // namespace Retargeting

void sendchar(int ch);
void _clock_init();

// File-level system calls: the library has no files of its own.
extern "C" {
int _sys_open(const char* name, int openmode);
int _sys_close(int fh);
int _sys_read(int fh, unsigned char* buf, unsigned len, int mode);
int _sys_write(int fh, const unsigned char* buf, unsigned len, int mode);
int _sys_ensure(int fh);
long _sys_flen(int fh);
int _sys_seek(int fh, long pos);
int _sys_istty(int fh);
void _sys_exit(int code);
void __rt_raise(int signal, int type);
void __ARM_get_argv(void* argv_buffer);
}

// Where the library's heap and its start-up stack are.
struct __initial_stackheap {
  UINT32 heap_base;
  UINT32 stack_base;
  UINT32 heap_limit;
  UINT32 stack_limit;
};
__initial_stackheap __user_initial_stackheap();

// The library's locks: a table of ten lock words guarded by the semaphore "RVCT". The library
// hands each lock a place to keep its word's address.
typedef UINT32* mutex;
int _mutex_initialize(mutex* m);
void _mutex_acquire(mutex* m);
void _mutex_release(mutex* m);
void InitMutex();
