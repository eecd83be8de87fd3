// The NBD protocol's server side, from its public description: all numbers big-endian.

#include "platform/pchost/nbd_export.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/pchost/disk_export.h"
#include "platform/port/byte_io.h"

namespace pchost {

namespace {

constexpr uint64_t kNbdMagic = 0x4e42444d41474943ull;   // "NBDMAGIC"
constexpr uint64_t kOptMagic = 0x49484156454F5054ull;   // "IHAVEOPT"
constexpr uint64_t kReplyMagic = 0x0003e889045565a9ull;
constexpr uint32_t kRequestMagic = 0x25609513;
constexpr uint32_t kSimpleReplyMagic = 0x67446698;
constexpr uint16_t kFixedNewstyle = 1, kNoZeroes = 2;
constexpr uint16_t kHasFlags = 1, kSendFlush = 4;
constexpr uint32_t kOptExportName = 1, kOptAbort = 2, kOptInfo = 6, kOptGo = 7;
constexpr uint32_t kRepAck = 1, kRepInfo = 3, kRepErrUnsup = 0x80000001u,
                   kRepErrInvalid = 0x80000003u;
constexpr uint16_t kCmdRead = 0, kCmdWrite = 1, kCmdDisc = 2, kCmdFlush = 3;
constexpr uint32_t kEIO = 5, kEINVAL = 22, kENOSPC = 28;
constexpr uint32_t kMaxRequest = 32 * 1024 * 1024;


bool option_reply(int fd, uint32_t option, uint32_t type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> r;
  byteio::push_be(&r, kReplyMagic, 8);
  byteio::push_be(&r, option, 4);
  byteio::push_be(&r, type, 4);
  byteio::push_be(&r, data.size(), 4);
  r.insert(r.end(), data.begin(), data.end());
  return full_write(fd, r.data(), r.size());
}

}  // namespace

NbdExport::~NbdExport() { stop(); }

// One client's handshake and requests; the server closes the connection after.
bool NbdExport::serve(int fd) {
  if (handshake(fd)) transmission(fd);
  return true;
}

bool NbdExport::handshake(int fd) {
  std::vector<uint8_t> hello;
  byteio::push_be(&hello, kNbdMagic, 8);
  byteio::push_be(&hello, kOptMagic, 8);
  byteio::push_be(&hello, kFixedNewstyle | kNoZeroes, 2);
  if (!full_write(fd, hello.data(), hello.size())) return false;
  uint8_t client[4];
  if (!full_read(fd, client, 4)) return false;
  const bool no_zeroes = (byteio::be_n(client, 4) & kNoZeroes) != 0;
  const uint16_t transmission_flags = kHasFlags | kSendFlush;
  for (;;) {
    uint8_t head[16];
    if (!full_read(fd, head, sizeof head) || byteio::be_n(head, 8) != kOptMagic) return false;
    const uint32_t option = static_cast<uint32_t>(byteio::be_n(head + 8, 4));
    const uint32_t length = static_cast<uint32_t>(byteio::be_n(head + 12, 4));
    if (length > 65536) return false;
    std::vector<uint8_t> data(length);
    if (length && !full_read(fd, data.data(), length)) return false;
    if (option == kOptExportName) {
      std::vector<uint8_t> r;
      byteio::push_be(&r, disk_.size(), 8);
      byteio::push_be(&r, transmission_flags, 2);
      if (!no_zeroes) r.resize(r.size() + 124, 0);
      return full_write(fd, r.data(), r.size());
    }
    if (option == kOptAbort) {
      option_reply(fd, option, kRepAck, {});
      return false;
    }
    if (option == kOptInfo || option == kOptGo) {
      // Name length, name, count of information requests: any name is this unit.
      if (length < 6 || byteio::be_n(data.data(), 4) + 6 > length) {
        if (!option_reply(fd, option, kRepErrInvalid, {})) return false;
        continue;
      }
      std::vector<uint8_t> info;
      byteio::push_be(&info, 0, 2);  // NBD_INFO_EXPORT
      byteio::push_be(&info, disk_.size(), 8);
      byteio::push_be(&info, transmission_flags, 2);
      if (!option_reply(fd, option, kRepInfo, info) || !option_reply(fd, option, kRepAck, {})) {
        return false;
      }
      if (option == kOptGo) return true;
      continue;
    }
    if (!option_reply(fd, option, kRepErrUnsup, {})) return false;
  }
}

void NbdExport::transmission(int fd) {
  std::vector<uint8_t> buffer;
  for (;;) {
    uint8_t request[28];
    if (!full_read(fd, request, sizeof request) || byteio::be_n(request, 4) != kRequestMagic) return;
    const uint16_t type = static_cast<uint16_t>(byteio::be_n(request + 6, 2));
    const uint64_t handle = byteio::be_n(request + 8, 8);
    const uint64_t offset = byteio::be_n(request + 16, 8);
    const uint32_t length = static_cast<uint32_t>(byteio::be_n(request + 24, 4));
    if (type == kCmdDisc) return;
    uint32_t error = 0;
    const bool moves = type == kCmdRead || type == kCmdWrite;
    if (moves && length > kMaxRequest) return;  // a client that breaks the rules is dropped
    if (moves) buffer.resize(length);
    if (type == kCmdWrite && length && !full_read(fd, buffer.data(), length)) return;
    if (moves && (offset > disk_.size() || length > disk_.size() - offset)) {
      error = type == kCmdWrite ? kENOSPC : kEINVAL;
    } else if (type == kCmdRead) {
      if (disk_.read_bytes(offset, length, buffer.data()) != 0) error = kEIO;
    } else if (type == kCmdWrite) {
      if (disk_.write_bytes(offset, length, buffer.data()) != 0) error = kEIO;
    } else if (type != kCmdFlush) {
      error = kEINVAL;
    }
    std::vector<uint8_t> reply;
    byteio::push_be(&reply, kSimpleReplyMagic, 4);
    byteio::push_be(&reply, error, 4);
    byteio::push_be(&reply, handle, 8);
    if (type == kCmdRead && error == 0) reply.insert(reply.end(), buffer.begin(), buffer.end());
    if (!full_write(fd, reply.data(), reply.size())) return;
  }
}

}  // namespace pchost
