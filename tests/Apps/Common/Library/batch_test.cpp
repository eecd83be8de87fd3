// Removing and deleting one file or several, and the answers to the library's questions, over
// the real library tables and real files on a FAT drive: what is left on the drive (mtools,
// fsck.fat), in the tables, what the modem side heard, and the closing text. The Stop key of a
// batch's progress dialog is pressed from a second task, which gets its turn only when the batch
// gives the UI lock away after a file.

#include <cstring>
#include <map>

#include "Apps/Common/inc/LibraryListWndPMP.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "base/ipc_categories.h"
#include "QNV5/API/qnv5.h"
#include "tests/Apps/Common/Library/library_board.h"

namespace {

using namespace library_test;
using Names = std::vector<std::string>;

// ---- The Stop key, from a second task ----

struct StopKey {
  std::function<bool()> running;  // a progress dialog with a Stop key shows
  std::function<void()> press;
  int after = 0;  // the turn on which Stop is pressed
  int turns = 0;
  bool done = false;
};
StopKey gStop;
NU_TASK gStopTask;
UINT8 gStopStack[16384];

VOID StopKeyTask(UNSIGNED, VOID*) {
  for (;;) {
    MGrafixProc::ObtainUILock();
    if (gStop.done) break;
    if (gStop.running() && ++gStop.turns == gStop.after) {
      gStop.press();
      break;
    }
    MGrafixProc::ReleaseUILock();
    // The batch's pause is 10 ticks: one tick past it, the lock is free only in its next pause.
    NU_Sleep(11);
  }
  MGrafixProc::ReleaseUILock();
}

// Stop is pressed on the n-th time the running batch lets the dispatcher in.
void PressStopOn(int aTurn, std::function<bool()> aRunning, std::function<void()> aPress) {
  gStop = StopKey{std::move(aRunning), std::move(aPress), aTurn, 0, false};
  std::memset(&gStopTask, 0, sizeof gStopTask);
  ASSERT_EQ(NU_Create_Task(&gStopTask, const_cast<CHAR*>("STOPKEY"), StopKeyTask, 0, nullptr, gStopStack,
                           sizeof gStopStack, 5, 0, NU_PREEMPT, NU_START),
            NU_SUCCESS);
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class BatchTest : public LibraryBoard {
 protected:
  // A library of the music player made, its playlists' tab shown and the playlist in row 2
  // opened.
  static void OpenPlaylistTab(CLibraryWndPMP& lib) {
    ASSERT_EQ(lib.CreateLibraryWnd(EAppMusicPlayer), 0);
    lib.InitLibrary(0);
    lib.TabChanged(1, false);
    Focus(lib, 2);
    lib.ProcessCmd(2, -1, nullptr, nullptr, ECMD_PMP_OPEN_PLAYLIST);
  }
  // RunLibrary with a dialog manager of the test's own, gone afterwards.
  void RunWithDialogs(const std::function<void(Owner&, CLibraryWndPMP&)>& body) {
    RunLibrary([&](Owner& owner, CLibraryWndPMP& library) {
      gDialogManager = new CDialogManager();
      body(owner, library);
      delete gDialogManager;
      gDialogManager = nullptr;
    });
  }
  // The application dialogs registered now, oldest first.
  static Names Dialogs() {
    Names out;
    if (gDialogManager == nullptr) return out;
    CNode* n = gDialogManager->mAppDlgNodeMgr.GetFirstNode();
    for (bool more = n != nullptr; more; more = gDialogManager->mAppDlgNodeMgr.GetNextNode(n)) {
      out.push_back(Narrow(static_cast<CDlgNode*>(n->mInstance)->AppDlg->mDlgStruct.mDlgText));
    }
    return out;
  }
  // The kind of the dialog with a Stop key that shows now, -1 without one.
  static INT32 StopDialogType() {
    CNode* n = gDialogManager->mAppDlgNodeMgr.GetFirstNode();
    for (bool more = n != nullptr; more; more = gDialogManager->mAppDlgNodeMgr.GetNextNode(n)) {
      const CDlgStruct& d = static_cast<CDlgNode*>(n->mInstance)->AppDlg->mDlgStruct;
      if (d.mCmdType == ECmdStopOnlyR) return d.DialogType;
    }
    return -1;
  }
  static std::string LastDialog() {
    const Names all = Dialogs();
    return all.empty() ? "" : all.back();
  }
  // Files a..e (or as many as given) in a folder of their own, each in the library.
  static void MakeSongs(const std::u16string& aFolder, const std::string& aNames) {
    qnv5_mkdir(aFolder.substr(0, aFolder.size() - 1).c_str(), 0);
    for (char c : aNames) {
      const std::u16string name = std::u16string(1, static_cast<char16_t>(c)) + u".mp3";
      const t_int32 fd = qnv5_open((aFolder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC);
      ASSERT_GE(fd, 0);
      qnv5_write(fd, "ID3", 3);
      qnv5_close(fd);
      const std::string title(1, c);
      MHINFO info{};
      info.FileFormat = MF_MPEG1_LAYER3;
      info.ID3Info.Title = {1, 0, 0, reinterpret_cast<const UINT8*>(title.c_str())};
      PlayerDataManager().AddFileInfoToDB(&info, t_stat{}, name.c_str(), aFolder.c_str(), false);
    }
  }
  static UINT32 Id(const std::u16string& aFolder, char aName) {
    return SongId((std::u16string(1, static_cast<char16_t>(aName)) + u".mp3").c_str(), aFolder.c_str());
  }
  // The names of one column of the rows a query gives, in order.
  static std::string Column(const std::string& aSql) {
    std::string out;
    for (const auto& row : tablestest::Sql(aSql)) out += row.empty() ? "" : row[0].substr(0, 1);
    return out;
  }
  // The files the modem side was told were deleted, by their first letter.
  static std::string DeleteNotices() {
    std::string out;
    for (const modem::Message& m : testsupport::TheModemLink().Sent()) {
      if (m.main != IPC_SEND_CMD_FILE || m.sub != IPC_SEND_SUB_CMD_DELETE_CP_FILE) continue;
      std::u16string path;
      for (size_t i = 1; i + 1 < m.payload.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(m.payload[i] | m.payload[i + 1] << 8);
        if (c == 0) break;
        path += c;
      }
      out += static_cast<char>(path[path.rfind(u'/') + 1]);
    }
    return out;
  }
  // What the player's queue holds: the codes of the deferred batches posted to it.
  static std::vector<int> Posted(Owner& aOwner) {
    std::vector<int> codes;
    UNSIGNED words[kCommandMessageWords], size = 0;
    while (NU_Receive_From_Queue(aOwner.mQueue->GetHandle(), words, kCommandMessageWords, &size,
                                 NU_NO_SUSPEND) == NU_SUCCESS) {
      if (words[0] == ECMD_MAIN_PMP_UIEVENT && words[1] == ECMD_MULTIPLE_OPERATION) {
        codes.push_back(reinterpret_cast<const UINT8*>(&words[2])[0]);
      }
    }
    return codes;
  }
  static void Focus(CLibraryWndPMP& lib, UINT32 row) {
    lib.CurrentListBox()->SetFocus(row);
    lib.DoListBoxKeyClicked(EListBoxFocusChanged, static_cast<INT32>(row), -1, nullptr, nullptr, 0,
                            static_cast<INT32>(lib.CurrentListBox()->GetListBoxItem(row)->mListBoxItemID));
  }
  // The player plays the queue entry of that file from that list.
  static void Playing(Owner& aOwner, CLibraryWndPMP& lib, const std::u16string& aFolder, char aName,
                      const std::u16string& aList) {
    const std::u16string path = aFolder + std::u16string(1, static_cast<char16_t>(aName)) + u".mp3";
    lib.mPlaylistVector.push_back(Entry(path, false, Id(aFolder, aName), aList));
    lib.mCurrentPlaylistIndex = static_cast<INT32>(lib.mPlaylistVector.size()) - 1;
    aOwner.mPMPState = PMP_STATE_START;
  }
};

// ---- Batches ----

enum class Op { kDeleteMarked, kDeleteAll, kRemoveMarked };

struct BatchCase {
  const char* name;
  Op op;
  const char* marks;    // the files marked (all rows start marked for a delete)
  bool lockedItems;     // "Locked items" stays checked
  char locked;          // a locked file, or 0
  char playing;         // the file the player plays (from the case's playlist), or 0
  char busy;            // a file held open, which its drive will not let go, or 0
  int stopOn;           // the turn on which Stop is pressed, 0 for none
  const char* filesLeft;
  const char* listLeft;  // the case's playlist afterwards
  const char* notices;   // deletes the modem side heard of, one per file
  const char* text;      // the closing dialog
};

const BatchCase kBatches[] = {
    {"delete two marked", Op::kDeleteMarked, "bd", true, 0, 0, 0, 0, "ace", "ace", "bd", "Deleted"},
    {"locked file left when Locked items is unchecked", Op::kDeleteMarked, "abc", false, 'a', 0, 0, 0, "ade", "ade",
     "bc", "Deleted"},
    {"the playing file is kept", Op::kDeleteMarked, "ab", true, 0, 'b', 0, 0, "bcde", "bcde", "a",
     "Deleted except opened file"},
    {"a file its drive keeps counts as not deleted", Op::kDeleteMarked, "ab", true, 0, 0, 'a', 0, "acde", "acde",
     "b", "Unable to delete now"},
    {"stop after the second file", Op::kDeleteMarked, "abcde", true, 0, 0, 0, 2, "cde", "cde", "ab", "Cancel"},
    {"delete all but the locked one", Op::kDeleteAll, "", false, 'c', 0, 0, 0, "c", "c", "abde", "Deleted"},
    {"delete all with the playing file", Op::kDeleteAll, "", true, 0, 'e', 0, 0, "e", "e", "abcd",
     "Deleted except opened file"},
    // The walk looks for Stop before each file: the third look comes before the third file.
    {"delete all stopped", Op::kDeleteAll, "", true, 0, 0, 0, 3, "cde", "cde", "ab", "Cancel"},
    {"remove marked keeps the playing file", Op::kRemoveMarked, "abc", true, 0, 'b', 0, 0, "abcde", "bde", "",
     "Removed except opened file"},
    // Removing walks from the last marked file back.
    {"remove stopped after the first", Op::kRemoveMarked, "abcde", true, 0, 0, 0, 1, "abcde", "abcd", "", "Cancel"},
};

TEST_F(BatchTest, MarkedOrAllFilesAreDeletedOrRemovedWithProgressAndStop) {
  int n = 0;
  RunWithDialogs([&](Owner& owner, CLibraryWndPMP&) {
    for (const BatchCase& c : kBatches) {
      SCOPED_TRACE(c.name);
      // A library of its own for each case, as the player makes one.
      std::unique_ptr<CLibraryWndPMP> made(new CLibraryWndPMP(&owner, &owner, mMainTContainer));
      CLibraryWndPMP& lib = *made;
      ASSERT_EQ(lib.CreateLibraryWnd(EAppMusicPlayer), 0);
      // Each case has a library of its own five files and one playlist of them.
      tablestest::Sql("DELETE FROM MusicFiles");
      tablestest::Sql("DELETE FROM MusicPlaylist");
      tablestest::Sql("DELETE FROM MusicPlaylistName");
      const std::u16string folder = u"/c/M" + std::u16string(1, static_cast<char16_t>(u'0' + n++)) + u"/";
      MakeSongs(folder, "abcde");
      const std::u16string list = u"Trip";
      PlayerDataManager().CreateCategory(list.c_str());
      for (char f : std::string("abcde")) PlayerDataManager().AddToPlaylist(Id(folder, f), list.c_str());
      if (c.locked != 0) PlayerDataManager().SetFileLockMusic(Id(folder, c.locked), 1);
      t_int32 held = -1;
      if (c.busy != 0) {
        held = qnv5_open((folder + std::u16string(1, static_cast<char16_t>(c.busy)) + u".mp3").c_str(), O_RDONLY);
        ASSERT_GE(held, 0);
      }
      owner.mPMPState = PMP_STATE_STOP;
      // A queue of "Trip" opens the library on its "Favourites" tab.
      if (c.playing != 0) Playing(owner, lib, folder, c.playing, c.op == Op::kRemoveMarked ? list : u"All");
      lib.InitLibrary(0);
      if (c.op == Op::kRemoveMarked) {
        lib.TabChanged(1, false);
        Focus(lib, 2);  // after the two built-in lists
        lib.ProcessCmd(2, -1, nullptr, nullptr, ECMD_PMP_OPEN_PLAYLIST);
        ASSERT_EQ(lib.GetLibraryStatus(), ENoTabPlayListOpened);
      } else {
        Focus(lib, 0);
      }
      testsupport::TheModemLink().Clear();
      INT32 command = ECMD_PMP_REMOVE_MULTIPLE;
      if (c.op == Op::kDeleteMarked) command = ECMD_PMP_DELETE_MULTIPLE;
      if (c.op == Op::kDeleteAll) command = ECMD_PMP_DELETE_ALL;
      lib.ProcessCmd(0, -1, nullptr, nullptr, command);
      if (c.op != Op::kDeleteAll) {
        ASSERT_TRUE(lib.mSelectMode);
        CListBox* marks = lib.mSelectListBox;
        ASSERT_NE(marks, nullptr);
        ASSERT_EQ(marks->GetListBoxItemCount(), 6u) << "the All row and five files";
        for (UINT32 row = 1; row < 6; ++row) {
          const char file = static_cast<char>('a' + row - 1);
          marks->SelectItemFront(row, std::string(c.marks).find(file) != std::string::npos);
        }
        // The Add key of select mode.
        EXPECT_FALSE(lib.HandleDlgEventForSeletMode());
      }
      if (c.op != Op::kRemoveMarked) {
        ASSERT_TRUE(lib.mDeleteMultiConfirmPopupOpened || lib.mDeleteAllConfirmPopupOpened);
        UINT32 checks = c.lockedItems ? 1 : 0;
        lib.HandlePopupWndEvent(EPopupSavedAndClosed, -1, &checks);
        EXPECT_EQ(LastDialog(), c.op == Op::kDeleteAll ? "Delete all?" : "Delete?");
        lib.HandleDialogWndEvent(EDlgWndClose, EIDYES, 0);
      }
      const std::vector<int> posted = Posted(owner);
      ASSERT_EQ(posted.size(), 1u) << "the batch waits for the player's task";
      INT32 progress = -1;
      if (c.stopOn != 0) {
        PressStopOn(c.stopOn, [&] { return lib.mLibraryMultipleListOperationDlgOpened; },
                    [&] {
                      progress = StopDialogType();
                      lib.HandleDialogWndEvent(EDlgWndClose, EIDSTOP, lib.mProgressDlgID);
                    });
      }
      lib.RunMultipleOperation(static_cast<UINT8>(posted[0]));
      if (c.stopOn != 0) {
        // A waiting dialog: its Stop key stays for as long as the walk takes.
        EXPECT_EQ(progress, EDlgWaiting);
        // The key's task ends at its next turn.
        gStop.done = true;
        MGrafixProc::UpdateUILock();
        NU_Terminate_Task(&gStopTask);
        EXPECT_EQ(NU_Delete_Task(&gStopTask), NU_SUCCESS);
      }
      if (held >= 0) qnv5_close(held);
      std::string left;
      for (char f : std::string("abcde")) {
        t_stat st{};
        if (qnv5_stat((folder + std::u16string(1, static_cast<char16_t>(f)) + u".mp3").c_str(), &st) == 0) left += f;
      }
      EXPECT_EQ(left, c.filesLeft);
      EXPECT_EQ(Column("SELECT FileName FROM MusicFiles ORDER BY FileName"), c.filesLeft) << "rows follow the files";
      EXPECT_EQ(Column("SELECT f.FileName FROM MusicPlaylist p JOIN MusicFiles f USING(FileID) ORDER BY f.FileName"),
                c.listLeft);
      EXPECT_EQ(DeleteNotices(), c.notices);
      EXPECT_EQ(LastDialog(), c.text);
      EXPECT_FALSE(lib.mSelectMode);
      EXPECT_FALSE(lib.mLibraryMultipleListOperationStop);
      gDialogManager->DeleteAllAppDialog();
    }
  });
  // The drive after every delete run, by the independent tools.
  EXPECT_EQ(qnv5test::run("fsck.fat -n '" + card_path_ + "' >/dev/null 2>&1; echo $?"), "0\n");
  for (size_t i = 0; i < std::size(kBatches); ++i) {
    SCOPED_TRACE(kBatches[i].name);
    std::string left;
    for (const std::string& name : DriveFolder("M" + std::to_string(i))) left += static_cast<char>(std::tolower(name[0]));
    EXPECT_EQ(left, kBatches[i].filesLeft);
  }
}

// ---- The answers, in the order the flags are looked at ----

struct AnswerCase {
  const char* name;
  std::vector<bool CLibraryWndPMP::*> open;  // the questions open, in the order they were raised
  INT16 answer;
  std::vector<int> posted;  // the batches put on the player's queue
  size_t stillOpen;         // how many of the questions stay open afterwards
  bool stop;                // the running batch is asked to stop
};

TEST_F(BatchTest, AnswersGoToTheFirstOpenQuestionInTheirOrder) {
  const AnswerCase kCases[] = {
      {"yes to delete marked", {&CLibraryWndPMP::mDeleteMultiConfirmDlgOpened}, EIDYES, {ECMD_PMP_DELETE_MULTIPLE}, 0, false},
      {"no to delete marked", {&CLibraryWndPMP::mDeleteMultiConfirmDlgOpened}, EIDNO, {}, 0, false},
      {"yes to delete all", {&CLibraryWndPMP::mDeleteAllConfirmDlgOpened}, EIDYES, {ECMD_PMP_DELETE_ALL}, 0, false},
      {"delete marked is looked at before delete all",
       {&CLibraryWndPMP::mDeleteAllConfirmDlgOpened, &CLibraryWndPMP::mDeleteMultiConfirmDlgOpened},
       EIDYES, {ECMD_PMP_DELETE_MULTIPLE}, 1, false},
      {"a question is looked at before the progress dialog",
       {&CLibraryWndPMP::mLibraryMultipleListOperationDlgOpened, &CLibraryWndPMP::mDeleteAllConfirmDlgOpened},
       EIDSTOP, {}, 1, false},
      {"stop on the progress dialog", {&CLibraryWndPMP::mLibraryMultipleListOperationDlgOpened}, EIDSTOP, {}, 0, true},
      {"yes does not stop a batch", {&CLibraryWndPMP::mLibraryMultipleListOperationDlgOpened}, EIDYES, {}, 1, false},
  };
  RunLibrary([&](Owner& owner, CLibraryWndPMP& lib) {
    lib.InitLibrary(0);
    for (const AnswerCase& c : kCases) {
      SCOPED_TRACE(c.name);
      for (bool CLibraryWndPMP::*flag : c.open) lib.*flag = true;
      lib.HandleDialogWndEvent(EDlgWndClose, c.answer, 0);
      size_t open = 0;
      for (bool CLibraryWndPMP::*flag : c.open) open += (lib.*flag) ? 1 : 0;
      EXPECT_EQ(open, c.stillOpen);
      EXPECT_EQ(Posted(owner), c.posted);
      EXPECT_EQ(lib.mLibraryMultipleListOperationStop, c.stop);
      for (bool CLibraryWndPMP::*flag : c.open) lib.*flag = false;
      lib.mLibraryMultipleListOperationStop = false;
    }
  });
}

// Yes to "Delete?" on a file, from the posted batch to the queue built again without it; the
// single-file questions refuse the playing file and a locked one on the "All" tab.
TEST_F(BatchTest, OneFileIsDeletedOrRefusedAndTheQueueFollows) {
  RunWithDialogs([&](Owner& owner, CLibraryWndPMP& lib) {
    MakeSongs(u"/c/One/", "abc");
    PlayerDataManager().SetFileLockMusic(Id(u"/c/One/", 'c'), 1);
    Playing(owner, lib, u"/c/One/", 'b', u"All");
    lib.InitLibrary(0);
    struct Case {
      UINT32 row;
      const char* text;
    };
    const Case kCases[] = {{1, "Unable to delete now"}, {2, "Locked content can not be deleted.\nPlease unlock"},
                           {0, "Delete?"}};
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.row);
      Focus(lib, c.row);
      lib.ProcessCmd(static_cast<INT32>(c.row), -1, nullptr, nullptr, ECMD_PMP_DELETE_SELECTED);
      EXPECT_EQ(LastDialog(), c.text);
    }
    testsupport::TheModemLink().Clear();
    lib.HandleDialogWndEvent(EDlgWndClose, EIDYES, 0);
    EXPECT_EQ(LastDialog(), "Deleted");
    EXPECT_EQ(DeleteNotices(), "a");
    EXPECT_EQ(Column("SELECT FileName FROM MusicFiles ORDER BY FileName"), "bc");
    // The queue is built again from the library.
    EXPECT_EQ(lib.GetCurrentListCount(), 2);
  });
  EXPECT_EQ(DriveFolder("One"), (Names{"b.mp3", "c.mp3"}));
}

// ---- The second-level list window ----

TEST_F(BatchTest, TheListWindowAddsCheckedFilesToAChosenOrNewPlaylistAndStops) {
  RunWithDialogs([&](Owner& owner, CLibraryWndPMP& lib) {
    MakeSongs(u"/c/Ten/", "abcdefghij");
    lib.InitLibrary(0);
    Focus(lib, 0);

    // Two playlists: the Add key opens a popup of two rows, the first chosen.
    PlayerDataManager().CreateCategory(u"User category");
    PlayerDataManager().CreateCategory(u"User category 1");
    lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_ADD_FAVORITES_MULTIPLE);
    CLibraryListWndPMP* wnd = lib.mLibraryListWndPMP;
    ASSERT_NE(wnd, nullptr);
    ASSERT_FALSE(wnd->IsHidden());
    ASSERT_EQ(wnd->mListListBox->GetListBoxItemCount(), 11u) << "the All row and ten files";
    for (UINT32 row = 1; row <= 10; ++row) wnd->mListListBox->SelectItemFront(row, true);
    rsEvent add{};
    add.eventType = tkeyClick;
    add.eventButtons = EKEYLEFT;
    wnd->GrafixWndProc(wnd->GetWindowHandle(), &add, 0);
    ASSERT_NE(wnd->mPopupListBox, nullptr);
    EXPECT_EQ(wnd->mPopupListBox->GetListBoxItemCount(), 2u);
    EXPECT_TRUE(wnd->mPopupListBox->IsItemChecked(0));
    EXPECT_FALSE(lib.mSelectMode) << "the library left select mode";

    // No playlist chosen: a new one takes the first free default name, looking at each taken one
    // with a pause (two turns); Stop after the third file leaves three files in it.
    wnd->HandlePopupWndEvent(EPopupCancelAndClosed, -1, nullptr);
    wnd->OpenAddingDialog(nullptr);
    ASSERT_EQ(Posted(owner), std::vector<int>{ECMD_PMP_ADD_MUSIC_FROM_ALL});
    PressStopOn(5, [&] { return wnd->mLibraryPlayListOperationDlgOpened; },
                [&] { wnd->HandleDialogWndEvent(EDlgWndClose, EIDSTOP, 0); });
    lib.RunMultipleOperation(ECMD_PMP_ADD_MUSIC_FROM_ALL);
    gStop.done = true;
    MGrafixProc::UpdateUILock();
    NU_Terminate_Task(&gStopTask);
    EXPECT_EQ(NU_Delete_Task(&gStopTask), NU_SUCCESS);
    EXPECT_TRUE(PlayerDataManager().IsExistPlaylist(true, u"User category 2"));
    EXPECT_EQ(Column("SELECT f.FileName FROM MusicPlaylist p JOIN MusicPlaylistName n USING(PLID) JOIN MusicFiles f "
                     "USING(FileID) WHERE n.ListName = 'User category 2' ORDER BY p.PLorder"),
              "abc");
    EXPECT_EQ(LastDialog(), "Cancel");
    EXPECT_TRUE(wnd->IsHidden());
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT count(*) FROM MusicPlaylist\""), "3\n");
}

