// The SD host controller model. One event at a time is in flight: the end of a command's
// response phase, the arrival of a read block, the card taking a written block, the end of its
// programming, or a data time-out. The data port itself takes no events: BUF0 moves halfwords
// of the block buffer, and only the last halfword of a block schedules the next step.

#include "platform/dm340/sdhost.h"

#include <algorithm>
#include <bit>

#include "platform/dm340/sd_commands.h"

namespace dm340 {

namespace {

constexpr uint32_t kRegCmd = 0x00;
constexpr uint32_t kRegPortSel = 0x02;
constexpr uint32_t kRegArg0 = 0x04;
constexpr uint32_t kRegArg1 = 0x06;
constexpr uint32_t kRegStop = 0x08;
constexpr uint32_t kRegSecCnt = 0x0A;
constexpr uint32_t kRegRsp0 = 0x0C;
constexpr uint32_t kRegRsp7 = 0x1A;
constexpr uint32_t kRegInfo1 = 0x1C;
constexpr uint32_t kRegInfo2 = 0x1E;
constexpr uint32_t kRegInfo1Mask = 0x20;
constexpr uint32_t kRegInfo2Mask = 0x22;
constexpr uint32_t kRegClkCtrl = 0x24;
constexpr uint32_t kRegSize = 0x26;
constexpr uint32_t kRegOption = 0x28;
constexpr uint32_t kRegErrSts1 = 0x2C;
constexpr uint32_t kRegErrSts2 = 0x2E;
constexpr uint32_t kRegBuf0 = 0x30;
constexpr uint32_t kRegSoftRst = 0xE0;

constexpr uint16_t kInfo1Events = SdHost::kRspEnd | SdHost::kAccessEnd | SdHost::kCardRemoved |
                                  SdHost::kCardInserted;
constexpr uint16_t kInfo2Events = 0x007F | SdHost::kBre | SdHost::kBwe | SdHost::kIllegalAccess;

constexpr uint16_t kStopSecEnable = 0x0100;
constexpr uint16_t kStopNow = 0x0001;
constexpr uint16_t kOptionOneBit = 0x8000;

// ERR_STS1 / ERR_STS2 bits (see the header).
constexpr uint16_t kErr1RspEndBit = 0x0004;
constexpr uint16_t kErr1RspCrc = 0x0100;
constexpr uint16_t kErr1ReadCrc = 0x0400;
constexpr uint16_t kErr1WriteStatus = 0x0800;
constexpr uint16_t kErr2RspTimeout = 0x0001;
constexpr uint16_t kErr2ReadTimeout = 0x0010;
constexpr uint16_t kErr2StatusTimeout = 0x0020;

// Reset values: the slowest useful clock, off; 512-byte blocks; the longest data time-out
// but one; every interrupt masked.
constexpr uint16_t kResetClk = 0x0020;
constexpr uint16_t kResetOption = 0x00EE;
constexpr uint16_t kResetMask1 = 0x031D;
constexpr uint16_t kResetMask2 = 0x8B7F;

// Bits of the serial protocol that the phases last, in card clocks.
constexpr uint64_t kCommandBits = 48;
constexpr uint64_t kShortResponseBits = 48;
constexpr uint64_t kLongResponseBits = 136;
constexpr uint64_t kResponseGap = 2;       // Ncr: the card answers two clocks after the command
constexpr uint64_t kResponseWindow = 64;   // no start bit by then: response time-out
constexpr uint64_t kCrcStatusBits = 8;

using Kind = SdBusCard::Response::Kind;

// The response kind the controller expects when the command word leaves it to the index.
// Every application command answers in 48 bits (R1, or R3 for ACMD41).
Kind kind_by_index(unsigned index, bool app) {
  if (app) return Kind::kShort;
  switch (index) {
    case sd_cmd::kGoIdle:
    case sd_cmd::kSetDsr:
    case sd_cmd::kGoInactive:
      return Kind::kNone;
    case sd_cmd::kAllSendCid:
    case sd_cmd::kSendCsd:
    case sd_cmd::kSendCid:
      return Kind::kLong;
    default: return Kind::kShort;
  }
}

// Commands whose data phase the controller runs without being told: block reads and writes.
bool data_by_index(unsigned index, bool app, bool* read, bool* multi) {
  if (app) {
    *read = true;
    *multi = false;
    return index == sd_cmd::kAppSdStatus || index == sd_cmd::kAppSendNumWrBlocks ||
           index == sd_cmd::kAppSendScr;
  }
  *multi = index == sd_cmd::kReadMulti || index == sd_cmd::kWriteMulti;
  *read = index == sd_cmd::kReadSingle || index == sd_cmd::kReadMulti ||
          index == sd_cmd::kSendWriteProtect || index == sd_cmd::kGenCmd;
  return *read || index == sd_cmd::kWriteSingle || index == sd_cmd::kWriteMulti ||
         index == sd_cmd::kProgramCsd || index == sd_cmd::kLockUnlock;
}

uint16_t register_bits(const std::array<uint32_t, 4>& reg, unsigned first) {
  uint32_t v = 0;
  for (unsigned k = 0; k < 16; ++k) {
    const unsigned bit = first + k;
    if (bit < 128 && (reg[bit / 32] >> (bit % 32)) & 1) v |= 1u << k;
  }
  return static_cast<uint16_t>(v);
}

}  // namespace

SdHost::SdHost(sim::EventQueue& events, std::function<void(bool)> irq_line)
    : events_(events), irq_line_(std::move(irq_line)) {
  reset();
}

SdHost::~SdHost() { cancel_events(); }

void SdHost::attach() {
  bus_attach(kBase, SdHost::kSize, this);
  bus_attach_fifo(kBase + kRegBuf0, this, this);
}
void SdHost::detach() {
  bus_detach_fifo(this);
  bus_detach(this);
}

void SdHost::connect(SdBusCard* card) {
  if (std::find(cards_.begin(), cards_.end(), card) == cards_.end()) cards_.push_back(card);
}

void SdHost::disconnect(SdBusCard* card) {
  cards_.erase(std::remove(cards_.begin(), cards_.end(), card), cards_.end());
  if (data_card_ == card) data_card_ = nullptr;  // the phase in flight finds no card
}

void SdHost::set_card_detect(bool present) {
  if (present == card_detect_) return;
  card_detect_ = present;
  info1_ |= present ? kCardInserted : kCardRemoved;
  update_irq();
}

// --- Registers ---

uint16_t SdHost::read16(uint32_t addr) {
  const uint32_t off = addr - kBase;
  if (off == kRegBuf0) [[likely]] {
    if (phase_ != Phase::kReading || !buffer_full_) {
      info2_ |= kIllegalRead;
      update_irq();
      return 0;
    }
    const uint16_t v = buffer_[port_pos_];
    if (++port_pos_ == block_words_) {
      buffer_full_ = false;
      port_pos_ = 0;
      block_done();
    }
    return v;
  }
  switch (off) {
    case kRegCmd: return cmd_;
    case kRegPortSel: return portsel_;
    case kRegArg0: return arg0_;
    case kRegArg1: return arg1_;
    case kRegStop: return stop_;
    case kRegSecCnt: return seccnt_;
    case kRegInfo1:
      return static_cast<uint16_t>(info1_ | (card_detect_ ? kCardDetect : 0) | kWriteEnabled);
    case kRegInfo2:
      // Busy is not modelled on DAT0: cards finish programming before they answer again.
      return static_cast<uint16_t>(info2_ | kDat0 | (phase_ != Phase::kIdle ? kCmdBusy : 0));
    case kRegInfo1Mask: return mask1_;
    case kRegInfo2Mask: return mask2_;
    case kRegClkCtrl: return clk_ctrl_;
    case kRegSize: return size_;
    case kRegOption: return option_;
    case kRegErrSts1: return err1_;
    case kRegErrSts2: return err2_;
    case kRegSoftRst: return in_reset_ ? 0x0006 : 0x0007;
    default:
      if (off >= kRegRsp0 && off <= kRegRsp7) return rsp_[(off - kRegRsp0) / 2];
      return 0;
  }
}

// A run is what its single accesses would be: the halfwords in order, and the last one of a
// block ending it. Runs that would meet an illegal access, or cross into the next block, go
// one access at a time instead.
bool SdHost::can_run16(uint32_t addr, uint32_t count, bool write) const {
  if (addr - kBase != kRegBuf0) return false;
  const bool ready = write ? phase_ == Phase::kWriting && !buffer_full_
                           : phase_ == Phase::kReading && buffer_full_;
  return ready && port_pos_ + count <= block_words_;
}

void SdHost::read16_run(uint32_t addr, uint16_t* out, uint32_t count) {
  if (count == 0) return;
  if (!can_run16(addr, count, false)) {
    for (uint32_t i = 0; i < count; ++i) out[i] = read16(addr);
    return;
  }
  std::copy_n(buffer_.begin() + port_pos_, count - 1, out);
  port_pos_ += count - 1;
  out[count - 1] = read16(addr);
}

void SdHost::write16_run(uint32_t addr, const uint16_t* in, uint32_t count) {
  if (count == 0) return;
  if (!can_run16(addr, count, true)) {
    for (uint32_t i = 0; i < count; ++i) write16(addr, in[i]);
    return;
  }
  std::copy_n(in, count - 1, buffer_.begin() + port_pos_);
  port_pos_ += count - 1;
  write16(addr, in[count - 1]);
}

void SdHost::write16(uint32_t addr, uint16_t v) {
  const uint32_t off = addr - kBase;
  if (off == kRegBuf0) [[likely]] {
    if (phase_ != Phase::kWriting || buffer_full_) {
      info2_ |= kIllegalWrite;
      update_irq();
      return;
    }
    buffer_[port_pos_] = v;
    if (++port_pos_ == block_words_) {
      buffer_full_ = true;
      port_pos_ = 0;
      event_ = events_.schedule_in(block_time() + clocks(kCrcStatusBits),
                                   [this] { send_block(); });
    }
    return;
  }
  if (off == kRegSoftRst) {
    if (!(v & 1)) {
      reset();
      in_reset_ = true;
    } else {
      in_reset_ = false;
    }
    return;
  }
  if (in_reset_) return;
  switch (off) {
    case kRegCmd:
      if (phase_ != Phase::kIdle) {
        info2_ |= kIllegalAccess;  // a command while the last one still runs is dropped
        update_irq();
        return;
      }
      cmd_ = v;
      err1_ = kCrcStatusGood;
      err2_ = 0;
      phase_ = Phase::kCommand;
      if (clock_enabled()) {
        start_command();
      } else {
        command_waits_for_clock_ = true;  // it goes out on the first card clock
      }
      return;
    case kRegPortSel: portsel_ = v; return;
    case kRegArg0: arg0_ = v; return;
    case kRegArg1: arg1_ = v; return;
    case kRegStop:
      stop_ = v & kStopSecEnable;
      if ((v & kStopNow) && (phase_ == Phase::kReading || phase_ == Phase::kWriting)) {
        end_data_phase();
      }
      return;
    case kRegSecCnt: seccnt_ = v; return;
    case kRegInfo1: info1_ &= v; update_irq(); return;
    case kRegInfo2: info2_ &= v; update_irq(); return;
    case kRegInfo1Mask: mask1_ = v; update_irq(); return;
    case kRegInfo2Mask: mask2_ = v; update_irq(); return;
    case kRegClkCtrl:
      clk_ctrl_ = v & 0x01FF;
      if (clock_enabled() && command_waits_for_clock_) {
        command_waits_for_clock_ = false;
        start_command();
      }
      return;
    case kRegSize: size_ = v; return;
    case kRegOption: option_ = v; return;
    default: return;  // responses and error registers are read-only
  }
}

// --- Commands ---

SdHost::Decoded SdHost::decode(uint16_t word) const {
  const unsigned index = word & 0x3F;
  const bool app = (word & 0xC0) == 0x40;
  Decoded d{};
  switch ((word >> 8) & 7) {
    case 0: {
      d.kind = kind_by_index(index, app);
      d.data = data_by_index(index, app, &d.read, &d.multi);
      return d;
    }
    case 3: d.kind = Kind::kNone; break;
    case 6: d.kind = Kind::kLong; break;
    default: d.kind = Kind::kShort; break;  // R1, R1b, R3 and the others of 48 bits
  }
  d.data = (word & 0x0800) != 0;
  d.read = (word & 0x1000) != 0;
  d.multi = (word & 0x2000) != 0;
  return d;
}

void SdHost::start_command() {
  const uint8_t index = cmd_ & 0x3F;
  const uint32_t arg = static_cast<uint32_t>(arg1_) << 16 | arg0_;
  const Decoded d = decode(cmd_);

  SdBusCard::Response answer;
  SdBusCard* responder = nullptr;
  int answers = 0;
  bool garbled = false;
  for (SdBusCard* card : cards_) {
    SdBusCard::Response r = card->command(index, arg);
    if (r.kind == Kind::kNone) continue;
    ++answers;
    answer = r;
    responder = card;
    if (!signal_ok(*card, false)) garbled = true;
  }
  if (answers > 1) garbled = true;  // two cards driving CMD at once

  uint64_t bits = kCommandBits;
  if (d.kind == Kind::kNone) {
    bits += kResponseGap;
  } else if (answers == 0) {
    bits += kResponseWindow;
  } else {
    bits += kResponseGap + (answer.kind == Kind::kLong ? kLongResponseBits : kShortResponseBits);
  }

  trace_.push_back({events_.now(), cmd_, arg, answers > 0});
  if (trace_.size() > kTraceDepth) trace_.pop_front();

  event_ = events_.schedule_in(clocks(bits), [this, d, answer, responder, answers, garbled] {
    event_ = 0;
    info1_ |= kRspEnd;
    if (d.kind == Kind::kNone) {
      phase_ = Phase::kIdle;
    } else if (answers == 0) {
      info2_ |= kRspTimeout;
      err2_ |= kErr2RspTimeout;
      phase_ = Phase::kIdle;
    } else if (garbled) {
      info2_ |= kCrcErr;
      err1_ |= kErr1RspCrc;
      phase_ = Phase::kIdle;
    } else if (answer.kind != d.kind) {
      info2_ |= kEndErr;
      err1_ |= kErr1RspEndBit;
      phase_ = Phase::kIdle;
    } else {
      if (answer.kind == Kind::kShort) {
        rsp_ = {};
        rsp_[0] = static_cast<uint16_t>(answer.value);
        rsp_[1] = static_cast<uint16_t>(answer.value >> 16);
        rsp_[2] = cmd_ & 0x3F;  // response bits 45..40: the index field
      } else {
        for (unsigned n = 0; n < 8; ++n) rsp_[n] = register_bits(answer.reg, 8 + 16 * n);
      }
      if (d.data) {
        data_card_ = responder;
        start_data();
      } else {
        phase_ = Phase::kIdle;
      }
    }
    update_irq();
  });
}

// --- Data ---

void SdHost::start_data() {
  const Decoded d = decode(cmd_);
  if (!d.multi) {
    blocks_left_ = 1;
  } else if (stop_ & kStopSecEnable) {
    blocks_left_ = seccnt_ ? seccnt_ : 65536;
  } else {
    blocks_left_ = UINT32_MAX;
  }
  const unsigned bytes = std::clamp<unsigned>(size_ & ~1u, 2, kBlockMax);
  block_words_ = bytes / 2;
  port_pos_ = 0;
  buffer_full_ = false;
  if (d.read) {
    phase_ = Phase::kReading;
    const sim::Nanos access = data_card_ ? data_card_->access_time() : 0;
    event_ = events_.schedule_in(access + block_time(), [this] { fetch_block(); });
  } else {
    phase_ = Phase::kWriting;
    info2_ |= kBwe;
  }
}

void SdHost::fetch_block() {
  event_ = 0;
  std::span<uint8_t> out(reinterpret_cast<uint8_t*>(buffer_.data()), block_words_ * 2);
  SdBusCard::Data r = SdBusCard::Data::kSilent;
  if (data_card_) {
    r = data_card_->read_block(out);
    if (r == SdBusCard::Data::kOk && !signal_ok(*data_card_, true)) r = SdBusCard::Data::kCrcError;
  }
  switch (r) {
    case SdBusCard::Data::kOk:
      buffer_full_ = true;
      ++blocks_read_;
      info2_ |= kBre;
      update_irq();
      return;
    case SdBusCard::Data::kCrcError:
    case SdBusCard::Data::kWriteError:
      fail_data(kCrcErr, kErr1ReadCrc, 0, 0);
      return;
    case SdBusCard::Data::kSilent:
      fail_data(kDataTimeout, 0, kErr2ReadTimeout, data_timeout());
      return;
  }
}

void SdHost::send_block() {
  event_ = 0;
  std::span<const uint8_t> in(reinterpret_cast<const uint8_t*>(buffer_.data()),
                              block_words_ * 2);
  SdBusCard::Data r = SdBusCard::Data::kSilent;
  if (data_card_) {
    r = signal_ok(*data_card_, true) ? data_card_->write_block(in)
                                      : SdBusCard::Data::kCrcError;
  }
  switch (r) {
    case SdBusCard::Data::kOk:
      if (blocks_left_ == 1 && !data_card_->settle()) {
        err1_ = static_cast<uint16_t>((err1_ & ~0x7000) | kCrcStatusWriteError);
        fail_data(kCrcErr, kErr1WriteStatus, 0, 0);
        return;
      }
      ++blocks_written_;
      event_ = events_.schedule_in(data_card_->program_time(), [this] {
        event_ = 0;
        buffer_full_ = false;
        block_done();
      });
      return;
    case SdBusCard::Data::kCrcError:
    case SdBusCard::Data::kWriteError:
      err1_ = static_cast<uint16_t>((err1_ & ~0x7000) |
                                    (r == SdBusCard::Data::kCrcError ? kCrcStatusBad
                                                                      : kCrcStatusWriteError));
      fail_data(kCrcErr, kErr1WriteStatus, 0, 0);
      return;
    case SdBusCard::Data::kSilent:
      fail_data(kDataTimeout, 0, kErr2StatusTimeout, data_timeout());
      return;
  }
}

// A block has left the buffer (read) or been programmed (write).
void SdHost::block_done() {
  if (blocks_left_ != UINT32_MAX && --blocks_left_ == 0) {
    end_data_phase();
    return;
  }
  if (phase_ == Phase::kReading) {
    event_ = events_.schedule_in(block_time(), [this] { fetch_block(); });
  } else {
    info2_ |= kBwe;
    update_irq();
  }
}

// A failed data phase ends without RW_ACCS_END: only the error bits tell the firmware.
void SdHost::fail_data(uint16_t info2, uint16_t err1, uint16_t err2, sim::Nanos after) {
  auto fail = [this, info2, err1, err2] {
    event_ = 0;
    info2_ |= info2;
    err1_ |= err1;
    err2_ |= err2;
    if (data_card_) data_card_->end_data();
    data_card_ = nullptr;
    buffer_full_ = false;
    phase_ = Phase::kIdle;
    update_irq();
  };
  if (after == 0) {
    fail();
  } else {
    event_ = events_.schedule_in(after, fail);
  }
}

void SdHost::end_data_phase() {
  cancel_events();
  if (data_card_ && phase_ == Phase::kWriting) data_card_->settle();
  info1_ |= kAccessEnd;
  data_card_ = nullptr;
  buffer_full_ = false;
  phase_ = Phase::kIdle;
  update_irq();
}

// --- Timing and signalling ---

uint64_t SdHost::card_divisor() const {
  const unsigned code = clk_ctrl_ & 0xFF;
  return code == 0 ? 2 : 4ull * std::bit_floor(code);
}

uint64_t SdHost::card_clock_hz() const { return kControllerHz / card_divisor(); }

sim::Nanos SdHost::clocks(uint64_t n) const {
  return (n * card_divisor() * 1'000'000'000ull + kControllerHz - 1) / kControllerHz;
}

sim::Nanos SdHost::data_timeout() const {
  const unsigned top = std::min(14u, static_cast<unsigned>((option_ >> 4) & 0xF));
  return clocks(1ull << (13 + top));
}

// Start bit, the data on the lines, CRC16 per line and the end bit.
sim::Nanos SdHost::block_time() const {
  const unsigned width = (option_ & kOptionOneBit) ? 1 : 4;
  return clocks(block_words_ * 16ull / width + 18);
}

bool SdHost::signal_ok(const SdBusCard& card, bool data) const {
  if (card_clock_hz() > card.max_clock_hz()) return false;
  if (!data) return true;
  const unsigned width = (option_ & kOptionOneBit) ? 1 : 4;
  return width == card.bus_width();
}

void SdHost::cancel_events() {
  if (event_) events_.cancel(event_);
  event_ = 0;
}

void SdHost::reset() {
  cancel_events();
  phase_ = Phase::kIdle;
  command_waits_for_clock_ = false;
  data_card_ = nullptr;
  buffer_full_ = false;
  port_pos_ = 0;
  cmd_ = portsel_ = arg0_ = arg1_ = stop_ = seccnt_ = 0;
  rsp_ = {};
  info1_ = info2_ = 0;
  mask1_ = kResetMask1;
  mask2_ = kResetMask2;
  clk_ctrl_ = kResetClk;
  size_ = kBlockMax;
  option_ = kResetOption;
  err1_ = kCrcStatusGood;
  err2_ = 0;
  update_irq();
}

void SdHost::update_irq() {
  const bool level = (info1_ & ~mask1_ & kInfo1Events) || (info2_ & ~mask2_ & kInfo2Events);
  if (level == irq_level_) return;
  irq_level_ = level;
  if (irq_line_) irq_line_(level);
}

}  // namespace dm340
