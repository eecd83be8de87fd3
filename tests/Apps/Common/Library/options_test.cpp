// The library's option menu over a real library: the rows each screen offers for the file,
// playlist or category under the focus, list-by rows without the order in force, and where a
// chosen row goes.

#include <algorithm>

#include "tests/Apps/Common/Library/library_board.h"
#include "tests/Apps/Common/Player/player_board.h"

namespace {

using namespace library_test;

class OptionsTest : public LibraryBoard {
 protected:
  // The menu's rows: "text=command" for a command row, "text[sub=command,...]" for a group.
  static std::vector<std::string> Menu(CLibraryWndPMP& lib) {
    std::vector<std::string> rows;
    CListBox* list = lib.mListBox;
    for (UINT32 i = 0; list != nullptr && i < list->GetListBoxItemCount(); ++i) {
      const CListBoxItem* item = list->GetListBoxItem(i);
      std::string row = Narrow(item->mListBoxItemText);
      if ((item->mListBoxItemType & 0x100) != 0) {
        row += "[";
        CListBox* sub = item->mListBoxSubItem.mSubListBox;
        for (UINT32 k = 0; sub != nullptr && k < sub->GetListBoxItemCount(); ++k) {
          const CListBoxItem* s = sub->GetListBoxItem(k);
          row += (k == 0 ? "" : ",") + Narrow(s->mListBoxItemText) + "=" + std::to_string(s->mListBoxItemCmd);
        }
        row += "]";
      } else {
        row += "=" + std::to_string(item->mListBoxItemCmd);
      }
      rows.push_back(row);
    }
    return rows;
  }
  static std::string Narrow(const UNICHAR* t) {
    std::string s;
    for (; t != nullptr && *t != 0; ++t) s += static_cast<char>(*t);
    return s;
  }
  static std::vector<std::string> Titles(CLibraryWndPMP& lib) {
    std::vector<std::string> titles;
    for (const std::string& row : Menu(lib)) titles.push_back(row.substr(0, row.find_first_of("=[")));
    return titles;
  }
  // a.mp3 and c.wma on the phone, b.mp3 on the card; playlists "Trip" (all three) and "Old.pla".
  static void FillLibrary() {
    AddSongs({{"A", u"a.mp3", u"/a/Music/"}, {"B", u"b.mp3", u"/b/Music/"}, {"C", u"c.mp3", u"/a/Music/"}});
    CDataManager& dm = PlayerDataManager();
    for (const char16_t* list : {u"Trip", u"Old.pla"}) {
      dm.CreateCategory(list);
      dm.AddToPlaylist(SongId(u"a.mp3", u"/a/Music/"), list);
      dm.AddToPlaylist(SongId(u"b.mp3", u"/b/Music/"), list);
    }
  }
  static void Focus(CLibraryWndPMP& lib, UINT32 row) {
    lib.CurrentListBox()->SetFocus(row);
    lib.DoListBoxKeyClicked(EListBoxFocusChanged, static_cast<INT32>(row), -1, nullptr, nullptr, 0,
                            static_cast<INT32>(lib.CurrentListBox()->GetListBoxItem(row)->mListBoxItemID));
  }
};

TEST_F(OptionsTest, EachScreenOffersItsRows) {
  RunLibrary([&](Owner&, CLibraryWndPMP& lib) {
    FillLibrary();
    lib.InitLibrary(0);
    // The whole library by file name, a song on the phone: every file row, "Set as" included,
    // and "List by" without the order in force.
    Focus(lib, 0);
    lib.DoOpenOptionWnd();
    EXPECT_EQ(Menu(lib),
              (std::vector<std::string>{
                  "Play via[Phone=37,Bluetooth stereo headset=38]", "Add to Favourites[Selected=18,Multiple=19]",
                  "Skip marked[Selected=43,Multiple=44]", "Delete[Selected=235,Multiple=236,All=237]",
                  "Send via[Multimedia message=22,Email=23,Bluetooth=24]",
                  "Set as[Voice call ringtone=25,Video call ringtone=26,Caller ringtone=27]",
                  "List by[Artist=157,Album=158,Genre=159,Title=161,Play count=162]",
                  "Bluetooth visibility[Selected=31,Multiple=32]", "Lock=30", "Details=34"}));
    // A song on the card has no "Set as".
    Focus(lib, 1);
    lib.DoOpenOptionWnd();
    EXPECT_EQ(Titles(lib), (std::vector<std::string>{"Play via", "Add to Favourites", "Skip marked", "Delete",
                                                     "Send via", "List by", "Bluetooth visibility", "Lock",
                                                     "Details"}));
    // Listed by title, the title choice goes and the file name comes back.
    lib.ProcessCmd(0, -1, nullptr, nullptr, ECMD_PMP_LIST_BY_TITLE);
    lib.DoOpenOptionWnd();
    const std::vector<std::string> menu = Menu(lib);
    EXPECT_NE(std::find(menu.begin(), menu.end(), "List by[Artist=157,Album=158,Genre=159,File name=160,Play count=162]"),
              menu.end());

    // Favourites: the built-in lists, a playlist, a .pla playlist.
    lib.TabChanged(1, false);
    Focus(lib, 0);
    lib.DoOpenOptionWnd();
    EXPECT_EQ(Titles(lib), (std::vector<std::string>{"Open", "Play via", "Create playlist"}));
    Focus(lib, 2);
    ASSERT_EQ(Narrow(lib.CurrentListBox()->GetCurrentItemText()), "Trip");
    lib.DoOpenOptionWnd();
    EXPECT_EQ(Titles(lib), (std::vector<std::string>{"Open", "Play via", "Delete", "Create playlist", "Rename"}));
    Focus(lib, 3);
    lib.DoOpenOptionWnd();
    EXPECT_EQ(Titles(lib), (std::vector<std::string>{"Open", "Play via", "Create playlist"})) << "Old.pla";

    // The playing playlist cannot be deleted.
    Focus(lib, 2);
    lib.OpenPlayList();
    Focus(lib, 0);
    lib.GetInitialPlaylist(false);
    lib.DoGoBack();
    Focus(lib, 2);
    lib.DoOpenOptionWnd();
    EXPECT_EQ(Titles(lib), (std::vector<std::string>{"Open", "Play via", "Create playlist", "Rename"}));
    // Its tracks, opened: everything a user playlist's track has; without the card, the card's
    // track only "Remove".
    lib.OpenPlayList();
    Focus(lib, 0);
    lib.DoOpenOptionWnd();
    EXPECT_EQ(Titles(lib), (std::vector<std::string>{"Play via", "Add to other list", "Add music from",
                                                     "Skip marked", "Remove", "Move track in playlist",
                                                     "Send via", "Set as", "Bluetooth visibility", "Details"}));
    gTflashStatus = 0;
    Focus(lib, 1);
    lib.DoOpenOptionWnd();
    EXPECT_EQ(Titles(lib), (std::vector<std::string>{"Remove"}));
    gTflashStatus = 1;
    // Nothing opens in the move-track mode.
    lib.CloseOptionWnd();
    lib.mMoveTrackMode = true;
    lib.DoOpenOptionWnd();
    EXPECT_EQ(lib.mOptionWnd, nullptr);
    lib.mMoveTrackMode = false;
  });
}

TEST_F(OptionsTest, TheVideoLibraryListsByItsOwnOrders) {
  RunLibrary(
      [&](Owner&, CLibraryWndPMP& lib) {
        lib.mListBox = new CListBox(&lib, nullptr, mMainTContainer);
        CListBoxInfo info;
        info.mDrawingType = EQuickmenuList;
        info.mNumberOfItemsPerPage = 4;
        lib.mListBox->InitListBox(info, -1);
        lib.mCurrentSortStatus = EList_By_Filename;
        lib.MakeListByOption(1);
        EXPECT_EQ(Menu(lib), (std::vector<std::string>{"List by[Title=161,Play count=162]"}));
        delete lib.mListBox;
        lib.mListBox = nullptr;
      },
      EAppVideoPlayer);
}

// Sending goes to the player's handler with the file's path; other rows to the library.
TEST_F(OptionsTest, AChosenRowGoesWhereItBelongs) {
  RunLibrary([&](Owner& owner, CLibraryWndPMP& lib) {
    FillLibrary();
    player_test::Calls().clear();
    owner.mCmdHandler = new player_test::RecordingHandler(&owner);
    auto* handler = static_cast<player_test::RecordingHandler*>(owner.mCmdHandler);
    lib.InitLibrary(0);
    Focus(lib, 0);
    lib.DoHandleOptionWndEvent(EOptionItemSelected, 4, 1, nullptr, nullptr, ECMD_PMP_SEND_VIA_EMAIL);
    ASSERT_EQ(handler->sent.size(), 1u);
    const std::vector<UINT8>& m = handler->sent[0];
    std::vector<UINT8> tail;
    for (char16_t c : std::u16string(u"/a/Music/a.mp3")) {
      tail.push_back(static_cast<UINT8>(c));
      tail.push_back(static_cast<UINT8>(c >> 8));
    }
    tail.push_back(0);
    tail.push_back(0);
    ASSERT_GE(m.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), m.end() - static_cast<long>(tail.size())))
        << "the message ends with the focused file's path";
    owner.reports.clear();
    lib.DoHandleOptionWndEvent(EOptionItemSelected, 0, 0, nullptr, nullptr, ECMD_PMP_PLAY_VIA_PHONE);
    ASSERT_EQ(owner.reports.size(), 1u);
    EXPECT_EQ(owner.reports[0].sub, ECMD_PMP_PLAY_VIA_PHONE);
    EXPECT_EQ(owner.reports[0].path, u"/a/Music/a.mp3");
    // Closing posts the close to the player's queue; the player's procedure hands it to its
    // library, which destroys the window.
    lib.UnHideWindow(FALSE);
    lib.DoOpenOptionWnd();
    ASSERT_NE(lib.mOptionWnd, nullptr);
    lib.DoHandleOptionWndEvent(EOptionWndCanceled, -1, -1, nullptr, nullptr, -1);
    UNSIGNED words[kCommandMessageWords], size = 0;
    ASSERT_EQ(NU_Receive_From_Queue(owner.GetAppQueue()->GetHandle(), words, kCommandMessageWords, &size,
                                    NU_NO_SUSPEND),
              NU_SUCCESS);
    EXPECT_EQ(words[0], ECMD_MAIN_PMP_MUI);
    EXPECT_EQ(words[1], kCloseLibraryOptionSub);
    owner.mLibraryWnd = &lib;
    EXPECT_TRUE(owner.HandlePassThroughCommand(words[0], words[1], nullptr, 0));
    owner.mLibraryWnd = nullptr;
    EXPECT_EQ(lib.mOptionWnd, nullptr);
    EXPECT_EQ(lib.mListBox, nullptr);
    delete owner.mCmdHandler;
    owner.mCmdHandler = nullptr;
  });
}

TEST(PlaylistNames, PlaEndingsAreTold) {
  struct Case {
    const char16_t* name;
    UINT8 pla;
  } const kCases[] = {{u"Old.pla", 1}, {u"x.PLA", 1}, {u"a.b.Pla", 1}, {u"pla", 0},
                      {u"Trip", 0},    {u"x.plan", 0}, {u"x.", 0}};
  for (const Case& c : kCases) EXPECT_EQ(GetFormatByMusicPla(c.name), c.pla) << static_cast<int>(c.pla);
}

}  // namespace