// The visibility or skip mark each file takes, as "name=value" over the files in list order.
std::string Flags(const char* aColumn) {
  std::string out;
  for (const auto& row : tablestest::Sql(std::string("SELECT FileName, ") + aColumn + " FROM MusicFiles ORDER BY FileName")) {
    out += row[0].substr(0, 1) + row[1];
  }
  return out;
}

// The visibility notices the modem side heard: the file's first letter (the card: "/") and its
// new state.
std::string VisibilityNotices() {
  std::string out;
  for (const modem::Message& m : testsupport::TheModemLink().Sent()) {
    if (m.main != IPC_SEND_CMD_FILE || m.sub != IPC_SEND_SUB_CMD_CHANGE_BT_CP_FILE) continue;
    std::u16string path;
    for (size_t i = 1; i + 2 < m.payload.size(); i += 2) {
      const char16_t c = static_cast<char16_t>(m.payload[i] | m.payload[i + 1] << 8);
      if (c == 0) break;
      path += c;
    }
    const size_t slash = path.rfind(u'/');
    out += slash + 1 < path.size() ? static_cast<char>(path[slash + 1]) : '/';
    out += static_cast<char>('0' + m.payload.back());
  }
  return out;
}

// Marks in select mode become each file's visibility or skip mark; the card's files share one
// visibility, set by the first of them in the list; the modem side hears of each change once,
// with its own state.
TEST_F(BatchTest, MarkedFilesTakeTheirMarksAndEachChangeIsToldOnce) {
  struct Case {
    const char* name;
    INT32 command;
    const char* column;
    const char* marks;  // over a b c (phone) and x y (card), in list order
    const char* flags;
    const char* notices;
    UINT8 card;
  };
  const Case kCases[] = {
      {"visibility", ECMD_PMP_BT_VISIBILITY_MULTIPLE, "BTVisible", "01010", "a0b1c0x0y0", "a0b1/1", 1},
      {"skip marks leave visibility alone", ECMD_PMP_DO_NOT_PLAY_MULTIPLE, "DoNotPlay", "10101", "a1b0c1x0y1", "", 1},
  };
  RunWithDialogs([&](Owner& owner, CLibraryWndPMP& lib) {
    MakeSongs(u"/c/V/", "abc");
    AddSongs({{"x", u"x.mp3", u"/b/V/"}, {"y", u"y.mp3", u"/b/V/"}});
    PlayerDataManager().SetFileBTVisibleMusic(Id(u"/c/V/", 'a'), 1);
    ASSERT_EQ(gSetting.SetBTVisibleForMMC(0), 0);
    lib.InitLibrary(0);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Focus(lib, 0);
      testsupport::TheModemLink().Clear();
      lib.ProcessCmd(0, -1, nullptr, nullptr, c.command);
      ASSERT_NE(lib.mSelectListBox, nullptr);
      ASSERT_EQ(lib.mSelectListBox->GetListBoxItemCount(), 6u);
      if (c.command == ECMD_PMP_BT_VISIBILITY_MULTIPLE) {
        // Checking one card file asks, and a yes checks every card file.
        lib.mSelectListBox->SetFocus(4);
        const CListBoxItem* x = lib.mSelectListBox->GetListBoxItem(4);
        lib.DoListBoxKeyClicked(EListBoxItemChecked, 4, -1, x->mListBoxItemText, x->mListBoxAdditionalText, 0,
                                static_cast<INT32>(x->mListBoxItemID));
        EXPECT_EQ(LastDialog(), "Bluetooth visibility of all memory\ncard data will be enabled.\nContinue?");
        lib.HandleDialogWndEvent(EDlgWndClose, EIDYES, lib.mDialogID);
        EXPECT_TRUE(lib.mSelectListBox->IsItemChecked(4));
        EXPECT_TRUE(lib.mSelectListBox->IsItemChecked(5));
        EXPECT_FALSE(lib.mSelectListBox->IsItemChecked(2)) << "a phone file keeps its mark";
      }
      for (UINT32 row = 1; row < 6; ++row) lib.mSelectListBox->SelectItemFront(row, c.marks[row - 1] == '1');
      EXPECT_FALSE(lib.HandleDlgEventForSeletMode());
      const std::vector<int> posted = Posted(owner);
      ASSERT_EQ(posted, std::vector<int>{c.command});
      lib.RunMultipleOperation(static_cast<UINT8>(posted[0]));
      EXPECT_EQ(Flags(c.column), c.flags);
      EXPECT_EQ(VisibilityNotices(), c.notices);
      UINT8 card = 9;
      gSetting.GetBTVisibleForMMC(&card);
      EXPECT_EQ(card, c.card);
      EXPECT_EQ(LastDialog(), "Done");
      EXPECT_FALSE(lib.mSelectMode);
      gDialogManager->DeleteAllAppDialog();
    }
  });
}

