// The album's library window: creation, tabs and lists, grids, filling, favourites, the empty
// marker, the reset and the queries. Its keys and the embedded picker are in
// AlbumLibraryKeys.cpp.

#include "Apps/Common/inc/AlbumLibraryWnd.h"

#include <algorithm>

#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/Album/AppUI/inc/AlbumFilmStrip.h"
#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "base/app_notices.h"
#include "base/base/superpage.h"
#include "UIFramework/inc/command_proc.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/base/panic.h"
#include "image_index.h"

namespace {
constexpr UINT32 kTabTextUnits = 255;
constexpr UINT32 kRowsPerPage = 6;
const CRect kListRect(0, 72, 320, 156);
constexpr INT32 kTransparent = 0xF81F;

bool EventBit(UNSIGNED aBit) {
  UNSIGNED got = 0;
  return NU_Retrieve_Events(&evGrafixDefaultEvent, aBit, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS;
}

const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }
}  // namespace

CAlbumLibraryWnd::CAlbumLibraryWnd(CAlbumWnd* aAlbumWnd, CControlGrafixWnd* aParentWnd, CAlbumModel* aAlbumModel,
                                   MAlbumCommandObserver*, MSEAgent* aSEAgent)
    : CControlGrafixWnd(FALSE), mAlbumWnd(aAlbumWnd), mParentWnd(aParentWnd), mAlbumModel(aAlbumModel),
      mSEAgent(aSEAgent) {}

CAlbumLibraryWnd::~CAlbumLibraryWnd() {
  GrafixExitProc(mWindow);
  mGridVector.clear();
  mGridVector.shrink_to_fit();
}

bool CAlbumLibraryWnd::Embedded() { return gAppCommand == EAppEmbeded; }

bool CAlbumLibraryWnd::Landscape() const { return Embedded() && TheSuperPage.HallSensing == 1; }

void CAlbumLibraryWnd::CreateLibraryWnd() {
  CreateWindow(mParentWnd, APPLICATION, u"", 0, 0, 320, 240, 0, 0);
  theWndSetUp.wTitle = Embedded() ? u"EmbededAlbumLibraryWnd" : u"AlbumLibraryWnd";
  theWndSetUp.cBack = kTransparent;
  theWndSetUp.cBackChangeFlag = TRUE;
  TK_Window_Setup(mWindow);
  mAlbumBGPictureBox = new CPictureBoxBase(this);
  mAlbumBGPictureBox->SetAndPrepare(BMP_IMG_MUSICPLAYER_MUSICPLAYER_BG, 0, 0, 320, 240,
                                    static_cast<INT32>(GetCTLID(TRUE)));
  if (Embedded()) {
    mTitlePicture = new CPictureBoxBase(this);
    mTitlePicture->SetAndPrepare(BMP_IMG_01_WIDGET_WIDGET_TITLE_BG3, 0, 0, 320, 60,
                                 static_cast<INT32>(GetCTLID(TRUE)));
  }
  DisableSoundOnVerticalSweep();
}

void CAlbumLibraryWnd::InitAlbumLibrary() {
  if (mImageHandler == nullptr) mImageHandler = new CImageHandler;
  if (mAppInterface == nullptr) mAppInterface = new CAppInterface;
  if (Embedded()) {
    mTabCount = 0;
    mCurrentTab = EAlbumAllTab;
    mCurrentFavouriteDepth = 0;
    return;
  }
  mCurrentTab = mAlbumModel->Library();
  mCurrentFavouriteDepth = 0;
  mTabCount = 2;
  InitAlbumLibraryListWnd();
  const std::u16string captions[2] = {AlbumText(LALBUM_LIB_ALL), AlbumText(LALBUM_LIB_FAVOURITES)};
  auto** items = new UNICHAR*[2];
  for (int tab = 0; tab < 2; ++tab) {
    if (mTabTexts[tab] == nullptr) mTabTexts[tab] = new UNICHAR[kTabTextUnits]();
    for (size_t i = 0; i < captions[tab].size() && i + 1 < kTabTextUnits; ++i) mTabTexts[tab][i] = captions[tab][i];
    items[tab] = new UNICHAR[kTabTextUnits];
    std::copy(mTabTexts[tab], mTabTexts[tab] + kTabTextUnits, items[tab]);
  }
  mTabControlRect = CRect(0, 0, 320, 60);
  mTabControlStruct = CTabControlStruct{this, static_cast<INT32>(mTabCount), items, mTabControlRect};
  mTabControl = new CTabControl(this, this, false);
  mTabControl->SetData(mTabControlStruct, static_cast<UINT8>(mCurrentTab));
  mTabControl->PrepareControl();
  mTabControl->DrawControl();
}

