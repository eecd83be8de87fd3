// The memory clearing page on a library with its drives (/a/ and /b/ made by mkfs.fat and
// filled by mtools): "All" deletes the phone's music, videos, album and documents with their
// rows and leaves the card's files and rows whatever the card holds; an album's picture goes
// with the last track that names it, through the data manager, never a path made of the album
// text; the album's list of at most 700 files is read again until nothing is left; and the
// password entry without a password from the modem side matches nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Settings/inc/settings_memory.h"
#include "base/key.h"
#include "library_drives.h"
#include "support/firmware_fixture.h"
#include "tests/Apps/Common/Controls/control_board.h"
#include "tests/Apps/Common/Window/window_board.h"

namespace {

using namespace tablestest;

struct Services : testsupport::FirmwareTest {
  using FirmwareTest::StartServices;
};

class SettingsMemoryTest : public LibraryDrivesTest {
 protected:
  void TearDown() override {
    gTflashStatus = 0;
    delete[] gPhonePassword;
    gPhonePassword = nullptr;
    LibraryDrivesTest::TearDown();
  }
  void RunMemory(const std::function<void()>& body) {
    RunLibrary(
        [&] {
          Services::StartServices();
          window_test::StartWindowCore();
          controls_test::StartControlsCore();
          TheKey.Create();
          gDialogManager = new CDialogManager();
          body();
          delete gDialogManager;
          gDialogManager = nullptr;
        },
        600 * sim::kSecond);
  }
  // The page with every row checked ("All").
  static void ClearAll(CSettingsMemory& page) {
    page.CreateLibraryListWnd();
    page.InitLibraryListWnd();
    for (UINT32 row = 0; row < 5; ++row) page.mListListBox->SelectItemFront(row, true);
    // As the dialog's answer runs it: under the UI lock, which it gives up after each file.
    MGrafixProc::ObtainUILock();
    page.OpenDeleteDialog();
    MGrafixProc::ReleaseUILock();
  }
  static std::u16string Art(const std::u16string& album) { return CDataManager::AlbumArtPath(album); }
  static bool Exists(const std::u16string& path) {
    const t_int32 fd = qnv5_open(path.c_str(), O_RDONLY);
    if (fd >= 0) qnv5_close(fd);
    return fd >= 0;
  }
};

void Row(const std::string& table, const std::string& columns, const std::string& values) {
  Sql("INSERT INTO " + table + " (" + columns + ") VALUES(" + values + ")");
}

TEST_F(SettingsMemoryTest, AllClearsThePhonesMediaAndKeepsTheCards) {
  MakeDrives();
  const std::string blank = tmp_ / "blank.bin";
  std::ofstream(blank) << "x";
  for (char d : {'a', 'b'}) {
    for (const char* folder : {"::/Sounds", "::/Videos", "::/Images", "::/Docs"}) On(d, std::string("mmd ") + folder);
    for (const char* file : {"::/Sounds/solo.mp3", "::/Sounds/shared.mp3", "::/Videos/v.mp4", "::/Images/p.jpg",
                             "::/Docs/d.txt"}) {
      On(d, "mcopy " + blank + " " + file);
    }
  }
  RunMemory([&] {
    for (const std::string drive : {"/a/", "/b/"}) {
      Row("MusicFiles", "FileName, Location, Format, Album, AlbumImageSize",
          "'solo.mp3', '" + drive + "Sounds/', 'MP3', '" + (drive == "/a/" ? "Solo" : "CardOnly") + "', 7");
      Row("MusicFiles", "FileName, Location, Format, Album, AlbumImageSize",
          "'shared.mp3', '" + drive + "Sounds/', 'MP3', 'Shared', 7");
      Row("VNIFiles", "APPID, FileName, Location, Format, Type, BTVisible, Locked",
          "0, 'v.mp4', '" + drive + "Videos/', 'MP4', 0, 0, 0");
      Row("VNIFiles", "APPID, FileName, Location, Type, BTVisible, Locked", "4, 'p.jpg', '" + drive + "Images/', 1, 0, 0");
      Row("FileViewerFiles", "FileName, Location, FileSize, FileType, BTVisible, Locked",
          "'d.txt', '" + drive + "Docs/', 1, 1, 0, 0");
    }
    // The album art as the data manager keeps it, and a file named by an album's text.
    CFileManager files;
    qnv5_mkdir(u"/c/AlbumArt", 0);
    for (const std::u16string album : {u"Solo", u"Shared"}) files.WriteFile(Art(album), "art", 3);
    files.WriteFile(u"/c/Solo", "keep", 4);
    for (const std::u16string& path : {Art(u"Solo"), Art(u"Shared"), std::u16string(u"/c/Solo")}) {
      EXPECT_TRUE(Exists(path));
    }
    gTflashStatus = 1;

    CSettingsMemory page(nullptr, nullptr);
    ClearAll(page);
    EXPECT_TRUE(page.IsHidden());
    // The last track of "Solo" took its picture; "Shared" still has a track on the card.
    EXPECT_FALSE(Exists(Art(u"Solo")));
    EXPECT_TRUE(Exists(Art(u"Shared")));
    EXPECT_TRUE(Exists(u"/c/Solo"));
    EXPECT_EQ(Q("SELECT Location || FileName FROM MusicFiles ORDER BY 1"), "/b/Sounds/shared.mp3\n/b/Sounds/solo.mp3\n");
    EXPECT_EQ(Q("SELECT APPID || ':' || Location || FileName FROM VNIFiles ORDER BY 1"),
              "0:/b/Videos/v.mp4\n4:/b/Images/p.jpg\n");
    EXPECT_EQ(Q("SELECT Location || FileName FROM FileViewerFiles"), "/b/Docs/d.txt\n");
  });
  for (const char* file : {"::/Sounds/solo.mp3", "::/Sounds/shared.mp3", "::/Videos/v.mp4", "::/Images/p.jpg",
                           "::/Docs/d.txt"}) {
    EXPECT_NE(On('b', std::string("mdir -b ") + file).find(file + 3), std::string::npos) << file;
  }
  const std::string left = On('a', "mdir -b -/ ::/");
  EXPECT_EQ(left.find(".mp3"), std::string::npos) << left;
  EXPECT_EQ(left.find(".mp4"), std::string::npos) << left;
  EXPECT_EQ(left.find(".jpg"), std::string::npos) << left;
  EXPECT_EQ(left.find(".txt"), std::string::npos) << left;
}

TEST_F(SettingsMemoryTest, TheAlbumIsReadAgainUntilNothingIsLeftBeyondItsListOf700) {
  MakeDrives();
  const std::filesystem::path pictures(tmp_ / "Images");
  std::filesystem::create_directories(pictures);
  constexpr int kPictures = 705;
  for (int i = 0; i < kPictures; ++i) std::ofstream(pictures / ("p" + std::to_string(i) + ".jpg")) << "x";
  On('a', "mcopy -s " + pictures.string() + " ::/");
  RunMemory([&] {
    Sql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kPictures - 1) +
        ") INSERT INTO VNIFiles (APPID, FileName, Location, Type, BTVisible, Locked) SELECT 4, 'p' || i || '.jpg', "
        "'/a/Images/', 1, 0, 0 FROM n");
    CSettingsMemory page(nullptr, nullptr);
    page.CreateLibraryListWnd();
    page.InitLibraryListWnd();
    page.mListListBox->SelectItemFront(3, true);
    MGrafixProc::ObtainUILock();
    page.OpenDeleteDialog();
    MGrafixProc::ReleaseUILock();
    EXPECT_EQ(Q("SELECT COUNT(*) FROM VNIFiles WHERE APPID=4"), "0\n");
  });
  EXPECT_EQ(On('a', "mdir -b ::/Images").find(".jpg"), std::string::npos);
}

