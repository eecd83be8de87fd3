// The album's library window on the real album tables: its grid items and their marks, the
// list view's rows, "Empty" in every layout, the least loading time, the exit bit during a
// load, the tabs with their depth and stored tab, the film strip's lines, the key table and
// the turned picker's command bar and key hints, what a listing's failure does to the tables,
// and the generator stopped in the list view.

#include "Apps/Common/inc/ThumbnailGenerator.h"
#include "Apps/Album/AppUI/inc/AlbumFilmStrip.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "base/app_notices.h"
#include "base/key_events.h"
#include "FSDB/port/fsdb.h"
#include "album_board.h"
#include "gtest/gtest.h"

namespace album_test {
namespace {

class AlbumLibraryTest : public AlbumBoard {};

rsEvent Click(INT16 aButton) {
  rsEvent e{};
  e.eventType = tkeyClick;
  e.eventButtons = aButton;
  return e;
}

bool Shown(const CTRL* aCtrl) { return aCtrl != nullptr && (aCtrl->cAttrib & HIDEATTR) == 0; }

int Controls(TK_WINDOW aWindow) {
  int n = 0;
  for (CTRL* c = aWindow->ctrlStart; c != nullptr; c = c->next) ++n;
  return n;
}

TEST_F(AlbumLibraryTest, GridItemsCarryPathTypeAndMarks) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/a/", 1, 20260103, 1, 1}, {"b.mp4", "/a/", 0, 20260102, 0, 0},
             {"c.jpg", "/b/", 1, 20260101, 0, 0}});
    fsdbtest::Sql("UPDATE GSetting SET BTVisibleForMMC=1");
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    ASSERT_NE(library->mAllGrid, nullptr);
    ASSERT_EQ(library->GetNumberOfItems(), 3u);
    struct Expect {
      std::u16string path;
      UINT32 type;
      bool bt, lock;
      UINT8 fileType;
    };
    const Expect expect[] = {{u"/a/a.jpg", 0x29, true, true, 1},
                             {u"/a/b.mp4", 0x69, false, false, 0},
                             {u"/b/c.jpg", 0x29, true, false, 1}};
    for (UINT32 i = 0; i < 3; ++i) {
      const CGridItem* item = library->GridItem(i);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(S(item->mImagePath), expect[i].path);
      EXPECT_EQ(item->mGridItemType, expect[i].type);
      EXPECT_EQ(item->mFrontBTChecked, expect[i].bt);
      EXPECT_EQ(item->mFrontLockChecked, expect[i].lock);
      EXPECT_EQ(library->GetFileType(static_cast<INT32>(i)), expect[i].fileType);
    }
    EXPECT_EQ(S(library->GetFilePath(-1)), u"/a/a.jpg");
    EXPECT_EQ(S(library->GetFilePath(7)), u"");
    EXPECT_EQ(library->GetFileType(7), 2);
  });
}

TEST_F(AlbumLibraryTest, ListViewRowsByFolderAndAGroupWithoutFiles) {
  RunAlbum([&] {
    // The last name fits the list of names but its path does not fit a record: its group has
    // a row and no grid.
    AddRows({{"a.jpg", "/a/one/", 1, 3}, {"b.jpg", "/b/two/", 1, 2}, {"c.jpg", "/c/odd/", 1, 1},
             {std::string(200, 'z') + ".jpg", "/a/" + std::string(400, 'f') + "/", 1, 0}});
    fsdbtest::Sql("UPDATE AlbumOption SET ViewBy=3, ListBy=3");
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    ASSERT_NE(library->mViewByListBox, nullptr);
    CListBox* list = library->mViewByListBox;
    // The folder too long for a group's name has no row, nor has the folder on another drive.
    ASSERT_EQ(list->GetListBoxItemCount(), 2u);
    EXPECT_EQ(S(list->GetItemText(0)), u"PMP/one/");
    EXPECT_EQ(S(list->GetItemText(1)), u"memory card/two/");
    EXPECT_NE(list->GetListBoxItem(0)->mListBoxSubItem.mSubGrid, nullptr);
    EXPECT_NE(list->GetListBoxItem(1)->mListBoxSubItem.mSubGrid, nullptr);

    fsdbtest::Sql("UPDATE AlbumOption SET ListBy=2");
    album.RefreshLibraryWnd();
    ASSERT_EQ(list->GetListBoxItemCount(), 4u);
    EXPECT_NE(list->GetListBoxItem(0)->mListBoxSubItem.mSubGrid, nullptr);
    EXPECT_EQ(list->GetListBoxItem(3)->mListBoxSubItem.mSubGrid, nullptr);
  });
}

