// The music panel's album picture comes from where the library saves it (never a path made of
// tag text): a missing, short or foreign file shows the no-album picture; an 88 x 88 16-bit
// picture shows as it was saved. (This program has the /c/ drive the library writes to.)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/DataManager.h"
#include "QNV5/API/qnv5.h"
#include "base/GLib/bmp_holder.h"
#include "platform/dm340/picture.h"
#include "sim/png_file.h"
#include "tests/Apps/Common/Settings/settings_board.h"
#include "tests/support/temp_dir.h"

namespace {

using settings_test::OwnerWnd;
using settings_test::SettingsBoard;

using AlbumArtTest = SettingsBoard;

std::vector<UINT8> Picture(INT32 w, INT32 h, UINT16 bits) {
  std::vector<UINT8> bytes(kAlbumArtBytes);
  image header{};
  header.imWidth = w;
  header.imHeight = h;
  header.imBytes = w * 2;
  header.imBits = bits;
  header.imPlanes = 1;
  std::memcpy(bytes.data(), &header, sizeof header);
  for (size_t i = sizeof header; i < bytes.size(); ++i) bytes[i] = static_cast<UINT8>(i * 7);
  return bytes;
}

void Save(const std::u16string& album, const std::vector<UINT8>& bytes) {
  qnv5_mkdir(u"/c/AlbumArt", 0);
  const t_int32 fd = qnv5_open(CDataManager::AlbumArtPath(album).c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(qnv5_write(fd, bytes.data(), static_cast<t_uint32>(bytes.size())),
            static_cast<t_int32>(bytes.size()));
  qnv5_close(fd);
}

TEST_F(AlbumArtTest, OnlyAnAlbumPictureOfTheRightShapeIsShown) {
  RunPage([&] {
    image* noAlbum = nullptr;
    palData* palette = nullptr;
    ASSERT_TRUE(GetBmpImage(BMP_IMG_ALBUM_MUSICPLAYER_NO_ALBUM_RECENT_BIG, &noAlbum, &palette));
    std::vector<UINT8> none(kAlbumArtBytes);
    std::memcpy(none.data(), noAlbum, kAlbumArtBytes);

    const std::vector<UINT8> valid = Picture(88, 88, 16);
    Save(u"Valid", valid);
    Save(u"Short", std::vector<UINT8>(valid.begin(), valid.begin() + 4000));
    Save(u"Wide", Picture(176, 44, 16));
    Save(u"Deep", Picture(88, 88, 24));
    struct Case {
      const char16_t* album;
      const std::vector<UINT8>* expected;
    };
    const Case kCases[] = {
        {u"Valid", &valid}, {u"Missing", &none}, {u"Short", &none},
        {u"Wide", &none},   {u"Deep", &none},    {u"", &none},
    };
    OwnerWnd owner;
    CControlPanel panel(&owner, nullptr, EAppMusicPlayer);
    panel.SetData(CRect{0, 208, 320, 32}, EMusicPlayerControlPanelStyle, ECamcorderNONE);
    panel.CreateControls();
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.album, c.album + std::char_traits<char16_t>::length(c.album)));
      panel.CreateAlbumArt(c.album, 0);
      ASSERT_NE(panel.mAlbumArtImage, nullptr);
      EXPECT_EQ(std::memcmp(panel.mAlbumArtImage, c.expected->data(), kAlbumArtBytes), 0);
      EXPECT_EQ(panel.mPlayPicBox, nullptr) << "the album picture's control shows it";
    }
    // A tag text that climbs out of the folder still names a file inside it.
    EXPECT_EQ(CDataManager::AlbumArtPath(u"../../c/Valid").rfind(u"/c/AlbumArt/", 0), 0u);
  });
}

