// Low memory for the address model: thread stacks below 4 GB and threads that run on them.
//
// The C heap needs no API: the port's start-up object confines malloc and new to the program
// break before anything allocates (startup.cpp), which lies just above the low-linked image.

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <pthread.h>

#include "platform/port/addr.h"

namespace port {

// Maps a stack of at least `bytes` below 2 GB (MAP_32BIT), with a guard page under it.
// Returns the lowest usable address; aborts when the host refuses (no stack, no firmware).
void* map_low_stack(size_t bytes);
void unmap_low_stack(void* base, size_t bytes);

// A host thread whose stack, thread-local storage and thread descriptor all lie below 4 GB.
// The kernel's machine thread (whose contexts run on stacks of their own from
// map_low_stack), test bodies and benchmarks run on one.
class LowThread {
 public:
  LowThread(size_t stack_bytes, std::function<void()> body, const char* name = nullptr);
  ~LowThread();  // joins if still joinable
  LowThread(const LowThread&) = delete;
  LowThread& operator=(const LowThread&) = delete;

  void join();
  bool joinable() const { return joinable_; }
  pthread_t handle() const { return thread_; }

 private:
  static void* trampoline(void* self);

  std::function<void()> body_;
  void* stack_ = nullptr;
  size_t stack_bytes_ = 0;
  pthread_t thread_{};
  bool joinable_ = false;
};

// running_stack() is declared with the address model (addr.h): the firmware's pointer checks
// ask it.
// The kernel answers for its contexts, which share one host thread: its query returns false
// when the caller is not in one of them.
using StackQuery = bool (*)(uintptr_t* low, uintptr_t* high);
void set_stack_query(StackQuery query);

// An address on the process's original main-thread stack, which the kernel maps high; tests
// use it to prove that such a pointer never crosses into a 32-bit field.
const void* main_stack_address();
void note_main_stack(const void* p);

}  // namespace port

namespace port {
// The paged memory window's range, reserved (no access) at start-up for the MMU model.
inline constexpr uint32_t kPagedWindowBase = 0x50000000;
inline constexpr uint32_t kPagedWindowSize = 0x02C00000;
}  // namespace port