// "Removing..." of every file of a playlist and "Waiting..." of every file made visible stop
// after the file on which their Stop key was seen, and say "Cancel".
TEST_F(BatchTest, RemovingAllAndMakingAllVisibleStopOnTheirStopKey) {
  struct Case {
    const char* name;
    INT32 command;
    const char* question;
    const char* listLeft;
    const char* visible;
  };
  const Case kCases[] = {
      // From the last file back: e, then d, on whose pause Stop comes.
      {"remove all", ECMD_PMP_REMOVE_ALL, "Remove all?", "abc", "a0b0c0d0e0"},
      {"visibility on all", ECMD_PMP_BT_VISIBILITY_ALL, "Bluetooth visibility on all ?", "abcde", "a1b1c0d0e0"},
  };
  RunWithDialogs([&](Owner&, CLibraryWndPMP&) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      tablestest::Sql("DELETE FROM MusicFiles");
      tablestest::Sql("DELETE FROM MusicPlaylist");
      tablestest::Sql("DELETE FROM MusicPlaylistName");
      const std::u16string folder = c.command == ECMD_PMP_REMOVE_ALL ? u"/c/R/" : u"/c/W/";
      MakeSongs(folder, "abcde");
      PlayerDataManager().CreateCategory(u"Trip");
      for (char f : std::string("abcde")) PlayerDataManager().AddToPlaylist(Id(folder, f), u"Trip");
      std::unique_ptr<CLibraryWndPMP> made(new CLibraryWndPMP(nullptr, nullptr, mMainTContainer));
      CLibraryWndPMP& lib = *made;
      ASSERT_NO_FATAL_FAILURE(OpenPlaylistTab(lib));
      testsupport::TheModemLink().Clear();
      lib.ProcessCmd(0, -1, nullptr, nullptr, c.command);
      EXPECT_EQ(LastDialog(), c.question);
      PressStopOn(2, [&] { return lib.mLibraryMultipleListOperationDlgOpened; },
                  [&] { lib.HandleDialogWndEvent(EDlgWndClose, EIDSTOP, lib.mProgressDlgID); });
      lib.HandleDialogWndEvent(EDlgWndClose, EIDYES, 0);
      gStop.done = true;
      MGrafixProc::UpdateUILock();
      NU_Terminate_Task(&gStopTask);
      EXPECT_EQ(NU_Delete_Task(&gStopTask), NU_SUCCESS);
      EXPECT_EQ(Column("SELECT f.FileName FROM MusicPlaylist p JOIN MusicFiles f USING(FileID) ORDER BY f.FileName"),
                c.listLeft);
      EXPECT_EQ(Flags("BTVisible"), c.visible);
      EXPECT_EQ(LastDialog(), "Cancel");
      EXPECT_FALSE(lib.mLibraryMultipleListOperationStop);
      gDialogManager->DeleteAllAppDialog();
    }
  });
}

