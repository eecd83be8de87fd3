// What the database benchmarks share: a /c/ image made by mkfs.fat (held in memory as the host
// holds an image file in its page cache) beside a flash image holding only the code-page area,
// and one run of the kernel with the database task and a benchmark task that mounts the drive.

#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "FSDB/port/fsdb_task.h"
#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/UNICODE/qnv5_codepage_layout.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "base/base/platform.h"
#include "base/base/task_entries.h"
#include "image_device.h"
#include "memory_drive.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"

namespace dbbench {

// Makes a 64 MB FAT16 /c/ image and the flash image with the code pages; false when a tool failed.
inline bool MakeImages(const std::string& image, const std::string& flash) {
  const std::string images = "truncate -s 64M " + image + " && mkfs.fat -F 16 -s 16 " + image +
                             " >/dev/null && truncate -s " +
                             std::to_string((uint64_t{QNV5_CP_AREA_START} + QNV5_CP_AREA_SECTORS) * 512) + " " + flash +
                             " && dd status=none conv=notrunc bs=512 seek=" + std::to_string(QNV5_CP_AREA_START) +
                             " if=" QNV5_CODEPAGE_AREA " of=" + flash;
  return std::system(images.c_str()) == 0;
}

struct Drives {
  fsdbtest::MemoryDrive* drive = nullptr;
  qnv5test::ImageDevice* flash = nullptr;
};

inline Drives& drives() {
  static Drives d;
  return d;
}

// In the benchmark task: the file system up and /c/ mounted.
inline bool Mount() {
  return qnv5_init() == 0 && qnv5_pdev_reg(&drives().flash->op(), QNV5_TRUE, QNV5_TRUE) >= 0 &&
         qnv5_unicode_init_code_page(u"/dev/mmc") == 0 &&
         qnv5_pdev_reg(&drives().drive->op(), QNV5_TRUE, QNV5_TRUE) >= 0 &&
         qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr) == 0;
}

// Runs `bench` as a task beside the database task on the images, until it asks the machine to stop.
inline void Run(const std::string& image, const std::string& flash, void (*bench)(UNSIGNED, VOID*),
                size_t benchStack = 65536) {
  std::ifstream in(image, std::ios::binary);
  fsdbtest::MemoryDrive drive(
      std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  qnv5test::ImageDevice flashDevice(flash, u"/dev/mmc", 0x19A00000 / 512, 1);
  drives() = {&drive, &flashDevice};
  static std::vector<UNSIGNED> queryWords, resultWords;
  static std::vector<uint8_t> fsdbStack(65536), taskStack;
  static NU_TASK fsdbTask, benchTask;
  static void (*entry)(UNSIGNED, VOID*);
  entry = bench;
  taskStack.assign(benchStack, 0);
  namespace machine = nucleus::machine;
  machine::start({}, [] {
    for (auto [id, words] : {std::pair{Q_FSDB_QUERY, &queryWords}, {Q_FSDB_RESULT, &resultWords}}) {
      QUEINFO* q = GetQueueInfoPtr(id);
      words->assign(q->queue_size, 0);
      q->queue = NU_QUEUE{};
      NU_Create_Queue(&q->queue, q->qname, words->data(), q->queue_size, q->message_type, q->message_size,
                      q->suspend_type);
    }
    fsdbTask = NU_TASK{};
    NU_Create_Task(&fsdbTask, const_cast<CHAR*>("T_FSDB"), FSDBMain, 0, nullptr, fsdbStack.data(),
                   static_cast<UNSIGNED>(fsdbStack.size()), 120, 10, NU_PREEMPT, NU_START);
    benchTask = NU_TASK{};
    NU_Create_Task(&benchTask, const_cast<CHAR*>("BENCH"), entry, 0, nullptr, taskStack.data(),
                   static_cast<UNSIGNED>(taskStack.size()), 10, 0, NU_PREEMPT, NU_START);
  });
  machine::run_until(3600 * sim::kSecond);
  machine::shutdown();
  drives() = {};
}

}  // namespace dbbench
