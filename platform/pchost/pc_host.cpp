// The PC's host controller and its enumeration. Everything runs as events on the simulated
// clock; the controller model answers each transaction at once.

#include "platform/pchost/pc_host.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/pchost/bot_client.h"
#include "platform/pchost/mtp_client.h"
#include "platform/pchost/disk_export.h"
#include "platform/pchost/nbd_export.h"
#include "platform/pchost/serial_client.h"
#include "platform/pchost/usbip_server.h"
#include "platform/port/byte_io.h"

namespace pchost {

namespace {

constexpr uint8_t kGetStatus = 0, kSetAddress = 5, kGetDescriptor = 6, kSetConfiguration = 9;
constexpr uint8_t kDtDevice = 1, kDtConfig = 2, kDtString = 3, kDtInterface = 4,
                  kDtEndpoint = 5, kDtQualifier = 6;

// The bus's own times (connect debounce, port reset, recovery after SET_ADDRESS), and the
// host's own patience.
constexpr sim::Nanos kDebounce = 100 * sim::kMilli;
constexpr sim::Nanos kResetTime = 10 * sim::kMilli;
constexpr sim::Nanos kResetRecovery = 10 * sim::kMilli;
constexpr sim::Nanos kSetAddressRecovery = 2 * sim::kMilli;
// A NAKing endpoint is asked again within a few microseconds, as a high-speed host
// controller's schedule comes round to it (PING on a bulk OUT).
constexpr sim::Nanos kNakRetry = 5 * sim::kMicro;
constexpr sim::Nanos kControlTimeout = 5 * sim::kSecond;
// A bulk or interrupt transfer gives up after this long without a packet the device took or
// gave. A host's client moves a large object in transfers of a bounded size, each timed on its
// own, so however long the whole object takes, only a device that stops moving fails it.
constexpr sim::Nanos kBulkTimeout = 30 * sim::kSecond;
constexpr int kNoAnswerLimit = 3;
// What an IN transfer takes ahead for its data, whatever length it asks for.
constexpr std::size_t kMostReserved = 1 << 20;


std::string hex4(uint16_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04x", v);
  return b;
}

// A string descriptor's UTF-16LE text as ASCII, '?' for the rest.
std::string string_text(const std::vector<uint8_t>& d) {
  std::string s;
  for (std::size_t i = 2; i + 1 < d.size() && i + 1 < d[0]; i += 2) {
    const uint16_t c = byteio::le16(&d[i]);
    s.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  }
  return s;
}

}  // namespace

std::array<uint8_t, 8> SetupPacket::bytes() const {
  std::array<uint8_t, 8> b{bmRequestType, bRequest};
  byteio::put_le16(&b[2], wValue);
  byteio::put_le16(&b[4], wIndex);
  byteio::put_le16(&b[6], wLength);
  return b;
}

std::string check_device_descriptor(const std::vector<uint8_t>& d, bool high_speed) {
  if (d.size() != 18 || d[0] != 18) return "device descriptor is not 18 bytes";
  if (d[1] != kDtDevice) return "device descriptor has type " + std::to_string(d[1]);
  const uint8_t mp = d[7];
  if (high_speed ? mp != 64 : (mp != 8 && mp != 16 && mp != 32 && mp != 64)) {
    return "endpoint 0 packet size " + std::to_string(mp);
  }
  if (d[17] == 0) return "no configuration";
  return "";
}

std::string check_configuration(const std::vector<uint8_t>& c, bool high_speed) {
  if (c.size() < 9 || c[0] != 9 || c[1] != kDtConfig) return "configuration header is wrong";
  if (byteio::le16(&c[2]) != c.size()) return "configuration total length " + std::to_string(byteio::le16(&c[2])) +
                                      ", " + std::to_string(c.size()) + " bytes read";
  unsigned interfaces = 0, endpoints = 0, expected_endpoints = 0;
  std::size_t at = 9;
  while (at < c.size()) {
    const uint8_t len = c[at];
    if (len < 2 || at + len > c.size()) return "descriptor at byte " + std::to_string(at) + " overruns";
    if (c[at + 1] == kDtInterface) {
      if (len < 9) return "short interface descriptor";
      if (endpoints != expected_endpoints) return "interface has the wrong number of endpoints";
      if (c[at + 3] == 0) ++interfaces;
      expected_endpoints = c[at + 4];
      endpoints = 0;
    } else if (c[at + 1] == kDtEndpoint) {
      if (len < 7) return "short endpoint descriptor";
      const uint8_t type = c[at + 3] & 3;
      const uint16_t mp = byteio::le16(&c[at + 4]) & 0x7FF;
      if ((c[at + 2] & 0x0F) == 0) return "endpoint descriptor for endpoint 0";
      if (type == 2 && (high_speed ? mp != 512 : (mp != 8 && mp != 16 && mp != 32 && mp != 64))) {
        return "bulk endpoint " + hex4(c[at + 2]) + " packet size " + std::to_string(mp);
      }
      if (type == 3 && mp > (high_speed ? 1024 : 64)) return "interrupt packet size too large";
      ++endpoints;
    }
    at += len;
  }
  if (endpoints != expected_endpoints) return "interface has the wrong number of endpoints";
  if (interfaces != c[4]) {
    return "configuration says " + std::to_string(c[4]) + " interfaces, holds " +
           std::to_string(interfaces);
  }
  return "";
}

Pc::Pc(sim::EventQueue& events, usbbus::DevicePort& port)
    : events_(events), port_(port), nak_retry_(kNakRetry) {
  port_.on_attach([this](bool attached) { attach_changed(attached); });
  port_.on_endpoint_change([this] { ask_again(); });
}

Pc::~Pc() {
  end_export();
  usbip_.reset();
  port_.on_attach(nullptr);
  port_.on_endpoint_change(nullptr);
  set_nak_waiting(false);
  if (pending_) events_.cancel(pending_);
  if (timeout_event_) events_.cancel(timeout_event_);
  if (capture_) std::fclose(capture_);
}

// ---- Capture --------------------------------------------------------------------------------

namespace {


}  // namespace

int32_t urb_status(int status) {
  switch (status) {
    case 0: return 0;
    case kStalled: return -32;    // EPIPE
    case kNoAnswer: return -71;   // EPROTO
    case kGone: return -108;      // ESHUTDOWN
    case kOverflow: return -75;   // EOVERFLOW
    case kUnlinked: return -104;  // ECONNRESET
    default: return -5;           // EIO
  }
}

bool Pc::open_capture(const std::string& path, std::string* why) {
  if (capture_) std::fclose(capture_);
  capture_ = std::fopen(path.c_str(), "wb");
  if (!capture_) {
    *why = "cannot write " + path;
    return false;
  }
  std::vector<uint8_t> h;
  byteio::push_le(&h, 0xA1B2C3D4u, 4);  // pcap, microseconds
  byteio::push_le(&h, 2, 2);
  byteio::push_le(&h, 4, 2);
  byteio::push_le(&h, 0, 4);
  byteio::push_le(&h, 0, 4);
  byteio::push_le(&h, 65535, 4);
  byteio::push_le(&h, 189, 4);  // LINKTYPE_USB_LINUX
  std::fwrite(h.data(), 1, h.size(), capture_);
  std::fflush(capture_);
  return true;
}

// One usbmon record of 48 bytes and its data: the submission carries the setup packet and the
// data going out, the completion the data that came in.
void Pc::capture(const Transfer& t, bool completion, int status) {
  if (!capture_) return;
  const bool in = t.kind == Kind::kIn || (t.kind == Kind::kControl && (t.setup.bmRequestType & 0x80));
  const std::vector<uint8_t>* data = nullptr;
  if (!completion && !in) data = &t.out;
  if (completion && in) data = &t.in;
  const uint32_t length = completion ? static_cast<uint32_t>(in ? t.in.size() : t.position)
                                     : (in ? t.in_length : static_cast<uint32_t>(t.out.size()));
  const uint32_t captured = data ? static_cast<uint32_t>(data->size()) : 0;
  const sim::Nanos now = events_.now();
  std::vector<uint8_t> r;
  byteio::push_le(&r, t.urb, 8);
  r.push_back(completion ? 'C' : 'S');
  r.push_back(t.kind == Kind::kControl ? 2 : t.interrupt ? 1 : 3);
  r.push_back(static_cast<uint8_t>(t.endpoint | (in ? 0x80 : 0)));
  r.push_back(t.address);
  byteio::push_le(&r, 1, 2);  // bus 1
  r.push_back(!completion && t.kind == Kind::kControl ? 0 : '-');
  r.push_back(data ? 0 : (in ? '<' : '>'));
  byteio::push_le(&r, now / sim::kSecond, 8);
  byteio::push_le(&r, (now % sim::kSecond) / sim::kMicro, 4);
  byteio::push_le(&r, static_cast<uint32_t>(completion ? urb_status(status) : -115), 4);  // EINPROGRESS
  byteio::push_le(&r, length, 4);
  byteio::push_le(&r, captured, 4);
  if (t.kind == Kind::kControl && !completion) {
    const auto setup = t.setup.bytes();
    r.insert(r.end(), setup.begin(), setup.end());
  } else {
    byteio::push_le(&r, 0, 8);
  }
  if (data) r.insert(r.end(), data->begin(), data->end());
  std::vector<uint8_t> h;
  byteio::push_le(&h, now / sim::kSecond, 4);
  byteio::push_le(&h, (now % sim::kSecond) / sim::kMicro, 4);
  byteio::push_le(&h, r.size(), 4);
  byteio::push_le(&h, r.size(), 4);
  std::fwrite(h.data(), 1, h.size(), capture_);
  std::fwrite(r.data(), 1, r.size(), capture_);
  std::fflush(capture_);
}

void Pc::say(const std::string& line) {
  if (out_) out_("[PC] " + line);
}

// ---- Console --------------------------------------------------------------------------------

void Pc::console_line(const std::string& line) {
  std::istringstream in(line);
  std::string word, arg, extra;
  in >> word >> arg >> extra;
  // The words that take nothing, or one word, say so rather than guess.
  static const char* const kBare[] = {"plug", "unplug", "lsusb", "unexport", "unusbip"};
  for (const char* bare : kBare) {
    if (word == bare && !arg.empty()) return say(std::string("usage: ") + bare);
  }
  if ((word == "speed" && (arg != "full" && arg != "high")) || (word == "speed" && !extra.empty())) {
    return say("usage: speed full|high");
  }
  if (word == "usbip" && (arg.empty() || !extra.empty())) return say("usage: usbip SOCKET");
  if (word == "plug") {
    plug();
  } else if (word == "unplug") {
    unplug();
  } else if (word == "lsusb") {
    say(lsusb());
  } else if (word == "speed" && (arg == "full" || arg == "high")) {
    set_high_speed(arg == "high");
    say(std::string("host port ") + arg + " speed (from the next reset)");
  } else if (word == "unexport") {
    end_export();
  } else if (word == "usbip") {
    if (arg.empty()) return say("usage: usbip SOCKET");
    serve_usbip(arg);
  } else if (word == "unusbip") {
    if (usbip_) say("usbip ended");
    usbip_.reset();
  } else if (word == "disk" || word == "read" || word == "write" || word == "export" ||
             word == "nbd" || word == "fuzz") {
    std::istringstream rest(line);
    rest >> word;
    disk_command(rest, word);
  } else if (word == "mtp") {
    if (!configured_) return say("no device to talk to");
    if (!mtp_) mtp_ = std::make_unique<MtpConsole>(*this, [this](const std::string& l) { say(l); });
    mtp_->command(line.substr(line.find("mtp") + 3));
  } else if (word == "serial") {
    if (!configured_) return say("no device to talk to");
    if (!serial_) serial_ = std::make_unique<SerialClient>(*this, events_, [this](const std::string& l) { say(l); });
    serial_->command(line.substr(line.find("serial") + 6));
  } else if (word == "help" || word.empty()) {
    say("commands: plug, unplug, lsusb, speed full|high, disk, read|write LUN LBA COUNT FILE, "
        "export LUN DIR, nbd LUN SOCKET, unexport, usbip SOCKET, unusbip, mtp help, "
        "serial open|close|send TEXT");
  } else {
    say("unknown command: " + line);
  }
}

void Pc::plug() {
  if (cable_) return say("the cable is in already");
  cable_ = true;
  say("cable in");
  if (cable_hook_) cable_hook_(true);
  port_.set_cable(true);
}

void Pc::unplug() {
  if (!cable_) return say("the cable is out already");
  cable_ = false;
  end_export();
  if (usbip_) say("usbip ended");
  usbip_.reset();
  if (mtp_) retired_mtp_.push_back(std::move(mtp_));
  say("cable out");
  port_.set_cable(false);
  if (cable_hook_) cable_hook_(false);
}

std::string Pc::lsusb() const {
  if (!configured_) return attached_ ? "device not configured" : "no device";
  return "Bus 001 Device " + std::string(3 - std::to_string(info_.address).size(), '0') +
         std::to_string(info_.address) + ": ID " + hex4(info_.vendor()) + ":" +
         hex4(info_.product_id()) + " " + info_.manufacturer + " " + info_.product +
         (info_.high_speed ? " (high speed)" : " (full speed)");
}

// ---- Mass storage ----------------------------------------------------------------------------

void Pc::disk_command(std::istringstream& in, const std::string& word) {
  if (!configured_) return say("no device to talk to");
  if (!bot_) bot_ = std::make_unique<BotClient>(*this);
  if (word == "disk") {
    bot_->get_max_lun([this](int st, uint8_t max_lun) {
      if (st != 0) return say("the device answers no Get Max LUN (" + std::to_string(st) + ")");
      describe_unit(0, max_lun);
    });
    return;
  }
  if (word == "fuzz") {
    unsigned count = 0, seed = 0;
    std::string more;
    if (!(in >> count >> seed) || (in >> more)) return say("usage: fuzz COUNT SEED");
    return fuzz(count, seed);
  }
  if (word == "export" || word == "nbd") {
    unsigned lun = 0;
    std::string where, more;
    if (!(in >> lun >> where) || lun > 15 || (in >> more)) {
      return say("usage: " + word + (word == "nbd" ? " LUN SOCKET" : " LUN DIR"));
    }
    return export_unit(static_cast<uint8_t>(lun), where, word == "nbd");
  }
  unsigned lun = 0, lba = 0, count = 0;
  std::string file, more;
  if (!(in >> lun >> lba >> count >> file) || lun > 15 || count == 0 || (in >> more)) {
    return say("usage: " + word + " LUN LBA COUNT FILE");
  }
  move_blocks(word == "read", static_cast<uint8_t>(lun), lba, count, file);
}

void Pc::describe_unit(uint8_t lun, uint8_t max_lun) {
  bot_->command(lun, {0x12, 0, 0, 0, 36, 0}, 36, {}, [this, lun, max_lun](ScsiReply inquiry) {
    std::string vendor;
    for (std::size_t i = 8; i < 16 && i < inquiry.data.size() && inquiry.data[i] >= 0x20; ++i) {
      vendor.push_back(static_cast<char>(inquiry.data[i]));
    }
    bot_->command(lun, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, {}, [this, lun, max_lun, vendor](ScsiReply cap) {
      std::string text = "disk LUN " + std::to_string(lun) + ": '" + vendor + "', ";
      if (cap.transport == 0 && cap.status == 0 && cap.data.size() == 8) {
        const uint32_t last = byteio::be32(cap.data.data());
        const uint32_t size = byteio::be32(cap.data.data() + 4);
        text += std::to_string(uint64_t{last} + 1) + " blocks of " + std::to_string(size) + " bytes";
      } else {
        text += "no medium";
      }
      say(text);
      if (lun < max_lun) describe_unit(static_cast<uint8_t>(lun + 1), max_lun);
    });
  });
}

void Pc::export_unit(uint8_t lun, std::string where, bool nbd) {
  if (nbd ? nbd_ != nullptr : export_ != nullptr) return say("a unit is exported already");
  // The unit's size and partition table come first; one export is made ready at a time.
  if (export_pending_) return say("an export is being made ready already: wait for its answer");
  export_pending_ = true;
  bot_->command(lun, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, {}, [this, lun, where, nbd](ScsiReply cap) {
    if (cap.transport != 0 || cap.status != 0 || cap.data.size() != 8) {
      export_pending_ = false;
      return say("LUN " + std::to_string(lun) + " has no medium to export");
    }
    const uint64_t blocks = uint64_t{byteio::be32(cap.data.data())} + 1;
    std::string why;
    if (nbd) {
      export_pending_ = false;
      auto disk = std::make_unique<DiskExport>(events_, *bot_, lun, blocks);
      auto server = std::make_unique<NbdExport>(*disk);
      if (!server->start(where, &why)) return say("export failed: " + why);
      nbd_disk_ = std::move(disk);
      nbd_ = std::move(server);
      return say("exported LUN " + std::to_string(lun) + " on the NBD socket " + where + " (" +
                 std::to_string(blocks) + " blocks)");
    }
    // Block 0's first partition entry gives the volume's own file.
    bot_->command(lun, {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 512, {},
                  [this, lun, where, blocks](ScsiReply mbr) {
      export_pending_ = false;
      const auto le32 = [&](std::size_t at) { return byteio::le32(mbr.data.data() + at); };
      auto e = std::make_unique<DiskExport>(events_, *bot_, lun, blocks);
      if (mbr.transport == 0 && mbr.status == 0 && mbr.data.size() == 512 && mbr.data[510] == 0x55 &&
          mbr.data[511] == 0xAA && le32(458) != 0) {
        e->set_partition(le32(454), le32(458));
      }
      std::string why;
      if (!e->start(where, &why)) return say("export failed: " + why);
      export_ = std::move(e);
      say("exported LUN " + std::to_string(lun) + " as " + where + "/" + export_->file_name() + " (" +
          std::to_string(blocks) + " blocks)");
    });
  });
}

void Pc::serve_usbip(const std::string& path) {
  if (!configured_) return say("no device to serve");
  if (usbip_) return say("usbip is served already");
  auto server = std::make_unique<UsbipServer>(events_, *this);
  std::string why;
  if (!server->start(path, &why)) return say("usbip failed: " + why);
  usbip_ = std::move(server);
  say("usbip serving bus id 1-1 on " + path);
}

// Waiting requests are let go first: the machine, which would answer them, is the caller.
void Pc::end_export() {
  if (!export_ && !nbd_) return;
  if (nbd_disk_) nbd_disk_->cancel();
  nbd_.reset();
  nbd_disk_.reset();
  export_.reset();
  say("export ended");
}

// READ(10) or WRITE(10) in pieces of at most 128 blocks, from or into a host file.
void Pc::move_blocks(bool read, uint8_t lun, uint32_t lba, uint32_t count, std::string file) {
  auto data = std::make_shared<std::vector<uint8_t>>();
  if (!read) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    data->resize(size_t{count} * 512);
    const size_t got = f ? std::fread(data->data(), 1, data->size(), f) : 0;
    if (f) std::fclose(f);
    if (got != data->size()) return say("cannot read " + std::to_string(count) + " blocks from " + file);
  }
  // Each piece's callback keeps the chain alive; the chain does not keep itself.
  auto step = std::make_shared<std::function<void(uint32_t)>>();
  std::weak_ptr<std::function<void(uint32_t)>> weak = step;
  *step = [this, read, lun, lba, count, file, data, weak](uint32_t done) {
    if (done == count) {
      if (read) {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        const bool ok = f && std::fwrite(data->data(), 1, data->size(), f) == data->size();
        if (f) std::fclose(f);
        if (!ok) return say("cannot write " + file);
      }
      return say(std::string(read ? "read " : "wrote ") + std::to_string(count) + " blocks at " +
                 std::to_string(lba) + " of LUN " + std::to_string(lun));
    }
    const uint32_t n = std::min<uint32_t>(128, count - done);
    const uint32_t at = lba + done;
    std::vector<uint8_t> cdb(10, 0);  // READ (10) or WRITE (10)
    cdb[0] = read ? 0x28 : 0x2A;
    byteio::put_be32(&cdb[2], at);
    byteio::put_be16(&cdb[7], n);
    std::vector<uint8_t> out;
    if (!read) out.assign(data->begin() + size_t{done} * 512, data->begin() + size_t{done + n} * 512);
    bot_->command(lun, cdb, read ? n * 512 : 0, std::move(out),
                  [this, read, done, n, data, self = weak.lock(), at](ScsiReply r) {
      if (r.transport != 0 || r.status != 0) {
        return say(std::string(read ? "read" : "write") + " failed at block " + std::to_string(at) +
                   " (status " + std::to_string(r.status) + ", transport " +
                   std::to_string(r.transport) + ")");
      }
      if (read) std::copy(r.data.begin(), r.data.end(), data->begin() + size_t{done} * 512);
      (*self)(done + n);
    });
  };
  if (read) data->resize(size_t{count} * 512);
  (*step)(0);
}

// ---- Enumeration ----------------------------------------------------------------------------

void Pc::attach_changed(bool attached) {
  if (attached == attached_) return;
  attached_ = attached;
  ++generation_;
  configured_ = false;
  if (pending_) events_.cancel(pending_);
  pending_ = 0;
  if (timeout_event_) events_.cancel(timeout_event_);
  timeout_event_ = 0;
  set_nak_waiting(false);
  std::deque<Transfer> dropped;
  dropped.swap(transfers_);
  set_running(false);
  for (Transfer& t : dropped) {
    if (t.done) t.done(kGone, {});
  }
  if (!attached) {
    say("device gone");
    return;
  }
  say("device connected");
  const uint64_t gen = generation_;
  events_.schedule_in(kDebounce, [this, gen] {
    if (gen == generation_) start_enumeration();
  });
}

void Pc::start_enumeration() {
  info_ = DeviceInfo{};
  max_packet0_ = 64;
  const bool high = port_.bus_reset(high_speed_host_);
  info_.high_speed = high;
  say(std::string("port reset, ") + (high ? "high" : "full") + " speed");
  const uint64_t gen = generation_;
  events_.schedule_in(kResetTime + kResetRecovery, [this, gen] {
    if (gen == generation_) enumerate_step(0);
  });
}

void Pc::fail_enumeration(const std::string& why) {
  say("enumeration failed: " + why);
  if (on_enumerated_) on_enumerated_(false);
}

void Pc::get_descriptor(uint8_t type, uint8_t index, uint16_t lang, uint16_t length, Done done) {
  SetupPacket s{0x80, kGetDescriptor, static_cast<uint16_t>(type << 8 | index), lang, length};
  control(s, {}, std::move(done));
}

// Each step asks one thing and goes on from its answer.
void Pc::enumerate_step(int step) {
  const uint64_t gen = generation_;
  auto next = [this, gen](int n, sim::Nanos delay = 0) {
    events_.schedule_in(delay, [this, gen, n] {
      if (gen == generation_) enumerate_step(n);
    });
  };
  switch (step) {
    case 0:  // the first 8 bytes tell endpoint 0's packet size
      get_descriptor(kDtDevice, 0, 0, 64, [this, next](int st, std::vector<uint8_t> d) {
        if (st != 0 || d.size() < 8) return fail_enumeration("no device descriptor (" + std::to_string(st) + ")");
        max_packet0_ = d[7] ? d[7] : 8;
        next(1);
      });
      break;
    case 1: {
      const uint8_t address = next_address_;
      next_address_ = static_cast<uint8_t>(next_address_ % 127 + 1);
      control({0x00, kSetAddress, address, 0, 0}, {}, [this, next, address](int st, std::vector<uint8_t>) {
        if (st != 0) return fail_enumeration("SET_ADDRESS " + std::to_string(address) + " refused (" + std::to_string(st) + ")");
        info_.address = address;
        next(2, kSetAddressRecovery);
      });
      break;
    }
    case 2:
      get_descriptor(kDtDevice, 0, 0, 18, [this, next](int st, std::vector<uint8_t> d) {
        if (st != 0) return fail_enumeration("no device descriptor at the new address");
        const std::string bad = check_device_descriptor(d, info_.high_speed);
        if (!bad.empty()) return fail_enumeration(bad);
        info_.device = d;
        next(3);
      });
      break;
    case 3:
      get_descriptor(kDtConfig, 0, 0, 9, [this, next](int st, std::vector<uint8_t> d) {
        if (st != 0 || d.size() != 9) return fail_enumeration("no configuration descriptor");
        info_.config = d;
        next(4);
      });
      break;
    case 4:
      get_descriptor(kDtConfig, 0, 0, byteio::le16(&info_.config[2]), [this, next](int st, std::vector<uint8_t> d) {
        if (st != 0) return fail_enumeration("configuration unreadable");
        const std::string bad = check_configuration(d, info_.high_speed);
        if (!bad.empty()) return fail_enumeration(bad);
        info_.config = d;
        next(5);
      });
      break;
    case 5:  // a high-speed capable device has a qualifier; a full-speed-only one stalls
      get_descriptor(kDtQualifier, 0, 0, 10, [this, next](int st, std::vector<uint8_t> d) {
        if (st == 0) {
          if (d.size() != 10 || d[0] != 10 || d[1] != kDtQualifier) return fail_enumeration("bad device qualifier");
          info_.qualifier = d;
        } else if (st != kStalled) {
          return fail_enumeration("device qualifier: " + std::to_string(st));
        }
        next(6);
      });
      break;
    case 6:
      get_descriptor(kDtString, 0, 0, 255, [this, next](int st, std::vector<uint8_t> d) {
        // No string 0: the device has no strings, and the names stay empty.
        if (st != 0 || d.size() < 4) return next(10);
        next(7);
      });
      break;
    case 7: case 8: case 9: {
      const uint8_t index = info_.device[14 + (step - 7)];
      if (index == 0) return next(step + 1);
      get_descriptor(kDtString, index, 0x0409, 255, [this, next, step](int st, std::vector<uint8_t> d) {
        if (st != 0 || d.size() < 2 || d[1] != kDtString || d[0] != d.size() || (d[0] & 1)) {
          return fail_enumeration("string " + std::to_string(step - 6) + " unreadable");
        }
        std::string& field = step == 7 ? info_.manufacturer : step == 8 ? info_.product : info_.serial;
        field = string_text(d);
        next(step + 1);
      });
      break;
    }
    case 10:
      control({0x00, kSetConfiguration, info_.config[5], 0, 0}, {}, [this](int st, std::vector<uint8_t>) {
        if (st != 0) return fail_enumeration("SET_CONFIGURATION refused");
        configured_ = true;
        say("configured: " + lsusb());
        if (on_enumerated_) on_enumerated_(true);
      });
      break;
    default:
      break;
  }
}

// ---- Transfers ------------------------------------------------------------------------------

uint16_t Pc::max_packet(uint8_t endpoint) const {
  const std::vector<uint8_t>& c = info_.config;
  for (std::size_t at = 0; at + 6 < c.size() && c[at] >= 2; at += c[at]) {
    if (c[at + 1] == kDtEndpoint && c[at + 2] == endpoint) return byteio::le16(&c[at + 4]) & 0x7FF;
  }
  return 0;
}

uint64_t Pc::control(const SetupPacket& setup, std::vector<uint8_t> out, Done done) {
  Transfer t;
  t.kind = Kind::kControl;
  t.address = info_.address;
  t.setup = setup;
  t.out = std::move(out);
  t.in_length = setup.wLength;
  t.max_packet = max_packet0_;
  t.deadline = events_.now() + kControlTimeout;
  t.done = std::move(done);
  return queue(std::move(t));
}

uint64_t Pc::bulk_in(uint8_t endpoint, uint32_t length, Done done) {
  return in_transfer(endpoint, length, false, std::move(done));
}

uint64_t Pc::interrupt_in(uint8_t endpoint, uint32_t length, Done done) {
  return in_transfer(endpoint, length, true, std::move(done));
}

uint64_t Pc::in_transfer(uint8_t endpoint, uint32_t length, bool interrupt, Done done) {
  Transfer t;
  t.kind = Kind::kIn;
  t.interrupt = interrupt;
  t.address = info_.address;
  t.endpoint = endpoint & 0x0F;
  t.in_length = length;
  t.max_packet = max_packet(endpoint | 0x80);
  t.deadline = events_.now() + kBulkTimeout;
  t.done = std::move(done);
  return queue(std::move(t));
}

uint64_t Pc::bulk_out(uint8_t endpoint, std::vector<uint8_t> data, Done done, bool zero_packet) {
  Transfer t;
  t.kind = Kind::kOut;
  t.address = info_.address;
  t.endpoint = endpoint & 0x0F;
  t.out = std::move(data);
  t.max_packet = max_packet(endpoint & 0x0F);
  t.zero_packet = zero_packet;
  t.deadline = events_.now() + kBulkTimeout;
  t.done = std::move(done);
  return queue(std::move(t));
}

uint64_t Pc::queue(Transfer t) {
  if (!attached_) {
    if (t.done) t.done(kGone, {});
    return 0;
  }
  if (t.max_packet == 0) t.max_packet = info_.high_speed ? 512 : 64;
  t.urb = next_urb_++;
  const uint64_t urb = t.urb;
  capture(t, false, 0);
  transfers_.push_back(std::move(t));
  if (!running_) {
    set_running(true);
    schedule(0);
  } else {
    ask_again();  // the bus asks the new transfer on its next round
  }
  return urb;
}

// The transfer the bus asks for next may be half done: the bus simply stops asking for its
// packets.
bool Pc::cancel(uint64_t transfer) {
  const std::size_t asked = next_asked();
  for (std::size_t i = 0; i < transfers_.size(); ++i) {
    if (transfers_[i].urb != transfer) continue;
    capture(transfers_[i], true, kUnlinked);
    transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
    if (i == asked) {
      if (pending_) events_.cancel(pending_);
      pending_ = 0;
      set_nak_waiting(false);
      if (transfers_.empty()) set_running(false);
      else schedule(0);
    }
    return true;
  }
  return false;
}

// Each endpoint (the control pipe both ways) has its own queue, served in order; the bus asks
// the oldest transfer of each. The one it asked last goes on, else the oldest of all.
std::size_t Pc::next_asked() const {
  for (std::size_t i = 0; i < transfers_.size(); ++i) {
    if (transfers_[i].urb == asked_) return i;
  }
  return 0;
}

bool Pc::first_of_endpoint(std::size_t i) const {
  auto pipe = [](const Transfer& t) {
    return t.kind == Kind::kControl ? 0 : t.endpoint | (t.kind == Kind::kIn ? 0x80 : 0);
  };
  for (std::size_t j = 0; j < i; ++j) {
    if (pipe(transfers_[j]) == pipe(transfers_[i])) return false;
  }
  return true;
}

void Pc::schedule(sim::Nanos delay) { schedule_at(events_.now() + delay); }

void Pc::schedule_at(sim::Nanos when) {
  const uint64_t gen = generation_;
  // The host controller's next step: someone on the PC side waits on it.
  pending_ = events_.schedule_prompt_at(when, [this, gen] {
    pending_ = 0;
    set_nak_waiting(false);
    if (gen == generation_) step();
  });
}

// The bus asks NAKing endpoints again every nak_retry_ from the round where all of them said
// NAK. With a device that tells when it changes an endpoint, nothing can answer otherwise
// until it does, so those rounds are not run: the next one that can matter is the first after
// the device's change, or the one where the first transfer's time runs out. Time on the bus
// stays what asking every round would give.
void Pc::wait_after_nak() {
  if (!port_.tells_endpoint_changes()) return schedule(nak_retry_);
  set_nak_waiting(true);
  nak_round_ = events_.now();
  pending_ = 0;
  watch_time_out();
}

// The round where the first of the waiting transfers' times runs out, or none.
sim::Nanos Pc::time_out_round() const {
  sim::Nanos until = ~sim::Nanos{0};
  for (std::size_t i = 0; i < transfers_.size(); ++i) {
    if (first_of_endpoint(i)) until = std::min(until, transfers_[i].deadline);
  }
  if (until == ~sim::Nanos{0}) return until;
  const sim::Nanos rounds = until < nak_round_ ? 0 : (until - nak_round_) / nak_retry_;
  return nak_round_ + (rounds + 1) * nak_retry_;
}

// One event watches the time-out of a wait; it stays through the waits that follow while it is
// due no later than theirs (a transfer's time only moves on), so a device that answers after
// every few rounds costs no event for it. Due early, it looks again.
void Pc::watch_time_out() {
  const sim::Nanos round = time_out_round();
  if (round == ~sim::Nanos{0} || (timeout_event_ && timeout_at_ <= round)) return;
  if (timeout_event_) events_.cancel(timeout_event_);
  timeout_at_ = round;
  const uint64_t gen = generation_;
  timeout_event_ = events_.schedule_prompt_at(round, [this, gen] {
    timeout_event_ = 0;
    if (gen != generation_ || !nak_waiting_ || asking_again_) return;
    if (time_out_round() > events_.now()) return watch_time_out();
    set_nak_waiting(false);
    step();
  });
}

// With no transfer under way the PC waits on its own program for its next request.
void Pc::set_running(bool running) {
  running_ = running;
  events_.set_outside_idle(!running);
}

// The machine's work is waited on meanwhile, as the rounds' own steps would be.
void Pc::set_nak_waiting(bool waiting) {
  asking_again_ = false;
  if (waiting == nak_waiting_) return;
  nak_waiting_ = waiting;
  events_.set_outside_waiting(waiting);
}

void Pc::ask_again() {
  if (!nak_waiting_ || asking_again_) return;
  asking_again_ = true;
  if (pending_) events_.cancel(pending_);
  schedule_round_after(events_.now());
}

// The first round of the retry grid after `t`: what the device did at `t` is seen there.
sim::EventId Pc::schedule_round_after(sim::Nanos t) {
  const sim::Nanos rounds = t < nak_round_ ? 0 : (t - nak_round_) / nak_retry_;
  schedule_at(nak_round_ + (rounds + 1) * nak_retry_);
  return pending_;
}

sim::Nanos Pc::wire_time(std::size_t bytes) const {
  // Token, data and handshake packets with their sync, PID, CRC and gaps: about 20 bytes more.
  const sim::Nanos bits = (bytes + 20) * 8;
  return info_.high_speed ? bits * 25 / 12 : bits * 1000 / 12;  // 480 or 12 Mbit/s
}

void Pc::finish(int status, sim::Nanos busy) {
  const auto at = transfers_.begin() + static_cast<std::ptrdiff_t>(next_asked());
  Transfer t = std::move(*at);
  transfers_.erase(at);
  if (transfers_.empty()) set_running(false);
  else schedule(busy);
  capture(t, true, status);
  if (t.done) t.done(status, std::move(t.in));
}

// One transaction of the transfer the bus asks for. One that is not ready (NAK) holds up no
// other endpoint: the bus asks the next endpoint's oldest transfer at once, as a host
// controller does, and only when every one of them has said NAK asks again a little later.
void Pc::step() {
  if (transfers_.empty()) {
    set_running(false);
    return;
  }
  const std::size_t start = next_asked(), n = transfers_.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = (start + k) % n;
    if (!first_of_endpoint(i)) continue;
    asked_ = transfers_[i].urb;
    if (transact(transfers_[i])) return;
  }
  asked_ = transfers_[start].urb;
  wait_after_nak();
}

