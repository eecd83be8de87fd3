// 2,000 rows of the music table's shape inserted (a) in one transaction and (b) with one commit
// per row, through the database task on a /c/ drive (a 64 MB FAT16 image made by mkfs.fat, held
// in memory as the host holds an image file in its page cache), beside the same SQL through
// the SQLite library on a host file with synchronous=FULL, in the same run. Goal: (b) on the
// phone's side at least 0.3x the host's rate with a commit per row.
//
// Counters (rows per wall second): fsdb_one_txn, fsdb_per_row, host_one_txn, host_per_row

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "FSDB/port/fsdb.h"
#include "db_task_run.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 2000;

const char* const kCreate =
    "CREATE TABLE MusicFiles(FileID INTEGER PRIMARY KEY,Title VARCHAR(30),Artist VARCHAR(30),Album VARCHAR(30),"
    "Genre VARCHAR(30),FileName VARCHAR(256) NOT NULL,Location VARCHAR(256) NOT NULL,AlbumImageSize INTEGER,"
    "Format VARCHAR(10),FileSize INTEGER,Duration INTEGER,PlayCount INTEGER,BTVisible INTEGER,Locked INTEGER,"
    "DoNotPlay INTEGER,CreatedDate INTEGER,ModifiedDate INTEGER,LastPlayedDate INTEGER,ProtectionStatus INTEGER,"
    "Consumable INTEGER,Updated INTEGER);";

std::string InsertSql(const char* table, int i) {
  char sql[512];
  std::snprintf(sql, sizeof sql,
                "INSERT INTO %s(Title,Artist,Album,Genre,FileName,Location,AlbumImageSize,Format,FileSize,"
                "Duration,PlayCount,BTVisible,Locked,DoNotPlay,CreatedDate,ModifiedDate,LastPlayedDate,"
                "ProtectionStatus,Consumable,Updated) VALUES('Song %d','Artist %d','Album %d','Pop',"
                "'Track %04d.mp3','/a/Music/Album %d/',0,'MP3',%d,%d,0,1,0,0,%d,%d,0,0,0,1);",
                table, i, i % 50, i % 200, i, i % 200, 3000000 + i, 180 + i % 120, 1200000000 + i, 1200000000 + i);
  return sql;
}

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct Rates {
  double one_txn = 0, per_row = 0;
  std::string note;
};

// ---- Host SQLite on a host file ----

Rates HostRun(const std::string& path) {
  Rates r;
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    r.note = "host database could not be opened";
    return r;
  }
  auto exec = [db](const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); };
  exec("PRAGMA page_size=8192; PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE;");
  exec(kCreate);
  exec(std::string(kCreate).replace(13, 10, "MusicRows"));
  auto t0 = Clock::now();
  exec("BEGIN;");
  for (int i = 0; i < kRows; ++i) exec(InsertSql("MusicFiles", i));
  exec("COMMIT;");
  r.one_txn = kRows / Since(t0);
  t0 = Clock::now();
  for (int i = 0; i < kRows; ++i) exec(InsertSql("MusicRows", i));
  r.per_row = kRows / Since(t0);
  sqlite3_close(db);
  sqlite3_shutdown();  // the phone's side installs its own allocator next
  return r;
}

// ---- The phone's database task on a /c/ drive ----

Rates g_phone;

FSDB_UINT16 Update(FSDB_Fsdb db, const std::string& sql) {
  FSDB_Statement* stmt = nullptr;
  FSDB_ResultSet* rs = nullptr;
  FSDB_CreateStatement(db, &stmt, sql.c_str());
  const FSDB_UINT16 rc = FSDB_ExecuteUpdate(stmt, &rs);
  FSDB_CloseResultSet(&rs);
  FSDB_CloseStatement(&stmt);
  return rc;
}

void Bench(UNSIGNED, VOID*) {
  Rates& r = g_phone;
  FSDB_Fsdb db = nullptr;
  if (!dbbench::Mount()) {
    r.note = "the /c/ drive could not be mounted";
  } else if (FSDB_Startup("fsdb.db") != 0 || FSDB_Connect(&db) != 0 || Update(db, kCreate) != 0 ||
             Update(db, std::string(kCreate).replace(13, 10, "MusicRows")) != 0) {
    r.note = "the database could not be started";
  } else {
    bool ok = true;
    auto t0 = Clock::now();
    ok = FSDB_Begin(db) == 0;
    for (int i = 0; ok && i < kRows; ++i) ok = Update(db, InsertSql("MusicFiles", i)) == 0;
    ok = ok && FSDB_Commit(db) == 0;
    r.one_txn = kRows / Since(t0);
    t0 = Clock::now();
    for (int i = 0; ok && i < kRows; ++i) ok = Update(db, InsertSql("MusicRows", i)) == 0;
    r.per_row = kRows / Since(t0);
    if (!ok) r.note = "an insert failed";
    FSDB_Disconnect(&db);
    FSDB_Shutdown("fsdb.db");
  }
  qnv5_terminate();
  machine::request_stop();
}

void BM_MusicRowsPhoneVsHost(benchmark::State& state) {
  char dir[] = "/tmp/fsdb-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folder = dir;
  const std::string image = folder + "/c.img";
  Rates host;
  for (auto _ : state) {
    host = HostRun(folder + "/host.db");
    const std::string flash = folder + "/flash.img";
    if (!dbbench::MakeImages(image, flash)) {
      state.SkipWithError("the /c/ image could not be made");
      break;
    }
    g_phone = Rates{};
    dbbench::Run(image, flash, Bench);
  }
  std::filesystem::remove_all(folder);
  if (!host.note.empty() || !g_phone.note.empty()) {
    state.SkipWithError((host.note + g_phone.note).c_str());
    return;
  }
  state.counters["fsdb_one_txn"] = g_phone.one_txn;
  state.counters["fsdb_per_row"] = g_phone.per_row;
  state.counters["host_one_txn"] = host.one_txn;
  state.counters["host_per_row"] = host.per_row;
  std::printf("%d music rows, rows per second:\n", kRows);
  std::printf("  one transaction : phone %8.0f   host %8.0f\n", g_phone.one_txn, host.one_txn);
  std::printf("  commit per row  : phone %8.0f   host %8.0f   (%.2fx the host; goal 0.3x)\n", g_phone.per_row,
              host.per_row, g_phone.per_row / host.per_row);
}
BENCHMARK(BM_MusicRowsPhoneVsHost)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
