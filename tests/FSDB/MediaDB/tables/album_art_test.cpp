// Album art after an MTP session, on a /c/ drive with the library: an album text that is no
// plain file name names no file; with 1 MB or less free the PC's pictures go and the songs keep
// none.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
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

// An album text that climbs out of the folder names no file of the PC's: the file it would name
// stays. (The pictures the walk decodes are the image service's, on the DSP's board.)
TEST_F(AlbumArtTest, AnAlbumTextThatClimbsOutNamesNoFile) {
  MakeCard(131072, "-F 16 -s 16", {"mmd ::Music"});
  RunTables([&] {
    Row(u"/c/Music/", u"evil.mp3", "../Music/pc", 4000);
    ASSERT_EQ(fileManager.WriteFile(u"/c/Music/evil.mp3", "x", 1), 0u);
    ASSERT_EQ(fileManager.WriteFile(u"/c/Music/pc.jpg", "keep", 4), 0u);
    EXPECT_EQ(MTP_AlbumArtPath(u"../Music/pc"), u"");
    CDataManager dm;
    EXPECT_EQ(dm.MTPAlbumArtSave(u"/c/Music/"), DB_SUCCESS);
    EXPECT_TRUE(Exists(u"/c/Music/pc.jpg"));
    UNICHAR album[31] = {}, artist[31] = {};
    UINT32 size = 0;
    dm.GetAlbum(u"/c/Music/evil.mp3", album, artist, &size);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(album)), u"../Music/pc");
    EXPECT_EQ(size, 4000u);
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
