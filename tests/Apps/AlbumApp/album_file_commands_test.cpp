// The album's file commands as the option menus reach them: the library's focused file, the
// folder lists and the default folder, lock and Bluetooth visibility (the card's phone-wide
// question), the caller picture and the set-as free-space rule, delete all one file per timer
// expiry with its options, Cancel and closing notice, and the viewer's delete and remove.

#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "Apps/AppMgr/inc/menu_overlay.h"
#include "UIFramework/inc/command_proc.h"
#include "QNV5/API/qnv5.h"
#include "album_board.h"
#include "base/ipc_categories.h"
#include "support/guarded_bytes.h"
#include "support/mutate.h"
#include "tests/support/tv_set.h"
#include "gtest/gtest.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace album_test {
namespace {

struct Shown {
  std::string text;
  DialogType type;
};

class AlbumFileCommandsTest : public AlbumBoard {
 protected:
  // Five pictures in /c/D/, newest first in the grid in this order: one is the wallpaper, one
  // is locked.
  static constexpr const char16_t* kFiveFiles[] = {u"/c/D/f1.jpg", u"/c/D/f2.jpg", u"/c/D/wall.jpg",
                                                   u"/c/D/lock.jpg", u"/c/D/f5.jpg"};
  static void PrepareFiveFiles(TestAlbum& aAlbum) {
    ASSERT_EQ(qnv5_mkdir(u"/c/D", 0), 0);
    for (const char16_t* f : kFiveFiles) Write(f);
    AddRows({{"f1.jpg", "/c/D/", 1, 20260105},
             {"f2.jpg", "/c/D/", 1, 20260104},
             {"wall.jpg", "/c/D/", 1, 20260103},
             {"lock.jpg", "/c/D/", 1, 20260102, 0, 1},
             {"f5.jpg", "/c/D/", 1, 20260101}});
    ASSERT_EQ(aAlbum.mAlbumModel->SetLastWallPaperPathName(U(u"/c/D/wall.jpg")), 0);
    ASSERT_EQ(OpenLibrary(aAlbum)->GetNumberOfItems(), 5u);
  }
  static std::vector<Shown> Open() {
    std::vector<Shown> out;
    if (gDialogManager == nullptr) return out;
    CNode* n = gDialogManager->mAppDlgNodeMgr.GetFirstNode();
    for (bool more = n != nullptr; more; more = gDialogManager->mAppDlgNodeMgr.GetNextNode(n)) {
      const auto& dlg = static_cast<CDlgNode*>(n->mInstance)->AppDlg->mDlgStruct;
      out.push_back({N(S(dlg.mDlgText)), static_cast<DialogType>(dlg.DialogType)});
    }
    return out;
  }
  static std::string Last() {
    const auto open = Open();
    return open.empty() ? std::string() : open.back().text;
  }
  static void Write(const std::u16string& aPath, const std::string& aBytes = "JPEG") {
    const t_int32 fd = qnv5_open(reinterpret_cast<const t_char*>(aPath.c_str()), O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    qnv5_write(fd, aBytes.data(), static_cast<t_uint32>(aBytes.size()));
    qnv5_close(fd);
  }
  static bool Exists(const std::u16string& aPath) {
    const t_int32 fd = qnv5_open(reinterpret_cast<const t_char*>(aPath.c_str()), O_RDONLY);
    if (fd < 0) return false;
    qnv5_close(fd);
    return true;
  }
  // The paths the delete notices named, in order.
  static std::vector<std::string> DeleteNotices() {
    std::vector<std::string> out;
    for (const auto& m : testsupport::TheModemLink().Sent()) {
      if (m.main != 4 || m.sub != 23) continue;
      std::string path;
      for (size_t i = 1; i + 1 < m.payload.size() && m.payload[i] != 0; i += 2) path += static_cast<char>(m.payload[i]);
      out.push_back(path);
    }
    return out;
  }
  static std::vector<std::string> PopupRows(CListBox* aList) {
    std::vector<std::string> out;
    for (UINT32 i = 0; aList != nullptr && i < aList->GetListBoxItemCount(); ++i) {
      out.push_back(N(S(aList->GetItemText(i))));
    }
    return out;
  }
};

TEST_F(AlbumFileCommandsTest, TheLibrarysCommandsActOnTheFocusedFile) {
  RunAlbum([&] {
    ASSERT_EQ(qnv5_mkdir(u"/c/P", 0), 0);
    Write(u"/c/P/new.jpg");
    Write(u"/c/P/old.jpg");
    AddRows({{"new.jpg", "/c/P/", 1, 20260102}, {"old.jpg", "/c/P/", 1, 20260101}});
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    ASSERT_NE(album.mAlbumCommand, nullptr);
    ASSERT_EQ(library->GetNumberOfItems(), 2u);
    library->SetFocus(1);
    auto& link = testsupport::TheModemLink();
    link.Clear();
    // Lock: storage, row, grid mark and the modem side, for the focused file only.
    album.HandleCommand(ECMD_ALBUM_LOCK);
    EXPECT_EQ(album.mAlbumModel->GetFileLock(u"/c/P/old.jpg"), 1);
    EXPECT_EQ(album.mAlbumModel->GetFileLock(u"/c/P/new.jpg"), 0);
    EXPECT_TRUE(library->GridItem(1)->mFrontLockChecked);
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(link.Sent()[0].sub, 26);
    EXPECT_EQ(Last(), "File lock");
    // Deleting it now is refused.
    album.HandleCommand(ECMD_ALBUM_DELETE_SELECTED);
    EXPECT_EQ(Last(), "Locked content can not be deleted.\nPlease unlock");
    // Send via Bluetooth names the focused file.
    link.Clear();
    album.HandleCommand(ECMD_ALBUM_SEND_VIA_BT);
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(link.Sent()[0].sub, 8);
    EXPECT_EQ(link.Sent()[0].payload[0], 7);
    // Details open over the library and take its keys until closed.
    album.HandleCommand(ECMD_ALBUM_DTAILE);
    ASSERT_NE(album.mAlbumCommand->mDetailWnd, nullptr);
    EXPECT_FALSE(album.mAlbumCommand->IsHidden());
    EXPECT_EQ(N(S(album.mAlbumCommand->mDetailWnd->mDetailListBox->GetItemText(0))), "old.jpg");
    // The embedded album's delete menu offers the three ways.
    album.HandleCommand(ECMD_CAMERA_ALBUM_DELETE);
    EXPECT_EQ(PopupRows(album.mAlbumCommand->mEmbeddedDeletePopupListBox),
              (std::vector<std::string>{"Selected", "Multiple", "All"}));
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT FileName, Locked FROM VNIFiles ORDER BY FileName\""),
            "new.jpg|0\nold.jpg|1\n");
  EXPECT_NE(qnv5test::run("MTOOLS_SKIP_CHECK=1 mattrib -i '" + card_path_ + "' ::/P/old.jpg").find("R"),
            std::string::npos);
}

TEST_F(AlbumFileCommandsTest, FolderListsAndTheDefaultFolder) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/c/", 1, 20260102}, {"b.jpg", "/c/", 1, 20260101}});
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    CAlbumCommand* command = album.mAlbumCommand;
    CAlbumModel& model = *album.mAlbumModel;
    // No folder: the question; Yes makes "User category" holding the focused file.
    album.HandleCommand(ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED);
    EXPECT_EQ(Last(), "There are no list.\nCreate new list\nand add item to it?");
    command->HandleDialogWndEvent(EDlgWndClose, EIDYES, command->mNoListQuestionID);
    EXPECT_EQ(Last(), "Added");
    EXPECT_EQ(Paths(model.GetSelectFileList(U(u"User category"), ECMD_ALBUM_LIST_BY_NAME)),
              (std::vector<std::string>{"/c/a.jpg"}));
    // One folder only: adding to another list asks again, and the next name is numbered.
    album.HandleCommand(ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED);
    EXPECT_EQ(Last(), "There are no list.\nCreate new list\nand add item to it?");
    ASSERT_TRUE(model.CreateFolder(U(u"Trips")));
    ASSERT_TRUE(model.CreateFolder(U(u"Pets")));
    std::vector<std::string> folders;
    for (const auto& f : model.GetFolderList()) folders.push_back(N(f.mFolderName));
    // The lists: every folder for 75; "All" first for 189.
    album.HandleCommand(ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED);
    EXPECT_EQ(PopupRows(command->mPopupListBox), folders);
    EXPECT_EQ(N(command->mPopupTitle), "Favourites");
    // Choosing a row adds the focused file to it.
    library->SetFocus(1);
    command->HandlePopupWndEvent(EPopupSavedAndClosed, 1, const_cast<UNICHAR*>(U(u"Trips")));
    EXPECT_EQ(Last(), "Added");
    EXPECT_EQ(Paths(model.GetSelectFileList(U(u"Trips"), ECMD_ALBUM_LIST_BY_NAME)),
              (std::vector<std::string>{"/c/b.jpg"}));
    album.HandleCommand(ECMD_ALBUM_ADD_ITEMS_FROM_ALL);
    std::vector<std::string> withAll{"All"};
    withAll.insert(withAll.end(), folders.begin(), folders.end());
    EXPECT_EQ(PopupRows(command->mPopupListBox), withAll);
    EXPECT_EQ(N(command->mPopupTitle), "Add Items from");
  });
}

