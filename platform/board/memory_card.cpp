// The card core shared by the embedded flash and the micro-SD card.

#include "platform/board/memory_card.h"

#include <algorithm>

namespace board {

using Kind = dm340::SdBusCard::Response::Kind;

MemoryCard::MemoryCard(sim::EventQueue& events, Timing timing)
    : events_(events), timing_(timing) {}

void MemoryCard::load(std::unique_ptr<CardImage> image, uint64_t capacity) {
  ahead_.clear();
  image_ = std::move(image);
  capacity_ = image_ ? capacity : 0;
  present_ = true;
  // A card put in powers up from nothing: no address, one-bit bus, no pending errors.
  state_ = State::kIdle;
  rca_ = 0;
  width_ = 1;
  block_len_ = kSector;
  errors_ = 0;
  app_cmd_ = false;
  power_up_started_ = false;
  on_reset();
}

std::unique_ptr<CardImage> MemoryCard::take_image() {
  settle();
  capacity_ = 0;
  state_ = State::kIdle;
  return std::move(image_);
}

void MemoryCard::clear_faults() {
  write_budget_ = UINT64_MAX;
  bad_reads_left_ = 0;
  pull_countdown_ = UINT64_MAX;
  pull_index_ = -1;
  stalled_ = false;
}

// --- Commands ---

dm340::SdBusCard::Response MemoryCard::command(uint8_t index, uint32_t arg) {
  settle();
  if (!present() || state_ == State::kIna) return none();
  if (index == pull_index_ && --pull_occurrence_ == 0) {
    pull_index_ = -1;
    pull();
    return none();
  }
  const bool app = app_cmd_;
  app_cmd_ = false;

  bool handled = false;
  Response r = protocol_command(index, arg, app, &handled);
  if (handled) return r;

  switch (index) {
    case sd_cmd::kGoIdle:  // from any state
      state_ = State::kIdle;
      rca_ = 0;
      width_ = 1;
      block_len_ = kSector;
      errors_ = 0;
      power_up_started_ = false;
      on_reset();
      return none();

    case sd_cmd::kAllSendCid:  // only cards that finished power-up and have no address yet
      if (state_ != State::kReady) return illegal();
      state_ = State::kIdent;
      return long_reply(cid());

    case sd_cmd::kSelect: {  // by address; any other address deselects without an answer
      if (rca_ != 0 && addressed(arg)) {
        if (state_ != State::kStby && state_ != State::kDis) return illegal();
        Response sel = r1();
        state_ = State::kTran;
        return sel;
      }
      if (state_ == State::kTran || state_ == State::kData || state_ == State::kPrg) {
        state_ = State::kStby;
        multi_ = false;
      }
      return none();
    }

    case sd_cmd::kSendCsd:
    case sd_cmd::kSendCid:
      if (!addressed(arg)) return none();
      if (state_ != State::kStby) return illegal();
      return long_reply(index == sd_cmd::kSendCsd ? csd() : cid());

    case sd_cmd::kStop: {  // a read ends at once; written blocks are already programmed
      if (state_ != State::kData && state_ != State::kRcv) return illegal();
      Response stop = r1();
      state_ = State::kTran;
      multi_ = false;
      return stop;
    }

    case sd_cmd::kSendStatus:
      if (!addressed(arg)) return none();
      if (state_ == State::kIdle || state_ == State::kReady || state_ == State::kIdent)
        return illegal();
      return r1();

    case sd_cmd::kGoInactive:
      if (!addressed(arg)) return none();
      if (state_ == State::kIdle || state_ == State::kReady || state_ == State::kIdent)
        return illegal();
      state_ = State::kIna;
      return none();

    case sd_cmd::kSetBlockLen:
      if (state_ != State::kTran) return illegal();
      if (arg != kSector) return r1(kBlockLenError);  // only whole sectors are supported
      block_len_ = arg;
      return r1();

    case sd_cmd::kReadSingle:
    case sd_cmd::kReadMulti:
      return read_command(index, arg);
    case sd_cmd::kWriteSingle:
    case sd_cmd::kWriteMulti:
      return write_command(index, arg);

    default:
      return illegal();
  }
}

dm340::SdBusCard::Response MemoryCard::read_command(uint8_t index, uint32_t arg) {
  if (state_ != State::kTran) return illegal();
  if (block_len_ != kSector) return r1(kBlockLenError);
  if (arg % kSector) return r1(kAddressError);
  if (arg >= capacity_) return r1(kOutOfRange);
  Response r = r1();
  state_ = State::kData;
  cursor_ = arg;
  multi_ = index == sd_cmd::kReadMulti;
  if (multi_) {
    if (run_bytes_ > 0) last_run_bytes_ = run_bytes_;
    run_bytes_ = 0;
  }
  return r;
}

dm340::SdBusCard::Response MemoryCard::write_command(uint8_t index, uint32_t arg) {
  if (state_ != State::kTran) return illegal();
  if (block_len_ != kSector) return r1(kBlockLenError);
  if (arg % kSector) return r1(kAddressError);
  if (arg >= capacity_) return r1(kOutOfRange);
  Response r = r1();
  state_ = State::kRcv;
  cursor_ = arg;
  multi_ = index == sd_cmd::kWriteMulti;
  return r;
}

// --- Data ---

dm340::SdBusCard::Data MemoryCard::read_block(std::span<uint8_t> out) {
  if (!present() || state_ != State::kData || stalled_) return Data::kSilent;
  if (pull_due()) return Data::kSilent;
  if (out.size() != block_len_) return Data::kCrcError;  // the CRC lands where it is not read
  if (cursor_ + kSector > capacity_) {  // the card stops at its end
    errors_ |= kOutOfRange;
    return Data::kSilent;
  }
  if (bad_reads_left_ && cursor_ / kSector == bad_sector_) {
    --bad_reads_left_;
    return Data::kCrcError;
  }
  if (!read_sector(out)) {
    errors_ |= kCardEccFailed | kError;
    return Data::kCrcError;
  }
  cursor_ += kSector;
  ++sectors_read_;
  if (!multi_) state_ = State::kTran;
  return Data::kOk;
}

bool MemoryCard::read_sector(std::span<uint8_t> out) {
  if (!multi_) return image_->read(cursor_, out);
  if (ahead_.empty() || cursor_ < ahead_at_ || cursor_ + kSector > ahead_at_ + ahead_.size()) {
    const size_t piece = std::clamp<size_t>(std::max(last_run_bytes_, 2 * run_bytes_), kMinPiece, kReadAhead);
    ahead_.resize(static_cast<size_t>(std::min<uint64_t>(piece, capacity_ - cursor_)));
    ahead_at_ = cursor_;
    if (!image_->read(cursor_, ahead_)) {  // the failing block is found one at a time
      ahead_.clear();
      return image_->read(cursor_, out);
    }
  }
  std::copy_n(ahead_.begin() + static_cast<ptrdiff_t>(cursor_ - ahead_at_), kSector, out.begin());
  run_bytes_ += kSector;
  return true;
}

dm340::SdBusCard::Data MemoryCard::write_block(std::span<const uint8_t> in) {
  if (!present() || state_ != State::kRcv || stalled_) return Data::kSilent;
  if (pull_due()) return Data::kSilent;
  if (in.size() != block_len_) return Data::kCrcError;
  if (cursor_ + kSector > capacity_) {
    errors_ |= kOutOfRange;
    return Data::kWriteError;
  }
  if (write_budget_ == 0 || !image_->write(cursor_, in)) {
    errors_ |= kError;
    return Data::kWriteError;
  }
  if (write_budget_ != UINT64_MAX) --write_budget_;
  cursor_ += kSector;
  ++sectors_written_;
  if (!multi_) state_ = State::kTran;
  return Data::kOk;
}

// Written blocks are gathered by the image; a failed data phase, a stop and every further
// command find them programmed. What a read took ahead goes too: the next read takes the
// image afresh.
bool MemoryCard::settle() {
  ahead_.clear();
  if (image_ == nullptr || image_->flush()) return true;
  errors_ |= kError;
  return false;
}

void MemoryCard::end_data() {
  settle();
  if (state_ == State::kData || state_ == State::kRcv) state_ = State::kTran;
  multi_ = false;
}

bool MemoryCard::pull_due() {
  if (pull_countdown_ == UINT64_MAX) return false;
  if (pull_countdown_ == 0) {
    pull_countdown_ = UINT64_MAX;
    pull();
    return true;
  }
  --pull_countdown_;
  return false;
}

// --- Replies ---

bool MemoryCard::powered_up() {
  if (!power_up_started_) {
    power_up_started_ = true;
    ready_at_ = events_.now() + timing_.power_up;
  }
  return events_.now() >= ready_at_;
}

uint32_t MemoryCard::status_word(uint32_t errors) const {
  uint32_t s = errors_ | errors | static_cast<uint32_t>(state_) << 9;
  if (state_ != State::kPrg) s |= kReadyForData;
  if (app_cmd_) s |= kAppCmd;
  return s;
}

uint32_t MemoryCard::take_status(uint32_t errors) {
  const uint32_t s = status_word(errors);
  errors_ = 0;
  return s;
}

dm340::SdBusCard::Response MemoryCard::illegal() {
  errors_ |= kIllegalCommand;
  return none();
}

dm340::SdBusCard::Response MemoryCard::r1(uint32_t errors) {
  return short_reply(take_status(errors));
}

dm340::SdBusCard::Response MemoryCard::short_reply(uint32_t value) const {
  Response r;
  r.kind = Kind::kShort;
  r.value = value;
  return r;
}

dm340::SdBusCard::Response MemoryCard::long_reply(const std::array<uint32_t, 4>& reg) const {
  Response r;
  r.kind = Kind::kLong;
  r.reg = reg;
  return r;
}

// --- Registers ---

void put_bits(std::array<uint32_t, 4>& reg, unsigned lsb, unsigned width, uint32_t value) {
  for (unsigned k = 0; k < width; ++k) {
    const unsigned bit = lsb + k;
    const uint32_t m = 1u << (bit % 32);
    if ((value >> k) & 1) {
      reg[bit / 32] |= m;
    } else {
      reg[bit / 32] &= ~m;
    }
  }
}

CsdSize csd_size(uint64_t bytes, unsigned max_read_bl_len) {
  CsdSize best;
  for (unsigned bl = 9; bl <= max_read_bl_len; ++bl) {
    for (unsigned mult = 0; mult <= 7; ++mult) {
      const uint64_t unit = 1ull << (bl + mult + 2);
      const uint64_t count = std::min<uint64_t>(bytes / unit, 4096);
      if (count == 0) continue;
      if (count * unit > best.bytes) {
        best = {bl, mult, static_cast<unsigned>(count - 1), count * unit};
      }
    }
  }
  return best;
}

void seal_register(std::array<uint32_t, 4>& reg) {
  uint8_t crc = 0;
  for (int bit = 127; bit >= 8; --bit) {
    const unsigned in = (reg[bit / 32] >> (bit % 32)) & 1;
    const unsigned top = (crc >> 6) & 1;
    crc = static_cast<uint8_t>((crc << 1) & 0x7F);
    if (in ^ top) crc ^= 0x09;
  }
  put_bits(reg, 0, 8, static_cast<uint32_t>(crc) << 1 | 1);
}

}  // namespace board
