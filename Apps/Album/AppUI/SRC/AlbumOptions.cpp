// The album's option menus: the rows of each menu by where the album stands, and the option
// window that shows them and hands the picked row's command to the album window.

#include "Apps/Album/AppUI/inc/AlbumOptions.h"

#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Album/AppUI/inc/AlbumWnd.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/AlbumLibraryWnd.h"
#include "Apps/Common/inc/PMPDefs.h"
#include "UIFramework/inc/command_proc.h"
#include "base/key_events.h"
#include "Apps/Common/inc/window_lists.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "base/DBGUTL/debug.h"

namespace {

using Row = AlbumOptionRow;

template <class TextId>
Row Plain(TextId aText, UNSIGNED aCommand) {
  return Row{AlbumText(aText), static_cast<INT32>(aCommand), 1, {}};
}

template <class TextId>
Row Sub(TextId aText, UINT32 aExpand, std::vector<Row> aSub) {
  return Row{AlbumText(aText), 0, aExpand, std::move(aSub)};
}

Row PlayVia() {
  return Sub(LPMP_PLAY_VIA_S, 2,
             {Plain(LPMP_PLAY_VIA_PHONE, ECMD_ALBUM_PLAY_VIA_PHONE),
              Plain(LPMP_PLAY_VIA_BT_HEADSET, ECMD_ALBUM_PLAY_VIA_BT_HEADSET)});
}

Row SendVia() {
  return Sub(LOPT_SEND_VIA_S, 3,
             {Plain(LOPT_MMS, ECMD_ALBUM_SEND_VIA_MM_MESSAGE), Plain(LOPT_EMAIL, ECMD_ALBUM_SEND_VIA_EMAIL),
              Plain(LOPT_BT, ECMD_ALBUM_SEND_VIA_BT)});
}

Row SetAs() {
  return Sub(LOPT_SET_AS_S, 2,
             {Plain(LALBUM_SETAS_WALLPAPER, ECMD_ALBUM_SET_AS_WALLPAPER),
              Plain(LALBUM_SETAS_CALLER_IMAGE, ECMD_ALBUM_SET_AS_CALLER_IMAGE)});
}

Row PrintVia() {
  return Sub(LALBUM_PRINT_VIA_S, 2,
             {Plain(LALBUM_PRINT_VIA_USB, ECMD_ALBUM_PRINT_VIA_USB), Plain(LALBUM_PRINT_VIA_BT, ECMD_ALBUM_PRINT_VIA_BT)});
}

Row ViewBy(bool aWithList) {
  std::vector<Row> sub = {Plain(LALBUM_VIEW_BY_4X3_THUMBNAIL_VIEW, ECMD_ALBUM_VIEWBY4X3),
                          Plain(LALBUM_VIEW_BY_3X2_THUMBNAIL_VIEW, ECMD_ALBUM_VIEWBY3X2),
                          Plain(LALBUM_VIEW_BY_FILM_STRIP_VIEW, ECMD_ALBUM_FILMSTRIP)};
  if (aWithList) sub.push_back(Plain(LALBUM_VIEW_BY_LIST, ECMD_ALBUM_LIST));
  return Sub(LALBUM_VIEW_BY_S, 3, std::move(sub));
}

Row ListBy() {
  return Sub(LALBUM_VIEW_LIST_BY_S, 3,
             {Plain(LALBUM_VIEW_LIST_BY_DATE, ECMD_ALBUM_LIST_BY_DATE),
              Plain(LALBUM_VIEW_LIST_BY_TYPE, ECMD_ALBUM_LIST_BY_TYPE),
              Plain(LALBUM_VIEW_LIST_BY_NAME, ECMD_ALBUM_LIST_BY_NAME),
              Plain(LALBUM_VIEW_LIST_BY_FOLDERS, ECMD_ALBUM_LIST_BY_FOLDERS)});
}

Row BtVisibility() {
  return Sub(LOPT_BT_VISIBILITY_S, 2,
             {Plain(LOPT_SELECTED, ECMD_ALBUM_BT_VISIBILITY_SELECTED),
              Plain(LOPT_MULTIPLE, ECMD_ALBUM_BT_VISIBILITY_MULTIPLE)});
}

Row Lock(bool aLocked) { return aLocked ? Plain(LOPT_UNLOCK, ECMD_ALBUM_LOCK) : Plain(LOPT_LOCK, ECMD_ALBUM_LOCK); }

// The delete-by row of the library's order.
Row DeleteBy(UNSIGNED aListBy) {
  switch (aListBy) {
    case ECMD_ALBUM_LIST_BY_DATE: return Plain(LALBUM_DELETE_BY_DATE, ECMD_ALBUM_DELETE_BY_DATE);
    case ECMD_ALBUM_LIST_BY_TYPE: return Plain(LALBUM_DELETE_BY_TYPE, ECMD_ALBUM_DELETE_BY_TYPE);
    case ECMD_ALBUM_LIST_BY_NAME: return Plain(LALBUM_DELETE_BY_NAME, ECMD_ALBUM_DELETE_BY_NAME);
    default: return Plain(LALBUM_DELETE_BY_FOLDERS, ECMD_ALBUM_DELETE_BY_FOLDERS);
  }
}

void AllTabRows(const AlbumMenuState& s, std::vector<Row>& rows) {
  const UINT8 t = s.itemType;
  if (!s.fileExists) {
    if (!s.listView) {
      rows.push_back(Plain(LSETTINGS, ECMD_ALBUM_SETTINGS));
      return;
    }
    if (t != 2) {
      rows.push_back(Sub(LALBUM_ADD_TO_FAVOURITES_S, 2, {Plain(LOPT_MULTIPLE, ECMD_ALBUM_ADD_TO_FAVORITES_MULTIPLE)}));
    }
    rows.push_back(Sub(LOPT_DELETE_S, 3,
                       {Plain(LOPT_MULTIPLE, ECMD_ALBUM_DELETE_MULTIPLE), DeleteBy(s.listBy),
                        Plain(LOPT_ALL, ECMD_ALBUM_DELETE_ALL)}));
    rows.push_back(ViewBy(true));
    rows.push_back(ListBy());
    rows.push_back(Plain(LSETTINGS, ECMD_ALBUM_SETTINGS));
    return;
  }
  if (t == 1) rows.push_back(Plain(LALBUM_VIEW, ECMD_ALBUM_VIEW));
  if (t == 0) rows.push_back(PlayVia());
  if (t != 2) {
    rows.push_back(Sub(LALBUM_ADD_TO_FAVOURITES_S, s.listView ? 3 : 2,
                       {Plain(LOPT_SELECTED, ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED),
                        Plain(LOPT_MULTIPLE, ECMD_ALBUM_ADD_TO_FAVORITES_MULTIPLE)}));
  }
  std::vector<Row> del = {Plain(LOPT_SELECTED, ECMD_ALBUM_DELETE_SELECTED),
                          Plain(LOPT_MULTIPLE, ECMD_ALBUM_DELETE_MULTIPLE)};
  if (s.listView) del.push_back(DeleteBy(s.listBy));
  del.push_back(Plain(LOPT_ALL, ECMD_ALBUM_DELETE_ALL));
  rows.push_back(Sub(LOPT_DELETE_S, 3, std::move(del)));
  if (t != 2) rows.push_back(SendVia());
  if (t == 1) rows.push_back(SetAs());
  rows.push_back(ViewBy(true));
  rows.push_back(ListBy());
  rows.push_back(BtVisibility());
  if (t == 1 && s.jpeg) rows.push_back(PrintVia());
  if (t != 2) rows.push_back(Lock(s.locked));
  rows.push_back(Plain(LDETAILS, ECMD_ALBUM_DTAILE));
  rows.push_back(Plain(LSETTINGS, ECMD_ALBUM_SETTINGS));
}

void FolderRows(const AlbumMenuState& s, std::vector<Row>& rows) {
  const UINT8 t = s.itemType;
  if (t == 1) rows.push_back(Plain(LALBUM_VIEW, ECMD_ALBUM_VIEW));
  if (t == 0) rows.push_back(PlayVia());
  if (t != 2) {
    rows.push_back(Sub(LALBUM_ADD_TO_OTHER_LIST_S, 2,
                       {Plain(LOPT_SELECTED, ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED),
                        Plain(LOPT_MULTIPLE, ECMD_ALBUM_ADD_TO_OTHER_LIST_MULTIPLE)}));
    rows.push_back(Plain(LALBUM_ADD_ITEM_FROM, ECMD_ALBUM_ADD_ITEMS_FROM_ALL));
  }
  rows.push_back(Sub(LPMP_REMOVE_S, 3,
                     {Plain(LOPT_SELECTED, ECMD_ALBUM_REMOVE_SELECTED), Plain(LOPT_MULTIPLE, ECMD_ALBUM_REMOVE_MULTIPLE),
                      Plain(LOPT_ALL, ECMD_ALBUM_REMOVE_ALL)}));
  if (t != 2) rows.push_back(SendVia());
  if (t == 1) rows.push_back(SetAs());
  rows.push_back(ViewBy(false));
  rows.push_back(ListBy());
  rows.push_back(BtVisibility());
  if (t == 1 && s.jpeg) rows.push_back(PrintVia());
  if (t != 2) rows.push_back(Plain(LDETAILS, ECMD_ALBUM_DTAILE));
  rows.push_back(Plain(LSETTINGS, ECMD_ALBUM_SETTINGS));
}

// Zoom and rotate by the view mode; aRotate is the menu's own condition for turning.
void ZoomRotateRows(const AlbumMenuState& s, bool aRotate, std::vector<Row>& rows) {
  if (s.animating) return;
  const bool zoom = s.zoomState > 0;
  const bool rotate = aRotate && s.rotateEnable;
  switch (s.viewMode) {
    case CAlbumIVWnd::ENormal:
      if (zoom) rows.push_back(Plain(LALBUM_ZOOM, ECMD_ALBUM_ZOOM));
      if (rotate) rows.push_back(Plain(LALBUM_ROTATE, ECMD_ALBUM_ROTATE));
      break;
    case CAlbumIVWnd::ERotate:
      if (rotate) rows.push_back(Plain(LALBUM_ROTATE, ECMD_ALBUM_ROTATE));
      break;
    default:
      if (zoom) rows.push_back(Plain(LALBUM_ZOOM, ECMD_ALBUM_ZOOM));
      break;
  }
}

void OwnViewerRows(const AlbumMenuState& s, std::vector<Row>& rows) {
  const bool usable = s.itemType != 2;
  const bool all = s.tab == EAlbumAllTab;
  if (usable) ZoomRotateRows(s, !s.locked, rows);
  if (usable) rows.push_back(all ? Plain(LALBUM_ADD_TO_FAVOURITES, ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED)
                                 : Plain(LPMP_ADD_TO_OTHER_LIST, ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED));
  rows.push_back(all ? Plain(LOPT_DELETE, ECMD_ALBUM_DELETE_SELECTED) : Plain(LPMP_REMOVE, ECMD_ALBUM_REMOVE_SELECTED));
  if (usable) {
    rows.push_back(SendVia());
    rows.push_back(SetAs());
    rows.push_back(Plain(LALBUM_SLIDE_SHOW, ECMD_ALBUM_SLIDE_SHOW));
    rows.push_back(Plain(LOPT_BT_VISIBILITY, ECMD_ALBUM_BT_VISIBILITY_SELECTED));
    if (s.viewerExists && s.jpeg) rows.push_back(PrintVia());
    if (all) rows.push_back(Lock(s.locked));
  }
  rows.push_back(Plain(LDETAILS, ECMD_ALBUM_DTAILE));
  rows.push_back(Plain(LSETTINGS, ECMD_ALBUM_SETTINGS));
}

void ModemViewerRows(const AlbumMenuState& s, std::vector<Row>& rows) {
  if (s.attachment) {
    if (s.zoomState > 0) rows.push_back(Plain(LALBUM_ZOOM, ECMD_ALBUM_ZOOM));
    return;
  }
  const bool usable = !s.unusable;
  if (usable) ZoomRotateRows(s, !s.cpLocked && (s.viewMode != CAlbumIVWnd::ENormal || !s.isDefault), rows);
  if (!s.isDefault) rows.push_back(Plain(LOPT_DELETE, ECMD_ALBUM_DELETE_SELECTED));
  if (usable && !s.isDefault) rows.push_back(SendVia());
  if (usable) rows.push_back(SetAs());
  if (usable) rows.push_back(Plain(LALBUM_SLIDE_SHOW, ECMD_ALBUM_SLIDE_SHOW));
  if (usable && !s.isDefault) rows.push_back(Plain(LOPT_BT_VISIBILITY, ECMD_ALBUM_BT_VISIBILITY_SELECTED));
  if (usable && s.viewerExists && s.jpeg) rows.push_back(PrintVia());
  if (usable) {
    if (s.playMode == CP_FILE_IPC_TO_AP_PLAY && !s.isDefault) rows.push_back(Lock(s.cpLocked));
    if (s.playMode == AP_FILE_IPC_TO_AP_PLAY) rows.push_back(Lock(s.locked));
  }
  rows.push_back(Plain(LDETAILS, ECMD_ALBUM_DTAILE));
}

}  // namespace

