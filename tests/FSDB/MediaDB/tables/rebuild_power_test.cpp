// A power cut at points all through the rebuild of a card holding 150 tagged songs (made by
// ffmpeg, put on the card by mtools): the drive takes so many sectors and refuses every write
// after them, the file system and the database start again as after a reset, and then the
// database's pages, copied off the drive by mtools and joined, pass sqlite3's integrity check;
// every song's row is whole, none is there twice, and the rows come and go in whole groups
// (the rebuild commits its new rows, and its removals of the rows of songs that are gone, a
// group at a time); and the next rebuild does the rest.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "library_drives.h"

namespace {

using namespace tablestest;

class RebuildPowerTest : public LibraryDrivesTest {
 protected:
  static constexpr int kSongs = 150;

  // The file system as the start-up brings it up, the card and /c/ mounted, the database open.
  void Up() {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
    ASSERT_EQ(qnv5_mount(u"/dev/sd2", u"/b/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
    ASSERT_EQ(FSDB_Startup("fsdb.db"), 0);
  }
  // Up with the library's tables made and the music engine ready for a rebuild.
  void UpWithLibrary() {
    StartTask();
    Up();
    MetaDB::Prepare();
    InitMusicEngine();
  }
  // Closed in order, or (`cut`) dropped as a reset drops it; the file system is then started
  // again with nothing mounted.
  void Down(bool cut) {
    FSDB_Shutdown("fsdb.db");
    if (!cut) {
      EXPECT_EQ(qnv5_umount(u"/b/"), 0);
      EXPECT_EQ(qnv5_umount(u"/c/"), 0);
    }
    qnv5_terminate();
    card_->refuse_writes_after(UINT64_MAX);
    ASSERT_EQ(qnv5_init(), 0);
    ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
  }

  // sqlite3 on the database's pages as the drive holds them (the drive closed in order).
  std::string Sqlite(const std::string& sql) {
    const std::string dir = tmp_ / ("pages" + std::to_string(++joins_));
    const std::string c = "'" + card_path_ + "@@" + std::to_string(uint64_t{kC} * 512) + "'";
    run("mkdir -p '" + dir + "' && MTOOLS_SKIP_CHECK=1 mcopy -n -i " + c + " '::M_FSDB/*' '" + dir + "/'");
    const std::string db = dir + ".db";
    run("cat $(ls '" + dir + "'/* | sort) > '" + db + "' && rm -rf '" + dir + "'");
    const std::string out = run("sqlite3 '" + db + "' \"" + sql + "\"");
    std::filesystem::remove(db);
    return out;
  }

  // kSongs copies of one tagged song (`cover`: with a picture in its tag) in the card's /Music.
  // Returns the song's size in bytes.
  std::string PutSongs(bool cover) {
    const std::string songs = tmp_ / "songs";
    const std::string picture = cover ? "-i '" + songs + "/cover.jpg' -map 0 -map 1 -c:v copy " : "";
    run("mkdir -p '" + songs + "'" + (cover ? " && convert -size 64x64 gradient:red-blue '" + songs + "/cover.jpg'" : ""));
    run("ffmpeg -v error -y -f lavfi -i sine=d=0.3 " + picture + "-c:a libmp3lame -id3v2_version 3 "
        "-metadata title=Harbour\\ Song -metadata artist=Band -metadata album=Disc '" + songs + "/song.mp3'");
    run("cd '" + songs + "' && for i in $(seq -f %03g 1 " + std::to_string(kSongs) +
        "); do cp song.mp3 s$i.mp3; done && rm -f song.mp3 cover.jpg");
    const std::string size = std::to_string(std::filesystem::file_size(songs + "/s001.mp3"));
    MakeDrives();
    On('b', "mmd ::/Music");
    On('b', "mcopy '" + songs + "'/s*.mp3 ::/Music/");
    return size;
  }

  // Of the song rows: how many, how many names, how many hold what the song's tag and entry say.
  static std::string RowsQuery(const std::string& size) {
    return "SELECT count(*), count(DISTINCT FileName), total(Title='Harbour Song' AND Artist='Band' AND "
           "Album='Disc' AND Format='MP3' AND Duration>0 AND FileSize=" + size +
           " AND Location='/b/Music/' AND FileName LIKE 's___.mp3') FROM MusicFiles";
  }
  // The answer of RowsQuery for n whole rows, each once.
  static std::string Whole(int n) {
    return std::to_string(n) + "|" + std::to_string(n) + "|" + std::to_string(n) + ".0\n";
  }
  // The number of song rows, after checking that each is whole and there once.
  int WholeRows(const std::string& size) {
    const std::string rows = Sqlite(RowsQuery(size));
    const int n = std::stoi(rows);
    EXPECT_EQ(rows, Whole(n)) << "a row twice, or a row not whole";
    return n;
  }

  // The card rebuild run once whole from `pristine` (the sectors it writes counted), then
  // again from `pristine` with a power cut at kCuts points through those sectors. After each
  // cut the database is opened again (its journal played back) and must be whole, `cut_check` looks
  // at it, and the next rebuild must end the work: `done` looks at what each finished rebuild
  // leaves (true for the one without a cut). Returns the sectors of the whole run.
  uint64_t CutThrough(const std::string& pristine, const std::function<void()>& cut_check,
                      const std::function<void(bool)>& done) {
    std::filesystem::copy_file(pristine, card_path_, std::filesystem::copy_options::overwrite_existing);
    uint64_t total = 0;
    Up();
    {
      const uint64_t before = card_->sectors_written();
      CDataManager dm;
      EXPECT_EQ(dm.InitializeSDToDB(), DB_SUCCESS);
      total = card_->sectors_written() - before;
    }
    Down(false);
    EXPECT_EQ(Sqlite("PRAGMA integrity_check"), "ok\n");
    done(true);
    for (int i = 1; i <= kCuts; ++i) {
      const uint64_t cut = total * i / (kCuts + 1);
      SCOPED_TRACE("power cut after " + std::to_string(cut) + " of " + std::to_string(total) + " sectors");
      std::filesystem::copy_file(pristine, card_path_, std::filesystem::copy_options::overwrite_existing);
      Up();
      card_->refuse_writes_after(cut);
      CDataManager().InitializeSDToDB();
      EXPECT_TRUE(card_->refused());
      Down(true);
      ++tried_;

      // The reset: the database opens (its journal played back) and is whole.
      Up();
      Down(false);
      EXPECT_EQ(Sqlite("PRAGMA integrity_check"), "ok\n");
      cut_check();

      // The next rebuild does the rest.
      Up();
      EXPECT_EQ(CDataManager().InitializeSDToDB(), DB_SUCCESS);
      Down(false);
      EXPECT_EQ(Sqlite("PRAGMA integrity_check"), "ok\n");
      done(false);
    }
    return total;
  }

  static constexpr int kCuts = 12;
  int tried_ = 0;
};

TEST_F(RebuildPowerTest, APowerCutInTheRebuildLeavesTheLibraryWholeAndTheNextRebuildEndsIt) {
  const std::string size = PutSongs(false);
  const std::string pristine = tmp_ / "pristine.img";
  uint64_t total = 0;
  int cut_in_a_group = 0;
  Run(
      [&] {
        // The library's tables made, then the drives kept as they are before the rebuild.
        UpWithLibrary();
        Down(false);
        std::filesystem::copy_file(card_path_, pristine);
        total = CutThrough(
            pristine,
            [&] {
              const int n = WholeRows(size);
              EXPECT_TRUE(n % static_cast<int>(CDataManager::kRowBatch) == 0 || n == kSongs)
                  << n << " rows: a group of rows cut in two";
              if (n % static_cast<int>(CDataManager::kRowBatch) == 0 && n < kSongs) ++cut_in_a_group;
            },
            [&](bool) { EXPECT_EQ(Sqlite(RowsQuery(size)), Whole(kSongs)); });
      },
      900 * sim::kSecond);
  EXPECT_EQ(tried_, kCuts);
  // The cuts fell while groups of rows were being made, not only after the last.
  EXPECT_GE(cut_in_a_group, 3);
  std::cout << "[ POWER    ] card rebuild of " << kSongs << " songs: " << tried_ << " cut points of " << total
            << " sectors\n";
}

// The songs entered, their album's picture kept beside them (as a tag picture leaves it); then
// a PC takes them all off the card. The rebuild removes their rows a group at a time: a cut
// leaves whole groups of rows, each still with its album's picture, and the next rebuild
// removes the rest and the picture with them.
TEST_F(RebuildPowerTest, APowerCutInTheRemovalOfGoneSongsLeavesWholeGroupsAndTheNextRebuildEndsIt) {
  const std::string size = PutSongs(false);
  const std::string pristine = tmp_ / "pristine.img";
  // Files of the album pictures' folder on /c/.
  const auto pictures = [&] {
    const std::string c = "'" + card_path_ + "@@" + std::to_string(uint64_t{kC} * 512) + "'";
    return run("MTOOLS_SKIP_CHECK=1 mdir -b -i " + c + " ::/AlbumArt 2>/dev/null | wc -l || true");
  };
  uint64_t total = 0;
  int cut_in_a_group = 0;
  Run(
      [&] {
        UpWithLibrary();
        EXPECT_EQ(CDataManager().InitializeSDToDB(), DB_SUCCESS);
        Sql("UPDATE MusicFiles SET AlbumImageSize=4000");
        FileManager().createFolder(u"/c/AlbumArt");
        ASSERT_EQ(fileManager.WriteFile(CDataManager::AlbumArtPath(u"Disc"), "picture", 7), 0u);
        Down(false);
        ASSERT_EQ(Sqlite(RowsQuery(size)), Whole(kSongs));
        ASSERT_EQ(pictures(), "1\n");
        On('b', "mdel '::/Music/s*.mp3'");
        std::filesystem::copy_file(card_path_, pristine);
        total = CutThrough(
            pristine,
            [&] {
              const int n = WholeRows(size);
              EXPECT_TRUE((kSongs - n) % static_cast<int>(CDataManager::kRowBatch) == 0 || n == 0)
                  << n << " rows left: a group of removals cut in two";
              if (n > 0 && (kSongs - n) % static_cast<int>(CDataManager::kRowBatch) == 0) {
                if (n < kSongs) ++cut_in_a_group;
                EXPECT_EQ(pictures(), "1\n") << "rows left without their album's picture";
              }
            },
            [&](bool whole) {
              EXPECT_EQ(Sqlite(RowsQuery(size)), Whole(0));
              // A cut between the last group's commit and the picture's removal may leave the
              // picture behind, never a row without it.
              if (whole) {
                EXPECT_EQ(pictures(), "0\n") << "the album's picture outlived its songs";
              }
            });
      },
      900 * sim::kSecond);
  EXPECT_EQ(tried_, kCuts);
  // The cuts fell between groups of removals, not only before the first.
  EXPECT_GE(cut_in_a_group, 1);
  std::cout << "[ POWER    ] removal of " << kSongs << " gone songs: " << tried_ << " cut points of " << total
            << " sectors\n";
}

}  // namespace