TEST_F(AlbumFileCommandsTest, RemovingFromTheOpenFolderKeepsTheFiles) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/c/", 1, 20260103}, {"b.jpg", "/c/", 1, 20260102}, {"c.jpg", "/c/", 1, 20260101}});
    TestAlbum album;
    CAlbumModel& model = *album.mAlbumModel;
    ASSERT_TRUE(model.CreateFolder(U(u"Trips")));
    for (const char16_t* f : {u"/c/a.jpg", u"/c/b.jpg", u"/c/c.jpg"}) ASSERT_EQ(model.AddToFavourite(U(u"Trips"), f), 0);
    CAlbumLibraryWnd* library = OpenLibrary(album);
    CAlbumCommand* command = album.mAlbumCommand;
    library->TabChanged(EAlbumFavouritesTab, true);
    library->OpenFavouritesSubList();
    ASSERT_EQ(library->GetNumberOfItems(), 3u);
    // Another list leaves the open folder out: with only this one, the no-list question.
    album.HandleCommand(ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED);
    EXPECT_EQ(Last(), "There are no list.\nCreate new list\nand add item to it?");
    // One: the focused file leaves the folder and its grid.
    album.HandleCommand(ECMD_ALBUM_REMOVE_SELECTED);
    EXPECT_EQ(Last(), "Remove?");
    command->HandleDialogWndEvent(EDlgWndClose, EIDYES, command->mRemoveQuestionID);
    EXPECT_EQ(Last(), "Removed");
    EXPECT_EQ(library->GetNumberOfItems(), 2u);
    EXPECT_EQ(Paths(model.GetSelectFileList(U(u"Trips"), ECMD_ALBUM_LIST_BY_NAME)),
              (std::vector<std::string>{"/c/b.jpg", "/c/c.jpg"}));
    // All: the folder empties, and the message's closing reloads the library.
    album.HandleCommand(ECMD_ALBUM_REMOVE_ALL);
    EXPECT_EQ(Last(), "Remove all?");
    command->HandleDialogWndEvent(EDlgWndClose, EIDYES, command->mRemoveQuestionID);
    EXPECT_EQ(Last(), "Removed");
    EXPECT_TRUE(model.GetSelectFileList(U(u"Trips"), ECMD_ALBUM_LIST_BY_NAME).empty());
    command->HandleDialogWndEvent(EDlgWndAutoClose, 0, 0);
    EXPECT_FALSE(command->mRemovedDialogOn);
    EXPECT_EQ(library->GetNumberOfItems(), 0u);
    EXPECT_EQ(model.GetAllFileListCount(ECMD_ALBUM_LIST_BY_DATE), 3u) << "the files stay in the album";
  });
}

TEST_F(AlbumFileCommandsTest, VisibilityPerFileAndCardWide) {
  RunAlbum([&] {
    gTflashStatus = 1;
    AddRows({{"p.jpg", "/c/", 1, 20260102}, {"m.jpg", "/b/", 1, 20260101}});
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    CAlbumCommand* command = album.mAlbumCommand;
    auto& link = testsupport::TheModemLink();
    ASSERT_EQ(library->GetNumberOfItems(), 2u);
    // A phone file turns over on its own: row, mark, request, message.
    link.Clear();
    album.HandleCommand(ECMD_ALBUM_BT_VISIBILITY_SELECTED);
    EXPECT_EQ(album.mAlbumModel->GetFileBTVisible(u"/c/p.jpg"), 1);
    EXPECT_TRUE(library->GridItem(0)->mFrontBTChecked);
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(link.Sent()[0].sub, 25);
    EXPECT_EQ(link.Sent()[0].payload.back(), 1);
    EXPECT_EQ(Last(), "Bluetooth visibility enabled");
    // A card file asks the card-wide question; No changes nothing.
    library->SetFocus(1);
    link.Clear();
    album.HandleCommand(ECMD_ALBUM_BT_VISIBILITY_SELECTED);
    EXPECT_EQ(Last(), "Bluetooth visibility of all memory\ncard data will be enabled.\nContinue?");
    command->HandleDialogWndEvent(EDlgWndClose, EIDNO, command->mMMCBTConfirmDlgID);
    EXPECT_EQ(CAlbumCommand::GetBTVisibilityMMC(), 0);
    EXPECT_TRUE(link.Sent().empty());
    // Yes: the phone-wide setting, one request for "/b/", and the library reloads when the
    // message closes.
    album.HandleCommand(ECMD_ALBUM_BT_VISIBILITY_SELECTED);
    command->HandleDialogWndEvent(EDlgWndClose, EIDYES, command->mMMCBTConfirmDlgID);
    EXPECT_EQ(CAlbumCommand::GetBTVisibilityMMC(), 1);
    EXPECT_EQ(Last(), "Bluetooth visibility enabled");
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(link.Sent()[0].sub, 25);
    EXPECT_NE(command->mReturnAlbumLibraryWnd, 0);
    command->HandleDialogWndEvent(EDlgWndAutoClose, 0, command->mReturnAlbumLibraryWnd);
    EXPECT_EQ(command->mReturnAlbumLibraryWnd, 0);
    EXPECT_EQ(album.mAlbumModel->GetFileBTVisible(u"/b/m.jpg"), 0) << "the card file keeps no state of its own";
    // A file kept on the modem side: only the request, and the record follows.
    TagDetail record;
    record.Locked = 1;
    link.Clear();
    EXPECT_TRUE(command->IPCLock(ECMD_ALBUM_LOCK, u"brew/shared/x.jpg", CP_FILE_IPC_TO_AP_PLAY, &record));
    EXPECT_EQ(record.Locked, 0);
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(link.Sent()[0].sub, 26);
    EXPECT_EQ(link.Sent()[0].payload.back(), 0);
    EXPECT_EQ(Last(), "File unlock");
  });
}

TEST_F(AlbumFileCommandsTest, SetAsRefusesWhatCannotBeHandedOver) {
  RunAlbum([&] {
    Write(u"/c/notapicture.jpg", std::string(300, 'x'));
    Write(u"/c/p.jpg", std::string(300, 'x'));
    AddRows({{"notapicture.jpg", "/c/", 1, 20260101}, {"p.jpg", "/c/", 1, 20260102}});
    TestAlbum album;
    OpenLibrary(album);
    CAlbumCommand* command = album.mAlbumCommand;
    auto& link = testsupport::TheModemLink();
    link.Clear();
    // A caller picture that makes no JPEG: "Fail", and the modem side is pointed at nothing.
    EXPECT_FALSE(command->SetAsCallerImage(ECMD_ALBUM_SET_AS_CALLER_IMAGE, u"/c/notapicture.jpg", 0));
    EXPECT_EQ(Last(), "Fail");
    EXPECT_TRUE(link.Sent().empty());
    EXPECT_EQ(album.mAlbumModel->GetFileCallerImage(u"/c/notapicture.jpg"), 0);
    // Too little room on the phone for size + 20 bytes (this board has no phone drive):
    // "Memory full", nothing sent or marked.
    EXPECT_FALSE(command->_SetAs(ECMD_ALBUM_SET_AS_WALLPAPER, u"/c/p.jpg", false));
    EXPECT_EQ(Last(), "Memory full");
    EXPECT_TRUE(link.Sent().empty());
    EXPECT_EQ(album.mAlbumModel->GetFileWallpaper(u"/c/p.jpg"), 0);
  });
}