void CAlbumLibraryWnd::InitAlbumLibraryListWnd() {
  CListBoxInfo info;
  info.mWnd = mWindow;
  info.mNumberOfItemsPerPage = kRowsPerPage;
  info.mListBoxRect = kListRect;
  info.mScrollBarType = EScrollBarLeft;
  info.mFlushType = EDelayedFlush;
  info.mSettingStyle = ESettingStyleNone;
  if (mFavListBox == nullptr) {
    mFavListBox = new CListBox(this, nullptr, nullptr);
    info.mDrawingType = ENormalLibrary;
    mFavListBox->InitListBox(info, -1);
  }
  if (mViewByListBox == nullptr) {
    mViewByListBox = new CListBox(this, this, nullptr);
    info.mDrawingType = EAlbumLibrary;
    mViewByListBox->InitListBox(info, -1);
  }
}

CGrid* CAlbumLibraryWnd::NewGrid(GridDrawingType aType, AlbumLibraryTab aTab) {
  MGridItemChangeObserver* observer = nullptr;
  if (aType == EAlbumFilmStrip1X3) {
    CAlbumFilmStrip*& strip = StripOf(aTab);
    if (strip == nullptr) strip = new CAlbumFilmStrip(this, mImageHandler);
    observer = strip;
  }
  auto* grid = new CGridAsynch(this, observer, mImageHandler, mParentWnd);
  CGridInfo info{};
  info.mDrawingType = aType;
  info.mFlushType = EGridDelayedFlush;
  grid->InitGrid(info, 0);
  return grid;
}

void CAlbumLibraryWnd::InitAlbumLibrary2nd(bool aUPUpdate) {
  if (Embedded()) {
    mViewBy = EEmbeddedAlbum4X3;
    InitEmbeddedControl();
    CControlGrafixWnd::UnHideWindow(false);
    mAllGrid = NewGrid(EEmbeddedAlbum4X3, EAlbumAllTab);
    RotateMode(TheSuperPage.HallSensing == 1);
  } else {
    mGridVector.clear();
    mViewBy = mAlbumModel->ViewBy(EAlbumAllTab);
    mFavViewBy = mAlbumModel->ViewBy(EAlbumFavouritesTab);
    CControlGrafixWnd::UnHideWindow(false);
    mAllGrid = NewGrid(mViewBy, EAlbumAllTab);
    const INT32 folders = mAlbumModel->GetFolderCount();
    for (INT32 i = 0; i < folders; ++i) mGridVector.push_back(NewGrid(mFavViewBy, EAlbumFavouritesTab));
  }
  if (aUPUpdate) {
    SaveScrPort();
    CTRL_Paint_Controls(mWindow);
    CControlGrafixWnd::ShowWindow(nullptr);
    RestoreScrPort();
  }
}

void CAlbumLibraryWnd::OpenLibrary(bool aFirst) {
  if (aFirst) AttachSysIndicator(mSEAgent, 0x1ffff, FALSE);
  if (Embedded()) {
    OpenEmbeddedLibrary();
  } else if (mCurrentTab == EAlbumAllTab) {
    OpenAllLibrary();
  } else if (mCurrentTab == EAlbumFavouritesTab) {
    OpenFavouritesLibrary();
  } else {
    ASSERT(false);
  }
  if (aFirst) {
    SaveScrPort();
    CControlGrafixWnd::ShowWindow(nullptr);
    RestoreScrPort();
  }
}

void CAlbumLibraryWnd::Loading(const std::function<void()>& aLoad) {
  const std::u16string loading = AlbumText(LDLG_LOADING);
  const INT32 dialog = CAppInterface::RegisterAppDlg(this, EDlgWaiting, ECmdNone, U(loading), 3000, 0);
  const UNSIGNED start = NU_Retrieve_Clock();
  aLoad();
  const UNSIGNED spent = NU_Retrieve_Clock() - start;
  if (spent < kLeastLoadingTicks) {
    // The UI lock is not held while waiting: the dialog and the indicators draw meanwhile.
    MGrafixProc::ReleaseUILock();
    NU_Sleep(kLeastLoadingTicks - spent);
    MGrafixProc::ObtainUILock();
  }
  CAppInterface::RequestWaitingDlgDelete(dialog);
  ++mLoads;
}

void CAlbumLibraryWnd::OpenAllLibrary() {
  ASSERT(mViewByListBox != nullptr && mAllGrid != nullptr);
  if (mViewByListBox == nullptr || mAllGrid == nullptr) return;
  gAlbumLoding = 1;
  if (mViewBy == EAlbumList1X3) {
    OpenAllListView();
  } else {
    OpenAllGridView();
  }
  gAlbumLoding = 0;
  if (gCheckAlbumDBStatus == FSDB_CORRUPT || gCheckAlbumDBStatus == FSDB_CONSTRAINT) {
    const UINT16 code = gCheckAlbumDBStatus;
    gCheckAlbumDBStatus = 0;
    OnListingFailure(code);
  }
  MGrafixProc::UpdateUILock();
}