TEST_F(AlbumLibraryTest, AnEmptyAlbumSaysEmptyInEveryLayoutAndOnFavourites) {
  RunAlbum([&] {
    for (int view = 0; view <= 3; ++view) {
      SCOPED_TRACE(view);
      fsdbtest::Sql("UPDATE AlbumOption SET ViewBy=" + std::to_string(view));
      TestAlbum album;
      CAlbumLibraryWnd* library = OpenLibrary(album);
      EXPECT_TRUE(Shown(library->mEmptyTEXT));
      EXPECT_TRUE(Shown(library->mEmptyTEXTBG));
      EXPECT_EQ(S(library->emptyBuf), u"Empty");
      EXPECT_EQ(library->mLoads, 0u);
      // The centre key on an empty library opens nothing.
      rsEvent centre = Click(EKEYCENTER);
      EXPECT_EQ(album.GrafixWndCommandProc(&centre), 0);
      // Right: the Favourites tab, without categories.
      rsEvent right = Click(EKEYRIGHT);
      library->GrafixWndProc(library->mWindow, &right, 0);
      EXPECT_EQ(library->mCurrentTab, 1u);
      EXPECT_TRUE(Shown(library->mEmptyTEXT));
      library->TabChanged(0, true);
    }
  });
}

TEST_F(AlbumLibraryTest, ALoadKeepsTheWaitingDialogASecondAndTheExitBitStopsIt) {
  RunAlbum([&] {
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i) rows.push_back({"p" + std::to_string(100 + i) + ".jpg", "/a/", 1, 20260101});
    AddRows(rows);
    {
      TestAlbum album;
      const UNSIGNED start = NU_Retrieve_Clock();
      CAlbumLibraryWnd* library = OpenLibrary(album);
      EXPECT_GE(NU_Retrieve_Clock() - start, CAlbumLibraryWnd::kLeastLoadingTicks);
      EXPECT_EQ(library->mLoads, 1u);
      EXPECT_EQ(library->GetNumberOfItems(), 30u);
      EXPECT_EQ(gAlbumLoding, 0);
    }
    NU_Set_Events(&evGrafixDefaultEvent, EV_EMERGENCY_AP_EXIT, NU_OR);
    {
      TestAlbum album;
      CAlbumLibraryWnd* library = OpenLibrary(album);
      EXPECT_EQ(library->GetNumberOfItems(), 1u);
    }
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_EMERGENCY_AP_EXIT, NU_AND);
  });
}

TEST_F(AlbumLibraryTest, TabsKeepTheDepthAndStoreTheTab) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/a/", 1, 20260101}, {"b.jpg", "/a/", 1, 20260102}});
    TestAlbum album;
    album.mAlbumModel->CreateFolder(U(u"Trips"));
    album.mAlbumModel->AddToFavourite(U(u"Trips"), u"/a/b.jpg");
    CAlbumLibraryWnd* library = OpenLibrary(album);
    ASSERT_EQ(library->mGridVector.size(), 1u);
    auto press = [&](INT16 button) {
      rsEvent e = Click(button);
      library->GrafixWndProc(library->mWindow, &e, 0);
    };
    press(EKEYRIGHT);
    EXPECT_EQ(library->mCurrentTab, 1u);
    EXPECT_EQ(album.mAlbumModel->Library(), 1);
    EXPECT_EQ(library->GetNumberOfItems(), 1u);
    press(EKEYCENTER);
    EXPECT_EQ(library->mCurrentFavouriteDepth, 1u);
    EXPECT_EQ(S(library->GetCurrentFile()), u"/a/b.jpg");
    // Left does nothing inside a category; right goes to the tab control, which has no tab
    // beyond Favourites.
    press(EKEYLEFT);
    press(EKEYRIGHT);
    EXPECT_EQ(library->mCurrentTab, 1u);
    EXPECT_EQ(library->mCurrentFavouriteDepth, 1u);
    // A change of tab keeps the depth, and stores the tab.
    library->TabChanged(0, true);
    EXPECT_EQ(library->mCurrentFavouriteDepth, 1u);
    EXPECT_EQ(album.mAlbumModel->Library(), 0);
    UINT32 tab = 9, depth = 9;
    library->CurrentLibrary(tab, depth);
    EXPECT_EQ(tab, 0u);
    EXPECT_EQ(depth, 0u);
    library->TabChanged(1, true);
    library->CurrentLibrary(tab, depth);
    EXPECT_EQ(tab, 1u);
    EXPECT_EQ(depth, 1u);
    // Down closes the category, and on the list hides the library and passes the key on.
    press(EKEYDOWN);
    EXPECT_EQ(library->mCurrentFavouriteDepth, 0u);
    EXPECT_TRUE(album.offered.empty());
    press(EKEYDOWN);
    EXPECT_EQ(album.offered, (std::vector<INT16>{EKEYDOWN}));
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT Library FROM AlbumOption\""), "1\n");
}

