// Locking and skip-marking one file from the library: a file outside the play queue is changed
// by what the library stores for it and by its own path, so it can be unlocked and unmarked
// again; the lock reaches the file system's read-only bit and the modem side.

#include "base/ipc_categories.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "QNV5/API/qnv5.h"
#include "tests/Apps/Common/Library/library_board.h"

namespace {

using namespace library_test;

class FileOpsTest : public LibraryBoard {};

TEST_F(FileOpsTest, AFileOutsideTheQueueLocksAndUnlocksAndIsMarkedAndUnmarked) {
  RunLibrary([&](Owner&, CLibraryWndPMP& lib) {
    ASSERT_EQ(qnv5_mkdir(u"/c/Music", 0), 0);
    const t_int32 fd = qnv5_open(u"/c/Music/a.mp3", O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    qnv5_write(fd, "ID3", 3);
    qnv5_close(fd);
    AddSongs({{"A", u"a.mp3", u"/c/Music/"}});
    const UINT32 id = SongId(u"a.mp3", u"/c/Music/");
    lib.InitLibrary(0);
    ASSERT_EQ(lib.GetCurrentListCount(), 0) << "the file is in no queue";
    lib.CurrentListBox()->SetFocus(0);
    auto& link = testsupport::TheModemLink();
    for (bool locked : {true, false, true}) {
      SCOPED_TRACE(locked ? "lock" : "unlock");
      link.Clear();
      lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_LOCK);
      EXPECT_EQ(PlayerDataManager().IsLockMusicItem(id), locked);
      ASSERT_EQ(link.Sent().size(), 1u);
      const modem::Message& notice = link.Sent()[0];
      EXPECT_EQ(notice.main, IPC_SEND_CMD_FILE);
      EXPECT_EQ(notice.sub, 26);
      EXPECT_EQ(notice.payload.front(), 2) << "a sound file";
      EXPECT_EQ(notice.payload.back(), locked ? 1 : 0);
      lib.CurrentListBox()->SetFocus(0);
    }
    for (bool marked : {true, false}) {
      SCOPED_TRACE(marked ? "mark" : "unmark");
      lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_DO_NOT_PLAY_SELECTED);
      const CListBoxItem* row = lib.CurrentListBox()->GetListBoxItem(0);
      EXPECT_EQ((row->mListBoxItemType & EListDoNotPlayImage) != 0, marked);
      lib.CurrentListBox()->SetFocus(0);
    }
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT Locked, DoNotPlay FROM MusicFiles\""), "1|0\n");
  EXPECT_NE(qnv5test::run("MTOOLS_SKIP_CHECK=1 mattrib -i '" + card_path_ + "' ::/Music/a.mp3").find("R"),
            std::string::npos)
      << "read-only on the drive";
}