// The playlist popup of one file: which playlists it offers, or the question or warning when
// there is none to offer; a chosen playlist takes the playing file and the player hears the
// operation is over.
TEST_F(BatchTest, OneFileGoesIntoAPlaylistChosenFromThePopup) {
  struct Case {
    const char* name;
    std::vector<const char16_t*> lists;  // besides "Trip", which the player plays from
    bool favourite;                      // "Add to Favourites", else "Add to other list"
    bool fromFavourites;                 // the files of another playlist are to be added
    std::vector<std::string> rows;       // the popup's rows, or none
    const char* dialog;                  // the question or warning instead, or ""
  };
  const Case kCases[] = {
      {"other lists without .pla ones", {u"Old.pla", u"Road"}, false, false, {"Road"}, ""},
      {"favourites offer the playing list too", {u"Old.pla"}, true, false, {"Trip"}, ""},
      {"no other list: make one?", {u"Old.pla"}, false, false, {},
       "There are no playlists.\nCreate new playlist\nand add music to it?"},
      {"no other list to add from", {u"Old.pla"}, false, true, {}, "There are no other playlist."},
  };
  RunWithDialogs([&](Owner& owner, CLibraryWndPMP&) {
    MakeSongs(u"/c/P/", "ab");
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      tablestest::Sql("DELETE FROM MusicPlaylist");
      tablestest::Sql("DELETE FROM MusicPlaylistName");
      PlayerDataManager().CreateCategory(u"Trip");
      for (const char16_t* l : c.lists) PlayerDataManager().CreateCategory(l);
      std::unique_ptr<CLibraryWndPMP> made(new CLibraryWndPMP(&owner, &owner, mMainTContainer));
      CLibraryWndPMP& lib = *made;
      ASSERT_EQ(lib.CreateLibraryWnd(EAppMusicPlayer), 0);
      Playing(owner, lib, u"/c/P/", 'b', u"Trip");
      owner.reports.clear();
      int size = 0;
      PlayerDataManager().GetPlaylist(&size);
      lib.mPopupOpenedByMain = true;
      lib.OpenAddToPopupWnd(c.favourite, size, c.fromFavourites);
      Names rows;
      for (UINT32 i = 0; lib.mPopupListBox != nullptr && i < lib.mPopupListBox->GetListBoxItemCount(); ++i) {
        rows.push_back(Narrow(S(lib.mPopupListBox->GetItemText(i))));
      }
      EXPECT_EQ(rows, c.rows);
      EXPECT_EQ(lib.mCategorySelectPopupOpened, !c.rows.empty());
      if (c.rows.empty()) {
        EXPECT_EQ(LastDialog(), c.dialog);
        gDialogManager->DeleteAllAppDialog();
        continue;
      }
      // The first row is chosen: the playing file goes there.
      lib.HandlePopupWndEvent(EPopupSavedAndClosed, 0, lib.mPopupListBox->GetItemText(0));
      EXPECT_EQ(LastDialog(), "Added");
      EXPECT_EQ(Column("SELECT f.FileName FROM MusicPlaylist p JOIN MusicPlaylistName n USING(PLID) JOIN MusicFiles "
                       "f USING(FileID) WHERE n.ListName = '" + c.rows[0] + "'"),
                "b");
      ASSERT_EQ(owner.reports.size(), 1u);
      EXPECT_EQ(owner.reports[0].event, ELibraryWndOpFinished);
      EXPECT_FALSE(lib.mCategorySelectPopupOpened);
      gDialogManager->DeleteAllAppDialog();
    }
  });
}

