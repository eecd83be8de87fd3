// A USB device as a host on the cable drives it, one transaction at a time: the phone's USB
// controller model, the modem side's own device and the board's switch between the two all
// offer it, and the PC model drives whichever the cable's data lines reach.

#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace usbbus {

enum class Handshake { kAck, kNak, kStall, kNoAnswer };

class DevicePort {
 public:
  virtual ~DevicePort() = default;

  // The host is on the data lines (the cable is in and the lines reach this device). The
  // device is on the bus while they are and it pulls its line up; on_attach hears every change.
  virtual void set_cable(bool present) = 0;
  virtual bool attached() const = 0;
  virtual void on_attach(std::function<void(bool attached)> fn) = 0;
  // A bus reset; answers whether the device now runs at high speed.
  virtual bool bus_reset(bool high_speed_host) = 0;
  virtual Handshake setup(uint8_t address, std::span<const uint8_t> packet) = 0;
  virtual Handshake in(uint8_t address, uint8_t endpoint, std::vector<uint8_t>* data) = 0;
  virtual Handshake out(uint8_t address, uint8_t endpoint, std::span<const uint8_t> data) = 0;
  // A device may say when its side has changed so that a token it refused with NAK may now be
  // taken: its host then need not ask again before. One that does not say keeps being asked.
  virtual bool tells_endpoint_changes() const { return false; }
  virtual void on_endpoint_change(std::function<void()> fn) { (void)fn; }
};

}  // namespace usbbus
