// One logical unit of the device on the cable, served as a file on a FUSE mount so that the
// host's own tools (mtools, sfdisk, fsck.fat, dd) open the phone's disk directly. Every read and
// write of the file becomes READ(10) or WRITE(10) through the PC's bulk-only client, carried
// out inside the machine; the FUSE thread waits for its answer. A tool that opens the file only
// to read has the kernel's page cache for that open, as it would over a real disk; one that
// writes has nothing kept on the way but the blocks a run of reads in order has read ahead,
// until the run goes elsewhere or the PC sends the unit anything that may change it: what it
// reads is what the unit answered for it, and every write reaches the unit before it returns.

#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/port/simtime.h"

struct fuse;

namespace pchost {

class BotClient;

class DiskExport {
 public:
  // `blocks` blocks of 512 bytes on unit `lun`, seen as the file "lunN" in the mount.
  DiskExport(sim::EventQueue& events, BotClient& bot, uint8_t lun, uint64_t blocks);
  ~DiskExport();
  DiskExport(const DiskExport&) = delete;
  DiskExport& operator=(const DiskExport&) = delete;

  // The first partition of the unit's boot record as a second file, "lunNp1", which tools that
  // want a bare volume (fsck.fat) open.
  void set_partition(uint64_t first, uint64_t blocks);
  // Mounts on `dir` (which must exist) and serves from a thread of its own.
  bool start(const std::string& dir, std::string* why);
  // Unmounts; requests still waiting for the machine fail with EIO.
  void stop();
  // Requests waiting for the machine, and every later one, fail with EIO: the machine is
  // about to stop answering (the cable goes) or is the caller.
  void cancel() { stopping_ = true; }
  const std::string& file_name() const { return name_; }
  std::string partition_name() const { return part_blocks_ ? name_ + "p1" : ""; }
  uint64_t size() const { return blocks_ * 512; }  // the whole unit, in bytes
  // The first block and the size in blocks of the file at `path` ("/lun0"); false for none.
  bool file_at(const char* path, uint64_t* first, uint64_t* blocks) const;

  // From the FUSE thread: whole blocks into `into` (a read) or from `from` (a write), 0 or
  // -EIO.
  int transfer(uint64_t lba, uint32_t count, uint8_t* into, const uint8_t* from);
  // Any byte range inside the disk (partial blocks read, changed and written back).
  int read_bytes(uint64_t offset, uint64_t length, uint8_t* out);
  int write_bytes(uint64_t offset, uint64_t length, const uint8_t* in);

 private:
  sim::EventQueue& events_;
  BotClient& bot_;
  uint8_t lun_;
  uint64_t blocks_;
  uint64_t part_first_ = 0, part_blocks_ = 0;
  std::string name_;
  std::string dir_;
  struct fuse* fuse_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  // Reads in order (FUSE thread only): where the next one would start, and the blocks read
  // ahead from ahead_first_.
  static constexpr uint64_t kNowhere = ~uint64_t{0};
  uint64_t next_offset_ = kNowhere;
  uint64_t ahead_first_ = 0;
  uint64_t ahead_changes_ = 0;  // the client's count of changing commands when they were read
  std::vector<uint8_t> ahead_;
};

}  // namespace pchost
