// The USB/IP server side. The kernel's own layouts: an 8-byte operation header (version 0x0111,
// code, status) before the device list and the import, and 48-byte headers on an imported
// connection (command, sequence number, device id, direction, endpoint, then 28 bytes that
// depend on the command).

#include "platform/pchost/usbip_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <vector>

#include "platform/pchost/pc_host.h"
#include "platform/port/byte_io.h"

namespace pchost {

namespace {

constexpr uint16_t kVersion = 0x0111;
constexpr uint16_t kReqDevlist = 0x8005, kRepDevlist = 0x0005;
constexpr uint16_t kReqImport = 0x8003, kRepImport = 0x0003;
constexpr uint32_t kCmdSubmit = 1, kCmdUnlink = 2, kRetSubmit = 3, kRetUnlink = 4;
constexpr uint32_t kStatusOk = 0, kStatusNa = 1;
constexpr uint32_t kDirIn = 1;
constexpr uint32_t kZeroPacket = 0x0040;  // URB_ZERO_PACKET
constexpr uint32_t kMaxTransfer = 64u << 20;
constexpr char kBusId[] = "1-1";
constexpr int32_t kEInval = -22, kEPipe = -32;


// What the device list and the import tell of the device, read inside the machine.
struct Description {
  bool present = false;
  DeviceInfo info;
};

// The device's record: path[256], busid[32], bus, device number, speed, then the device
// descriptor's ids and classes and the configuration's value and interface count.
void put_device(std::vector<uint8_t>* b, const DeviceInfo& d) {
  std::string path = std::string("/sys/devices/platform/phonesim/usb1/") + kBusId;
  path.resize(256, '\0');
  b->insert(b->end(), path.begin(), path.end());
  std::string bus = kBusId;
  bus.resize(32, '\0');
  b->insert(b->end(), bus.begin(), bus.end());
  byteio::push_be(b, 1, 4);
  byteio::push_be(b, d.address, 4);
  byteio::push_be(b, d.high_speed ? 3 : 2, 4);  // USB_SPEED_HIGH, USB_SPEED_FULL
  byteio::push_be(b, d.vendor(), 2);
  byteio::push_be(b, d.product_id(), 2);
  byteio::push_be(b, byteio::le16(&d.device[12]), 2);
  b->push_back(d.device[4]);
  b->push_back(d.device[5]);
  b->push_back(d.device[6]);
  b->push_back(d.config[5]);
  b->push_back(d.device[17]);
  b->push_back(d.config[4]);
}

// The endpoint's transfer type from the configuration (2 bulk, 3 interrupt), or -1.
int endpoint_type(const std::vector<uint8_t>& c, uint8_t address) {
  for (std::size_t at = 0; at + 3 < c.size() && c[at] >= 2; at += c[at]) {
    if (c[at + 1] == 5 && c[at] >= 7 && c[at + 2] == address) return c[at + 3] & 3;
  }
  return -1;
}

}  // namespace

// The client's socket and the sequence numbers of its transfers still on the bus. The socket
// is written by the machine's thread and closed by the server's, hence the lock; the
// transfers are touched only inside the machine.
struct UsbipServer::Link {
  std::mutex lock;
  int fd = -1;
  std::map<uint32_t, uint64_t> waiting;  // sequence number -> the PC's transfer

