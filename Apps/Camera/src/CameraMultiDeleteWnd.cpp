// The multiple-delete window of a series: its controls over the post-capture window, the
// check-box grid and its keys, the "Locked items" popup, the questions and notices, and the
// deletion of the checked pictures.

#include "Apps/Camera/inc/CameraMultiDeleteWnd.h"

#include <algorithm>
#include <string>

#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Camera/inc/CameraCommonImpl.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/src/CameraPostShared.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/command_bar.h"
#include "base/key_events.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/base/superpage.h"

namespace {

using namespace camera_post;

constexpr UINT32 kWhite = 0xFFFF, kSeeThrough = 0xF81F;
// The grid's own commands: focus to the next item, to the previous one, toggle the focused one.
constexpr INT32 kGridNext = 1000, kGridPrevious = 1001, kGridSelect = 1002;
INT kMultiDeleteBackground[] = {EID_MDelFrameBG, EID_NULL};

}  // namespace

CMultiDeleteWnd::CMultiDeleteWnd(CControlGrafixWnd* aParentWnd, CCameraPostExpWnd* aPostWnd,
                                 CCameraCommonImpl* aCommonImpl)
    : CControlGrafixWnd(FALSE) {
  mParentWnd = aParentWnd;
  mPostWnd = aPostWnd;
  mCommonImpl = aCommonImpl;
  InitMultiDeleteWnd();
  mPopupTitle = new UNICHAR[256]();
}

CMultiDeleteWnd::~CMultiDeleteWnd() { TerminateAlloc(); }

// ---- Start ----

const char16_t* CMultiDeleteWnd::Folder() const {
  return mCameraModel != nullptr && mCameraModel->GetCameraSettings()->DefaultStorage == 1 ? u"/b/My photos/"
                                                                                           : u"/a/Images/My photos/";
}

void CMultiDeleteWnd::InitMultiDeleteWnd() {
  mCameraModel = mCommonImpl->GetCameraModel();
  if (mAppInterface == nullptr) mAppInterface = new CAppInterface;
  if (mFileManager == nullptr) mFileManager = new CFileManager;
  mAlbumDB = new AlbumDB;
  mTitleText = new UNICHAR[20]();
  DrawBackground();
  MultiDelPrepareWindow();
}

void CMultiDeleteWnd::DrawBackground() {
  TK_WINDOW wnd = mParentWnd->GetWindowHandle();
  if (mBGLTEXT == nullptr) {
    mBGLTEXTID = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
    mBGLTEXT = TK_Create_Control(wnd, LTEXT, u"", 0, 0, 320, 240, nullptr, inContent, mBGLTEXTID);
    if (mBGLTEXT == nullptr) return;
    mBGLTEXT->cBack = 0;
    mBGLTEXT->cAttrib &= ~HIDEATTR;
  }
  TK_Draw_Control(wnd, mBGLTEXT);
}

