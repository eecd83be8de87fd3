// The FUSE side of a unit's export, with libfuse's high-level interface on one thread: one
// request at a time, so the bulk-only client never sees two commands interleave.

#define FUSE_USE_VERSION 31

#include "platform/pchost/disk_export.h"

#include <fcntl.h>
#include <unistd.h>
#include <fuse3/fuse.h>
#include <fuse3/fuse_lowlevel.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>

#include "platform/pchost/bot_client.h"
#include "platform/port/byte_io.h"

namespace pchost {

namespace {

constexpr uint32_t kBlock = 512;
constexpr uint32_t kPiece = 128;  // blocks per command
constexpr uint64_t kReadAhead = 256;  // blocks a read in order takes at least

DiskExport* self() { return static_cast<DiskExport*>(fuse_get_context()->private_data); }

int export_getattr(const char* path, struct stat* st, struct fuse_file_info*) {
  std::memset(st, 0, sizeof *st);
  if (std::strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
  }
  uint64_t first = 0, blocks = 0;
  if (!self()->file_at(path, &first, &blocks)) return -ENOENT;
  st->st_mode = S_IFREG | 0644;
  st->st_nlink = 1;
  st->st_size = static_cast<off_t>(blocks * kBlock);
  return 0;
}

int export_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, struct fuse_file_info*,
                   enum fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  fill(buf, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buf, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buf, self()->file_name().c_str(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  const std::string part = self()->partition_name();
  if (!part.empty()) fill(buf, part.c_str(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  return 0;
}

int export_open(const char* path, struct fuse_file_info* fi) {
  uint64_t first = 0, blocks = 0;
  if (!self()->file_at(path, &first, &blocks)) return -ENOENT;
  // A tool that only reads gets the kernel's page cache and read-ahead, as a host's block
  // device does: mtools reads a track (7 KB) at a time, and a round trip through this thread
  // for each cost more than the unit's own reads. The cache starts empty at every open, so a
  // tool that opens after a change reads what the unit holds now. A tool that writes goes
  // straight through: every write reaches the unit before it returns, and what it reads back
  // is what the unit answered.
  fi->direct_io = (fi->flags & O_ACCMODE) != O_RDONLY;
  return 0;
}

int export_read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info*) {
  uint64_t first = 0, blocks = 0;
  if (!self()->file_at(path, &first, &blocks)) return -ENOENT;
  const uint64_t end = blocks * kBlock;
  if (offset < 0 || static_cast<uint64_t>(offset) >= end) return 0;
  const uint64_t n = std::min<uint64_t>(size, end - static_cast<uint64_t>(offset));
  const int st = self()->read_bytes(first * kBlock + static_cast<uint64_t>(offset), n,
                                    reinterpret_cast<uint8_t*>(buf));
  return st != 0 ? st : static_cast<int>(n);
}

int export_write(const char* path, const char* buf, size_t size, off_t offset,
                 struct fuse_file_info*) {
  uint64_t first = 0, blocks = 0;
  if (!self()->file_at(path, &first, &blocks)) return -ENOENT;
  if (offset < 0 || static_cast<uint64_t>(offset) + size > blocks * kBlock) return -ENOSPC;
  const int st = self()->write_bytes(first * kBlock + static_cast<uint64_t>(offset), size,
                                     reinterpret_cast<const uint8_t*>(buf));
  return st != 0 ? st : static_cast<int>(size);
}

// A disk does not change its size; tools that truncate to the size they found may.
int export_truncate(const char* path, off_t size, struct fuse_file_info*) {
  uint64_t first = 0, blocks = 0;
  if (!self()->file_at(path, &first, &blocks)) return -ENOENT;
  return static_cast<uint64_t>(size) == blocks * kBlock ? 0 : -EPERM;
}

// Writes in pieces as large as the kernel takes (mtools writes a megabyte at a time): each
// request costs a round between the tool, the kernel and this thread, whatever its size.
void* export_init(struct fuse_conn_info* conn, struct fuse_config*) {
  conn->max_write = 1 << 20;
  return fuse_get_context()->private_data;
}

int export_nothing(const char*, struct fuse_file_info*) { return 0; }
int export_fsync(const char*, int, struct fuse_file_info*) { return 0; }

const struct fuse_operations kOperations = [] {
  struct fuse_operations ops = {};
  ops.init = export_init;
  ops.getattr = export_getattr;
  ops.readdir = export_readdir;
  ops.open = export_open;
  ops.read = export_read;
  ops.write = export_write;
  ops.truncate = export_truncate;
  ops.flush = export_nothing;
  ops.release = export_nothing;
  ops.fsync = export_fsync;
  return ops;
}();

std::vector<uint8_t> cdb10(uint8_t op, uint32_t lba, uint32_t n) {
  std::vector<uint8_t> c(10, 0);
  c[0] = op;
  byteio::put_be32(&c[2], lba);
  byteio::put_be16(&c[7], n);
  return c;
}

}  // namespace

DiskExport::DiskExport(sim::EventQueue& events, BotClient& bot, uint8_t lun, uint64_t blocks)
    : events_(events), bot_(bot), lun_(lun), blocks_(blocks), name_("lun" + std::to_string(lun)) {}

DiskExport::~DiskExport() { stop(); }

void DiskExport::set_partition(uint64_t first, uint64_t blocks) {
  if (first >= blocks_ || blocks > blocks_ - first) return;  // a record that lies: no file
  part_first_ = first;
  part_blocks_ = blocks;
}

bool DiskExport::file_at(const char* path, uint64_t* first, uint64_t* blocks) const {
  if (path[0] != '/') return false;
  if (name_ == path + 1) {
    *first = 0;
    *blocks = blocks_;
    return true;
  }
  if (part_blocks_ != 0 && partition_name() == path + 1) {
    *first = part_first_;
    *blocks = part_blocks_;
    return true;
  }
  return false;
}

bool DiskExport::start(const std::string& dir, std::string* why) {
  // A phonesim that dies still leaves no dead mount behind: fusermount3 watches it.
  char arg0[] = "phonesim", arg1[] = "-o", arg2[] = "auto_unmount";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  struct fuse_args args = FUSE_ARGS_INIT(3, argv);
  fuse_ = fuse_new(&args, &kOperations, sizeof kOperations, this);
  fuse_opt_free_args(&args);
  if (!fuse_) {
    *why = "FUSE is not available";
    return false;
  }
  // fusermount3 mounts and then stays to watch; it writes to the standard error it was started
  // with. Ours unmounts the volume itself (at the cable's end, say), and at phonesim's exit the
  // watcher would then print that the volume is "not mounted": it gets a file of its own, whose
  // text only tells why a mount failed.
  std::FILE* told = std::tmpfile();
  const int saved = told ? ::dup(2) : -1;
  if (saved >= 0) ::dup2(::fileno(told), 2);
  const bool mounted = fuse_mount(fuse_, dir.c_str()) == 0;
  if (saved >= 0) {
    ::dup2(saved, 2);
    ::close(saved);
  }
  std::string said;
  if (told) {
    std::rewind(told);
    char line[256];
    while (std::fgets(line, sizeof line, told)) said += line;
    std::fclose(told);
  }
  if (!mounted) {
    fuse_destroy(fuse_);
    fuse_ = nullptr;
    while (!said.empty() && said.back() == '\n') said.pop_back();
    *why = "cannot mount a FUSE file system on " + dir + (said.empty() ? "" : " (" + said + ")");
    return false;
  }
  // Host programs phonesim starts must not hold the mount open after phonesim is gone.
  const int fd = fuse_session_fd(fuse_get_session(fuse_));
  if (fd >= 0) ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
  dir_ = dir;
  stopping_ = false;
  thread_ = std::thread([this] { fuse_loop(fuse_); });
  return true;
}

void DiskExport::stop() {
  if (!fuse_) return;
  stopping_ = true;
  fuse_exit(fuse_);
  fuse_unmount(fuse_);
  if (thread_.joinable()) thread_.join();
  fuse_destroy(fuse_);
  fuse_ = nullptr;
}

int DiskExport::transfer(uint64_t lba, uint32_t count, uint8_t* into, const uint8_t* from) {
  if (lba + count > blocks_) return -EIO;
  const bool read = into != nullptr;
  auto result = std::make_shared<std::promise<int>>();
  std::future<int> answer = result->get_future();
  // The pieces run one after the other inside the machine; the last answer ends the wait.
  auto piece = std::make_shared<std::function<void(uint32_t)>>();
  std::weak_ptr<std::function<void(uint32_t)>> weak = piece;
  *piece = [this, read, lba, count, into, from, result, weak](uint32_t done) {
    if (done == count) return result->set_value(0);
    const uint32_t n = std::min(kPiece, count - done);
    const uint32_t at = static_cast<uint32_t>(lba + done);
    std::vector<uint8_t> out;
    if (!read) out.assign(from + size_t{done} * kBlock, from + size_t{done + n} * kBlock);
    bot_.command(lun_, cdb10(read ? 0x28 : 0x2A, at, n), read ? n * kBlock : 0, std::move(out),
                 [read, into, done, n, result, next = weak.lock()](ScsiReply r) {
                   if (r.transport != 0 || r.status != 0 ||
                       (read && r.data.size() != size_t{n} * kBlock)) {
                     return result->set_value(-EIO);
                   }
                   if (read) std::memcpy(into + size_t{done} * kBlock, r.data.data(), r.data.size());
                   (*next)(done + n);
                 });
  };
  events_.post([piece] { (*piece)(0); });
  while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (stopping_) return -EIO;
  }
  return answer.get();
}

// A tool that writes reads through here in small pieces too (mtools a track, often 7 KB, at a
// time; one that only reads has the kernel's read-ahead) and every READ(10) costs the unit its
// set-up however few blocks it moves: reads that go on where the last one ended take a window
// of blocks ahead, and the next ones in order are served from it.
int DiskExport::read_bytes(uint64_t offset, uint64_t length, uint8_t* out) {
  if (length == 0) return 0;
  const bool in_order = offset == next_offset_;
  next_offset_ = offset + length;
  const uint64_t first = offset / kBlock, last = (offset + length - 1) / kBlock;
  if (!ahead_.empty() && ahead_changes_ == bot_.changes() && first >= ahead_first_ &&
      last < ahead_first_ + ahead_.size() / kBlock) {
    std::memcpy(out, ahead_.data() + (offset - ahead_first_ * kBlock), length);
    return 0;
  }
  ahead_.clear();
  const uint64_t count = last - first + 1;
  if (in_order && count < kReadAhead) {
    ahead_changes_ = bot_.changes();
    ahead_.resize(std::min<uint64_t>(kReadAhead, blocks_ - first) * kBlock);
    const int st = transfer(first, static_cast<uint32_t>(ahead_.size() / kBlock), ahead_.data(), nullptr);
    if (st != 0) {
      ahead_.clear();
      return st;
    }
    ahead_first_ = first;
    std::memcpy(out, ahead_.data() + (offset - first * kBlock), length);
    return 0;
  }
  if (offset % kBlock == 0 && length % kBlock == 0) {
    return transfer(first, static_cast<uint32_t>(count), out, nullptr);
  }
  std::vector<uint8_t> blocks(count * kBlock);
  const int st = transfer(first, static_cast<uint32_t>(count), blocks.data(), nullptr);
  if (st != 0) return st;
  std::memcpy(out, blocks.data() + (offset - first * kBlock), length);
  return 0;
}

int DiskExport::write_bytes(uint64_t offset, uint64_t length, const uint8_t* in) {
  if (length == 0) return 0;
  next_offset_ = kNowhere;
  if (offset % kBlock == 0 && length % kBlock == 0) {
    return transfer(offset / kBlock, static_cast<uint32_t>(length / kBlock), nullptr, in);
  }
  const uint64_t first = offset / kBlock, last = (offset + length - 1) / kBlock;
  const uint32_t count = static_cast<uint32_t>(last - first + 1);
  std::vector<uint8_t> blocks(size_t{count} * kBlock);
  // Blocks the write covers only in part keep the rest of their bytes.
  if (offset % kBlock != 0 || (offset + length) % kBlock != 0) {
    const int st = transfer(first, count, blocks.data(), nullptr);
    if (st != 0) return st;
  }
  std::memcpy(blocks.data() + (offset - first * kBlock), in, length);
  return transfer(first, count, nullptr, blocks.data());
}

}  // namespace pchost
