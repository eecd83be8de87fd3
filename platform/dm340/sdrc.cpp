// The SDRAM controller model: self-refresh, power-down and the PHY's delay-locked loop.

#include "platform/dm340/sdrc.h"

namespace dm340 {

namespace {

constexpr uint32_t kSdMode = 0x06;
constexpr uint32_t kSdRefCtl = 0x0A;
constexpr uint32_t kSdBusCtl = 0x2A;
constexpr uint32_t kSdrcPwdn = 0x2C;
constexpr uint32_t kPhyInit = 0x2E;
constexpr uint32_t kPhyCtrl1 = 0x34;

constexpr uint16_t kCommandField = 0x003F;
constexpr uint16_t kPrechargeAll = 0x02;
constexpr uint16_t kEnterSelfRefresh = 0x08;
constexpr uint16_t kLeaveSelfRefresh = 0x10;
constexpr uint16_t kServeBus = 0x0040;
constexpr uint16_t kClockEnable = 0x4000;
constexpr uint16_t kAutoRefresh = 0x0100;
constexpr uint16_t kDllRestart = 0x0001;
constexpr uint16_t kDllLocked = 0x0002;
constexpr uint16_t kDrivePins = 0x0100;
constexpr uint16_t kPhyPowerDown = 0x0010;

}  // namespace

Sdrc::Sdrc(sim::EventQueue& events) : events_(events) {
  regs_[kSdMode / 2] = kClockEnable | kServeBus;
  regs_[kSdRefCtl / 2] = kAutoRefresh;
  regs_[kPhyInit / 2] = kDrivePins;
}

void Sdrc::attach() { bus_attach(kBase, kSize, this); }
void Sdrc::detach() { bus_detach(this); }

bool Sdrc::dll_locked() const { return dll_running_ && events_.now() >= locked_at_; }

bool Sdrc::powered_down() const { return regs_[kSdrcPwdn / 2] & 1; }

bool Sdrc::serving() const {
  const uint16_t mode = regs_[kSdMode / 2];
  return !self_refresh_ && !powered_down() && (mode & kServeBus) && (mode & kClockEnable) &&
         (regs_[kSdRefCtl / 2] & kAutoRefresh) && (regs_[kPhyInit / 2] & kDrivePins) &&
         dll_locked();
}

uint16_t Sdrc::read16(uint32_t addr) {
  const uint32_t off = addr - kBase;
  uint16_t value = regs_[off / 2];
  if (off == kPhyInit) {
    value = static_cast<uint16_t>(value & ~kDllLocked);
    if (dll_locked()) value |= kDllLocked;
  }
  return value;
}

void Sdrc::write16(uint32_t addr, uint16_t value) {
  const uint32_t off = addr - kBase;
  const uint16_t old = regs_[off / 2];
  if (off == kPhyInit) value = static_cast<uint16_t>(value & ~kDllLocked);
  regs_[off / 2] = value;
  switch (off) {
    case kSdMode:
      // Only a change of the field is a new command: read-modify-writes of the other bits
      // leave the last command standing in the register.
      if ((value ^ old) & kCommandField) command(value & kCommandField & ~old);
      break;
    case kPhyCtrl1:
      if (value & kPhyPowerDown) dll_running_ = false;
      break;
    case kPhyInit:
      // The loop starts on the end of the restart pulse, and only with the PHY powered.
      if ((old & kDllRestart) && !(value & kDllRestart) &&
          !(regs_[kPhyCtrl1 / 2] & kPhyPowerDown)) {
        dll_running_ = true;
        locked_at_ = events_.now() + kLockTime;
      }
      break;
    default:
      break;
  }
}

void Sdrc::command(uint16_t bits) {
  if (bits & kPrechargeAll) precharged_ = true;
  if (bits & kEnterSelfRefresh) {
    if (precharged_ && !(regs_[kSdRefCtl / 2] & kAutoRefresh)) {
      self_refresh_ = true;
    } else {
      ++refused_commands_;
    }
  }
  if (bits & kLeaveSelfRefresh) {
    self_refresh_ = false;
    precharged_ = false;
  }
}

}  // namespace dm340
