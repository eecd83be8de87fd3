#include "platform/board/lcd_controller.h"

#include "platform/board/bounded_trace.h"

#include <cstdio>

namespace board {
namespace {
constexpr uint8_t kIdMask = 0xFC, kId = 0x70;  // 0111 00 RS RW
constexpr uint16_t kOscillator = 0x00, kDisplay = 0x07, kPower1 = 0x10, kPower4 = 0x13;
}  // namespace

std::string LcdController::Transaction::text() const {
  char s[32];
  switch (kind) {
    case Kind::kWrite: std::snprintf(s, sizeof s, "%04X=%04X", index, value); break;
    case Kind::kIndex: std::snprintf(s, sizeof s, "index %04X", index); break;
    case Kind::kUnaddressed: std::snprintf(s, sizeof s, "frame %06X", value); break;
    case Kind::kMalformed: std::snprintf(s, sizeof s, "bits %u", value); break;
    case Kind::kReset: return "reset";
  }
  return s;
}

LcdController::LcdController(sim::EventQueue& events, dm340::Gpio& gpio)
    : events_(events), gpio_(gpio) {
  // Running, as the boot loader leaves the module.
  regs_[kOscillator] = 0x0001;
  regs_[kDisplay] = 0x0017;
  regs_[kPower4] = 0x0070;
  selected_ = !gpio_.level(kCs);
  in_reset_ = !gpio_.level(kReset);
  gpio_.on_change(kCs, [this](bool level) { chip_select(level); });
  gpio_.on_change(kScl, [this](bool level) { clock(level); });
  gpio_.on_change(kReset, [this](bool level) { reset_line(level); });
}

LcdController::State LcdController::state() const {
  if (in_reset_) return State::kReset;
  if (regs_[kPower1] & 1) return State::kStandby;
  const bool running = (regs_[kOscillator] & 1) && (regs_[kPower4] & 0x70) == 0x70 &&
                       (regs_[kDisplay] & 3) == 3;
  return running ? State::kOn : State::kOff;
}

std::vector<std::string> LcdController::trace_text() const {
  std::vector<std::string> out;
  for (const auto& t : trace_) out.push_back(t.text());
  return out;
}

void LcdController::record(Transaction::Kind kind, uint16_t index, uint32_t value) {
  append_bounded(trace_, Transaction{kind, index, value, events_.now()}, kTraceKept);
}

void LcdController::chip_select(bool level) {
  if (!level) {  // asserted: a new frame begins
    selected_ = true;
    shift_ = 0;
    bits_ = 0;
    return;
  }
  if (!selected_) return;
  selected_ = false;
  if (bits_ == 24) {
    frame(shift_);
  } else if (bits_ != 0) {
    record(Transaction::Kind::kMalformed, 0, bits_);
  }
}

void LcdController::clock(bool level) {
  if (!level || !selected_ || in_reset_) return;
  shift_ = ((shift_ << 1) | (gpio_.level(kSdo) ? 1u : 0u)) & 0xFFFFFF;
  ++bits_;
}

void LcdController::frame(uint32_t bits24) {
  const uint8_t start = static_cast<uint8_t>(bits24 >> 16);
  const uint16_t payload = static_cast<uint16_t>(bits24);
  if ((start & kIdMask) != kId) {
    record(Transaction::Kind::kUnaddressed, 0, bits24);
    return;
  }
  const bool rs = start & 2, read = start & 1;
  if (!rs) {
    index_ = payload;
    record(Transaction::Kind::kIndex, index_, 0);
    return;
  }
  if (read) {  // the ARM never reads: the data line is the ARM's output only
    record(Transaction::Kind::kUnaddressed, 0, bits24);
    return;
  }
  regs_[index_ & 0xFF] = payload;
  if (!trace_.empty() && trace_.back().kind == Transaction::Kind::kIndex &&
      trace_.back().index == index_) {
    trace_.back().kind = Transaction::Kind::kWrite;
    trace_.back().value = payload;
  } else {
    record(Transaction::Kind::kWrite, index_, payload);
  }
}

void LcdController::reset_line(bool level) {
  if (!level) {
    in_reset_ = true;
    reset_since_ = events_.now();
    return;
  }
  in_reset_ = false;
  if (events_.now() - reset_since_ < kMinReset) return;  // a glitch, not a reset
  regs_.fill(0);
  index_ = 0;
  selected_ = false;
  append_bounded(trace_, Transaction{Transaction::Kind::kReset, 0, 0, reset_since_}, kTraceKept);
}

}  // namespace board
