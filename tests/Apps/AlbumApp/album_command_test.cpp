// The album's file commands: the bytes of the send-via, print-via and set-as requests as the
// modem side receives them, the link's size limit, the default folder's names, and the detail
// window of an album row.

#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/Common/inc/DataManager.h"
#include "QNV5/API/qnv5.h"
#include "album_board.h"
#include "gtest/gtest.h"

namespace album_test {
namespace {

class AlbumCommandTest : public AlbumBoard {
 protected:
  static std::vector<std::string> Dialogs() {
    std::vector<std::string> out;
    if (gDialogManager == nullptr) return out;
    CNode* n = gDialogManager->mAppDlgNodeMgr.GetFirstNode();
    for (bool more = n != nullptr; more; more = gDialogManager->mAppDlgNodeMgr.GetNextNode(n)) {
      out.push_back(N(S(static_cast<CDlgNode*>(n->mInstance)->AppDlg->mDlgStruct.mDlgText)));
    }
    return out;
  }
};

std::vector<uint8_t> Utf16z(const std::string& s) {
  std::vector<uint8_t> out;
  for (char c : s) out.insert(out.end(), {static_cast<uint8_t>(c), 0});
  out.insert(out.end(), {0, 0});
  return out;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(AlbumCommandTest, RequestsReachTheModemSideByteForByte) {
  RunAlbum([&] {
    TestAlbum album;
    CAlbumCommand command(&album, album.mAlbumModel);
    auto& link = testsupport::TheModemLink();
    const struct {
      std::function<bool()> send;
      uint8_t sub;
      std::vector<uint8_t> payload;
    } kCases[] = {
        // Send via: way, size (the file's, none here), file type 0, the path.
        {[&] { return command.SendVia(ECMD_ALBUM_SEND_VIA_MM_MESSAGE, u"/a/x.jpg"); }, 8,
         Cat({5, 0, 0, 0, 0, 0}, Utf16z("/a/x.jpg"))},
        {[&] { return command.SendVia(ECMD_ALBUM_SEND_VIA_EMAIL, u"/b/y.jpg"); }, 8,
         Cat({6, 0, 0, 0, 0, 0}, Utf16z("/b/y.jpg"))},
        {[&] { return command.SendVia(ECMD_ALBUM_SEND_VIA_BT, u"/a/x.jpg"); }, 8,
         Cat({7, 0, 0, 0, 0, 0}, Utf16z("/a/x.jpg"))},
        // Print via with the size given.
        {[&] { return command.PrintVia(ECMD_ALBUM_PRINT_VIA_USB, u"/a/x.jpg", 0x01020304); }, 7,
         Cat({8, 4, 3, 2, 1, 0}, Utf16z("/a/x.jpg"))},
        {[&] { return command.PrintVia(ECMD_ALBUM_PRINT_VIA_BT, u"/a/x.jpg", 70000); }, 7,
         Cat({9, 0x70, 0x11, 1, 0, 0}, Utf16z("/a/x.jpg"))},
        // Set as: kind, size, 0, both lengths with their terminators, both paths.
        {[&] { return command.SendSetAs(ESetAsCallerImage, 1234, u"/a/t.jpg", u"/a/pic.jpg"); }, 9,
         Cat(Cat({1, 0xD2, 4, 0, 0, 0, 9, 0, 11, 0}, Utf16z("/a/t.jpg")), Utf16z("/a/pic.jpg"))},
        {[&] { return command.SendSetAs(ESetAsAnimatedWallpaper, 5, u"/a/t.gif", u"/b/g.gif"); }, 9,
         Cat(Cat({100, 5, 0, 0, 0, 0, 9, 0, 9, 0}, Utf16z("/a/t.gif")), Utf16z("/b/g.gif"))},
    };
    for (const auto& c : kCases) {
      link.Clear();
      ASSERT_TRUE(c.send());
      ASSERT_EQ(link.Sent().size(), 1u);
      EXPECT_EQ(link.Sent()[0].main, 4u);
      EXPECT_EQ(link.Sent()[0].sub, c.sub);
      EXPECT_EQ(link.Sent()[0].payload, c.payload);
    }

    // Sized from the paths: 11 bytes and the path fit up to 2,048 bytes; past that nothing goes.
    const std::u16string fits = u"/a/" + std::u16string(1014, u'p');  // 11 + 2 x 1018 = 2047
    const std::u16string over = fits + u"q";
    EXPECT_EQ(CAlbumCommand::SendViaMessage(ECMD_ALBUM_SEND_VIA_BT, 1, fits).size(), 2047u);
    EXPECT_EQ(CAlbumCommand::PrintViaMessage(ECMD_ALBUM_PRINT_VIA_BT, 1, fits).size(), 2047u);
    // The set-as request counts both paths: 15 + 2 x (508 + 508) = 2047 fits, one more does not.
    const std::u16string half(507, u'h');
    EXPECT_EQ(CAlbumCommand::SetAsMessage(0, 1, half, half).size(), 2047u);
    EXPECT_TRUE(CAlbumCommand::SetAsMessage(0, 1, half + u"h", half).empty());
    link.Clear();
    EXPECT_FALSE(command.SendVia(ECMD_ALBUM_SEND_VIA_BT, over));
    EXPECT_FALSE(command.PrintVia(ECMD_ALBUM_PRINT_VIA_USB, over, 1));
    EXPECT_FALSE(command.SendSetAs(0, 1, fits, u"/a/x.jpg"));
    EXPECT_TRUE(link.Sent().empty());
  });
}

TEST_F(AlbumCommandTest, TheDefaultFolderTakesTheFirstFreeName) {
  RunAlbum([&] {
    TestAlbum album;
    CAlbumCommand command(&album, album.mAlbumModel);
    CAlbumModel& model = *album.mAlbumModel;
    EXPECT_EQ(N(command.DefaultFolderName()), "User category");
    ASSERT_TRUE(command.CreateDefaultFolder());
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{"Created"}));
    // One folder: the number follows the count; a taken number moves on to the next.
    EXPECT_EQ(N(command.DefaultFolderName()), "User category 1");
    ASSERT_TRUE(model.CreateFolder(U(u"User category 1")));
    ASSERT_TRUE(model.CreateFolder(U(u"User category 3")));
    // Three folders: 3 is taken, 4 is free.
    EXPECT_EQ(N(command.DefaultFolderName()), "User category 4");
    ASSERT_TRUE(command.CreateDefaultFolder());
    std::vector<std::string> names;
    for (const auto& f : model.GetFolderList()) names.push_back(N(f.mFolderName));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"User category", "User category 1", "User category 3",
                                               "User category 4"}));
  });
}

