// The micro-SD card's own commands: application commands, the published address and its
// registers.

#include "platform/board/micro_sd_card.h"

#include <algorithm>

namespace board {

MicroSdCard::MicroSdCard(sim::EventQueue& events, Timing timing) : MemoryCard(events, timing) {}

void MicroSdCard::insert(std::unique_ptr<CardImage> image) {
  const uint64_t bytes = image ? image->size() : 0;
  high_capacity_ = bytes > kStandardCapacityMax;
  uint64_t capacity = 0;
  if (high_capacity_) {
    capacity = bytes / (512 * 1024) * (512 * 1024);  // version-1 CSD counts 512 KB units
  } else {
    size_ = csd_size(bytes, 10);
    capacity = size_.bytes;
  }
  next_address_ = 0;
  load(std::move(image), capacity);
}

std::unique_ptr<CardImage> MicroSdCard::remove() { return take_image(); }

void MicroSdCard::set_published_addresses(std::vector<uint16_t> rcas) {
  if (!rcas.empty()) addresses_ = std::move(rcas);
  next_address_ = 0;
}

uint16_t MicroSdCard::next_address() {
  const uint16_t rca = addresses_[std::min(next_address_, addresses_.size() - 1)];
  ++next_address_;
  return rca;
}

dm340::SdBusCard::Response MicroSdCard::protocol_command(uint8_t index, uint32_t arg, bool app,
                                                         bool* handled) {
  *handled = true;
  if (app) {
    Response r = app_command(index, arg, handled);
    if (*handled) return r;
    *handled = true;  // an index with no application meaning is taken as the plain command
  }
  switch (index) {
    case sd_cmd::kSendOpCond:  // MMC power-up: not in this card's protocol
    case sd_cmd::kSwitch:      // switch function: the card predates it
      return illegal();

    case sd_cmd::kRelativeAddress: {  // publish a new address; the answer is R6
      if (state() != State::kIdent && state() != State::kStby) return illegal();
      const uint32_t st = take_status();
      set_state(State::kStby);
      const uint16_t rca = next_address();
      set_rca(rca);
      const uint32_t bits = ((st >> 8) & 0xC000) | ((st >> 6) & 0x2000) | (st & 0x1FFF);
      return short_reply(static_cast<uint32_t>(rca) << 16 | bits);
    }

    case sd_cmd::kAppCmd:  // the next command is an application command
      if (!addressed(arg)) return none();
      set_app_cmd();
      return r1();

    default:
      *handled = false;
      return none();
  }
}

dm340::SdBusCard::Response MicroSdCard::app_command(uint8_t index, uint32_t arg,
                                                    bool* handled) {
  *handled = true;
  switch (index) {
    case sd_cmd::kAppSetBusWidth:  // 0 one bit, 2 four bits
      if (state() != State::kTran) return illegal();
      if ((arg & 3) == 1 || (arg & 3) == 3) return r1(kAppCmd | kError);
      set_width((arg & 3) == 2 ? 4 : 1);
      return r1(kAppCmd);

    case sd_cmd::kAppSendOpCond: {  // operating conditions
      if (state() != State::kIdle) return illegal();
      const uint32_t ccs = high_capacity_ ? kHighCapacity : 0;
      if ((arg & kOcr) == 0) {
        if ((arg & 0x00FFFFFF) == 0) return short_reply(kOcr);  // an inquiry only
        set_state(State::kIna);
        return none();
      }
      // A high-capacity card never finishes for a host that cannot address it.
      const bool ready = powered_up();
      if (!ready || (high_capacity_ && !(arg & kHighCapacity))) return short_reply(kOcr);
      set_state(State::kReady);
      return short_reply(kOcr | kPowerUpDone | ccs);
    }

    case sd_cmd::kAppSetClrCardDetect:  // card-detect pull-up: nothing to change on this card
      if (state() != State::kTran) return illegal();
      return r1(kAppCmd);

    default:
      *handled = false;
      return none();
  }
}

std::array<uint32_t, 4> MicroSdCard::cid() const {
  std::array<uint32_t, 4> reg{};
  put_bits(reg, 120, 8, 0x1D);              // manufacturer
  put_bits(reg, 104, 16, 'A' << 8 | 'D');   // OEM
  const char name[] = "SDMEM";
  for (unsigned i = 0; i < 5; ++i) put_bits(reg, 96 - 8 * i, 8, static_cast<uint8_t>(name[i]));
  put_bits(reg, 56, 8, 0x10);               // product revision 1.0
  put_bits(reg, 24, 32, 0x5D0C0001);        // serial number
  put_bits(reg, 8, 12, (8 << 4) | 7);       // made July 2008
  seal_register(reg);
  return reg;
}

std::array<uint32_t, 4> MicroSdCard::csd() const {
  std::array<uint32_t, 4> reg{};
  if (high_capacity_) {
    put_bits(reg, 126, 2, 1);               // version 2.0 layout
    put_bits(reg, 112, 8, 0x0E);
    put_bits(reg, 96, 8, 0x32);
    put_bits(reg, 84, 12, 0x5B5);
    put_bits(reg, 80, 4, 9);
    put_bits(reg, 48, 22, static_cast<uint32_t>(capacity() / (512 * 1024) - 1));
    put_bits(reg, 46, 1, 1);
    put_bits(reg, 39, 7, 0x7F);
    put_bits(reg, 26, 3, 2);
    put_bits(reg, 22, 4, 9);
  } else {
    put_bits(reg, 126, 2, 0);               // version 1.0 layout
    put_bits(reg, 112, 8, 0x26);            // TAAC
    put_bits(reg, 96, 8, 0x32);             // 25 MHz
    put_bits(reg, 84, 12, 0x5B5);           // command classes
    put_bits(reg, 80, 4, size_.read_bl_len);
    put_bits(reg, 79, 1, 1);                // partial block reads
    put_bits(reg, 62, 12, size_.c_size);
    put_bits(reg, 50, 12, 0xFFF);           // supply currents
    put_bits(reg, 47, 3, size_.c_size_mult);
    put_bits(reg, 46, 1, 1);                // erases single blocks
    put_bits(reg, 39, 7, 0x7F);
    put_bits(reg, 26, 3, 4);
    put_bits(reg, 22, 4, size_.read_bl_len);
  }
  seal_register(reg);
  return reg;
}

}  // namespace board
