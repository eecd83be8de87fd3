// The album's selection pop-up: its screen, keys and views, then adding, deleting, removing,
// Bluetooth visibility and the wallpaper preview.

#include "Apps/Album/AppUI/inc/AlbumPopup.h"

#include <algorithm>
#include <cstring>

#include "VOZarod/ImageService/ImageHandler.h"
#include "Apps/Album/AppUI/inc/AlbumAGIFDecode.h"
#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Album/AppUI/inc/AlbumWnd.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Common/inc/AlbumLibraryWnd.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/command_bar.h"
#include "base/key_events.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/sweeper.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "base/ipc_categories.h"
#include "VOZarod/src/movie_engine.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/base/memory_map.h"
#include "base/base/superpage.h"
#include "drivers/lcd/lcdc_task.h"

INT32 gSavedJpegSize = 0;
bool mIsNowDeletingProcessBy = false;

namespace {
constexpr INT32 kDialogMs = 3000;
constexpr UINT32 kWhite = 0xFFFF, kSeeThrough = 0xF81F;
constexpr size_t kTextChars = 256;
// The encoded preview never exceeds the area the image service reads whole files into.
constexpr UINT32 kEncodeAreaBytes = 0x180000;

const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }

std::u16string PathOf(const _CFileInfo& f) {
  return std::u16string(reinterpret_cast<const char16_t*>(f.mPathName)) +
         reinterpret_cast<const char16_t*>(f.mFileName);
}

std::u16string ItemPath(const CGridItem* aItem) {
  return aItem != nullptr && aItem->mImagePath != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(aItem->mImagePath))
                                                          : std::u16string();
}

void CopyText(UNICHAR* aTo, const std::u16string& aText) {
  std::fill(aTo, aTo + kTextChars, 0);
  const size_t n = std::min(aText.size(), kTextChars - 1);
  std::copy(aText.begin(), aText.begin() + static_cast<std::ptrdiff_t>(n), aTo);
}
}  // namespace

CAlbumPopup::CAlbumPopup(CControlGrafixWnd* aParentWnd, CAlbumModel* aAlbumModel, CAlbumLibraryWnd* aAlbumLibrary,
                         MCommandProcA* aCommandProcA, MAlbumPopupWndObserver* aObserver, MSEAgent* aSEAgent)
    : CAsyncTimer(static_cast<CAsyncTimerContainer*>(nullptr)),
      mParentWnd(aParentWnd),
      mCommandProcA(aCommandProcA),
      mAlbumModel(aAlbumModel),
      mTitleText(new UNICHAR[kTextChars]()),
      mAlbumLibrary(aAlbumLibrary),
      mFolderName(new UNICHAR[kTextChars]()),
      mObserver(aObserver),
      mSEAgent(aSEAgent) {
  CAsyncTimer::CreateTimer("Multi_Timer", 1, 0, NU_DISABLE_TIMER);
}

CAlbumPopup::~CAlbumPopup() {
  CAsyncTimer::StopTimer();
  CloseAlbumPopupAGIFDecode();
  delete mMultipleListBox;
  delete mTitlePicture;
  TK_WINDOW wnd = mParentWnd->GetWindowHandle();
  if (mTitleTextCtrl != nullptr) CTRL_Delete_Control(mTitleTextCtrl, wnd);
  if (mImageControl != nullptr) CTRL_Delete_Control(mImageControl, wnd);
  delete mCmdBar;
  delete mGrid;
  delete[] reinterpret_cast<UINT8*>(mImage);
  delete mImageHandler;
  DeleteChoicePopup();
  delete[] mTitleText;
  delete[] mFolderName;
  delete mAlbumBGPictureBox;
  CAsyncTimer::DeleteTimer();
}

// ---- Screen ----

bool CAlbumPopup::Embedded() const { return gAppCommand == EAppEmbeded; }
bool CAlbumPopup::Rotated() const { return TheSuperPage.HallSensing == 1 && Embedded(); }
bool CAlbumPopup::GroupMode(AlbumPopupMode aMode) { return aMode >= EDeleteByDate && aMode <= EDeleteByFolders; }

// The modes that tick whole groups always read the group list they built, whatever the All tab's
// view: otherwise a group delete opened from a grid view could never delete anything.
bool CAlbumPopup::ListPath() const {
  if (mMultipleListBox == nullptr) return false;
  return GroupMode(mPopupMode) || mAllTabViewBy == EAlbumList1X3;
}

INT32 CAlbumPopup::Dialog(const std::u16string& aText, DialogType aType, CmdBarType aBar) {
  return CAppInterface::RegisterAppDlg(this, aType, aBar, U(aText), kDialogMs, 0);
}

