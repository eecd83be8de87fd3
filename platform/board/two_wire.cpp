#include "platform/board/two_wire.h"

#include <cstdio>

namespace board {

namespace {

// Trace tokens: the kind in the high byte, a byte value in the low one.
constexpr uint16_t kWriteStart = 0x100;  // "W AA:"
constexpr uint16_t kReadStart = 0x200;   // "R AA:"
constexpr uint16_t kByte = 0x300;        // " BB"
constexpr uint16_t kRefusedAddress = 0x400;  // " NACK"
constexpr uint16_t kRefusedByte = 0x500;     // " BB NACK"
constexpr uint16_t kLast = 0x600;            // " (last)"
constexpr uint16_t kEnd = 0x700;             // the end of the transfer's line

}  // namespace

// The index just past the last ended transfer's tokens.
size_t TwoWireBus::ended() const {
  size_t end = pending_.size();
  while (end > 0 && (pending_[end - 1] & 0xFF00) != kEnd) --end;
  return end;
}

// Spells out the transfers that have ended since the last call. A start token begins a line
// afresh, as the decoder's line began afresh at an address byte.
const std::vector<std::string>& TwoWireBus::trace() const {
  const size_t end = ended();
  std::string line;
  char buf[16];
  for (; spelled_ < end; ++spelled_) {
    const uint16_t t = pending_[spelled_];
    const unsigned value = t & 0xFF;
    switch (t & 0xFF00) {
      case kWriteStart:
      case kReadStart:
        std::snprintf(buf, sizeof buf, "%c %02X:", (t & 0xFF00) == kReadStart ? 'R' : 'W', value);
        line = buf;
        break;
      case kByte:
        std::snprintf(buf, sizeof buf, " %02X", value);
        line += buf;
        break;
      case kRefusedAddress: line += " NACK"; break;
      case kRefusedByte:
        std::snprintf(buf, sizeof buf, " %02X NACK", value);
        line += buf;
        break;
      case kLast: line += " (last)"; break;
      case kEnd: trace_.push_back(line); break;
    }
  }
  if (trace_.size() > 2 * kTraceKept) {
    trace_.erase(trace_.begin(), trace_.end() - static_cast<std::ptrdiff_t>(kTraceKept));
  }
  return trace_;
}

void TwoWireBus::compact() {
  trace();
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(spelled_));
  spelled_ = 0;
}

// The tokens of a transfer still under way stay.
void TwoWireBus::clear_trace() {
  trace_.clear();
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(ended()));
  spelled_ = 0;
}

TwoWireBus::TwoWireBus(dm340::Gpio& gpio, unsigned scl, unsigned sda, unsigned driver)
    : gpio_(gpio), scl_(scl), sda_(sda), driver_(driver) {
  scl_level_ = gpio_.level(scl_);
  sda_level_ = gpio_.level(sda_);
  gpio_.on_change(scl_, [this](bool level) { on_scl(level); });
  gpio_.on_change(sda_, [this](bool level) { on_sda(level); });
}

void TwoWireBus::add(TwoWireDevice* device) { devices_.push_back(device); }

TwoWireDevice* TwoWireBus::find(uint8_t address) const {
  for (TwoWireDevice* d : devices_)
    if (d->address() == address) return d;
  return nullptr;
}

void TwoWireBus::hold_sda(bool low) { gpio_.drive_input(sda_, !low, driver_); }

void TwoWireBus::close_line() {
  if (line_open_) note(kEnd);
  line_open_ = false;
}

// Start and stop are data changes while the clock is high; everything else on data happens
// with the clock low and is sampled at the next rising clock edge.
void TwoWireBus::on_sda(bool level) {
  sda_level_ = level;
  if (!scl_level_) return;
  if (!level) {  // start, or repeated start
    if (current_ && state_ != State::kIdle) close_line();
    hold_sda(false);  // a device's hold never survives a new start
    state_ = State::kAddress;
    bits_ = 0;
    shift_ = 0;
    ack_phase_ = false;
  } else if (state_ != State::kIdle) {  // stop
    hold_sda(false);
    if (current_) current_->end();
    current_ = nullptr;
    close_line();
    state_ = State::kIdle;
  }
}

void TwoWireBus::on_scl(bool level) {
  scl_level_ = level;
  if (state_ == State::kIdle || state_ == State::kIgnore) return;

  if (level) {  // rising edge: the receiver samples
    if (ack_phase_) return;
    if (state_ == State::kRead) {
      if (bits_ == 8) master_acked_ = !sda_level_;
      return;
    }
    shift_ = static_cast<uint8_t>((shift_ << 1) | (sda_level_ ? 1 : 0));
    ++bits_;
    return;
  }

  // Falling edge: the transmitter changes data for the next bit.
  if (ack_phase_) {  // end of our acknowledge clock
    ack_phase_ = false;
    hold_sda(false);
    if (state_ == State::kRead) {
      bits_ = 0;
      shift_ = current_->read();
      note(kByte | shift_);
      hold_sda(!(shift_ & 0x80));
    }
    return;
  }

  if (state_ == State::kRead) {
    if (bits_ < 8) {
      ++bits_;
      if (bits_ < 8) {
        hold_sda(!((shift_ >> (7 - bits_)) & 1));
      } else {
        hold_sda(false);  // let the master acknowledge
      }
      return;
    }
    // End of the master's acknowledge clock.
    if (master_acked_) {
      shift_ = current_->read();
      note(kByte | shift_);
      bits_ = 0;
      hold_sda(!(shift_ & 0x80));
    } else {
      note(kLast);
      state_ = State::kIgnore;  // wait for the stop
      hold_sda(false);
    }
    return;
  }

  if (bits_ == 8) byte_received();
}

void TwoWireBus::byte_received() {
  bits_ = 0;
  bool ack = false;
  if (state_ == State::kAddress) {
    const uint8_t address = shift_ >> 1;
    const bool read = shift_ & 1;
    current_ = find(address);
    ack = current_ && refuse_ == 0 && current_->begin(read);
    note((read ? kReadStart : kWriteStart) | address);
    line_open_ = true;
    if (!ack) {
      note(kRefusedAddress);
      state_ = State::kIgnore;
      if (refuse_) --refuse_;
      current_ = nullptr;
      return;
    }
    state_ = read ? State::kRead : State::kWrite;
  } else {
    ack = refuse_ == 0 && current_->write(shift_);
    note((ack ? kByte : kRefusedByte) | shift_);
    if (!ack) {
      if (refuse_) --refuse_;
      state_ = State::kIgnore;
      return;
    }
  }
  shift_ = 0;
  ack_phase_ = true;
  hold_sda(true);  // acknowledge: data low through the 9th clock
}

}  // namespace board
