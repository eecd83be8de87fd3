#include "platform/dm340/bus.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace dm340 {

BusDevice::~BusDevice() = default;

uint8_t BusDevice::read8(uint32_t addr) {
  const uint16_t w = read16(addr & ~1u);
  return static_cast<uint8_t>((addr & 1) ? w >> 8 : w);
}

void BusDevice::write8(uint32_t addr, uint8_t value) {
  const uint32_t a = addr & ~1u;
  uint16_t w = read16(a);
  w = (addr & 1) ? static_cast<uint16_t>((w & 0x00FF) | (value << 8))
                 : static_cast<uint16_t>((w & 0xFF00) | value);
  write16(a, w);
}

uint32_t BusDevice::read32(uint32_t addr) {
  const uint32_t lo = read16(addr);
  return lo | (static_cast<uint32_t>(read16(addr + 2)) << 16);
}

void BusDevice::write32(uint32_t addr, uint32_t value) {
  write16(addr, static_cast<uint16_t>(value));
  write16(addr + 2, static_cast<uint16_t>(value >> 16));
}

namespace detail {

Block* g_blocks[0x10000];

namespace {
void no_hook() {}
}  // namespace
BusHook g_hook = &no_hook;

namespace {
void report_to_stderr(uint32_t addr, unsigned width, bool write) {
  std::fprintf(stderr, "bus: unowned %s%u at 0x%08X (reads as 0)\n", write ? "write" : "read",
               width, addr);
}
UnownedReporter g_reporter = &report_to_stderr;
uint64_t g_unowned_count = 0;
std::unordered_set<uint32_t>& reported() {
  static std::unordered_set<uint32_t> s;
  return s;
}
}  // namespace

uint32_t unowned(uint32_t addr, unsigned width, bool write) {
  ++g_unowned_count;
  if (reported().insert(addr).second) g_reporter(addr, width, write);
  return 0;
}

}  // namespace detail

void bus_attach(uint32_t base, uint32_t size, BusDevice* dev) {
  if (size == 0 || base % kBusGranule || size % kBusGranule ||
      static_cast<uint64_t>(base) + size > 0x100000000ull) {
    std::fprintf(stderr, "bus: %s: bad range 0x%08X+0x%X\n", dev->name(), base, size);
    std::abort();
  }
  for (uint64_t a = base; a < static_cast<uint64_t>(base) + size; a += kBusGranule) {
    const uint32_t addr = static_cast<uint32_t>(a);
    detail::Block*& b = detail::g_blocks[addr >> 16];
    if (!b) b = new detail::Block{};
    BusDevice*& slot = b->slot[(addr & 0xFFFF) / kBusGranule];
    if (slot && slot != dev) {
      std::fprintf(stderr, "bus: %s overlaps %s at 0x%08X\n", dev->name(), slot->name(), addr);
      std::abort();
    }
    slot = dev;
  }
}

void bus_detach(BusDevice* dev) {
  for (detail::Block* b : detail::g_blocks) {
    if (!b) continue;
    for (BusDevice*& slot : b->slot)
      if (slot == dev) slot = nullptr;
  }
}

void bus_detach_all() {
  for (detail::Block*& b : detail::g_blocks) {
    delete b;
    b = nullptr;
  }
}

BusDevice* bus_owner(uint32_t addr) { return detail::owner(addr); }

void bus_set_access_hook(BusHook hook) { detail::g_hook = hook ? hook : &detail::no_hook; }

void bus_set_unowned_reporter(UnownedReporter r) {
  detail::g_reporter = r ? r : &detail::report_to_stderr;
}

uint64_t bus_unowned_count() { return detail::g_unowned_count; }

void bus_forget_unowned() { detail::reported().clear(); }

}  // namespace dm340
