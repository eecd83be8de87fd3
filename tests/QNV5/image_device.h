// A physical device over a plain image file, for the file system's tests: the same operation
// table the flash and card glue fill, without the SD stack, so images made by sfdisk, mkfs.fat
// and the code-page generator can be read and written by the device, partition and code-page
// layers. The device keeps the glue's rules: sector I/O only inside the declared sectors, and
// the code-page area reachable only through its own device control.
//
// Also the small helpers the file-system tests share: a temporary folder, shell commands.

#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "QNV5/API/qnv5_types.h"
#include "QNV5/FAL/qnv5_device.h"
#include "tests/support/temp_dir.h"

namespace qnv5test {

class ImageDevice {
 public:
  // `sectors` is the size the device declares; the image file may be longer (a flash image
  // whose code-page area lies behind the file-system device's end).
  ImageDevice(std::string path, std::u16string name, uint32_t sectors, uint32_t start_sector = 0,
              uint64_t byte_offset = 0);

  const t_physical_device_op& op() const { return op_; }
  // What the device reports; tests change it to offer what a faulty glue would.
  t_physical_device_info& info() { return info_; }
  const std::string& path() const { return path_; }

  // An active table entry carrying this device, as registration would leave it, for layers
  // that are tested without the registration (and its lock).
  t_physical_device_table_entry entry() const;

  // Fault injection: reads and writes that touch sectors from `sector` on (up to `until`,
  // exclusive) fail; every transfer is counted.
  void fail_from(uint32_t sector, uint32_t until = UINT32_MAX) {
    fail_from_ = sector;
    fail_until_ = until;
  }
  // The device also answers QNV5_IOCTL_GET_LASTERROR with the number of sectors the last failed
  // transfer moved before its first failing one.
  // Only writes fail in the range (reads go on), as on a card whose write protection is stuck.
  void fail_writes(bool only_writes) { fail_writes_only_ = only_writes; }
  // The next `times` reads that touch `sector` fail with `code` (QNV5_EIO_SOFT: a data error
  // the card layer reports), then the sector reads again: fails once, then works.
  void fail_reads_of(uint32_t sector, t_int32 code, unsigned times = 1) {
    flaky_sector_ = sector;
    flaky_code_ = code;
    flaky_left_ = times;
  }
  // Power loss: the device takes `sectors` more sectors and refuses every write after them,
  // as the card model's refuse_writes_after does (a request that runs past the budget writes
  // what fits, then fails). UINT64_MAX takes everything again.
  void refuse_writes_after(uint64_t sectors) {
    write_budget_ = sectors;
    refused_ = false;
  }
  bool refused() const { return refused_; }
  // Each write waits `ticks` in the calling task first, as a card driver waits for its
  // transfer, so that other tasks run while the writer holds the file system.
  void pause_writes(unsigned ticks) { write_pause_ = ticks; }
  // The sectors written since the last call, so that a test can put back just those.
  std::set<uint32_t> take_written() { return std::exchange(written_, {}); }
  uint64_t sectors_written() const { return sectors_written_; }
  int reads() const { return reads_; }
  int writes() const { return writes_; }
  // The sectors of the last transfer each way: {first, count}.
  std::pair<uint32_t, uint32_t> last_read() const { return last_read_; }
  std::pair<uint32_t, uint32_t> last_write() const { return last_write_; }

 private:
  static t_int32 init(void* user);
  static t_int32 open(void* user);
  static t_int32 close(void* user);
  static t_int32 status(t_physical_device_info* info, void* user);
  static t_int32 read(t_uint32 sector, t_uint8* buff, t_uint32 count, void* user);
  static t_int32 write(t_uint32 sector, const t_uint8* buff, t_uint32 count, void* user);
  static t_int32 erase(t_uint32 sector, t_uint32 count, void* user);
  static t_int32 ioctl(t_uint32 command, void* buff, void* user);

  t_int32 transfer(uint32_t sector, void* buff, uint32_t count, bool write_it);

  std::string path_;
  uint64_t byte_offset_;
  t_physical_device_info info_{};
  t_physical_device_op op_{};
  uint32_t fail_from_ = UINT32_MAX;
  uint32_t fail_until_ = UINT32_MAX;
  bool fail_writes_only_ = false;
  uint32_t flaky_sector_ = 0;
  t_int32 flaky_code_ = 0;
  unsigned flaky_left_ = 0;
  unsigned write_pause_ = 0;
  uint32_t last_good_ = 0;  // sectors a failed transfer moved before its first bad one
  std::pair<uint32_t, uint32_t> last_read_{};
  std::pair<uint32_t, uint32_t> last_write_{};
  int reads_ = 0;
  int writes_ = 0;
  uint64_t write_budget_ = UINT64_MAX;
  bool refused_ = false;
  uint64_t sectors_written_ = 0;
  std::set<uint32_t> written_;
};

using TempDir = testsupport::TempDir;

// Runs a shell command; returns its standard output, or fails the test when it exits non-zero.
std::string run(const std::string& command);

// A sparse image file of `bytes` bytes.
void make_image(const std::string& path, uint64_t bytes);

}  // namespace qnv5test