std::vector<AlbumOptionRow> AlbumOptionRows(const AlbumMenuState& s, bool* aHasList) {
  std::vector<Row> rows;
  bool hasList = true;
  const UINT8 t = s.itemType;
  switch (s.menu) {
    case AlbumMenuState::ELibrary:
      hasList = s.itemCount > 0 || s.tab != EAlbumAllTab;
      if (!hasList) break;
      if (s.tab == EAlbumAllTab) {
        AllTabRows(s, rows);
      } else if (s.depth == 0) {
        if (s.folderCount > 0) {
          rows.push_back(Plain(LALBUM_OPEN, ECMD_ALBUM_FAVOURITES_FOLDER_OPEN));
          rows.push_back(Plain(LALBUM_CREATE, ECMD_ALBUM_FAVOURITES_FOLDER_CREATE));
          rows.push_back(Plain(LALBUM_DELETE, ECMD_ALBUM_FAVOURITES_FOLDER_DELETE));
          rows.push_back(Plain(LALBUM_RENAME, ECMD_ALBUM_FAVOURITES_FOLDER_RENAME));
        } else {
          rows.push_back(Plain(LALBUM_CREATE, ECMD_ALBUM_FAVOURITES_FOLDER_CREATE));
        }
      } else if (s.itemCount == 0) {
        rows.push_back(Plain(LALBUM_ADD_ITEM_FROM, ECMD_ALBUM_ADD_ITEMS_FROM_ALL));
      } else {
        FolderRows(s, rows);
      }
      break;
    case AlbumMenuState::EViewer:
      if (s.start == EAppStartWithDefault) {
        OwnViewerRows(s, rows);
      } else if (s.start == EAppStart) {
        ModemViewerRows(s, rows);
      }
      break;
    case AlbumMenuState::EEmbeddedLibrary:
      hasList = s.itemCount > 0;
      if (!hasList) break;
      if (t == 1) rows.push_back(Plain(LALBUM_VIEW, ECMD_ALBUM_VIEW));
      if (t == 0) rows.push_back(Plain(LCAMERA_PLAY, ECMD_ALBUM_PLAY_VIA_PHONE));
      if (t != 2) rows.push_back(SendVia());
      if (t == 1) rows.push_back(SetAs());
      if (t != 2) {
        rows.push_back(Lock(s.locked));
        rows.push_back(Plain(LOPT_BT_VISIBILITY, ECMD_ALBUM_BT_VISIBILITY_SELECTED));
      }
      rows.push_back(Plain(LDETAILS, ECMD_ALBUM_DTAILE));
      break;
    case AlbumMenuState::EEmbeddedViewer:
      if (t != 2 && !s.animating) {
        if (s.zoomState > 0) rows.push_back(Plain(LALBUM_ZOOM, ECMD_ALBUM_ZOOM));
        if (!s.locked && s.rotateEnable) rows.push_back(Plain(LALBUM_ROTATE, ECMD_ALBUM_ROTATE));
      }
      rows.push_back(Plain(LOPT_DELETE, ECMD_ALBUM_DELETE_SELECTED));
      if (t != 2) {
        rows.push_back(SendVia());
        rows.push_back(SetAs());
        rows.push_back(Lock(s.locked));
        rows.push_back(Plain(LOPT_BT_VISIBILITY, ECMD_ALBUM_BT_VISIBILITY_SELECTED));
      }
      rows.push_back(Plain(LDETAILS, ECMD_ALBUM_DTAILE));
      break;
  }
  if (aHasList != nullptr) *aHasList = hasList;
  return rows;
}