// Delete all over five files: one is the wallpaper, one is locked.
class DeleteAllTest : public AlbumFileCommandsTest {
 protected:
  static constexpr const auto& kFiles = kFiveFiles;
  static void Prepare(TestAlbum& aAlbum) { PrepareFiveFiles(aAlbum); }
  // Through the options popup (aLocked: "Locked items" left ticked) and the question.
  static void Start(TestAlbum& aAlbum, bool aLocked) {
    CAlbumCommand* command = aAlbum.mAlbumCommand;
    aAlbum.HandleCommand(ECMD_ALBUM_DELETE_ALL);
    ASSERT_NE(command->mPopupListBox, nullptr);
    EXPECT_EQ(PopupRows(command->mPopupListBox), (std::vector<std::string>{"Locked items"}));
    UINT8 mask[4] = {static_cast<UINT8>(aLocked ? 1 : 0)};
    command->HandlePopupWndEvent(EPopupSavedAndClosed, -1, mask);
    EXPECT_EQ(Last(), "Delete all?");
    command->HandleDialogWndEvent(EDlgWndClose, EIDYES, command->mDeleteAllQuestionDialogBoxID);
  }
  static int Left() {
    int n = 0;
    for (const char16_t* f : kFiles) n += Exists(f) ? 1 : 0;
    return n;
  }
};

TEST_F(DeleteAllTest, OneFilePerExpiryLockedKeptAndTheWallpaperNamed) {
  RunAlbum([&] {
    TestAlbum album;
    Prepare(album);
    CAlbumCommand* command = album.mAlbumCommand;
    testsupport::TheModemLink().Clear();
    Start(album, false);
    // "Deleting..." waits, with its Cancel key, until the run removes it.
    ASSERT_FALSE(Open().empty());
    EXPECT_EQ(Open().back().text, "Deleting...");
    EXPECT_EQ(Open().back().type, EDlgWaiting);
    EXPECT_TRUE(command->IsNowDeleting());
    const int kLeftAfter[] = {4, 3, 2, 2, 1};  // the locked file (fourth) stays
    for (int step = 0; step < 5; ++step) {
      SCOPED_TRACE(step);
      EXPECT_TRUE(command->IsActive()) << "the timer is armed for the next file";
      command->TimerExpirationRoutineA(0);
      EXPECT_EQ(Left(), kLeftAfter[step]);
    }
    EXPECT_FALSE(command->IsNowDeleting());
    EXPECT_EQ(Last(), "Deleted");
    for (const auto& d : Open()) EXPECT_NE(d.text, "Deleting...");
    // The wallpaper when met, and the closing notice names it again.
    EXPECT_EQ(DeleteNotices(), (std::vector<std::string>{"/c/D/wall.jpg", "/c/D/wall.jpg"}));
    // Closing "Deleted" reloads the library: only the locked file.
    command->HandleDialogWndEvent(EDlgWndAutoClose, 0, command->mDeleteAllSuccessDialogBoxID);
    EXPECT_EQ(album.mAlbumLibraryWnd->GetNumberOfItems(), 1u);
    EXPECT_EQ(S(album.mAlbumLibraryWnd->GetImagePath(0)), u"/c/D/lock.jpg");
    // An expiry after the end does nothing.
    command->TimerExpirationRoutineA(0);
    EXPECT_EQ(Left(), 1);
  });
  EXPECT_EQ(DriveFolder("/D"), (std::vector<std::string>{"lock.jpg"}));
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT FileName FROM VNIFiles\""), "lock.jpg\n");
  EXPECT_EQ(qnv5test::run("fsck.fat -n '" + card_path_ + "' >/dev/null 2>&1; echo $?"), "0\n");
}

TEST_F(DeleteAllTest, CancelKeepsTheRestAndTheNoticeNamesAFileDeleted) {
  RunAlbum([&] {
    TestAlbum album;
    Prepare(album);
    CAlbumCommand* command = album.mAlbumCommand;
    testsupport::TheModemLink().Clear();
    Start(album, true);
    const INT32 deleting = command->mDeletingDialogBoxID;
    command->TimerExpirationRoutineA(0);
    command->TimerExpirationRoutineA(0);
    command->HandleDialogWndEvent(EDlgWndClose, EIDCANCEL, deleting);
    EXPECT_FALSE(command->IsNowDeleting());
    EXPECT_EQ(Last(), "Cancel");
    for (const auto& d : Open()) EXPECT_NE(d.text, "Deleting...");
    // The closing notice names the last file deleted, not whatever the grid's first item is.
    EXPECT_EQ(DeleteNotices(), (std::vector<std::string>{"/c/D/f2.jpg"}));
    // A late expiry deletes nothing more.
    command->TimerExpirationRoutineA(0);
    EXPECT_EQ(Left(), 3);
    command->HandleDialogWndEvent(EDlgWndAutoClose, 0, command->mDeleteAllCancelDialogBoxID);
    EXPECT_EQ(album.mAlbumLibraryWnd->GetNumberOfItems(), 3u);
  });
  EXPECT_EQ(DriveFolder("/D"), (std::vector<std::string>{"f5.jpg", "lock.jpg", "wall.jpg"}));
}

TEST_F(DeleteAllTest, ARunThatDeletesNothingNamesNothingAndASystemDialogRefreshesAtOnce) {
  RunAlbum([&] {
    ASSERT_EQ(qnv5_mkdir(u"/c/L", 0), 0);
    Write(u"/c/L/x.jpg");
    AddRows({{"x.jpg", "/c/L/", 1, 20260101, 0, 1}});
    TestAlbum album;
    ASSERT_EQ(OpenLibrary(album)->GetNumberOfItems(), 1u);
    CAlbumCommand* command = album.mAlbumCommand;
    testsupport::TheModemLink().Clear();
    Start(album, false);
    gSysDlgOpened = 1;
    command->TimerExpirationRoutineA(0);
    gSysDlgOpened = 0;
    EXPECT_TRUE(Exists(u"/c/L/x.jpg"));
    EXPECT_TRUE(DeleteNotices().empty());
    // Finished at once: nothing waits on the "Deleted" dialog's closing.
    EXPECT_FALSE(command->mDeletedDialogOn);
    EXPECT_EQ(album.mAlbumLibraryWnd->GetNumberOfItems(), 1u);
  });
}

TEST_F(AlbumFileCommandsTest, TheEmbeddedDeleteMenuWithNoFiles) {
  RunAlbum([&] {
    TestAlbum album;
    OpenLibrary(album);
    album.HandleCommand(ECMD_CAMERA_ALBUM_DELETE);
    EXPECT_EQ(Last(), "No files selected");
    EXPECT_EQ(album.mAlbumCommand->mEmbeddedDeletePopupWnd, nullptr);
  });
}

