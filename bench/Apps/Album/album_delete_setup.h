// What the album's delete benchmarks share: a /c/ image holding N pictures p000.jpg... of 2048
// bytes in /c/D/ with their rows in the album's table, a run of the kernel whose benchmark task
// times the album's delete of all of them, and, in the same run, mtools' mdel deleting the same
// files from a copy of the same image, as the anchor. Prints the two figures per file and the
// figure line `scripts/bench` collects.

#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Common/inc/DataManager.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "FSDB/MediaDB/MetaDB.h"
#include "FSDB/port/fsdb.h"
#include "db_task_run.h"

namespace albumbench {

// Deletes the files at these paths the album's way; returns how many went.
using DeleteFiles = int (*)(CAlbumModel& aModel, const std::vector<std::u16string>& aPaths);

namespace detail {

using Clock = std::chrono::steady_clock;

using dbbench::Since;

inline std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "p%03d.jpg", i);
  return name;
}

struct Run {
  int files = 0;
  DeleteFiles deleteFiles = nullptr;
  double ms = 0;
  int deleted = 0;
  std::string note;
};

inline Run& run() {
  static Run r;
  return r;
}

inline void Task(UNSIGNED, VOID*) {
  Run& r = run();
  dbbench::WithDatabase(r.note, [&](FSDB_Fsdb db) {
    const bool ok = dbbench::InOneTransaction(db, r.files, [db](int i) {
      return dbbench::Execute(db, "INSERT INTO VNIFiles VALUES(NULL, 4, '" + Name(i) +
                                      "', '/c/D/', '', 2048, 'JPG', 1, 0, 0, 0, 640, 480, 0, 0, 0, " +
                                      std::to_string(20260101 + i % 28) + ", 202601, 0, 0, 0, 0, 0, 1)");
    });
    gTflashStatus = 1;
    evGrafixDefaultEvent = NU_EVENT_GROUP{};
    NU_Create_Event_Group(&evGrafixDefaultEvent, const_cast<CHAR*>("EV_GRAFIX"));
    CAlbumModel model(EAppNoCmd);
    std::vector<std::u16string> paths;
    for (int i = 0; i < r.files; ++i) {
      const std::string n = "/c/D/" + Name(i);
      paths.emplace_back(n.begin(), n.end());
    }
    const auto t0 = Clock::now();
    if (ok) r.deleted = r.deleteFiles(model, paths);
    r.ms = Since(t0) * 1000;
    return ok;
  });
}

}  // namespace detail

// Times aDelete over aFiles pictures beside mdel of the same files, and prints both per file
// under aLabel and as "figure aFigure: phone_ms_per_file=... mdel_ms_per_file=...".
inline void RunDeleteBench(benchmark::State& state, int aFiles, DeleteFiles aDelete, const char* aLabel,
                           const char* aFigure) {
  using detail::Clock;
  using detail::Name;
  const std::string folder = dbbench::TempFolder(state, "album-delete-bench");
  if (folder.empty()) return;
  detail::Run& r = detail::run();
  double mdelMs = 0;
  for (auto _ : state) {
    const std::string image = folder + "/c.img", flash = folder + "/flash.img", copy = folder + "/copy.img";
    std::string names;
    for (int i = 0; i < aFiles; ++i) names += " " + Name(i);
    const std::string fill = "cd " + folder + " && mkdir -p pics && cd pics && for n in" + names +
                             "; do head -c 2048 /dev/urandom > $n; done && MTOOLS_SKIP_CHECK=1 mmd -i ../c.img ::/D && "
                             "MTOOLS_SKIP_CHECK=1 mcopy -i ../c.img" + names + " ::/D/ && cp ../c.img ../copy.img";
    if (!dbbench::MakeImages(image, flash) || std::system(fill.c_str()) != 0) {
      state.SkipWithError("the /c/ image could not be made");
      break;
    }
    r = detail::Run{};
    r.files = aFiles;
    r.deleteFiles = aDelete;
    dbbench::Run(image, flash, detail::Task, 262144);
    std::string targets;
    for (int i = 0; i < aFiles; ++i) targets += " ::/D/" + Name(i);
    const auto t0 = Clock::now();
    const int rc = std::system(("MTOOLS_SKIP_CHECK=1 mdel -i " + copy + targets).c_str());
    mdelMs = detail::Since(t0) * 1000;
    if (rc != 0) r.note = "mdel failed";
  }
  std::filesystem::remove_all(folder);
  if (r.note.empty() && r.deleted != aFiles) r.note = "the album kept some of the files";
  if (!r.note.empty()) {
    state.SkipWithError(r.note.c_str());
    return;
  }
  const double phone = r.ms / aFiles, host = mdelMs / aFiles;
  state.counters["phone_ms_per_file"] = phone;
  state.counters["mdel_ms_per_file"] = host;
  std::printf("%-28s %6s %12s\n", "", "files", "ms per file");
  std::printf("%-28s %6d %12.3f\n", aLabel, r.deleted, phone);
  std::printf("%-28s %6d %12.3f\n", "mdel on a copy (host)", aFiles, host);
  std::printf("figure %s: phone_ms_per_file=%.3f mdel_ms_per_file=%.3f\n", aFigure, phone, host);
}

}  // namespace albumbench
