// The library rebuilt from a memory card holding 2,000 generated files (1,000 MP3 songs with
// ID3 tags and an attached picture, made by ffmpeg; 1,000 JPEG pictures, made by ImageMagick),
// through the data manager on the phone's file system and database task: one image held in
// memory, partitioned by sfdisk into /c/ (the database) and /b/ (the card). Beside it, in the
// same run, the anchor: TagLib alone reading the same songs' tags from host files. The second
// benchmark does the same with 500 songs and no pictures: the library rebuild of 500 tagged MP3s
// beside a small TagLib program reading the same tags; the third the same with the music trace
// (debug bit 0x1000) on: its lines are formatted and kept in the message history (this program
// has no debug UART; bench/sim/rebuild_bench.sh measures the whole phone with it).
//
// Counters (files per wall second): rebuild_files_per_s, taglib_songs_per_s.

#include <benchmark/benchmark.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Apps/Common/inc/DataManager.h"
#include "FSDB/MediaDB/DBAccess.h"
#include "FSDB/MediaDB/MetaDB.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "base/DBGUTL/debug.h"
#include "FSDB/port/fsdb.h"
#include "base/base/platform.h"
#include "db_task_run.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

int kSongs = 1000;
int kPictures = 1000;
bool kTrace = false;  // the music trace on during the rebuild
// Sectors of the two partitions: /c/ 64 MB, /b/ 96 MB.
constexpr uint64_t kC = 2048, kCSize = 131072, kB = kC + kCSize, kBSize = 196608;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct Result {
  double rebuild = 0;
  int songs = 0, titled = 0, pictures = 0;
  std::string note;
};
Result g_result;

// The card's files, made once on the host and put on the image by mtools.
bool MakeImage(const std::string& dir, const std::string& image) {
  const std::string files = dir + "/files";
  const std::string c = std::to_string(kC), cs = std::to_string(kCSize), b = std::to_string(kB),
                    bs = std::to_string(kBSize);
  const std::string script =
      "set -e; mkdir -p '" + files + "/m' '" + files + "/p'; cd '" + files + "';"
      "convert -size 64x64 gradient:red-blue cover.jpg;"
      "ffmpeg -v error -y -f lavfi -i sine=d=1 -i cover.jpg -map 0 -map 1 -c:a libmp3lame -b:a 32k -c:v copy "
      "-id3v2_version 3 -metadata title=Song -metadata artist=Band -metadata album=Disc -metadata genre=Rock "
      "-disposition:v attached_pic song.mp3;"
      "convert -size 160x120 plasma:fractal -seed 1 photo.jpg;"
      "for i in $(seq -f %04g 1 " + std::to_string(kSongs) + "); do cp song.mp3 m/s$i.mp3; done;"
      "for i in $(seq -f %04g 1 " + std::to_string(kPictures) + "); do cp photo.jpg p/p$i.jpg; done;"
      "truncate -s " + std::to_string((kB + kBSize) * 512) + " '" + image + "';"
      "printf 'label: dos\\nstart=" + c + ", size=" + cs + ", type=6\\nstart=" + b + ", size=" + bs +
      ", type=6\\n' | sfdisk -q '" + image + "';"
      "mkfs.fat -F 16 -s 16 --offset " + c + " '" + image + "' " + std::to_string(kCSize / 2) + " >/dev/null;"
      "mkfs.fat -F 16 -s 8 --offset " + b + " '" + image + "' " + std::to_string(kBSize / 2) + " >/dev/null;"
      "export MTOOLS_SKIP_CHECK=1; i='" + image + "@@" + std::to_string(kB * 512) + "';"
      "mmd -i \"$i\" ::/Music ::/Photos; mcopy -i \"$i\" m/*.mp3 ::/Music/;"
      "if ls p/*.jpg >/dev/null 2>&1; then mcopy -i \"$i\" p/*.jpg ::/Photos/; fi";
  std::ofstream(dir + "/make.sh") << script;
  return std::system(("bash '" + dir + "/make.sh' >/dev/null").c_str()) == 0;
}