TEST_F(AlbumFileCommandsTest, TheViewerLocksThePictureItShowsAfterBrowsing) {
  RunAlbum([&] {
    ASSERT_EQ(qnv5_mkdir(u"/c/W", 0), 0);
    for (const char16_t* f : {u"/c/W/w1.jpg", u"/c/W/w2.jpg"}) Write(f);
    AddRows({{"w1.jpg", "/c/W/", 1, 20260102}, {"w2.jpg", "/c/W/", 1, 20260101}});
    TestAlbum album;
    OpenLibrary(album);
    album.mAlbumModel->SetItemIndex(0);
    album.OpenIVWindow(u"/c/W/w1.jpg");
    album.mAlbumIVWnd->Browse(CAlbumIVWnd::ENext);
    ASSERT_EQ(album.mAlbumIVWnd->mImagePath, u"/c/W/w2.jpg");
    testsupport::TheModemLink().Clear();
    album.HandleCommand(ECMD_ALBUM_LOCK);
    EXPECT_EQ(album.mAlbumModel->GetFileLock(u"/c/W/w2.jpg"), 1);
    EXPECT_EQ(album.mAlbumModel->GetFileLock(u"/c/W/w1.jpg"), 0);
    ASSERT_EQ(testsupport::TheModemLink().Sent().size(), 1u);
    EXPECT_EQ(testsupport::TheModemLink().Sent()[0].sub, 26);
    // Locked, it is not deleted from the viewer either.
    album.HandleCommand(ECMD_ALBUM_DELETE_SELECTED);
    EXPECT_EQ(Last(), "Locked content can not be deleted.\nPlease unlock");
    EXPECT_TRUE(Exists(u"/c/W/w2.jpg"));
  });
  EXPECT_NE(qnv5test::run("MTOOLS_SKIP_CHECK=1 mattrib -i '" + card_path_ + "' ::/W/w2.jpg").find("R"),
            std::string::npos);
}

TEST_F(AlbumFileCommandsTest, TheViewerShowsThePictureThatFollowedADeletionAndEndsOnTheLast) {
  RunAlbum([&] {
    ASSERT_EQ(qnv5_mkdir(u"/c/V", 0), 0);
    for (const char16_t* f : {u"/c/V/v1.jpg", u"/c/V/v2.jpg", u"/c/V/v3.jpg"}) Write(f);
    AddRows({{"v1.jpg", "/c/V/", 1, 20260103}, {"v2.jpg", "/c/V/", 1, 20260102}, {"v3.jpg", "/c/V/", 1, 20260101}});
    TestAlbum album;
    OpenLibrary(album);
    album.mAlbumModel->SetItemIndex(1);
    album.OpenIVWindow(u"/c/V/v2.jpg");
    testsupport::TheModemLink().Clear();
    // Each deletion: the question, Yes, "Deleted", and its closing shows what followed.
    const struct {
      std::u16string deleted;
      std::u16string next;  // empty: back in the library
    } kSteps[] = {{u"/c/V/v2.jpg", u"/c/V/v3.jpg"}, {u"/c/V/v3.jpg", u"/c/V/v1.jpg"}, {u"/c/V/v1.jpg", u""}};
    for (const auto& step : kSteps) {
      SCOPED_TRACE(N(step.deleted));
      CAlbumIVWnd* viewer = album.mAlbumIVWnd;
      ASSERT_NE(viewer, nullptr);
      ASSERT_EQ(viewer->mImagePath, step.deleted);
      album.HandleCommand(ECMD_ALBUM_DELETE_SELECTED);
      EXPECT_EQ(Last(), "Delete?");
      viewer->HandleDialogWndEvent(EDlgWndClose, EIDYES, viewer->mFileQuestionID);
      EXPECT_EQ(Last(), "Deleted");
      EXPECT_FALSE(Exists(step.deleted));
      viewer->HandleDialogWndEvent(EDlgWndAutoClose, 0, 0);
      if (step.next.empty()) {
        EXPECT_EQ(album.mAlbumIVWnd, nullptr);
        EXPECT_EQ(album.State(), EAlbumLibraryActivated);
      } else {
        ASSERT_NE(album.mAlbumIVWnd, nullptr);
        EXPECT_EQ(album.mAlbumIVWnd->mImagePath, step.next);
      }
    }
    EXPECT_EQ(DeleteNotices(), (std::vector<std::string>{"/c/V/v2.jpg", "/c/V/v3.jpg", "/c/V/v1.jpg"}));
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT COUNT(*) FROM VNIFiles\""), "0\n");
}


// The selection pop-up over the library: ticks in its grid or group list, then one operation.
class AlbumPopupTest : public AlbumFileCommandsTest {
 protected:
  // No album task runs here to make the thumbnails: the generators are stopped, as if done.
  static void Settle(CAlbumPopup* aPopup) {
    auto stop = [](CGrid* aGrid) {
      if (aGrid != nullptr && aGrid->mThumbnailGenerator != nullptr) aGrid->mThumbnailGenerator->StopCreateThumbnail();
    };
    stop(aPopup->GetGrid());
    for (UINT32 r = 0; aPopup->mMultipleListBox != nullptr && r < aPopup->mMultipleListBox->GetListBoxItemCount(); ++r) {
      CListBoxItem* row = aPopup->mMultipleListBox->GetListBoxItem(r);
      if (row->mListBoxItemType & ESubGrid) stop(row->mListBoxSubItem.mSubGrid);
    }
  }
  static void Key(TestAlbum& aAlbum, INT16 aButton) {
    rsEvent e{};
    e.eventType = tkeyClick;
    e.eventButtons = aButton;
    aAlbum.mAlbumCommand->GrafixWndProc(aAlbum.mWindow, &e, 0);
  }
  // The grid's items after the "All" item, as path and tick.
  static std::vector<std::string> Ticks(CGrid* aGrid) {
    std::vector<std::string> out;
    for (UINT32 i = 0; aGrid != nullptr && i < aGrid->GetNumberOfItems(); ++i) {
      const CGridItem* item = aGrid->GetModel()->GetGridItem(static_cast<INT32>(i));
      out.push_back((item->mIsAllImage ? std::string("All") : N(S(item->mImagePath))) +
                    (item->mFrontChecked ? "+" : "-"));
    }
    return out;
  }
  static void Untick(CGrid* aGrid, const std::u16string& aPath) {
    for (UINT32 i = 0; i < aGrid->GetNumberOfItems(); ++i) {
      CGridItem* item = aGrid->GetModel()->GetGridItem(static_cast<INT32>(i));
      if (S(item->mImagePath) == aPath) item->mFrontChecked = !item->mFrontChecked;
    }
  }
  // The visibility notices: path and state.
  static std::vector<std::string> VisibilityNotices() {
    std::vector<std::string> out;
    for (const auto& m : testsupport::TheModemLink().Sent()) {
      if (m.main != 4 || m.sub != 25) continue;
      std::string path;
      for (size_t i = 1; i + 1 < m.payload.size() && m.payload[i] != 0; i += 2) path += static_cast<char>(m.payload[i]);
      out.push_back(path + "=" + std::to_string(m.payload.back()));
    }
    return out;
  }
  static CAlbumPopup* Popup(TestAlbum& aAlbum) { return aAlbum.mAlbumCommand->mAlbumPopup; }
  // A JPEG made by ImageMagick.
  static std::string HostJpeg(int aWidth, int aHeight) {
    const std::string path = "/tmp/album_popup_" + std::to_string(getpid()) + ".jpg";
    qnv5test::run("convert -size " + std::to_string(aWidth) + "x" + std::to_string(aHeight) +
                  " gradient:red-blue '" + path + "'");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
  }
};