// ---- The option window ----

CAlbumOptions::CAlbumOptions(CControlGrafixWnd* aParentWnd, CAlbumLibraryWnd* aAlbumLibrary,
                             MAlbumOptionsObserver* aObserver, CAlbumModel* aAlbumModel, CAlbumIVWnd* aAlbumIVWnd)
    : mParentWnd(aParentWnd),
      mAlbumLibrary(aAlbumLibrary),
      mObserver(aObserver),
      mAlbumModel(aAlbumModel),
      mAlbumIVWnd(aAlbumIVWnd) {}

CAlbumOptions::~CAlbumOptions() {
  delete mListBox;
  mListBox = nullptr;
  delete mOptionWnd;
  mOptionWnd = nullptr;
  mAlbumIVWnd = nullptr;
}

std::u16string CAlbumOptions::FilePathAt(INT32 aIndex) const {
  if (mAlbumLibrary == nullptr || aIndex < 0) return {};
  const UNICHAR* path = mAlbumLibrary->GetFilePath(aIndex);
  return path == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(path));
}

std::u16string CAlbumOptions::CurrentFilePath() const {
  if (mAlbumModel == nullptr) return {};
  return FilePathAt(static_cast<INT32>(mAlbumModel->ItemIndex()));
}

AlbumMenuState CAlbumOptions::LibraryState(UINT8 aItemType) const {
  AlbumMenuState s;
  s.menu = AlbumMenuState::ELibrary;
  s.start = gAppCommand;
  s.itemType = aItemType;
  if (mAlbumLibrary == nullptr) return s;
  mAlbumLibrary->CurrentLibrary(s.tab, s.depth);
  s.itemCount = mAlbumLibrary->GetNumberOfItems();
  s.fileExists = mAlbumLibrary->IsOptionAvailable();
  if (mAlbumModel != nullptr) {
    const auto tab = static_cast<AlbumLibraryTab>(s.tab);
    s.listView = mAlbumModel->ViewBy(tab) == EAlbumList1X3;
    s.listBy = mAlbumModel->ListBy(tab);
    if (s.tab != EAlbumAllTab && s.depth == 0) s.folderCount = mAlbumModel->GetFolderCount();
  }
  // The library's menu speaks of the focused item, which the model learns only when an item
  // is opened.
  const std::u16string path = FilePathAt(mAlbumLibrary->GetCurrentItemIndex());
  if (s.fileExists && aItemType != 2 && !path.empty()) {
    if (mAlbumModel != nullptr) s.locked = mAlbumModel->GetFileLock(path) == 1;
    if (aItemType == 1) {
      CImageHandler handler;
      s.jpeg = handler.CheckFileFormat(reinterpret_cast<const t_char*>(path.c_str()), 0) == JPG_FILE;
    }
  }
  return s;
}

