#include "platform/nucleus/testing/kernel_test.h"

#include <cstdio>
#include <cstdlib>

#include "platform/arm926/cpu.h"
#include "platform/nucleus/testing/after_each_machine.h"

namespace nucleus::testing {

namespace {

uint32_t g_pending = 0;
sim::EventId g_tick_event = 0;

void update_line() { arm926::cpu_lines().set_irq(g_pending != 0); }

// The tick source: raised every millisecond on the dot.
void tick(sim::Nanos at) {
  raise_interrupt(kTickSource);
  const sim::Nanos next = at + sim::kMilli;
  g_tick_event = sim::events().schedule_at(next, [next] { tick(next); });
}

void serve_irq() {
  while (g_pending) {
    const INT source = __builtin_ctz(g_pending);
    g_pending &= ~(1u << source);
    update_line();
    TCT_Interrupt_Context_Save(source);
    if (source == kTickSource)
      TMT_Timer_Interrupt(source);
    else
      TCC_Dispatch_LISR(source);
    TCT_Interrupt_Context_Restore();
  }
}

void unexpected_exception() {
  std::fprintf(stderr, "kernel_test: unexpected exception (mode 0x%X)\n", arm926::mode());
  std::abort();
}

void fiq_unused() {}

std::vector<std::function<void()>>& after_each_machine() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

void install_test_vectors() {
  const arm926::VectorHandler handlers[8] = {
      &unexpected_exception,   // reset
      &unexpected_exception,   // undefined instruction
      &TCT_Software_Interrupt,
      &TCT_Prefetch_Abort,
      &TCT_Data_Abort,
      &unexpected_exception,   // reserved
      &serve_irq,
      &fiq_unused,
  };
  arm926::install_vector_table(handlers);
}

}  // namespace

void AfterEachMachine(std::function<void()> hook) { after_each_machine().push_back(std::move(hook)); }

void raise_interrupt(INT source) {
  if (source < 0 || source >= kTestSources) {
    ADD_FAILURE() << "raise_interrupt: no test source " << source;
    return;
  }
  g_pending |= 1u << source;
  update_line();
}

void KernelTest::TearDown() {
  machine::shutdown();
  g_pending = 0;
  g_tick_event = 0;
  slots_.clear();
  // What other layers kept for this machine goes with it.
  for (const auto& hook : after_each_machine()) hook();
}

void KernelTest::Boot(std::function<void()> init, machine::Config config) {
  g_pending = 0;
  install_test_vectors();
  machine::start(config, std::move(init));
  g_tick_event = sim::events().schedule_at(sim::kMilli, [] { tick(sim::kMilli); });
}

void KernelTest::RunInTask(std::function<void()> body, OPTION priority, sim::Nanos limit) {
  Boot([this, body = std::move(body), priority] {
    Spawn("TEST", priority, [body] {
      body();
      machine::request_stop();
    });
  });
  if (machine::run_until(limit) != machine::Stop::kStopRequested)
    ADD_FAILURE() << "the test task was still running after " << limit / sim::kMilli << " ms";
}

VOID KernelTest::Trampoline(UNSIGNED, VOID* argv) { static_cast<Slot*>(argv)->body(); }

NU_TASK* KernelTest::Spawn(const char* name, OPTION priority, std::function<void()> body,
                           OPTION preempt, UNSIGNED time_slice, OPTION auto_start) {
  auto slot = std::make_unique<Slot>();
  slot->stack.resize(4096);
  slot->body = std::move(body);
  Slot* s = slot.get();
  slots_.push_back(std::move(slot));
  const STATUS status =
      NU_Create_Task(&s->task, const_cast<CHAR*>(name), &Trampoline, 0, s, s->stack.data(),
                     static_cast<UNSIGNED>(s->stack.size()), priority, time_slice, preempt,
                     auto_start);
  EXPECT_EQ(status, NU_SUCCESS) << "creating task " << name;
  return &s->task;
}

}  // namespace nucleus::testing