TEST_F(AlbumPopupTest, EachCommandOpensItsModeAndView) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/c/", 1, 20260301, 1}, {"b.mp4", "/c/", 0, 20260201}, {"c.jpg", "/c/", 1, 20260101}});
    TestAlbum album;
    ASSERT_TRUE(album.mAlbumModel->CreateFolder(U(u"Empty")));
    OpenLibrary(album);
    const struct {
      UNSIGNED command;
      AlbumPopupMode mode;
      const char* title;
      std::vector<std::string> ticks;  // empty: the group list
    } kCases[] = {
        {ECMD_ALBUM_DELETE_MULTIPLE, EDeleteMultiple, "Delete multiple", {"All+", "/c/a.jpg+", "/c/b.mp4+", "/c/c.jpg+"}},
        {ECMD_ALBUM_ADD_TO_FAVORITES_MULTIPLE, EAddMultiple, "Add to Favourites",
         {"All-", "/c/a.jpg-", "/c/b.mp4-", "/c/c.jpg-"}},
        // Visibility starts from each file's state.
        {ECMD_ALBUM_BT_VISIBILITY_MULTIPLE, EBTVisibility, "Bluetooth visibility",
         {"All-", "/c/a.jpg+", "/c/b.mp4-", "/c/c.jpg-"}},
        {ECMD_ALBUM_DELETE_BY_DATE, EDeleteByDate, "Delete by date", {}},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.title);
      album.HandleCommand(c.command);
      CAlbumPopup* popup = Popup(album);
      ASSERT_NE(popup, nullptr);
      EXPECT_EQ(popup->Mode(), c.mode);
      EXPECT_FALSE(popup->IsHidden());
      EXPECT_FALSE(album.mAlbumCommand->IsHidden()) << "the album's keys go to the pop-up";
      EXPECT_EQ(N(S(popup->mTitleText)), c.title);
      if (c.ticks.empty()) {
        ASSERT_NE(popup->mMultipleListBox, nullptr);
        // One row per month, newest first; each opens into the month's files.
        ASSERT_EQ(popup->mMultipleListBox->GetListBoxItemCount(), 3u);
        for (UINT32 r = 0; r < 3; ++r) {
          CListBoxItem* row = popup->mMultipleListBox->GetListBoxItem(r);
          ASSERT_NE(row->mListBoxItemType & ESubGrid, 0u);
          EXPECT_EQ(row->mListBoxSubItem.mSubGrid->GetNumberOfItems(), 1u);
        }
      } else {
        EXPECT_EQ(Ticks(popup->GetGrid()), c.ticks);
        const CGridItem* clip = popup->GetGrid()->GetModel()->GetGridItem(2);
        EXPECT_NE(clip->mGridItemType & EVideoIndicator, 0u);
        EXPECT_EQ((clip->mGridItemType & EMultipleBTVisibility) != 0, c.mode == EBTVisibility);
      }
      // No key while a thumbnail is made.
      if (popup->GetGrid() != nullptr && popup->GetGrid()->mThumbnailGenerator != nullptr) {
        popup->GetGrid()->mThumbnailGenerator->mTGState = ETGDecoding;
        Key(album, EKEYRIGHT);
        EXPECT_FALSE(popup->IsHidden());
      }
      // The right key closes it and leaves the library as it was.
      Settle(popup);
      Key(album, EKEYRIGHT);
      EXPECT_TRUE(popup->IsHidden());
      EXPECT_TRUE(album.mAlbumCommand->IsHidden());
      EXPECT_EQ(album.mAlbumLibraryWnd->GetNumberOfItems(), 3u);
    }
    // An empty folder gets neither the "All" item nor files.
    CAlbumPopup folder(album.mAlbumLibraryWnd, album.mAlbumModel, album.mAlbumLibraryWnd, &album, nullptr, nullptr);
    folder.InitPopup(U(u"Empty"));
    folder.OpenPopup(ERemoveMultiple, u"Remove multiple", ECmdDeleteBackCheck);
    EXPECT_EQ(folder.GetGrid()->GetNumberOfItems(), 0u);
    folder.HidePopup();
  });
}

TEST_F(AlbumPopupTest, GroupRowsAreLabelledByWhereTheFolderIs) {
  const struct {
    std::u16string path;
    std::string label;
  } kCases[] = {{u"/a/Images/", "PMP/Images/"},
                {u"/b/DCIM/", "memory card/DCIM/"},
                {u"brew/mm/Img/", "phone/Img/"},
                {u"/c/x/", "/c/x/"}};
  for (const auto& c : kCases) EXPECT_EQ(N(CAlbumPopup::FolderLabel(c.path)), c.label);
}

// Five files; the third is the wallpaper, the fourth locked.
class PopupDeleteTest : public AlbumPopupTest {
 protected:
  static constexpr const auto& kFiles = kFiveFiles;
  static void Prepare(TestAlbum& aAlbum) { PrepareFiveFiles(aAlbum); }
  // Opens the pop-up, leaves ticked only aTicked, and answers the options and the question.
  static void Start(TestAlbum& aAlbum, const std::vector<std::u16string>& aTicked, bool aLocked) {
    aAlbum.HandleCommand(ECMD_ALBUM_DELETE_MULTIPLE);
    CAlbumPopup* popup = Popup(aAlbum);
    for (const char16_t* f : kFiles) {
      if (std::find(aTicked.begin(), aTicked.end(), f) == aTicked.end()) Untick(popup->GetGrid(), f);
    }
    Settle(popup);
    Key(aAlbum, EKEYLEFT);
    ASSERT_NE(popup->mPopupListBox, nullptr);
    EXPECT_EQ(PopupRows(popup->mPopupListBox), (std::vector<std::string>{"Locked items"}));
    UINT8 mask[4] = {static_cast<UINT8>(aLocked ? 1 : 0)};
    popup->HandlePopupWndEvent(EPopupSavedAndClosed, -1, mask);
    EXPECT_EQ(Last(), "Delete?");
    popup->HandleDialogWndEvent(EDlgWndClose, EIDYES, popup->mQuestionDialogID);
  }
  static int Left() {
    int n = 0;
    for (const char16_t* f : kFiles) n += Exists(f) ? 1 : 0;
    return n;
  }
};

TEST_F(PopupDeleteTest, OneTickedFilePerExpiryLockedKeptAndTheWallpaperNamed) {
  RunAlbum([&] {
    TestAlbum album;
    Prepare(album);
    testsupport::TheModemLink().Clear();
    Start(album, {u"/c/D/f2.jpg", u"/c/D/wall.jpg", u"/c/D/lock.jpg"}, false);
    CAlbumPopup* popup = Popup(album);
    EXPECT_EQ(Open().back().text, "Deleting...");
    EXPECT_EQ(Open().back().type, EDlgWaiting);
    const int kLeftAfter[] = {4, 3, 3};
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE(step);
      EXPECT_TRUE(popup->IsActive());
      popup->TimerExpirationRoutineA(0);
      EXPECT_EQ(Left(), kLeftAfter[step]);
    }
    EXPECT_FALSE(popup->IsNowDeleting());
    EXPECT_EQ(Last(), "Deleted");
    for (const auto& d : Open()) EXPECT_NE(d.text, "Deleting...");
    EXPECT_EQ(DeleteNotices(), (std::vector<std::string>{"/c/D/wall.jpg", "/c/D/wall.jpg"}));
    // The closing reloads the library.
    popup->HandleDialogWndEvent(EDlgWndAutoClose, 0, popup->mDeleteMultipleSuccessDialogBoxID);
    EXPECT_TRUE(popup->IsHidden());
    EXPECT_EQ(album.mAlbumLibraryWnd->GetNumberOfItems(), 3u);
  });
  EXPECT_EQ(DriveFolder("/D"), (std::vector<std::string>{"f1.jpg", "f5.jpg", "lock.jpg"}));
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT FileName FROM VNIFiles ORDER BY FileName\""),
            "f1.jpg\nf5.jpg\nlock.jpg\n");
  EXPECT_EQ(qnv5test::run("fsck.fat -n '" + card_path_ + "' >/dev/null 2>&1; echo $?"), "0\n");
}

