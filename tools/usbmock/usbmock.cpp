// usbmock SOCKET [--] COMMAND [ARGS...]
//
// Runs COMMAND, unchanged, against the device that phonesim's PC serves over USB/IP on the unix
// socket SOCKET (`pc usbip SOCKET`), without a kernel USB device: an umockdev testbed holds the
// device's sysfs entry (its descriptors, bus and device numbers, speed) and its usbfs node, and
// COMMAND runs under umockdev's preload library, which hands every ioctl on that node to this
// program. The usbfs requests libusb makes are answered here: URBs submitted become USB/IP
// CMD_SUBMITs, their RET_SUBMITs are reaped, discarded URBs become CMD_UNLINKs; claiming and
// releasing interfaces, choosing the configuration or an alternate setting and resets are
// accepted; clearing a halt is the standard CLEAR_FEATURE request on the device.
//
// --name-interface TEXT gives an unnamed interface 0 the name TEXT, answered by the bridge
// itself: libmtp takes a device it does not know for MTP only when an interface's name holds
// "MTP" (or the device or an interface is vendor-specific), and the phone's still-image
// interface has no name, so without it libmtp's tools find no device (on a real PC too).
// Everything else is the device's own.
//
// The exit status is COMMAND's. USBMOCK_DEBUG=1 prints each ioctl on standard error.

#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <umockdev.h>

#include "platform/port/byte_io.h"

namespace {

constexpr uint16_t kVersion = 0x0111;
constexpr uint16_t kReqDevlist = 0x8005, kReqImport = 0x8003;
constexpr uint32_t kCmdSubmit = 1, kCmdUnlink = 2, kRetSubmit = 3, kRetUnlink = 4;
constexpr size_t kDeviceRecord = 312;  // path, bus id, numbers, ids, classes

bool debug = false;

bool full_write(int fd, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool full_read(int fd, void* data, size_t n) {
  uint8_t* p = static_cast<uint8_t*>(data);
  while (n > 0) {
    const ssize_t r = ::recv(fd, p, n, 0);
    if (r <= 0) {
      if (r < 0 && errno == EINTR) continue;
      return false;
    }
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}


[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "usbmock: %s\n", why.c_str());
  std::exit(125);
}

int connect_to(const std::string& path) {
  sockaddr_un addr = {};
  if (path.size() >= sizeof addr.sun_path) fail("socket path too long: " + path);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    fail("cannot connect to " + path + ": " + std::strerror(errno));
  }
  return fd;
}

std::vector<uint8_t> op_header(uint16_t code) {
  std::vector<uint8_t> h;
  byteio::push_be(&h, kVersion, 2);
  byteio::push_be(&h, code, 2);
  byteio::push_be(&h, 0, 4);
  return h;
}

// The device record of the list and the import.
struct Device {
  std::string busid;
  uint32_t busnum = 0, devnum = 0, speed = 0;
};

Device parse_device(const uint8_t* r) {
  Device d;
  d.busid.assign(reinterpret_cast<const char*>(r + 256), strnlen(reinterpret_cast<const char*>(r + 256), 32));
  d.busnum = byteio::be32(r + 288);
  d.devnum = byteio::be32(r + 292);
  d.speed = byteio::be32(r + 296);
  return d;
}

// ---- The imported connection ---------------------------------------------------------------

// One submitted URB (or the bridge's own request) waiting for its RET_SUBMIT. Only the URB's
// address in the client and what its answer needs are kept: the client's memory is read and
// written only within the ioctl that hands the URB back, never through the submit's copies,
// which belong to that finished ioctl.
struct Pending {
  UMockdevIoctlClient* client = nullptr;  // whose ioctl completes with it (clear halt)
  gulong urb = 0;                         // the client's URB
  int buffer_length = 0;
  bool control = false;
  bool in = false;                        // bytes come back into the buffer
  bool discarded = false;
};

struct Done {
  uint32_t seq = 0;
  int32_t status = 0;
  std::vector<uint8_t> data;
  uint32_t actual = 0;
};

class Link {
 public:
  explicit Link(int fd) : fd_(fd) {}

