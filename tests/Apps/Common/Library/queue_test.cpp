// The players' play queue: next and previous by the repeat mode, the key, the skip marks and
// the card; shuffle as a permutation that starts with the current track; a rebuild that loses
// the current file; and the plays recorded in the library's tables.

#include <algorithm>
#include <cstdlib>

#include "tests/Apps/Common/Library/library_board.h"

namespace {

using namespace library_test;

class QueueTest : public LibraryBoard {};

// Four entries; the third lies on the card. mask: 'x' marks an entry not to be played.
void Fill(CLibraryWndPMP& lib, const char* mask) {
  const char16_t* paths[] = {u"/a/0.mp3", u"/a/1.mp3", u"/b/2.mp3", u"/a/3.mp3"};
  for (int i = 0; i < 4; ++i) {
    lib.mPlaylistVector.push_back(Entry(paths[i], mask[i] == 'x', static_cast<UINT32>(i + 1)));
  }
}

TEST_F(QueueTest, NextAndPreviousFollowRepeatKeyMarksAndCard) {
  struct Case {
    const char* name;
    bool next;
    const char* mask;
    bool card;
    UINT8 repeat;
    bool key;
    INT32 from;
    const char16_t* path;  // "" for none
    INT32 to;
    bool lastPlay, allSearch;
  };
  const Case kCases[] = {
      {"next, the following entry", true, "....", true, 0, false, 1, u"/b/2.mp3", 2, false, false},
      {"next passes a card file without card", true, "....", false, 0, false, 1, u"/a/3.mp3", 3,
       false, false},
      {"next passes a file not to be played", true, ".x..", true, 0, false, 0, u"/b/2.mp3", 2,
       false, false},
      {"the list ended with the track, repeat off: stop on it", true, "....", true, 0, false, 3,
       u"", 3, true, false},
      {"the same end after a key wraps", true, "....", true, 0, true, 3, u"/a/0.mp3", 0, true,
       false},
      {"repeat once wraps", true, "....", true, 1, false, 3, u"/a/0.mp3", 0, true, false},
      {"repeat all wraps", true, "....", true, 2, false, 3, u"/a/0.mp3", 0, true, false},
      {"next with only the current playable", true, "x.xx", true, 2, true, 1, u"", 1, true, true},
      {"next without a current entry", true, "....", true, 0, true, -1, u"", -1, false, false},
      {"previous wraps to the last, repeat off", false, "....", true, 0, false, 0, u"/a/3.mp3", 3,
       false, false},
      {"previous passes a card file without card", false, "....", false, 0, false, 3, u"/a/1.mp3",
       1, false, false},
      {"previous with only the current playable", false, "x.xx", true, 0, false, 1, u"", 1, false,
       true},
  };
  RunLibrary([&](Owner& owner, CLibraryWndPMP& lib) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      lib.GetInitialPlaylist(false);  // an empty library: an empty queue
      Fill(lib, c.mask);
      lib.mCurrentPlaylistIndex = c.from;
      gTflashStatus = c.card ? 1 : 0;
      mMusicRepeat = c.repeat;
      owner.mKeyClick = c.key;
      owner.mLastPlay = FALSE;
      owner.mAllSearch = FALSE;
      const UNICHAR* got = c.next ? lib.GetNextFile(-1, c.key) : lib.GetPreviousFile(-1);
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(S(got), std::u16string(c.path));
      EXPECT_EQ(lib.mCurrentPlaylistIndex, c.to);
      EXPECT_EQ(owner.mLastPlay != FALSE, c.lastPlay);
      EXPECT_EQ(owner.mAllSearch != FALSE, c.allSearch);
    }
  });
}

// A current entry not to be played answers with the next playable file; the check of the
// current file still names it.
TEST_F(QueueTest, ACurrentEntryNotToBePlayedGivesTheNextOne) {
  RunLibrary([&](Owner& owner, CLibraryWndPMP& lib) {
    Fill(lib, ".x..");
    lib.mCurrentPlaylistIndex = 1;
    owner.mKeyClick = TRUE;
    PMPOption_flag = FALSE;
    EXPECT_EQ(S(lib.GetCheckCurrentFile()), u"/a/1.mp3");
    EXPECT_TRUE(PMPOption_flag);
    EXPECT_EQ(S(lib.GetCurrentFile()), u"/b/2.mp3");
    // Asked with no current entry, the queue refuses next and previous until it is built
    // again.
    lib.mCurrentPlaylistIndex = -1;
    EXPECT_EQ(lib.CurrentLibraryStatus(), 0u);
    EXPECT_EQ(S(lib.GetNextFile(-1, TRUE)), u"");
    EXPECT_EQ(S(lib.GetPreviousFile(-1)), u"");
    lib.GetInitialPlaylist(false);
    EXPECT_EQ(removeall_flag, 0) << "a new queue takes next and previous back";
  });
}