void CAlbumLibraryWnd::OnListingFailure(UINT16 aCode) {
  // Only a damaged database is emptied and rebuilt; a constraint failure of one listing is not
  // a reason to drop every lock, favourite and visibility mark.
  if (aCode == FSDB_CORRUPT) {
    AlbumDB().Clean();
    UNSIGNED message[2] = {CMD_UMS_EVENT, SUB_CMD_ERRDB_UPDATE_START};
    NU_Send_To_Queue(&AppComQueue, message, 2, NU_NO_SUSPEND);
  } else if (aCode != 0) {
    DBG_LINE(KGRAFIX, "[AlbumLibraryWnd] the album list failed (%d); the tables stay", aCode);
  }
}

bool CAlbumLibraryWnd::FolderRowText(const std::u16string& aFolder, std::u16string& aText) {
  if (aFolder.compare(0, 3, u"/a/") == 0) {
    aText = u"PMP" + aFolder.substr(2);
    return true;
  }
  if (aFolder.compare(0, 3, u"/b/") == 0) {
    aText = u"memory card" + aFolder.substr(2);
    return true;
  }
  return false;
}

void CAlbumLibraryWnd::OpenAllListView() {
  mViewByListBox->ResetListBox(nullptr);
  const UNSIGNED listBy = mAlbumModel->ListBy(EAlbumAllTab);
  const CListVector names = mAlbumModel->GetListName(static_cast<INT32>(listBy));
  if (names.empty()) {
    DisplayEmpty(true);
    return;
  }
  DisplayEmpty(false);
  Loading([&] {
    std::vector<const CListInfo*> groups;
    for (size_t i = 0; i < names.size(); ++i) {
      if (i % 10 == 0) MGrafixProc::UpdateUILock();
      std::u16string text = reinterpret_cast<const char16_t*>(names[i].mListName);
      if (listBy == ECMD_ALBUM_LIST_BY_FOLDERS && !FolderRowText(text, text)) continue;
      mViewByListBox->AddItem(U(text), EListText | ESubGrid, nullptr, -1, static_cast<UINT32>(groups.size()));
      groups.push_back(&names[i]);
    }
    for (size_t row = 0; row < groups.size(); ++row) {
      if (row % 10 == 0) MGrafixProc::UpdateUILock();
      const UNICHAR* key = groups[row]->mListName;
      CFileVector files;
      switch (listBy) {
        case ECMD_ALBUM_LIST_BY_TYPE: files = mAlbumModel->GetFileListByType(key); break;
        case ECMD_ALBUM_LIST_BY_NAME: files = mAlbumModel->GetFileListByName(key); break;
        case ECMD_ALBUM_LIST_BY_FOLDERS: files = mAlbumModel->GetFileListByFolder(key); break;
        default: files = mAlbumModel->GetFileListByDate(key); break;
      }
      if (!files.empty()) {
        CGrid* grid = NewGrid(EAlbumList1X3, EAlbumAllTab);
        UpdateGrid(files, grid, nullptr);
        mViewByListBox->AddSubGrid(static_cast<UINT32>(row), grid);
      }
      if (EventBit(EV_EMERGENCY_AP_EXIT)) break;
    }
    mViewByListBox->DrawListBox(true);
  });
}

void CAlbumLibraryWnd::OpenAllGridView() {
  mViewByListBox->HideListBox();
  if (mAllGrid->GetNumberOfItems() != 0) {
    mAllGrid->RefreshGrid();
    if (mViewBy == EAlbumFilmStrip1X3 && mFilmStrip != nullptr) mFilmStrip->UnHideFilmStrip();
    SaveScrPort();
    CTRL_Paint_Controls(mWindow);
    RestoreScrPort();
    return;
  }
  const UNSIGNED listBy = mAlbumModel->ListBy(EAlbumAllTab);
  if (mAlbumModel->GetAllFileListCount(static_cast<INT32>(listBy)) == 0) {
    DisplayEmpty(true);
    return;
  }
  MGrafixProc::UpdateUILock();
  DisplayEmpty(false);
  Loading([&] {
    UpdateGrid(mAlbumModel->GetAllFileList(static_cast<INT32>(listBy)), mAllGrid, nullptr);
    mAllGrid->DrawGrid();
    if (mViewBy == EAlbumFilmStrip1X3) ShowFilmStrip(EAlbumAllTab);
  });
}