TEST_F(AlbumLibraryTest, KeysOfTheAllTabAndThePicker) {
  struct Case {
    AppCmd start;
    INT16 button;
    bool offered;
    UINT32 tabAfter;
  };
  const Case cases[] = {
      {EAppStartWithDefault, EKEYUP, true, 0},      {EAppStartWithDefault, EKEYCENTER, true, 0},
      {EAppStartWithDefault, EKEYDOWN, true, 0},    {EAppStartWithDefault, EKEYLEFT, false, 0},
      {EAppStartWithDefault, EKEYRIGHT, false, 1},  {EAppStartWithDefault, EKEYCAMERA, true, 0},
      {EAppStartWithDefault, EKEYCPSIDEUP, false, 0}, {EAppEmbeded, EKEYLEFT, true, 0},
      {EAppEmbeded, EKEYRIGHT, true, 0},            {EAppEmbeded, EKEYCENTER, true, 0},
  };
  RunAlbum([&] {
    AddRows({{"a.jpg", "/a/", 1, 20260101}, {"b.jpg", "/a/", 1, 20260102}});
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.start << " " << c.button);
      gAppCommand = c.start;
      TestAlbum album;
      CAlbumLibraryWnd* library = OpenLibrary(album);
      rsEvent e = Click(c.button);
      library->GrafixWndProc(library->mWindow, &e, 0);
      EXPECT_EQ(!album.offered.empty(), c.offered);
      EXPECT_EQ(library->mCurrentTab, c.tabAfter);
      EXPECT_FALSE(library->IsHidden());
      library->mAlbumModel->SetLibrary(0);
    }
    gAppCommand = EAppStartWithDefault;
    // Sweeps: right to left on the upper strip goes to the album window, other ones do not.
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    const struct {
      INT16 strip, direction;
      bool offered;
    } sweeps[] = {{ESWEEPONUP, ESWEEPRIGHT2LEFT, true},  {ESWEEPONDOWN, ESWEEPRIGHT2LEFT, true},
                  {ESWEEPONUP, ESWEEPLEFT2RIGHT, false}, {ESWEEPONLEFT, ESWEEPUP2DOWN, false},
                  {ESWEEPONLEFT, ESWEEPRIGHT2LEFT, false}};
    for (const auto& s : sweeps) {
      album.offered.clear();
      rsEvent e{};
      e.eventType = tkeySweep;
      e.eventButtons = s.strip;
      e.eventUser[1] = s.direction;
      library->GrafixWndProc(library->mWindow, &e, 0);
      EXPECT_EQ(!album.offered.empty(), s.offered) << s.strip << " " << s.direction;
    }
    // While the album exits every key is dropped.
    album.offered.clear();
    NU_Set_Events(&evGrafixDefaultEvent, EV_ALBUM_EXITAPPFUNC_LAUNCH, NU_OR);
    rsEvent up = Click(EKEYUP);
    library->GrafixWndProc(library->mWindow, &up, 0);
    EXPECT_TRUE(album.offered.empty());
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_ALBUM_EXITAPPFUNC_LAUNCH, NU_AND);
  });
}