// The playing song skip-marked from the player's menu stays the one the menu's next command
// acts on: the menu asks for the current file as it is drawn again, and "Lock" then locks the
// playing song, not the one after it.
TEST_F(FileOpsTest, LockAfterSkipMarkActsOnThePlayingSong) {
  RunLibrary([&](Owner& owner, CLibraryWndPMP& lib) {
    ASSERT_EQ(qnv5_mkdir(u"/c/Music", 0), 0);
    for (const char16_t* name : {u"/c/Music/a.mp3", u"/c/Music/b.mp3", u"/c/Music/c.mp3"}) {
      const t_int32 fd = qnv5_open(name, O_WRONLY | O_CREAT | O_TRUNC);
      ASSERT_GE(fd, 0);
      qnv5_write(fd, "ID3", 3);
      qnv5_close(fd);
    }
    AddSongs({{"A", u"a.mp3", u"/c/Music/"}, {"B", u"b.mp3", u"/c/Music/"}, {"C", u"c.mp3", u"/c/Music/"}});
    lib.InitLibrary(0);
    for (const char16_t* name : {u"a.mp3", u"b.mp3", u"c.mp3"}) {
      lib.mPlaylistVector.push_back(Entry(std::u16string(u"/c/Music/") + name, false, SongId(name, u"/c/Music/")));
    }
    lib.mCurrentPlaylistIndex = 0;
    owner.mCommandStack.SetData(U(u"/c/Music/a.mp3"), 0, GENERAL);
    owner.mPMPState = PMP_STATE_START;
    auto& link = testsupport::TheModemLink();
    link.Clear();
    lib.DoNotPlayCurrentFile(0);
    EXPECT_EQ(S(lib.GetCurrentFile()), u"/c/Music/a.mp3") << "the menu drawn again";
    lib.LockCurrentFile(true);
    EXPECT_TRUE(PlayerDataManager().IsLockMusicItem(SongId(u"a.mp3", u"/c/Music/")));
    EXPECT_FALSE(PlayerDataManager().IsLockMusicItem(SongId(u"b.mp3", u"/c/Music/")));
    ASSERT_FALSE(link.Sent().empty());
    const modem::Message& notice = link.Sent().back();
    EXPECT_EQ(notice.sub, 26);
    std::u16string path;
    for (size_t i = 1; i + 1 < notice.payload.size(); i += 2) {
      const char16_t c = static_cast<char16_t>(notice.payload[i] | notice.payload[i + 1] << 8);
      if (c == 0) break;
      path += c;
    }
    EXPECT_NE(path.find(u"a.mp3"), std::u16string::npos) << "the modem side hears of a.mp3";
    // Once the marked song has ended, the one after it plays next.
    owner.mPMPState = PMP_STATE_STOP;
    EXPECT_EQ(S(lib.GetNextFile(-1, FALSE)), u"/c/Music/b.mp3");
  });
}

}  // namespace

namespace {

using namespace library_test;

// A phone file changes its own visibility and the notice names it; a card file asks about all
// card files, and a yes switches the card-wide setting.
TEST_F(FileOpsTest, BluetoothVisibilityOfOneFileOrOfTheWholeCard) {
  RunLibrary([&](Owner&, CLibraryWndPMP& lib) {
    AddSongs({{"A", u"a.mp3", u"/a/Music/"}, {"B", u"b.mp3", u"/b/Music/"}});
    ASSERT_EQ(gSetting.SetBTVisibleForMMC(0), 0);
    const UINT32 a = SongId(u"a.mp3", u"/a/Music/");
    lib.InitLibrary(0);
    auto& link = testsupport::TheModemLink();
    auto pathOf = [](const modem::Message& m) {
      std::u16string path;
      for (size_t i = 1; i + 1 < m.payload.size() - 1; i += 2) {
        const char16_t c = static_cast<char16_t>(m.payload[i] | m.payload[i + 1] << 8);
        if (c == 0) break;
        path += c;
      }
      return path;
    };
    for (bool visible : {true, false}) {
      SCOPED_TRACE(visible ? "on" : "off");
      lib.CurrentListBox()->SetFocus(0);
      link.Clear();
      lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_BT_VISIBILITY_SELECTED);
      INT8 stored = -1;
      PlayerDataManager().GetFileBTVisibleMusic(a, &stored);
      EXPECT_EQ(stored, visible ? 1 : 0);
      ASSERT_EQ(link.Sent().size(), 1u);
      EXPECT_EQ(link.Sent()[0].sub, 25);
      EXPECT_EQ(pathOf(link.Sent()[0]), u"/a/Music/a.mp3");
      EXPECT_EQ(link.Sent()[0].payload.back(), visible ? 1 : 0);
    }
    lib.CurrentListBox()->SetFocus(1);
    link.Clear();
    lib.ProcessCmd(1, -1, nullptr, nullptr, ECMD_PMP_BT_VISIBILITY_SELECTED);
    EXPECT_TRUE(lib.mBTEnableConfirmDlgOpened);
    EXPECT_TRUE(link.Sent().empty()) << "nothing changes before the answer";
    lib.HandleDialogWndEvent(EDlgWndClose, EIDYES, lib.mDialogID);
    EXPECT_FALSE(lib.mBTEnableConfirmDlgOpened);
    UINT8 card = 0;
    gSetting.GetBTVisibleForMMC(&card);
    EXPECT_EQ(card, 1);
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(pathOf(link.Sent()[0]), u"/b/");
    EXPECT_EQ(link.Sent()[0].payload.back(), 1);
  });
}

}  // namespace

