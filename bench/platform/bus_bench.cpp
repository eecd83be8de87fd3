// A 16-bit register read through the bus to a trivial model: the data port of the SD host and
// the polling loops of the drivers run this tens of millions of times a second.

#include <benchmark/benchmark.h>

#include "platform/dm340/bus.h"

namespace {

class Trivial : public dm340::BusDevice {
 public:
  const char* name() const override { return "trivial"; }
  uint16_t read16(uint32_t a) override { return static_cast<uint16_t>(a); }
  void write16(uint32_t, uint16_t v) override { last = v; }
  uint16_t last = 0;
};

void BM_Read16(benchmark::State& state) {
  Trivial dev;
  dm340::bus_attach(0x30480, 0x80, &dev);
  uint32_t sum = 0;
  for (auto _ : state) {
    sum += REG16(0x30484);
    benchmark::DoNotOptimize(sum);
  }
  dm340::bus_detach_all();
}
BENCHMARK(BM_Read16);

void BM_Write16(benchmark::State& state) {
  Trivial dev;
  dm340::bus_attach(0x30480, 0x80, &dev);
  uint16_t v = 0;
  for (auto _ : state) REG16(0x30484) = v++;
  benchmark::DoNotOptimize(dev.last);
  dm340::bus_detach_all();
}
BENCHMARK(BM_Write16);

}  // namespace