TEST_F(PopupDeleteTest, CancelBetweenStepsAndARunThatDeletesNothing) {
  RunAlbum([&] {
    TestAlbum album;
    Prepare(album);
    testsupport::TheModemLink().Clear();
    Start(album, {u"/c/D/f1.jpg", u"/c/D/f2.jpg", u"/c/D/f5.jpg"}, true);
    CAlbumPopup* popup = Popup(album);
    popup->TimerExpirationRoutineA(0);
    popup->HandleDialogWndEvent(EDlgWndClose, EIDCANCEL, popup->mDeletingDialogBoxID);
    EXPECT_EQ(Last(), "Cancel");
    popup->TimerExpirationRoutineA(0);
    EXPECT_EQ(Left(), 4);
    EXPECT_EQ(DeleteNotices(), (std::vector<std::string>{"/c/D/f1.jpg"}));
    popup->HandleDialogWndEvent(EDlgWndAutoClose, 0, popup->mDeleteMultipleCancelDialogBoxID);
    EXPECT_TRUE(popup->IsHidden());
    // Only the locked file ticked, locked items left out: nothing goes, and it says so.
    testsupport::TheModemLink().Clear();
    Start(album, {u"/c/D/lock.jpg"}, false);
    popup = Popup(album);
    popup->TimerExpirationRoutineA(0);
    EXPECT_EQ(Last(), "Fail");
    EXPECT_TRUE(DeleteNotices().empty());
    EXPECT_TRUE(Exists(u"/c/D/lock.jpg"));
  });
}

TEST_F(PopupDeleteTest, AGroupDeleteTakesWholeTickedGroups) {
  RunAlbum([&] {
    TestAlbum album;
    Prepare(album);
    album.HandleCommand(ECMD_ALBUM_DELETE_BY_DATE);
    CAlbumPopup* popup = Popup(album);
    ASSERT_NE(popup->mMultipleListBox, nullptr);
    // Nothing ticked: only the notice, no options.
    Settle(popup);
    Key(album, EKEYLEFT);
    EXPECT_EQ(Last(), "No files selected");
    EXPECT_EQ(popup->mPopupWnd, nullptr);
    // All five are of one month: the one row takes them, the locked one too when asked.
    ASSERT_EQ(popup->mMultipleListBox->GetListBoxItemCount(), 1u);
    popup->mMultipleListBox->SelectItemFront(0, true);
    Key(album, EKEYLEFT);
    UINT8 mask[4] = {1};
    popup->HandlePopupWndEvent(EPopupSavedAndClosed, -1, mask);
    popup->HandleDialogWndEvent(EDlgWndClose, EIDYES, popup->mQuestionDialogID);
    EXPECT_EQ(Left(), 0);
    EXPECT_EQ(Last(), "Deleted");
    popup->HandleDialogWndEvent(EDlgWndAutoClose, 0, popup->mDeleteMultipleSuccessDialogBoxID);
    EXPECT_FALSE(mIsNowDeletingProcessBy);
    EXPECT_EQ(album.mAlbumLibraryWnd->GetNumberOfItems(), 0u);
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT COUNT(*) FROM VNIFiles\""), "0\n");
}

TEST_F(AlbumPopupTest, AddingToFoldersAndRemovingFromOne) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/c/", 1, 20260103}, {"b.jpg", "/c/", 1, 20260102}, {"c.jpg", "/c/", 1, 20260101}});
    TestAlbum album;
    CAlbumModel& model = *album.mAlbumModel;
    OpenLibrary(album);
    // No folder yet: the question, and Yes makes "User category" with the ticked files.
    album.HandleCommand(ECMD_ALBUM_ADD_TO_FAVORITES_MULTIPLE);
    CAlbumPopup* popup = Popup(album);
    Untick(popup->GetGrid(), u"/c/a.jpg");
    Untick(popup->GetGrid(), u"/c/c.jpg");
    Settle(popup);
    Key(album, EKEYLEFT);
    EXPECT_EQ(Last(), "There are no list.\nCreate new list\nand add item to it?");
    popup->HandleDialogWndEvent(EDlgWndClose, EIDYES, popup->mQuestionDialogID);
    EXPECT_TRUE(popup->IsHidden());
    EXPECT_EQ(Paths(model.GetSelectFileList(U(u"User category"), ECMD_ALBUM_LIST_BY_NAME)),
              (std::vector<std::string>{"/c/a.jpg", "/c/c.jpg"}));
    // With "User category 2" there too, the next default name is "User category 3".
    ASSERT_TRUE(model.CreateFolder(U(u"User category 2")));
    EXPECT_EQ(N(CAlbumCommand::DefaultFolderName(&model)), "User category 3");
    // Four more folders: the choice shows four rows a page, all six names.
    for (const char16_t* f : {u"F1", u"F2", u"F3", u"F4"}) ASSERT_TRUE(model.CreateFolder(U(f)));
    album.HandleCommand(ECMD_ALBUM_ADD_TO_FAVORITES_MULTIPLE);
    popup = Popup(album);
    Untick(popup->GetGrid(), u"/c/b.jpg");
    Settle(popup);
    Key(album, EKEYLEFT);
    ASSERT_NE(popup->mPopupListBox, nullptr);
    EXPECT_EQ(popup->mPopupListBox->GetListBoxItemCount(), 6u);
    EXPECT_EQ(popup->mPopupListBox->GetNumberOfItemsPerPage(), 4u);
    EXPECT_EQ(popup->mPopupListBox->GetListBoxRect().mHeight, 88);
    popup->HandlePopupWndEvent(EPopupSavedAndClosed, 2, const_cast<char16_t*>(u"F1"));
    EXPECT_EQ(Last(), "Added");
    EXPECT_EQ(Paths(model.GetSelectFileList(U(u"F1"), ECMD_ALBUM_LIST_BY_NAME)),
              (std::vector<std::string>{"/c/b.jpg"}));
    popup->HandleDialogWndEvent(EDlgWndAutoClose, 0, 0);
    EXPECT_TRUE(popup->IsHidden());
    // From the open folder: remove the ticked ones; the files stay in the album.
    CAlbumPopup remove(album.mAlbumLibraryWnd, &model, album.mAlbumLibraryWnd, &album, nullptr, nullptr);
    remove.InitPopup(U(u"User category"));
    remove.OpenPopup(ERemoveMultiple, u"Remove multiple", ECmdDeleteBackCheck);
    EXPECT_EQ(Ticks(remove.GetGrid()), (std::vector<std::string>{"All-", "/c/a.jpg-", "/c/c.jpg-"}));
    remove.OpenRemoveDialog();
    EXPECT_EQ(Last(), "No files selected");
    Untick(remove.GetGrid(), u"/c/c.jpg");
    remove.OpenRemoveDialog();
    EXPECT_EQ(Last(), "Remove?");
    remove.HandleDialogWndEvent(EDlgWndClose, EIDYES, remove.mQuestionDialogID);
    EXPECT_EQ(Last(), "Removed");
    EXPECT_EQ(Paths(model.GetSelectFileList(U(u"User category"), ECMD_ALBUM_LIST_BY_NAME)),
              (std::vector<std::string>{"/c/a.jpg"}));
    EXPECT_EQ(model.GetAllFileListCount(ECMD_ALBUM_LIST_BY_DATE), 3u);
    // To another list: the open folder is not offered.
    CAlbumPopup other(album.mAlbumLibraryWnd, &model, album.mAlbumLibraryWnd, &album, nullptr, nullptr);
    other.InitPopup(U(u"User category"));
    other.mOpenFolder = u"User category";
    other.OpenPopup(EAddToOtherList, u"Add to other list", ECmdAddBackCheck);
    other.OpenAddPopup();
    ASSERT_NE(other.mPopupListBox, nullptr);
    EXPECT_EQ(PopupRows(other.mPopupListBox).size(), 5u);
    for (const auto& row : PopupRows(other.mPopupListBox)) EXPECT_NE(row, "User category");
  });
}

