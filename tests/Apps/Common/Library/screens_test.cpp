// The players' library window over a real library: its keys and sweeps, the view each focus
// move leaves the tab in, list-by orders stored in the settings row, opening a playlist and
// coming back, a picked track handed to the player, naming playlists with the modem side,
// moving a track, and what a listing's database error leads to.

#include <random>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "base/app_notices.h"
#include "base/key_events.h"
#include "base/ipc_categories.h"
#include "base/base/superpage.h"
#include "tests/Apps/Common/Library/library_board.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/modem_link.h"

namespace {

using namespace library_test;
using window_test::KeyEvent;

class ScreensTest : public LibraryBoard {
 protected:
  // Three songs of which one on the card, and the playlist "Trip" with all three.
  static void FillLibrary() {
    AddSongs({{"A", u"a.mp3", u"/a/Music/"}, {"B", u"b.mp3", u"/b/Music/"}, {"C", u"c.mp3", u"/a/Music/"}});
    CDataManager& dm = PlayerDataManager();
    dm.CreateCategory(u"Trip");
    for (const char16_t* name : {u"a.mp3", u"c.mp3"}) dm.AddToPlaylist(SongId(name, u"/a/Music/"), u"Trip");
    dm.AddToPlaylist(SongId(u"b.mp3", u"/b/Music/"), u"Trip");
  }
  static std::vector<std::u16string> Rows(CLibraryWndPMP& lib) {
    std::vector<std::u16string> rows;
    CListBox* list = lib.CurrentListBox();
    for (UINT32 i = 0; list != nullptr && i < list->GetListBoxItemCount(); ++i) {
      rows.push_back(S(list->GetItemText(i)));
    }
    return rows;
  }
  static void Key(CLibraryWndPMP& lib, rsEvent e) {
    MGrafixProc::ObtainUILock();
    lib.GrafixWndProc(&e, 0);
    MGrafixProc::ReleaseUILock();
  }
  // A UCS-2 little-endian name as the modem side types it, with its 0 unit.
  static std::vector<UINT8> Typed(const std::u16string& name) {
    std::vector<UINT8> out;
    for (char16_t c : name) {
      out.push_back(static_cast<UINT8>(c));
      out.push_back(static_cast<UINT8>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
  }
};

TEST_F(ScreensTest, KeysAndSweepsOfTheWindow) {
  RunLibrary([&](Owner& owner, CLibraryWndPMP& lib) {
    lib.InitLibrary(0);
    ASSERT_FALSE(lib.IsHidden());
    ASSERT_EQ(owner.reports.size(), 1u);
    EXPECT_EQ(owner.reports[0].event, ELibraryWndOpend);
    // Changing to the tab shown changes nothing.
    lib.mLibraryStatus1 = ETabAllAfterListByNativeFile;
    lib.TabChanged(0, true);
    EXPECT_EQ(lib.mCurrentTab, 0u);
    EXPECT_EQ(lib.GetLibraryStatus(), ETabAllAfterListByNativeFile);

    struct Case {
      const char* name;
      rsEvent event;
      bool selectMode;
      bool closes;
    };
    const Case kCases[] = {
        {"down in select mode leaves it", KeyEvent(tkeyClick, EKEYDOWN), true, false},
        {"right in select mode leaves it", KeyEvent(tkeyClick, EKEYRIGHT), true, false},
        {"a sweep right to left on a side strip", KeyEvent(tkeySweep, ESWEEPONLEFT, ESWEEPNORMAL, ESWEEPRIGHT2LEFT),
         false, false},
        {"a sweep left to right on the upper strip", KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPFAST, ESWEEPLEFT2RIGHT),
         false, false},
        {"a sweep right to left on the lower strip", KeyEvent(tkeySweep, ESWEEPONDOWN, ESWEEPSLOW, ESWEEPRIGHT2LEFT),
         false, true},
        {"a sweep right to left on the upper strip", KeyEvent(tkeySweep, ESWEEPONUP, ESWEEPFAST, ESWEEPRIGHT2LEFT),
         false, true},
        {"down", KeyEvent(tkeyClick, EKEYDOWN), false, true},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      lib.UnHideWindow(FALSE);
      owner.reports.clear();
      lib.mSelectMode = c.selectMode;
      Key(lib, c.event);
      EXPECT_FALSE(lib.mSelectMode);
      EXPECT_EQ(lib.IsHidden(), c.closes);
      EXPECT_EQ(owner.reports.size(), c.closes ? 1u : 0u);
      if (c.closes && !owner.reports.empty()) {
        EXPECT_EQ(owner.reports[0].event, ELibraryWndClosed);
      }
    }
  });
}

TEST_F(ScreensTest, FocusMovesSetTheTabsView) {
  struct Case {
    UINT tab;
    LibraryStatus from;
    INT32 parent, child, id;
    LibraryStatus to;
  };
  const Case kCases[] = {
      {0, ETabAllBeforeListBy, 2, -1, 5, ETabAllBeforeListBy},
      {0, ETabAllAfterListByCategory, 1, 0, 5, ETabAllAfterListByFile},
      {0, ETabAllAfterListByFile, 1, -1, 0, ETabAllAfterListByCategory},
      {0, ETabAllAfterListByNativeFile, 0, -1, 3, ETabAllAfterListByNativeFile},
      {1, ETabFavouritesDefaultCategory, 1, 0, 4, ETabFavouritesDefaultCategoryFile},
      {1, ETabFavouritesDefaultCategoryFile, 2, -1, 0, ETabFavouritesUserCategory},
      {1, ETabFavouritesUserCategory, 3, 1, 9, ETabFavouritesUserCategoryFile},
      {1, ETabFavouritesUserCategoryFile, 0, -1, 0, ETabFavouritesDefaultCategory},
      {1, ENoTabPlayListOpened, 1, -1, 3, ENoTabPlayListOpened},
  };
  RunLibrary([&](Owner&, CLibraryWndPMP& lib) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::to_string(c.from) + " at " + std::to_string(c.parent));
      lib.mCurrentTab = c.tab;
      lib.SetLibraryStatus(c.from);
      lib.DoListBoxKeyClicked(EListBoxFocusChanged, c.parent, c.child, nullptr, nullptr, 0, c.id);
      EXPECT_EQ(lib.GetLibraryStatus(), c.to);
      EXPECT_EQ(lib.mCurrentIndex, static_cast<UINT32>(c.parent));
    }
  });
}