void CAlbumLibraryWnd::UpdateGrid(const CFileVector& aFiles, CGrid* aGrid, const UNICHAR*) {
  ASSERT(aGrid != nullptr);
  if (aGrid == nullptr) return;
  const UINT8 cardVisible = GetBTVisibilityMMC();
  for (size_t i = 0; i < aFiles.size(); ++i) {
    if (i % 10 == 0) MGrafixProc::UpdateUILock();
    const _CFileInfo* file = aFiles[i];
    CGridItem item{};
    item.mImagePath = new UNICHAR[512]();
    size_t n = 0;
    for (const UNICHAR* p = file->mPathName; *p != 0 && n + 1 < 512; ++p) item.mImagePath[n++] = *p;
    for (const UNICHAR* p = file->mFileName; *p != 0 && n + 1 < 512; ++p) item.mImagePath[n++] = *p;
    item.mGridItemType = EThumbnail | EBTImage | ELockImage;
    if (file->mFileType == 0) item.mGridItemType |= EVideoIndicator;
    item.mIsHeapImage = true;
    item.mIsHeapFocusImage = true;
    item.mFrontBTChecked = IsMMCPath(item.mImagePath) ? cardVisible != 0 : file->mBTVisible == 1;
    item.mFrontLockChecked = file->mLocked == 1;
    item.mFileType = static_cast<UINT8>(file->mFileType);
    aGrid->AddItem(item);
    if (EventBit(EV_EMERGENCY_AP_EXIT)) break;
  }
  if (Embedded()) RotateMode(TheSuperPage.HallSensing != 0);
  MGrafixProc::UpdateUILock();
}

UINT8 CAlbumLibraryWnd::GetBTVisibilityMMC() const {
  UINT8 visible = 0;
  GSettingDB().GetBTVisibleForMMC(&visible);
  return visible;
}

CGrid* CAlbumLibraryWnd::FocusedCategoryGrid() const {
  const INT32 row = CurrentItemIndexFavMain();
  if (row < 0 || static_cast<size_t>(row) >= mGridVector.size()) return nullptr;
  return mGridVector[static_cast<size_t>(row)];
}

void CAlbumLibraryWnd::UpdateFavListbox() {
  ASSERT(mFavListBox != nullptr);
  if (mFavListBox == nullptr) return;
  mFavListBox->ResetListBox(nullptr);
  const CFolderVector folders = mAlbumModel->GetFolderList();
  if (folders.empty()) {
    DisplayEmpty(true);
    return;
  }
  DisplayEmpty(false);
  for (size_t i = 0; i < folders.size(); ++i) {
    mFavListBox->AddItem(U(folders[i].mFolderName), EListText, nullptr, -1, static_cast<UINT32>(i));
  }
  mFavListBox->DrawListBox(true);
}

void CAlbumLibraryWnd::OpenFavouritesLibrary() {
  if (mCurrentFavouriteDepth == 0) {
    UpdateFavListbox();
    return;
  }
  CGrid* grid = FocusedCategoryGrid();
  if (grid == nullptr) return;
  CGridInfo info{};
  info.mDrawingType = mFavViewBy;
  info.mFlushType = EGridDelayedFlush;
  grid->InitGrid(info, 0);
  const std::u16string name = mAlbumModel->GetFolderList()[static_cast<size_t>(CurrentItemIndexFavMain())].mFolderName;
  const INT32 listBy = static_cast<INT32>(mAlbumModel->ListBy(EAlbumFavouritesTab));
  if (mAlbumModel->GetSelectFileListCount(U(name), listBy) == 0) {
    DisplayEmpty(true);
    return;
  }
  DisplayEmpty(false);
  Loading([&] {
    UpdateGrid(mAlbumModel->GetSelectFileList(U(name), listBy), grid, U(name));
    grid->DrawGrid();
    if (mFavViewBy == EAlbumFilmStrip1X3) ShowFilmStrip(EAlbumFavouritesTab);
  });
}

void CAlbumLibraryWnd::OpenCurrentFavouritesLibrary() {
  mFavViewBy = mAlbumModel->ViewBy(EAlbumFavouritesTab);
  if (mCurrentTab != EAlbumFavouritesTab || mCurrentFavouriteDepth != 1) return;
  ASSERT(mFavListBox != nullptr);
  if (mFavListBox == nullptr) return;
  DrawSubListTitle();
  OpenFavouritesLibrary();
}

void CAlbumLibraryWnd::OpenFavouritesSubList() {
  DetachSysIndicator(mSEAgent);
  if (mFavListBox != nullptr) mFavListBox->HideListBox();
  DrawSubListTitle();
  mCurrentFavouriteDepth = 1;
  OpenLibrary(true);
}

