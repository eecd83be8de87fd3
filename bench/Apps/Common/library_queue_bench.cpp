// The players' library over 2,000 songs on a 64 MB FAT16 /c/ image held in memory, through the
// database task: the "All" play queue (at most 1,000 songs) built by the library with shuffle
// on, and the "All" tab's list filled by file name (2,000 rows). Beside it, in the same run, the
// host's SQLite on a host file with the same schema and rows runs the same two SELECTs, as the
// anchor.
//
// Counters: queue_ms, shuffle_ms, fill_ms (phone) and host_queue_ms, host_fill_ms.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/src/DataManagerLists.h"
#include "FSDB/MediaDB/DBAccess.h"
#include "FSDB/MediaDB/MetaDB.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/core/fsdb_core.h"
#include "NUCLEUS/plus_specific/board_port.h"
#include "platform/arm926/cpu.h"
#include "platform/dm340/chip.h"
#include "FSDB/port/fsdb.h"
#include "base/gc_engine.h"
#include "bench/FSDB/MediaDB/library_rows.h"
#include "db_task_run.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr int kSongs = 2000;

using dbbench::HostSelect;
using dbbench::Since;

Music_t Song(int i) { return dbbench::Song(i, kSongs, "/a/"); }

// The rows a fill hands to its list, counted.
struct Box {
  UINT32 rows = 0;
  UINT32 AddItem(const UNICHAR*, UINT32, const UNICHAR*, INT32, UINT32, bool, UINT32, UINT32, UINT32) {
    return rows++;
  }
  void AddSubListBoxItem(UINT32, const UNICHAR*, UINT32, const UNICHAR*, INT32, UINT32) {}
  void SelectItemFront(UINT32, bool) {}
};

// The two statements as the phone's tables run them, for the host.
const std::string kSongsSelect =
    "SELECT FileID, FileName, Location, BTVisible, Locked, Title, PlayCount, DoNotPlay, Album "
    "FROM MusicFiles WHERE Format IN ('MP3', 'AAC', 'M4A', 'WMA', 'OGG') ORDER BY FileName "
    "COLLATE fsdb_cmp ASC, Filename COLLATE fsdb_cmp";

struct Figures {
  double queue_ms = 0, shuffle_ms = 0, fill_ms = 0;
  UINT32 queued = 0, listed = 0;
  std::string note;
};
Figures g_phone;

void Bench(UNSIGNED, VOID*) {
  Figures& f = g_phone;
  // The list fills let other UI work run by sleeping a few ticks: the tick must run.
  INT_System_Initialize();
  INT_Interrupts_Initialize();
  INT_Timer_Initialize();
  dbbench::WithDatabase(f.note, [&](FSDB_Fsdb db) {
    const bool ok = dbbench::InOneTransaction(db, kSongs, [](int i) {
      Music_t m = Song(i);
      return MusicDB().AddFile(&m, 0) == 0;
    });
    // The list fills give the UI lock away every few rows, as under the window system.
    TheGCEngine.Create();
    InitUILock();
    MGrafixProc::ObtainUILock();
    gTflashStatus = 1;
    {
      CLibraryWndPMP library(nullptr, nullptr, nullptr);
      library.mAppId = EAppMusicPlayer;
      auto t0 = Clock::now();
      library.GetInitialPlaylist(false);
      f.queue_ms = Since(t0) * 1000;
      f.queued = library.GetCurrentListCount();
      library.mCurrentPlaylistIndex = 0;
      t0 = Clock::now();
      library.SetShuffle(true);
      f.shuffle_ms = Since(t0) * 1000;
      Box box;
      t0 = Clock::now();
      datamgr::lists::ListBy(datamgr::lists::Music(), &box, 1, ECMD_PMP_LIST_BY_FILENAME, 0, nullptr);
      f.fill_ms = Since(t0) * 1000;
      f.listed = box.rows;
    }
    MGrafixProc::ReleaseUILock();
    return ok;
  });
}

void BM_LibraryQueueAndFill(benchmark::State& state) {
  const std::string folder = dbbench::TempFolder(state, "library-queue-bench");
  if (folder.empty()) return;
  double hostQueue = 0, hostFill = 0;
  for (auto _ : state) {
    const std::string image = folder + "/c.img", flash = folder + "/flash.img";
    if (!dbbench::MakeImages(state, image, flash)) break;
    g_phone = Figures{};
    // The chip's timer gives the kernel its tick, which the list fill's pauses wait on.
    dm340::Chip chip(sim::events(), arm926::cpu_lines());
    chip.attach();
    dbbench::Run(image, flash, Bench, 262144);
    const std::string hostDb = folder + "/host.db";
    if (sqlite3* db = dbbench::OpenHostLibrary(hostDb)) {
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      for (int i = 0; i < kSongs; ++i) dbbench::HostAddSong(db, Song(i));
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      hostQueue = HostSelect(db, kSongsSelect + " LIMIT 1000");
      hostFill = HostSelect(db, kSongsSelect);
      sqlite3_close(db);
    }
  }
  std::filesystem::remove_all(folder);
  if (!g_phone.note.empty()) {
    state.SkipWithError(g_phone.note.c_str());
    return;
  }
  state.counters["queue_ms"] = g_phone.queue_ms;
  state.counters["shuffle_ms"] = g_phone.shuffle_ms;
  state.counters["fill_ms"] = g_phone.fill_ms;
  state.counters["host_queue_ms"] = hostQueue;
  state.counters["host_fill_ms"] = hostFill;
  std::printf("%-22s %6s %10s %10s\n", "", "rows", "phone ms", "host ms");
  std::printf("%-22s %6u %10.1f %10.1f\n", "\"All\" queue", g_phone.queued, g_phone.queue_ms, hostQueue);
  std::printf("%-22s %6u %10.1f %10s\n", "shuffle of the queue", g_phone.queued, g_phone.shuffle_ms, "-");
  std::printf("%-22s %6u %10.1f %10.1f\n", "list fill by name", g_phone.listed, g_phone.fill_ms, hostFill);
}
BENCHMARK(BM_LibraryQueueAndFill)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