AlbumMenuState CAlbumOptions::ViewerState(CAlbumIVWnd::ViewMode aIVViewMode, UINT8 aMode, TagDetail* aFileInfo) const {
  AlbumMenuState s;
  s.menu = AlbumMenuState::EViewer;
  s.start = gAppCommand;
  s.viewMode = aIVViewMode;
  s.playMode = aMode;
  s.attachment = gAttachFile;
  std::u16string path;
  if (gAppCommand == EAppStart) {
    if (aFileInfo != nullptr) {
      path = aFileInfo->FilePath;
      if (mAlbumIVWnd != nullptr && mAlbumIVWnd->GetFilePlayMode() == CP_FILE_IPC_TO_AP_PLAY) {
        aFileInfo->IsDefaultCPFile = IsDefaultWallpaperImage(path);
      }
      s.unusable = aFileInfo->FileType == EUnknownFile;
      s.isDefault = aFileInfo->IsDefaultCPFile != FALSE;
      s.cpLocked = aFileInfo->Locked != 0;
    }
  } else {
    if (mAlbumLibrary != nullptr) {
      mAlbumLibrary->CurrentLibrary(s.tab, s.depth);
      if (mAlbumModel != nullptr) s.itemType = mAlbumLibrary->GetFileType(static_cast<INT32>(mAlbumModel->ItemIndex()));
    }
    path = CurrentFilePath();
  }
  if (mAlbumModel != nullptr && !path.empty()) s.locked = mAlbumModel->GetFileLock(path) == 1;
  if (mAlbumIVWnd != nullptr) {
    s.viewerExists = true;
    s.zoomState = mAlbumIVWnd->GetZoomState();
    s.rotateEnable = mAlbumIVWnd->GetRotateEnable() != FALSE;
    s.animating = mAlbumIVWnd->mAlbumAGIFDecode != nullptr;
    s.jpeg = mAlbumIVWnd->mUsingPrintvia != FALSE;
  }
  return s;
}

