// The album's clip player without the movie engine: repeat-all's choice of the next clip over
// an album of clips and pictures, previous and next wrapping round and waiting for the stop
// while a clip plays, the questions before a delete and what a failed delete leaves, and the
// option rows by play state and tab. Playing a real clip in the album is the scenario
// album_clip's.

#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumVideoPlayer.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/Controls/inc/ListBoxModel.h"
#include "Apps/Common/inc/PMPDefs.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoCommandHandler.h"
#include "album_board.h"
#include "gtest/gtest.h"

namespace album_test {
namespace {

// The album's player as the album makes it, stopped again before it goes: its close would ask
// a playing engine to stop, and there is no engine here.
struct TestPlayer : CAlbumVideoPlayer {
  TestPlayer(TestAlbum& aAlbum, CAlbumLibraryWnd* aLibrary)
      : CAlbumVideoPlayer(&aAlbum, FALSE, aLibrary, nullptr, aAlbum.mAlbumModel) {
    mCAppID = EAppAlbum;
    CBacklightManager::getInstance()->registerException("VIDEO_PLAYING", false);
  }
  ~TestPlayer() override { mPMPState = PMP_STATE_STOP; }
};

class AlbumVideoPlayerTest : public AlbumBoard {
 protected:
  // Newest first: clip, picture, picture, clip.
  static void AddMixedAlbum() {
    AddRows({{"c1.mp4", "/a/Videos/My video clips/", 0, 20260104, 0, 0, 4, "MP4"},
             {"p1.jpg", "/a/Images/", 1, 20260103},
             {"p2.jpg", "/a/Images/", 1, 20260102, 0, 1},
             {"c2.mp4", "/a/Videos/My video clips/", 0, 20260101, 0, 0, 4, "MP4"}});
  }
  static std::string Stacked(CAlbumVideoPlayer& aPlayer) { return N(S(aPlayer.mCommandStack.Clip())); }
};

TEST_F(AlbumVideoPlayerTest, RepeatAllPicksTheNextClipAndSkipsPictures) {
  RunAlbum([&] {
    AddMixedAlbum();
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    ASSERT_EQ(library->GetNumberOfItems(), 4u);
    TestPlayer player(album, library);
    EXPECT_EQ(player.mCurrentItemIndex, -1);
    EXPECT_EQ(player.mCommand, 0u);
    const struct {
      UINT32 from, to;
      const char* clip;
    } kSteps[] = {
        {0, 3, "/a/Videos/My video clips/c2.mp4"},  // over both pictures
        {3, 0, "/a/Videos/My video clips/c1.mp4"},  // round past the end
        {1, 3, "/a/Videos/My video clips/c2.mp4"},  // from a picture
    };
    for (const auto& s : kSteps) {
      SCOPED_TRACE(s.from);
      album.mAlbumModel->SetItemIndex(s.from);
      player.NextVideoBrowse();
      EXPECT_EQ(album.mAlbumModel->ItemIndex(), s.to);
      EXPECT_EQ(player.mNextIndex, s.to);
      EXPECT_EQ(Stacked(player), s.clip);
    }
  });
}

TEST_F(AlbumVideoPlayerTest, AListWithOneClipPicksItAgain) {
  RunAlbum([&] {
    AddRows({{"p1.jpg", "/a/Images/", 1, 20260103},
             {"only.mp4", "/a/Videos/My video clips/", 0, 20260102, 0, 0, 4, "MP4"},
             {"p2.jpg", "/a/Images/", 1, 20260101}});
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    ASSERT_EQ(library->GetNumberOfItems(), 3u);
    TestPlayer player(album, library);
    // The one clip is tried last and picked again.
    album.mAlbumModel->SetItemIndex(1);
    player.NextVideoBrowse();
    EXPECT_EQ(album.mAlbumModel->ItemIndex(), 1u);
    EXPECT_EQ(Stacked(player), "/a/Videos/My video clips/only.mp4");
  });
}

TEST_F(AlbumVideoPlayerTest, AListWithoutClipsChangesNothing) {
  RunAlbum([&] {
    AddRows({{"p1.jpg", "/a/Images/", 1, 20260103}, {"p2.jpg", "/a/Images/", 1, 20260101}});
    TestAlbum album;
    TestPlayer player(album, OpenLibrary(album));
    album.mAlbumModel->SetItemIndex(1);
    player.NextVideoBrowse();
    EXPECT_EQ(album.mAlbumModel->ItemIndex(), 1u);
    EXPECT_EQ(player.mCommandStack.Clip(), nullptr);
  });
}

// While a clip plays, a step only chooses the item and waits in the command stack for the
// engine's stop; the index wraps round at both ends.
TEST_F(AlbumVideoPlayerTest, StepsWhilePlayingWrapAndWaitForTheStop) {
  RunAlbum([&] {
    AddMixedAlbum();
    TestAlbum album;
    TestPlayer player(album, OpenLibrary(album));
    const struct {
      const char* name;
      UINT32 from;
      CAlbumVideoPlayer::OpenDirection direction;
      UINT32 to;
      const char* path;
    } kSteps[] = {
        {"previous from the first", 0, CAlbumVideoPlayer::EPrevious, 3, "/a/Videos/My video clips/c2.mp4"},
        {"next from the last", 3, CAlbumVideoPlayer::ENext, 0, "/a/Videos/My video clips/c1.mp4"},
        {"next onto a picture", 0, CAlbumVideoPlayer::ENext, 1, "/a/Images/p1.jpg"},
        {"previous onto a picture", 3, CAlbumVideoPlayer::EPrevious, 2, "/a/Images/p2.jpg"},
    };
    for (const auto& s : kSteps) {
      SCOPED_TRACE(s.name);
      player.mPMPState = PMP_STATE_START;
      player.mCommandStack.ResetStack(TRUE);
      album.mAlbumModel->SetItemIndex(s.from);
      player.Browse(s.direction);
      EXPECT_EQ(album.mAlbumModel->ItemIndex(), s.to);
      EXPECT_EQ(player.mNextIndex, s.to);
      EXPECT_TRUE(player.mCommandStack.IsStacked());
      EXPECT_EQ(player.mCommandStack.Sub(), ECMD_ALBUM_NEXT_VIEW);
      EXPECT_EQ(Stacked(player), s.path);
    }
    // A delete asked while playing waits the same way, with the clip it is for.
    player.mCommandStack.ResetStack(TRUE);
    album.mAlbumModel->SetItemIndex(3);
    player.Delete();
    EXPECT_EQ(player.mCommandStack.Sub(), ECMD_ALBUM_VIDEO_DELETE);
    EXPECT_EQ(Stacked(player), "/a/Videos/My video clips/c2.mp4");
    EXPECT_FALSE(player.mDeletedOn);
  });
}

// The question's closing events act only for the question asked: before any, a notice closing
// with the deleted mark up moves nothing; a delete that the file system refuses changes nothing.
TEST_F(AlbumVideoPlayerTest, DialogsActOnlyForTheQuestionAskedAndAFailedDeleteKeepsAll) {
  RunAlbum([&] {
    AddMixedAlbum();
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    TestPlayer player(album, library);
    player.mPMPState = PMP_STATE_STOP;
    album.mAlbumModel->SetItemIndex(2);
    player.mDeletedOn = true;
    player.HandleDialogWndEvent(EDlgWndAutoClose, 0, 1);
    EXPECT_EQ(album.mAlbumModel->ItemIndex(), 2u);
    EXPECT_TRUE(player.mDeletedOn);
    player.mDeletedOn = false;

    // p2 is locked: the lock notice, and no yes can delete it.
    player.OpenDialog(ECMD_ALBUM_DELETE_SELECTED);
    EXPECT_EQ(player.mCommand, static_cast<UNSIGNED>(ECMD_ALBUM_DELETE_SELECTED));
    // c2 is not locked, but no file stands behind its row: the delete fails.
    album.mAlbumModel->SetItemIndex(3);
    player.OpenDialog(ECMD_ALBUM_DELETE_SELECTED);
    player.HandleDialogWndEvent(EDlgWndClose, EIDYES, 1);
    EXPECT_FALSE(player.mDeletedOn);
    EXPECT_FALSE(album.mAlbumModel->mItemDeleted);
    EXPECT_EQ(library->GetNumberOfItems(), 4u);
    EXPECT_EQ(fsdbtest::Sql("SELECT COUNT(*) FROM VNIFiles"), (fsdbtest::Rows{{"4"}}));
  });
}

TEST_F(AlbumVideoPlayerTest, OptionRowsByPlayStateAndTab) {
  RunAlbum([&] {
    AddMixedAlbum();
    TestAlbum album;
    TestPlayer player(album, OpenLibrary(album));
    SetPMPFactory(MakeVideoCommandHandler, nullptr);
    player.OpenVideoPlayer();
    album.mAlbumModel->SetItemIndex(2);  // the locked picture's row reads "Unlock"
    // "Text=command" for a plain row, "Text/rows" for a row with a sub-list.
    const std::vector<std::string> kFileRows = {"Bluetooth visibility=256", "Unlock=92", "Details=34", "Settings=36"};
    const std::vector<std::string> kPlaying = {"Transfer to Bluetooth stereo headset=16", "Stop=17",
                                               "Add to Favourites=75", "Send via/3"};
    const struct {
      const char* name;
      PMP_STATE_MACHINE state;
      std::vector<std::string> rows;
    } kStates[] = {
        {"stopped", PMP_STATE_STOP, {"Play via/2", "Delete=77", "Send via/3"}},
        {"playing", PMP_STATE_START, kPlaying},
        {"paused", PMP_STATE_PAUSE, kPlaying},
        {"resumed", PMP_STATE_RESUME, kPlaying},
        {"none", PMP_STATE_NONE, {}},
    };
    for (const auto& c : kStates) {
      SCOPED_TRACE(c.name);
      player.mPMPState = c.state;
      player.PopOptionWnd();
      std::vector<std::string> rows;
      for (UINT32 i = 0; player.mOptionListBox != nullptr && i < player.mOptionListBox->GetListBoxItemCount(); ++i) {
        const CListBoxItem* item = player.mOptionListBox->GetListBoxItem(i);
        std::string row = N(S(item->mListBoxItemText));
        EXPECT_EQ(item->mListBoxItemType & EFrontNumber, static_cast<UINT32>(EFrontNumber)) << row;
        const CListBox* sub = (item->mListBoxItemType & ESubListBox) != 0 ? item->mListBoxSubItem.mSubListBox : nullptr;
        row += sub != nullptr ? "/" + std::to_string(sub->GetListBoxItemCount())
                              : "=" + std::to_string(item->mListBoxItemCmd);
        rows.push_back(row);
      }
      std::vector<std::string> expected = c.rows;
      if (!expected.empty()) expected.insert(expected.end(), kFileRows.begin(), kFileRows.end());
      EXPECT_EQ(rows, expected);
    }
  });
}

}  // namespace
}  // namespace album_test
