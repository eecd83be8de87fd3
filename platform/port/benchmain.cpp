// The benchmark programs' main: benchmarks run on a low-address thread like firmware.

#include <benchmark/benchmark.h>

#include "platform/port/sdram.h"
#include "platform/port/lowmem.h"

int main(int argc, char** argv) {
  int here = 0;
  port::note_main_stack(&here);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  dm340::sdram_map();
  port::LowThread runner(8u << 20, [] { benchmark::RunSpecifiedBenchmarks(); }, "bench");
  runner.join();
  benchmark::Shutdown();
  return 0;
}
