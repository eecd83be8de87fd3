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

void bus_read16_run(uint32_t addr, uint16_t* out, uint32_t count) {
  BusFifo* f = fifo_at(addr);
  if (f != nullptr && count != 0 && f->can_run16(addr, count, false) && g_run_hook(count)) {
    f->read16_run(addr, out, count);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) out[i] = bus_read16(addr);
}

void bus_write16_run(uint32_t addr, const uint16_t* in, uint32_t count) {
  BusFifo* f = fifo_at(addr);
  if (f != nullptr && count != 0 && f->can_run16(addr, count, true) && g_run_hook(count)) {
    f->write16_run(addr, in, count);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) bus_write16(addr, in[i]);
}

void bus_read32_run(uint32_t addr, uint32_t* out, uint32_t count) {
  BusFifo* f = fifo_at(addr);
  if (f != nullptr && count != 0 && f->can_run32(addr, count, false) && g_run_hook(count)) {
    f->read32_run(addr, out, count);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) out[i] = bus_read32(addr);
}

void bus_write32_run(uint32_t addr, const uint32_t* in, uint32_t count) {
  BusFifo* f = fifo_at(addr);
  if (f != nullptr && count != 0 && f->can_run32(addr, count, true) && g_run_hook(count)) {
    f->write32_run(addr, in, count);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) bus_write32(addr, in[i]);
}

}  // namespace dm340
