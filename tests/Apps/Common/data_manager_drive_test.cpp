// The data manager on a /c/ drive made by mkfs.fat: album art from a song's attached picture
// (the file's size and header, its place inside the album-art folder whatever the album text
// says, the pictures that give no file) and the emptying of a media folder.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "api_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using qnv5test::run;

class DataManagerDriveTest : public qnv5test::ApiTest {
 protected:
  std::string Picture(const std::string& name, const std::string& geometry) {
    const std::string p = tmp_ / name;
    run("convert -size " + geometry + " gradient:red-blue '" + p + "'");
    return testsupport::ReadFile(p);
  }
};

INT32 Le32(const std::string& s, size_t at) {
  INT32 v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

TEST_F(DataManagerDriveTest, APictureBecomesOneFileInsideTheAlbumArtFolder) {
  const std::string square = Picture("square.jpg", "300x300"), wide = Picture("wide.jpg", "400x100");
  MakeCard(16384, "-F 16 -s 2", {"mmd ::M_FSDB"});
  Run([&] {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr), 0);
    struct Case {
      const std::string* jpeg;
      std::u16string album;
      INT32 w, h;
    } const kCases[] = {
        {&square, u"Abbey Road", 88, 88},
        {&wide, u"M_FSDB/00001", 88, 22},  // a name that would land on a database page
        {&square, u"../../a/x", 88, 88},
    };
    for (const Case& c : kCases) {
      CDataManager dm;
      MHINFO info{};
      std::memcpy(MPEAttachedPictureBuffer, c.jpeg->data(), c.jpeg->size());
      info.ID3Info.Apic.Size = static_cast<UINT32>(c.jpeg->size());
      dm.SaveAlbumArt(&info, static_cast<UINT32>(c.jpeg->size()), c.album);
      const std::u16string path = CDataManager::AlbumArtPath(c.album);
      EXPECT_EQ(path.rfind(u"/c/AlbumArt/", 0), 0u);
      EXPECT_EQ(path.find(u"..", 0), std::u16string::npos);
      const std::string file = ReadAll(path.c_str());
      ASSERT_EQ(file.size(), ALBUM_ART_SIZE);
      EXPECT_EQ(Le32(file, 0), c.w);
      EXPECT_EQ(Le32(file, 4), c.h);
      EXPECT_EQ(Le32(file, 12), 2 * c.w);
      EXPECT_EQ(file[8], 1);
      EXPECT_EQ(file[16], 16);
      // Blue grows downwards in the gradient: the first row is redder than the last.
      UINT16 first, last;
      std::memcpy(&first, file.data() + 20, 2);
      std::memcpy(&last, file.data() + 20 + (c.h - 1) * c.w * 2, 2);
      EXPECT_GT(first >> 11, last >> 11);
    }
    EXPECT_EQ(List(u"/c/M_FSDB"), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(List(u"/c/AlbumArt").size(), 5u);
    // No picture, a picture over 2 MB, bytes that are no picture: no file.
    struct Refused {
      UINT32 apic, size;
      const char* album;
    } const kRefused[] = {{0, 1000, "none"}, {3000000, 3000000, "big"}, {500, 500, "junk"}};
    std::memset(MPEAttachedPictureBuffer, 0x55, 1000);
    for (const Refused& r : kRefused) {
      CDataManager dm;
      MHINFO info{};
      info.ID3Info.Apic.Size = r.apic;
      dm.SaveAlbumArt(&info, r.size, qnv5test::w(r.album));
      EXPECT_EQ(qnv5_open(CDataManager::AlbumArtPath(qnv5test::w(r.album)).c_str(), O_RDONLY), -1) << r.album;
    }
    EXPECT_EQ(qnv5_umount(u"/c/"), 0);
  });
}

