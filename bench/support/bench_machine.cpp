#include "bench_machine.h"

#include <new>
#include <vector>

#include "NUCLEUS/plus_specific/board_port.h"
#include "base/gc_engine.h"
#include "VOZarod/src/media_buffers.h"
#include "base/panic.h"
#include "base/platform.h"
#include "Startup/startup.h"
#include "base/state.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/power/power_manager.h"
#include "platform/arm926/cpu.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/sdram.h"
#include "support/paged_memory.h"

namespace benchmachine {
namespace {

namespace machine = nucleus::machine;

NU_TASK g_task;
std::vector<UINT8> g_stack;
std::function<void()> g_body;
Boot g_boot;

void Entry(UNSIGNED, VOID*) {
  g_body();
  machine::request_stop();
}

}  // namespace

void Run(std::function<void()> body, const Boot& boot) {
  g_body = std::move(body);
  g_boot = boot;
  g_stack.assign(boot.stack, 0);
  machine::start({}, [] {
    INT_System_Initialize();
    INT_Interrupts_Initialize();
    INT_Timer_Initialize();
    ThePanic.m_PanicMode = TRUE;
    SystemMemory_Init();
    if (g_boot.engines) {
      TheGCEngine.Create();
      testsupport::PagedMemoryUp();
    }
    ThePlatform.~CPlat();
    new (&ThePlatform) CPlat();
    InstallTaskTable();  // the start-up's, as the phone installs it
    ThePlatform.Create();
    if (g_boot.engines) {
      TheState.Init();
      InitPowerMode();
      Allocate_memory_pool();
      dsplock_init();
    }
    if (g_boot.more) g_boot.more();
    g_task = NU_TASK{};
    NU_Create_Task(&g_task, const_cast<CHAR*>("BENCH"), Entry, 0, nullptr, g_stack.data(),
                   static_cast<UNSIGNED>(g_stack.size()), 10, 0, NU_PREEMPT, NU_START);
  });
  machine::run_until(g_boot.limit);
  machine::shutdown();
  g_body = nullptr;
}

MediaBoard::MediaBoard() {
  dm340::sdram_map();
  chip.attach();
  hpi.attach();
  bus.add(&codec);
  codec.connect(board::Ak2443::Input::kDsp, &dsp.audio_port());
}

MediaBoard::~MediaBoard() {
  hpi.detach();
  chip.detach();
}

}  // namespace benchmachine
