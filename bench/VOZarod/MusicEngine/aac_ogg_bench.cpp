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

#include <benchmark/benchmark.h>

#include "music_play.h"

namespace {

void BM_AacPlay(benchmark::State& state) {
  musicbench::Play(state, {"music_aac_ogg_bench", "ten.aac", "-c:a aac -f adts", u"/a/ten"}, false);
}
void BM_OggPlay(benchmark::State& state) {
  musicbench::Play(state, {"music_aac_ogg_bench", "ten.ogg", "-c:a libvorbis", u"/a/ten"}, false);
}
BENCHMARK(BM_AacPlay)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OggPlay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