void CMultiDeleteWnd::MultiDelPrepareWindow() {
  const std::u16string loading = Text(LDLG_LOADING);
  const INT32 waiting = CAppInterface::RegisterAppDlg(nullptr, EDlgWaiting, ECmdNone,
                                                      reinterpret_cast<const UNICHAR*>(loading.c_str()), kDialogMs, 0);
  mCommonImpl->UpdateIndicator(kMultiDeleteBackground, EDELETE, mParentWnd);
  delete mMultiDelBG[0];
  mMultiDelBG[0] = nullptr;
  mCommonImpl->DrawIndicator(mCameraModel->GetCameraSettings(), mMultiDelBG, mParentWnd, kMultiDeleteBackground);
  TK_WINDOW wnd = mParentWnd->GetWindowHandle();
  if (mTitle == nullptr) {
    Copy(mTitleText, 20, Text(LALBUM_POPUP_DEL_MUL));
    mTitle = TK_Create_Control(wnd, CTEXT, nullptr, 0, 25, 320, 20, nullptr, inContent,
                               static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
    if (mTitle != nullptr) {
      mTitle->data = mTitleText;
      mTitle->font = SS_18b;
      mTitle->cFore = static_cast<INT32>(kWhite);
      mTitle->cBack = static_cast<INT32>(kSeeThrough);
      mTitle->cAttrib &= ~HIDEATTR;
    }
  }
  InitGridWnd(mParentWnd, nullptr, FALSE, EMultiple, 4);
  GetPostWnd(mPostWnd);
  PrepareGridWnd(2, mPostWnd->GetGridModel(), 0);
  DrawCamGrid();
  if (TheSuperPage.HallSensing == 1) RotateMode(TRUE);
  CAppInterface::RequestWaitingDlgDelete(waiting);
  mParentWnd->PaintWindow();
  mParentWnd->ShowWindow(nullptr);
  const UINT32 items = GetNumberOfItems();
  DBG_LINE(KGRAFIX, "[CMultiDeleteWnd] %u pictures", static_cast<unsigned>(items > 0 ? items - 1 : 0));
}

// In the keypad mode the grid's soft keys give way to the keypad's.
void CMultiDeleteWnd::RotateMode(BOOL aMode) {
  ShowKeypadSoftKeys(mParentWnd, mRotateCmdBar, ECmdRotateDeleteBackCheck, aMode);
}

void CMultiDeleteWnd::Repaint() {
  mParentWnd->SaveScrPort();
  mParentWnd->PaintWindow();
  mParentWnd->ShowWindow(nullptr);
  mParentWnd->RestoreScrPort();
}

// ---- Keys ----

INT32 CMultiDeleteWnd::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  if (mPopupWnd != nullptr && !mPopupWnd->IsHidden()) {
    mPopupWnd->GrafixWndProc(mPopupWnd->GetWindowHandle(), pEvent, aCommand);
    return 0;
  }
  SoundProc(pEvent, aCommand);
  if (pEvent->eventType == tkeySweep) {
    if (mGrid != nullptr) mGrid->ControlProc(pEvent, 0, 0);
    return 0;
  }
  if (pEvent->eventType != tkeyClick) return 0;
  switch (pEvent->eventButtons) {
    case EKEYLEFT:
    case EKEYCP1:
      mCount = static_cast<INT32>(GetFrontSelectedItemCount());
      if (mCount < 1) {
        LaunchDialog(ECamDlgNoFileSelected);
      } else if (TheSuperPage.HallSensing == 1) {
        LaunchDialog(ECamDlgRotateDelete);
      } else {
        OpenCamPopupWnd();
      }
      break;
    case EKEYCENTER:
    case EKEYCAMERA:
      if (mGrid != nullptr) mGrid->ControlProc(pEvent, kGridSelect, 0);
      break;
    case EKEYRIGHT:
    case EKEYCPSTAR: BackToPostExpWnd(); break;
    case EKEYCP0:
    case EKEYCPPOUND:
      if (mGrid != nullptr) mGrid->ControlProc(nullptr, pEvent->eventButtons == EKEYCP0 ? kGridNext : kGridPrevious, 0);
      Repaint();
      break;
    case EKEYCPHALLSENSINGOFF:
    case EKEYCPHALLSENSINGON:
      RotateMode(pEvent->eventButtons == EKEYCPHALLSENSINGON);
      Repaint();
      break;
    default: break;
  }
  return 0;
}

// ---- The "Delete" popup ----

void CMultiDeleteWnd::DeletePopup() {
  delete mPopupListBox;
  mPopupListBox = nullptr;
  delete mPopupWnd;
  mPopupWnd = nullptr;
}