bool CAlbumPopup::ExitRequested() {
  UNSIGNED got = 0;
  return NU_Retrieve_Events(&evGrafixDefaultEvent, EV_EMERGENCY_AP_EXIT, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS;
}

void CAlbumPopup::InitPopup(const UNICHAR* aFolder) {
  std::fill(mFolderName, mFolderName + kTextChars, 0);
  mIsFavoritesAttach = aFolder != nullptr;
  if (aFolder != nullptr) {
    for (size_t i = 0; i + 1 < kTextChars && aFolder[i] != 0; ++i) mFolderName[i] = aFolder[i];
  }
  mAllTabViewBy = mAlbumModel->ViewBy(EAlbumAllTab);
}

void CAlbumPopup::ShowParent() {
  mParentWnd->PaintWindow();
  mParentWnd->ShowWindow(nullptr);
}

void CAlbumPopup::OpenPopup(AlbumPopupMode aMode, const std::u16string& aTitle, CmdBarType aCmdBarType) {
  DBG_LINE(KGRAFIX, "[CAlbumPopup] OpenPopup mode %d", static_cast<int>(aMode));
  mPopupMode = aMode;
  CopyText(mTitleText, aTitle);
  mCmdBarType = aCmdBarType;
  mIsHidden = false;
  mParentWnd->SaveScrPort();
  if (mAlbumBGPictureBox == nullptr) {
    mAlbumBGPictureBox = new CPictureBoxBase(mParentWnd);
    mAlbumBGPictureBox->SetAndPrepare(BMP_IMG_MUSICPLAYER_MUSICPLAYER_BG, 0, 0, 320, 240,
                                      static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  }
  mAlbumBGPictureBox->ShowControl();
  InitControls();
  ShowParent();
  mParentWnd->RestoreScrPort();

  mParentWnd->SaveScrPort();
  switch (aMode) {
    case EDeleteByDate:
    case EDeleteByType:
    case EDeleteByName:
    case EDeleteByFolders: InitListBox(); break;
    case ESetasWallpaper: OpenImage(); break;
    case ERemoveMultiple:
    case EAddFrom:
    case EAddToOtherList: InitGrid(aMode); break;
    case EDeleteMultiple:
    case EAddMultiple:
    case EBTVisibility:
      if (mAlbumModel->Library() == EAlbumAllTab && mAllTabViewBy == EAlbumList1X3 && !Embedded()) {
        InitListBox();
      } else {
        InitGrid(aMode);
      }
      break;
    default: break;
  }
  ShowParent();
  mParentWnd->RestoreScrPort();
}

void CAlbumPopup::InitControls() {
  TK_WINDOW wnd = mParentWnd->GetWindowHandle();
  if (mPopupMode != ESetasWallpaper) {
    if (mTitlePicture == nullptr) {
      mTitlePicture = new CPictureBoxBase(mParentWnd);
      mTitlePicture->SetAndPrepare(BMP_IMG_01_WIDGET_WIDGET_TITLE_BG3, 0, 0, 320, 60,
                                   static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
    }
    mTitlePicture->ShowControl();
  }
  if (mTitleTextCtrl == nullptr) {
    mTitleTextCtrlID = mParentWnd->GetCTLID(TRUE);
    const bool preview = mPopupMode == ESetasWallpaper;
    mTitleTextCtrl = TK_Create_Control(wnd, CTEXT, nullptr, preview ? 0 : 9, preview ? 0 : 16, preview ? 320 : 302,
                                       preview ? 30 : 44, nullptr, inContent, static_cast<INT32>(mTitleTextCtrlID));
    if (mTitleTextCtrl != nullptr) {
      mTitleTextCtrl->data = mTitleText;
      mTitleTextCtrl->font = SS_20d;
      mTitleTextCtrl->cFore = static_cast<INT32>(kWhite);
      mTitleTextCtrl->cBack = static_cast<INT32>(kSeeThrough);
      mTitleTextCtrl->cAttrib |= 0x4000;
    }
  }
  if (mTitleTextCtrl != nullptr) mTitleTextCtrl->cAttrib &= ~HIDEATTR;
  if (mCmdBar == nullptr) {
    mCmdBar = new CCommandBar(mParentWnd);
    mCmdBar->SetData(mCmdBarType, CRect(0, 210, 320, 30), 0, false);
    mCmdBar->PrepareControl();
  }
  mCmdBar->UnHideControl();
  mCmdBar->DrawControl();
}

void CAlbumPopup::HidePopup() {
  mIsHidden = true;
  CloseAlbumPopupAGIFDecode();
  mParentWnd->SaveScrPort();
  if (mTitlePicture != nullptr) mTitlePicture->HideControl();
  if (mTitleTextCtrl != nullptr) mTitleTextCtrl->cAttrib |= HIDEATTR;
  if (mImageControl != nullptr) mImageControl->cAttrib |= HIDEATTR;
  if (mCmdBar != nullptr) mCmdBar->HideControl();
  if (mMultipleListBox != nullptr) mMultipleListBox->HideListBox();
  if (mGrid != nullptr) {
    mGrid->HideGrid();
    mGrid->HideIcon();
  }
  if (mPopupWnd != nullptr && !mPopupWnd->IsHidden()) mPopupWnd->HideWindow();
  if (mAlbumBGPictureBox != nullptr) mAlbumBGPictureBox->HideControl();
  ShowParent();
  mParentWnd->RestoreScrPort();
}

// ---- Keys ----

MControlProc* CAlbumPopup::KeyTarget() {
  if (mGrid != nullptr) return mGrid;
  return mMultipleListBox;
}

INT32 CAlbumPopup::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return EKeyConsumed;
  // Nothing moves while thumbnails are made.
  auto busy = [](CGrid* aGrid) {
    if (aGrid == nullptr) return false;
    const TGState tg = aGrid->GetTGState();
    return tg == ETGActive || tg == ETGDecoding;
  };
  if (busy(mGrid)) return EKeyConsumed;
  if (mAllTabViewBy == EAlbumList1X3 && mMultipleListBox != nullptr && busy(mMultipleListBox->GetCurrentSubGrid())) {
    return EKeyConsumed;
  }
  if (mPopupWnd != nullptr && !mPopupWnd->IsHidden()) {
    return mPopupWnd->GrafixWndProc(mParentWnd->GetWindowHandle(), pEvent, aCommand);
  }
  SoundProc(pEvent, aCommand);
  if (Embedded() && pEvent->eventType == tkeyClick &&
      (pEvent->eventButtons == EKEYCPHALLSENSINGOFF || pEvent->eventButtons == EKEYCPHALLSENSINGON)) {
    mParentWnd->SaveScrPort();
    mCmdBarType = pEvent->eventButtons == EKEYCPHALLSENSINGON ? ECmdRotateDeleteBackCheck : ECmdDeleteBackCheck;
    delete mCmdBar;
    mCmdBar = nullptr;
    InitControls();
    if (mGrid != nullptr && pEvent->eventButtons == EKEYCPHALLSENSINGOFF) mGrid->HideIcon();
    mParentWnd->ShowWindow(nullptr);
    mParentWnd->RestoreScrPort();
    return EKeyConsumed;
  }
  if (Rotated()) {
    RotatedKeys(pEvent);
  } else {
    NormalKeys(pEvent);
  }
  return EKeyConsumed;
}

void CAlbumPopup::RotatedKeys(rsEvent* pEvent) {
  if (pEvent->eventType != tkeyClick) return;
  if (Is_lcd_off()) {
    CAlbumWnd::KeepLcdOn();
    return;
  }
  switch (pEvent->eventButtons) {
    case EKEYCAMERA:
    case EKEYCP0:
    case EKEYCPPOUND:
      if (MControlProc* target = KeyTarget()) target->ControlProc(pEvent, 0, 0);
      return;
    case EKEYCP1:
      if (mPopupMode == EDeleteMultiple) OpenDeleteDialog();
      return;
    case EKEYCPSTAR:
      HidePopup();
      if (mObserver != nullptr) mObserver->HandleAlbumPopupWndEvent(EPopupCancelAndClosed, -1, u"");
      return;
    default: return;
  }
}

void CAlbumPopup::NormalKeys(rsEvent* pEvent) {
  if (IsSweepFamily(pEvent->eventType)) {
    if (MControlProc* target = KeyTarget()) target->ControlProc(pEvent, 0, 0);
    return;
  }
  if (pEvent->eventType != tkeyClick) return;
  switch (pEvent->eventButtons) {
    case EKEYLEFT: LeftKey(); return;
    case EKEYUP:
    case EKEYCENTER:
      if (MControlProc* target = KeyTarget()) target->ControlProc(pEvent, 0, 0);
      return;
    case EKEYDOWN:
      HidePopup();
      if (mObserver != nullptr) mObserver->HandleAlbumPopupWndEvent(EPopupWndClosed, -1, u"");
      return;
    case EKEYRIGHT:
      HidePopup();
      if (mObserver != nullptr) mObserver->HandleAlbumPopupWndEvent(EPopupCancelAndClosed, -1, u"");
      return;
    default: return;
  }
}

void CAlbumPopup::LeftKey() {
  switch (mPopupMode) {
    case EDeleteMultiple:
    case EDeleteByDate:
    case EDeleteByType:
    case EDeleteByName:
    case EDeleteByFolders: OpenDeleteDialog(); return;
    case ERemoveMultiple: OpenRemoveDialog(); return;
    case EAddMultiple: OpenAddDialog(); return;
    case EAddFrom: ProcessAddFrom(); return;
    case EAddToOtherList: OpenAddPopup(); return;
    case EBTVisibility: OpenBTDialog(); return;
    case ESetasWallpaper: WallpaperLeftKey(); return;
    default: return;
  }
}

// ---- Views ----

CGridItem CAlbumPopup::MakeItem(const _CFileInfo& aFile, AlbumPopupMode aMode, UINT32 aOptions) const {
  CGridItem item{};
  const std::u16string path = PathOf(aFile);
  item.mImagePath = new UNICHAR[512]();
  std::copy(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(path.size(), 511)),
            item.mImagePath);
  item.mGridItemType = aOptions | (aFile.mFileType == EImageType ? 0u : static_cast<UINT32>(EVideoIndicator));
  if (aMode == EDeleteMultiple) item.mFrontChecked = true;
  if (aMode == EBTVisibility) item.mFrontChecked = aFile.mBTVisible == 1;
  item.mFrontBTChecked = aFile.mBTVisible == 1;
  item.mFrontLockChecked = aFile.mLocked == 1;
  item.mFileType = static_cast<UINT8>(aFile.mFileType);
  return item;
}

bool CAlbumPopup::IsAllCheckBox(const CFileVector& aFiles, AlbumPopupMode aMode) {
  if (aMode != EBTVisibility || aFiles.empty()) return false;
  for (const _CFileInfo* f : aFiles) {
    if (f == nullptr || f->mBTVisible != 1) return false;
  }
  return true;
}

void CAlbumPopup::InitGrid(AlbumPopupMode aMode) {
  CGridInfo info{};
  info.mDrawingType = EDeleteAdd;
  info.mFlushType = EGridDelayedFlush;
  if (mGrid == nullptr) mGrid = new CGridAsynch(mParentWnd, this, nullptr, mCommandProcA);
  mGrid->InitGrid(info, 0);
  const UINT32 bt = aMode == EBTVisibility ? static_cast<UINT32>(EMultipleBTVisibility) : 0u;
  CGridItem all{};
  all.mGridItemType = EThumbnail | ECheckBox | bt;
  all.mFrontChecked = aMode == EDeleteMultiple;
  all.mFileType = EImageType;
  all.mIsAllImage = true;
  const std::u16string loading = AlbumText(LDLG_LOADING);
  const INT32 waiting = CAppInterface::RegisterAppDlg(this, EDlgWaiting, ECmdNone, U(loading), kDialogMs, 0);
  CFileVector files;
  if (aMode == EDeleteMultiple || aMode == EAddMultiple) {
    files = mAlbumModel->GetAllFileList(static_cast<INT32>(mAlbumModel->ListBy(EAlbumAllTab)));
  } else if (aMode == ERemoveMultiple || aMode == EAddToOtherList || mIsFavoritesAttach) {
    files = mAlbumModel->GetSelectFileList(mFolderName, static_cast<INT32>(mAlbumModel->ListBy(EAlbumFavouritesTab)));
  } else {
    files = mAlbumModel->GetAllFileList(static_cast<INT32>(mAlbumModel->ListBy(EAlbumAllTab)));
  }
  if (IsAllCheckBox(files, aMode)) all.mFrontChecked = true;
  if (!mIsFavoritesAttach || !files.empty()) mGrid->AddItem(all);
  const UINT32 options = EThumbnail | ECheckBox | EBTImage | ELockImage | bt;
  for (size_t i = 0; i < files.size(); ++i) {
    if (i % 10 == 0 && i != 0) MGrafixProc::UpdateUILock();
    if (files[i] != nullptr) mGrid->AddItem(MakeItem(*files[i], aMode, options));
    if (ExitRequested()) break;
  }
  CAppInterface::RequestWaitingDlgDelete(waiting);
  mGrid->DrawGrid();
}

std::u16string CAlbumPopup::FolderLabel(const std::u16string& aPath) {
  if (aPath.rfind(u"/a/", 0) == 0) return std::u16string(u"PMP") + aPath.substr(2);
  if (aPath.rfind(u"/b/", 0) == 0) return std::u16string(u"memory card") + aPath.substr(2);
  if (aPath.rfind(u"brew/mm/", 0) == 0) return std::u16string(u"phone") + aPath.substr(7);
  return aPath;
}

CFileVector CAlbumPopup::GroupFiles(UNSIGNED aListBy, const UNICHAR* aGroup) const {
  switch (aListBy) {
    case ECMD_ALBUM_LIST_BY_TYPE: return mAlbumModel->GetFileListByType(aGroup);
    case ECMD_ALBUM_LIST_BY_NAME: return mAlbumModel->GetFileListByName(aGroup);
    case ECMD_ALBUM_LIST_BY_FOLDERS: return mAlbumModel->GetFileListByFolder(aGroup);
    default: return mAlbumModel->GetFileListByDate(aGroup);
  }
}

void CAlbumPopup::InitListBox() {
  const UNSIGNED listBy = mAlbumModel->ListBy(EAlbumAllTab);
  delete mMultipleListBox;
  mMultipleListBox = new CListBox(mParentWnd, this, nullptr);
  CListBoxInfo info;
  info.mWnd = mParentWnd->GetWindowHandle();
  info.mNumberOfItemsPerPage = 5;
  info.mListBoxRect = CRect(0, 72, 320, 130);
  info.mDrawingType = EAlbumLibrary;
  info.mScrollBarType = EScrollBarLeft;
  info.mFlushType = EDelayedFlush;
  info.mSettingStyle = ESettingStyleNone;
  mMultipleListBox->InitListBox(info, -1);
  mMultipleListBox->ResetListBox(&info);
  const std::u16string loading = AlbumText(LDLG_LOADING);
  const INT32 waiting = CAppInterface::RegisterAppDlg(this, EDlgWaiting, ECmdNone, U(loading), kDialogMs, 0);
  const CListVector groups = mAlbumModel->GetListName(static_cast<INT32>(listBy));
  UINT32 rowType = EListText;
  UINT32 options = EThumbnail;
  if (mPopupMode == EDeleteMultiple || mPopupMode == EAddMultiple) {
    rowType = ESubGrid | EListText;
    options = EThumbnail | ECheckBox | EBTImage | ELockImage;
  } else if (GroupMode(mPopupMode)) {
    rowType = ESubGrid | EListCheckBox | EListText;
    options = EThumbnail | EBTImage | ELockImage;
  } else if (mPopupMode == EBTVisibility) {
    rowType = ESubGrid | EListText;
    options = EThumbnail | ECheckBox | EBTImage | ELockImage | EMultipleBTVisibility;
  }
  if (groups.empty()) {
    const std::u16string empty = AlbumText(LEMPTY);
    mMultipleListBox->AddItem(U(empty), EListText, nullptr, -1, 0);
  } else {
    const bool folderRows = mPopupMode == EDeleteByFolders || mPopupMode == EDeleteMultiple ||
                            mPopupMode == EAddMultiple || mPopupMode == EBTVisibility;
    for (size_t g = 0; g < groups.size(); ++g) {
      if (g % 10 == 0 && g != 0) MGrafixProc::UpdateUILock();
      const std::u16string name(reinterpret_cast<const char16_t*>(groups[g].mListName),
                                std::find(groups[g].mListName, groups[g].mListName + 255, 0) - groups[g].mListName);
      if (listBy == ECMD_ALBUM_LIST_BY_FOLDERS) {
        if (!folderRows) continue;
        mMultipleListBox->AddItem(U(FolderLabel(name)), rowType, nullptr, -1, 0, false, 0, 1, 0);
      } else {
        mMultipleListBox->AddItem(U(name), rowType, nullptr, -1, 0, false, 0, 1, 0);
      }
    }
  }
  for (size_t g = 0; g < groups.size(); ++g) {
    if (g % 10 == 0 && g != 0) MGrafixProc::UpdateUILock();
    CListInfo group = groups[g];
    group.mListName[255] = 0;
    const CFileVector files = GroupFiles(listBy, group.mListName);
    if (!files.empty()) {
      auto* grid = new CGridAsynch(mParentWnd, this, nullptr, mCommandProcA);
      CGridInfo gridInfo{};
      gridInfo.mDrawingType = EDeleteAdd1X3;
      gridInfo.mFlushType = EGridDelayedFlush;
      grid->InitGrid(gridInfo, 0);
      grid->SetCommandType(mCmdBarType);
      for (const _CFileInfo* f : files) {
        if (f != nullptr) grid->AddItem(MakeItem(*f, mPopupMode, options));
        if (ExitRequested()) break;
      }
      if (grid->GetNumberOfItems() > 0 && g < mMultipleListBox->GetListBoxItemCount()) {
        mMultipleListBox->AddSubGrid(static_cast<UINT32>(g), grid);
      } else {
        delete grid;
      }
    }
    if (ExitRequested()) break;
  }
  CAppInterface::RequestWaitingDlgDelete(waiting);
  mMultipleListBox->DrawListBox(true);
}

void CAlbumPopup::FrameLoadComplete() {
  CGrid* target = nullptr;
  switch (mPopupMode) {
    case EAddFrom:
    case EAddToOtherList:
    case ERemoveMultiple: target = mGrid; break;
    case EAddMultiple:
    case EDeleteMultiple:
    case EBTVisibility: target = mMultipleListBox != nullptr ? mMultipleListBox->GetCurrentSubGrid() : mGrid; break;
    case EDeleteByDate:
    case EDeleteByType:
    case EDeleteByName:
    case EDeleteByFolders:
      target = mMultipleListBox != nullptr ? mMultipleListBox->GetCurrentSubGrid() : nullptr;
      break;
    default: break;
  }
  if (target != nullptr) target->FrameLoadComplete();
}

void CAlbumPopup::ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32, UNICHAR*, UNICHAR*, INT32,
                                    UINT32) {
  if (aEvent != EListBoxItemSelected || mMultipleListBox == nullptr) return;
  if (mPopupMode == EAddMultiple || mPopupMode == EDeleteMultiple || aParentIndex < 0) return;
  if (!mMultipleListBox->IsItemChecked(static_cast<UINT32>(aParentIndex))) mMultipleListBox->SelectItemFront(0, false);
}

