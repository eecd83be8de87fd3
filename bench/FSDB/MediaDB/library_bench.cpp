// A library of 5,000 songs and 2,000 pictures filled through the table classes (one transaction
// per kind, as a rebuild of a drive does), then every list order of the music library and of the
// album read whole, through the database task on a 64 MB FAT16 /c/ image held in memory. Beside
// it, in the same run, the host's SQLite on a host file with the same schema and rows, sorting
// them the same way, as the anchor.
//
// Counters: music_rows_per_s, pictures_rows_per_s, and per list "<code>_ms" (phone) with
// "host_<code>_ms".

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/DBAccess.h"
#include "FSDB/MediaDB/MetaDB.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "FSDB/core/fsdb_core.h"
#include "FSDB/port/fsdb.h"
#include "bench/FSDB/MediaDB/library_rows.h"
#include "db_task_run.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr int kSongs = 5000;
constexpr int kPictures = 2000;

// A play history: most songs played a few times, some never.
const char kHistory[] = "UPDATE MusicFiles SET PlayCount=FileID%7, LastPlayedDate=(FileID%11)*1000";

using dbbench::Since;

using dbbench::Put;

// A third of the songs on the card.
Music_t Song(int i) { return dbbench::Song(i, kSongs, i % 3 == 0 ? "/b/" : "/a/"); }

_Image_t Picture(int i) {
  _Image_t p;
  for (char ch : "Photo " + std::to_string((i * 3571) % kPictures) + ".jpg") p.FileName += static_cast<char16_t>(ch);
  for (char ch : "/a/Photos/" + std::to_string(i % 40) + "/") p.Location += static_cast<char16_t>(ch);
  Put(p.Title, "Picture");
  Put(p.Format, i % 5 == 0 ? "PNG" : "JPG");
  p.FileSize = 200000 + i;
  p.Xres = 1280;
  p.Yres = 960;
  p.CreatedDate = (static_cast<UINT32>(25 + i % 4) << 25) | (static_cast<UINT32>(1 + i % 12) << 21) |
                  (static_cast<UINT32>(1 + i % 28) << 16);
  return p;
}

struct List {
  std::string name;
  std::function<UINT16(FSDB_ResultSet**)> read;
  std::string host;  // the same rows in the same order, as plain SQL for the host
};

std::vector<List> Lists() {
  std::vector<List> lists;
  const std::string songs =
      "SELECT FileID, FileName, Location, BTVisible, Locked, Title, PlayCount, DoNotPlay, Album "
      "FROM MusicFiles WHERE Format IN ('MP3', 'AAC', 'M4A', 'WMA', 'OGG') ";
  for (UINT8 code : {157, 158, 159, 160, 161, 162, 163, 165}) {
    const std::string column = MusicListColumn(code == 165 ? 162 : code);
    const std::string filter = code == 162 ? "AND PlayCount > 0 " : code == 163 ? "AND LastPlayedDate > 0 " : "";
    lists.push_back({"music_" + std::to_string(code),
                     [code](FSDB_ResultSet** rs) { return MusicDB().GetFileListAll(rs, code, 0, 0); },
                     songs + filter + "ORDER BY " + column + " COLLATE fsdb_cmp " + (code >= 162 ? "DESC" : "ASC") +
                         ", Filename COLLATE fsdb_cmp"});
  }
  for (UINT8 code : {157, 158, 159}) {
    const std::string column = MusicListColumn(code);
    lists.push_back(
        {"groups_" + std::to_string(code), [code](FSDB_ResultSet** rs) { return MusicDB().GetFileList(rs, code, 0); },
         "SELECT " + column + " FROM MusicFiles GROUP BY " + column + " ORDER BY " + column + " COLLATE fsdb_cmp"});
  }
  const std::string pictures =
      "SELECT FileID, FileName, Location, Title, BTVisible&1, Locked, PlayCount, DoNotPlay, "
      "Type FROM VNIFiles WHERE APPID=4 ORDER BY ";
  const char* const kAlbumOrders[] = {"CreatedDate DESC, Filename COLLATE fsdb_cmp DESC",
                                      "Type ASC, Format ASC, Filename COLLATE fsdb_cmp ASC",
                                      "FileName COLLATE fsdb_cmp ASC", "Location COLLATE fsdb_cmp ASC, FileName ASC"};
  for (UINT8 code : {182, 183, 184, 185}) {
    lists.push_back({"album_" + std::to_string(code),
                     [code](FSDB_ResultSet** rs) { return AlbumDB().GetFileListAll(rs, code, 700, 0); },
                     pictures + kAlbumOrders[code - 182] + " LIMIT 700"});
  }
  lists.push_back({"album_months", [](FSDB_ResultSet** rs) { return AlbumDB().GetFileListNameByDate(rs, 0); },
                   "SELECT CreatedYYYYMM FROM VNIFiles WHERE APPID=4 GROUP BY CreatedYYYYMM ORDER BY CreatedYYYYMM "
                   "DESC"});
  return lists;
}