TEST_F(AlbumCommandTest, ALockReachesStorageTheRowAndTheModemSide) {
  RunAlbum([&] {
    const t_int32 fd = qnv5_open(u"/c/p.jpg", O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    qnv5_write(fd, "JPEG", 4);
    qnv5_close(fd);
    AddRows({{"p.jpg", "/c/", 1, 20260101}});
    TestAlbum album;
    CAlbumCommand command(&album, album.mAlbumModel);
    auto& link = testsupport::TheModemLink();
    for (bool locked : {true, false, true}) {
      SCOPED_TRACE(locked);
      link.Clear();
      EXPECT_EQ(command.ToggleLock(u"/c/p.jpg"), !locked) << "the old state";
      EXPECT_EQ(album.mAlbumModel->GetFileLock(u"/c/p.jpg") != 0, locked);
      ASSERT_EQ(link.Sent().size(), 1u);
      EXPECT_EQ(link.Sent()[0].main, 4u);
      EXPECT_EQ(link.Sent()[0].sub, 26);
      EXPECT_EQ(link.Sent()[0].payload.front(), 0) << "a picture";
      EXPECT_EQ(link.Sent()[0].payload.back(), locked ? 1 : 0);
      EXPECT_EQ(Dialogs().back(), locked ? "File lock" : "File unlock");
    }
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT Locked FROM VNIFiles WHERE FileName='p.jpg'\""), "1\n");
  EXPECT_NE(qnv5test::run("MTOOLS_SKIP_CHECK=1 mattrib -i '" + card_path_ + "' ::/p.jpg").find("R"), std::string::npos)
      << "read-only on the drive";
  EXPECT_EQ(qnv5test::run("fsck.fat -n '" + card_path_ + "' >/dev/null 2>&1; echo $?"), "0\n");
}

TEST_F(AlbumCommandTest, DeletingOneFile) {
  RunAlbum([&] {
    ASSERT_EQ(qnv5_mkdir(u"/c/P", 0), 0);
    for (const char16_t* path : {u"/c/P/wall.jpg", u"/c/P/b.jpg", u"/c/P/lock.jpg"}) {
      const t_int32 fd = qnv5_open(path, O_WRONLY | O_CREAT | O_TRUNC);
      ASSERT_GE(fd, 0);
      qnv5_write(fd, "JPEG", 4);
      qnv5_close(fd);
    }
    AddRows({{"wall.jpg", "/c/P/", 1, 20260101}, {"b.jpg", "/c/P/", 1, 20260102},
             {"lock.jpg", "/c/P/", 1, 20260103, 0, 1}});
    TestAlbum album;
    CAlbumCommand command(&album, album.mAlbumModel);
    auto& link = testsupport::TheModemLink();
    link.Clear();
    // Locked: refused with the warning, no question.
    command.Delete(u"/c/P/lock.jpg");
    EXPECT_EQ(command.mDeleteQuestionID, 0);
    EXPECT_EQ(Dialogs().back(), "Locked content can not be deleted.\nPlease unlock");
    // The wallpaper: its own question; No keeps it.
    ASSERT_EQ(album.mAlbumModel->SetLastWallPaperPathName(U(u"/c/P/wall.jpg")), 0);
    command.Delete(u"/c/P/wall.jpg");
    EXPECT_EQ(Dialogs().back(), "Deleting removes current \nWallpaper Setting. Continue?");
    command.HandleDialogWndEvent(EDlgWndClose, EIDNO, command.mDeleteQuestionID);
    // Another file: "Delete?", and Yes deletes it from storage and the tables.
    command.Delete(u"/c/P/b.jpg");
    EXPECT_EQ(Dialogs().back(), "Delete?");
    command.HandleDialogWndEvent(EDlgWndClose, EIDYES, command.mDeleteQuestionID);
    EXPECT_EQ(Dialogs().back(), "Deleted");
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(link.Sent()[0].main, 4u);
    EXPECT_EQ(link.Sent()[0].sub, 23);
    EXPECT_EQ(link.Sent()[0].payload, Cat({0}, Utf16z("/c/P/b.jpg")));
    // A file storage cannot delete: "Fail", and the modem side hears nothing.
    link.Clear();
    command.mDeletePath = u"/c/P/gone.jpg";
    EXPECT_FALSE(command.DoDelete());
    EXPECT_EQ(Dialogs().back(), "Fail");
    EXPECT_TRUE(link.Sent().empty());
  });
  EXPECT_EQ(DriveFolder("/P"), (std::vector<std::string>{"lock.jpg", "wall.jpg"}));
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT FileName FROM VNIFiles ORDER BY FileName\""), "lock.jpg\nwall.jpg\n");
  EXPECT_EQ(qnv5test::run("fsck.fat -n '" + card_path_ + "' >/dev/null 2>&1; echo $?"), "0\n");
}