CGrid* CAlbumPopup::RowGrid(UINT32 aRow) {
  if (mMultipleListBox == nullptr) return nullptr;
  CListBoxItem* row = mMultipleListBox->GetListBoxItem(aRow);
  if (row == nullptr || (row->mListBoxItemType & ESubGrid) == 0) return nullptr;
  return row->mListBoxSubItem.mSubGrid;
}

// aItemsInside: a row counts when its sub grid has a ticked item; otherwise when the row itself
// is ticked.
bool CAlbumPopup::AnyRowTicked(bool aItemsInside) {
  if (mMultipleListBox == nullptr) return false;
  for (UINT32 r = 0; r < mMultipleListBox->GetListBoxItemCount(); ++r) {
    if (aItemsInside) {
      CGrid* grid = RowGrid(r);
      if (grid != nullptr && grid->GetFrontSelectedItemCount() > 0) return true;
    } else if (mMultipleListBox->IsItemChecked(r)) {
      return true;
    }
  }
  return false;
}

// ---- The choice pop-ups ----

void CAlbumPopup::DeleteChoicePopup() {
  delete mPopupListBox;
  mPopupListBox = nullptr;
  delete mPopupWnd;
  mPopupWnd = nullptr;
}

void CAlbumPopup::OpenChoicePopup(const std::u16string& aTitle, const std::vector<std::u16string>& aRows,
                                  UINT32 aPerPage, UINT32 aRowType, bool aCheck, CmdBarType aBar) {
  DeleteChoicePopup();
  OpenAlbumListPopup(mParentWnd, this, mPopupWnd, mPopupListBox, mPopupTitle, aTitle, aRows, aPerPage, aRowType,
                     aCheck, aBar);
}