// Removing the playing file is refused only from the list it plays from; the details of a card
// file show the card's one visibility.
TEST_F(BatchTest, ThePlayingFileStaysInItsListAndDetailsShowTheCardsVisibility) {
  RunWithDialogs([&](Owner& owner, CLibraryWndPMP& lib) {
    MakeSongs(u"/c/Q/", "ab");
    for (const char16_t* l : {u"Trip", u"Road"}) {
      PlayerDataManager().CreateCategory(l);
      PlayerDataManager().AddToPlaylist(Id(u"/c/Q/", 'b'), l);
    }
    Playing(owner, lib, u"/c/Q/", 'b', u"Trip");
    lib.InitLibrary(0);
    struct Case {
      UINT32 row;  // of the playlists, after the two built-in lists
      const char* text;
    };
    for (const Case& c : {Case{2, "Unable to remove now"}, Case{3, "Remove?"}}) {
      SCOPED_TRACE(c.text);
      lib.TabChanged(1, false);
      Focus(lib, c.row);
      lib.ProcessCmd(static_cast<INT32>(c.row), -1, nullptr, nullptr, ECMD_PMP_OPEN_PLAYLIST);
      Focus(lib, 0);
      lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_REMOVE_SELECTED);
      EXPECT_EQ(LastDialog(), c.text);
      if (c.row == 2) lib.DoGoBack();
    }
    lib.HandleDialogWndEvent(EDlgWndClose, EIDYES, 0);
    EXPECT_EQ(LastDialog(), "Removed");
    EXPECT_EQ(Column("SELECT n.ListName FROM MusicPlaylist p JOIN MusicPlaylistName n USING(PLID)"), "T");
    lib.DoGoBack();

    AddSongs({{"Z", u"z.mp3", u"/b/Q/"}});
    ASSERT_EQ(gSetting.SetBTVisibleForMMC(1), 0);
    lib.TabChanged(0, false);
    lib.RefreshLibrary(FALSE);
    Focus(lib, 2);  // a, b, z by name
    lib.ProcessCmd(2, -1, nullptr, nullptr, ECMD_PMP_DETAILS);
    CDetailWnd* detail = lib.GetDetailWnd();
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(detail->IsHidden());
    // Rows: name, title, size, format, duration, created, date, time, location and the path.
    CListBox* rows = detail->mDetailListBox;
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetListBoxItemCount(), 10u);
    EXPECT_EQ(Narrow(reinterpret_cast<const char16_t*>(rows->GetItemText(0))), "z.mp3");
    EXPECT_EQ(Narrow(reinterpret_cast<const char16_t*>(rows->GetItemText(9))), "Memory card/Q/z.mp3");
    EXPECT_NE(rows->GetListBoxItem(0)->mListBoxItemType & EListBTVisibility, 0u)
        << "the card's setting, not the file's";
  });
}

