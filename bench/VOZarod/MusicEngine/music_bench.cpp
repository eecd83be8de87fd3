// What playing music costs the host, beside ffmpeg decoding the same file in the same run:
//
//   BM_MusicPlay   cpu_play_s     host CPU seconds to play a ten-minute 128 kbit/s stereo MP3
//                                 from start to the end of decoding: the engine's two tasks,
//                                 the codec manager, the DSP stand-in's decoder and the codec
//                                 rendering its outputs (simulated fast time)
//                  cpu_ffmpeg_s   host CPU seconds of ffmpeg -threads 1 decoding it to nothing
//                  sim_s          simulated seconds the play took (600 and the end's wait)
//                  ratio          the two's ratio (goal: 2 or less)

#include <benchmark/benchmark.h>

#include "music_play.h"

namespace {

void BM_MusicPlay(benchmark::State& state) {
  const musicbench::Figures f =
      musicbench::Play(state, {"music_bench", "ten.mp3", "-c:a libmp3lame", u"/a/ten.mp3"}, true);
  state.counters["sim_s"] = f.simulated;
}
BENCHMARK(BM_MusicPlay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
