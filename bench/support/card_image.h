// The file system on host image files, for the benchmarks that measure it next to mtools on the
// same card: a physical device over an image file (no SD bus in between, so both sides pay the
// host's file I/O), the images a run starts from, the mount, and one task on a fresh machine.

#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/UNICODE/qnv5_codepage_layout.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"

namespace cardimage {

// The flash device's size: the code-page area lies at its end.
constexpr uint32_t kFlashSectors = 0x19A00000 / 512;

// A physical device over an image file, kept open for the whole run.
struct FileDevice {
  const char16_t* name;
  FILE* file = nullptr;
  uint32_t sectors = 0;
  uint32_t start = 0;
  t_physical_device_op op{};

  static t_int32 nothing(void*) { return 0; }
  static t_int32 status(t_physical_device_info* info, void* user) {
    const auto* d = static_cast<FileDevice*>(user);
    *info = t_physical_device_info{};
    info->dwSectorSize = 512;
    info->dwSectorSizeBits = 9;
    info->dwSectorsPerHead = 63;
    info->wHeadsPerCylinder = 255;
    info->dwSectorCount = d->sectors;
    info->dwStartSector = d->start;
    info->dwEndSector = d->sectors - 1;
    info->dwPageSizeInSector = 1;
    for (int i = 0; d->name[i] != 0; ++i) info->szDeviceName[i] = d->name[i];
    info->dwFlag = QNV5_PDEV_MEDIA_SD | QNV5_PDEV_REMOVABLE | QNV5_PDEV_STATE_INIT;
    return 0;
  }
  static t_int32 read(t_uint32 sector, t_uint8* buf, t_uint32 count, void* user) {
    const auto* d = static_cast<FileDevice*>(user);
    const ssize_t n = ::pread(fileno(d->file), buf, count * 512ull, static_cast<off_t>(sector) * 512);
    if (n < 0) return QNV5_EIO;
    if (static_cast<size_t>(n) < count * 512ull) std::fill(buf + n, buf + count * 512ull, 0);
    return static_cast<t_int32>(count);
  }
  static t_int32 write(t_uint32 sector, const t_uint8* buf, t_uint32 count, void* user) {
    const auto* d = static_cast<FileDevice*>(user);
    const ssize_t n = ::pwrite(fileno(d->file), buf, count * 512ull, static_cast<off_t>(sector) * 512);
    return n == static_cast<ssize_t>(count * 512ull) ? static_cast<t_int32>(count) : QNV5_EIO;
  }
  static t_int32 erase(t_uint32, t_uint32 count, void*) { return static_cast<t_int32>(count); }
  // The code-page area is read through its own control (it lies behind the flash's sectors).
  static t_int32 ioctl(t_uint32 command, void* buf, void* user) {
    if (command != QNV5_IOCTL_PDEV_READ_CODEPAGE || buf == nullptr) return QNV5_EINVALID;
    auto* r = static_cast<t_physical_device_ioctl*>(buf);
    const auto* d = static_cast<FileDevice*>(user);
    const ssize_t n = ::pread(fileno(d->file), r->pBuff, r->dwCount * 512ull, static_cast<off_t>(r->dwSectorNo) * 512);
    return n < 0 ? QNV5_EIO : static_cast<t_int32>(r->dwCount);
  }

  FileDevice(const char16_t* device, const std::string& path, uint32_t count, uint32_t first)
      : name(device), file(std::fopen(path.c_str(), "r+be")), sectors(count), start(first) {
    op = {nothing, nothing, nothing, status, read, write, erase, ioctl, nullptr, this};
  }
  ~FileDevice() {
    if (file != nullptr) std::fclose(file);
  }
};

// The shell command that makes a fresh card image of `card_bytes` formatted by mkfs.fat with
// `options`, runs `fill` on it (a shell command or nothing), and makes a flash image holding only
// the code-page area from `codepage_area`.
inline std::string ImagesCommand(const std::string& card, uint64_t card_bytes, const std::string& options,
                                 const std::string& fill, const std::string& flash, const char* codepage_area) {
  return "truncate -s " + std::to_string(card_bytes) + " " + card + " && mkfs.fat " + options + " " + card +
         " >/dev/null && " + (fill.empty() ? "" : fill + " && ") + "truncate -s " +
         std::to_string((uint64_t{QNV5_CP_AREA_START} + QNV5_CP_AREA_SECTORS) * 512) + " " + flash +
         " && dd status=none conv=notrunc bs=512 seek=" + std::to_string(QNV5_CP_AREA_START) + " if=" +
         codepage_area + " of=" + flash;
}

// The file system up with the code page read from the flash and the card mounted at /b/.
inline bool MountCard(FileDevice& flash, FileDevice& card) {
  return qnv5_init() == 0 && qnv5_pdev_reg(&flash.op, 1, 1) >= 0 && qnv5_unicode_init_code_page(u"/dev/mmc") == 0 &&
         qnv5_pdev_reg(&card.op, 1, 1) >= 0 && qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr) == 0;
}

// Runs one task with that entry on a fresh machine until it stops the machine or 600 simulated
// seconds pass.
template <void (*Entry)(UNSIGNED, VOID*)>
void RunTask(std::vector<uint8_t>& stack) {
  static NU_TASK task;
  static std::vector<uint8_t>* task_stack;
  task_stack = &stack;
  nucleus::machine::start({}, [] {
    task = NU_TASK{};
    NU_Create_Task(&task, const_cast<CHAR*>("BENCH"), Entry, 0, nullptr, task_stack->data(),
                   static_cast<UNSIGNED>(task_stack->size()), 10, 0, NU_PREEMPT, NU_START);
  });
  nucleus::machine::run_until(600 * sim::kSecond);
  nucleus::machine::shutdown();
}

}  // namespace cardimage
