// Album art after an MTP session, on a /c/ drive with the library: the JPEG the PC left for an
// album becomes its file, a song's own picture its album's file; hidden folders and over-long
// names are skipped; with 1 MB or less free the PC's pictures go and the songs keep none.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "Apps/DB/MusicDBMgr.h"
#include "tables_fixture.h"

namespace {

using qnv5test::run;
using tablestest::TablesTest;

class AlbumArtTest : public TablesTest {
 protected:
  // A second of silence as MP3 with an attached 300x300 JPEG and this album in its tag.
  std::string Song(const std::string& name, const std::string& album) {
    const std::string cover = tmp_ / "cover.jpg", p = tmp_ / name;
    run("test -f '" + cover + "' || convert -size 300x300 gradient:red-blue '" + cover + "'");
    run("ffmpeg -nostdin -loglevel error -y -f lavfi -i anullsrc=r=8000:cl=mono -i '" + cover +
        "' -map 0 -map 1 -c:a libmp3lame -c:v copy -metadata album='" + album + "' -t 1 '" + p + "'");
    return p;
  }

  // A row for the song with the album-art size the PC (or an earlier scan) gave it.
  static void Row(const std::u16string& folder, const std::u16string& name, const char* album, UINT32 art) {
    MHINFO info{};
    info.ID3Info.Album = {static_cast<UINT32>(std::strlen(album)), 0, 0, reinterpret_cast<const UINT8*>(album)};
    info.ID3Info.Apic.Size = art;
    CDataManager().AddFileInfoToDB(&info, t_stat{}, name, folder, false);
  }

  static UINT32 ArtSize(const std::u16string& path) { return CDataManager().GetAlbumartImageSize(path); }
  static bool Exists(const std::u16string& path) { return fileManager.IsExistFileFast(path.c_str()) != 0; }
};

TEST_F(AlbumArtTest, AfterAnMtpSessionWithRoomOnTheSystemDrive) {
  const std::string longName(73, 'n');  // with ".mp3" 77 characters
  std::vector<std::string> script = {
      "mmd ::Music", "mmd ::Music/.hidden", "mmd ::Music/Sub", "mcopy '" + Song("own.mp3", "Own") + "' ::Music/own.mp3",
      "mcopy '" + Song("sub.mp3", "Deep") + "' ::Music/Sub/sub.mp3",
      "mcopy '" + Song("hid.mp3", "Hidden") + "' ::Music/.hidden/hid.mp3",
      "mcopy '" + Song("long.mp3", "Long") + "' ::Music/" + longName + ".mp3",
      "mcopy '" + tmp_ / "cover.jpg" + "' ::PCAlbum.jpg", "mcopy '" + Song("pc.mp3", "x") + "' ::Music/pc.mp3"};
  // A tree deeper than the walk follows: a song 8 folders down is reached, one 17 down is not.
  std::string deep = "::Music";
  for (int level = 1; level <= 17; ++level) {
    deep += "/d";
    script.push_back("mmd " + deep);
    if (level == 8) script.push_back("mcopy '" + Song("mid.mp3", "Mid") + "' " + deep + "/mid.mp3");
  }
  script.push_back("mcopy '" + Song("bottom.mp3", "Bottom") + "' " + deep + "/bottom.mp3");
  MakeCard(131072, "-F 16 -s 16", script);
  RunTables([&] {
    Row(u"/c/Music/", u"pc.mp3", "PCAlbum", 4000);  // the PC sent a picture with it
    Row(u"/c/Music/", u"own.mp3", "Own", 0);
    Row(u"/c/Music/Sub/", u"sub.mp3", "Deep", 0);
    Row(u"/c/Music/.hidden/", u"hid.mp3", "Hidden", 0);
    CDataManager dm;
    ASSERT_GT(GetRootFreeMemSize(), 2u << 20);
    EXPECT_EQ(dm.MTPAlbumArtSave(u"/c/Music/"), DB_SUCCESS);
    struct Case {
      const char16_t* album;
      bool file;
    } const kCases[] = {{u"PCAlbum", true}, {u"Own", true},    {u"Deep", true},  {u"Hidden", false},
                        {u"Long", false},   {u"Mid", true},    {u"Bottom", false}};
    for (const Case& c : kCases) {
      const std::u16string art = CDataManager::AlbumArtPath(c.album);
      EXPECT_EQ(Exists(art), c.file) << std::string(c.album, c.album + std::char_traits<char16_t>::length(c.album));
      if (c.file) {
        EXPECT_EQ(fileManager.GetFileSize(art), ALBUM_ART_SIZE);
      }
    }
    EXPECT_FALSE(Exists(u"/c/PCAlbum.jpg"));
    // The songs found with a picture of their own now record it (the picture frame's offset).
    EXPECT_GT(ArtSize(u"/c/Music/own.mp3"), 0u);
    EXPECT_GT(ArtSize(u"/c/Music/Sub/sub.mp3"), 0u);
    EXPECT_EQ(ArtSize(u"/c/Music/.hidden/hid.mp3"), 0u);
    UNICHAR album[31] = {}, artist[31] = {};
    UINT32 size = 0;
    dm.GetAlbum(u"/c/Music/pc.mp3", album, artist, &size);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(album)), u"PCAlbum");
    EXPECT_EQ(size, 4000u);
    EXPECT_EQ(dm.MTPAlbumArtSave(u"/c/Missing/"), DB_NO_DIR);
    // An album text that climbs out of the folder names no file: the one it would name stays.
    Row(u"/c/Music/", u"evil.mp3", "../Music/pc", 4000);
    ASSERT_EQ(fileManager.WriteFile(u"/c/Music/evil.mp3", "x", 1), 0u);
    ASSERT_EQ(fileManager.WriteFile(u"/c/Music/pc.jpg", "keep", 4), 0u);
    EXPECT_EQ(CDataManager::MTPAlbumArtPath(u"../Music/pc"), u"");
    EXPECT_EQ(dm.MTPAlbumArtSave(u"/c/Music/"), DB_SUCCESS);
    EXPECT_TRUE(Exists(u"/c/Music/pc.jpg"));
  });
}