// ---- Adding ----

void CAlbumPopup::OpenAddDialog() {
  const bool ticked = ListPath() ? AnyRowTicked(true) : mGrid != nullptr && mGrid->GetFrontSelectedItemCount() > 0;
  if (ticked) {
    OpenAddPopup();
  } else {
    Dialog(AlbumText(LDLG_NO_FILES_SELECTED));
  }
}

void CAlbumPopup::OpenAddPopup() {
  const INT32 count = mAlbumModel->GetFolderCount();
  if (count < (mPopupMode == EAddToOtherList ? 2 : 1)) {
    mQuestionDialogID = Dialog(AlbumText(LALBUM_DLG_NO_LIST_AND_IS_CREATE_NEW), EDlgQuestion, ECmdYesNo);
    return;
  }
  const std::u16string& open = mOpenFolder;
  std::vector<std::u16string> rows;
  for (const CFolderInfo& f : mAlbumModel->GetFolderList()) {
    if (mPopupMode == EAddToOtherList && f.mFolderName == open) continue;
    rows.push_back(f.mFolderName);
  }
  const UINT32 shown = std::min<UINT32>(static_cast<UINT32>(count - (mPopupMode == EAddToOtherList ? 1 : 0)), 4);
  OpenChoicePopup(AlbumText(LALBUM_POPUP_FAVOURITES), rows, shown, EListRadioBtn, false, ECmdSelectBack);
}

INT32 CAlbumPopup::ProcessAdd(const std::u16string& aFolder, const CGridItemVector* aItems) {
  const CGridItemVector items =
      aItems != nullptr ? *aItems : (mGrid != nullptr ? mGrid->GetFrontSelectedItemVector() : CGridItemVector());
  const INT32 waiting = Dialog(AlbumText(LDLG_ADDING), EDlgWaiting);
  for (size_t i = 0; i < items.size(); ++i) {
    if (i % 10 == 0 && i != 0) MGrafixProc::UpdateUILock();
    mAlbumModel->AddToFavourite(U(aFolder), ItemPath(items[i]));
    if (ExitRequested()) break;
  }
  CAppInterface::RequestWaitingDlgDelete(waiting);
  return 1;
}

INT32 CAlbumPopup::ProcessAddBy(const std::u16string& aFolder) {
  bool stopped = false;
  for (UINT32 r = 0; mMultipleListBox != nullptr && r < mMultipleListBox->GetListBoxItemCount(); ++r) {
    if (r % 10 == 0 && r != 0) MGrafixProc::UpdateUILock();
    if (mPopupMode != EAddMultiple && !mMultipleListBox->IsItemChecked(r)) continue;
    if (CGrid* grid = RowGrid(r)) {
      const CGridItemVector items =
          mPopupMode == EAddMultiple ? grid->GetFrontSelectedItemVector() : grid->GetAllItemsVector();
      if (!items.empty()) ProcessAdd(aFolder, &items);
    }
    if (ExitRequested()) {
      stopped = true;
      break;
    }
  }
  if (!stopped) Dialog(AlbumText(LDLG_ADDED));
  mAddedDialogOn = true;
  return 1;
}