// Marked files of a playlist go into another one chosen from a popup, or, with no other
// playlist, into a new one after a yes.
TEST_F(BatchTest, MarkedFilesGoIntoAnotherOrANewPlaylist) {
  struct Case {
    const char* name;
    bool road;             // a second playlist exists
    const char* target;    // where the marked files end up
  };
  const Case kCases[] = {{"chosen from the popup", true, "Road"}, {"a new one", false, "User category"}};
  RunWithDialogs([&](Owner& owner, CLibraryWndPMP&) {
    MakeSongs(u"/c/O/", "abc");
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      tablestest::Sql("DELETE FROM MusicPlaylist");
      tablestest::Sql("DELETE FROM MusicPlaylistName");
      PlayerDataManager().CreateCategory(u"Trip");
      for (char f : std::string("abc")) PlayerDataManager().AddToPlaylist(Id(u"/c/O/", f), u"Trip");
      if (c.road) PlayerDataManager().CreateCategory(u"Road");
      std::unique_ptr<CLibraryWndPMP> made(new CLibraryWndPMP(&owner, &owner, mMainTContainer));
      CLibraryWndPMP& lib = *made;
      ASSERT_NO_FATAL_FAILURE(OpenPlaylistTab(lib));
      lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_ADD_OTHER_LIST_MULTIPLE);
      ASSERT_NE(lib.mSelectListBox, nullptr);
      ASSERT_EQ(lib.mSelectListBox->GetListBoxItemCount(), 4u);
      for (UINT32 row = 1; row < 4; ++row) lib.mSelectListBox->SelectItemFront(row, row != 2);
      EXPECT_FALSE(lib.HandleDlgEventForSeletMode());
      const std::vector<int> posted = Posted(owner);
      ASSERT_EQ(posted, std::vector<int>{ECMD_PMP_ADD_OTHER_LIST_MULTIPLE});
      lib.RunMultipleOperation(static_cast<UINT8>(posted[0]));
      if (c.road) {
        ASSERT_NE(lib.mPopupListBox, nullptr);
        ASSERT_EQ(lib.mPopupListBox->GetListBoxItemCount(), 1u) << "every playlist but this one";
        lib.HandlePopupWndEvent(EPopupSavedAndClosed, 0, lib.mPopupListBox->GetItemText(0));
      } else {
        EXPECT_EQ(LastDialog(), "There are no playlists.\nCreate new playlist\nand add music to it?");
        lib.HandleDialogWndEvent(EDlgWndClose, EIDYES, 0);
      }
      EXPECT_EQ(Column(std::string("SELECT f.FileName FROM MusicPlaylist p JOIN MusicPlaylistName n USING(PLID) ") +
                       "JOIN MusicFiles f USING(FileID) WHERE n.ListName = '" + c.target + "' ORDER BY p.PLorder"),
                "ac");
      EXPECT_EQ(LastDialog(), "Added");
      EXPECT_FALSE(lib.mSelectMode);
      gDialogManager->DeleteAllAppDialog();
    }
  });
}

