// What the database benchmarks share: a /c/ image made by mkfs.fat (held in memory as the host
// holds an image file in its page cache) beside a flash image holding only the code-page area,
// and one run of the kernel with the database task and a benchmark task that mounts the drive.

#pragma once

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "FSDB/MediaDB/MetaDB.h"
#include "FSDB/port/fsdb.h"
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

// The same, the benchmark skipped with the reason when a tool failed.
inline bool MakeImages(benchmark::State& state, const std::string& image, const std::string& flash) {
  if (MakeImages(image, flash)) return true;
  state.SkipWithError("the /c/ image could not be made");
  return false;
}

// A fresh folder /tmp/NAME-XXXXXX for a benchmark's images; empty, the benchmark skipped, when
// none could be made.
inline std::string TempFolder(benchmark::State& state, const std::string& name) {
  std::string dir = "/tmp/" + name + "-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return "";
  }
  return dir;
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

// In the benchmark task: /c/ mounted and the database started and connected. Returns what failed,
// in the words a benchmark stops with, or nothing when the database is up.
inline std::string OpenDatabase(FSDB_Fsdb* db) {
  if (!Mount()) return "the /c/ drive could not be mounted";
  if (FSDB_Startup("fsdb.db") != 0 || FSDB_Connect(db) != 0) return "the database could not be started";
  return "";
}

inline void CloseDatabase(FSDB_Fsdb* db) {
  FSDB_Disconnect(db);
  FSDB_Shutdown("fsdb.db");
}

// The benchmark task's frame: /c/ mounted, the database up and the library's statements
// prepared, then `work`; `note` says what failed ("a statement failed" when `work` returns
// false). The file system goes down and the machine stops afterwards.
inline void WithDatabase(std::string& note, const std::function<bool(FSDB_Fsdb)>& work) {
  FSDB_Fsdb db = nullptr;
  note = OpenDatabase(&db);
  if (note.empty()) {
    MetaDB::Prepare();
    if (!work(db)) note = "a statement failed";
    CloseDatabase(&db);
  }
  qnv5_terminate();
  nucleus::machine::request_stop();
}

// One statement that changes rows, run through the database task; false when it failed.
inline bool Execute(FSDB_Fsdb db, const std::string& sql) {
  FSDB_Statement* stmt = nullptr;
  FSDB_ResultSet* rs = nullptr;
  const bool ok = FSDB_CreateStatement(db, &stmt, sql.c_str()) == 0 && FSDB_ExecuteUpdate(stmt, &rs) == 0;
  if (rs != nullptr) FSDB_CloseResultSet(&rs);
  FSDB_CloseStatement(&stmt);
  return ok;
}

// Rows 0 to count - 1 written by `row` in one transaction, as a rebuild writes a drive's;
// false when one of them or the transaction failed.
inline bool InOneTransaction(FSDB_Fsdb db, int count, const std::function<bool(int)>& row) {
  bool ok = FSDB_Begin(db) == 0;
  for (int i = 0; ok && i < count; ++i) ok = row(i);
  return ok && FSDB_Commit(db) == 0;
}

// Host seconds since t0.
inline double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
