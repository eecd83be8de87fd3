// The document kit's costs on a 20-page PDF, in host time through the recording platform:
//   first_frame_ms  from PicselApp_start to the first frame on screen (every slice run at once)
//   turn_ms         a page turn: the key to the next page's frame
//   pdftoppm_ms     the anchor, from the same run: poppler's pdftoppm drawing one page of the
//                   same file at the same width, process start included

#include <benchmark/benchmark.h>

#include <chrono>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "documents.h"
#include "fake_platform.h"

namespace {

using Clock = std::chrono::steady_clock;
using dockit_test::FakePlatform;

std::string TwentyPages() {
  std::vector<std::string> pages;
  const char* colours[] = {"1 0 0", "0 0.6 0", "0 0 1", "0.8 0.5 0"};
  for (int i = 0; i < 20; ++i)
    pages.push_back(dockit_test::BandPage(colours[i % 4], "Page " + std::to_string(i + 1)));
  return dockit_test::MakePdf(pages);
}

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double PdftoppmMs(const std::string& pdf) {
  std::string file = "/tmp/dockit-bench-" + std::to_string(getpid()) + ".pdf";
  FILE* f = fopen(file.c_str(), "wb");
  fwrite(pdf.data(), 1, pdf.size(), f);
  fclose(f);
  const int runs = 10;
  auto t0 = Clock::now();
  for (int i = 0; i < runs; ++i)
    dockit_test::Shell("pdftoppm -r 72 -scale-to-x 320 -scale-to-y -1 -f 10 -l 10 -singlefile '" + file +
                       "' /tmp/dockit-bench-out-" + std::to_string(getpid()));
  auto t1 = Clock::now();
  remove(file.c_str());
  remove(("/tmp/dockit-bench-out-" + std::to_string(getpid()) + ".ppm").c_str());
  return Ms(t0, t1) / runs;
}

void BM_DocumentKit(benchmark::State& state) {
  const std::string pdf = TwentyPages();
  double first = 0, turn = 0;
  int64_t opens = 0, turns = 0;
  for (auto _ : state) {
    FakePlatform fake;
    fake.files["/a/twenty.pdf"] = pdf;
    auto t0 = Clock::now();
    fake.Start("/a/twenty.pdf");
    auto t1 = Clock::now();
    first += Ms(t0, t1);
    ++opens;
    for (int i = 0; i < 19; ++i) {
      auto a = Clock::now();
      fake.Key(PicselKeyNextPage);
      turn += Ms(a, Clock::now());
      ++turns;
    }
    fake.ShutDown();
  }
  state.counters["first_frame_ms"] = first / opens;
  state.counters["turn_ms"] = turn / turns;
  state.counters["pdftoppm_ms"] = PdftoppmMs(pdf);
}
BENCHMARK(BM_DocumentKit)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