TEST_F(AlbumCommandTest, DetailsOfAPictureAndAClip) {
  RunAlbum([&] {
    gTflashStatus = 1;
    AddRows({{"a.jpg", "/a/", 1, 20260101, 1, 1}, {"v.mp4", "/b/", 0, 20260101, 0, 0}});
    TestAlbum album;
    CAlbumCommand command(&album, album.mAlbumModel);
    command.Detail(u"/a/a.jpg", EImageType);
    ASSERT_NE(command.mDetailWnd, nullptr);
    EXPECT_FALSE(command.mDetailWnd->IsHidden());
    EXPECT_EQ(command.mDetailWnd->mDetailWndStyle, EDetailWndCameraStyle);
    EXPECT_EQ(N(S(command.mDetailWnd->mDetailListBox->GetItemText(0))), "a.jpg");
    EXPECT_EQ(N(S(command.mDetailWnd->mDetailListBox->GetItemText(4))), "640 X 480");
    EXPECT_EQ(N(S(command.mDetailWnd->mDetailListBox->GetItemText(9))), "PMP/a.jpg");
    // Locked and visible: both marks.
    EXPECT_NE(command.mDetailWnd->mKeyLockPicBox, nullptr);
    EXPECT_NE(command.mDetailWnd->mBTPicBox, nullptr);
    // A clip on the card: the media style, its Bluetooth mark from the card's setting.
    ASSERT_EQ(gSetting.SetBTVisibleForMMC(1), 0);
    command.Detail(u"/b/v.mp4", EVideoType);
    EXPECT_EQ(command.mDetailWnd->mDetailWndStyle, EDetailWndVideoStyle);
    EXPECT_EQ(N(S(command.mDetailWnd->mDetailListBox->GetItemText(9))), "Memory card/v.mp4");
    EXPECT_NE(command.mDetailWnd->mDetailListBox->GetListBoxItem(0)->mListBoxItemType & EListBTVisibility, 0u);
  });
}

}  // namespace
}  // namespace album_test
