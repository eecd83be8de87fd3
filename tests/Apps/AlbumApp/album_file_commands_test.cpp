// The album's file commands as the option menus reach them: the library's focused file, the
// folder lists and the default folder, lock and Bluetooth visibility (the card's phone-wide
// question), the caller picture and the set-as free-space rule, delete all one file per timer
// expiry with its options, Cancel and closing notice, and the viewer's delete and remove.

#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/Common/inc/command_proc.h"
#include "QNV5/API/qnv5.h"
#include "album_board.h"
#include "gtest/gtest.h"

namespace album_test {
namespace {

struct Shown {
  std::string text;
  DialogType type;
};

class AlbumFileCommandsTest : public AlbumBoard {
 protected:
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
  static constexpr const char16_t* kFiles[] = {u"/c/D/f1.jpg", u"/c/D/f2.jpg", u"/c/D/wall.jpg", u"/c/D/lock.jpg",
                                               u"/c/D/f5.jpg"};
  void Prepare(TestAlbum& aAlbum) {
    ASSERT_EQ(qnv5_mkdir(u"/c/D", 0), 0);
    for (const char16_t* f : kFiles) Write(f);
    // Newest first in the grid: the order of kFiles.
    AddRows({{"f1.jpg", "/c/D/", 1, 20260105},
             {"f2.jpg", "/c/D/", 1, 20260104},
             {"wall.jpg", "/c/D/", 1, 20260103},
             {"lock.jpg", "/c/D/", 1, 20260102, 0, 1},
             {"f5.jpg", "/c/D/", 1, 20260101}});
    ASSERT_EQ(aAlbum.mAlbumModel->SetLastWallPaperPathName(U(u"/c/D/wall.jpg")), 0);
    ASSERT_EQ(OpenLibrary(aAlbum)->GetNumberOfItems(), 5u);
  }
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

}  // namespace
}  // namespace album_test