TEST_F(QueueTest, ShuffleIsAPermutationThatStartsWithTheCurrentTrack) {
  RunLibrary([&](Owner& owner, CLibraryWndPMP& lib) {
    for (int i = 0; i < 10; ++i) {
      lib.mPlaylistVector.push_back(Entry(u"/a/" + std::u16string(1, u'0' + i) + u".mp3"));
    }
    lib.mCurrentPlaylistIndex = 4;
    EXPECT_TRUE(lib.mIsFirstShuffleSetting);
    lib.SetShuffle(true);
    EXPECT_FALSE(lib.mIsFirstShuffleSetting) << "seeded with the first order";
    ASSERT_EQ(lib.mShuffleCount, 10);
    std::vector<INT32> order(lib.mShuffleNumbers, lib.mShuffleNumbers + 10);
    EXPECT_EQ(order[0], 4);
    std::vector<INT32> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (INT32 i = 0; i < 10; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
    EXPECT_EQ(lib.mShuffleCurrentIndex, 0);
    EXPECT_EQ(lib.GetCurrentFilePosition(), 4);
    // Next walks the order.
    owner.mKeyClick = TRUE;
    for (size_t p = 1; p < 4; ++p) {
      EXPECT_EQ(S(lib.GetNextFile(-1, TRUE)),
                S(lib.mPlaylistVector[static_cast<size_t>(order[p])].mFilePath));
      EXPECT_EQ(lib.GetCurrentFilePosition(), order[p]);
    }
    // A second order is drawn from the generator as it stands: no new seed.
    std::srand(5);
    lib.SetShuffle(true);
    const std::vector<INT32> second(lib.mShuffleNumbers, lib.mShuffleNumbers + 10);
    std::srand(5);
    CLibraryWndPMP other(&owner, &owner, mMainTContainer);
    other.mIsFirstShuffleSetting = FALSE;
    for (CPlayFileInfo& e : lib.mPlaylistVector) other.mPlaylistVector.push_back(Entry(S(e.mFilePath)));
    other.mCurrentPlaylistIndex = lib.mCurrentPlaylistIndex;
    other.SetShuffle(true);
    EXPECT_EQ(second, std::vector<INT32>(other.mShuffleNumbers, other.mShuffleNumbers + 10));
  });
}

// The card going away takes its songs out of the "All" queue: the position follows its file,
// or goes when its file went, and the shuffle order is drawn again for the new size. Next and
// previous then end instead of running on.
TEST_F(QueueTest, ARebuildKeepsThePositionOnItsFileOrDropsIt) {
  RunLibrary([&](Owner& owner, CLibraryWndPMP& lib) {
    AddSongs({{"A", u"a.mp3", u"/a/Music/"}, {"B", u"b.mp3", u"/b/Music/"}, {"C", u"c.mp3", u"/a/Music/"}});
    owner.mKeyClick = TRUE;
    auto build = [&](bool card) {
      gTflashStatus = card ? 1 : 0;
      lib.GetInitialPlaylist(false);
    };
    build(true);
    ASSERT_EQ(lib.GetCurrentListCount(), 3);
    lib.mCurrentPlaylistIndex = 2;  // c.mp3
    lib.SetShuffle(true);
    build(false);
    ASSERT_EQ(lib.GetCurrentListCount(), 2);
    EXPECT_EQ(lib.mCurrentPlaylistIndex, 1) << "c.mp3 is the second now";
    EXPECT_EQ(lib.mShuffleCount, 2) << "an order for the new size";
    EXPECT_EQ(lib.GetCurrentFilePosition(), 1);

    build(true);
    lib.mCurrentPlaylistIndex = 1;  // b.mp3, on the card
    lib.SetShuffle(true);
    build(false);
    EXPECT_EQ(lib.mCurrentPlaylistIndex, -1);
    EXPECT_EQ(lib.mShuffleCurrentIndex, -1);
    EXPECT_EQ(S(lib.GetNextFile(-1, TRUE)), u"");
    EXPECT_EQ(S(lib.GetPreviousFile(-1)), u"");
    EXPECT_EQ(lib.GetFileInfo(), nullptr);

    // A stale position beyond the queue with every entry skipped ends after one round.
    lib.SetShuffle(false);
    lib.mCurrentPlaylistIndex = 7;
    for (CPlayFileInfo& e : lib.mPlaylistVector) e.mDoNotPlay = true;
    EXPECT_EQ(S(lib.GetNextFile(-1, TRUE)), u"");
    EXPECT_EQ(S(lib.GetPreviousFile(-1)), u"");
  });
}

// A play raises the file's count and date and makes its list the last played one; the player's
// start finds it there again.
TEST_F(QueueTest, APlayIsRecordedInTheLibrary) {
  UINT32 id = 0;
  RunLibrary([&](Owner&, CLibraryWndPMP& lib) {
    AddSongs({{"A", u"a.mp3", u"/a/Music/"}, {"B", u"b.mp3", u"/a/Music/"}});
    id = SongId(u"b.mp3", u"/a/Music/");
    ASSERT_NE(id, 0u);
    lib.GetInitialPlaylist(false);
    lib.mCurrentPlaylistIndex = 1;
    NU_Sleep(2000);
    lib.SetLastPlayedFileInfo();
    lib.SetLastPlayedFileInfo();
    EXPECT_TRUE(lib.mIsChangedCategory);
    CLibraryWndPMP again(lib.mPMPPlayer, lib.mPMPPlayer, mMainTContainer);
    again.mAppId = EAppMusicPlayer;
    again.GetInitialPlaylist(true);
    EXPECT_EQ(again.mCurrentPlaylistIndex, 1) << "the last played file of the last played list";
  });
  const std::string db = JoinedDatabase();
  EXPECT_EQ(Sqlite3(db, "\"SELECT PlayCount, LastPlayedDate > 0 FROM MusicFiles WHERE FileName='b.mp3'\""),
            "2|1\n");
  EXPECT_EQ(Sqlite3(db, "\"SELECT FileID FROM MusicSetting\""), std::to_string(id) + "\n");
}

}  // namespace