// A list-by order is shown at once and kept in the settings row for the next start.
TEST_F(ScreensTest, AListByOrderIsStored) {
  RunLibrary([&](Owner&, CLibraryWndPMP& lib) {
    FillLibrary();
    lib.InitLibrary(0);
    EXPECT_EQ(Rows(lib), (std::vector<std::u16string>{u"a.mp3", u"b.mp3", u"c.mp3"}));
    lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_LIST_BY_TITLE);
    EXPECT_EQ(lib.GetListBy(), ECMD_PMP_LIST_BY_TITLE);
    EXPECT_EQ(lib.mCurrentSortStatus, EList_By_Title);
    EXPECT_EQ(lib.GetLibraryStatus(), ETabAllAfterListByNativeFile);
    EXPECT_EQ(Rows(lib), (std::vector<std::u16string>{u"A", u"B", u"C"}));
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT ListBy FROM MusicSetting\""), "161\n");
}

// A playlist opens over the window without tabs and goes back to the overview; a track picked
// there builds the queue from that playlist and goes to the player.
TEST_F(ScreensTest, APlaylistOpensAndAPickedTrackGoesToThePlayer) {
  RunLibrary([&](Owner& owner, CLibraryWndPMP& lib) {
    FillLibrary();
    lib.InitLibrary(0);
    lib.TabChanged(1, false);
    ASSERT_EQ(Rows(lib).size(), 3u);  // the two built-in lists and "Trip"
    lib.CurrentListBox()->SetFocus(2);
    lib.DoListBoxKeyClicked(EListBoxFocusChanged, 2, -1, nullptr, nullptr, 0, 0);
    EXPECT_EQ(lib.GetLibraryStatus(), ETabFavouritesUserCategory);
    lib.OpenPlayList();
    EXPECT_EQ(lib.GetLibraryStatus(), ENoTabPlayListOpened);
    EXPECT_EQ(S(lib.mSubTitleText), u"Trip");
    EXPECT_EQ(Rows(lib), (std::vector<std::u16string>{u"a.mp3", u"c.mp3", u"b.mp3"}));
    lib.DoGoBack();
    EXPECT_EQ(lib.GetLibraryStatus(), ETabFavouritesUserCategory);
    EXPECT_EQ(Rows(lib).size(), 3u);
    lib.OpenPlayList();

    struct Case {
      const char* name;
      UINT32 row;
      bool card, headset;
      INT32 sub;  // 0: nothing reported
    };
    const Case kCases[] = {
        {"by the phone", 1, true, false, ECMD_PMP_PLAY_VIA_PHONE},
        {"to the headset", 1, true, true, ECMD_PMP_PLAY_VIA_BT_HEADSET},
        {"a card file without card", 2, false, false, 0},
        {"a card file with the card", 2, true, false, ECMD_PMP_PLAY_VIA_PHONE},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      owner.reports.clear();
      lib.UnHideWindow(FALSE);
      gTflashStatus = c.card ? 1 : 0;
      TheSuperPage.BtAVAudioPath = c.headset;
      CListBox* list = lib.CurrentListBox();
      list->SetFocus(c.row);
      UNICHAR* text = nullptr;
      UNICHAR* path = nullptr;
      INT32 cmd = 0;
      UINT32 id = 0;
      list->GetCurrentItemData(text, path, cmd, id);
      lib.DoListBoxKeyClicked(EListBoxItemSelected, static_cast<INT32>(c.row), -1, text, path, cmd,
                              static_cast<INT32>(id));
      if (c.sub == 0) {
        EXPECT_TRUE(owner.reports.empty());
        EXPECT_FALSE(lib.IsHidden()) << "the library stays with its notice";
        continue;
      }
      ASSERT_EQ(owner.reports.size(), 1u);
      EXPECT_EQ(owner.reports[0].event, ELibraryWndItemSelected);
      EXPECT_EQ(owner.reports[0].main, static_cast<INT32>(ECMD_MAIN_MUSIC_OPTION));
      EXPECT_EQ(owner.reports[0].sub, c.sub);
      EXPECT_EQ(owner.reports[0].path, S(path));
      EXPECT_TRUE(lib.IsHidden());
      EXPECT_EQ(lib.GetCurrentListCount(), 3) << "the queue is the playlist";
      EXPECT_EQ(S(lib.GetCurrentFile()), S(path));
      EXPECT_EQ(S(lib.GetCurrentPlaylistName()), u"Trip");
    }
    TheSuperPage.BtAVAudioPath = false;
  });
}