void CAlbumLibraryWnd::DrawSubListTitle() {
  SaveScrPort();
  if (mFavouritesSubTitle == nullptr) {
    mFavouritesSubTitle = new CPictureBoxBase(this);
    mFavouritesSubTitle->SetAndPrepare(BMP_IMG_01_WIDGET_WIDGET_TITLE_BG3, 0, 0, 320, 60,
                                       static_cast<INT32>(GetCTLID(TRUE)));
  }
  mFavouritesSubTitle->ShowControl();
  if (mTitleLabel != nullptr) {
    mTitleLabel->SetFocus(false);
    delete mTitleLabel;
    mTitleLabel = nullptr;
  }
  std::u16string name;
  const INT32 row = CurrentItemIndexFavMain();
  const CFolderVector folders = mAlbumModel->GetFolderList();
  if (row >= 0 && static_cast<size_t>(row) < folders.size()) name = folders[static_cast<size_t>(row)].mFolderName;
  mTitleLabel = new CLabel(this);
  mTitleLabel->CreateLabel(U(name), CRect(13, 16, 294, 44), 0xFFFF, kTransparent, 0xFFFF, kTransparent, FALSE);
  mTitleLabel->SetAttrib(SS_20b, 1, -1);
  mTitleLabel->SetContext(U(name));
  mTitleLabel->SetTextOffset(0, 0);
  mTitleLabel->SetFocus(false);
  mTitleLabel->ShowControl();
  CTRL_Paint_Controls(mWindow);
  CControlGrafixWnd::ShowWindow(nullptr);
  RestoreScrPort();
}

void CAlbumLibraryWnd::HideSubListTitle() {
  if (mTitleLabel != nullptr) mTitleLabel->HideControl();
  if (mFavouritesSubTitle != nullptr) mFavouritesSubTitle->HideControl();
}

void CAlbumLibraryWnd::CloseFavouritesSubList() {
  if (CGrid* grid = FocusedCategoryGrid()) grid->HideGrid();
  DisplayEmpty(false);
  HideSubListTitle();
  HideFilmStrip(EAlbumFavouritesTab);
  SaveScrPort();
  CTRL_Paint_Controls(mWindow);
  RestoreScrPort();
  mCurrentFavouriteDepth = 0;
  OpenLibrary(false);
  PaintWindow();
}

void CAlbumLibraryWnd::AddGridVector() {
  mFavViewBy = mAlbumModel->ViewBy(EAlbumFavouritesTab);
  mGridVector.push_back(NewGrid(mFavViewBy, EAlbumFavouritesTab));
}

void CAlbumLibraryWnd::RemoveGridVector() {
  const INT32 row = CurrentItemIndexFavMain();
  if (row < 0 || static_cast<size_t>(row) >= mGridVector.size()) return;
  delete mGridVector[static_cast<size_t>(row)];
  mGridVector.erase(mGridVector.begin() + row);
}

CGrid* CAlbumLibraryWnd::ListRowGrid() const {
  if (mViewByListBox == nullptr || mViewByListBox->GetListBoxItemCount() == 0) return nullptr;
  return mViewByListBox->GetCurrentSubGrid();
}

CGrid* CAlbumLibraryWnd::Grid() const {
  if (Embedded()) return mAllGrid;
  if (mCurrentTab == EAlbumAllTab) return mViewBy == EAlbumList1X3 ? ListRowGrid() : mAllGrid;
  if (mCurrentFavouriteDepth == 1) return FocusedCategoryGrid();
  return nullptr;
}

CGridModel* CAlbumLibraryWnd::GridModel() const {
  CGrid* grid = Grid();
  return grid != nullptr ? grid->GetModel() : nullptr;
}

CGridItem* CAlbumLibraryWnd::GridItem(UINT32 aIndex) const {
  CGridModel* model = GridModel();
  return model != nullptr ? model->GetGridItem(static_cast<INT32>(aIndex)) : nullptr;
}

CGridItem* CAlbumLibraryWnd::GetCurrentGridItem() const {
  CGrid* grid = Grid();
  if (grid == nullptr || grid->GetNumberOfItems() == 0) return nullptr;
  return GridItem(static_cast<UINT32>(grid->GetCurrentItemIndex()));
}

INT32 CAlbumLibraryWnd::GetCurrentItemIndex() const {
  if (!Embedded() && mCurrentTab == EAlbumFavouritesTab && mCurrentFavouriteDepth == 0) {
    return CurrentItemIndexFavMain();
  }
  CGrid* grid = Grid();
  return grid != nullptr ? grid->GetCurrentItemIndex() : 0;
}

UINT32 CAlbumLibraryWnd::GetNumberOfItems() const {
  if (!Embedded() && mCurrentTab == EAlbumFavouritesTab && mCurrentFavouriteDepth == 0) {
    return mFavListBox != nullptr ? mFavListBox->GetListBoxItemCount() : 0;
  }
  CGrid* grid = Grid();
  return grid != nullptr ? grid->GetNumberOfItems() : 0;
}

UINT32 CAlbumLibraryWnd::GetNumberOfImageItems() const {
  CGrid* grid = Grid();
  return grid != nullptr ? grid->GetNumberOfImageItems() : 0;
}

