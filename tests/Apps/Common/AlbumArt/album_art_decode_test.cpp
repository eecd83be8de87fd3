// The library's album art made by the image service on the DSP's board: a picture of each kind a
// tag may carry (JPEG, PNG, BMP, GIF still and animated, TIFF, a WBMP the tag declares) becomes
// the album's 88 x 88 file beside ImageMagick's resize of the same picture; what no decoder
// takes leaves no file.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/rgb565.h"
#include "Apps/Common/inc/DataManager.h"
#include "FSDB/MediaDB/MetaDB.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "api_fixture.h"
#include "base/semaphore.h"
#include "fsdb_fixture.h"
#include "platform/dm340/resizer.h"
#include "tests/VOZarod/picture_board.h"

namespace dsp_test {
namespace {

INT32 Le32(const std::string& s, size_t at) {
  INT32 v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

class AlbumArtDecodeTest : public ResizerBoard {
 public:
  NU_TASK* SpawnTask(const char* name, OPTION priority, std::function<void()> body) {
    return Spawn(name, priority, std::move(body));
  }

 protected:

  // /c/ is a drive of its own made by mkfs.fat; `script` are mtools commands on it ("::").
  void Drive(const std::vector<std::string>& script = {}) {
    drive_path_ = tmp / "c.img";
    qnv5test::make_image(drive_path_, uint64_t{131072} * 512);
    qnv5test::run("mkfs.fat -F 16 -s 16 '" + drive_path_ + "' >/dev/null");
    for (const std::string& line : script) {
      const size_t space = line.find(' ');
      qnv5test::run("MTOOLS_SKIP_CHECK=1 " + line.substr(0, space) + " -i '" + drive_path_ + "'" + line.substr(space));
    }
    drive_ = std::make_unique<qnv5test::ImageDevice>(drive_path_, u"/dev/sd", 131072);
  }

  // The body runs with the image service's lock made and /c/ mounted (made empty unless Drive
  // made it), and with `library` the database task and the library's tables.
  void RunArt(std::function<void()> body, bool library = false) {
    if (drive_ == nullptr) Drive();
    RunPictures([&, body, library] {
      bSemaInited = FALSE;
      Semaphore_Init();
      ASSERT_EQ(qnv5_init(), 0);
      ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
      ASSERT_GE(qnv5_pdev_reg(&drive_->op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      if (library) {
        fsdbtest::StartDatabaseTask(this, &queue_words_);
        ASSERT_EQ(FSDB_Startup("fsdb.db"), 0);
        MetaDB::Prepare();
        InitMusicEngine();
      }
      body();
      if (library) {
        EXPECT_EQ(FSDB_Shutdown("fsdb.db"), 0);
      }
      EXPECT_EQ(qnv5_umount(u"/c/"), 0);
      qnv5_terminate();
    });
  }

  static std::string ReadAll(const std::u16string& path) {
    const t_int32 fd = qnv5_open(path.c_str(), O_RDONLY);
    if (fd < 0) return {};
    std::string bytes(ALBUM_ART_SIZE + 1, '\0');
    const t_int32 n = qnv5_read(fd, bytes.data(), static_cast<t_uint32>(bytes.size()));
    qnv5_close(fd);
    bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return bytes;
  }

  std::string drive_path_;
  std::unique_ptr<qnv5test::ImageDevice> drive_;
  std::vector<std::vector<UNSIGNED>> queue_words_;
  qnv5test::ImageDevice flash_{qnv5test::codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1};
};

// The album file's pixels as 8-bit RGB.
std::vector<UINT8> FileRgb(const std::string& file, int w, int h) {
  return testsupport::Rgb565ToRgb(file.data() + 20, static_cast<size_t>(w) * h);
}

TEST_F(AlbumArtDecodeTest, EveryPictureKindBecomesItsAlbumsFileBesideImageMagick) {
  const std::string dir = tmp.path().string();
  Magick("-size 300x300 gradient:red-blue '" + dir + "/square.jpg'");
  Magick("-size 400x100 gradient:yellow-green '" + dir + "/wide.jpg'");
  Magick("-size 200x100 gradient:red-white '" + dir + "/p.png'");
  Magick("-size 50x100 gradient:blue-black -type TrueColor 'BMP3:" + dir + "/p.bmp'");
  Magick("-size 100x100 xc:red xc:blue -loop 0 '" + dir + "/anim.gif'");
  Magick("-size 120x60 xc:green '" + dir + "/still.gif'");
  Magick("-size 60x60 xc:orange -compress none '" + dir + "/p.tif'");
  Magick("-size 176x44 xc:white -fill black -draw 'rectangle 0,0 87,43' '" + dir + "/p.wbmp'");
  struct Case {
    const char* file;
    const char* mime;
    bool made;
    double psnr = 30;
  } const kCases[] = {
      {"square.jpg", "image/jpeg", true}, {"wide.jpg", "image/jpeg", true}, {"p.png", "image/png", true},
      {"p.bmp", "image/bmp", true},       {"anim.gif", "image/gif", true},  {"still.gif", "image/gif", true},
      {"p.tif", "image/tiff", true},
      // Black beside white: the resamplers part only at the one edge.
      {"p.wbmp", "image/wbmp", true, 20},
      {"p.wbmp", "image/png", false},  // a WBMP the tag does not declare: its bytes name no format
  };
  std::vector<std::vector<UINT8>> references;
  for (const Case& c : kCases) {
    const std::string ref = dir + "/" + c.file + ".rgb";
    Magick("'" + dir + "/" + c.file + "[0]' -resize 88x88! -depth 8 'rgb:" + ref + "'");
    references.push_back(ReadFile(ref));
  }
  RunArt([&] {
    for (size_t i = 0; i < std::size(kCases); ++i) {
      const Case& c = kCases[i];
      SCOPED_TRACE(std::string(c.file) + " as " + c.mime);
      const std::vector<UINT8> bytes = ReadFile(dir + "/" + c.file);
      ASSERT_LE(bytes.size(), MPE_ATTACHED_PICTURE_MAX);
      std::memcpy(MPEAttachedPictureBuffer, bytes.data(), bytes.size());
      MHINFO info{};
      info.ID3Info.Apic = {static_cast<UINT32>(bytes.size()), 0, 0, reinterpret_cast<const UINT8*>(c.mime)};
      const std::u16string album = u"Album " + std::u16string(1, static_cast<char16_t>(u'A' + i));
      CDataManager().SaveAlbumArt(&info, static_cast<UINT32>(bytes.size()), album);
      const std::string file = ReadAll(CDataManager::AlbumArtPath(album));
      if (!c.made) {
        EXPECT_TRUE(file.empty());
        continue;
      }
      ASSERT_EQ(file.size(), ALBUM_ART_SIZE);
      // Every picture fills the square, as the player's panel shows it.
      EXPECT_EQ(Le32(file, 0), 88);
      EXPECT_EQ(Le32(file, 4), 88);
      EXPECT_EQ(Le32(file, 12), 176);
      EXPECT_EQ(file[16], 16);
      EXPECT_GE(Psnr(FileRgb(file, 88, 88), references[i]), c.psnr);
    }
  });
}

TEST_F(AlbumArtDecodeTest, WhatNoDecoderTakesLeavesNoFile) {
  const std::string dir = tmp.path().string();
  Magick("-size 64x64 xc:red '" + dir + "/red.jpg'");
  std::vector<UINT8> jpeg = ReadFile(dir + "/red.jpg");
  std::vector<UINT8> cut(jpeg.begin(), jpeg.begin() + 40);  // the header and nothing more
  const std::vector<UINT8> junk(500, 0x55);
  struct Case {
    const char* name;
    const std::vector<UINT8>* bytes;
    UINT32 apic, size;
  } const kCases[] = {
      {"no picture in the tag", &jpeg, 0, 0},
      {"over 2 MB", &jpeg, 3000000, 3000000},
      {"bytes of no picture", &junk, 500, 500},
      {"a JPEG cut after its header", &cut, 40, 40},
  };
  RunArt([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      std::memset(MPEAttachedPictureBuffer, 0, 4096);
      std::memcpy(MPEAttachedPictureBuffer, c.bytes->data(), c.bytes->size());
      MHINFO info{};
      info.ID3Info.Apic.Size = c.apic;
      CDataManager().SaveAlbumArt(&info, c.size, qnv5test::w(c.name));
      EXPECT_EQ(qnv5_open(CDataManager::AlbumArtPath(qnv5test::w(c.name)).c_str(), O_RDONLY), -1);
    }
  });
}

// The songs of an album carry the same picture: met again it leaves the album's file as it is
// (no sector of the record is written), while another picture replaces it, and a file someone
// else changed or cut short is written again from the same picture.
TEST_F(AlbumArtDecodeTest, ThePictureOfAnAlbumMetAgainIsNotWrittenAgain) {
  Magick("-size 300x300 gradient:red-blue '" + (tmp / "a.jpg") + "'");
  Magick("-size 120x80 gradient:green-white '" + (tmp / "b.jpg") + "'");
  const std::vector<UINT8> a = ReadFile(tmp / "a.jpg"), b = ReadFile(tmp / "b.jpg");
  RunArt([&] {
    CDataManager dm;
    // Sectors written while the picture of `album` is saved.
    auto save = [&](const std::vector<UINT8>& picture, const std::u16string& album) {
      std::memcpy(MPEAttachedPictureBuffer, picture.data(), picture.size());
      MHINFO info{};
      info.ID3Info.Apic = {static_cast<UINT32>(picture.size()), 0, 0, reinterpret_cast<const UINT8*>("image/jpeg")};
      const uint64_t before = drive_->sectors_written();
      dm.SaveAlbumArt(&info, static_cast<UINT32>(picture.size()), album);
      return drive_->sectors_written() - before;
    };
    const std::u16string disc = CDataManager::AlbumArtPath(u"Disc");
    auto overwrite = [&](const std::string& bytes) {
      const t_int32 fd = qnv5_open(disc.c_str(), O_RDWR | O_TRUNC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(qnv5_write(fd, bytes.data(), static_cast<t_uint32>(bytes.size())), static_cast<t_int32>(bytes.size()));
      qnv5_close(fd);
    };
    constexpr uint64_t kRecordSectors = ALBUM_ART_SIZE / 512;
    EXPECT_GE(save(a, u"Disc"), kRecordSectors);
    const std::string first = ReadAll(disc);
    ASSERT_EQ(first.size(), ALBUM_ART_SIZE);
    EXPECT_LT(save(a, u"Disc"), kRecordSectors) << "the same picture written again";
    EXPECT_EQ(ReadAll(disc), first);
    // The same picture under another album makes that album's file.
    save(a, u"Other");
    EXPECT_EQ(ReadAll(CDataManager::AlbumArtPath(u"Other")), first);
    // Another picture replaces the album's file, and the first one puts it back.
    EXPECT_GE(save(b, u"Disc"), kRecordSectors);
    const std::string second = ReadAll(disc);
    ASSERT_EQ(second.size(), ALBUM_ART_SIZE);
    EXPECT_NE(second, first);
    save(a, u"Disc");
    EXPECT_EQ(ReadAll(disc), first);
    // Changed behind the library's back: zeros of the same size, a cut file, a longer one.
    for (const std::string& damage : {std::string(ALBUM_ART_SIZE, '\0'), first.substr(0, 100), first + "x"}) {
      SCOPED_TRACE(damage.size());
      overwrite(damage);
      save(a, u"Disc");
      EXPECT_EQ(ReadAll(disc), first);
    }
    // Gone altogether.
    ASSERT_EQ(qnv5_unlink(disc.c_str()), 0);
    save(a, u"Disc");
    EXPECT_EQ(ReadAll(disc), first);
  });
}

TEST_F(AlbumArtDecodeTest, AnAlbumTextNeverNamesAPlaceOutsideTheAlbumArtFolder) {
  Magick("-size 40x40 xc:red '" + (tmp / "red.jpg") + "'");
  const std::vector<UINT8> jpeg = ReadFile(tmp / "red.jpg");
  RunArt([&] {
    ASSERT_EQ(qnv5_mkdir(u"/c/M_FSDB", 0), 0);
    for (const char16_t* album : {u"M_FSDB/00001", u"../../a/x", u"Abbey Road"}) {
      std::memcpy(MPEAttachedPictureBuffer, jpeg.data(), jpeg.size());
      MHINFO info{};
      info.ID3Info.Apic.Size = static_cast<UINT32>(jpeg.size());
      CDataManager().SaveAlbumArt(&info, static_cast<UINT32>(jpeg.size()), album);
      const std::u16string path = CDataManager::AlbumArtPath(album);
      EXPECT_EQ(path.rfind(u"/c/AlbumArt/", 0), 0u);
      EXPECT_EQ(path.find(u"..", 0), std::u16string::npos);
      EXPECT_EQ(ReadAll(path).size(), ALBUM_ART_SIZE);
    }
    t_DIR* dir = qnv5_opendir(u"/c/M_FSDB/");
    ASSERT_NE(dir, nullptr);
    int names = 0;
    while (qnv5_readdir(dir) != nullptr) ++names;
    qnv5_closedir(dir);
    EXPECT_EQ(names, 2) << "only . and ..";
  });
}

// After an MTP session the library's walk over a folder tree: the JPEG the PC left for an album
// becomes its file (and goes), a song's own picture its album's file; hidden folders, over-long
// names and folders past the walk's depth are skipped.
TEST_F(AlbumArtDecodeTest, AfterAnMtpSessionThePicturesOfTheTreeBecomeAlbumFiles) {
  const std::string cover = tmp / "cover.jpg";
  Magick("-size 300x300 gradient:red-blue '" + cover + "'");
  auto song = [&](const std::string& name, const std::string& album) {
    const std::string p = tmp / name;
    qnv5test::run("ffmpeg -nostdin -loglevel error -y -f lavfi -i anullsrc=r=8000:cl=mono -i '" + cover +
                  "' -map 0 -map 1 -c:a libmp3lame -c:v copy -metadata album='" + album + "' -t 1 '" + p + "'");
    return p;
  };
  const std::string longName(73, 'n');  // with ".mp3" 77 characters
  std::vector<std::string> script = {
      "mmd ::Music", "mmd ::Music/.hidden", "mmd ::Music/Sub", "mcopy '" + song("own.mp3", "Own") + "' ::Music/own.mp3",
      "mcopy '" + song("sub.mp3", "Deep") + "' ::Music/Sub/sub.mp3",
      "mcopy '" + song("hid.mp3", "Hidden") + "' ::Music/.hidden/hid.mp3",
      "mcopy '" + song("long.mp3", "Long") + "' ::Music/" + longName + ".mp3",
      "mcopy '" + cover + "' ::PCAlbum.jpg", "mcopy '" + song("pc.mp3", "x") + "' ::Music/pc.mp3"};
  // A tree deeper than the walk follows: a song 8 folders down is reached, one 17 down is not.
  std::string deep = "::Music";
  for (int level = 1; level <= 17; ++level) {
    deep += "/d";
    script.push_back("mmd " + deep);
    if (level == 8) script.push_back("mcopy '" + song("mid.mp3", "Mid") + "' " + deep + "/mid.mp3");
  }
  script.push_back("mcopy '" + song("bottom.mp3", "Bottom") + "' " + deep + "/bottom.mp3");
  // Outside the walked tree: a song the test enters by itself.
  script.push_back("mmd ::Single");
  script.push_back("mcopy '" + song("single.mp3", "Single") + "' ::Single/single.mp3");
  Drive(script);
  RunArt(
      [&] {
        // Rows as the library has them: the PC sent a picture with pc.mp3, the others have none yet.
        auto row = [](const std::u16string& folder, const std::u16string& name, const char* album, UINT32 art) {
          MHINFO info{};
          info.ID3Info.Album = {static_cast<UINT32>(std::strlen(album)), 0, 0, reinterpret_cast<const UINT8*>(album)};
          info.ID3Info.Apic.Size = art;
          CDataManager().AddFileInfoToDB(&info, t_stat{}, name, folder, false);
        };
        row(u"/c/Music/", u"pc.mp3", "PCAlbum", 4000);
        row(u"/c/Music/", u"own.mp3", "Own", 0);
        row(u"/c/Music/Sub/", u"sub.mp3", "Deep", 0);
        row(u"/c/Music/.hidden/", u"hid.mp3", "Hidden", 0);
        CDataManager dm;
        EXPECT_EQ(dm.MTPAlbumArtSave(u"/c/Music/"), DB_SUCCESS);
        struct Case {
          const char16_t* album;
          bool file;
        } const kCases[] = {{u"PCAlbum", true}, {u"Own", true}, {u"Deep", true},   {u"Hidden", false},
                            {u"Long", false},   {u"Mid", true}, {u"Bottom", false}};
        for (const Case& c : kCases) {
          SCOPED_TRACE(std::string(c.album, c.album + std::char_traits<char16_t>::length(c.album)));
          EXPECT_EQ(ReadAll(CDataManager::AlbumArtPath(c.album)).size(), c.file ? ALBUM_ART_SIZE : 0u);
        }
        EXPECT_EQ(qnv5_open(u"/c/PCAlbum.jpg", O_RDONLY), -1) << "the PC's picture is gone";
        // The songs found with a picture of their own now record it.
        EXPECT_GT(dm.GetAlbumartImageSize(u"/c/Music/own.mp3"), 0u);
        EXPECT_GT(dm.GetAlbumartImageSize(u"/c/Music/Sub/sub.mp3"), 0u);
        EXPECT_EQ(dm.GetAlbumartImageSize(u"/c/Music/.hidden/hid.mp3"), 0u);
        EXPECT_EQ(dm.MTPAlbumArtSave(u"/c/Missing/"), DB_NO_DIR);
        // A song entered by itself (as the rebuild enters each) saves its picture as its album's.
        EXPECT_EQ(ReadAll(CDataManager::AlbumArtPath(u"Single")).size(), 0u);
        EXPECT_EQ(dm.InsertFile(u"/c/Single/single.mp3"), 1) << "entered";
        EXPECT_EQ(ReadAll(CDataManager::AlbumArtPath(u"Single")).size(), ALBUM_ART_SIZE);
      },
      true);
}

}  // namespace
}  // namespace dsp_test
