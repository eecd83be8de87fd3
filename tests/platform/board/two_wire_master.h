// A bit-banging two-wire master for the board-model tests: it drives the GPIO registers the
// way the firmware's drivers do (a line is pulled low as an output at 0, released as an
// input) and reads the data line back for acknowledges and read data.

#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/dm340/bus.h"
#include "platform/dm340/gpio.h"

namespace board_test {

class TwoWireMaster {
 public:
  TwoWireMaster(unsigned scl, unsigned sda) : scl_(scl), sda_(sda) {}

  // One write transfer: the address, then the bytes; stops at the first byte not acknowledged.
  bool write(uint8_t address, std::initializer_list<uint8_t> bytes) {
    start();
    bool ack = send(static_cast<uint8_t>(address << 1));
    for (auto it = bytes.begin(); ack && it != bytes.end(); ++it) ack = send(*it);
    stop();
    return ack;
  }

  // Selects `reg`, then reads `count` bytes after a repeated start.
  bool read(uint8_t address, uint8_t reg, uint8_t* out, size_t count) {
    start();
    bool ack = send(static_cast<uint8_t>(address << 1)) && send(reg);
    if (ack) {
      start();
      ack = send(static_cast<uint8_t>((address << 1) | 1));
    }
    for (size_t i = 0; ack && i < count; ++i) out[i] = receive(i + 1 < count);
    stop();
    return ack;
  }

  void line(unsigned n, bool high) {
    const uint32_t dir = dm340::Gpio::kBase + 2 * (n / 16);
    const uint16_t bit = static_cast<uint16_t>(1u << (n % 16));
    if (high) {
      REG16(dir) |= bit;
    } else {
      REG16(dm340::Gpio::kBase + 0x12 + 2 * (n / 16)) = bit;
      REG16(dir) &= static_cast<uint16_t>(~bit);
    }
  }

  // The bus's steps, for tests that take a transfer apart.
  bool sense(unsigned n) {
    return REG16(dm340::Gpio::kBase + 0x0C + 2 * (n / 16)) & (1u << (n % 16));
  }
  void start() { line(sda_, true); line(scl_, true); line(sda_, false); line(scl_, false); }
  void stop() { line(sda_, false); line(scl_, true); line(sda_, true); }
  bool send(uint8_t byte) {
    for (int b = 7; b >= 0; --b) {
      line(sda_, (byte >> b) & 1);
      line(scl_, true);
      line(scl_, false);
    }
    line(sda_, true);
    line(scl_, true);
    const bool ack = !sense(sda_);
    line(scl_, false);
    return ack;
  }
  uint8_t receive(bool ack) {
    line(sda_, true);
    uint8_t v = 0;
    for (int b = 0; b < 8; ++b) {
      line(scl_, true);
      v = static_cast<uint8_t>((v << 1) | (sense(sda_) ? 1 : 0));
      line(scl_, false);
    }
    line(sda_, !ack);
    line(scl_, true);
    line(scl_, false);
    line(sda_, true);
    return v;
  }

 private:
  unsigned scl_, sda_;
};

}  // namespace board_test