bool CAlbumLibraryWnd::IsOptionAvailable() const {
  if (!Embedded() && mCurrentTab == EAlbumFavouritesTab && mCurrentFavouriteDepth == 0) {
    return mFavListBox != nullptr && mFavListBox->GetListBoxItemCount() != 0;
  }
  CGrid* grid = Grid();
  return grid != nullptr && grid->GetNumberOfItems() != 0;
}

const UNICHAR* CAlbumLibraryWnd::GetImagePath(UINT32 aIndex) const {
  static const UNICHAR kEmpty[1] = {0};
  CGridItem* item = GridItem(aIndex);
  return item != nullptr && item->mImagePath != nullptr ? item->mImagePath : kEmpty;
}

UINT8 CAlbumLibraryWnd::CurrentItemType(UINT32 aIndex) const {
  CGridItem* item = GridItem(aIndex);
  return item != nullptr ? item->mFileType : static_cast<UINT8>(ENotSuppotType);
}

INT32 CAlbumLibraryWnd::CurrentItemIndexFavMain() const {
  if (mFavListBox == nullptr) return -1;
  return static_cast<INT32>(mFavListBox->GetCurrentItemIndex());
}

void CAlbumLibraryWnd::CurrentLibrary(UINT32& aTab, UINT32& aDepth) const {
  aTab = mCurrentTab;
  aDepth = mCurrentTab == EAlbumFavouritesTab ? mCurrentFavouriteDepth : 0;
}

TGState CAlbumLibraryWnd::GetTGState() const {
  CGrid* grid = nullptr;
  if (Embedded() || mCurrentTab == EAlbumAllTab) {
    grid = !Embedded() && mViewBy == EAlbumList1X3 ? ListRowGrid() : mAllGrid;
  } else if (!mGridVector.empty()) {
    grid = FocusedCategoryGrid();
  }
  return grid != nullptr ? grid->GetTGState() : ETGNotActive;
}

void CAlbumLibraryWnd::StopTG() {
  // In the list view the thumbnails decode in the shown row's grid, not in the All grid.
  CGrid* grid = nullptr;
  if (Embedded() || mCurrentTab == EAlbumAllTab) {
    grid = !Embedded() && mViewBy == EAlbumList1X3 ? ListRowGrid() : mAllGrid;
  } else if (!mGridVector.empty()) {
    grid = FocusedCategoryGrid();
  }
  if (grid != nullptr) grid->DeleteTG();
}

BOOL CAlbumLibraryWnd::FinishMakeThumbnail() const {
  CGrid* grid = Grid();
  return grid != nullptr ? grid->FinishMakeThumbnail() : TRUE;
}

void CAlbumLibraryWnd::FrameLoadComplete() {
  if (CGrid* grid = Grid()) grid->FrameLoadComplete();
}

void CAlbumLibraryWnd::SetFocus(UINT32 aIndex) {
  if (CGrid* grid = Grid()) grid->SetFocus(aIndex);
}

bool CAlbumLibraryWnd::ToggleBT(bool aUpdateUI, INT32 aIndex) {
  CGrid* grid = Grid();
  return grid != nullptr && grid->ToggleBT(aUpdateUI, aIndex);
}

bool CAlbumLibraryWnd::ToggleLock(bool aUpdateUI, INT32 aIndex) {
  CGrid* grid = Grid();
  return grid != nullptr && grid->ToggleLock(aUpdateUI, aIndex);
}

void CAlbumLibraryWnd::RemoveItemFromGrid(UINT32 aIndex, bool aRefresh) {
  CGrid* grid = Grid();
  if (grid == nullptr) return;
  grid->RemoveItem(aIndex, aRefresh, true);
  if (mCurrentTab == EAlbumAllTab && mViewBy == EAlbumList1X3 && mViewByListBox != nullptr) {
    mViewByListBox->SetListBoxDrawerItemExpaned(false);
  }
}

void CAlbumLibraryWnd::ShowFilmStrip(AlbumLibraryTab aTab) {
  CAlbumFilmStrip* strip = StripOf(aTab);
  CGridItem* item = GetCurrentGridItem();
  if (strip == nullptr || item == nullptr) return;
  strip->ShowFilmStrip(item->mImagePath, item->mFileType);
}

void CAlbumLibraryWnd::HideFilmStrip(AlbumLibraryTab aTab) {
  if (CAlbumFilmStrip* strip = StripOf(aTab)) strip->HideFilmStrip();
}

void CAlbumLibraryWnd::HideWindow() {
  CControlGrafixWnd::HideWindow();
  mIsHidden = true;
}

void CAlbumLibraryWnd::UnHideWindow() {
  CControlGrafixWnd::UnHideWindow(true);
  mIsHidden = false;
}