TEST_F(AlbumPopupTest, VisibilityWritesEachChangedFileAndTheCardOnce) {
  RunAlbum([&] {
    gTflashStatus = 1;
    AddRows({{"p.jpg", "/c/", 1, 20260104, 1},
             {"q.jpg", "/c/", 1, 20260103},
             {"m.jpg", "/b/", 1, 20260102},
             {"n.jpg", "/b/", 1, 20260101}});
    TestAlbum album;
    OpenLibrary(album);
    auto& link = testsupport::TheModemLink();
    album.HandleCommand(ECMD_ALBUM_BT_VISIBILITY_MULTIPLE);
    CAlbumPopup* popup = Popup(album);
    CGrid* grid = popup->GetGrid();
    Settle(popup);
    link.Clear();
    Key(album, EKEYLEFT);
    EXPECT_EQ(Last(), "No files changed");
    EXPECT_TRUE(link.Sent().empty());
    // A card file asks the card-wide question; No leaves the ticks, Yes ticks every card file.
    popup->SelectCheckBoxForViewByDefault(3, false);
    EXPECT_EQ(Last(), "Bluetooth visibility of all memory\ncard data will be enabled.\nContinue?");
    popup->HandleDialogWndEvent(EDlgWndClose, EIDNO, popup->mQuestionDialogID);
    EXPECT_EQ(Ticks(grid), (std::vector<std::string>{"All-", "/c/p.jpg+", "/c/q.jpg-", "/b/m.jpg-", "/b/n.jpg-"}));
    popup->SelectCheckBoxForViewByDefault(3, false);
    popup->HandleDialogWndEvent(EDlgWndClose, EIDYES, popup->mQuestionDialogID);
    EXPECT_EQ(Ticks(grid), (std::vector<std::string>{"All-", "/c/p.jpg+", "/c/q.jpg-", "/b/m.jpg+", "/b/n.jpg+"}));
    // Two phone files changed: one notice each with its own state, and one for the card.
    Untick(grid, u"/c/p.jpg");
    Untick(grid, u"/c/q.jpg");
    Key(album, EKEYLEFT);
    EXPECT_EQ(Last(), "Saved");
    EXPECT_EQ(VisibilityNotices(), (std::vector<std::string>{"/c/p.jpg=0", "/c/q.jpg=1", "/b/=1"}));
    EXPECT_EQ(album.mAlbumModel->GetFileBTVisible(u"/c/p.jpg"), 0);
    EXPECT_EQ(album.mAlbumModel->GetFileBTVisible(u"/c/q.jpg"), 1);
    EXPECT_EQ(CAlbumCommand::GetBTVisibilityMMC(), 1);
    popup->HandleDialogWndEvent(EDlgWndAutoClose, 0, 0);
    EXPECT_TRUE(popup->IsHidden());
  });
}

// Decoding a real picture needs the DSP, which this board has not: the preview of one is shown
// by the whole-system run. Here, what cannot be made a wallpaper.
TEST_F(AlbumPopupTest, TheWallpaperPreviewRefusesABrokenPictureAndAsksForACardOne) {
  RunAlbum([&] {
    Write(u"/c/bad.jpg", "not a picture");
    TestAlbum album;
    OpenLibrary(album);
    auto& link = testsupport::TheModemLink();
    link.Clear();
    album.mAlbumCommand->SetAsWallpaper(u"/c/bad.jpg", 0);
    CAlbumPopup* popup = Popup(album);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(N(S(popup->mTitleText)), "Preview");
    // The 144 x 100 sign, centred.
    EXPECT_TRUE(popup->IsBrokenImage());
    EXPECT_EQ(popup->PreviewImage()->imWidth, 144);
    ASSERT_NE(popup->mImageControl, nullptr);
    EXPECT_EQ(popup->mImageControl->cRect.Xmin, 88);
    EXPECT_EQ(popup->mImageControl->cRect.Ymin, 70);
    // Accepting it writes and sends nothing; the album hears of the failure.
    Key(album, EKEYLEFT);
    EXPECT_TRUE(popup->IsHidden());
    EXPECT_TRUE(link.Sent().empty());
    EXPECT_FALSE(Exists(u"/a/bad.jpg"));
    bool failed = false;
    UNSIGNED message[64] = {};
    UNSIGNED size = 0;
    while (NU_Receive_From_Queue(album.GetAppQueue()->GetHandle(), message, 64, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      failed = failed || (message[0] == ECMD_MAIN_ALBUM_UIEVENT && message[1] == ECMD_ALBUM_SETAS_WALLPAPER_FAIL);
    }
    EXPECT_TRUE(failed);
    // A card picture (taken as decoded) asks before anything is copied.
    album.mAlbumCommand->SetAsWallpaper(u"/b/x.jpg", 0);
    Popup(album)->mIsBrokenImg = false;
    Key(album, EKEYLEFT);
    EXPECT_EQ(Last(), "Copy to phone and set as Wallpaper?");
    EXPECT_FALSE(Popup(album)->IsHidden());
  });
}


// The modem side's requests, as the album's queue hands them over.
std::vector<UINT8> Utf16(const std::u16string& aText, bool aTerminated = true) {
  std::vector<UINT8> out;
  for (char16_t c : aText) {
    out.push_back(static_cast<UINT8>(c));
    out.push_back(static_cast<UINT8>(c >> 8));
  }
  if (aTerminated) out.insert(out.end(), {0, 0});
  return out;
}

TEST(AlbumModemDate, SixValuesPackAsAFatDateAndTime) {
  const struct {
    const char* name;
    UINT16 v[6];
    UINT32 packed;
  } kCases[] = {
      {"an ordinary date", {2008, 3, 15, 10, 20, 31}, 0x386F528F},
      {"a year before 1980 is clamped", {1975, 1, 1, 0, 0, 0}, 0x00210000},
      {"a year past the date's room is clamped", {2200, 12, 31, 23, 59, 58}, 0xFF9FBF7D},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    UINT8 bytes[12];
    for (int i = 0; i < 6; ++i) {
      bytes[2 * i] = static_cast<UINT8>(c.v[i]);
      bytes[2 * i + 1] = static_cast<UINT8>(c.v[i] >> 8);
    }
    EXPECT_EQ(CAlbumWnd::PackModemDate(bytes), c.packed);
  }
}

// The display chip is on the bus: a TV cable report reaches the real TV output.
class AlbumModemTest : public AlbumFileCommandsTest {
 protected:
  void SetUp() override {
    AlbumFileCommandsTest::SetUp();
    tv.Attach();
  }
  void TearDown() override {
    AlbumFileCommandsTest::TearDown();
    tv.Detach();
  }
  testsupport::TvSet tv;
  static std::vector<std::vector<UINT8>> Answers(UINT32 aMain, UINT8 aSub) {
    std::vector<std::vector<UINT8>> out;
    for (const auto& m : testsupport::TheModemLink().Sent()) {
      if (m.main == aMain && m.sub == aSub) out.push_back(m.payload);
    }
    return out;
  }
};

TEST_F(AlbumModemTest, FolderNamesTypedOnTheModemSide) {
  RunAlbum([&] {
    TestAlbum album;
    OpenLibrary(album);
    ASSERT_TRUE(album.mAlbumModel->CreateFolder(U(u"Trips")));
    auto& link = testsupport::TheModemLink();
    link.Clear();
    auto check = [&](const std::vector<UINT8>& aPayload) {
      std::vector<UINT8> m = aPayload;
      album.AlbumCommandProc(IPC_CMD_FILE, IPC_SUB_CMD_CP_DUPLICATION_CHECK, m.data(), UINT(m.size()));
    };
    // Taken, then free; an unterminated name is not answered at all.
    check(Utf16(u"Trips"));
    check(Utf16(u"Road"));
    check(Utf16(u"Road", false));
    EXPECT_EQ(Answers(4, 30), (std::vector<std::vector<UINT8>>{{0}, {1}}));
    // The typed name makes the folder; one too long for its buffer is cut to 127 characters.
    album.mCommand = ECMD_ALBUM_FAVOURITES_FOLDER_CREATE;
    std::vector<UINT8> road = Utf16(u"Road");
    album.AlbumCommandProc(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING, road.data(), UINT(road.size()));
    album.mCommand = ECMD_ALBUM_FAVOURITES_FOLDER_CREATE;
    std::vector<UINT8> longName = Utf16(std::u16string(300, u'n'));
    album.AlbumCommandProc(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING, longName.data(), UINT(longName.size()));
    UINT8 one = 0;
    album.AlbumCommandProc(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING, &one, 1);
    std::vector<std::string> names;
    for (const auto& f : album.mAlbumModel->GetFolderList()) names.push_back(N(f.mFolderName));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Road", "Trips", std::string(127, 'n')}));
  });
  EXPECT_NE(Sqlite3(JoinedDatabase(), "\"SELECT * FROM sqlite_master\"").size(), 0u);
}

TEST_F(AlbumModemTest, AMultipleDeleteEndingWhileThumbnailsAreMadeRefreshesAgainLater) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/c/", 1, 20260101}});
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    UINT8 start = 0, end = 1;
    album.AlbumCommandProc(IPC_CMD_FILE, IPC_SUB_CMD_MULTIPLE_DELETE, &start, 1);
    EXPECT_FALSE(album.mRefreshWindow);
    CGrid* grid = library->mAllGrid;
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->mThumbnailGenerator, nullptr);
    grid->mThumbnailGenerator->mTGState = ETGDecoding;
    album.AlbumCommandProc(IPC_CMD_FILE, IPC_SUB_CMD_MULTIPLE_DELETE, &end, 1);
    EXPECT_TRUE(album.mRefreshWindow) << "only this refresh is skipped";
    grid->mThumbnailGenerator->mTGState = ETGNotActive;
  });
}

