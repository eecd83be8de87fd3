// The register bus: the only way firmware reaches a peripheral.
//
//   REG16(GIO_BITSET0) |= 1 << 3;          // read, modify, write through the bus
//   UINT16 s = REG16(UART0_SR);            // a read
//   DM340_OSD_REGS.basex = 5;              // a register struct whose members are Reg16
//
// Each access is a preemption point and a small step of simulated time (the scheduler installs
// the access hook), then goes to the device model that owns the address. An access nobody owns
// is reported once per address and reads zero.
//
// Lookup is two table loads: a 64 KB block table for the whole 32-bit space, and in each
// populated block one owner per 16-byte granule. Models attach at set-up, before firmware runs.

#pragma once

#include <cstdint>

namespace dm340 {

// A device model seen from the bus. Addresses are absolute. Registers of this chip are mostly
// 16 bits wide; the 8- and 32-bit forms default to 16-bit accesses, and a model with real byte
// or word registers overrides them.
class BusDevice {
 public:
  virtual ~BusDevice();
  virtual const char* name() const = 0;
  virtual uint16_t read16(uint32_t addr) = 0;
  virtual void write16(uint32_t addr, uint16_t value) = 0;
  virtual uint8_t read8(uint32_t addr);                   // byte lane of read16
  virtual void write8(uint32_t addr, uint8_t value);      // read16, merge the lane, write16
  virtual uint32_t read32(uint32_t addr);                 // low half first
  virtual void write32(uint32_t addr, uint32_t value);    // low half first
};

inline constexpr uint32_t kBusGranule = 16;

// Gives [base, base + size) to dev. Both ends must be on a 16-byte granule; an overlap with
// another owner aborts (two models on one register is a wiring fault).
void bus_attach(uint32_t base, uint32_t size, BusDevice* dev);
void bus_detach(BusDevice* dev);
void bus_detach_all();
BusDevice* bus_owner(uint32_t addr);

// Called before every access; the kernel stand-in makes it a preemption point and a time step.
using BusHook = void (*)();
void bus_set_access_hook(BusHook hook);  // nullptr restores the no-op

// Unowned accesses: reported once per address through the reporter (stderr by default).
using UnownedReporter = void (*)(uint32_t addr, unsigned width, bool write);
void bus_set_unowned_reporter(UnownedReporter r);  // nullptr restores the default
uint64_t bus_unowned_count();                       // every unowned access, reported or not
void bus_forget_unowned();                          // report each address again

namespace detail {
struct Block {
  BusDevice* slot[0x10000 / kBusGranule];
};
extern Block* g_blocks[0x10000];
extern BusHook g_hook;
uint32_t unowned(uint32_t addr, unsigned width, bool write);
inline BusDevice* owner(uint32_t addr) {
  Block* b = g_blocks[addr >> 16];
  return b ? b->slot[(addr & 0xFFFF) / kBusGranule] : nullptr;
}
}  // namespace detail

inline uint16_t bus_read16(uint32_t addr) {
  detail::g_hook();
  if (BusDevice* d = detail::owner(addr)) [[likely]] return d->read16(addr);
  return static_cast<uint16_t>(detail::unowned(addr, 16, false));
}
inline void bus_write16(uint32_t addr, uint16_t v) {
  detail::g_hook();
  if (BusDevice* d = detail::owner(addr)) [[likely]] return d->write16(addr, v);
  detail::unowned(addr, 16, true);
}
inline uint8_t bus_read8(uint32_t addr) {
  detail::g_hook();
  if (BusDevice* d = detail::owner(addr)) [[likely]] return d->read8(addr);
  return static_cast<uint8_t>(detail::unowned(addr, 8, false));
}
inline void bus_write8(uint32_t addr, uint8_t v) {
  detail::g_hook();
  if (BusDevice* d = detail::owner(addr)) [[likely]] return d->write8(addr, v);
  detail::unowned(addr, 8, true);
}
inline uint32_t bus_read32(uint32_t addr) {
  detail::g_hook();
  if (BusDevice* d = detail::owner(addr)) [[likely]] return d->read32(addr);
  return detail::unowned(addr, 32, false);
}
inline void bus_write32(uint32_t addr, uint32_t v) {
  detail::g_hook();
  if (BusDevice* d = detail::owner(addr)) [[likely]] return d->write32(addr, v);
  detail::unowned(addr, 32, true);
}

template <typename T> struct BusOps;
template <> struct BusOps<uint8_t> {
  static uint8_t read(uint32_t a) { return bus_read8(a); }
  static void write(uint32_t a, uint8_t v) { bus_write8(a, v); }
};
template <> struct BusOps<uint16_t> {
  static uint16_t read(uint32_t a) { return bus_read16(a); }
  static void write(uint32_t a, uint16_t v) { bus_write16(a, v); }
};
template <> struct BusOps<uint32_t> {
  static uint32_t read(uint32_t a) { return bus_read32(a); }
  static void write(uint32_t a, uint32_t v) { bus_write32(a, v); }
};

// A register at a fixed address, used like an lvalue of type T. Assigning one register to
// another copies the value through the bus, never the address.
template <typename T>
class Reg {
 public:
  constexpr explicit Reg(uint32_t addr) : addr_(addr) {}

  operator T() const { return BusOps<T>::read(addr_); }
  T read() const { return BusOps<T>::read(addr_); }
  uint32_t address() const { return addr_; }

  const Reg& operator=(T v) const { BusOps<T>::write(addr_, v); return *this; }
  const Reg& operator=(const Reg& other) const { return *this = other.read(); }
  const Reg& operator|=(T v) const { return *this = static_cast<T>(read() | v); }
  const Reg& operator&=(T v) const { return *this = static_cast<T>(read() & v); }
  const Reg& operator^=(T v) const { return *this = static_cast<T>(read() ^ v); }
  const Reg& operator+=(T v) const { return *this = static_cast<T>(read() + v); }
  const Reg& operator-=(T v) const { return *this = static_cast<T>(read() - v); }
  const Reg& operator<<=(unsigned n) const { return *this = static_cast<T>(read() << n); }
  const Reg& operator>>=(unsigned n) const { return *this = static_cast<T>(read() >> n); }

 private:
  uint32_t addr_;
};

using Reg8 = Reg<uint8_t>;
using Reg16 = Reg<uint16_t>;
using Reg32 = Reg<uint32_t>;

}  // namespace dm340

#define REG8(addr) (::dm340::Reg8(static_cast<uint32_t>(addr)))
#define REG16(addr) (::dm340::Reg16(static_cast<uint32_t>(addr)))
#define REG32(addr) (::dm340::Reg32(static_cast<uint32_t>(addr)))