// Pictures of every kind a tag may carry: PNG, BMP, a GIF (its first frame), a WBMP when the
// tag declares it; a WBMP undeclared and a TIFF give no file.
TEST_F(DataManagerDriveTest, EveryPictureKindTheDecodersKnowBecomesAnAlbumFile) {
  const std::string dir = tmp_.path().string();
  run("convert -size 200x100 xc:red '" + dir + "/p.png'");
  run("convert -size 50x100 xc:red '" + dir + "/p.bmp'");
  run("convert -size 100x100 xc:red xc:blue -loop 0 '" + dir + "/p.gif'");
  run("convert -size 176x44 pattern:checkerboard '" + dir + "/p.wbmp'");
  run("convert -size 60x60 xc:red '" + dir + "/p.tif'");
  struct Case {
    const char* file;
    const char* mime;
    INT32 w, h;  // 0: no file
    UINT16 first;  // the top left pixel
  } const kCases[] = {
      {"p.png", "image/png", 88, 44, 0xF800},  {"p.bmp", "image/bmp", 44, 88, 0xF800},
      {"p.gif", "image/gif", 88, 88, 0xF800},  {"p.wbmp", "image/wbmp", 88, 22, 0xFFFF},
      {"p.wbmp", "image/png", 0, 0, 0},        {"p.tif", "image/tiff", 0, 0, 0},
  };
  MakeCard(16384, "-F 16 -s 2");
  Run([&] {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr), 0);
    int n = 0;
    for (const Case& c : kCases) {
      FILE* f = std::fopen((dir + "/" + c.file).c_str(), "rbe");
      ASSERT_NE(f, nullptr);
      const size_t size = std::fread(MPEAttachedPictureBuffer, 1, MPE_ATTACHED_PICTURE_MAX, f);
      std::fclose(f);
      MHINFO info{};
      info.ID3Info.Apic = {static_cast<UINT32>(size), 0, 0, reinterpret_cast<const UINT8*>(c.mime)};
      const std::u16string album = u"Album " + std::u16string(1, static_cast<char16_t>(u'A' + n++));
      CDataManager().SaveAlbumArt(&info, static_cast<UINT32>(size), album);
      const std::u16string path = CDataManager::AlbumArtPath(album);
      if (c.w == 0) {
        EXPECT_EQ(qnv5_open(path.c_str(), O_RDONLY), -1) << c.file << " " << c.mime;
        continue;
      }
      const std::string file = ReadAll(path.c_str());
      ASSERT_EQ(file.size(), ALBUM_ART_SIZE) << c.file;
      EXPECT_EQ(Le32(file, 0), c.w) << c.file;
      EXPECT_EQ(Le32(file, 4), c.h) << c.file;
      UINT16 first;
      std::memcpy(&first, file.data() + 20, 2);
      EXPECT_EQ(first, c.first) << c.file;
    }
    EXPECT_EQ(qnv5_umount(u"/c/"), 0);
  });
}

}  // namespace

namespace {

// The settings page empties the media player's folder: every file and sub-folder goes except
// the WMPInfo.xml directly in it; a folder that cannot be opened is reported, not asserted.
TEST_F(DataManagerDriveTest, EmptyingAMediaFolderKeepsOnlyTheTopWmpInfo) {
  MakeCard(16384, "-F 16 -s 2", {"mmd ::Media", "mmd ::Media/Sub", "mmd ::Media/Sub/Deeper"});
  for (const char* f : {"Media/WMPInfo.xml", "Media/a.mp3", "Media/Sub/WMPInfo.xml", "Media/Sub/b.mp3",
                        "Media/Sub/Deeper/c.mp3"}) {
    Mtools("mcopy " + HostFile("x", "x") + " ::" + f);
  }
  Run([&] {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr), 0);
    CDataManager dm;
    EXPECT_EQ(dm.MtpFunDirAllFormat(u"/c/Media"), 0);
    EXPECT_EQ(List(u"/c/Media"), (std::vector<std::string>{".", "..", "WMPInfo.xml"}));
    EXPECT_EQ(dm.MtpFunDirAllFormat(u"/c/Missing"), -1);
    EXPECT_EQ(qnv5_umount(u"/c/"), 0);
  });
}

}  // namespace
