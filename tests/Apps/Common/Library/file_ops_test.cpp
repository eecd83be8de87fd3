// Locking and skip-marking one file from the library: a file outside the play queue is changed
// by what the library stores for it and by its own path, so it can be unlocked and unmarked
// again; the lock reaches the file system's read-only bit and the modem side.

#include "MsgRouter/inc/ipc_categories.h"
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

}  // namespace
