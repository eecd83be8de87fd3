// The runtime library's hooks on this board: output, time, system calls, heap and stack.

#include "base/Retargeting/retarget.h"

#include "base/DBGUTL/dbg_port.h"
#include "base/Settings/sys_time.h"
#include "base/dm340_regs.h"
#include "base/register_save.h"
#include "platform/dm340/bus.h"
#include "platform/nucleus/nucleus.h"

namespace {

// The 5 MB heap region of the memory map.
constexpr UINT32 kHeapBase = 0x04300000;
constexpr UINT32 kHeapLimit = 0x04800000;

UNSIGNED g_clock_start = 0;

}  // namespace

// All library stream output reaches the UART, and never the message history.
void sendchar(int ch) {
  if (bUartInitialized) SDC_Put_Char(static_cast<UINT8>(ch & 0xFF), &NuSerialPort);
}

int Retargeting::fputc(int ch, std::FILE*) {
  sendchar(ch);
  return ch;
}

time_t Retargeting::time(time_t* result) {
  const time_t now = TheSystemTime.getCurrentTime();
  if (result != nullptr) *result = now;
  return now;
}

void _clock_init() { g_clock_start = NU_Retrieve_Clock(); }

clock_t Retargeting::clock() {
  return static_cast<clock_t>((NU_Retrieve_Clock() - g_clock_start) / 1000);
}

int _sys_open(const char*, int) { return -1; }
int _sys_close(int) { return -1; }
int _sys_read(int, unsigned char*, unsigned, int) { return -1; }
int _sys_write(int, const unsigned char*, unsigned, int) { return -1; }
int _sys_ensure(int) { return 0; }
long _sys_flen(int) { return -1; }
int _sys_seek(int, long) { return -1; }
int _sys_istty(int) { return -1; }

// Nothing may end the firmware: the phone is reset from outside.
void _sys_exit(int) {
  for (;;) (void)REG16(INTC_IRQ0).read();
}

void __rt_raise(int, int) {}
void __ARM_get_argv(void*) {}

__initial_stackheap __user_initial_stackheap() {
  __initial_stackheap r;
  r.heap_base = kHeapBase;
  r.heap_limit = kHeapLimit;
  r.stack_base = PTR_TO_U32(INT_System_Stack + INT_SYSTEM_STACK_SIZE);
  r.stack_limit = PTR_TO_U32(INT_System_Stack);
  return r;
}