CTRL* CAlbumLibraryWnd::TextControl(INT16 aKind, const UNICHAR* aText, INT32 aX, INT32 aY, INT32 aW, INT32 aH,
                                    fontRcd* aFont, INT32 aFore, INT32 aBack, UINT32 aAddAttrib, UINT32& aId) {
  aId = GetCTLID(TRUE);
  const INT32 id = static_cast<INT32>(aId);
  CTRL* ctrl = TK_Create_Control(mWindow, aKind, aText, aX, aY, aW, aH, nullptr, 0, id);
  theCtrlSetUp.font = aFont;
  theCtrlSetUp.cFore = aFore;
  theCtrlSetUp.cBack = aBack;
  theCtrlSetUp.cForeChangeFlag = 1;
  theCtrlSetUp.cBackChangeFlag = 1;
  theCtrlSetUp.addAttrib = aAddAttrib;
  TK_Control_Setup(mWindow, id);
  if (aText != nullptr) TK_Prep_Control(mWindow, aText, 30, nullptr, nullptr, id);
  return ctrl;
}

void CAlbumLibraryWnd::DeleteTextControl(CTRL*& aCtrl, UINT32& aId) {
  if (aCtrl != nullptr && mWindow != nullptr) CTRL_Delete_Control(aCtrl, mWindow);
  aCtrl = nullptr;
  aId = 0;
}

void CAlbumLibraryWnd::DisplayEmpty(bool aShow) {
  if (!aShow) {
    if (mEmptyTEXTBG != nullptr) mEmptyTEXTBG->cAttrib |= HIDEATTR;
    if (mEmptyTEXT != nullptr) mEmptyTEXT->cAttrib |= HIDEATTR;
    return;
  }
  DBG_LINE(KGRAFIX, "[AlbumLibraryWnd] Empty");
  SaveScrPort();
  if (mEmptyTEXTBG == nullptr) {
    mEmptyTEXTBG = TextControl(LTEXT, nullptr, 0, 72, 320, 26, SS_18b, 0x698A, 0x698A, 0, mEmptyTEXTBGID);
  }
  if (mEmptyTEXT == nullptr) {
    const std::u16string empty = AlbumText(LPMP_EMPTY);
    std::fill(std::begin(emptyBuf), std::end(emptyBuf), 0);
    for (size_t i = 0; i < empty.size() && i + 1 < std::size(emptyBuf); ++i) emptyBuf[i] = empty[i];
    mEmptyTEXT = TextControl(LTEXT, emptyBuf, 9, 75, 301, 26, SS_18b, 0xEFEB, kTransparent, 0, mEmptyTEXTID);
  }
  if (mEmptyTEXTBG != nullptr) mEmptyTEXTBG->cAttrib &= ~HIDEATTR;
  if (mEmptyTEXT != nullptr) mEmptyTEXT->cAttrib &= ~HIDEATTR;
  CTRL_Paint_Controls(mWindow);
  CControlGrafixWnd::ShowWindow(nullptr);
  RestoreScrPort();
}

void CAlbumLibraryWnd::TabChanged(INT32 aIndex, bool) {
  if (static_cast<UINT32>(aIndex) == mCurrentTab) return;
  ASSERT(aIndex == EAlbumAllTab || aIndex == EAlbumFavouritesTab);
  if (aIndex != EAlbumAllTab && aIndex != EAlbumFavouritesTab) return;
  mCurrentTab = static_cast<UINT32>(aIndex);
  mAlbumModel->SetLibrary(static_cast<UINT8>(aIndex));
  mViewBy = mAlbumModel->ViewBy(EAlbumAllTab);
  mFavViewBy = mAlbumModel->ViewBy(EAlbumFavouritesTab);
  SaveScrPort();
  WIND_Paint_Standard_Window(mWindow);
  if (mCurrentTab == EAlbumFavouritesTab) {
    if (mAllGrid != nullptr) mAllGrid->HideGrid();
    if (mViewByListBox != nullptr) mViewByListBox->HideListBox();
    DisplayEmpty(false);
    HideFilmStrip(EAlbumAllTab);
    CTRL_Paint_Controls(mWindow);
    RestoreScrPort();
    OpenLibrary(false);
  } else {
    if (mCurrentFavouriteDepth == 0 && mFavListBox != nullptr) mFavListBox->HideListBox();
    DisplayEmpty(false);
    if (mViewBy == EAlbumList1X3) {
      if (mAllGrid != nullptr) mAllGrid->HideGrid();
    } else if (mViewByListBox != nullptr) {
      mViewByListBox->HideListBox();
    }
    CTRL_Paint_Controls(mWindow);
    CControlGrafixWnd::ShowWindow(nullptr);
    RestoreScrPort();
    OpenLibrary(false);
  }
  PaintWindow();
}