struct Figures {
  double songs_per_s = 0, pictures_per_s = 0;
  std::vector<std::pair<std::string, double>> list_ms;
  std::vector<int> rows;
  std::string note;
};

Figures g_phone;

void Bench(UNSIGNED, VOID*) {
  Figures& f = g_phone;
  dbbench::WithDatabase(f.note, [&](FSDB_Fsdb db) {
    bool ok = FSDB_Begin(db) == 0;
    auto t0 = Clock::now();
    for (int i = 0; ok && i < kSongs; ++i) {
      Music_t m = Song(i);
      ok = MusicDB().AddFile(&m, 0) == 0;
    }
    ok = ok && FSDB_Commit(db) == 0;
    f.songs_per_s = kSongs / Since(t0);
    ok = ok && DbCall(0, "history").Update("%s", kHistory) == 0;
    ok = ok && FSDB_Begin(db) == 0;
    t0 = Clock::now();
    for (int i = 0; ok && i < kPictures; ++i) {
      _Image_t p = Picture(i);
      ok = AlbumDB().AddImageFile(&p, 0) == 0;
    }
    ok = ok && FSDB_Commit(db) == 0;
    f.pictures_per_s = kPictures / Since(t0);
    for (const List& l : Lists()) {
      FSDB_ResultSet* rs = nullptr;
      t0 = Clock::now();
      ok = ok && l.read(&rs) == 0;
      f.list_ms.push_back({l.name, Since(t0) * 1000});
      f.rows.push_back(rs == nullptr ? 0 : rs->nbRows);
      FSDB_CloseResultSet(&rs);
    }
    return ok;
  });
}

// The host's SQLite reading the same lists.
std::vector<double> HostLists(const std::string& path) {
  std::vector<double> ms;
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return ms;
  fsdbRegisterCollation(db);
  for (const List& l : Lists()) {
    ms.push_back(dbbench::HostSelect(db, l.host));
  }
  sqlite3_close(db);
  return ms;
}

void BM_LibraryFillAndLists(benchmark::State& state) {
  const std::string folder = dbbench::TempFolder(state, "library-bench");
  if (folder.empty()) return;
  const std::string image = folder + "/c.img";
  std::vector<double> host;
  for (auto _ : state) {
    const std::string flash = folder + "/flash.img";
    if (!dbbench::MakeImages(state, image, flash)) break;
    g_phone = Figures{};
    dbbench::Run(image, flash, Bench, 262144);
    // The same rows on the host, through the host's library on a host file.
    const std::string hostDb = folder + "/host.db";
    if (sqlite3* db = dbbench::OpenHostLibrary(hostDb)) {
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      for (int i = 0; i < kSongs; ++i) dbbench::HostAddSong(db, Song(i));
      for (int i = 0; i < kPictures; ++i) {
        const _Image_t p = Picture(i);
        char* sql = fsdb_mprintf(
            "INSERT INTO VNIFiles VALUES(NULL, 4, '%W', '%W', 'Picture', %d, '%W', 1, 0, 0, 0, 1280, 960, 0, 0, 0, "
            "%d, 0, 0, 0, 0, 0, 0, 0)",
            p.FileName.c_str(), p.Location.c_str(), p.FileSize, p.Format, p.CreatedDate);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_free(sql);
      }
      sqlite3_exec(db, kHistory, nullptr, nullptr, nullptr);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      host = HostLists(hostDb);
    }
  }
  std::filesystem::remove_all(folder);
  if (!g_phone.note.empty()) {
    state.SkipWithError(g_phone.note.c_str());
    return;
  }
  state.counters["music_rows_per_s"] = g_phone.songs_per_s;
  state.counters["pictures_rows_per_s"] = g_phone.pictures_per_s;
  std::printf("%d songs filled: %8.0f rows/s;  %d pictures filled: %8.0f rows/s\n", kSongs, g_phone.songs_per_s,
              kPictures, g_phone.pictures_per_s);
  std::printf("%-14s %6s %10s %10s\n", "list", "rows", "phone ms", "host ms");
  for (size_t i = 0; i < g_phone.list_ms.size(); ++i) {
    const double h = i < host.size() ? host[i] : 0;
    state.counters[g_phone.list_ms[i].first + "_ms"] = g_phone.list_ms[i].second;
    state.counters["host_" + g_phone.list_ms[i].first + "_ms"] = h;
    std::printf("%-14s %6d %10.1f %10.1f\n", g_phone.list_ms[i].first.c_str(), g_phone.rows[i],
                g_phone.list_ms[i].second, h);
  }
}
BENCHMARK(BM_LibraryFillAndLists)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
