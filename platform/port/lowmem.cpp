#include "platform/port/lowmem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/port/addr.h"

namespace port {

namespace {
constexpr size_t kGuard = 4096;
const void* g_main_stack = nullptr;
std::atomic<StackQuery> g_stack_query{nullptr};

size_t round_to_page(size_t n) { return (n + 4095) & ~size_t{4095}; }
}  // namespace

[[noreturn]] void pointer_above_4g(const volatile void* p, const char* file, int line) {
  std::fprintf(stderr, "PTR_TO_U32: pointer %p does not fit in 32 bits (%s:%d)\n",
               const_cast<const void*>(p), file, line);
  std::abort();
}

void* map_low_stack(size_t bytes) {
  const size_t total = round_to_page(bytes) + kGuard;
  void* m = mmap(nullptr, total, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT | MAP_STACK | MAP_NORESERVE, -1, 0);
  if (m == MAP_FAILED) {
    std::perror("map_low_stack");
    std::abort();
  }
  mprotect(m, kGuard, PROT_NONE);  // an overflow faults instead of corrupting a neighbour
  return static_cast<char*>(m) + kGuard;
}

void unmap_low_stack(void* base, size_t bytes) {
  munmap(static_cast<char*>(base) - kGuard, round_to_page(bytes) + kGuard);
}

LowThread::LowThread(size_t stack_bytes, std::function<void()> body, const char* name)
    : body_(std::move(body)), stack_bytes_(round_to_page(stack_bytes < 65536 ? 65536 : stack_bytes)) {
  stack_ = map_low_stack(stack_bytes_);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // glibc places the thread descriptor and TLS at the top of a caller-supplied stack, so
  // thread_local data is low too.
  pthread_attr_setstack(&attr, stack_, stack_bytes_);
  const int rc = pthread_create(&thread_, &attr, &LowThread::trampoline, this);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "LowThread: pthread_create failed (%d)\n", rc);
    std::abort();
  }
  joinable_ = true;
  if (name) {
    char shortname[16];
    std::snprintf(shortname, sizeof shortname, "%s", name);
    pthread_setname_np(thread_, shortname);
  }
}

LowThread::~LowThread() {
  if (joinable_) join();
}

void LowThread::join() {
  if (!joinable_) return;
  pthread_join(thread_, nullptr);
  joinable_ = false;
  unmap_low_stack(stack_, stack_bytes_);
  stack_ = nullptr;
}

void* LowThread::trampoline(void* self) {
  static_cast<LowThread*>(self)->body_();
  return nullptr;
}

void set_stack_query(StackQuery query) { g_stack_query = query; }

bool running_stack(uintptr_t* low, uintptr_t* high) {
  if (g_stack_query && g_stack_query(low, high)) return true;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
  void* base = nullptr;
  size_t size = 0;
  pthread_attr_getstack(&attr, &base, &size);
  pthread_attr_destroy(&attr);
  if (base == nullptr) return false;
  *low = reinterpret_cast<uintptr_t>(base);
  *high = *low + size;
  return true;
}

const void* main_stack_address() { return g_main_stack; }
void note_main_stack(const void* p) { g_main_stack = p; }

}  // namespace port