// Names are typed on the modem side: the proposal leaves out the names shown, a shown name is
// refused, a free one is taken and made; a name too long for the phone is refused whole.
TEST_F(ScreensTest, PlaylistsAreNamedThroughTheModemSide) {
  RunLibrary([&](Owner& owner, CLibraryWndPMP& lib) {
    MSEAgent agent;
    owner.mSEAgent = &agent;
    CDataManager& dm = PlayerDataManager();
    dm.CreateCategory(u"User category");
    dm.CreateCategory(u"User category 1");
    lib.InitLibrary(0);
    lib.TabChanged(1, false);
    auto& link = testsupport::TheModemLink();
    link.Clear();
    lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_CREATE_PLAYLIST);
    EXPECT_EQ(lib.mTmpFlag, 17);
    ASSERT_EQ(link.Sent().size(), 1u);
    std::vector<UINT8> request{0, kNameEntryCreate};
    for (UINT8 b : Typed(u"User category 2")) request.push_back(b);
    EXPECT_EQ(link.Sent()[0], (modem::Message{IPC_SEND_CMD_FILE, IPC_SEND_SUB_CMD_REQUEST_STRING_INPUT, request}));

    struct Case {
      const char* name;
      std::vector<UINT8> typed;
      UINT8 answer;
    };
    const std::vector<UINT8> tooLong = Typed(std::u16string(600, u'x'));
    const Case kCases[] = {
        {"a built-in list's name", Typed(u"Most played"), 0},
        {"a playlist's name", Typed(u"User category 1"), 0},
        {"600 units", tooLong, 0},
        {"a free name with a quote", Typed(u"Bob's mix"), 1},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      link.Clear();
      std::vector<UINT8> payload = c.typed;
      lib.CommandProc(IPC_CMD_FILE, IPC_SUB_CMD_CP_DUPLICATION_CHECK, payload.data(),
                      static_cast<UINT>(payload.size()));
      ASSERT_EQ(link.Sent().size(), 1u);
      EXPECT_EQ(link.Sent()[0], (modem::Message{IPC_SEND_CMD_FILE, IPC_SEND_SUB_CMD_RESPONSE_DUPLICATION_CHECK,
                                                {c.answer}}));
    }
    std::vector<UINT8> longName = tooLong;
    lib.CommandProc(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING, longName.data(),
                    static_cast<UINT>(longName.size()));
    std::vector<UINT8> name = Typed(u"Bob's mix");
    lib.CommandProc(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING, name.data(),
                    static_cast<UINT>(name.size()));
    EXPECT_TRUE(dm.IsExistPlaylist(true, u"Bob's mix"));
    // Rename the focused playlist.
    CListBox* list = lib.CurrentListBox();
    UINT32 at = 0;
    while (at < list->GetListBoxItemCount() && S(list->GetItemText(at)) != u"User category") ++at;
    ASSERT_LT(at, list->GetListBoxItemCount());
    list->SetFocus(at);
    link.Clear();
    lib.ProcessCmd(static_cast<INT32>(at), -1, nullptr, nullptr, ECMD_PMP_RENAME);
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(link.Sent()[0].payload[1], kNameEntryRename);
    std::vector<UINT8> renamed = Typed(u"Road");
    lib.CommandProc(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING, renamed.data(),
                    static_cast<UINT>(renamed.size()));
    owner.mSEAgent = nullptr;
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT ListName FROM MusicPlaylistName ORDER BY PLID\""),
            "Road\nUser category 1\nBob's mix\n");
}

