#include "platform/dm340/bus_run.h"

#include <vector>

#include "platform/dm340/bus.h"

namespace dm340 {

namespace {

struct Port {
  uint32_t addr;
  BusDevice* dev;
  BusFifo* fifo;
};
std::vector<Port> g_ports;  // a handful at most: a linear look-up is the fastest

bool no_run_hook(uint32_t) { return true; }
BusRunHook g_run_hook = &no_run_hook;

uint32_t no_idle_hook(uint32_t, uint32_t) { return 0; }
BusIdleHook g_idle_hook = &no_idle_hook;

BusFifo* fifo_at(uint32_t addr) {
  for (const Port& p : g_ports)
    if (p.addr == addr) return bus_owner(addr) == p.dev ? p.fifo : nullptr;
  return nullptr;
}

}  // namespace

void bus_attach_fifo(uint32_t addr, BusDevice* dev, BusFifo* fifo) {
  std::erase_if(g_ports, [addr](const Port& p) { return p.addr == addr; });
  g_ports.push_back({addr, dev, fifo});
}

void bus_detach_fifo(BusFifo* fifo) {
  std::erase_if(g_ports, [fifo](const Port& p) { return p.fifo == fifo; });
}

void bus_set_run_hook(BusRunHook hook) { g_run_hook = hook ? hook : &no_run_hook; }

void bus_set_idle_hook(BusIdleHook hook) { g_idle_hook = hook ? hook : &no_idle_hook; }

uint32_t bus_idle_turns(uint32_t accesses, uint32_t most) {
  return accesses == 0 || most == 0 ? 0 : g_idle_hook(accesses, most);
}

// A run the hook refuses (a preemption point falls among its accesses) is offered again in
// halves until a part that ends before the point goes at once; the access that reaches the
// point is made alone, and what is left is offered again after it.
namespace {

template <typename Run, typename Single>
void run_in_parts(uint32_t count, Run run, Single single) {
  uint32_t i = 0;
  while (i < count) {
    uint32_t n = count - i;
    while (n != 0 && !run(i, n)) n /= 2;
    if (n == 0) {
      single(i);
      n = 1;
    }
    i += n;
  }
}

}  // namespace

void bus_read16_run(uint32_t addr, uint16_t* out, uint32_t count) {
  run_in_parts(
      count,
      [&](uint32_t i, uint32_t n) {
        BusFifo* f = fifo_at(addr);
        if (f == nullptr || !f->can_run16(addr, n, false) || !g_run_hook(n)) return false;
        f->read16_run(addr, out + i, n);
        return true;
      },
      [&](uint32_t i) { out[i] = bus_read16(addr); });
}

void bus_write16_run(uint32_t addr, const uint16_t* in, uint32_t count) {
  run_in_parts(
      count,
      [&](uint32_t i, uint32_t n) {
        BusFifo* f = fifo_at(addr);
        if (f == nullptr || !f->can_run16(addr, n, true) || !g_run_hook(n)) return false;
        f->write16_run(addr, in + i, n);
        return true;
      },
      [&](uint32_t i) { bus_write16(addr, in[i]); });
}

void bus_read32_run(uint32_t addr, uint32_t* out, uint32_t count) {
  run_in_parts(
      count,
      [&](uint32_t i, uint32_t n) {
        BusFifo* f = fifo_at(addr);
        if (f == nullptr || !f->can_run32(addr, n, false) || !g_run_hook(n)) return false;
        f->read32_run(addr, out + i, n);
        return true;
      },
      [&](uint32_t i) { out[i] = bus_read32(addr); });
}

void bus_write32_run(uint32_t addr, const uint32_t* in, uint32_t count) {
  run_in_parts(
      count,
      [&](uint32_t i, uint32_t n) {
        BusFifo* f = fifo_at(addr);
        if (f == nullptr || !f->can_run32(addr, n, true) || !g_run_hook(n)) return false;
        f->write32_run(addr, in + i, n);
        return true;
      },
      [&](uint32_t i) { bus_write32(addr, in[i]); });
}

}  // namespace dm340