void CMultiDeleteWnd::OpenCamPopupWnd() {
  DeletePopup();
  mPopupWnd = new CPopupWnd(mParentWnd, this);
  std::fill(mPopupTitle, mPopupTitle + 256, 0);
  Copy(mPopupTitle, 256, Text(LCAMERA_POPUP_DELETE));
  mPopupWnd->CreatePopupWnd(true, mPopupTitle, ECmdSelectBack);
  mPopupListBox = new CListBox(mPopupWnd, mPopupWnd, nullptr);
  CListBoxInfo info;
  info.mWnd = mPopupWnd->GetWindowHandle();
  info.mNumberOfListBoxItems = 1;
  info.mNumberOfItemsPerPage = 1;
  info.mListBoxRect = CRect(3, mPopupWnd->HasTitleBar() ? 49 : 17, 304, 22);
  info.mDrawingType = EPopupList;
  info.mScrollBarType = EScrollBarLeft;
  info.mFlushType = EDelayedFlush;
  info.mSettingStyle = ESettingStyleNone;
  mPopupListBox->InitListBox(info, -1);
  const std::u16string locked = Text(LPOPUP_LOCKED_ITEMS);
  mPopupListBox->AddItem(reinterpret_cast<const UNICHAR*>(locked.c_str()), EListText | EListCheckBox, nullptr, -1, 0,
                         false, 0, 1, 0);
  // Locked pictures go too unless the user unchecks the row.
  mPopupListBox->SelectItemFront(0, true);
  mPopupWnd->InitPopupWnd(mPopupListBox, nullptr, true);
}

void CMultiDeleteWnd::HandlePopupWndEvent(PopupWndEvent aEvent, INT32, void* aData) {
  if (mPopupWnd == nullptr) {
    DBG_LINE(KGRAFIX, "[CMultiDeleteWnd] popup answer without a popup");
    return;
  }
  mPopupWnd->HideWindow();
  if (aEvent == EPopupSavedAndClosed) {
    const UINT16 mask = aData != nullptr ? static_cast<UINT16>(*static_cast<const UINT32*>(aData)) : 0;
    mDeleteLockItem = (mask & 0x01) != 0;
    mDeleteCIItems = (mask & 0x10) != 0;
    LaunchDialog(ECamDlgDelete);
  }
  if (TheSuperPage.HallSensing) TheSuperPage.Available3_4key = 1;
  RotateMode(TheSuperPage.HallSensing);
  Repaint();
}

// ---- Dialogs ----

void CMultiDeleteWnd::LaunchDialog(UINT8 aType) {
  auto open = [this](DialogType aDialog, CmdBarType aBar, const std::u16string& aText) {
    mDlgText = aText;
    return CAppInterface::RegisterAppDlg(this, aDialog, aBar, reinterpret_cast<const UNICHAR*>(mDlgText.c_str()),
                                         kDialogMs, 0);
  };
  switch (aType) {
    case ECamDlgDelete: mDeleteDlgId = open(EDlgQuestion, ECmdYesNo, Text(LDLG_IS_DELETE)); break;
    case ECamDlgRotateDelete: mDeleteDlgId = open(EDlgQuestion, ECmdRotateYesNo, Text(LDLG_IS_DELETE)); break;
    case ECamDlgDeleteFailed: open(EDlgConfirmation, ECmdNone, Text(LDLG_LOCKED_ITEM_CANNOT_DELETE)); break;
    case ECamDlgDeleted: open(EDlgConfirmation, ECmdNone, Text(LDLG_DELETED)); break;
    case ECamDlgNoFileSelected: open(EDlgConfirmation, ECmdNone, Text(LDLG_NO_FILES_SELECTED)); break;
    default: break;
  }
}

void CMultiDeleteWnd::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  // The post-capture window queues the record; while this window is open it comes back here.
  if (theAppInterface != nullptr) mPostWnd->HandleDialogWndEvent(aDlgEvent, aOpCode, aAppDlgId);
}

void CMultiDeleteWnd::_HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32) {
  if (aDlgEvent == EDlgWndClose) {
    if (aOpCode == EIDYES) {
      const std::u16string deleting = Text(LDLG_DELETING);
      mDeleteingDlgId = CAppInterface::RegisterAppDlg(nullptr, EDlgWaiting, ECmdNone,
                                                      reinterpret_cast<const UNICHAR*>(deleting.c_str()), kDialogMs, 0);
      const BOOL deleted = DeleteImage();
      if (!mIsAllDelete) {
        mPostWnd->rebuildGridItems();
        mPostWnd->RefreshGrid();
        mPostWnd->SetFocus(0);
      }
      CAppInterface::RequestWaitingDlgDelete(mDeleteingDlgId);
      LaunchDialog(deleted ? ECamDlgDeleted : ECamDlgDeleteFailed);
    } else if (aOpCode == EIDNO) {
      DeletePopup();
      Repaint();
    }
  } else if (aDlgEvent == EDlgWndAutoClose) {
    if (mIsAllDelete || mCount > 0) {
      BackToPostExpWnd();
    } else {
      Repaint();
    }
  }
}