// With the folder closed, the picker opened from the camera takes the modem side's star key as
// its delete menu (Selected, Multiple, All); the album started on its own, or the picker with
// the folder open, leaves the key alone.
TEST_F(AlbumLibraryTest, TheClosedPickersStarKeyOpensItsDeleteMenu) {
  const struct {
    AppCmd start;
    UINT8 hall;
    bool menu;
  } cases[] = {{EAppEmbeded, 1, true}, {EAppEmbeded, 0, false}, {EAppStartWithDefault, 1, false}};
  RunAlbum([&] {
    AddRows({{"a.jpg", "/a/", 1, 20260101}, {"b.jpg", "/a/", 1, 20260102}});
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.start << " hall " << int(c.hall));
      gAppCommand = c.start;
      TheSuperPage.HallSensing = c.hall;
      TestAlbum album;
      OpenLibrary(album);
      CAlbumCommand* command = album.AlbumCommand();
      ASSERT_NE(command, nullptr);
      album.CpKeyProcessing(EKEYCPSTAR);
      CPopupWnd* menu = command->mEmbeddedDeletePopupWnd;
      EXPECT_EQ(menu != nullptr && !menu->IsHidden(), c.menu);
      if (c.menu) {
        ASSERT_NE(command->mEmbeddedDeletePopupListBox, nullptr);
        EXPECT_EQ(command->mEmbeddedDeletePopupListBox->GetListBoxItemCount(), 3u);
        EXPECT_EQ(command->mCommand, ECMD_CAMERA_ALBUM_DELETE);
      }
      delete album.mAlbumCommand;
      album.mAlbumCommand = nullptr;
      album.mAlbumLibraryWnd->mAlbumModel->SetLibrary(0);
    }
    gAppCommand = EAppStartWithDefault;
    TheSuperPage.HallSensing = 0;
  });
}

TEST_F(AlbumLibraryTest, TheTurnedPickerHasItsBarAndOneSetOfHints) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/a/", 1, 20260101}});
    gAppCommand = EAppEmbeded;
    TheSuperPage.HallSensing = 1;
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    EXPECT_EQ(library->mTabControl, nullptr);
    EXPECT_EQ(library->mViewBy, EEmbeddedAlbum4X3);
    EXPECT_EQ(S(library->albumBuf), u"Album");
    ASSERT_NE(library->mCmdBar, nullptr);
    const int controls = Controls(library->mWindow);
    library->RotateMode(true);
    EXPECT_EQ(Controls(library->mWindow), controls);
    for (CPictureBoxBase* hint : {library->mPoundIcon, library->mZeroIcon, library->mLeftArrowIcon,
                                  library->mRightArrowIcon}) {
      EXPECT_NE(hint, nullptr);
    }
    // The side keys move the focus here; the digit keys' sounds are the turned picker's.
    library->RotateMode(false);
    EXPECT_NE(library->mCmdBar, nullptr);
    EXPECT_EQ(library->mPoundIcon, nullptr);
    EXPECT_LT(Controls(library->mWindow), controls);
    EXPECT_EQ(TheSuperPage.HallSensing, 1);
    TheSuperPage.HallSensing = 0;
  });
}

TEST_F(AlbumLibraryTest, FilmStripInformationLines) {
  struct Case {
    UINT32 size;
    UINT16 x, y;
    UINT32 duration;
    UINT8 type;
    std::u16string line;
  };
  const Case cases[] = {{35000, 640, 480, 0, EImageType, u"[34KB] 640X480"},
                        {2048000, 0, 0, 3725400, EVideoType, u"[2000KB] 01:02:05"},
                        {500, 1, 1, 0, ENotSuppotType, u"[0KB] "}};
  RunAlbum([&] {
    for (const Case& c : cases) {
      AlbumDetail d{};
      d.Size = c.size;
      d.ResolutionX = c.x;
      d.ResolutionY = c.y;
      d.Duration = c.duration;
      EXPECT_EQ(CAlbumFilmStrip::InfoText(d, c.type), c.line);
    }
  });
}

