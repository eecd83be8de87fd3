// The album's lists over 1,000 album rows on a 64 MB FAT16 /c/ image held in memory, through
// the database task: the All list by date (700 rows, the list the grid fills from) and the list
// view's groups by month with each month's files. Beside it, in the same run, the host's SQLite
// on a host file with the same schema and rows runs the same SELECTs, as the anchor.
//
// Counters: list_ms, groups_ms (phone) and host_list_ms, host_groups_ms.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Common/inc/DataManager.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "FSDB/MediaDB/MetaDB.h"
#include "FSDB/port/fsdb.h"
#include "bench/FSDB/MediaDB/library_rows.h"
#include "db_task_run.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 1000;

using dbbench::HostSelect;
using dbbench::Since;

// Row i as the album's rebuild enters a picture: a folder of 20, a day of 2025 or 2026.
std::string Insert(int i) {
  const unsigned created = 20250000 + (1 + i % 24 / 2) * 100 + 1 + i % 28 + (i % 2) * 10000;
  return "INSERT INTO VNIFiles VALUES(NULL, 4, 'pic" + std::to_string((i * 7919) % kRows) + ".jpg', '/a/Pictures/" +
         std::to_string(i % 20) + "/', '', 50000, 'JPG', 1, 0, 0, 0, 640, 480, 0, 0, 0, " + std::to_string(created) +
         ", " + std::to_string(created / 100) + ", 0, 0, 0, 0, 0, 1)";
}

const std::string kListSelect =
    "SELECT FileID, FileName, Location, Title, BTVisible&1, Locked, PlayCount, DoNotPlay, Type FROM VNIFiles "
    "WHERE APPID=4 ORDER BY CreatedDate DESC, Filename COLLATE fsdb_cmp DESC LIMIT 700";
const std::string kMonthsSelect =
    "SELECT CreatedYYYYMM FROM VNIFiles WHERE APPID=4 GROUP BY CreatedYYYYMM ORDER BY CreatedYYYYMM DESC";

struct Figures {
  double list_ms = 0, groups_ms = 0;
  size_t listed = 0, grouped = 0, months = 0;
  std::string note;
};
Figures g_phone;

void Bench(UNSIGNED, VOID*) {
  Figures& f = g_phone;
  dbbench::WithDatabase(f.note, [&](FSDB_Fsdb db) {
    const bool ok = dbbench::InOneTransaction(db, kRows, [db](int i) { return dbbench::Execute(db, Insert(i)); });
    gTflashStatus = 1;
    // The list reads the album's exit bit between rows.
    evGrafixDefaultEvent = NU_EVENT_GROUP{};
    NU_Create_Event_Group(&evGrafixDefaultEvent, const_cast<CHAR*>("EV_GRAFIX"));
    CAlbumModel model(EAppNoCmd);
    auto t0 = Clock::now();
    f.listed = model.GetAllFileList(ECMD_ALBUM_LIST_BY_DATE).size();
    f.list_ms = Since(t0) * 1000;
    t0 = Clock::now();
    const CListVector months = model.GetListName(ECMD_ALBUM_LIST_BY_DATE);
    for (const CListInfo& m : months) f.grouped += model.GetFileListByDate(m.mListName).size();
    f.groups_ms = Since(t0) * 1000;
    f.months = months.size();
    return ok;
  });
}

void BM_AlbumLists(benchmark::State& state) {
  const std::string folder = dbbench::TempFolder(state, "album-library-bench");
  if (folder.empty()) return;
  double hostList = 0, hostGroups = 0;
  for (auto _ : state) {
    const std::string image = folder + "/c.img", flash = folder + "/flash.img";
    if (!dbbench::MakeImages(state, image, flash)) break;
    g_phone = Figures{};
    dbbench::Run(image, flash, Bench, 262144);
    if (sqlite3* db = dbbench::OpenHostLibrary(folder + "/host.db")) {
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      for (int i = 0; i < kRows; ++i) sqlite3_exec(db, Insert(i).c_str(), nullptr, nullptr, nullptr);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      hostList = HostSelect(db, kListSelect);
      const auto t0 = Clock::now();
      char** table = nullptr;
      int rows = 0, cols = 0;
      sqlite3_get_table(db, kMonthsSelect.c_str(), &table, &rows, &cols, nullptr);
      for (int r = 1; r <= rows; ++r) {
        HostSelect(db, std::string("SELECT FileID, FileName, Location FROM VNIFiles WHERE APPID=4 AND CreatedYYYYMM=") +
                           table[r] + " ORDER BY CreatedDate DESC");
      }
      sqlite3_free_table(table);
      hostGroups = Since(t0) * 1000;
      sqlite3_close(db);
    }
  }
  std::filesystem::remove_all(folder);
  if (!g_phone.note.empty()) {
    state.SkipWithError(g_phone.note.c_str());
    return;
  }
  state.counters["list_ms"] = g_phone.list_ms;
  state.counters["groups_ms"] = g_phone.groups_ms;
  state.counters["host_list_ms"] = hostList;
  state.counters["host_groups_ms"] = hostGroups;
  std::printf("%-26s %6s %10s %10s\n", "", "rows", "phone ms", "host ms");
  std::printf("%-26s %6zu %10.1f %10.1f\n", "All list by date", g_phone.listed, g_phone.list_ms, hostList);
  std::printf("%-26s %6zu %10.1f %10.1f\n", "list view, months' files", g_phone.grouped, g_phone.groups_ms, hostGroups);
  std::printf("figure album_list_700: phone_ms=%.1f host_sqlite_ms=%.1f\n", g_phone.list_ms, hostList);
}
BENCHMARK(BM_AlbumLists)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
