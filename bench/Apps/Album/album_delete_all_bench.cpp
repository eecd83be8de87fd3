// Delete all's work on 200 pictures: each step of the album's delete all reads the file's
// stored lock, deletes it from the /c/ drive and removes its row through the database task
// (what one expiry of "All_DeleteTimer" does besides reading the grid). Beside it, in the same
// run, mtools' mdel deletes the same 200 files from a copy of the same image, as the anchor.
//
// Counters: phone_ms_per_file, mdel_ms_per_file.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/grafix_wnd.h"
#include "Apps/DB/MetaDB.h"
#include "FSDB/port/fsdb.h"
#include "db_task_run.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 200;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "p%03d.jpg", i);
  return name;
}

struct Figures {
  double ms = 0;
  int deleted = 0;
  std::string note;
};
Figures g_phone;

void Bench(UNSIGNED, VOID*) {
  Figures& f = g_phone;
  FSDB_Fsdb db = nullptr;
  if (!dbbench::Mount()) {
    f.note = "the /c/ drive could not be mounted";
  } else if (FSDB_Startup("fsdb.db") != 0 || FSDB_Connect(&db) != 0) {
    f.note = "the database could not be started";
  } else {
    MetaDB::Prepare();
    bool ok = FSDB_Begin(db) == 0;
    for (int i = 0; ok && i < kFiles; ++i) {
      const std::string sql = "INSERT INTO VNIFiles VALUES(NULL, 4, '" + Name(i) +
                              "', '/c/D/', '', 2048, 'JPG', 1, 0, 0, 0, 640, 480, 0, 0, 0, " +
                              std::to_string(20260101 + i % 28) + ", 202601, 0, 0, 0, 0, 0, 1)";
      FSDB_Statement* stmt = nullptr;
      FSDB_ResultSet* rs = nullptr;
      ok = FSDB_CreateStatement(db, &stmt, sql.c_str()) == 0 && FSDB_ExecuteUpdate(stmt, &rs) == 0;
      if (rs != nullptr) FSDB_CloseResultSet(&rs);
      FSDB_CloseStatement(&stmt);
    }
    ok = ok && FSDB_Commit(db) == 0;
    gTflashStatus = 1;
    evGrafixDefaultEvent = NU_EVENT_GROUP{};
    NU_Create_Event_Group(&evGrafixDefaultEvent, const_cast<CHAR*>("EV_GRAFIX"));
    CAlbumModel model(EAppNoCmd);
    CFileManager files;
    const auto t0 = Clock::now();
    for (int i = 0; ok && i < kFiles; ++i) {
      const std::string n = "/c/D/" + Name(i);
      const std::u16string path(n.begin(), n.end());
      if (model.GetFileLock(path) == 1) continue;
      if (files.DeleteFile(path) == 0 && model.RemoveFile(path) == 0) ++f.deleted;
    }
    f.ms = Since(t0) * 1000;
    if (!ok) f.note = "a statement failed";
    FSDB_Disconnect(&db);
    FSDB_Shutdown("fsdb.db");
  }
  qnv5_terminate();
  machine::request_stop();
}

void BM_AlbumDeleteAll(benchmark::State& state) {
  char dir[] = "/tmp/album-delete-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folder = dir;
  double mdelMs = 0;
  for (auto _ : state) {
    const std::string image = folder + "/c.img", flash = folder + "/flash.img", copy = folder + "/copy.img";
    std::string names;
    for (int i = 0; i < kFiles; ++i) names += " " + Name(i);
    const std::string fill = "cd " + folder + " && mkdir -p pics && cd pics && for n in" + names +
                             "; do head -c 2048 /dev/urandom > $n; done && MTOOLS_SKIP_CHECK=1 mmd -i ../c.img ::/D && "
                             "MTOOLS_SKIP_CHECK=1 mcopy -i ../c.img" + names + " ::/D/ && cp ../c.img ../copy.img";
    if (!dbbench::MakeImages(image, flash) || std::system(fill.c_str()) != 0) {
      state.SkipWithError("the /c/ image could not be made");
      break;
    }
    g_phone = Figures{};
    dbbench::Run(image, flash, Bench, 262144);
    std::string targets;
    for (int i = 0; i < kFiles; ++i) targets += " ::/D/" + Name(i);
    const auto t0 = Clock::now();
    const int rc = std::system(("MTOOLS_SKIP_CHECK=1 mdel -i " + copy + targets).c_str());
    mdelMs = Since(t0) * 1000;
    if (rc != 0) g_phone.note = "mdel failed";
  }
  std::filesystem::remove_all(folder);
  if (!g_phone.note.empty()) {
    state.SkipWithError(g_phone.note.c_str());
    return;
  }
  const double phone = g_phone.ms / kFiles, host = mdelMs / kFiles;
  state.counters["phone_ms_per_file"] = phone;
  state.counters["mdel_ms_per_file"] = host;
  std::printf("%-28s %6s %12s\n", "", "files", "ms per file");
  std::printf("%-28s %6d %12.3f\n", "album delete all (phone)", g_phone.deleted, phone);
  std::printf("%-28s %6d %12.3f\n", "mdel on a copy (host)", kFiles, host);
  std::printf("figure album_delete_all_200: phone_ms_per_file=%.3f mdel_ms_per_file=%.3f\n", phone, host);
}
BENCHMARK(BM_AlbumDeleteAll)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
