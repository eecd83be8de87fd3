// What playing AAC and Ogg Vorbis costs the host, beside ffmpeg decoding the same file in the
// same run:
//
//   BM_AacPlay / BM_OggPlay
//                  cpu_play_s     host CPU seconds to play a ten-minute 128 kbit/s stereo ADTS
//                                 (or Ogg Vorbis) file from start to the end of decoding: the
//                                 engine's two tasks, the codec manager, the DSP stand-in's
//                                 decoder and the codec rendering its outputs (simulated fast
//                                 time)
//                  cpu_ffmpeg_s   host CPU seconds of ffmpeg -threads 1 decoding it to nothing
//                  ratio          the two's ratio (goal: 2 or less)
//
// The engine's tasks can be created once a process: run the two one at a time
// (--benchmark_filter=BM_AacPlay, then --benchmark_filter=BM_OggPlay).

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_machine.h"

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "NUCLEUS/plus_specific/board_port.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "base/gc_engine.h"
#include "VOZarod/src/media_buffers.h"
#include "base/panic.h"
#include "base/platform.h"
#include "Startup/startup.h"
#include "base/state.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/power/power_manager.h"
#include "platform/arm926/cpu.h"
#include "platform/board/ak2443.h"
#include "platform/board/audio_out.h"
#include "platform/board/two_wire.h"
#include "platform/dm340/chip.h"
#include "platform/dm340/hpi.h"
#include "platform/dsp/dsp.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/sdram.h"
#include "support/paged_memory.h"

namespace {

namespace machine = nucleus::machine;

using Board = benchmachine::MediaBoard;

class Quiet : public MUInterface {
 public:
  void MUI_DisplayS2V() override {}
  void MUI_SendCurrentTime(UINT32) override {}
  void MUI_SendPlayStart() override {}
  void MUI_SendDecodeDone() override { done = true; }
  void MUI_SendPauseAck() override {}
  void MUI_SendResumeAck() override {}
  void MUI_SendFastMoveAck() override {}
  void MUI_SendFastResumeAck() override {}
  void MUI_SetError(UINT8) override { done = true; }
  bool done = false;
};

// Boots the engines beneath the music player and runs `body` as a task.
void RunMachine(std::function<void()> body) {
  benchmachine::Run(std::move(body), {.engines = true, .limit = 7200 * sim::kSecond});
}

double ChildCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Play(benchmark::State& state, const std::string& name, const std::string& codec) {
  char tmpl[] = "/tmp/music_aac_ogg_bench.XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string file = dir + "/" + name;
  if (std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"aevalsrc=0.3*sin(2*PI*(220+55*floor(t))*t)|"
                   "0.3*sin(2*PI*(330+33*floor(t))*t):s=44100:d=600\" " + codec + " -b:a 128k '" +
                   file + "'")
                      .c_str()) != 0) {
    state.SkipWithError("ffmpeg could not make the file");
    return;
  }
  std::ifstream f(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  double play = 0, ffmpeg = 0;
  for (auto _ : state) {
    Board b;
    Quiet ui;
    RunMachine([&] {
      board::AudioOut out(sim::events(), b.chip.gpio, b.codec);
      InitMusicEngine();
      ThePlatform.CreateTask(T_MPEBUFFER, 1);
      ThePlatform.CreateTask(T_MUSICENGINE, 1);
      NU_Sleep(5);
      CMPEBFileTool::SetMemoryFile(bytes.data(), static_cast<UINT32>(bytes.size()));
      MEI_GetFileInfo(u"/a/ten", 0, TRUE, GENERAL);
      const std::clock_t c0 = std::clock();
      MEI_StartPlay(u"/a/ten", &ui, 0);
      while (!ui.done) NU_Sleep(1000);
      play = double(std::clock() - c0) / CLOCKS_PER_SEC;
      MEI_StopPlay();
      CMPEBFileTool::SetMemoryFile(nullptr, 0);
    });
    const double c0 = ChildCpu();
    if (std::system(("ffmpeg -nostdin -loglevel error -threads 1 -i '" + file + "' -f null -").c_str()) != 0) {
      state.SkipWithError("ffmpeg could not decode the file");
    }
    ffmpeg = ChildCpu() - c0;
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  state.counters["cpu_play_s"] = play;
  state.counters["cpu_ffmpeg_s"] = ffmpeg;
  state.counters["ratio"] = ffmpeg > 0 ? play / ffmpeg : 0;
}
void BM_AacPlay(benchmark::State& state) { Play(state, "ten.aac", "-c:a aac -f adts"); }
void BM_OggPlay(benchmark::State& state) { Play(state, "ten.ogg", "-c:a libvorbis"); }
BENCHMARK(BM_AacPlay)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OggPlay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