TEST_F(AlbumArtTest, WithOneMegabyteOrLessFreeThePcPicturesGo) {
  MakeCard(32768, "-F 16 -s 4",
           {"mmd ::Music", "mcopy '" + Song("own.mp3", "Own") + "' ::Music/own.mp3",
            "mcopy '" + Song("pc.mp3", "x") + "' ::Music/pc.mp3", "mcopy '" + tmp_ / "cover.jpg" + "' ::PCAlbum.jpg"});
  RunTables([&] {
    Row(u"/c/Music/", u"pc.mp3", "PCAlbum", 4000);
    Row(u"/c/Music/", u"own.mp3", "Own", 0);
    // Fill the drive to 512 KB free.
    const t_int32 fd = qnv5_open(u"/c/filler", O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    std::vector<char> chunk(256 * 1024, 'f');
    while (GetRootFreeMemSize() > 512 * 1024 + chunk.size()) {
      ASSERT_EQ(qnv5_write(fd, chunk.data(), static_cast<t_uint32>(chunk.size())), static_cast<t_int32>(chunk.size()));
    }
    ASSERT_EQ(qnv5_close(fd), 0);
    ASSERT_LE(GetRootFreeMemSize(), 0x100000u);
    EXPECT_EQ(CDataManager().MTPAlbumArtSave(u"/c/Music/"), DB_SUCCESS);
    EXPECT_FALSE(Exists(u"/c/PCAlbum.jpg"));
    EXPECT_FALSE(Exists(CDataManager::AlbumArtPath(u"PCAlbum")));
    EXPECT_FALSE(Exists(CDataManager::AlbumArtPath(u"Own")));
    EXPECT_EQ(ArtSize(u"/c/Music/pc.mp3"), 0u);
    EXPECT_EQ(ArtSize(u"/c/Music/own.mp3"), 0u);  // tried again by a later run
  });
}

}  // namespace