// Random typed names of any length, with or without an end, are copied within the payload and
// the phone's bound: each payload ends at an inaccessible page, so a read past it faults.
TEST_F(ScreensTest, RandomTypedNamesAreTakenSafely) {
  RunLibrary([&](Owner&, CLibraryWndPMP& lib) {
    testsupport::GuardedBytes payloads(4096);
    UINT8* guard = payloads.End();
    lib.InitLibrary(0);
    lib.mTmpFlag = 0;  // no naming under way: nothing is made
    std::mt19937 random(57);
    for (int i = 0; i < 100000; ++i) {
      const size_t size = random() % 2049;
      UINT8* bytes = guard - size;
      for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<UINT8>(random() % 3 == 0 ? 0 : random());
      std::u16string name;
      const bool taken = TypedName(bytes, static_cast<UINT>(size), name);
      ASSERT_LE(name.size(), kTypedNameUnits);
      if (!taken) {
        ASSERT_GT(size, 2 * kTypedNameUnits);
      }
      if (i % 1000 == 0) {
        lib.CommandProc(IPC_CMD_FILE, random() % 2 ? IPC_SUB_CMD_CP_DUPLICATION_CHECK
                                                   : IPC_SUB_CMD_RESPONSE_INPUTED_STRING,
                        bytes, static_cast<UINT>(size));
      }
    }
  });
}

// A track moves to its new place in the playlist; Down leaves the move stored nowhere.
TEST_F(ScreensTest, MovingATrackStoresItsPlace) {
  RunLibrary([&](Owner&, CLibraryWndPMP& lib) {
    FillLibrary();
    lib.InitLibrary(0);
    lib.TabChanged(1, false);
    lib.CurrentListBox()->SetFocus(2);
    lib.DoListBoxKeyClicked(EListBoxFocusChanged, 2, -1, nullptr, nullptr, 0, 0);
    lib.OpenPlayList();
    lib.CurrentListBox()->SetFocus(0);
    lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_MOVE_TRACK_IN_PLAYLIST);
    EXPECT_TRUE(lib.mMoveTrackMode);
    Key(lib, KeyEvent(tkeyClick, EKEYDOWN));  // cancels the move and leaves the playlist
    EXPECT_FALSE(lib.mMoveTrackMode);
    EXPECT_EQ(lib.GetLibraryStatus(), ETabFavouritesUserCategory);
    lib.CurrentListBox()->SetFocus(2);
    lib.OpenPlayList();
    EXPECT_EQ(Rows(lib), (std::vector<std::u16string>{u"a.mp3", u"c.mp3", u"b.mp3"}));

    lib.CurrentListBox()->SetFocus(0);
    lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_MOVE_TRACK_IN_PLAYLIST);
    for (int step = 0; step < 2; ++step) lib.CurrentListBox()->GetDrawer()->MoveTrackForDownScroll();
    lib.DoListBoxKeyClicked(EListBoxItemSelected, 2, -1, nullptr, nullptr, 0, 0);
    EXPECT_FALSE(lib.mMoveTrackMode);
    EXPECT_EQ(Rows(lib), (std::vector<std::u16string>{u"c.mp3", u"b.mp3", u"a.mp3"}));
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT f.FileName FROM MusicPlaylist p JOIN MusicFiles f "
                                      "USING (FileID) ORDER BY p.PLorder\""),
            "c.mp3\nb.mp3\na.mp3\n");
}

// A damaged table found by a listing asks the manager to rebuild the library; a refused
// statement does not.
TEST_F(ScreensTest, OnlyADamagedTableAsksForARebuild) {
  RunLibrary([&](Owner&, CLibraryWndPMP& lib) {
    static UNSIGNED storage[64];
    std::memset(&AppComQueue, 0, sizeof AppComQueue);
    ASSERT_EQ(NU_Create_Queue(&AppComQueue, const_cast<CHAR*>("AppCom"), storage, 64, NU_VARIABLE_SIZE,
                              8, NU_FIFO),
              NU_SUCCESS);
    UNSIGNED words[8], size = 0;
    lib.OnListingFailure(19);
    EXPECT_NE(NU_Receive_From_Queue(&AppComQueue, words, 8, &size, NU_NO_SUSPEND), NU_SUCCESS);
    lib.OnListingFailure(11);
    ASSERT_EQ(NU_Receive_From_Queue(&AppComQueue, words, 8, &size, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(words[0], CMD_UMS_EVENT);
    EXPECT_EQ(words[1], SUB_CMD_ERRDB_UPDATE_START);
    NU_Delete_Queue(&AppComQueue);
  });
}

}  // namespace