// On a playlist's files folded under its row, select mode marks that row's files.
TEST_F(BatchTest, AFoldedPlaylistsFilesAreMarkedUnderItsRow) {
  RunWithDialogs([&](Owner& owner, CLibraryWndPMP& lib) {
    MakeSongs(u"/c/F/", "abc");
    PlayerDataManager().CreateCategory(u"Trip");
    for (char f : std::string("ab")) PlayerDataManager().AddToPlaylist(Id(u"/c/F/", f), u"Trip");
    lib.InitLibrary(0);
    lib.TabChanged(1, false);
    Focus(lib, 2);
    CListBoxItem* row = lib.CurrentListBox()->GetListBoxItem(2);
    ASSERT_TRUE((row->mListBoxItemType & ESubListBox) != 0 && row->mListBoxSubItem.mSubListBox != nullptr);
    lib.SetLibraryStatus(ETabFavouritesUserCategoryFile);
    lib.ProcessCmd(2, 0, nullptr, nullptr, ECMD_PMP_DO_NOT_PLAY_MULTIPLE);
    ASSERT_EQ(lib.mSelectListBox, row->mListBoxSubItem.mSubListBox);
    ASSERT_EQ(lib.mSelectListBox->GetListBoxItemCount(), 3u) << "the All row and the playlist's two files";
    lib.mSelectListBox->SelectItemFront(2, true);
    EXPECT_FALSE(lib.HandleDlgEventForSeletMode());
    const std::vector<int> posted = Posted(owner);
    ASSERT_EQ(posted, std::vector<int>{ECMD_PMP_DO_NOT_PLAY_MULTIPLE});
    lib.RunMultipleOperation(static_cast<UINT8>(posted[0]));
    EXPECT_EQ(Flags("DoNotPlay"), "a0b1c0");
    EXPECT_EQ(lib.CurrentListBox()->GetListBoxInfo().mDrawingType, ENormalLibrary);
  });
}

}  // namespace