// False when the device said NAK (nothing else happened); otherwise the transfer ended or the
// bus's next step is scheduled.
bool Pc::transact(Transfer& t) {
  if (events_.now() > t.deadline) {
    finish(kNoAnswer, 0);
    return true;
  }
  usbbus::Handshake h = usbbus::Handshake::kNoAnswer;
  std::vector<uint8_t>& packet = packet_;
  std::size_t sent = 0;
  switch (t.kind) {
    case Kind::kControl:
      switch (t.stage) {
        case Stage::kSetup: {
          const auto bytes = t.setup.bytes();
          h = port_.setup(t.address, bytes);
          sent = 8;
          if (h == usbbus::Handshake::kAck) {
            if (t.setup.wLength == 0) t.stage = Stage::kStatusIn;
            else t.stage = (t.setup.bmRequestType & 0x80) ? Stage::kDataIn : Stage::kDataOut;
          }
          break;
        }
        case Stage::kDataIn:
          h = port_.in(t.address, 0, &packet);
          if (h == usbbus::Handshake::kAck) {
            sent = packet.size();
            t.in.insert(t.in.end(), packet.begin(), packet.end());
            if (packet.size() < t.max_packet || t.in.size() >= t.in_length) {
              if (t.in.size() > t.in_length) t.in.resize(t.in_length);
              t.stage = Stage::kStatusOut;
            }
          }
          break;
        case Stage::kDataOut: {
          const std::size_t n = std::min<std::size_t>(t.max_packet, t.out.size() - t.position);
          h = port_.out(t.address, 0, std::span<const uint8_t>(t.out).subspan(t.position, n));
          sent = n;
          if (h == usbbus::Handshake::kAck) {
            t.position += static_cast<uint32_t>(n);
            if (t.position >= t.out.size() || t.position >= t.setup.wLength) t.stage = Stage::kStatusIn;
          }
          break;
        }
        case Stage::kStatusIn:
          h = port_.in(t.address, 0, &packet);
          if (h == usbbus::Handshake::kAck) {
            finish(0, wire_time(0));
            return true;
          }
          break;
        case Stage::kStatusOut:
          h = port_.out(t.address, 0, {});
          if (h == usbbus::Handshake::kAck) {
            finish(0, wire_time(0));
            return true;
          }
          break;
      }
      break;
    case Kind::kIn:
      h = port_.in(t.address, t.endpoint, &packet);
      if (h == usbbus::Handshake::kAck) {
        sent = packet.size();
        if (t.in.empty()) t.in.reserve(std::min<std::size_t>(t.in_length, kMostReserved));
        t.in.insert(t.in.end(), packet.begin(), packet.end());
        if (packet.size() < t.max_packet || t.in.size() >= t.in_length) {
          if (t.in.size() > t.in_length) {
            t.in.resize(t.in_length);
            finish(kOverflow, wire_time(sent));  // more than was asked for
            return true;
          }
          finish(0, wire_time(sent));
          return true;
        }
      }
      break;
    case Kind::kOut: {
      const std::size_t n = std::min<std::size_t>(t.max_packet, t.out.size() - t.position);
      h = port_.out(t.address, t.endpoint, std::span<const uint8_t>(t.out).subspan(t.position, n));
      sent = n;
      if (h == usbbus::Handshake::kAck) {
        const bool want_zero =
            t.zero_packet && !t.out.empty() && t.out.size() % t.max_packet == 0;
        t.position += static_cast<uint32_t>(n);
        if (n == 0) t.zero_sent = true;
        if (t.position >= t.out.size() && (!want_zero || t.zero_sent) &&
            (!t.out.empty() || t.zero_sent)) {
          finish(0, wire_time(n));
          return true;
        }
      }
      break;
    }
  }
  switch (h) {
    case usbbus::Handshake::kAck:
      t.no_answer = 0;
      if (t.kind != Kind::kControl) t.deadline = events_.now() + kBulkTimeout;
      schedule(wire_time(sent));
      break;
    case usbbus::Handshake::kNak:
      t.no_answer = 0;
      return false;
    case usbbus::Handshake::kStall:
      finish(kStalled, wire_time(0));
      break;
    case usbbus::Handshake::kNoAnswer:
      if (++t.no_answer >= kNoAnswerLimit) finish(kNoAnswer, 0);
      else schedule(nak_retry_);
      break;
  }
  return true;
}

}  // namespace pchost