UINT32 CAlbumOptions::AddItem(const UNICHAR* aText, bool aHasSubList, INT32 aCommand, UINT32 aExpandRatio) {
  ++mItemCount;
  if (aHasSubList) {
    return mListBox->AddItem(mItemCount, aText, EListText | ESubListBox | EFrontNumber, nullptr, 0, 0, false, 0, FALSE,
                             aExpandRatio);
  }
  return mListBox->AddItem(mItemCount, aText, EListText | EFrontNumber, nullptr, aCommand, 0, false, 0, FALSE, 1);
}

void CAlbumOptions::AddSubListBoxItem(UINT32 aIndex, UINT32 aSubIndex, const UNICHAR* aText, INT32 aCommand) {
  mListBox->AddSubListBoxItem(aIndex, aSubIndex, aText, EListText, nullptr, aCommand, 0, FALSE);
}

void CAlbumOptions::Open(const AlbumMenuState& aState, bool aJumpMenu) {
  if (mOptionWnd != nullptr) {
    mOptionWnd->UnHideWindow();
    return;
  }
  bool hasList = true;
  const std::vector<AlbumOptionRow> rows = AlbumOptionRows(aState, &hasList);
  mOptionWnd = new COptionWnd(hasList ? TRUE : FALSE, aJumpMenu ? TRUE : FALSE, nullptr);
  mOptionWnd->CreateWindow(false, mParentWnd, static_cast<UINT16>(EAppAlbum), this);
  if (hasList) {
    mListBox = CreateOptionList(mOptionWnd, nullptr);
    for (const AlbumOptionRow& row : rows) {
      const UINT32 index =
          AddItem(reinterpret_cast<const UNICHAR*>(row.text.c_str()), !row.sub.empty(), row.command, row.expand);
      UINT32 subIndex = 0;
      for (const AlbumOptionRow& sub : row.sub) {
        AddSubListBoxItem(index, ++subIndex, reinterpret_cast<const UNICHAR*>(sub.text.c_str()), sub.command);
      }
    }
  }
  mOptionWnd->InitOptionWnd(mListBox);
}