void Bench(UNSIGNED, VOID*) {
  Result& r = g_result;
  ThePlatform.Create();  // the table lock: album art turns the picture decoder's power on
  if (!dbbench::Mount() || qnv5_mount(u"/dev/sd1", u"/b/", u"ZUZARU", 0, nullptr) != 0) {
    r.note = "the drives could not be mounted";
  } else if (FSDB_Startup("fsdb.db") != 0) {
    r.note = "the database could not be started";
  } else {
    MetaDB::Prepare();
    InitMusicEngine();  // the tag readers of the formats, as the library's tests have them
    CDataManager dm;
    const UINT32 mask = gDebugMask;
    if (kTrace) gDebugMask |= KMUSIC;
    const auto t0 = Clock::now();
    const UINT16 result = dm.InitializeSDToDB();
    r.rebuild = (kSongs + kPictures) / Since(t0);  // files per second
    gDebugMask = mask;
    if (result != DB_SUCCESS) r.note = "the rebuild failed";
    FSDB_Fsdb db = nullptr;
    FSDB_Connect(&db);
    auto count = [&](const char* sql) {
      FSDB_Statement* stmt = nullptr;
      FSDB_ResultSet* rs = nullptr;
      FSDB_INT32 n = 0;
      FSDB_CreateStatement(db, &stmt, sql);
      if (FSDB_ExecuteQueryAll(stmt, &rs) == 0 && FSDB_Next(rs) == FSDB_ROW) FSDB_GetInt32(rs, 0, &n);
      FSDB_CloseResultSet(&rs);
      FSDB_CloseStatement(&stmt);
      return static_cast<int>(n);
    };
    r.songs = count("SELECT count(*) FROM MusicFiles");
    r.titled = count("SELECT count(*) FROM MusicFiles WHERE Title='Song' AND Album='Disc'");
    r.pictures = count("SELECT count(*) FROM VNIFiles WHERE Type=1");
    FSDB_Disconnect(&db);
    FSDB_Shutdown("fsdb.db");
  }
  qnv5_terminate();
  machine::request_stop();
}

// The rebuild of `songs` songs and `pictures` pictures beside TagLib reading the songs' tags.
void RebuildBesideTagLib(benchmark::State& state, int songs, int pictures, bool trace = false) {
  kSongs = songs;
  kPictures = pictures;
  kTrace = trace;
  char dir[] = "/tmp/rebuild-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folder = dir, image = folder + "/drives.img", flash = folder + "/flash.img";
  double taglib = 0;
  for (auto _ : state) {
    if (!MakeImage(folder, image) || !dbbench::MakeImages(folder + "/unused.img", flash)) {
      state.SkipWithError("the card image could not be made");
      break;
    }
    // The anchor: the same songs' tags through TagLib on the host.
    const auto t0 = Clock::now();
    int read = 0;
    for (int i = 1; i <= kSongs; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/files/m/s%04d.mp3", i);
      TagLib::FileRef f((folder + name).c_str());
      if (!f.isNull() && f.tag() != nullptr && f.tag()->title() == "Song" && !f.tag()->album().isEmpty()) ++read;
    }
    taglib = read / Since(t0);
    g_result = Result{};
    dbbench::Run(image, flash, Bench, 262144);
  }
  std::filesystem::remove_all(folder);
  if (!g_result.note.empty()) {
    state.SkipWithError(g_result.note.c_str());
    return;
  }
  state.counters["rebuild_files_per_s"] = g_result.rebuild;
  state.counters["taglib_songs_per_s"] = taglib;
  std::printf("rebuild of %d songs and %d pictures: %d song rows (%d with their tags), %d picture rows\n", kSongs,
              kPictures, g_result.songs, g_result.titled, g_result.pictures);
  std::printf("  files per second: rebuild %8.0f   TagLib alone on the host %8.0f   (%.3fx)\n", g_result.rebuild,
              taglib, g_result.rebuild / taglib);
  if (pictures == 0) {
    std::printf("figure rebuild_500_songs%s: rebuild_s=%.3f taglib_s=%.3f x=%.1f (goal: within 3)\n",
                trace ? "_trace_on" : "", songs / g_result.rebuild, songs / taglib, taglib / g_result.rebuild);
  }
}

void BM_RebuildTwoThousandFilesBesideTagLib(benchmark::State& state) { RebuildBesideTagLib(state, 1000, 1000); }
BENCHMARK(BM_RebuildTwoThousandFilesBesideTagLib)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Rebuild500SongsBesideTagLib(benchmark::State& state) { RebuildBesideTagLib(state, 500, 0); }
BENCHMARK(BM_Rebuild500SongsBesideTagLib)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Rebuild500SongsTraceOnBesideTagLib(benchmark::State& state) { RebuildBesideTagLib(state, 500, 0, true); }
BENCHMARK(BM_Rebuild500SongsTraceOnBesideTagLib)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