void CAlbumLibraryWnd::RefreshLibrary() {
  if (mCurrentTab == EAlbumFavouritesTab && mCurrentFavouriteDepth == 1) {
    InitInstance();
    InitAlbumLibrary2nd(false);
    OpenCurrentFavouritesLibrary();
  } else if (mCurrentTab == EAlbumFavouritesTab) {
    UpdateFavListbox();
  } else {
    InitInstance();
    InitAlbumLibrary2nd(true);
    OpenLibrary(false);
  }
}

void CAlbumLibraryWnd::InitInstance() {
  delete mAllGrid;
  mAllGrid = nullptr;
  if (mTitleLabel != nullptr) {
    mTitleLabel->SetFocus(false);
    delete mTitleLabel;
    mTitleLabel = nullptr;
  }
  DeleteTextControl(mEmptyTEXT, mEmptyTEXTID);
  DeleteTextControl(mEmptyTEXTBG, mEmptyTEXTBGID);
  delete mFilmStrip;
  mFilmStrip = nullptr;
  delete mFavFilmStrip;
  mFavFilmStrip = nullptr;
  delete mFavouritesSubTitle;
  mFavouritesSubTitle = nullptr;
  if (Embedded()) {
    DeleteTextControl(mTitleTextCtrl, mTitleTextCtrlID);
    delete mCmdBar;
    mCmdBar = nullptr;
    DeleteHints();
  } else {
    for (CGrid* grid : mGridVector) delete grid;
    mGridVector.clear();
  }
  // The list view's rows own their grids: they go with the rows.
  if (mViewByListBox != nullptr) mViewByListBox->ResetListBox(nullptr);
  mIsHidden = false;
}

INT32 CAlbumLibraryWnd::GrafixExitProc(TK_WINDOW) {
  InitInstance();
  delete mAlbumBGPictureBox;
  mAlbumBGPictureBox = nullptr;
  delete mImageHandler;
  mImageHandler = nullptr;
  delete mAppInterface;
  mAppInterface = nullptr;
  delete mFavListBox;
  mFavListBox = nullptr;
  delete mViewByListBox;
  mViewByListBox = nullptr;
  if (!Embedded()) {
    delete mTabControl;
    mTabControl = nullptr;
    for (UNICHAR*& text : mTabTexts) {
      delete[] text;
      text = nullptr;
    }
    if (mTabControlStruct.mItemText != nullptr) {
      for (INT32 i = 0; i < mTabControlStruct.mItems; ++i) delete[] mTabControlStruct.mItemText[i];
      delete[] mTabControlStruct.mItemText;
      mTabControlStruct.mItemText = nullptr;
    }
  } else {
    delete mTitlePicture;
    mTitlePicture = nullptr;
  }
  if (mSysIndicator != nullptr) DetachSysIndicator(mSEAgent);
  return 0;
}

// ---- The players' library interface ----

UNICHAR* CAlbumLibraryWnd::GetCurrentFile() {
  return const_cast<UNICHAR*>(GetImagePath(static_cast<UINT32>(std::max(0, GetCurrentItemIndex()))));
}

UNICHAR* CAlbumLibraryWnd::GetFilePath(INT32 aIndex) {
  const INT32 index = aIndex < 0 ? GetCurrentItemIndex() : aIndex;
  return const_cast<UNICHAR*>(GetImagePath(static_cast<UINT32>(std::max(0, index))));
}

UINT8 CAlbumLibraryWnd::GetFileType(INT32 aIndex) {
  const INT32 index = aIndex < 0 ? GetCurrentItemIndex() : aIndex;
  return index < 0 ? static_cast<UINT8>(ENotSuppotType) : CurrentItemType(static_cast<UINT32>(index));
}

// The file commands come with the album's command object; until it exists these say so.
// The file commands are the album command object's, when the album made one.
void CAlbumLibraryWnd::AddToFavourite() {
  if (mAlbumCommand != nullptr) mAlbumCommand->HandleCommand(ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED, true);
}
void CAlbumLibraryWnd::AddToOtherList() {
  if (mAlbumCommand != nullptr) mAlbumCommand->HandleCommand(ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED, true);
}
void CAlbumLibraryWnd::ToggleBTVisibility(bool aOpenedByMain) {
  if (mAlbumCommand != nullptr) mAlbumCommand->HandleCommand(ECMD_ALBUM_BT_VISIBILITY_SELECTED, aOpenedByMain);
}
void CAlbumLibraryWnd::LockCurrentFile(bool aOpenedByMain) {
  if (mAlbumCommand != nullptr) mAlbumCommand->Lock(ECMD_ALBUM_LOCK, aOpenedByMain);
}
void CAlbumLibraryWnd::ShowDetailsFromExternal(CControlGrafixWnd*) {
  DBG_LINE(KGRAFIX, "[AlbumLibraryWnd] ShowDetailsFromExternal: no command object");
}