  uint32_t submit(uint32_t ep, bool in, uint32_t flags, uint32_t length, const uint8_t setup[8],
                  const uint8_t* out, Pending p) {
    std::lock_guard<std::mutex> hold(lock_);
    const uint32_t seq = next_seq_++;
    std::vector<uint8_t> h;
    byteio::push_be(&h, kCmdSubmit, 4);
    byteio::push_be(&h, seq, 4);
    byteio::push_be(&h, devid_, 4);
    byteio::push_be(&h, in ? 1 : 0, 4);
    byteio::push_be(&h, ep, 4);
    byteio::push_be(&h, flags, 4);
    byteio::push_be(&h, length, 4);
    byteio::push_be(&h, 0, 4);
    byteio::push_be(&h, 0xFFFFFFFFu, 4);  // not isochronous
    byteio::push_be(&h, 0, 4);
    h.insert(h.end(), setup, setup + 8);
    if (!in && length) h.insert(h.end(), out, out + length);
    pending_[seq] = p;
    if (!full_write(fd_, h.data(), h.size())) fail("the server went away");
    return seq;
  }

  // Asks the server to take the URB at the client's address back; false when it has ended.
  bool discard(gulong client_addr) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& [seq, p] : pending_) {
      if (p.urb && p.urb == client_addr && !p.discarded) {
        p.discarded = true;
        const uint32_t unlink = next_seq_++;
        unlinks_[unlink] = seq;
        std::vector<uint8_t> h;
        byteio::push_be(&h, kCmdUnlink, 4);
        byteio::push_be(&h, unlink, 4);
        byteio::push_be(&h, devid_, 4);
        byteio::push_be(&h, 0, 8);
        byteio::push_be(&h, seq, 4);
        h.resize(48, 0);
        if (!full_write(fd_, h.data(), h.size())) fail("the server went away");
        return true;
      }
    }
    // Ended but not yet reaped: still the client's to reap.
    for (const Done& d : done_) {
      if (reaped_urb(d.seq) == client_addr) return true;
    }
    return false;
  }

  // A URB answered here without the server (the interface name below): it ends at once.
  void local(Pending p, std::vector<uint8_t> data) {
    std::lock_guard<std::mutex> hold(lock_);
    const uint32_t seq = next_seq_++;
    Done d;
    d.seq = seq;
    d.actual = static_cast<uint32_t>(data.size());
    d.data = std::move(data);
    ended_[seq] = p;
    done_.push_back(std::move(d));
  }

  bool ended() {
    std::lock_guard<std::mutex> hold(lock_);
    return !done_.empty();
  }

  // The first ended URB, its pending record handed over; false when none.
  bool reap(Done* out, Pending* p) {
    std::lock_guard<std::mutex> hold(lock_);
    if (done_.empty()) return false;
    *out = std::move(done_.front());
    done_.pop_front();
    *p = ended_[out->seq];
    ended_.erase(out->seq);
    return true;
  }

  // Runs on its own thread: every answer of the server.
  void receive() {
    for (;;) {
      uint8_t h[48];
      if (!full_read(fd_, h, sizeof h)) fail("the server closed the connection");
      const uint32_t command = byteio::be32(h), seq = byteio::be32(h + 4);
      const int32_t status = static_cast<int32_t>(byteio::be32(h + 20));
      if (command == kRetUnlink) {
        // Taken back: the URB ends as the kernel ends an unlinked one. Otherwise its
        // RET_SUBMIT came first, or still comes.
        continue_unlink(seq, status);
        continue;
      }
      if (command != kRetSubmit) fail("unexpected answer " + std::to_string(command));
      const uint32_t actual = byteio::be32(h + 24);
      Done d;
      d.seq = seq;
      d.status = status;
      d.actual = actual;
      // Bytes follow for a transfer into the host, whoever it was for.
      std::unique_lock<std::mutex> hold(lock_);
      auto it = pending_.find(seq);
      const bool in = it != pending_.end() && it->second.in;
      hold.unlock();
      if (in && actual) {
        d.data.resize(actual);
        if (!full_read(fd_, d.data.data(), actual)) fail("the server closed the connection");
      }
      finish(std::move(d));
    }
  }

 private:
  gulong reaped_urb(uint32_t seq) const {
    auto it = ended_.find(seq);
    return it != ended_.end() ? it->second.urb : 0;
  }
  // The RET_UNLINK names the CMD_UNLINK it answers, and that one the URB it took back.
  void continue_unlink(uint32_t unlink, int32_t status) {
    std::lock_guard<std::mutex> hold(lock_);
    auto u = unlinks_.find(unlink);
    if (u == unlinks_.end()) return;
    const uint32_t victim = u->second;
    unlinks_.erase(u);
    auto it = pending_.find(victim);
    if (status == 0 || it == pending_.end()) return;
    Done d;
    d.seq = victim;
    d.status = -ENOENT;
    ended_[victim] = it->second;
    pending_.erase(it);
    done_.push_back(std::move(d));
  }
  void finish(Done d) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = pending_.find(d.seq);
    if (it == pending_.end()) return;
    Pending p = it->second;
    pending_.erase(it);
    if (p.client) {  // the bridge's own request: its ioctl ends now
      umockdev_ioctl_client_complete(p.client, d.status == 0 ? 0 : -1, d.status == 0 ? 0 : -d.status);
      g_object_unref(p.client);
      return;
    }
    ended_[d.seq] = p;
    done_.push_back(std::move(d));
  }

  int fd_;
  uint32_t devid_ = 0;
  std::mutex lock_;
  uint32_t next_seq_ = 1;
  std::map<uint32_t, Pending> pending_, ended_;
  std::map<uint32_t, uint32_t> unlinks_;  // CMD_UNLINK's number -> the URB's
  std::deque<Done> done_;
};