void CAlbumPopup::ProcessAddFrom() {
  const CGridItemVector items = mGrid != nullptr ? mGrid->GetFrontSelectedItemVector() : CGridItemVector();
  if (items.empty()) {
    Dialog(AlbumText(LDLG_NO_FILES_SELECTED), EDlgWarning);
    return;
  }
  const std::u16string& open = mOpenFolder;
  const INT32 waiting = Dialog(AlbumText(LDLG_ADDING), EDlgWaiting);
  bool stopped = false;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i % 10 == 0 && i != 0) MGrafixProc::UpdateUILock();
    mAlbumModel->AddToFavourite(U(open), ItemPath(items[i]));
    if (ExitRequested()) {
      stopped = true;
      break;
    }
  }
  CAppInterface::RequestWaitingDlgDelete(waiting);
  if (!stopped) Dialog(AlbumText(LDLG_ADDED));
  mAddedDialogOn = true;
}

void CAlbumPopup::CreateDefaultFolder() {
  // The numbered names are the same the album's other commands make, and bounded as theirs.
  const std::u16string name = CAlbumCommand::DefaultFolderName(mAlbumModel);
  if (name.empty() || !mAlbumModel->CreateFolder(U(name))) {
    Dialog(AlbumText(LALBUM_DLG_FAIL));
    return;
  }
  if (ListPath()) {
    ProcessAddBy(name);
  } else {
    ProcessAdd(name, nullptr);
  }
}

// ---- Deleting ----

void CAlbumPopup::OpenDeleteDialog() {
  bool ticked = false;
  if (ListPath()) {
    ticked = AnyRowTicked(mPopupMode == EDeleteMultiple);
  } else if (mPopupMode == EDeleteMultiple) {
    ticked = mGrid != nullptr && mGrid->GetFrontSelectedItemCount() > 0;
  } else {
    return;
  }
  if (ticked) {
    OpenDeleteMultiplePopupWnd();
  } else {
    Dialog(AlbumText(LDLG_NO_FILES_SELECTED));
  }
}

void CAlbumPopup::OpenDeleteMultiplePopupWnd() {
  OpenChoicePopup(AlbumText(LALBUM_POPUP_DEL_MUL), {AlbumText(LPOPUP_LOCKED_ITEMS)}, 2, EListCheckBox, true,
                  Rotated() ? ECmdRotateSelectBack : ECmdSelectBack);
}

void CAlbumPopup::ProcessDelete(const CGridItemVector* aItems) {
  // A waiting dialog: it stays, with its Cancel key, until the run removes it.
  mDeletingDialogBoxID = Dialog(AlbumText(LDLG_DELETING), EDlgWaiting, ECmdCancelOnlyR);
  const CGridItemVector items =
      aItems != nullptr ? *aItems : (mGrid != nullptr ? mGrid->GetFrontSelectedItemVector() : CGridItemVector());
  // The paths are kept, not the items: the grid may be refilled while the run goes on.
  mDeleteMultiplevector.clear();
  for (const CGridItem* item : items) mDeleteMultiplevector.push_back(ItemPath(item));
  mDeleteNumberOfItems = static_cast<INT32>(mDeleteMultiplevector.size());
  mCurrentDeleteItemIndex = 0;
  mDeleteMultipleSuccessDialogBoxID = mDeleteMultipleCancelDialogBoxID = 0;
  mIsDeleteWallpaper = false;
  mDeletedPaths.clear();
  mWallpaperPath = CAlbumCommand::WallpaperPath(mAlbumModel);
  mIsNowDeleting = true;
  CDataManager::SetUpdateFlag(1);
  CAsyncTimer::ResetTimer(1, 0, NU_DISABLE_TIMER);
  CAsyncTimer::StartTimer();
}

void CAlbumPopup::TimerExpirationRoutineA(UNSIGNED) {
  CAsyncTimer::ResetTimer(1, 0, NU_DISABLE_TIMER);
  if (mPopupMode == EDeleteMultiple && !ListPath()) fun_ECMD_DELETE_MULTIPLE();
}

void CAlbumPopup::fun_ECMD_DELETE_MULTIPLE() {
  if (!mIsNowDeleting) return;
  NU_Set_Events(&evGrafixDefaultEvent, EV_ALBUM_DELETE_STEP, NU_OR);
  if (mCurrentDeleteItemIndex < static_cast<INT32>(mDeleteMultiplevector.size())) {
    const std::u16string& path = mDeleteMultiplevector[static_cast<size_t>(mCurrentDeleteItemIndex)];
    if (CAlbumCommand::DeleteRunFile(mAlbumModel, path, mDeleteLockedItems, mWallpaperPath, &mIsDeleteWallpaper)) {
      mDeletedPaths.push_back(path);
    }
  }
  if (CAlbumCommand::NextDeleteStep(*this, mCurrentDeleteItemIndex, mDeleteNumberOfItems, mIsNowDeleting,
                                    mDeletingDialogBoxID)) {
    return;
  }
  if (mDeleteMultipleCancelDialogBoxID == 0) {
    SendDeleteNotice();
    // A run that deleted nothing says so.
    mDeleteMultipleSuccessDialogBoxID = Dialog(mDeletedPaths.empty() ? AlbumText(LALBUM_DLG_FAIL) : AlbumText(LDLG_DELETED));
  }
  mDeletedDialogOn = true;
  mIsDeleteWallpaper = false;
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_ALBUM_DELETE_STEP, NU_AND);
}

// The modem side hears of the wallpaper when it went, else of the first file really deleted;
// a run that deleted nothing sends nothing.
void CAlbumPopup::SendDeleteNotice() {
  if (mIsDeleteWallpaper) {
    RequestDeleteCPFile(0, U(mWallpaperPath));
  } else if (!mDeletedPaths.empty()) {
    RequestDeleteCPFile(0, U(mDeletedPaths.front()));
  }
}

void CAlbumPopup::FinishDeleteRun(bool aCancelled) {
  mIsNowDeleting = false;
  CAsyncTimer::StopTimer();
  UNSIGNED got = 0;
  while (NU_Retrieve_Events(&evGrafixDefaultEvent, EV_ALBUM_DELETE_STEP, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS) {
    DBG_LINE(KGRAFIX, "[CAlbumPopup] waiting for the delete step");
    NU_Sleep(aCancelled ? 100 : 10);
  }
}

void CAlbumPopup::CancelMultipleDeleting() {
  const bool wasRunning = mIsNowDeleting;
  if (mDeletingDialogBoxID != 0) CAppInterface::RequestWaitingDlgDelete(mDeletingDialogBoxID);
  if (mDeleteMultipleSuccessDialogBoxID != 0) CAppInterface::RequestWaitingDlgDelete(mDeleteMultipleSuccessDialogBoxID);
  mDeletingDialogBoxID = mDeleteMultipleSuccessDialogBoxID = 0;
  FinishDeleteRun(false);
  if (wasRunning) SendDeleteNotice();
  mIsDeleteWallpaper = false;
  CDataManager::SetUpdateFlag(0);
}

INT32 CAlbumPopup::ProcessDeleteBy() {
  mIsNowDeletingProcessBy = false;
  mDeletedPaths.clear();
  if (mMultipleListBox != nullptr) {
    std::vector<UINT32> rows;
    for (UINT32 r = 0; r < mMultipleListBox->GetListBoxItemCount(); ++r) {
      if (mPopupMode == EDeleteMultiple || mMultipleListBox->IsItemChecked(r)) rows.push_back(r);
    }
    if (rows.empty()) return 1;
    mDeletingDialogBoxID = Dialog(AlbumText(LDLG_DELETING), EDlgWaiting);
    CDataManager::SetUpdateFlag(1);
    mIsNowDeletingProcessBy = true;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i % 10 == 0 && i != 0) MGrafixProc::UpdateUILock();
      if (ExitRequested()) {
        CAppInterface::RequestWaitingDlgDelete(mDeletingDialogBoxID);
        mDeletingDialogBoxID = 0;
        mIsNowDeletingProcessBy = false;
        return 1;
      }
      if (CGrid* grid = RowGrid(rows[i])) {
        const CGridItemVector items =
            mPopupMode == EDeleteMultiple ? grid->GetFrontSelectedItemVector() : grid->GetAllItemsVector();
        if (!items.empty()) DeleteBy(&items);
      }
    }
  }
  CAppInterface::RequestWaitingDlgDelete(mDeletingDialogBoxID);
  mDeletingDialogBoxID = 0;
  mDeleteMultipleSuccessDialogBoxID = Dialog(mDeletedPaths.empty() ? AlbumText(LALBUM_DLG_FAIL) : AlbumText(LDLG_DELETED));
  mDeletedDialogOn = true;
  return 1;
}

