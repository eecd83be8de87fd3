// The modem side's own USB device: the serial link of the PC companion software (Link Desk),
// a CDC abstract-control-model function as the public USB CDC 1.2 and PSTN rules lay it out.
// It is on the bus only while the board's switch gives it the cable's data lines, which the
// modem side does when it starts the companion mode.
//
// Full speed only (it stalls the device qualifier). One communication interface (class 2,
// subclass 2, protocol 1: AT commands) with a notification endpoint 0x83 that never has a
// notice to send, and one data interface (class 10) with bulk 0x01 OUT and 0x82 IN of 64 bytes.
// The PC opening the port (SET_CONTROL_LINE_STATE with DTR set) is the companion software
// connecting; DTR cleared, a bus reset, a configuration of 0 or the lines going away is it
// leaving. On the data pipes it answers each command line as a modem: "AT" alone "OK", any
// other line "ERROR".

#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/port/usb_bus.h"

namespace modem {

class CompanionPort : public usbbus::DevicePort {
 public:
  static constexpr uint16_t kVendor = 0xF055;
  static constexpr uint16_t kProduct = 0x4B50;
  static constexpr uint8_t kPacket = 64;
  // A command line longer than this is answered "ERROR" as a whole; answers the PC leaves
  // unread are kept up to kUnread bytes and later ones dropped.
  static constexpr std::size_t kLineLimit = 256;
  static constexpr std::size_t kUnread = 4096;

  // open runs whenever the companion's connection opens (true) or closes (false).
  explicit CompanionPort(std::function<void(bool open)> open);

  void set_cable(bool present) override;
  bool attached() const override { return cable_; }
  void on_attach(std::function<void(bool attached)> fn) override { on_attach_ = std::move(fn); }
  bool bus_reset(bool high_speed_host) override;
  usbbus::Handshake setup(uint8_t address, std::span<const uint8_t> packet) override;
  usbbus::Handshake in(uint8_t address, uint8_t endpoint, std::vector<uint8_t>* data) override;
  usbbus::Handshake out(uint8_t address, uint8_t endpoint, std::span<const uint8_t> data) override;

  bool open() const { return open_; }

 private:
  enum class Phase { kIdle, kDataIn, kDataOut, kStatusIn, kStatusOut };
  struct Request {
    uint8_t type = 0, request = 0;
    uint16_t value = 0, index = 0, length = 0;
  };

  bool answers(uint8_t address) const { return cable_ && address == address_; }
  // What an IN request returns; false when the device refuses it (a stall).
  bool reply_of(const Request& r, std::vector<uint8_t>* reply) const;
  bool accepts(const Request& r) const;
  // The status stage ended: an OUT or no-data request takes effect.
  void complete();
  void set_open(bool open);
  void forget_session();
  void serial_bytes(std::span<const uint8_t> data);
  void answer(bool ok);

  std::function<void(bool)> on_open_;
  std::function<void(bool)> on_attach_;
  bool cable_ = false;
  uint8_t address_ = 0;
  uint8_t configuration_ = 0;
  bool open_ = false;
  Phase phase_ = Phase::kIdle;
  Request request_;
  bool stall_ = false;
  std::vector<uint8_t> reply_;
  std::size_t sent_ = 0;
  std::vector<uint8_t> received_;
  // 115200 baud, one stop bit, no parity, 8 data bits until the PC sets its own.
  std::vector<uint8_t> line_coding_{0x00, 0xC2, 0x01, 0x00, 0, 0, 8};
  std::string line_;
  bool line_overrun_ = false;
  std::vector<uint8_t> unread_;  // answers waiting for the PC's bulk IN
  bool zero_packet_due_ = false;
};

}  // namespace modem
