// The play the music benchmarks time: a ten-minute two-tone file made by ffmpeg, played from
// memory through the music engine's two tasks, the codec manager, the DSP stand-in's decoder and
// the codec in simulated fast time, beside ffmpeg -threads 1 decoding the same file to nothing.

#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_machine.h"

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "base/platform.h"
#include "platform/board/audio_out.h"
#include "platform/nucleus/nucleus.h"

namespace musicbench {

using Board = benchmachine::MediaBoard;

// The player's side of the engine, silent: it notes the end, an error and the last time.
class Quiet : public MUInterface {
 public:
  void MUI_DisplayS2V() override {}
  void MUI_SendPlayStart() override {}
  void MUI_SendDecodeDone() override { done = true; }
  void MUI_SendCurrentTime(UINT32 t) override { last_time = t; }
  void MUI_SendPauseAck() override {}
  void MUI_SendResumeAck() override {}
  void MUI_SendFastMoveAck() override {}
  void MUI_SendFastResumeAck() override {}
  void MUI_SetError(UINT8) override { done = failed = true; }
  bool done = false, failed = false;
  UINT32 last_time = 0;
};

// Boots the engines beneath the music player and runs `body` as a task.
inline void RunMachine(std::function<void()> body) {
  benchmachine::Run(std::move(body), {.engines = true, .limit = 7200 * sim::kSecond});
}

inline double ChildCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The file: its name in the scratch folder, ffmpeg's options that encode it, and the path the
// engine is given.
struct Song {
  const char* scratch;  // the folder's name below /tmp
  const char* name;
  const char* codec;
  const char16_t* path;
};

struct Figures {
  double play = 0, ffmpeg = 0, simulated = 0;
};

// Plays `song` once per iteration, then lets ffmpeg decode it. With `to_the_end`, a play that
// failed or stopped before the ten minutes ends the run with an error.
inline Figures Play(benchmark::State& state, const Song& song, bool to_the_end) {
  Figures figures;
  std::string scratch = std::string("/tmp/") + song.scratch + ".XXXXXX";
  const std::string dir = mkdtemp(scratch.data());
  const std::string file = dir + "/" + song.name;
  if (std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"aevalsrc=0.3*sin(2*PI*(220+55*floor(t))*t)|"
                   "0.3*sin(2*PI*(330+33*floor(t))*t):s=44100:d=600\" " + std::string(song.codec) + " -b:a 128k '" +
                   file + "'")
                      .c_str()) != 0) {
    state.SkipWithError("ffmpeg could not make the file");
    return figures;
  }
  std::ifstream f(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  bool failed = false;
  UINT32 reached = 0;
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
      MEI_GetFileInfo(song.path, 0, TRUE, GENERAL);
      const std::clock_t c0 = std::clock();
      const sim::Nanos s0 = sim::events().now();
      MEI_StartPlay(song.path, &ui, 0);
      while (!ui.done) NU_Sleep(1000);
      figures.play = double(std::clock() - c0) / CLOCKS_PER_SEC;
      figures.simulated = double(sim::events().now() - s0) / sim::kSecond;
      failed = ui.failed;
      reached = ui.last_time;
      MEI_StopPlay();
      CMPEBFileTool::SetMemoryFile(nullptr, 0);
    });
    if (to_the_end && (failed || reached < 599000)) state.SkipWithError("the play did not reach the end of the file");
    const double c0 = ChildCpu();
    if (std::system(("ffmpeg -nostdin -loglevel error -threads 1 -i '" + file + "' -f null -").c_str()) != 0) {
      state.SkipWithError("ffmpeg could not decode the file");
    }
    figures.ffmpeg = ChildCpu() - c0;
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  state.counters["cpu_play_s"] = figures.play;
  state.counters["cpu_ffmpeg_s"] = figures.ffmpeg;
  state.counters["ratio"] = figures.ffmpeg > 0 ? figures.play / figures.ffmpeg : 0;
  return figures;
}

}  // namespace musicbench