Link* g_link = nullptr;
uint32_t device_speed = 3;
// --name-interface: the string index the bridge gives interface 0, and its text.
constexpr uint8_t kNameIndex = 0xF0;
std::string interface_name;

// Blocking control transfer before the link's reader runs (descriptors for sysfs).
std::vector<uint8_t> control_in(int fd, uint32_t seq, uint8_t type, uint8_t index, uint16_t length) {
  std::vector<uint8_t> h;
  byteio::push_be(&h, kCmdSubmit, 4);
  byteio::push_be(&h, seq, 4);
  byteio::push_be(&h, 0, 4);
  byteio::push_be(&h, 1, 4);
  byteio::push_be(&h, 0, 4);
  byteio::push_be(&h, 0, 4);
  byteio::push_be(&h, length, 4);
  byteio::push_be(&h, 0, 4);
  byteio::push_be(&h, 0xFFFFFFFFu, 4);
  byteio::push_be(&h, 0, 4);
  const uint16_t lang = type == 3 ? 0x0409 : 0;
  const uint8_t setup[8] = {0x80, 6, index, type, static_cast<uint8_t>(lang), static_cast<uint8_t>(lang >> 8),
                            static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
  h.insert(h.end(), setup, setup + 8);
  if (!full_write(fd, h.data(), h.size())) fail("the server went away");
  uint8_t r[48];
  if (!full_read(fd, r, sizeof r) || byteio::be32(r) != kRetSubmit || byteio::be32(r + 4) != seq) {
    fail("no answer to GET_DESCRIPTOR");
  }
  if (byteio::be32(r + 20) != 0) fail("GET_DESCRIPTOR failed");
  std::vector<uint8_t> data(byteio::be32(r + 24));
  if (!data.empty() && !full_read(fd, data.data(), data.size())) fail("short GET_DESCRIPTOR");
  return data;
}

// ---- The usbfs node's ioctls ---------------------------------------------------------------

UMockdevIoctlData* resolve(UMockdevIoctlData* d, size_t offset, size_t length) {
  GError* error = nullptr;
  UMockdevIoctlData* r = umockdev_ioctl_data_resolve(d, offset, length, &error);
  if (!r) {
    std::fprintf(stderr, "usbmock: cannot read the client's memory: %s\n", error ? error->message : "?");
    if (error) g_error_free(error);
  }
  return r;
}

void set_u32(UMockdevIoctlData* d, size_t offset, uint32_t v) {
  umockdev_ioctl_data_update(d, offset, reinterpret_cast<guint8*>(&v), sizeof v);
}

void submit_urb(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
  UMockdevIoctlData* urbd = resolve(arg, 0, sizeof(usbdevfs_urb));
  if (!urbd) return umockdev_ioctl_client_complete(client, -1, EFAULT);
  const usbdevfs_urb urb = *reinterpret_cast<const usbdevfs_urb*>(urbd->data);
  const int length = urb.buffer_length;
  UMockdevIoctlData* buf = nullptr;
  int error = 0;
  if (length < 0 || urb.type == USBDEVFS_URB_TYPE_ISO) error = EINVAL;
  else if (length && !(buf = resolve(urbd, offsetof(usbdevfs_urb, buffer), length))) error = EFAULT;
  else if (urb.type == USBDEVFS_URB_TYPE_CONTROL && length < 8) error = EINVAL;
  else if (urb.type == USBDEVFS_URB_TYPE_CONTROL && (buf->data[6] | buf->data[7] << 8) + 8 > length) error = EINVAL;
  if (debug) {
    std::fprintf(stderr, "usbmock: submit urb 0x%lx type %d ep 0x%02x length %d\n", urbd->client_addr, urb.type,
                 urb.endpoint, length);
  }
  if (error == 0) {
    Pending p;
    p.urb = urbd->client_addr;
    p.buffer_length = length;
    const uint8_t none[8] = {};
    if (urb.type == USBDEVFS_URB_TYPE_CONTROL) {
      p.control = true;
      const uint8_t* setup = buf->data;
      p.in = setup[0] & 0x80;
      const uint32_t w = setup[6] | setup[7] << 8;
      if (!interface_name.empty() && setup[0] == 0x80 && setup[1] == 6 && setup[3] == 3 && setup[2] == kNameIndex) {
        std::vector<uint8_t> d{static_cast<uint8_t>(2 + 2 * interface_name.size()), 3};
        for (char c : interface_name) d.insert(d.end(), {static_cast<uint8_t>(c), 0});
        if (d.size() > w) d.resize(w);
        g_link->local(p, std::move(d));
      } else {
        g_link->submit(0, p.in, 0, w, setup, buf->data + 8, p);
      }
    } else {
      p.in = urb.endpoint & 0x80;
      const uint32_t flags = (urb.flags & USBDEVFS_URB_ZERO_PACKET) ? 0x0040 : 0;
      g_link->submit(urb.endpoint & 0x0F, p.in, flags, length, none, buf ? buf->data : nullptr, p);
    }
  }
  umockdev_ioctl_client_complete(client, error ? -1 : 0, error);
  // The ioctl's own tree holds what it writes back until it has.
  if (buf) g_object_unref(buf);
  g_object_unref(urbd);
}

// Hands the first ended URB to the client: its status, length and the bytes that came in. The
// URB and its buffer are read afresh from the client inside this ioctl, through the pointer it
// receives, so what is written back goes to a URB the client still holds; false when none has
// ended.
bool reap_urb(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
  if (!g_link->ended()) return false;
  UMockdevIoctlData* slot = resolve(arg, 0, sizeof(void*));
  if (!slot) {
    umockdev_ioctl_client_complete(client, -1, EFAULT);
    return true;
  }
  Done d;
  Pending p;
  g_link->reap(&d, &p);
  gulong address = p.urb;
  umockdev_ioctl_data_update(slot, 0, reinterpret_cast<guint8*>(&address), sizeof address);
  UMockdevIoctlData* urbd = resolve(slot, 0, sizeof(usbdevfs_urb));
  UMockdevIoctlData* buf = nullptr;
  uint32_t actual = d.actual;
  if (urbd && p.in && !d.data.empty()) {
    const size_t at = p.control ? 8 : 0;
    const size_t room = static_cast<size_t>(p.buffer_length) > at ? p.buffer_length - at : 0;
    const size_t n = std::min(d.data.size(), room);
    if (n) {
      buf = resolve(urbd, offsetof(usbdevfs_urb, buffer), at + n);
      if (buf) umockdev_ioctl_data_update(buf, at, d.data.data(), static_cast<gint>(n));
    }
    actual = static_cast<uint32_t>(n);
  }
  if (d.status != 0 && d.data.empty()) actual = 0;
  if (debug) {
    std::fprintf(stderr, "usbmock: reap %u urb 0x%lx status %d actual %u\n", d.seq, p.urb, d.status, actual);
  }
  if (urbd) {
    set_u32(urbd, offsetof(usbdevfs_urb, status), static_cast<uint32_t>(d.status));
    set_u32(urbd, offsetof(usbdevfs_urb, actual_length), actual);
    umockdev_ioctl_client_complete(client, 0, 0);
  } else {
    umockdev_ioctl_client_complete(client, -1, EFAULT);
  }
  if (buf) g_object_unref(buf);
  if (urbd) g_object_unref(urbd);
  g_object_unref(slot);
  return true;
}

gboolean handle_ioctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer) {
  const gulong request = umockdev_ioctl_client_get_request(client);
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  if (debug) std::fprintf(stderr, "usbmock: ioctl 0x%lx\n", request);
  switch (request) {
    case USBDEVFS_SUBMITURB:
      submit_urb(client, arg);
      return TRUE;
    case USBDEVFS_REAPURBNDELAY:
      if (!reap_urb(client, arg)) umockdev_ioctl_client_complete(client, -1, EAGAIN);
      return TRUE;
    case USBDEVFS_REAPURB:
      // Blocking reap: wait here for the first URB to end.
      while (!reap_urb(client, arg)) g_usleep(1000);
      return TRUE;
    case USBDEVFS_DISCARDURB: {
      gulong addr = 0;
      std::memcpy(&addr, arg->data, std::min<size_t>(sizeof addr, static_cast<size_t>(arg->data_len)));
      if (g_link->discard(addr)) umockdev_ioctl_client_complete(client, 0, 0);
      else umockdev_ioctl_client_complete(client, -1, EINVAL);
      return TRUE;
    }
    case USBDEVFS_GET_CAPABILITIES: {
      UMockdevIoctlData* caps = resolve(arg, 0, sizeof(uint32_t));
      if (!caps) return umockdev_ioctl_client_complete(client, -1, EFAULT), TRUE;
      set_u32(caps, 0, USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_NO_PACKET_SIZE_LIM);
      umockdev_ioctl_client_complete(client, 0, 0);
      return TRUE;
    }
    case USBDEVFS_GET_SPEED:
      umockdev_ioctl_client_complete(client, device_speed, 0);
      return TRUE;
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE:
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_RESET:
    case USBDEVFS_RESETEP:
      umockdev_ioctl_client_complete(client, 0, 0);
      return TRUE;
    case USBDEVFS_CLEAR_HALT: {
      UMockdevIoctlData* ep = resolve(arg, 0, sizeof(unsigned int));
      if (!ep) return umockdev_ioctl_client_complete(client, -1, EFAULT), TRUE;
      unsigned int endpoint = 0;
      std::memcpy(&endpoint, ep->data, sizeof endpoint);
      // CLEAR_FEATURE(ENDPOINT_HALT) to the endpoint; the ioctl ends with its answer.
      const uint8_t setup[8] = {0x02, 1, 0, 0, static_cast<uint8_t>(endpoint), 0, 0, 0};
      Pending p;
      p.client = client;
      g_object_ref(client);
      g_link->submit(0, false, 0, 0, setup, nullptr, p);
      return TRUE;
    }
    case USBDEVFS_IOCTL:
    case USBDEVFS_GETDRIVER:
      umockdev_ioctl_client_complete(client, -1, ENODATA);  // no kernel driver is bound
      return TRUE;
    default:
      if (debug) std::fprintf(stderr, "usbmock: ioctl 0x%lx not known\n", request);
      umockdev_ioctl_client_complete(client, -1, ENOTTY);
      return TRUE;
  }
}

