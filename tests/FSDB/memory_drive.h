// A drive held in memory, for the runs that cut power at every sector (the image file's device
// opens the file for every transfer, which would make hundreds of runs slow) and for the
// benchmark: made from a mkfs.fat image, put back by copying, with the image device's write
// budget (a request that runs past it writes what fits, then fails).

#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "QNV5/API/qnv5.h"
#include "QNV5/FAL/qnv5_device.h"

namespace fsdbtest {

class MemoryDrive {
 public:
  explicit MemoryDrive(std::vector<uint8_t> image) : bytes_(std::move(image)) {
    op_ = {nothing, nothing, nothing, status, read, write, erase, ioctl, nullptr, this};
  }
  const t_physical_device_op& op() const { return op_; }
  std::vector<uint8_t>& bytes() { return bytes_; }
  void refuse_writes_after(uint64_t sectors) {
    budget_ = sectors;
    refused_ = false;
  }
  bool refused() const { return refused_; }
  uint64_t sectors_written() const { return written_; }

 private:
  static t_int32 nothing(void*) { return 0; }
  static t_int32 status(t_physical_device_info* info, void* user) {
    const auto* d = static_cast<MemoryDrive*>(user);
    const auto sectors = static_cast<t_uint32>(d->bytes_.size() / 512);
    *info = t_physical_device_info{};
    info->dwSectorSize = 512;
    info->dwSectorSizeBits = 9;
    info->dwSectorsPerHead = 63;
    info->wHeadsPerCylinder = 255;
    info->dwSectorCount = sectors;
    info->dwEndSector = sectors - 1;
    info->dwPageSizeInSector = 1;
    std::u16string(u"/dev/sd").copy(reinterpret_cast<char16_t*>(info->szDeviceName), QNV5_DEVICE_NAME_LENGTH - 1);
    info->dwFlag = QNV5_PDEV_MEDIA_SD | QNV5_PDEV_REMOVABLE | QNV5_PDEV_STATE_INIT;
    return 0;
  }
  static t_int32 read(t_uint32 sector, t_uint8* buf, t_uint32 count, void* user) {
    const auto* d = static_cast<MemoryDrive*>(user);
    if ((uint64_t{sector} + count) * 512 > d->bytes_.size()) return QNV5_EIO;
    std::memcpy(buf, d->bytes_.data() + uint64_t{sector} * 512, count * 512ull);
    return static_cast<t_int32>(count);
  }
  // A request that runs past the budget writes what fits, then fails.
  static t_int32 write(t_uint32 sector, const t_uint8* buf, t_uint32 count, void* user) {
    auto* d = static_cast<MemoryDrive*>(user);
    if ((uint64_t{sector} + count) * 512 > d->bytes_.size()) return QNV5_EIO;
    uint32_t allowed = count;
    if (d->budget_ != UINT64_MAX) {
      allowed = d->budget_ < count ? static_cast<uint32_t>(d->budget_) : count;
      d->budget_ -= allowed;
      if (allowed < count) d->refused_ = true;
    }
    std::memcpy(d->bytes_.data() + uint64_t{sector} * 512, buf, allowed * 512ull);
    d->written_ += allowed;
    return allowed < count ? QNV5_EIO : static_cast<t_int32>(count);
  }
  static t_int32 erase(t_uint32, t_uint32 count, void*) { return static_cast<t_int32>(count); }
  static t_int32 ioctl(t_uint32, void*, void*) { return QNV5_EINVALID; }

  std::vector<uint8_t> bytes_;
  t_physical_device_op op_{};
  uint64_t budget_ = UINT64_MAX;
  bool refused_ = false;
  uint64_t written_ = 0;
};

}  // namespace fsdbtest