void CAlbumOptions::OpenLibraryOptionsWnd(UINT8 aItemType) {
  ASSERT(mAlbumLibrary != nullptr);
  if (mAlbumLibrary == nullptr) return;
  mItemType = aItemType;
  Open(LibraryState(aItemType), true);
}

void CAlbumOptions::OpenIVOptionsWnd(CAlbumIVWnd::ViewMode aIVViewMode, UINT8 aMode, TagDetail* aFileInfo) {
  Open(ViewerState(aIVViewMode, aMode, aFileInfo), gAppCommand != EAppStart);
}

void CAlbumOptions::OpenEmbeddedLibraryOptionsWnd(UINT8 aItemType) {
  mItemType = aItemType;
  AlbumMenuState s = LibraryState(aItemType);
  s.menu = AlbumMenuState::EEmbeddedLibrary;
  Open(s, true);
}

void CAlbumOptions::OpenEmbeddedIVOptionsWnd() {
  AlbumMenuState s = ViewerState(CAlbumIVWnd::ENormal, 0, nullptr);
  s.menu = AlbumMenuState::EEmbeddedViewer;
  Open(s, true);
}

void CAlbumOptions::HandleOptionWndEvent(OptionWndEvent aEvent, INT32, INT32, UNICHAR*, UNICHAR*, INT32 aCmd) {
  switch (aEvent) {
    case EOptionItemSelected:
      DBG_LINE(KGRAFIX, "[CAlbumOptions] command %d", static_cast<int>(aCmd));
      if (mObserver != nullptr) mObserver->HandleCommand(static_cast<UNSIGNED>(aCmd));
      break;
    case EOptionWndCanceled:
      if (mAlbumIVWnd != nullptr) mAlbumIVWnd->ResumeAGIFDecode();
      break;
    default: break;
  }
}

INT32 CAlbumOptions::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (mOptionWnd == nullptr || pEvent == nullptr) return 0;
  // The modem side browses with the side keys while it shows its file.
  if (pEvent->eventType == tkeyClick && gAppCommand == EAppStart &&
      (pEvent->eventButtons == EKEYLEFT || pEvent->eventButtons == EKEYRIGHT)) {
    return 0;
  }
  return mOptionWnd->GrafixWndProc(aWnd, pEvent, aCommand);
}

void CAlbumOptions::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (mOptionWnd != nullptr) mOptionWnd->CommandProc(aMainCmd, aSubCmd, aData, aSize);
}

bool CAlbumOptions::IsHidden() const { return mOptionWnd == nullptr || mOptionWnd->IsHidden(); }

void CAlbumOptions::HideWindow() {
  if (mOptionWnd != nullptr) mOptionWnd->HideWindow();
}

void CAlbumOptions::UnHideWindow() {
  if (mOptionWnd != nullptr) mOptionWnd->UnHideWindow();
}