namespace {

using namespace library_test;

// Listing by album draws the albums with their pictures, three tall rows in a narrow column,
// and keeps that view when the library is refreshed; another order brings the plain list back.
TEST_F(FileOpsTest, TheAlbumOrderHasItsPictureList) {
  RunLibrary([&](Owner&, CLibraryWndPMP& lib) {
    CDataManager& dm = PlayerDataManager();
    const struct {
      const char* title;
      const char* album;
      const char16_t* name;
    } kSongs[] = {{"A", "Blue", u"a.mp3"}, {"B", "Red", u"b.mp3"}, {"C", "Blue", u"c.mp3"}};
    for (const auto& s : kSongs) {
      MHINFO info{};
      info.FileFormat = MF_MPEG1_LAYER3;
      info.ID3Info.Title = {1, 0, 0, reinterpret_cast<const UINT8*>(s.title)};
      info.ID3Info.Album = {static_cast<UINT32>(std::strlen(s.album)), 0, 0, reinterpret_cast<const UINT8*>(s.album)};
      dm.AddFileInfoToDB(&info, t_stat{}, s.name, u"/a/Music/", false);
    }
    lib.InitLibrary(0);
    lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_LIST_BY_ALBUM);
    for (bool refreshed : {false, true}) {
      SCOPED_TRACE(refreshed ? "refreshed" : "listed");
      if (refreshed) lib.RefreshLibrary(TRUE);
      CListBox* list = lib.CurrentListBox();
      EXPECT_EQ(list->GetListBoxInfo().mDrawingType, EListByAlbumLibrary);
      EXPECT_EQ(list->GetNumberOfItemsPerPage(), 3u);
      ASSERT_EQ(list->GetListBoxItemCount(), 2u) << "two albums";
      EXPECT_EQ(S(list->GetItemText(0)), u"Blue");
    }
    lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_LIST_BY_FILENAME);
    EXPECT_EQ(lib.CurrentListBox()->GetListBoxInfo().mDrawingType, ENormalLibrary);
    EXPECT_EQ(lib.CurrentListBox()->GetListBoxItemCount(), 3u);
  });
}

}  // namespace

namespace {

using namespace library_test;

// A 3GP clip is listed as MP4 by its tags; its details give the format its name says.
TEST_F(FileOpsTest, ADetailsFormatFollowsA3gpName) {
  RunLibrary(
      [&](Owner&, CLibraryWndPMP& lib) {
        for (const char16_t* name : {u"clip.3gp", u"movie.mp4"}) {
          Video_t v{};
          tablestest::Put(v.FileName, name);
          tablestest::Put(v.Location, u"/a/Video/");
          tablestest::Put(v.Format, u"MP4");
          ASSERT_EQ(mVideoDBManager.AddFile(&v, 1), 0);
        }
        lib.InitLibrary(0);
        const struct {
          UINT32 row;
          const char16_t* format;
        } kCases[] = {{0, u"3GP"}, {1, u"MP4"}};
        for (const auto& c : kCases) {
          SCOPED_TRACE(c.row);
          lib.CurrentListBox()->SetFocus(c.row);
          lib.ProcessCmd(static_cast<INT32>(c.row), -1, nullptr, nullptr, ECMD_PMP_DETAILS);
          ASSERT_NE(lib.GetDetailWnd(), nullptr);
          // The fourth row is the format.
          const std::u16string format =
              reinterpret_cast<const char16_t*>(lib.GetDetailWnd()->mDetailListBox->GetItemText(3));
          EXPECT_EQ(format, c.format);
        }
      },
      EAppVideoPlayer);
}

}  // namespace