void CAlbumPopup::DeleteBy(const CGridItemVector* aItems) {
  const CGridItemVector items =
      aItems != nullptr ? *aItems : (mGrid != nullptr ? mGrid->GetFrontSelectedItemVector() : CGridItemVector());
  mIsDeleteWallpaper = false;
  mWallpaperPath = CAlbumCommand::WallpaperPath(mAlbumModel);
  for (size_t i = 0; i < items.size(); ++i) {
    if (i % 10 == 0 && i != 0) MGrafixProc::UpdateUILock();
    const std::u16string path = ItemPath(items[i]);
    if (!path.empty() &&
        CAlbumCommand::DeleteRunFile(mAlbumModel, path, mDeleteLockedItems, mWallpaperPath, &mIsDeleteWallpaper)) {
      mDeletedPaths.push_back(path);
    }
    if (ExitRequested()) break;
  }
  if (mIsDeleteWallpaper) RequestDeleteCPFile(0, U(mWallpaperPath));
  mIsDeleteWallpaper = false;
}

void CAlbumPopup::OpenRemoveDialog() {
  if (mGrid != nullptr && mGrid->GetFrontSelectedItemCount() > 0) {
    mQuestionDialogID = Dialog(AlbumText(LDLG_IS_REMOVE), EDlgQuestion, ECmdYesNo);
  } else {
    Dialog(AlbumText(LDLG_NO_FILES_SELECTED));
  }
}

void CAlbumPopup::ProcessRemove() {
  const CGridItemVector items = mGrid != nullptr ? mGrid->GetFrontSelectedItemVector() : CGridItemVector();
  if (items.empty()) return;
  const INT32 waiting = Dialog(AlbumText(LDLG_REMOVING), EDlgWaiting);
  for (size_t i = 0; i < items.size(); ++i) {
    if (i % 10 == 0 && i != 0) MGrafixProc::UpdateUILock();
    mAlbumModel->RemoveFromFavourite(mFolderName, ItemPath(items[i]));
    if (ExitRequested()) break;
  }
  CAppInterface::RequestWaitingDlgDelete(waiting);
}

// ---- Bluetooth visibility ----

void CAlbumPopup::OpenBTDialog() {
  if (mAlbumModel->Library() == EAlbumAllTab && ListPath()) {
    bool changed = false;
    for (UINT32 r = 0; r < mMultipleListBox->GetListBoxItemCount() && !changed; ++r) {
      CGrid* grid = RowGrid(r);
      changed = grid != nullptr && !grid->GetFrontAndBTSelectChangedItemVector().empty();
    }
    if (changed) {
      ProcessBTVisibilityBy();
    } else {
      Dialog(AlbumText(LDLG_NO_FILES_CHANGED));
    }
    return;
  }
  const CGridItemVector changed = mGrid != nullptr ? mGrid->GetFrontAndBTSelectChangedItemVector() : CGridItemVector();
  if (changed.empty()) {
    Dialog(AlbumText(LDLG_NO_FILES_CHANGED));
  } else {
    ProcessBTVisibility(&changed);
  }
}

void CAlbumPopup::ProcessBTVisibilityBy() {
  for (UINT32 r = 0; mMultipleListBox != nullptr && r < mMultipleListBox->GetListBoxItemCount(); ++r) {
    if (r % 10 == 0 && r != 0) MGrafixProc::UpdateUILock();
    if (CGrid* grid = RowGrid(r)) {
      const CGridItemVector changed = grid->GetFrontAndBTSelectChangedItemVector();
      if (!changed.empty()) ProcessBTVisibility(&changed);
    }
    if (ExitRequested()) break;
  }
}

// Each changed file is written and the modem side hears of it with its own new state; the card's
// files share one flag, so they make one "/b/" notice with the card's last state.
void CAlbumPopup::ProcessBTVisibility(const CGridItemVector* aItems) {
  const CGridItemVector items =
      aItems != nullptr ? *aItems : (mGrid != nullptr ? mGrid->GetFrontSelectedItemVector() : CGridItemVector());
  const INT32 waiting = Dialog(AlbumText(LDLG_SAVING), EDlgWaiting);
  bool stopped = false;
  bool card = false, cardVisible = false;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i % 10 == 0 && i != 0) MGrafixProc::UpdateUILock();
    const std::u16string path = ItemPath(items[i]);
    const bool visible = items[i]->mFrontChecked;
    if (IsMMCPath(U(path))) {
      CAlbumCommand::SetBTVisibilityMMC(visible ? 1 : 0);
      card = true;
      cardVisible = visible;
    } else if (!path.empty()) {
      mAlbumModel->SetFileBTVisible(path, visible ? 1 : 0);
      RequestChangeBTVisibility(0, visible, U(path));
    }
    // The mark follows what is stored now, so a second save finds nothing changed.
    items[i]->mFrontBTChecked = visible;
    if (ExitRequested()) {
      stopped = true;
      break;
    }
  }
  if (card) RequestChangeBTVisibility(0, cardVisible, U(std::u16string(u"/b/")));
  CAppInterface::RequestWaitingDlgDelete(waiting);
  if (!stopped) Dialog(AlbumText(LDLG_SAVED));
  mBTDialogOn = true;
}

void CAlbumPopup::SelectCheckBoxForViewByDefault(INT32 aIndex, bool aChecked) {
  mBTDisableConfirmDlgOpened = mBTEnableConfirmDlgOpened = false;
  mBTAllDisableConfirmDlgOpened = mBTAllEnableConfirmDlgOpened = false;
  if (aIndex == 0) {
    (aChecked ? mBTAllDisableConfirmDlgOpened : mBTAllEnableConfirmDlgOpened) = true;
  } else {
    (aChecked ? mBTDisableConfirmDlgOpened : mBTEnableConfirmDlgOpened) = true;
  }
  mQuestionDialogID = Dialog(aChecked ? AlbumText(LDLG_MMC_BT_VISIBILITY_DISABLE) : AlbumText(LDLG_MMC_BT_VISIBILITY_ENABLE),
                             EDlgConfirmation, ECmdYesNo);
}

void CAlbumPopup::SelectCheckBoxForViewByList(INT32 aIndex, bool aChecked, CGridDrawer* aDrawer) {
  mBackupBTObserver = aDrawer;
  SelectCheckBoxForViewByDefault(aIndex, aChecked);
}