std::string hex4(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04x", v & 0xFFFF);
  return b;
}

// A string descriptor's text (UTF-16LE) as ASCII.
std::string text_of(const std::vector<uint8_t>& d) {
  std::string s;
  for (size_t i = 2; i + 1 < d.size(); i += 2) s.push_back(d[i + 1] == 0 && d[i] >= 0x20 && d[i] < 0x7F ? static_cast<char>(d[i]) : '?');
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int at = 1;
  if (argc > 3 && std::strcmp(argv[1], "--name-interface") == 0) {
    interface_name = argv[2];
    at = 3;
  }
  int first = at + 1;
  if (argc > first && std::strcmp(argv[first], "--") == 0) ++first;
  if (argc <= first) {
    std::fprintf(stderr, "usage: usbmock [--name-interface TEXT] SOCKET [--] COMMAND [ARGS...]\n");
    return 125;
  }
  debug = std::getenv("USBMOCK_DEBUG") != nullptr;
  const std::string socket_path = argv[at];

  // The device list names the device to import.
  int fd = connect_to(socket_path);
  std::vector<uint8_t> req = op_header(kReqDevlist);
  uint8_t head[12];
  if (!full_write(fd, req.data(), req.size()) || !full_read(fd, head, sizeof head)) fail("no device list");
  if (byteio::be32(head + 8) == 0) fail("the server has no device");
  std::vector<uint8_t> record(kDeviceRecord);
  if (!full_read(fd, record.data(), record.size())) fail("short device list");
  ::close(fd);
  Device dev = parse_device(record.data());

  fd = connect_to(socket_path);
  req = op_header(kReqImport);
  std::string bus = dev.busid;
  bus.resize(32, '\0');
  req.insert(req.end(), bus.begin(), bus.end());
  uint8_t reply[8];
  if (!full_write(fd, req.data(), req.size()) || !full_read(fd, reply, sizeof reply)) fail("no import answer");
  if (byteio::be32(reply + 4) != 0) fail("the server refused the import of " + dev.busid);
  if (!full_read(fd, record.data(), record.size())) fail("short import answer");
  dev = parse_device(record.data());
  device_speed = dev.speed;

  // Descriptors for the sysfs entry, read over the link itself.
  std::vector<uint8_t> device = control_in(fd, 1, 1, 0, 18);
  std::vector<uint8_t> config = control_in(fd, 2, 2, 0, 9);
  if (device.size() != 18 || config.size() != 9) fail("short descriptors");
  config = control_in(fd, 3, 2, 0, static_cast<uint16_t>(config[2] | config[3] << 8));
  std::string strings[3];
  for (int i = 0; i < 3; ++i) {
    if (device[14 + i]) strings[i] = text_of(control_in(fd, 4 + i, 3, device[14 + i], 255));
  }

  if (!interface_name.empty()) {
    for (size_t i = 0; i + 8 < config.size() && config[i] >= 2; i += config[i]) {
      if (config[i + 1] == 4 && config[i + 3] == 0 && config[i + 8] == 0) config[i + 8] = kNameIndex;
    }
  }
  g_link = new Link(fd);
  std::thread([] { g_link->receive(); }).detach();

  UMockdevTestbed* testbed = umockdev_testbed_new();
  char busnum[8], devnum[8], devname[64];
  std::snprintf(busnum, sizeof busnum, "%03u", dev.busnum);
  std::snprintf(devnum, sizeof devnum, "%03u", dev.devnum);
  std::snprintf(devname, sizeof devname, "/dev/bus/usb/%s/%s", busnum, devnum);
  const std::string vendor = hex4(device[8] | device[9] << 8), product = hex4(device[10] | device[11] << 8);
  const std::string bcd = hex4(device[12] | device[13] << 8);
  const char* speed = dev.speed == 3 ? "480" : dev.speed == 2 ? "12" : "1.5";
  char product_prop[32];
  std::snprintf(product_prop, sizeof product_prop, "%x/%x/%x", device[8] | device[9] << 8,
                device[10] | device[11] << 8, device[12] | device[13] << 8);
  // Attributes end with a newline as the kernel's do; "dev" makes the testbed's device node.
  const auto line = [](const std::string& v) { return v + "\n"; };
  const std::string minor = "189:" + std::to_string((dev.busnum - 1) * 128 + dev.devnum - 1);
  char* syspath = umockdev_testbed_add_device(
      testbed, "usb", dev.busid.c_str(), nullptr,
      "dev", line(minor).c_str(), "busnum", line(std::to_string(dev.busnum)).c_str(), "devnum",
      line(std::to_string(dev.devnum)).c_str(), "speed", line(speed).c_str(), "idVendor",
      line(vendor).c_str(), "idProduct", line(product).c_str(), "bcdDevice", line(bcd).c_str(),
      "bConfigurationValue", line(std::to_string(config[5])).c_str(), "bNumConfigurations",
      line(std::to_string(device[17])).c_str(), "bNumInterfaces", line(std::to_string(config[4])).c_str(),
      "manufacturer", line(strings[0]).c_str(), "product", line(strings[1]).c_str(), "serial",
      line(strings[2]).c_str(),
      nullptr,
      "DEVNAME", devname, "DEVTYPE", "usb_device", "DRIVER", "usb", "BUSNUM", busnum, "DEVNUM", devnum,
      "PRODUCT", product_prop, "TYPE", "0/0/0", "MAJOR", "189", "MINOR", minor.substr(4).c_str(),
      nullptr);
  if (!syspath) fail("cannot add the device to the testbed");
  std::vector<uint8_t> descriptors = device;
  descriptors.insert(descriptors.end(), config.begin(), config.end());
  umockdev_testbed_set_attribute_binary(testbed, syspath, "descriptors", descriptors.data(),
                                        static_cast<gssize>(descriptors.size()));

  // The usbfs node itself: an empty file the preload opens in its place.
  char* root = umockdev_testbed_get_root_dir(testbed);
  const std::string node = std::string(root) + devname;
  g_mkdir_with_parents(node.substr(0, node.rfind('/')).c_str(), 0755);
  if (!g_file_set_contents(node.c_str(), "", 0, nullptr)) fail("cannot make " + node);
  g_free(root);

  UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
  g_signal_connect(handler, "handle-ioctl", G_CALLBACK(handle_ioctl), nullptr);
  GError* error = nullptr;
  if (!umockdev_testbed_attach_ioctl(testbed, devname, handler, &error)) {
    fail(std::string("cannot attach the ioctl handler: ") + (error ? error->message : "?"));
  }

  const pid_t child = fork();
  if (child < 0) fail("fork failed");
  if (child == 0) {
    const char* old = std::getenv("LD_PRELOAD");
    std::string preload = "libumockdev-preload.so.0";
    if (old && *old) preload += std::string(":") + old;
    setenv("LD_PRELOAD", preload.c_str(), 1);
    execvp(argv[first], argv + first);
    std::fprintf(stderr, "usbmock: cannot run %s: %s\n", argv[first], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The testbed's folder goes with it; the link ends with the process.
  g_object_unref(testbed);
  if (WIFEXITED(status)) std::_Exit(WEXITSTATUS(status));
  std::_Exit(128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0));
}
