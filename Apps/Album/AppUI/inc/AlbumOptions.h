// The album's option menus: the slide-in menu the album opens when the user asks for options.
// What it holds depends on where the album stands (the library's All tab, the favourites folder
// list, inside a folder, the album's own viewer, the viewer showing a file for the modem side or
// an attachment, and the two screens of the album embedded in another application). Each row
// carries one album command, handed to the observer (the album window) when the row is picked;
// the menu itself changes nothing.

#pragma once

#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/option_wnd.h"

class CAlbumLibraryWnd;
class CAlbumModel;
class CListBox;
class MAlbumOptionsObserver;
struct TagDetail;

// One row of a menu: a plain row carries its command; a row with a sub-list carries 0 and its
// sub rows carry the commands. aExpand: the sub rows shown when it opens (1 for a plain row).
struct AlbumOptionRow {
  std::u16string text;
  INT32 command = 0;
  UINT32 expand = 1;
  std::vector<AlbumOptionRow> sub;
};

// Everything a menu depends on, read from the library, the model and the viewer.
struct AlbumMenuState {
  enum Menu : UINT8 { ELibrary = 0, EViewer = 1, EEmbeddedLibrary = 2, EEmbeddedViewer = 3 };
  Menu menu = ELibrary;
  AppCmd start = EAppStartWithDefault;  // how the album was started
  UINT32 tab = 0;                       // 0 All, 1 Favourites
  UINT32 depth = 0;                     // Favourites: 0 the folder list, 1 inside a folder
  UINT8 itemType = 2;                   // 0 clip, 1 picture, 2 none or not usable
  UINT32 itemCount = 0;                 // items the library shows
  bool fileExists = false;              // the library's focused item exists
  INT32 folderCount = 0;                // favourites folders
  bool listView = false;                // the library is in list view
  UNSIGNED listBy = 182;                // the library's order
  bool jpeg = false;                    // the file is a JPEG (the viewer: its print-via flag)
  bool locked = false;                  // the model's lock of the file
  // The viewer.
  bool viewerExists = false;
  CAlbumIVWnd::ViewMode viewMode = CAlbumIVWnd::ENormal;
  UINT8 zoomState = 0;
  bool rotateEnable = false;
  bool animating = false;  // an animated GIF is shown
  // A file shown for the modem side.
  UINT8 playMode = 0;        // the viewer's file play mode
  bool unusable = false;     // the picture could not be opened
  bool isDefault = false;    // one of the modem side's default wallpapers
  bool cpLocked = false;     // the lock the modem side reported
  bool attachment = false;   // an e-mail or message attachment
};

// The rows of a menu; aHasList false when the window shows only its jump menu.
std::vector<AlbumOptionRow> AlbumOptionRows(const AlbumMenuState& aState, bool* aHasList = nullptr);

class CAlbumOptions : public MOptionWndObserver {
 public:
  CAlbumOptions(CControlGrafixWnd* aParentWnd, CAlbumLibraryWnd* aAlbumLibrary, MAlbumOptionsObserver* aObserver,
                CAlbumModel* aAlbumModel, CAlbumIVWnd* aAlbumIVWnd);
  ~CAlbumOptions() override;
  CAlbumOptions(const CAlbumOptions&) = delete;
  CAlbumOptions& operator=(const CAlbumOptions&) = delete;

  void OpenLibraryOptionsWnd(UINT8 aItemType);
  void OpenIVOptionsWnd(CAlbumIVWnd::ViewMode aIVViewMode, UINT8 aMode, TagDetail* aFileInfo);
  void OpenEmbeddedLibraryOptionsWnd(UINT8 aItemType);
  void OpenEmbeddedIVOptionsWnd();
  static BOOL IsDefaultWallpaperImage(const std::u16string& aPath) {
    return CAlbumIVWnd::IsDefaultWallpaperImage(aPath);
  }

  void HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                            UNICHAR* aAdditionalText, INT32 aCmd) override;
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);
  bool IsHidden() const;
  void HideWindow();
  void UnHideWindow();
  void RefreshWndBy_APP_DEFINED_EVENT(UNSIGNED) { HideWindow(); }

  // The menu state of the screen the album shows, as the open operations read it.
  AlbumMenuState LibraryState(UINT8 aItemType) const;
  AlbumMenuState ViewerState(CAlbumIVWnd::ViewMode aIVViewMode, UINT8 aMode, TagDetail* aFileInfo) const;

  CControlGrafixWnd* mParentWnd = nullptr;
  CAlbumLibraryWnd* mAlbumLibrary = nullptr;
  COptionWnd* mOptionWnd = nullptr;
  CListBox* mListBox = nullptr;
  MAlbumOptionsObserver* mObserver = nullptr;
  INT8 mItemCount = 0;
  UINT8 mItemType = 0;
  CAlbumModel* mAlbumModel = nullptr;
  CAlbumIVWnd* mAlbumIVWnd = nullptr;

 private:
  // The window with its rows; an open window is only shown again.
  void Open(const AlbumMenuState& aState, bool aJumpMenu);
  UINT32 AddItem(const UNICHAR* aText, bool aHasSubList, INT32 aCommand, UINT32 aExpandRatio);
  void AddSubListBoxItem(UINT32 aIndex, UINT32 aSubIndex, const UNICHAR* aText, INT32 aCommand);
  std::u16string FilePathAt(INT32 aIndex) const;
  std::u16string CurrentFilePath() const;
};