// ---- Wallpaper preview ----

void CAlbumPopup::SetWallpaperData(const std::u16string& aPath, UINT8 aRatioFlag, UINT32 aIPCFileSize) {
  mFilePath = aPath;
  mAlbumModel->SetTempPath(aPath);
  mRatioFlag = aRatioFlag;
  mIPCFileSize = aIPCFileSize;
}

void CAlbumPopup::OpenImage() {
  mIsAGIF = false;
  mIsBrokenImg = false;
  if (mImageHandler == nullptr) mImageHandler = new CImageHandler;
  const size_t bytes = sizeof(image) + KCPScreenX * KCPScreenY * 2;
  if (mImage == nullptr) mImage = reinterpret_cast<image*>(new UINT8[bytes]());
  const t_char* path = reinterpret_cast<const t_char*>(mFilePath.c_str());
  auto still = [&](UINT8 aRatio) {
    return mIPCFileSize == 0 ? mImageHandler->Decode(path, mImage, KCPScreenX, KCPScreenY, aRatio, false)
                             : mImageHandler->DecodeIPCFile(path, mImage, KCPScreenX, KCPScreenY, mRatioFlag,
                                                            mIPCFileSize);
  };
  bool decoded = false;
  if (mImageHandler->CheckFileFormat(path, mIPCFileSize) == GIF_FILE) {
    CloseAlbumPopupAGIFDecode();
    mAlbumPopupAGIFDecode = new CAlbumAGIFDecode(mParentWnd);
    if (mAlbumPopupAGIFDecode->OpenAGIFDecode(mFilePath, KCPScreenX, KCPScreenY, mImage, mIPCFileSize) >= 2) {
      mIsAGIF = true;
      decoded = true;
    } else {
      CloseAlbumPopupAGIFDecode();
      decoded = still(1);
    }
  } else {
    decoded = still(mRatioFlag);
  }
  if (decoded && mAlbumPopupAGIFDecode != nullptr) return;
  if (!decoded) {
    mIsBrokenImg = true;
    constexpr UINT32 w = 144, h = 100;
    std::memset(mImage, 0, sizeof(image) + w * h * 2);
    image* broken = nullptr;
    palData* palette = nullptr;
    if (GetBmpImage(BMP_IMG_ALBUM_ALBUM_BROKEN04_144X100, &broken, &palette) && broken != nullptr) {
      std::memcpy(mImage + 1, broken + 1, w * h * 2);
      *mImage = *broken;
    }
    mImage->imWidth = w;
    mImage->imHeight = h;
  }
  if (mImageControl == nullptr) {
    mImageControlID = mParentWnd->GetCTLID(TRUE);
    const INT32 id = static_cast<INT32>(mImageControlID);
    mImageControl = TK_Create_Control(mParentWnd->GetWindowHandle(), PICTURE_BOX, nullptr, (320 - mImage->imWidth) / 2,
                                      (240 - mImage->imHeight) / 2, mImage->imWidth, mImage->imHeight, nullptr,
                                      inContent, id);
  }
  TK_Prep_Control(mParentWnd->GetWindowHandle(), nullptr, 0, mImage, nullptr, static_cast<INT32>(mImageControlID));
  theCtrlSetUp.removeAttrib = HASBORDER;
  TK_Control_Setup(mParentWnd->GetWindowHandle(), static_cast<INT32>(mImageControlID));
  if (mImageControl != nullptr) mImageControl->cAttrib &= ~HIDEATTR;
}

void CAlbumPopup::CloseAlbumPopupAGIFDecode() {
  if (mAlbumPopupAGIFDecode == nullptr) return;
  DBG_LINE(KGRAFIX, "[CAlbumPopup] CloseAlbumPopupAGIFDecode ...Set as Wallpaper close..");
  mAlbumPopupAGIFDecode->CloseAGIFDecode();
  delete mAlbumPopupAGIFDecode;
  mAlbumPopupAGIFDecode = nullptr;
}

void CAlbumPopup::SaveFile() {
  if (mImageHandler == nullptr) mImageHandler = new CImageHandler;
  if (mSEAgent != nullptr) mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_FILE_READ_DONE);
  UINT8* area = U32_TO_PTR(UINT8*, ENCODE_ADDR);
  gSavedJpegSize = static_cast<INT32>(mImageHandler->Encode(area));
  if (gSavedJpegSize > 0 && static_cast<UINT32>(gSavedJpegSize) <= kEncodeAreaBytes) {
    CFileManager files;
    const std::u16string temp = mAlbumModel->GetTempPath();
    files.DeleteFile(temp);
    if (files.WriteFile(temp, area, static_cast<UINT32>(gSavedJpegSize)) == 0) {
      mAlbumModel->MarkTempPathWritten();
      DBG_LINE(KGRAFIX, "[CAlbumPopup] SaveFile >> Encoding Success / jpegSize : %d", static_cast<int>(gSavedJpegSize));
      return;
    }
    // Half a file must not be handed over.
    files.DeleteFile(temp);
  }
  DBG_LINE(KGRAFIX, "[CAlbumPopup] SaveFile >> Encoding Fail / jpegSize : %d", static_cast<int>(gSavedJpegSize));
  gSavedJpegSize = 0;
}

void CAlbumPopup::WallpaperLeftKey() {
  DBG_LINE(KGRAFIX, "[CAlbumPopup] GrafixWndProc EKEYLEFT >>  ESetasWallpaper  ");
  auto fail = [&] {
    HidePopup();
    if (mCommandProcA == nullptr) return;
    DBG_LINE(KGRAFIX, "[CAlbumPopup] GrafixWndProc EKEYLEFT >>  ECMD_ALBUM_SETAS_WALLPAPER_FAIL  ");
    mCommandProcA->SetCommand(ECMD_MAIN_ALBUM_UIEVENT, ECMD_ALBUM_SETAS_WALLPAPER_FAIL, nullptr, 0, CMODE_SUSPEND);
  };
  if (mIsBrokenImg) {
    fail();
    return;
  }
  if (mFilePath.rfind(u"/b/", 0) == 0) {
    mCopyQuestionID = Dialog(AlbumText(LDLG_COPY_AND_SETAS_WALLPAPER), EDlgQuestion, ECmdYesNo);
    return;
  }
  if (mAlbumPopupAGIFDecode == nullptr) {
    SaveFile();
    // A picture that encodes to nothing ends as a broken one does: nothing written, nothing sent.
    if (gSavedJpegSize <= 0) {
      fail();
      return;
    }
  }
  HidePopup();
  if (mObserver != nullptr) mObserver->HandleAlbumPopupWndEvent(EPopupSavedAndClosed, 0, mFilePath);
}

// ---- Dialogs and the choice pop-ups ----

void CAlbumPopup::ClosedAfterFinalDialog() {
  HidePopup();
  if (mObserver != nullptr) mObserver->HandleAlbumPopupWndEvent(EPopupSavedAndClosed, -1, u"");
}

