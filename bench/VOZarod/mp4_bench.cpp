// What the MP4 parser costs the host on a long clip, beside ffprobe listing the same clip's
// packets in the same run (its time includes its process start and the packet printing):
//
//   BM_Mp4Moov   samples     video samples in the two-hour clip's movie box (216,000)
//                ms_parse    the movie box parsed and its key-frame table built, host ms
//                ms_walk     every video sample's offset, size and time walked, host ms
//                ms_ffprobe  ffprobe -show_packets of the clip, host ms (the anchor)

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/support/scratch_dir.h"

#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/localplay.h"
#include "VOZarod/src/mp4_playmgr.h"
#include "VOZarod/src/movie_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

std::vector<UINT8> MoovOf(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  const std::vector<UINT8> file{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  for (size_t at = 0; at + 8 <= file.size();) {
    UINT32 size = 0;
    read32AndConvertToLittleEndian(&size, file.data() + at);
    if (file[at + 4] == 'm' && file[at + 5] == 'o' && file[at + 6] == 'o' && file[at + 7] == 'v') {
      return {file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + size)};
    }
    if (size < 8) break;
    at += size;
  }
  return {};
}

void BM_Mp4Moov(benchmark::State& state) {
  benchmachine::Scratch dir("mp4_bench");
  const std::string clip = dir / "long.mp4";
  // Two hours at 30 frames a second of a 16 x 16 picture: tiny samples, a key frame a second.
  if (std::system(("ffmpeg -nostdin -v error -y -f lavfi -i color=size=16x16:rate=30 -t 7200 -c:v mpeg4 -g 30 '" +
                   clip + "'").c_str()) != 0) {
    state.SkipWithError("ffmpeg");
    return;
  }
  std::vector<UINT8> moov = MoovOf(clip);
  double parse = 0, walk = 0;
  int runs = 0;
  for (auto _ : state) {
    audioType = 0;
    mp4_Clear_videoType();
    const auto t0 = Clock::now();
    if (mp4parser_main(moov.data(), static_cast<UINT32>(moov.size())) != 0 || Get_Iframe_info() != 0) {
      state.SkipWithError("parse");
      return;
    }
    parse += MsSince(t0);
    const auto t1 = Clock::now();
    for (;;) {
      tAUHeader au{};
      Get_AUInfo(MEDIA_VIDEO, &au);
      benchmark::DoNotOptimize(au);
      if (current_vsamplecount >= total_vsamplecount) break;
    }
    walk += MsSince(t1);
    Free_Iframe_info();
    ++runs;
  }
  const auto t2 = Clock::now();
  const bool probed = std::system(("ffprobe -v error -show_packets '" + clip + "' > /dev/null").c_str()) == 0;
  const double probe = MsSince(t2);
  state.counters["samples"] = total_vsamplecount;
  state.counters["ms_parse"] = parse / runs;
  state.counters["ms_walk"] = walk / runs;
  state.counters["ms_ffprobe"] = probed ? probe : -1;
}
BENCHMARK(BM_Mp4Moov)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
