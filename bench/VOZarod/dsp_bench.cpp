// What the DSP's host port and the short-sound player cost the host, each measured in one run
// beside the register bus's own cost, its anchor:
//
//   BM_HostPort   us_bus_access     one register-bus access (HPIB_CTRL read), host µs
//                 us_round_trip     one mailbox command and its reply (MAF echo), host µs
//                 us_download       the largest image (g_pDSPCode_H264SBR) downloaded, host µs
//   BM_Clicks     cpu_per_sim_s     host CPU seconds per simulated second of key clicks
//                                   (one click every 50 ms: 16,000 fast interrupts a second)

#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>
#include <memory>
#include <new>

#include <benchmark/benchmark.h>

#include "bench_machine.h"

#include "VOZarod/PcmPlayer/pcm_player.h"
#include "NUCLEUS/plus_specific/board_port.h"
#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/DspAlgs/hdi.h"
#include "VOZarod/DspAlgs/maf.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"
#include "base/platform.h"
#include "Startup/startup.h"
#include "drivers/GIO/gio.h"
#include "drivers/I2C/i2c.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/UTIL/interrupt.h"
#include "base/semaphore.h"
#include "drivers/audio/audio_manager.h"
#include "platform/arm926/cpu.h"
#include "platform/board/ak2443.h"
#include "platform/board/arm_audio_port.h"
#include "platform/board/audio_out.h"
#include "platform/board/two_wire.h"
#include "platform/dm340/chip.h"
#include "platform/dm340/hpi.h"
#include "platform/dm340/mcbsp.h"
#include "platform/dsp/dsp.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/sdram.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

// The chip with the host port, the DSP and the short-sound port, and the codec behind it.
struct Board {
  Board() {
    dm340::sdram_map();
    chip.attach();
    hpi.attach();
    mcbsp.attach();
    bus.add(&codec);
    codec.connect(board::Ak2443::Input::kPcm, &wire);
  }
  ~Board() {
    mcbsp.detach();
    hpi.detach();
    chip.detach();
  }
  dm340::Chip chip{sim::events(), arm926::cpu_lines()};
  dm340::Hpi hpi{chip.intc};
  dsp::Dsp dsp{sim::events(), hpi};
  dm340::ArmMcBsp mcbsp{sim::events(), chip.intc};
  board::TwoWireBus bus{chip.gpio, board::Ak2443::kScl, board::Ak2443::kSda, 1};
  board::Ak2443 codec{chip.gpio};
  board::ArmAudioPort wire{mcbsp};
};

// Boots the board port's interrupt layer and runs `body` as a task.
void RunMachine(std::function<void()> body) {
  benchmachine::Run(std::move(body), {.stack = 32768});
}

void DspLisr(INT) { HDI_isr(); }

void BM_HostPort(benchmark::State& state) {
  constexpr int kAccesses = 200000, kTrips = 2000;
  double bus_us = 0, trip_us = 0, download_us = 0;
  for (auto _ : state) {
    Board b;
    RunMachine([&] {
      DM320_Interrupt_RegisterLISR(eDM320_Interrupt_IMGBUF, DspLisr);
      HDI_init();
      auto t0 = Clock::now();
      UINT16 sum = 0;
      for (int i = 0; i < kAccesses; ++i) sum = static_cast<UINT16>(sum + dspc->hpib_ctrl);
      benchmark::DoNotOptimize(sum);
      bus_us = Since(t0) / kAccesses;
      t0 = Clock::now();
      const INT32 loaded = HDI_loadDSPCode(g_pDSPCode_H264SBR);
      download_us = Since(t0);
      if (loaded != 0) state.SkipWithError("the download failed");
      t0 = Clock::now();
      for (int i = 0; i < kTrips; ++i) MAF_Echo();
      trip_us = Since(t0) / kTrips;
    });
  }
  state.counters["us_bus_access"] = bus_us;
  state.counters["us_round_trip"] = trip_us;
  state.counters["us_download"] = download_us;
}
BENCHMARK(BM_HostPort)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Clicks(benchmark::State& state) {
  constexpr int kClicks = 40;  // two simulated seconds
  std::vector<UINT8> wave(1004, 0);
  std::memcpy(wave.data(), "RIFF", 4);
  wave[4] = static_cast<UINT8>((1004 - 8) & 0xFF);
  wave[5] = static_cast<UINT8>((1004 - 8) >> 8);
  std::memcpy(wave.data() + 36, "data", 4);
  wave[40] = static_cast<UINT8>(960 & 0xFF);
  wave[41] = static_cast<UINT8>(960 >> 8);
  for (size_t i = 44; i < wave.size(); ++i) wave[i] = static_cast<UINT8>(i * 37);
  double cpu_per_sim_s = 0;
  for (auto _ : state) {
    Board b;
    std::unique_ptr<board::AudioOut> out;
    RunMachine([&] {
      bSemaInited = FALSE;
      Semaphore_Init();
      DM320_GIO_Init();
      DM320_I2C_Init(eDM320_I2C_SPEED_400KHZ);
      TheAudioManager.Init();
      out = std::make_unique<board::AudioOut>(sim::events(), b.chip.gpio, b.codec);
      gMcBSP = tHISRInfo{};
      NU_EVENT_GROUP* g = &GetSysInfoPtr(T_PCM_PLAYER)->evGrp;
      *g = NU_EVENT_GROUP{};
      NU_Create_Event_Group(g, const_cast<CHAR*>("T_PCM_PL"));
      InitPCM();
      const std::clock_t c0 = std::clock();
      const sim::Nanos s0 = sim::events().now();
      for (int i = 0; i < kClicks; ++i) {
        PlayWaveFile(wave.data());
        NU_Sleep(45);
        StopWaveFile();
      }
      const double cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
      cpu_per_sim_s = cpu / (double(sim::events().now() - s0) / sim::kSecond);
    });
    out.reset();
  }
  state.counters["cpu_per_sim_s"] = cpu_per_sim_s;
}
BENCHMARK(BM_Clicks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