void CAlbumPopup::HandlePopupWndEvent(PopupWndEvent aEvent, INT32, void* aData) {
  if (aEvent != EPopupSavedAndClosed || aData == nullptr) return;
  switch (mPopupMode) {
    case EAddMultiple: {
      const std::u16string folder(reinterpret_cast<const char16_t*>(aData));
      if (ListPath()) {
        ProcessAddBy(folder);
      } else {
        ProcessAdd(folder, nullptr);
        Dialog(AlbumText(LDLG_ADDED));
        mAddedDialogOn = true;
      }
      return;
    }
    case EAddToOtherList: {
      const std::u16string folder(reinterpret_cast<const char16_t*>(aData));
      const CGridItemVector items = mGrid != nullptr ? mGrid->GetFrontSelectedItemVector() : CGridItemVector();
      if (items.empty()) return;
      bool stopped = false;
      for (size_t i = 0; i < items.size(); ++i) {
        if (i % 10 == 0 && i != 0) MGrafixProc::UpdateUILock();
        mAlbumModel->AddToFavourite(U(folder), ItemPath(items[i]));
        if (ExitRequested()) {
          stopped = true;
          break;
        }
      }
      if (!stopped) Dialog(AlbumText(LDLG_ADDED));
      mAddedDialogOn = true;
      return;
    }
    case EDeleteMultiple:
    case EDeleteByDate:
    case EDeleteByType:
    case EDeleteByName:
    case EDeleteByFolders:
      mDeleteLockedItems = (*static_cast<const UINT8*>(aData) & 1) != 0;
      mQuestionDialogID = Dialog(AlbumText(LDLG_IS_DELETE), EDlgQuestion, Rotated() ? ECmdRotateYesNo : ECmdYesNo);
      return;
    default: return;
  }
}

void CAlbumPopup::HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) {
  DBG_LINE(KGRAFIX, "[CAlbumPopup] HandleDialogWndEvent mode %d, event %d, code %d, id %d", static_cast<int>(mPopupMode),
           static_cast<int>(aEvent), static_cast<int>(aOpCode), static_cast<int>(aAppDlgId));
  const bool closedByUser = aEvent == EDlgWndClose;
  const bool gone = aEvent == EDlgWndAutoClose || aEvent == EDlgWndReceivedKeyEvent;
  const bool yes = closedByUser && aOpCode == EIDYES && aAppDlgId == mQuestionDialogID && aAppDlgId != 0;
  if (yes) mQuestionDialogID = 0;
  switch (mPopupMode) {
    case EAddMultiple:
    case EAddFrom:
    case EAddToOtherList:
      if (yes) {
        CreateDefaultFolder();
        HidePopup();
        if (mObserver != nullptr) mObserver->HandleAlbumPopupWndEvent(EPopupSavedAndClosed, -1, u"");
      } else if (gone && mAddedDialogOn) {
        mAddedDialogOn = false;
        ClosedAfterFinalDialog();
      }
      return;
    case EDeleteMultiple:
      if (closedByUser && aAppDlgId == mDeletingDialogBoxID && mDeletingDialogBoxID != 0 &&
          (aOpCode == EIDCANCEL || aOpCode == EIDSTOP)) {
        // What is deleted stays deleted; the rest is left.
        FinishDeleteRun(true);
        CAppInterface::RequestWaitingDlgDelete(mDeletingDialogBoxID);
        mDeletingDialogBoxID = 0;
        if (mDeleteMultipleSuccessDialogBoxID == 0) {
          SendDeleteNotice();
          mDeleteMultipleCancelDialogBoxID = Dialog(AlbumText(LCMDBAR_CANCEL));
        }
        mDeletedDialogOn = true;
        mIsDeleteWallpaper = false;
      } else if (yes) {
        if (ListPath()) {
          ProcessDeleteBy();
        } else {
          ProcessDelete(nullptr);
        }
      } else if (gone && mDeletedDialogOn && aAppDlgId != 0 &&
                 (aAppDlgId == mDeleteMultipleSuccessDialogBoxID || aAppDlgId == mDeleteMultipleCancelDialogBoxID)) {
        CDataManager::SetUpdateFlag(0);
        mDeletedDialogOn = mIsNowDeleting = mIsNowDeletingProcessBy = false;
        mDeleteMultipleSuccessDialogBoxID = mDeleteMultipleCancelDialogBoxID = 0;
        ClosedAfterFinalDialog();
      }
      return;
    case EDeleteByDate:
    case EDeleteByType:
    case EDeleteByName:
    case EDeleteByFolders:
      if (yes) {
        ProcessDeleteBy();
      } else if (gone && mDeletedDialogOn) {
        if (!mDeletedPaths.empty()) RequestDeleteCPFile(0, U(mDeletedPaths.front()));
        CDataManager::SetUpdateFlag(0);
        mDeletedDialogOn = mIsDeleteWallpaper = mIsNowDeletingProcessBy = false;
        ClosedAfterFinalDialog();
      }
      return;
    case ERemoveMultiple:
      if (yes) {
        ProcessRemove();
        Dialog(AlbumText(LDLG_REMOVED));
        mDeletedDialogOn = true;
      } else if (gone && mDeletedDialogOn) {
        mDeletedDialogOn = false;
        ClosedAfterFinalDialog();
      }
      return;
    case EBTVisibility: {
      if (closedByUser) {
        bool* const flags[] = {&mBTDisableConfirmDlgOpened, &mBTEnableConfirmDlgOpened, &mBTAllDisableConfirmDlgOpened,
                               &mBTAllEnableConfirmDlgOpened};
        int which = -1;
        for (int i = 0; i < 4 && which < 0; ++i) {
          if (*flags[i]) which = i;
        }
        if (which < 0) return;
        *flags[which] = false;
        mQuestionDialogID = 0;
        if (aOpCode != EIDYES) return;
        const bool enable = which == 1 || which == 3;
        const bool all = which >= 2;
        if (mAlbumModel->Library() == EAlbumAllTab && ListPath()) {
          if (mBackupBTObserver != nullptr) {
            if (all) {
              mBackupBTObserver->ToggleAllItemSelectionFront(TRUE);
            } else {
              mBackupBTObserver->ToggleMMCFileBTSelectionFront(enable);
            }
          }
          mMultipleListBox->ChangeSubGridItemMMCBTCheckBox(enable);
        } else if (mGrid != nullptr) {
          if (all) {
            mGrid->ToggleAllItemSelectionFront(true);
          } else {
            mGrid->ToggleMMCFileBTSelectionFront(enable);
          }
        }
      } else if (gone && mBTDialogOn) {
        mBTDialogOn = false;
        ClosedAfterFinalDialog();
      }
      return;
    }
    case ESetasWallpaper:
      if (!closedByUser || aAppDlgId != mCopyQuestionID || mCopyQuestionID == 0) return;
      mCopyQuestionID = 0;
      if (aOpCode == EIDYES) {
        if (mAlbumPopupAGIFDecode == nullptr) {
          SaveFile();
          if (gSavedJpegSize <= 0) {
            HidePopup();
            if (mCommandProcA != nullptr) {
              mCommandProcA->SetCommand(ECMD_MAIN_ALBUM_UIEVENT, ECMD_ALBUM_SETAS_WALLPAPER_FAIL, nullptr, 0,
                                        CMODE_SUSPEND);
            }
            return;
          }
        }
        HidePopup();
        if (mObserver != nullptr) mObserver->HandleAlbumPopupWndEvent(EPopupSavedAndClosed, 0, mFilePath);
      } else if (aOpCode == EIDNO) {
        HidePopup();
        if (mObserver != nullptr) mObserver->HandleAlbumPopupWndEvent(EPopupCancelAndClosed, 0, mFilePath);
      }
      return;
    default: return;
  }
}
