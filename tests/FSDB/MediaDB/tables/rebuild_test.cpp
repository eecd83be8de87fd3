// The library rebuilt from the drives: files made by ffmpeg, ImageMagick and exiftool, put on
// the drives by mtools, become rows with what the files say; rows of files that are gone go,
// and nothing else does: a changed file keeps its row and its playlist places, a drive pulled
// in the middle of the walk or a folder that cannot be read loses no row, and files beyond the
// walk's limits keep the rows they have.

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "library_drives.h"

namespace {

using namespace tablestest;

class RebuildTest : public LibraryDrivesTest {
 protected:
  std::string Host(const std::string& name) { return tmp_ / name; }
  void Media() {
    // The song carries no picture: album art is the image service's work on the DSP's board
    // (the album-art program's tests), which this program has not.
    run("ffmpeg -v error -y -f lavfi -i sine=d=0.3 -c:a libmp3lame -id3v2_version 3 -metadata title=Harbour\\ Song "
        "-metadata artist=Band -metadata album=Disc '" + Host("song.mp3") + "'");
    run("ffmpeg -v error -y -f lavfi -i testsrc=s=64x48:d=0.2 -c:v mpeg4 '" + Host("clip.mp4") + "'");
    run("convert -size 40x30 xc:blue '" + Host("photo.jpg") + "' && exiftool -q -overwrite_original "
        "-IPTC:ObjectName=Harbour '" + Host("photo.jpg") + "'");
    run("convert -size 20x10 xc:green '" + Host("plain.jpg") + "'");
    run("printf '%%PDF-1.4\\n%%%%EOF\\n' > '" + Host("doc.pdf") + "' && printf 'notes' > '" + Host("notes.txt") + "'");
  }
};

std::string Song(const std::string& folder, const std::string& name, const std::string& time = "0") {
  return "INSERT INTO MusicFiles (FileName, Location, ModifiedDate, Updated) VALUES('" + name + "', '" + folder +
         "', " + time + ", 0)";
}

TEST_F(RebuildTest, TheInternalDriveRebuildsToTheRowsOfItsMediaFolders) {
  Media();
  MakeDrives();
  for (const char* d : {"::/Sounds", "::/Sounds/Music", "::/Sounds/.hidden", "::/Videos", "::/Images",
                        "::/Other files", "::/Media player", "::/elsewhere"}) {
    On('a', std::string("mmd '") + d + "'");
  }
  On('a', "mcopy '" + Host("song.mp3") + "' ::/Sounds/Music/song.mp3");
  On('a', "mcopy '" + Host("song.mp3") + "' '::/Media player/track.mp3'");
  On('a', "mcopy '" + Host("song.mp3") + "' ::/Sounds/.hidden/y.mp3");
  On('a', "mcopy '" + Host("song.mp3") + "' ::/elsewhere/x.mp3");
  On('a', "mcopy '" + Host("notes.txt") + "' ::/Sounds/notes.txt");
  On('a', "mcopy '" + Host("clip.mp4") + "' ::/Videos/clip.mp4");
  On('a', "mcopy '" + Host("photo.jpg") + "' ::/Images/photo.jpg");
  On('a', "mcopy '" + Host("plain.jpg") + "' ::/Images/plain.jpg");
  On('a', "mcopy '" + Host("doc.pdf") + "' '::/Other files/doc.pdf'");
  RunLibrary([] {
    Sql(Song("/a/Sounds/", "gone.mp3"));
    Sql(Song("/a/Sounds/.hidden/", "y.mp3"));
    Sql(Song("/a/elsewhere/", "old.mp3"));
    CDataManager dm;
    EXPECT_EQ(dm.InitializeToDB(), DB_SUCCESS);
    const std::string music = Q("SELECT Location || FileName, Title, Artist, Album FROM MusicFiles ORDER BY 1");
    EXPECT_EQ(music,
              "/a/Media player/track.mp3|Harbour Song|Band|Disc\n"
              "/a/Sounds/Music/song.mp3|Harbour Song|Band|Disc\n"
              "/a/elsewhere/old.mp3|NULL|NULL|NULL\n");
    EXPECT_EQ(Q("SELECT Location || FileName, Title, Format, Xres, Yres FROM VNIFiles WHERE Type=1 ORDER BY 1"),
              "/a/Images/photo.jpg|Harbour|JPG|40|30\n/a/Images/plain.jpg|None|JPG|20|10\n");
    EXPECT_EQ(Q("SELECT Location || FileName, Format FROM VNIFiles WHERE Type=0"), "/a/Videos/clip.mp4|MP4\n");
    EXPECT_EQ(Q("SELECT Location || FileName FROM FileViewerFiles"), "/a/Other files/doc.pdf\n");
    // A second rebuild finds every file in its row.
    const std::string ids = Q("SELECT FileID FROM MusicFiles UNION ALL SELECT FileID FROM VNIFiles ORDER BY 1");
    EXPECT_EQ(dm.InitializeToDB(), DB_SUCCESS);
    EXPECT_EQ(Q("SELECT FileID FROM MusicFiles UNION ALL SELECT FileID FROM VNIFiles ORDER BY 1"), ids);
  });
}

TEST_F(RebuildTest, AChangedFileKeepsItsRowAndItsPlaylistPlaces) {
  Media();
  MakeDrives();
  On('b', "mmd ::/Music");
  On('b', "mcopy '" + Host("song.mp3") + "' ::/Music/song.mp3");
  RunLibrary([] {
    CDataManager dm;
    ASSERT_EQ(dm.InitializeSDToDB(), DB_SUCCESS);
    const std::string before = Q("SELECT FileID, ModifiedDate FROM MusicFiles");
    ASSERT_NE(before, "");
    Sql("INSERT INTO MusicPlaylist SELECT FileID, 1, 1 FROM MusicFiles");
    Sql("UPDATE MusicFiles SET ModifiedDate=12345, Title='stale', PlayCount=7, Locked=1");
    EXPECT_EQ(dm.InitializeSDToDB(), DB_SUCCESS);
    // The same row, refreshed from the file, with its history, lock and playlist place.
    EXPECT_EQ(Q("SELECT FileID, ModifiedDate FROM MusicFiles"), before);
    EXPECT_EQ(Q("SELECT Title, PlayCount, Locked FROM MusicFiles"), "Harbour Song|7|1\n");
    EXPECT_EQ(Q("SELECT count(*) FROM MusicPlaylist WHERE FileID IN (SELECT FileID FROM MusicFiles)"), "1\n");
  });
}

// The card goes in the middle of the walk (its second folder cannot be read), or its root
// cannot be opened for want of a free handle: nothing is removed and the result says the
// rebuild is to be done again; once the card reads, the rows follow the files.
TEST_F(RebuildTest, ADriveThatGoesAwayOrAFolderThatCannotBeReadLosesNoRow) {
  Media();
  MakeDrives();
  for (const char* d : {"::/A", "::/B"}) On('b', std::string("mmd ") + d);
  On('b', "mcopy '" + Host("song.mp3") + "' ::/A/here.mp3");
  On('b', "mcopy '" + Host("song.mp3") + "' ::/B/there.mp3");
  const uint32_t b_folder = FolderSector("/B");
  RunLibrary([&] {
    const std::vector<std::string> rows = {Song("/b/A/", "gone.mp3"), Song("/b/B/", "gone too.mp3"),
                                           Song("/b/B/", "there.mp3")};
    for (const std::string& r : rows) Sql(r);
    const std::string all = Q("SELECT Location || FileName FROM MusicFiles ORDER BY 1");
    CDataManager dm;
    card_->fail_from(b_folder);  // pulled
    EXPECT_EQ(dm.InitializeSDToDB(), DB_NO_ACCESS);
    EXPECT_EQ(Q("SELECT Location || FileName FROM MusicFiles WHERE FileName LIKE 'gone%' ORDER BY 1"),
              "/b/A/gone.mp3\n/b/B/gone too.mp3\n");
    card_->fail_from(UINT32_MAX);
    // No handle left for the card's root: the walk cannot read it.
    std::vector<t_DIR*> held;
    for (t_DIR* d; held.size() < 1000 && (d = qnv5_opendir(u"/a/")) != nullptr;) held.push_back(d);
    ASSERT_LT(held.size(), 1000u);
    EXPECT_EQ(dm.InitializeSDToDB(), DB_NO_ACCESS);
    for (t_DIR* d : held) qnv5_closedir(d);
    EXPECT_EQ(Q("SELECT Location || FileName FROM MusicFiles ORDER BY 1"), all);
  });
}

// 1001 songs with rows and one more without in one root, and names around 76 characters: the
// walk looks up 1000 of a kind and names of 76 at most, and what it does not look at keeps
// its row and gets none.
TEST_F(RebuildTest, FilesBeyondTheWalksLimitsKeepTheirRowsAndGetNone) {
  MakeDrives();
  const std::string many = Host("many");
  run("mkdir -p '" + many + "' && cd '" + many + "' && for i in $(seq -w 0 1001); do : > s$i.mp3; done && "
      "touch -d '2020-01-02 03:04:06' s*.mp3");
  const std::string n76(72, 'n'), n77(73, 'n');
  run("cd '" + many + "' && : > '" + n76 + ".mp3' && : > '" + n77 + ".mp3' && : > '" + n77 + "x.mp3'"
      " && touch -d '2020-01-02 03:04:06' *.mp3");
  On('b', "mmd ::/Long ::/Many");
  On('b', "mcopy -m '" + many + "'/s*.mp3 ::/Many/");
  On('b', "mcopy -m '" + many + "/" + n76 + ".mp3' '" + many + "/" + n77 + ".mp3' '" + many + "/" + n77 +
              "x.mp3' ::/Long/");
  RunLibrary([&] {
    t_stat st{};
    ASSERT_EQ(qnv5_stat(u"/b/Many/s0000.mp3", &st), 0);
    const std::string time = std::to_string(st.st_mtime);
    // Rows for the first 1001 songs; s1001.mp3 has none.
    Sql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) INSERT INTO MusicFiles "
        "(FileName, Location, ModifiedDate, Updated) SELECT printf('s%04d.mp3', i), '/b/Many/', " + time + ", 0 FROM n");
    Sql(Song("/b/Long/", n77 + ".mp3", time));
    CDataManager dm;
    EXPECT_EQ(dm.InitializeSDToDB(), DB_SUCCESS);
    EXPECT_EQ(Q("SELECT count(*), min(FileName), max(FileName) FROM MusicFiles WHERE Location='/b/Many/'"),
              "1001|s0000.mp3|s1000.mp3\n");
    EXPECT_EQ(Q("SELECT length(FileName) FROM MusicFiles WHERE Location='/b/Long/' ORDER BY 1"), "76\n77\n");
  });
}

}  // namespace