void CMultiDeleteWnd::BackToPostExpWnd() { mPostWnd->PostCommand(ECMD_MULTIDELETE_WND_CLOSE); }

// ---- Deleting ----

// Every checked picture in grid order. A picture counts as gone when its file was removed and,
// when the library knew it, its row too; the modem side hears only of files removed. The
// answer is TRUE only when every checked picture went.
BOOL CMultiDeleteWnd::DeleteImage() {
  mIsAllDelete = FALSE;
  INT32 count = mPostWnd->GetMultiCountNum();
  BOOL everyOne = TRUE;
  const std::u16string folder = Folder();
  for (UINT32 index : mGrid != nullptr ? mGrid->GetFrontSelectedItemIndexVector() : CItemIndexVector{}) {
    const CGridItem* item = mGrid->GetModel()->GetGridItem(static_cast<INT32>(index));
    if (item == nullptr || item->mImagePath == nullptr) continue;
    std::u16string name(reinterpret_cast<const char16_t*>(item->mImagePath));
    if (name.size() > 512 - folder.size()) name.resize(512 - folder.size());
    const std::u16string path = folder + name;
    UINT32 id = 0;
    const bool known = mAlbumDB->GetFileIDByName(name, folder, &id) == 0 && id != 0;
    if (!mPostWnd->isPossibleDeleteFile(path, known ? id : 0, mDeleteLockItem, TRUE)) {
      everyOne = FALSE;
      continue;
    }
    if (mFileManager->DeleteFile(path) != 0 && mFileManager->DeleteFile(path) != 0) {
      DBG_LINE(KGRAFIX, "[CMultiDeleteWnd] %s not deleted", Narrow(path).c_str());
      everyOne = FALSE;
      continue;
    }
    // The file is gone: the series has one picture less whatever its row says.
    count = std::max(count - 1, 0);
    mPostWnd->SetMultiCountNum(static_cast<UINT8>(count));
    if (known && mAlbumDB->RemoveFile(id) != 0 && mAlbumDB->RemoveFile(id) != 0) {
      DBG_LINE(KGRAFIX, "[CMultiDeleteWnd] row %u of %s not removed", static_cast<unsigned>(id), Narrow(path).c_str());
      everyOne = FALSE;
    }
    RequestDeleteCPFile(kImageFileType, reinterpret_cast<const UNICHAR*>(path.c_str()));
    DBG_LINE(KGRAFIX, "[CMultiDeleteWnd] deleted %s", Narrow(path).c_str());
  }
  if (mPostWnd->GetMultiCountNum() == 0) mIsAllDelete = TRUE;
  return everyOne;
}

// ---- End ----

void CMultiDeleteWnd::TerminateRotatedMode() {
  delete mRotateCmdBar;
  mRotateCmdBar = nullptr;
  for (CPictureBoxBase*& p : mRotateKeyPic) {
    delete p;
    p = nullptr;
  }
}

void CMultiDeleteWnd::TerminateAlloc() {
  delete mFileManager;
  mFileManager = nullptr;
  delete mAlbumDB;
  mAlbumDB = nullptr;
  delete mAppInterface;
  mAppInterface = nullptr;
  if (mParentWnd != nullptr) mCommonImpl->UpdateIndicator(kMultiDeleteBackground, EDELETE, mParentWnd);
  delete mMultiDelBG[0];
  mMultiDelBG[0] = nullptr;
  TerminateRotatedMode();
  TK_WINDOW wnd = mParentWnd != nullptr ? mParentWnd->GetWindowHandle() : nullptr;
  DeleteControl(wnd, mBGLTEXT);
  DeleteControl(wnd, mTitle);
  delete[] mTitleText;
  mTitleText = nullptr;
  delete[] mPopupTitle;
  mPopupTitle = nullptr;
  DeletePopup();
  // The grid and its bar lie on the post-capture window too: they go before it is repainted.
  DeleteGrid();
}