// A file's own picture lies on "/c/" under the file's path with its folders flattened; the
// same checks apply, and the no-album picture of the panel stays.
TEST_F(AlbumArtTest, AFilesOwnPictureIsReadUnderItsFlattenedPath) {
  RunPage([&] {
    const std::vector<UINT8> valid = Picture(88, 88, 16);
    auto put = [](const char16_t* path, const std::vector<UINT8>& bytes) {
      const t_int32 fd = qnv5_open(path, O_WRONLY | O_CREAT | O_TRUNC);
      ASSERT_GE(fd, 0);
      qnv5_write(fd, bytes.data(), static_cast<t_uint32>(bytes.size()));
      qnv5_close(fd);
    };
    put(u"/c/_a_Music_own.mp3", valid);
    put(u"/c/_a_Music_odd.mp3", Picture(88, 88, 8));
    OwnerWnd owner;
    CControlPanel panel(&owner, nullptr, EAppMusicPlayer);
    panel.SetData(CRect{0, 208, 320, 32}, EMusicPlayerControlPanelStyle, ECamcorderNONE);
    panel.CreateControls();
    CPictureBoxBase* noAlbum = panel.mPlayPicBox;
    panel.CreateAlbumArt(u"/a/Music/own.mp3");
    EXPECT_EQ(std::memcmp(panel.mAlbumArtImage, valid.data(), kAlbumArtBytes), 0);
    EXPECT_EQ(panel.mPlayPicBox, noAlbum);
    for (const char16_t* other : {u"/a/Music/odd.mp3", u"/a/Music/none.mp3"}) {
      panel.CreateAlbumArt(other);
      EXPECT_NE(std::memcmp(panel.mAlbumArtImage, valid.data(), kAlbumArtBytes), 0);
      EXPECT_EQ(panel.mAlbumArtImage->imWidth, 88);
      EXPECT_EQ(panel.mAlbumArtImage->imBits, 16) << "the no-album picture";
    }
    qnv5_unlink(u"/c/_a_Music_own.mp3");
    qnv5_unlink(u"/c/_a_Music_odd.mp3");
  });
}

// A picture made by ImageMagick, saved as the library saves album art, shows on the screen as
// ImageMagick's own compare judges equal (within the 16-bit colours' rounding).
TEST_F(AlbumArtTest, AValidPictureShowsAsItsSource) {
  // Its own folder: two runs of the suite at once must not share the pictures.
  const testsupport::TempDir dir;
  const std::string source = dir / "album_src.png", shown = dir / "album_shown.png";
  ASSERT_EQ(std::system(("convert -size 88x88 gradient:#E04020-#2040E0 -depth 8 '" + source +
                         "'").c_str()),
            0);
  dm340::Picture src;
  std::string error;
  ASSERT_TRUE(phonesim::read_png(source, &src, &error)) << error;
  ASSERT_EQ(src.width, 88);
  std::vector<UINT8> bytes = Picture(88, 88, 16);
  for (int y = 0; y < 88; ++y) {
    for (int x = 0; x < 88; ++x) {
      const uint32_t p = src.at(x, y);
      const UINT32 r = ((p >> 16) & 0xFF) * 31 / 255, g = ((p >> 8) & 0xFF) * 63 / 255,
                   b = (p & 0xFF) * 31 / 255;
      const UINT16 v = static_cast<UINT16>((r << 11) | (g << 5) | b);
      std::memcpy(&bytes[20 + (y * 88 + x) * 2], &v, 2);
    }
  }
  dm340::Picture screen(88, 88);
  RunPage([&] {
    Save(u"Gradient", bytes);
    OwnerWnd owner;
    owner.PaintWindow();
    owner.ShowWindow(nullptr);
    CControlPanel panel(&owner, nullptr, EAppMusicPlayer);
    panel.SetData(CRect{0, 208, 320, 32}, EMusicPlayerControlPanelStyle, ECamcorderNONE);
    panel.CreateControls();
    panel.CreateAlbumArt(u"Gradient", 0);
    owner.PaintWindow();
    owner.ShowWindow(nullptr);
    const grafMap* map = screenPort.portMap;
    for (int y = 0; y < 88; ++y) {
      for (int x = 0; x < 88; ++x) {
        const UINT16 v =
            reinterpret_cast<const UINT16*>(map->pixBase + (20 + y) * map->pixBytes)[117 + x];
        screen.at(x, y) = dm340::rgb_from_565(v);
      }
    }
  });
  ASSERT_TRUE(phonesim::write_png(shown, screen, &error)) << error;
  const std::string cmd = "compare -metric AE -fuzz 4% '" + source + "' '" + shown +
                          "' null: 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char out[64] = {};
  fgets(out, sizeof out, pipe);
  pclose(pipe);
  EXPECT_EQ(std::string(out).substr(0, 1), "0") << out;
}

}  // namespace