  void send(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> hold(lock);
    if (fd >= 0 && !full_write(fd, bytes.data(), bytes.size())) ::shutdown(fd, SHUT_RDWR);
  }
  void close() {
    std::lock_guard<std::mutex> hold(lock);
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  bool open() {
    std::lock_guard<std::mutex> hold(lock);
    return fd >= 0;
  }
};

UsbipServer::~UsbipServer() { stop(); }

// One client's request: the device list, or the import and then its transfers.
bool UsbipServer::serve(int fd) {
  uint8_t head[8];
  if (!full_read(fd, head, sizeof head)) return true;
  const uint16_t code = byteio::be16(head + 2);
  if (code == kReqDevlist) {
    devlist(fd);
  } else if (code == kReqImport && import(fd)) {
    transfers(fd);  // closes fd
    return false;
  }
  return true;
}

namespace {

// Reads the device's description inside the machine; absent when the server stops first.
Description describe(sim::EventQueue& events, Pc& pc, const std::atomic<bool>& stopping) {
  auto promise = std::make_shared<std::promise<Description>>();
  std::future<Description> answer = promise->get_future();
  events.post([&pc, promise] {
    Description d;
    d.present = pc.configured() && pc.device().device.size() == 18 && pc.device().config.size() >= 9;
    if (d.present) d.info = pc.device();
    promise->set_value(std::move(d));
  });
  while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (stopping) return {};
  }
  return answer.get();
}

}  // namespace

void UsbipServer::devlist(int fd) {
  const Description d = describe(events_, pc_, server_.stopping());
  std::vector<uint8_t> r;
  byteio::push_be(&r, kVersion, 2);
  byteio::push_be(&r, kRepDevlist, 2);
  byteio::push_be(&r, kStatusOk, 4);
  byteio::push_be(&r, d.present ? 1 : 0, 4);
  if (d.present) {
    put_device(&r, d.info);
    // Each interface's class, subclass and protocol, and a byte of padding.
    const std::vector<uint8_t>& c = d.info.config;
    for (std::size_t at = 0; at + 8 < c.size() && c[at] >= 2; at += c[at]) {
      if (c[at + 1] == 4 && c[at + 3] == 0) {
        r.insert(r.end(), {c[at + 5], c[at + 6], c[at + 7], 0});
      }
    }
  }
  full_write(fd, r.data(), r.size());
}

bool UsbipServer::import(int fd) {
  char bus[32];
  if (!full_read(fd, bus, sizeof bus)) return false;
  const bool ours = std::strncmp(bus, kBusId, sizeof bus) == 0;
  const Description d = ours ? describe(events_, pc_, server_.stopping()) : Description{};
  std::vector<uint8_t> r;
  byteio::push_be(&r, kVersion, 2);
  byteio::push_be(&r, kRepImport, 2);
  byteio::push_be(&r, d.present ? kStatusOk : kStatusNa, 4);
  if (d.present) put_device(&r, d.info);
  return full_write(fd, r.data(), r.size()) && d.present;
}

// Commands until the client goes or breaks the rules. Each runs inside the machine in the
// order it came; the link outlives the connection for the transfers still waiting.
void UsbipServer::transfers(int fd) {
  auto link = std::make_shared<Link>();
  link->fd = fd;
  Pc* pc = &pc_;
  for (;;) {
    uint8_t h[48];
    if (!full_read(fd, h, sizeof h)) break;
    const uint32_t command = byteio::be32(h), seq = byteio::be32(h + 4), direction = byteio::be32(h + 12),
                   endpoint = byteio::be32(h + 16);
    if (command == kCmdUnlink) {
      const uint32_t victim = byteio::be32(h + 20);
      events_.post([link, pc, seq, victim] {
        // Taken back, or not: then its RET_SUBMIT went first or still goes.
        int32_t status = 0;
        auto it = link->waiting.find(victim);
        if (it != link->waiting.end() && pc->cancel(it->second)) {
          status = urb_status(kUnlinked);
          link->waiting.erase(it);
        }
        std::vector<uint8_t> r;
        byteio::push_be(&r, kRetUnlink, 4);
        byteio::push_be(&r, seq, 4);
        byteio::push_be(&r, 0, 12);
        byteio::push_be(&r, static_cast<uint32_t>(status), 4);
        r.resize(48, 0);
        link->send(r);
      });
      continue;
    }
    if (command != kCmdSubmit || endpoint > 15 || direction > 1) break;
    const uint32_t flags = byteio::be32(h + 20), length = byteio::be32(h + 24), packets = byteio::be32(h + 32);
    if (length > kMaxTransfer) break;
    SetupPacket setup{h[40], h[41], byteio::le16(h + 42), byteio::le16(h + 44), byteio::le16(h + 46)};
    std::vector<uint8_t> out;
    if (direction != kDirIn && length > 0) {
      out.resize(length);
      if (!full_read(fd, out.data(), length)) break;
    }
    const bool iso = packets != 0 && packets != 0xFFFFFFFFu;
    events_.post([link, pc, seq, direction, endpoint, flags, length, setup, iso,
                  out = std::move(out)]() mutable {
      if (!link->open()) return;
      auto answer = [link, seq, direction](int status, std::vector<uint8_t> data, uint32_t sent) {
        if (link->waiting.erase(seq) == 0) return;  // taken back
        std::vector<uint8_t> r;
        byteio::push_be(&r, kRetSubmit, 4);
        byteio::push_be(&r, seq, 4);
        byteio::push_be(&r, 0, 12);
        byteio::push_be(&r, static_cast<uint32_t>(status), 4);
        byteio::push_be(&r, direction == kDirIn ? data.size() : sent, 4);
        byteio::push_be(&r, 0, 4);            // start frame
        byteio::push_be(&r, 0xFFFFFFFFu, 4);  // number of packets: none, not isochronous
        byteio::push_be(&r, 0, 4);            // error count
        r.resize(48, 0);
        if (direction == kDirIn) r.insert(r.end(), data.begin(), data.end());
        link->send(r);
      };
      link->waiting[seq] = 0;
      const DeviceInfo& d = pc->device();
      const uint8_t address = static_cast<uint8_t>(endpoint | (direction == kDirIn ? 0x80 : 0));
      const int type = endpoint == 0 ? 0 : endpoint_type(d.config, address);
      // Isochronous transfers, endpoints the configuration lacks, and the address (the PC's to
      // give) are refused as a host controller would.
      if (iso || type == 1 || (endpoint != 0 && type < 0) ||
          (endpoint == 0 && setup.bmRequestType == 0 && setup.bRequest == 5)) {
        return answer(iso ? kEInval : kEPipe, {}, 0);
      }
      const uint32_t sent = static_cast<uint32_t>(out.size());
      auto done = [answer, sent](int st, std::vector<uint8_t> data) {
        answer(urb_status(st), std::move(data), st == 0 ? sent : 0);
      };
      uint64_t id = 0;
      if (endpoint == 0) {
        if (setup.bmRequestType & 0x80) out.clear();
        id = pc->control(setup, std::move(out), done);
      } else if (direction == kDirIn) {
        id = type == 3 ? pc->interrupt_in(static_cast<uint8_t>(endpoint), length, done)
                       : pc->bulk_in(static_cast<uint8_t>(endpoint), length, done);
      } else {
        id = pc->bulk_out(static_cast<uint8_t>(endpoint), std::move(out), done, (flags & kZeroPacket) != 0);
      }
      auto it = link->waiting.find(seq);
      if (it != link->waiting.end()) it->second = id;
    });
  }
  link->close();
  // What the client left on the bus would hold up the next one's transfers.
  events_.post([link, pc] {
    for (const auto& w : link->waiting) pc->cancel(w.second);
    link->waiting.clear();
  });
}

}  // namespace pchost
