// A power cut at points all through the rebuild of a card holding 150 tagged songs (made by
// ffmpeg, put on the card by mtools): the drive takes so many sectors and refuses every write
// after them, the file system and the database start again as after a reset, and then the
// database's pages, copied off the drive by mtools and joined, pass sqlite3's integrity check;
// every song's row is whole, none is there twice, and the rows come in whole groups (the
// rebuild commits its new rows a group at a time); and the next rebuild enters the rest.

#include <filesystem>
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
};

TEST_F(RebuildPowerTest, APowerCutInTheRebuildLeavesTheLibraryWholeAndTheNextRebuildEndsIt) {
  const std::string songs = tmp_ / "songs";
  run("mkdir -p '" + songs + "' && ffmpeg -v error -y -f lavfi -i sine=d=0.3 -c:a libmp3lame -id3v2_version 3 "
      "-metadata title=Harbour\\ Song -metadata artist=Band -metadata album=Disc '" + songs + "/song.mp3'");
  run("cd '" + songs + "' && for i in $(seq -f %03g 1 " + std::to_string(kSongs) +
      "); do cp song.mp3 s$i.mp3; done && rm song.mp3");
  const std::string size = std::to_string(std::filesystem::file_size(songs + "/s001.mp3"));
  MakeDrives();
  On('b', "mmd ::/Music");
  On('b', "mcopy '" + songs + "'/s*.mp3 ::/Music/");
  // Of the song rows: how many, how many names, how many hold what the song's tag and entry say.
  const std::string kRows =
      "SELECT count(*), count(DISTINCT FileName), total(Title='Harbour Song' AND Artist='Band' AND Album='Disc' AND "
      "Format='MP3' AND Duration>0 AND FileSize=" + size + " AND Location='/b/Music/' AND FileName LIKE 's___.mp3') "
      "FROM MusicFiles";
  const std::string all = std::to_string(kSongs) + "|" + std::to_string(kSongs) + "|" + std::to_string(kSongs) + ".0\n";
  const std::string pristine = tmp_ / "pristine.img";
  uint64_t total = 0;
  int tried = 0, cut_in_a_group = 0;
  Run(
      [&] {
        // The library's tables made, then the drives kept as they are before the rebuild.
        StartTask();
        Up();
        MetaDB::Prepare();
        InitMusicEngine();
        Down(false);
        std::filesystem::copy_file(card_path_, pristine);

        // Without a cut: the sectors the rebuild writes.
        Up();
        {
          const uint64_t before = card_->sectors_written();
          CDataManager dm;
          ASSERT_EQ(dm.InitializeSDToDB(), DB_SUCCESS);
          total = card_->sectors_written() - before;
        }
        Down(false);
        ASSERT_EQ(Sqlite(kRows), all);

        constexpr int kCuts = 12;
        for (int i = 1; i <= kCuts; ++i) {
          const uint64_t cut = total * i / (kCuts + 1);
          SCOPED_TRACE("power cut after " + std::to_string(cut) + " of " + std::to_string(total) + " sectors");
          std::filesystem::copy_file(pristine, card_path_, std::filesystem::copy_options::overwrite_existing);
          Up();
          card_->refuse_writes_after(cut);
          CDataManager().InitializeSDToDB();
          ASSERT_TRUE(card_->refused());
          Down(true);
          ++tried;

          // The reset: the database opens (its journal played back) and is whole.
          Up();
          Down(false);
          EXPECT_EQ(Sqlite("PRAGMA integrity_check"), "ok\n");
          const std::string rows = Sqlite(kRows);
          const int n = std::stoi(rows);
          EXPECT_EQ(rows, std::to_string(n) + "|" + std::to_string(n) + "|" + std::to_string(n) + ".0\n")
              << "a row twice, or a row not whole";
          EXPECT_TRUE(n % static_cast<int>(CDataManager::kRowBatch) == 0 || n == kSongs)
              << n << " rows: a group of rows cut in two";
          if (n % static_cast<int>(CDataManager::kRowBatch) == 0 && n < kSongs) ++cut_in_a_group;

          // The next rebuild enters the rest, each song once.
          Up();
          EXPECT_EQ(CDataManager().InitializeSDToDB(), DB_SUCCESS);
          Down(false);
          EXPECT_EQ(Sqlite("PRAGMA integrity_check"), "ok\n");
          EXPECT_EQ(Sqlite(kRows), all);
        }
      },
      900 * sim::kSecond);
  EXPECT_EQ(tried, 12);
  // The cuts fell while groups of rows were being made, not only after the last.
  EXPECT_GE(cut_in_a_group, 3);
  std::cout << "[ POWER    ] card rebuild of " << kSongs << " songs: " << tried << " cut points of " << total
            << " sectors\n";
}

}  // namespace