TEST_F(SettingsMemoryTest, ThePasswordNeverSentMatchesNothingAndNothingCheckedAsksNothing) {
  MakeDrives();
  RunMemory([&] {
    CSettingsMemory page(nullptr, nullptr);
    page.CreateLibraryListWnd();
    page.InitLibraryListWnd();
    // Nothing checked: the left key opens no password entry.
    rsEvent left = window_test::KeyEvent(tkeyClick, EKEYLEFT);
    page.GrafixWndProc(page.GetWindowHandle(), &left, 0);
    EXPECT_EQ(page.mNumberControl, nullptr);
    page.mListListBox->SelectItemFront(1, true);
    page.GrafixWndProc(page.GetWindowHandle(), &left, 0);
    ASSERT_NE(page.mNumberControl, nullptr);
    // No password from the modem side: whatever is typed is wrong, and nothing crashes.
    char typed[] = "0000";
    CNumberControl* entry = page.mNumberControl;
    page.NumberControlEvent(typed, CenterKeyClosed);
    delete entry;
    EXPECT_EQ(page.mNumberControl, nullptr);
    EXPECT_EQ(gAppDlgOpencnt, 2);
    // The right key leaves without asking.
    rsEvent right = window_test::KeyEvent(tkeyClick, EKEYRIGHT);
    page.GrafixWndProc(page.GetWindowHandle(), &right, 0);
    EXPECT_TRUE(page.IsHidden());
  });
}

}  // namespace
