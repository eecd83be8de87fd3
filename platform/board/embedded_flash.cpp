// The embedded flash's own commands: power-up, address assignment, its registers and the
// extended-CSD switch.

#include "platform/board/embedded_flash.h"

#include <algorithm>

namespace board {

namespace {
constexpr uint64_t kDefaultClockHz = 26'000'000;
constexpr uint64_t kHighSpeedClockHz = 52'000'000;
constexpr uint32_t kVoltageWindow = 0x00FF8080;
}  // namespace

EmbeddedFlash::EmbeddedFlash(sim::EventQueue& events, std::unique_ptr<CardImage> image,
                             Timing timing)
    : MemoryCard(events, timing) {
  const uint64_t bytes = image ? std::min<uint64_t>(image->size(), 1ull << 32) : 0;
  load(std::move(image), bytes / kSector * kSector);
}

uint64_t EmbeddedFlash::max_clock_hz() const {
  return ext_csd_[kHsTimingByte] ? kHighSpeedClockHz : kDefaultClockHz;
}

void EmbeddedFlash::on_reset() { ext_csd_ = {}; }

dm340::SdBusCard::Response EmbeddedFlash::protocol_command(uint8_t index, uint32_t arg,
                                                           bool app, bool* handled) {
  *handled = true;
  (void)app;  // CMD55 is refused below, so no command arrives as an application command
  switch (index) {
    case sd_cmd::kSendOpCond:
      if (state() != State::kIdle) return illegal();
      if ((arg & kVoltageWindow) == 0) return short_reply(kOcr);  // an inquiry only
      if ((arg & kOcr) == 0) {
        set_state(State::kIna);  // no voltage in common: the card gives up
        return none();
      }
      if (!powered_up()) return short_reply(kOcr);
      set_state(State::kReady);
      return short_reply(kOcr | kPowerUpDone);

    case sd_cmd::kRelativeAddress: {  // the host assigns the address
      if (state() != State::kIdent) return illegal();
      Response r = r1();
      set_rca(static_cast<uint16_t>(arg >> 16));
      set_state(State::kStby);
      return r;
    }

    case sd_cmd::kSwitch:
      return switch_command(arg);

    case sd_cmd::kAppCmd:
      return illegal();

    default:
      *handled = false;
      return none();
  }
}

// SWITCH, write-byte access only: bits 25..24 = 3, 23..16 the byte, 15..8 the value. The card
// is done programming the byte before it answers another command.
dm340::SdBusCard::Response EmbeddedFlash::switch_command(uint32_t arg) {
  if (state() != State::kTran) return illegal();
  const unsigned access = (arg >> 24) & 3;
  const unsigned byte = (arg >> 16) & 0xFF;
  const unsigned value = (arg >> 8) & 0xFF;
  Response r = r1();
  const bool ok = access == 3 && ((byte == kHsTimingByte && value <= 1) ||
                                  (byte == kBusWidthByte && value <= 2));
  if (!ok) {
    add_error(kSwitchError);
    return r;
  }
  ext_csd_[byte] = static_cast<uint8_t>(value);
  if (byte == kBusWidthByte) set_width(value == 0 ? 1 : value == 1 ? 4 : 8);
  return r;
}

std::array<uint32_t, 4> EmbeddedFlash::cid() const {
  std::array<uint32_t, 4> reg{};
  put_bits(reg, 120, 8, 0x45);          // manufacturer
  put_bits(reg, 112, 2, 1);             // BGA, soldered
  put_bits(reg, 104, 8, 0x01);          // OEM
  const char name[] = "QNAND4";
  for (unsigned i = 0; i < 6; ++i) put_bits(reg, 96 - 8 * i, 8, static_cast<uint8_t>(name[i]));
  put_bits(reg, 48, 8, 0x10);           // product revision 1.0
  put_bits(reg, 16, 32, 0x0000C0DE);    // serial number
  put_bits(reg, 8, 8, 0x7B);            // made July 2008
  seal_register(reg);
  return reg;
}

std::array<uint32_t, 4> EmbeddedFlash::csd() const {
  const CsdSize size = csd_size(std::min<uint64_t>(capacity(), 2ull << 30), 11);
  std::array<uint32_t, 4> reg{};
  put_bits(reg, 126, 2, 2);             // CSD structure 1.2
  put_bits(reg, 122, 4, 4);             // CSD system version 4
  put_bits(reg, 112, 8, 0x0E);          // TAAC 1 ms
  put_bits(reg, 96, 8, 0x32);           // 26 MHz
  put_bits(reg, 84, 12, 0x0F5);         // command classes
  put_bits(reg, 80, 4, size.read_bl_len);
  put_bits(reg, 62, 12, size.c_size);
  put_bits(reg, 50, 12, 0xFFF);         // supply currents
  put_bits(reg, 47, 3, size.c_size_mult);
  put_bits(reg, 42, 5, 31);             // erase group size and multiplier
  put_bits(reg, 37, 5, 31);
  put_bits(reg, 32, 5, 3);              // write-protect group size
  put_bits(reg, 31, 1, 1);
  put_bits(reg, 26, 3, 2);              // write takes 4 x read
  put_bits(reg, 22, 4, 9);              // 512-byte writes
  seal_register(reg);
  return reg;
}

}  // namespace board
