// The test physical device over an image file.

#include "image_device.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <unistd.h>

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "platform/nucleus/nucleus.h"

namespace qnv5test {

ImageDevice::ImageDevice(std::string path, std::u16string name, uint32_t sectors,
                         uint32_t start_sector, uint64_t byte_offset)
    : path_(std::move(path)), byte_offset_(byte_offset) {
  info_.dwSectorSize = 512;
  info_.dwSectorSizeBits = 9;
  info_.dwSectorsPerHead = 63;
  info_.wHeadsPerCylinder = 255;
  info_.wNumCylinder = static_cast<t_uint16>(sectors / (63 * 255));
  info_.dwSectorCount = sectors;
  info_.dwStartSector = start_sector;
  info_.dwEndSector = sectors - 1;
  info_.dwPageSizeInSector = 1;
  name.copy(reinterpret_cast<char16_t*>(info_.szDeviceName), QNV5_DEVICE_NAME_LENGTH - 1);
  info_.dwFlag = QNV5_PDEV_MEDIA_MMC | QNV5_PDEV_REMOVABLE | QNV5_PDEV_STATE_INIT;
  op_ = {init, open, close, status, read, write, erase, ioctl, nullptr, this};
}

t_physical_device_table_entry ImageDevice::entry() const {
  t_physical_device_table_entry e{};
  e.bActive = 1;
  e.stPDI = info_;
  e.stOp = op_;
  return e;
}

t_int32 ImageDevice::init(void*) { return 0; }
t_int32 ImageDevice::open(void*) { return 0; }
t_int32 ImageDevice::close(void*) { return 0; }
t_int32 ImageDevice::erase(t_uint32, t_uint32 count, void*) { return static_cast<t_int32>(count); }

t_int32 ImageDevice::status(t_physical_device_info* info, void* user) {
  *info = static_cast<ImageDevice*>(user)->info_;
  return 0;
}

t_int32 ImageDevice::transfer(uint32_t sector, void* buff, uint32_t count, bool write_it) {
  (write_it ? writes_ : reads_)++;
  if (write_it && write_pause_ > 0 && NU_Current_Task_Pointer() != nullptr) NU_Sleep(write_pause_);
  (write_it ? last_write_ : last_read_) = {sector, count};
  const bool touches = static_cast<uint64_t>(sector) + count > fail_from_ && sector < fail_until_;
  if (touches && (write_it || !fail_writes_only_)) {
    last_good_ = fail_from_ > sector ? fail_from_ - sector : 0;
    return QNV5_EIO;
  }
  if (!write_it && flaky_left_ > 0 && flaky_sector_ >= sector && flaky_sector_ - sector < count) {
    --flaky_left_;
    last_good_ = flaky_sector_ - sector;
    return flaky_code_;
  }
  uint32_t allowed = count;
  if (write_it && write_budget_ != UINT64_MAX) {
    allowed = write_budget_ < count ? static_cast<uint32_t>(write_budget_) : count;
    write_budget_ -= allowed;
    if (allowed < count) refused_ = true;
    if (allowed == 0) return QNV5_EIO;
  }
  // The file system redefines the open flags, so the image is opened through stdio.
  FILE* f = std::fopen(path_.c_str(), write_it ? "r+be" : "rbe");
  if (f == nullptr) return QNV5_EIO;
  const size_t bytes = static_cast<size_t>(allowed) * 512;
  const off_t at = static_cast<off_t>(byte_offset_ + static_cast<uint64_t>(sector) * 512);
  const ssize_t done = write_it ? ::pwrite(fileno(f), buff, bytes, at) : ::pread(fileno(f), buff, bytes, at);
  std::fclose(f);
  if (done < 0) return QNV5_EIO;
  // Past the end of a short image file: blank flash.
  if (!write_it && static_cast<size_t>(done) < bytes) {
    std::memset(static_cast<char*>(buff) + done, 0, bytes - done);
  } else if (static_cast<size_t>(done) != bytes) {
    return QNV5_EIO;
  }
  if (write_it) {
    sectors_written_ += allowed;
    for (uint32_t i = 0; i < allowed; ++i) written_.insert(sector + i);
  }
  if (allowed < count) return QNV5_EIO;
  return static_cast<t_int32>(count);
}

t_int32 ImageDevice::read(t_uint32 sector, t_uint8* buff, t_uint32 count, void* user) {
  auto* self = static_cast<ImageDevice*>(user);
  if (static_cast<uint64_t>(sector) + count > self->info_.dwSectorCount) return QNV5_EIO;
  return self->transfer(sector, buff, count, false);
}

t_int32 ImageDevice::write(t_uint32 sector, const t_uint8* buff, t_uint32 count, void* user) {
  auto* self = static_cast<ImageDevice*>(user);
  if (static_cast<uint64_t>(sector) + count > self->info_.dwSectorCount) return QNV5_EIO;
  return self->transfer(sector, const_cast<t_uint8*>(buff), count, true);
}

t_int32 ImageDevice::ioctl(t_uint32 command, void* buff, void* user) {
  auto* self = static_cast<ImageDevice*>(user);
  if (command == QNV5_IOCTL_GET_LASTERROR && buff != nullptr) {
    *static_cast<uint32_t*>(buff) = self->last_good_;
    return QNV5_OK;
  }
  if (command != QNV5_IOCTL_PDEV_READ_CODEPAGE || buff == nullptr) return QNV5_EINVALID;
  const auto* request = static_cast<t_physical_device_ioctl*>(buff);
  const uint64_t first = qnv5_unicode_page_nand_start;
  const uint64_t end = first + qnv5_unicode_nand_get_total_sectors();
  if (request->dwSectorNo < first || request->dwSectorNo + static_cast<uint64_t>(request->dwCount) > end) {
    return QNV5_EINVALID;
  }
  return self->transfer(request->dwSectorNo, request->pBuff, request->dwCount, false);
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  std::array<char, 4096> chunk;
  size_t n;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), p)) > 0) out.append(chunk.data(), n);
  const int status = ::pclose(p);
  EXPECT_EQ(status, 0) << command << "\n" << out;
  return out;
}

void make_image(const std::string& path, uint64_t bytes) {
  FILE* f = std::fopen(path.c_str(), "wbe");
  ASSERT_NE(f, nullptr) << path;
  std::fclose(f);
  std::filesystem::resize_file(path, bytes);
}

}  // namespace qnv5test
