// The companion's serial function: endpoint 0's control transfers as a state machine driven
// transaction by transaction, and the two bulk pipes of the data interface.

#include "platform/modem/companion_port.h"

#include <algorithm>
#include <cctype>

namespace modem {

namespace {

using usbbus::Handshake;

constexpr uint8_t kGetStatus = 0, kClearFeature = 1, kSetFeature = 3, kSetAddress = 5,
                  kGetDescriptor = 6, kGetConfiguration = 8, kSetConfiguration = 9,
                  kGetInterface = 10, kSetInterface = 11;
constexpr uint8_t kSetLineCoding = 0x20, kGetLineCoding = 0x21, kSetControlLineState = 0x22,
                  kSendBreak = 0x23;
constexpr uint8_t kInterfaces = 2;
constexpr uint8_t kBulkOut = 1, kBulkIn = 2, kNotify = 3;

constexpr uint8_t kDevice[18] = {18, 1, 0x00, 0x02, 0x02, 0, 0, CompanionPort::kPacket,
                                 CompanionPort::kVendor & 0xFF, CompanionPort::kVendor >> 8,
                                 CompanionPort::kProduct & 0xFF, CompanionPort::kProduct >> 8,
                                 0x00, 0x01, 1, 2, 0, 1};
// Communication interface 0 with its header (CDC 1.10), call management (handled on the data
// interface 1), abstract control model (line coding and control line state) and union
// functional descriptors and its notification endpoint; data interface 1 with its bulk pair.
constexpr uint8_t kConfig[67] = {
    9, 2, 67, 0, kInterfaces, 1, 0, 0xC0, 0x32,
    9, 4, 0, 0, 1, 2, 2, 1, 0,
    5, 0x24, 0x00, 0x10, 0x01,
    5, 0x24, 0x01, 0x00, 1,
    4, 0x24, 0x02, 0x02,
    5, 0x24, 0x06, 0, 1,
    7, 5, 0x80 | kNotify, 3, 16, 0, 16,
    9, 4, 1, 0, 2, 0x0A, 0, 0, 0,
    7, 5, kBulkOut, 2, CompanionPort::kPacket, 0, 0,
    7, 5, 0x80 | kBulkIn, 2, CompanionPort::kPacket, 0, 0};
constexpr char kManufacturer[] = "TALVORA ELECTRONICS";
constexpr char kProductName[] = "TKX-K410 Link Desk";

// "AT" alone, in either case, blanks allowed.
bool is_at(const std::string& line) {
  std::string command;
  for (char c : line) {
    if (c != ' ') command.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return command == "AT";
}

std::vector<uint8_t> string_descriptor(const char* text) {
  std::vector<uint8_t> d{0, 3};
  for (const char* c = text; *c; ++c) {
    d.push_back(static_cast<uint8_t>(*c));
    d.push_back(0);
  }
  d[0] = static_cast<uint8_t>(d.size());
  return d;
}

}  // namespace

CompanionPort::CompanionPort(std::function<void(bool open)> open) : on_open_(std::move(open)) {}

void CompanionPort::set_cable(bool present) {
  if (present == cable_) return;
  cable_ = present;
  if (!present) forget_session();
  if (on_attach_) on_attach_(present);
}

bool CompanionPort::bus_reset(bool) {
  if (!cable_) return false;
  forget_session();
  return false;
}

// Whatever a reset or the lines going away ends: the address, the configuration, the port's
// opening and the half-read lines.
void CompanionPort::forget_session() {
  address_ = 0;
  configuration_ = 0;
  phase_ = Phase::kIdle;
  stall_ = false;
  line_.clear();
  line_overrun_ = false;
  unread_.clear();
  zero_packet_due_ = false;
  set_open(false);
}

void CompanionPort::set_open(bool open) {
  if (open == open_) return;
  open_ = open;
  if (on_open_) on_open_(open);
}

// ---- Endpoint 0 -------------------------------------------------------------------------------

Handshake CompanionPort::setup(uint8_t address, std::span<const uint8_t> p) {
  if (!answers(address) || p.size() != 8) return Handshake::kNoAnswer;
  // A SETUP is always taken, and ends any control transfer still under way.
  request_ = {p[0], p[1], static_cast<uint16_t>(p[2] | p[3] << 8),
              static_cast<uint16_t>(p[4] | p[5] << 8), static_cast<uint16_t>(p[6] | p[7] << 8)};
  reply_.clear();
  received_.clear();
  sent_ = 0;
  if (request_.type & 0x80) {
    stall_ = !reply_of(request_, &reply_);
    if (reply_.size() > request_.length) reply_.resize(request_.length);
    phase_ = Phase::kDataIn;
  } else {
    stall_ = !accepts(request_);
    phase_ = request_.length ? Phase::kDataOut : Phase::kStatusIn;
  }
  return Handshake::kAck;
}

bool CompanionPort::reply_of(const Request& r, std::vector<uint8_t>* reply) const {
  const uint8_t recipient = r.type & 0x1F;
  if ((r.type & 0x60) == 0x20) {  // class requests, to the communication interface
    if (recipient != 1 || r.index != 0 || r.request != kGetLineCoding) return false;
    *reply = line_coding_;
    return true;
  }
  if ((r.type & 0x60) != 0) return false;
  switch (r.request) {
    case kGetStatus:  // the device is self-powered (the phone's battery); nothing halts
      *reply = {static_cast<uint8_t>(recipient == 0 ? 1 : 0), 0};
      return true;
    case kGetConfiguration:
      *reply = {configuration_};
      return recipient == 0;
    case kGetInterface:
      *reply = {0};
      return recipient == 1 && configuration_ != 0 && r.index < kInterfaces;
    case kGetDescriptor: {
      if (recipient != 0) return false;
      const uint8_t type = r.value >> 8, index = r.value & 0xFF;
      if (type == 1 && index == 0) {
        reply->assign(std::begin(kDevice), std::end(kDevice));
      } else if (type == 2 && index == 0) {
        reply->assign(std::begin(kConfig), std::end(kConfig));
      } else if (type == 3 && index == 0) {
        *reply = {4, 3, 0x09, 0x04};
      } else if (type == 3 && index == 1) {
        *reply = string_descriptor(kManufacturer);
      } else if (type == 3 && index == 2) {
        *reply = string_descriptor(kProductName);
      } else {
        return false;  // a full-speed device has no qualifier nor other-speed configuration
      }
      return true;
    }
    default:
      return false;
  }
}

bool CompanionPort::accepts(const Request& r) const {
  const uint8_t recipient = r.type & 0x1F;
  if ((r.type & 0x60) == 0x20) {
    if (recipient != 1 || r.index != 0) return false;
    if (r.request == kSetLineCoding) return r.length == 7;
    return (r.request == kSetControlLineState || r.request == kSendBreak) && r.length == 0;
  }
  if ((r.type & 0x60) != 0 || r.length != 0) return false;
  switch (r.request) {
    case kSetAddress:
      return recipient == 0 && r.value <= 127;
    case kSetConfiguration:
      return recipient == 0 && r.value <= 1;
    case kSetInterface:
      return recipient == 1 && configuration_ != 0 && r.index < kInterfaces && r.value == 0;
    case kClearFeature:
    case kSetFeature:
      return true;  // remote wake-up and endpoint halts: nothing here ever halts by itself
    default:
      return false;
  }
}

void CompanionPort::complete() {
  const Request& r = request_;
  if ((r.type & 0x60) == 0x20) {
    if (r.request == kSetLineCoding && received_.size() == 7) line_coding_ = received_;
    if (r.request == kSetControlLineState) set_open(configuration_ != 0 && (r.value & 1));
    return;
  }
  if (r.request == kSetAddress) address_ = static_cast<uint8_t>(r.value);
  if (r.request == kSetConfiguration) {
    configuration_ = static_cast<uint8_t>(r.value);
    if (configuration_ == 0) set_open(false);
  }
}

// ---- Transactions -----------------------------------------------------------------------------

Handshake CompanionPort::in(uint8_t address, uint8_t endpoint, std::vector<uint8_t>* data) {
  if (!answers(address)) return Handshake::kNoAnswer;
  data->clear();
  if (endpoint == 0) {
    if (stall_) return Handshake::kStall;
    if (phase_ == Phase::kStatusIn) {
      phase_ = Phase::kIdle;
      complete();
      return Handshake::kAck;
    }
    if (phase_ != Phase::kDataIn) return Handshake::kStall;
    const std::size_t n = std::min<std::size_t>(kPacket, reply_.size() - sent_);
    data->assign(reply_.begin() + static_cast<std::ptrdiff_t>(sent_),
                 reply_.begin() + static_cast<std::ptrdiff_t>(sent_ + n));
    sent_ += n;
    // A short packet, or all the host asked for, ends the data stage.
    if (n < kPacket || sent_ >= request_.length) phase_ = Phase::kStatusOut;
    return Handshake::kAck;
  }
  if (configuration_ == 0) return Handshake::kStall;
  if (endpoint == kNotify) return Handshake::kNak;
  if (endpoint != kBulkIn) return Handshake::kStall;
  if (unread_.empty() && !zero_packet_due_) return Handshake::kNak;
  const std::size_t n = std::min<std::size_t>(kPacket, unread_.size());
  data->assign(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(n));
  unread_.erase(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(n));
  // A full packet that empties the buffer is followed by a zero-length one, so the PC's read
  // ends there rather than waiting for more.
  zero_packet_due_ = n == kPacket && unread_.empty();
  return Handshake::kAck;
}

Handshake CompanionPort::out(uint8_t address, uint8_t endpoint, std::span<const uint8_t> data) {
  if (!answers(address)) return Handshake::kNoAnswer;
  if (endpoint == 0) {
    if (stall_) return Handshake::kStall;
    if (phase_ == Phase::kDataOut) {
      received_.insert(received_.end(), data.begin(), data.end());
      if (received_.size() >= request_.length) phase_ = Phase::kStatusIn;
      return Handshake::kAck;
    }
    // The host's status stage after an IN request, even one it ended early.
    if ((phase_ == Phase::kStatusOut || phase_ == Phase::kDataIn) && data.empty()) {
      phase_ = Phase::kIdle;
      return Handshake::kAck;
    }
    return Handshake::kStall;
  }
  if (configuration_ == 0 || endpoint != kBulkOut) return Handshake::kStall;
  serial_bytes(data);
  return Handshake::kAck;
}

// ---- The serial line --------------------------------------------------------------------------

void CompanionPort::serial_bytes(std::span<const uint8_t> data) {
  for (uint8_t c : data) {
    if (c == '\r' || c == '\n') {
      if (line_overrun_ || !line_.empty()) answer(!line_overrun_ && is_at(line_));
      line_.clear();
      line_overrun_ = false;
    } else if (line_.size() < kLineLimit) {
      line_.push_back(static_cast<char>(c));
    } else {
      line_overrun_ = true;
    }
  }
}

void CompanionPort::answer(bool ok) {
  const std::string text = ok ? "\r\nOK\r\n" : "\r\nERROR\r\n";
  if (unread_.size() + text.size() > kUnread) return;
  unread_.insert(unread_.end(), text.begin(), text.end());
}

}  // namespace modem