// A damaged database found by a listing empties the album tables and asks the manager for the
// rebuild; a refused statement leaves every row and its lock where it was.
TEST_F(AlbumLibraryTest, OnlyADamagedListingEmptiesTheTablesAndAsksForARebuild) {
  RunAlbum([&] {
    static UNSIGNED storage[64];
    std::memset(&AppComQueue, 0, sizeof AppComQueue);
    ASSERT_EQ(NU_Create_Queue(&AppComQueue, const_cast<CHAR*>("AppCom"), storage, 64, NU_VARIABLE_SIZE, 8,
                              NU_FIFO),
              NU_SUCCESS);
    AddRows({{"a.jpg", "/a/", 1, 20260101, 0, 1}, {"b.jpg", "/a/", 1, 20260102}});
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    ASSERT_EQ(library->GetNumberOfItems(), 2u);
    struct Case {
      UINT16 code;
      bool rebuild;
      UINT32 left;
    };
    const Case cases[] = {{FSDB_CONSTRAINT, false, 2}, {FSDB_CORRUPT, true, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.code);
      library->OnListingFailure(c.code);
      UNSIGNED words[8] = {}, size = 0;
      const bool asked = NU_Receive_From_Queue(&AppComQueue, words, 8, &size, NU_NO_SUSPEND) == NU_SUCCESS;
      EXPECT_EQ(asked, c.rebuild);
      if (asked) {
        EXPECT_EQ(size, 2u);
        EXPECT_EQ(words[0], CMD_UMS_EVENT);
        EXPECT_EQ(words[1], SUB_CMD_ERRDB_UPDATE_START);
      }
      album.RefreshLibraryWnd();
      EXPECT_EQ(library->GetNumberOfItems(), c.left);
      if (c.left != 0) {
        EXPECT_NE(album.mAlbumModel->GetFileLock(u"/a/a.jpg"), 0) << "the lock stays";
      }
    }
    NU_Delete_Queue(&AppComQueue);
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT COUNT(*) FROM VNIFiles\""), "0\n");
}

// In the list view the thumbnails decode in the shown row's grid: stopping the generator stops
// that one, and the exit's wait looks at it too.
TEST_F(AlbumLibraryTest, StoppingTheGeneratorInTheListViewStopsTheShownRowsGrid) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/a/one/", 1, 2}, {"b.jpg", "/a/one/", 1, 1}, {"c.jpg", "/b/two/", 1, 0}});
    fsdbtest::Sql("UPDATE AlbumOption SET ViewBy=3, ListBy=3");
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    ASSERT_NE(library->mViewByListBox, nullptr);
    CGrid* row = library->mViewByListBox->GetCurrentSubGrid();
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row, library->mAllGrid);
    ASSERT_NE(row->mThumbnailGenerator, nullptr) << "the shown row's thumbnails are under way";
    row->mThumbnailGenerator->mTGState = ETGDecoding;
    EXPECT_EQ(library->GetTGState(), ETGDecoding);
    library->StopTG();
    EXPECT_EQ(row->mThumbnailGenerator, nullptr);
    EXPECT_EQ(library->GetTGState(), ETGNotActive);
  });
}

TEST_F(AlbumLibraryTest, TheFilmStripFollowsTheFocusedFile) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/a/", 1, 20260102}, {"b.mp4", "/a/", 0, 20260101}});
    fsdbtest::Sql("UPDATE AlbumOption SET ViewBy=2");
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    ASSERT_NE(library->mFilmStrip, nullptr);
    EXPECT_TRUE(library->mFilmStrip->IsShown());
    EXPECT_EQ(library->mFilmStrip->NameText(), u"a.jpg");
    EXPECT_EQ(S(library->mFilmStrip->InfoLine()), u"[0KB] 640X480");
    library->mFilmStrip->ItemChanged(const_cast<UNICHAR*>(U(u"/a/b.mp4")), EVideoType);
    EXPECT_EQ(library->mFilmStrip->NameText(), u"b.mp4");
    EXPECT_EQ(S(library->mFilmStrip->InfoLine()), u"[0KB] 00:00:00");
    library->HideFilmStrip(EAlbumAllTab);
    EXPECT_FALSE(library->mFilmStrip->IsShown());
  });
}

}  // namespace
}  // namespace album_test
