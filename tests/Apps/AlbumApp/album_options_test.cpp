// The album's option menus: the rows of each menu by where the album stands (a table of
// situations, each row with its text, command and sub-list), the menu opened from real album
// windows handing the picked command to the album, and the GIF player's frame placed on the
// viewer's window.

#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumAGIFDecode.h"
#include "Apps/Album/AppUI/inc/AlbumOptions.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/PMPDefs.h"
#include "UIFramework/inc/command_proc.h"
#include "base/key_events.h"
#include "album_board.h"
#include "gtest/gtest.h"

namespace album_test {
namespace {

// "Text=command" for a plain row, "Text/expand>Sub=cmd,Sub=cmd" for a row with a sub-list.
std::vector<std::string> Describe(const std::vector<AlbumOptionRow>& rows) {
  std::vector<std::string> out;
  for (const AlbumOptionRow& r : rows) {
    std::string s = N(r.text);
    if (r.sub.empty()) {
      s += "=" + std::to_string(r.command);
    } else {
      s += "/" + std::to_string(r.expand) + ">";
      for (size_t i = 0; i < r.sub.size(); ++i) {
        s += (i ? "," : "") + N(r.sub[i].text) + "=" + std::to_string(r.sub[i].command);
      }
      if (r.command != 0) s += " carries " + std::to_string(r.command);
    }
    out.push_back(s);
  }
  return out;
}

using Rows = std::vector<std::string>;

const std::string kSendVia = "Send via/3>Multimedia message=81,Email=82,Bluetooth=83";
const std::string kSetAs = "Set as/2>Wallpaper=84,Caller image=85";
const std::string kViewBy = "View by/3>4 x 3 thumbnail view=244,3 x 2 thumbnail view=245,Filmstrip view=246,List=247";
const std::string kListBy = "List by/3>Date=182,Type=183,Name=184,Folders=185";
const std::string kBt = "Bluetooth visibility/2>Selected=256,Multiple=257";
const std::string kPrint = "Print via/2>USB=90,Bluetooth=91";

class AlbumOptionsTest : public AlbumBoard {};

TEST_F(AlbumOptionsTest, EachSituationHasItsRowsInOrder) {
  RunAlbum([&] {
    AlbumMenuState lib;  // the All tab, grid view, a focused unlocked JPEG
    lib.menu = AlbumMenuState::ELibrary;
    lib.itemType = 1;
    lib.itemCount = 5;
    lib.fileExists = true;
    lib.jpeg = true;
    AlbumMenuState libLocked = lib;
    libLocked.locked = true;
    AlbumMenuState libListByName = lib;
    libListByName.listView = true;
    libListByName.listBy = ECMD_ALBUM_LIST_BY_NAME;
    AlbumMenuState libClip = lib;
    libClip.itemType = 0;
    AlbumMenuState libEmptyList = lib;
    libEmptyList.fileExists = false;
    libEmptyList.listView = true;
    AlbumMenuState libEmptyGrid = libEmptyList;
    libEmptyGrid.listView = false;
    AlbumMenuState libNone;
    libNone.menu = AlbumMenuState::ELibrary;
    AlbumMenuState favList = lib;
    favList.tab = EAlbumFavouritesTab;
    favList.folderCount = 0;
    AlbumMenuState favFolders = favList;
    favFolders.folderCount = 2;
    AlbumMenuState favEmptyFolder = favList;
    favEmptyFolder.depth = 1;
    favEmptyFolder.itemCount = 0;
    AlbumMenuState favFolder = favEmptyFolder;
    favFolder.itemCount = 3;

    AlbumMenuState iv;  // the album's own viewer on a turnable JPEG of the All tab
    iv.menu = AlbumMenuState::EViewer;
    iv.start = EAppStartWithDefault;
    iv.itemType = 1;
    iv.viewerExists = true;
    iv.zoomState = 2;
    iv.rotateEnable = true;
    iv.jpeg = true;
    AlbumMenuState ivFav = iv;
    ivFav.tab = EAlbumFavouritesTab;
    AlbumMenuState ivBroken = iv;
    ivBroken.itemType = 2;
    AlbumMenuState ivGif = iv;
    ivGif.animating = true;
    ivGif.jpeg = false;
    AlbumMenuState ivLockedRotate = iv;
    ivLockedRotate.locked = true;
    ivLockedRotate.viewMode = CAlbumIVWnd::ERotate;
    AlbumMenuState ivZoomed = iv;
    ivZoomed.viewMode = CAlbumIVWnd::EZoomMode;

    AlbumMenuState cp = iv;  // a picture the modem side shows
    cp.start = EAppStart;
    cp.playMode = CP_FILE_IPC_TO_AP_PLAY;
    AlbumMenuState cpDefault = cp;
    cpDefault.isDefault = true;
    AlbumMenuState cpUnusable = cp;
    cpUnusable.unusable = true;
    AlbumMenuState cpOwnFile = cp;  // a file of this side opened for the modem side
    cpOwnFile.playMode = AP_FILE_IPC_TO_AP_PLAY;
    cpOwnFile.locked = true;
    AlbumMenuState attachment = cp;
    attachment.attachment = true;
    AlbumMenuState attachmentNoZoom = attachment;
    attachmentNoZoom.zoomState = 0;
    AlbumMenuState otherStart = iv;
    otherStart.start = EAppNoCmd;

    AlbumMenuState embLib = lib;
    embLib.menu = AlbumMenuState::EEmbeddedLibrary;
    AlbumMenuState embLibClip = embLib;
    embLibClip.itemType = 0;
    AlbumMenuState embIv = iv;
    embIv.menu = AlbumMenuState::EEmbeddedViewer;
    embIv.viewMode = CAlbumIVWnd::ERotate;  // the embedded menu ignores the view mode

    const struct {
      const char* name;
      const AlbumMenuState& state;
      bool hasList;
      Rows rows;
    } kCases[] = {
        {"all tab, unlocked JPEG", lib, true,
         {"View=180", "Add to Favourites/2>Selected=75,Multiple=76", "Delete/3>Selected=77,Multiple=78,All=80",
          kSendVia, kSetAs, kViewBy, kListBy, kBt, kPrint, "Lock=92", "Details=93", "Settings=95"}},
        {"all tab, locked", libLocked, true,
         {"View=180", "Add to Favourites/2>Selected=75,Multiple=76", "Delete/3>Selected=77,Multiple=78,All=80",
          kSendVia, kSetAs, kViewBy, kListBy, kBt, kPrint, "Unlock=92", "Details=93", "Settings=95"}},
        {"all tab in list view by name", libListByName, true,
         {"View=180", "Add to Favourites/3>Selected=75,Multiple=76",
          "Delete/3>Selected=77,Multiple=78,By name=240,All=80", kSendVia, kSetAs, kViewBy, kListBy, kBt, kPrint,
          "Lock=92", "Details=93", "Settings=95"}},
        {"all tab, a clip", libClip, true,
         {"Play via/2>Phone=98,Bluetooth stereo headset=99", "Add to Favourites/2>Selected=75,Multiple=76",
          "Delete/3>Selected=77,Multiple=78,All=80", kSendVia, kViewBy, kListBy, kBt, "Lock=92", "Details=93",
          "Settings=95"}},
        {"all tab, nothing focused, list view by date", libEmptyList, true,
         {"Add to Favourites/2>Multiple=76", "Delete/3>Multiple=78,By date=79,All=80", kViewBy, kListBy,
          "Settings=95"}},
        {"all tab, nothing focused, grid", libEmptyGrid, true, {"Settings=95"}},
        {"all tab without items", libNone, false, {}},
        {"favourites without folders", favList, true, {"Create=249"}},
        {"favourites folders", favFolders, true, {"Open=248", "Create=249", "Delete=250", "Rename=251"}},
        {"an empty folder", favEmptyFolder, true, {"Add items from=189"}},
        {"inside a folder", favFolder, true,
         {"View=180", "Add to other list/2>Selected=242,Multiple=243", "Add items from=189",
          "Remove/3>Selected=191,Multiple=192,All=193", kSendVia, kSetAs,
          "View by/3>4 x 3 thumbnail view=244,3 x 2 thumbnail view=245,Filmstrip view=246", kListBy, kBt, kPrint,
          "Details=93", "Settings=95"}},
        {"viewer, all tab", iv, true,
         {"Zoom=73", "Rotate=74", "Add to Favourites=75", "Delete=77", kSendVia, kSetAs, "Slide show=87",
          "Bluetooth visibility=256", kPrint, "Lock=92", "Details=93", "Settings=95"}},
        {"viewer, favourites", ivFav, true,
         {"Zoom=73", "Rotate=74", "Add to other list=242", "Remove=191", kSendVia, kSetAs, "Slide show=87",
          "Bluetooth visibility=256", kPrint, "Details=93", "Settings=95"}},
        {"viewer, a picture that did not open", ivBroken, true, {"Delete=77", "Details=93", "Settings=95"}},
        {"viewer, an animated GIF", ivGif, true,
         {"Add to Favourites=75", "Delete=77", kSendVia, kSetAs, "Slide show=87", "Bluetooth visibility=256",
          "Lock=92", "Details=93", "Settings=95"}},
        {"viewer turning a locked picture", ivLockedRotate, true,
         {"Add to Favourites=75", "Delete=77", kSendVia, kSetAs, "Slide show=87", "Bluetooth visibility=256", kPrint,
          "Unlock=92", "Details=93", "Settings=95"}},
        {"viewer zoomed", ivZoomed, true,
         {"Zoom=73", "Add to Favourites=75", "Delete=77", kSendVia, kSetAs, "Slide show=87",
          "Bluetooth visibility=256", kPrint, "Lock=92", "Details=93", "Settings=95"}},
        {"modem side", cp, true,
         {"Zoom=73", "Rotate=74", "Delete=77", kSendVia, kSetAs, "Slide show=87", "Bluetooth visibility=256", kPrint,
          "Lock=92", "Details=93"}},
        {"modem side, a default wallpaper", cpDefault, true,
         {"Zoom=73", kSetAs, "Slide show=87", kPrint, "Details=93"}},
        {"modem side, not a picture", cpUnusable, true, {"Delete=77", "Details=93"}},
        {"this side's file for the modem side", cpOwnFile, true,
         {"Zoom=73", "Rotate=74", "Delete=77", kSendVia, kSetAs, "Slide show=87", "Bluetooth visibility=256", kPrint,
          "Unlock=92", "Details=93"}},
        {"an attachment", attachment, true, {"Zoom=73"}},
        {"an attachment that cannot zoom", attachmentNoZoom, true, {}},
        {"another start", otherStart, true, {}},
        {"embedded library", embLib, true, {"View=180", kSendVia, kSetAs, "Lock=92", "Bluetooth visibility=256",
                                            "Details=93"}},
        {"embedded library, a clip", embLibClip, true,
         {"Play=98", kSendVia, "Lock=92", "Bluetooth visibility=256", "Details=93"}},
        {"embedded viewer", embIv, true,
         {"Zoom=73", "Rotate=74", "Delete=77", kSendVia, kSetAs, "Lock=92", "Bluetooth visibility=256",
          "Details=93"}},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      bool hasList = !c.hasList;
      EXPECT_EQ(Describe(AlbumOptionRows(c.state, &hasList)), c.rows);
      EXPECT_EQ(hasList, c.hasList);
    }
  });
}

// An album window with one recording observer, as the album makes its menus.
struct CommandAlbum : TestAlbum {
  void HandleCommand(UNSIGNED aCommand) override { commands.push_back(aCommand); }
  std::vector<UNSIGNED> commands;
};

TEST_F(AlbumOptionsTest, MenusOpenFromTheAlbumAndHandTheirCommandsBack) {
  RunAlbum([&] {
    AddRows({{"p1.jpg", "/a/Images/"}, {"p2.jpg", "/a/Images/", 1, 0, 0, 1}});
    CommandAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    ASSERT_NE(library, nullptr);
    ASSERT_GE(library->GetNumberOfItems(), 2u);

    // The library's menu: the focused picture is locked in the tables (no file: not a JPEG).
    // The model's item is the one last opened, which the menu of the focused one ignores.
    const UINT32 locked = S(library->GetImagePath(0)) == u"/a/Images/p2.jpg" ? 0 : 1;
    album.mAlbumModel->SetItemIndex(1 - locked);
    library->SetFocus(locked);
    CAlbumOptions options(&album, library, &album, album.mAlbumModel, nullptr);
    const AlbumMenuState s = options.LibraryState(1);
    EXPECT_EQ(s.tab, 0u);
    EXPECT_TRUE(s.fileExists);
    EXPECT_FALSE(s.jpeg);
    EXPECT_TRUE(s.locked);
    library->SetFocus(1 - locked);
    album.mAlbumModel->SetItemIndex(locked);
    EXPECT_FALSE(options.LibraryState(1).locked);
    library->SetFocus(locked);
    options.OpenLibraryOptionsWnd(1);
    ASSERT_NE(options.mOptionWnd, nullptr);
    ASSERT_NE(options.mListBox, nullptr);
    EXPECT_FALSE(options.IsHidden());
    const std::vector<AlbumOptionRow> rows = AlbumOptionRows(s);
    ASSERT_EQ(options.mListBox->GetListBoxItemCount(), rows.size());
    EXPECT_EQ(options.mItemCount, static_cast<INT8>(rows.size()));
    // Each row shows its number before its text.
    for (UINT32 i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(S(options.mListBox->GetItemText(i)), W(std::to_string(i + 1) + " ") + rows[i].text) << i;
    }

    // A picked row's command goes to the album; a cancel resumes nothing without a viewer.
    options.HandleOptionWndEvent(EOptionItemSelected, 8, -1, nullptr, nullptr, ECMD_ALBUM_DTAILE);
    options.HandleOptionWndEvent(EOptionWndCanceled, 0, 0, nullptr, nullptr, 0);
    EXPECT_EQ(album.commands, (std::vector<UNSIGNED>{ECMD_ALBUM_DTAILE}));

    // A second open shows the same window again.
    COptionWnd* window = options.mOptionWnd;
    options.HideWindow();
    EXPECT_TRUE(options.IsHidden());
    options.OpenLibraryOptionsWnd(1);
    EXPECT_EQ(options.mOptionWnd, window);
    EXPECT_FALSE(options.IsHidden());

    // The modem side's default wallpaper is known by its path in the mode of its own files.
    gAppCommand = EAppStart;
    album.mAlbumFilePlayMode = CP_FILE_IPC_TO_AP_PLAY;
    auto* viewer = new CAlbumIVWnd(&album, &album, nullptr);
    viewer->InitWindow();
    TagDetail detail;
    detail.FilePath = u"brew/mm/Img/Wallpaper/surfing.png";
    detail.FileType = EImage;
    CAlbumOptions cpOptions(&album, nullptr, &album, album.mAlbumModel, viewer);
    const AlbumMenuState cp = cpOptions.ViewerState(CAlbumIVWnd::ENormal, CP_FILE_IPC_TO_AP_PLAY, &detail);
    EXPECT_TRUE(cp.isDefault);
    EXPECT_TRUE(detail.IsDefaultCPFile);
    for (const AlbumOptionRow& r : AlbumOptionRows(cp)) {
      for (UNSIGNED refused : {ECMD_ALBUM_ROTATE, UNSIGNED{ECMD_ALBUM_DELETE_SELECTED}, UNSIGNED{ECMD_ALBUM_LOCK},
                               UNSIGNED{ECMD_ALBUM_BT_VISIBILITY_SELECTED}}) {
        EXPECT_NE(r.command, static_cast<INT32>(refused)) << N(r.text);
      }
      EXPECT_NE(N(r.text), "Send via");
    }
    // Left and right stay with the modem side's browsing while its menu is up.
    cpOptions.OpenIVOptionsWnd(CAlbumIVWnd::ENormal, CP_FILE_IPC_TO_AP_PLAY, &detail);
    ASSERT_NE(cpOptions.mOptionWnd, nullptr);
    rsEvent key{};
    key.eventType = tkeyClick;
    key.eventButtons = EKEYRIGHT;
    const UINT32 selectedBefore = cpOptions.mListBox != nullptr ? cpOptions.mListBox->GetCurrentItemIndex() : 0;
    EXPECT_EQ(cpOptions.GrafixWndProc(cpOptions.mOptionWnd->mWindow, &key, 0), 0);
    if (cpOptions.mListBox != nullptr) {
      EXPECT_EQ(cpOptions.mListBox->GetCurrentItemIndex(), selectedBefore);
    }
    delete viewer;
    gAppCommand = EAppNoCmd;
  });
}

TEST_F(AlbumOptionsTest, TheAnimationFrameIsCentredOnTheViewer) {
  RunAlbum([&] {
    TestAlbum album;
    auto* player = new CAlbumAGIFDecode(&album);
    const struct {
      INT16 w, h, x, y;
    } kFrames[] = {{100, 60, 110, 90}, {224, 176, 48, 32}, {101, 61, 109, 89}};
    for (const auto& f : kFrames) {
      auto* rec = reinterpret_cast<image*>(gImageData);
      rec->imWidth = f.w;
      rec->imHeight = f.h;
      rec->imAlign = 1;
      rec->imBytes = f.w * 2;
      rec->imBits = 16;
      rec->imPlanes = 1;
      player->mImage = rec;
      player->PrepareImage();
      ASSERT_NE(player->mImageControl, nullptr);
      EXPECT_EQ(player->mImageControl->cRect.Xmin, f.x) << f.w;
      EXPECT_EQ(player->mImageControl->cRect.Ymin, f.y) << f.h;
      EXPECT_EQ(player->mImageControl->cRect.Xmax - player->mImageControl->cRect.Xmin, f.w);
    }
    delete player;
  });
}

}  // namespace
}  // namespace album_test