TEST_F(AlbumModemTest, BluetoothTextsAreBoundedByTheBytesThatCame) {
  RunAlbum([&] {
    TestAlbum album;
    OpenLibrary(album);
    // A confirmation whose count runs past the payload shows only what came.
    std::vector<UINT8> confirm = {5, 200};
    const std::vector<UINT8> hi = Utf16(u"Hi", false);
    confirm.insert(confirm.end(), hi.begin(), hi.end());
    album.AlbumCommandProc(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_CONFIRM, confirm.data(), UINT(confirm.size()));
    EXPECT_EQ(Last(), "Hi");
    EXPECT_EQ(Open().back().type, EDlgQuestionTimelimit);
    std::vector<UINT8> none = {7, 0};
    album.AlbumCommandProc(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_CONFIRM, none.data(), UINT(none.size()));
    EXPECT_EQ(Last(), "Exchange data with device?");
    std::vector<UINT8> inform = {3};
    const std::vector<UINT8> ok = Utf16(u"OK!", false);
    inform.insert(inform.end(), ok.begin(), ok.end());
    album.AlbumCommandProc(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_INFORM_MSG, inform.data(), UINT(inform.size()));
    EXPECT_EQ(Last(), "OK!");
  });
}

// The modem side without room for the wallpaper: "Memory low", and once it has gone by itself
// or by a key "Switch screens", after which the next setting message ends the album.
TEST_F(AlbumModemTest, AMemoryLowAnswerSwitchesScreensOnceItHasGone) {
  RunAlbum([&] {
    TestAlbum album;
    OpenLibrary(album);
    const struct {
      const char* name;
      AlbumState state;
      DialogWndEvent event;
      bool switches;
    } kCases[] = {
        {"the wallpaper, closed by its time", EAlbumWallpaperImageOpened, EDlgWndAutoClose, true},
        {"the wallpaper, closed by a key", EAlbumWallpaperImageOpened, EDlgWndReceivedKeyEvent, true},
        {"a caller picture from the library", EAlbumLibraryActivated, EDlgWndAutoClose, false},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      album.SetState(c.state);
      album.mIsWallpaperImageSended = false;
      album.mDialogID = -1;
      UINT8 low = 0;
      album.AlbumCommandProc(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM, &low, 1);
      const INT32 id = album.mMemoryLowDlgBoxID;
      ASSERT_GT(id, 0);
      EXPECT_EQ(Last(), "Memory low");
      album.HandleDialogWndEvent(EDlgWndOpen, 0, id);
      EXPECT_EQ(album.mMemoryLowDlgBoxID, id) << "still shown";
      album.HandleDialogWndEvent(c.event, 0, id);
      EXPECT_EQ(album.mMemoryLowDlgBoxID, 0);
      EXPECT_EQ(album.mIsWallpaperImageSended, c.switches);
      EXPECT_EQ(album.mDialogID != -1, c.switches);
      if (album.mDialogID != -1) CAppInterface::RequestSysDlgDelete(album.mDialogID);
      if (gAppDlgOpencnt != 0) gDialogManager->DeleteAllAppDialog();
    }
    album.SetState(EAlbumLibraryActivated);
  });
}

// Damaged requests of every kind the album takes, each from bytes that end at a guard page.
TEST_F(AlbumModemTest, DamagedRequestsNeitherCrashNorHang) {
  const int rounds = testsupport::FuzzRounds(4000, 1000);
  RunAlbum([&] {
    testsupport::TvSet::StartInTask();
    AddRows({{"a.jpg", "/c/", 1, 20260101}});
    TestAlbum album;
    OpenLibrary(album);
    ASSERT_TRUE(album.mAlbumModel->CreateFolder(U(u"Trips")));
    testsupport::GuardedBytes guard(4096);
    testsupport::Rng rng{testsupport::FuzzSeed(20261215)};
    std::vector<UINT8> attribute = {0, 17};
    const std::vector<UINT8> path = Utf16(u"brew/shared/x.jpg");
    attribute.insert(attribute.end(), path.begin(), path.end());
    std::vector<UINT8> confirm = {3, 4};
    const std::vector<UINT8> text = Utf16(u"Pair", false);
    confirm.insert(confirm.end(), text.begin(), text.end());
    const struct {
      UINT32 main;
      UINT8 sub;
      std::vector<UINT8> seed;
    } kSeeds[] = {
        {IPC_CMD_FILE, IPC_SUB_CMD_CP_DUPLICATION_CHECK, Utf16(u"Trips")},
        {IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING, Utf16(u"Road")},
        {IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL, {0xD8, 7, 3, 0, 15, 0, 10, 0, 20, 0, 31, 0}},
        {IPC_CMD_FILE, IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE, attribute},
        {IPC_CMD_FILE, IPC_SUB_CMD_MULTIPLE_DELETE, {0}},
        {IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM, {0}},
        {IPC_CMD_FILE, IPC_SUB_CMD_FILE_READ_DONE, {}},
        {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_PAIRING, {4, 'P', 'h', 'o', 'n'}},
        {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_CONFIRM, confirm},
        {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_INFORM_MSG, confirm},
        {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, {17}},
        {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, {0, 16}},
    };
    const UINT32 folders = album.mAlbumModel->GetFolderCount();
    for (int i = 0; i < rounds; ++i) {
      const auto& s = kSeeds[rng.next() % std::size(kSeeds)];
      const std::vector<UINT8> m = s.seed.empty() ? std::vector<UINT8>() : testsupport::Mutate(s.seed, rng);
      UINT8* at = guard.Place(m.data(), m.size());
      album.AlbumCommandProc(s.main, s.sub, m.empty() ? nullptr : at, UINT(m.size()));
      if (album.mDialogID != -1) CAppInterface::RequestSysDlgDelete(album.mDialogID);
      album.mDialogID = -1;
      if (gAppDlgOpencnt != 0) gDialogManager->DeleteAllAppDialog();
      // The album's task reads its queue meanwhile: the thumbnail timer's tick of every
      // library refresh lands there, and unread they would fill it. This board cannot make
      // thumbnails, so the ticks are read and left unhandled; anything else is handled as the
      // task would.
      UNSIGNED queued[kCommandMessageWords] = {};
      UNSIGNED words = 0;
      while (NU_Receive_From_Queue(album.GetAppQueue()->GetHandle(), queued, kCommandMessageWords, &words,
                                   NU_NO_SUSPEND) == NU_SUCCESS) {
        ASSERT_GE(words, 2u);
        if (queued[0] != ECMD_MAIN_TIMER_EVENT) {
          album.CommandProc(queued[0], queued[1], words > 2 ? &queued[2] : nullptr, (words - 2) * 4);
        }
      }
    }
    EXPECT_EQ(static_cast<UINT32>(album.mAlbumModel->GetFolderCount()), folders);
  }, 100000 * sim::kSecond);
}
}  // namespace
}  // namespace album_test
