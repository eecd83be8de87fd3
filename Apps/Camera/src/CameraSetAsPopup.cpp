// The set-as preview over the post-capture window: drawing, keys, the JPEG copy of the preview
// and the removal of everything it drew.

#include "Apps/Camera/inc/CameraSetAsPopup.h"

#include <cstring>

#include "VOZarod/ImageService/ImageHandler.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/src/CameraPostShared.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "Apps/Common/inc/GFunctions.h"
#include "Apps/Common/inc/app_interface.h"
#include "base/key_events.h"
#include "Apps/Common/inc/popup_wnd.h"
#include "QNV5/API/qnv5.h"
#include "base/DBGUTL/debug.h"
#include "base/base/memory_map.h"
#include "base/GLib/bmp_holder.h"

namespace {

using camera_post::DeleteControl;
using camera_post::Narrow;

constexpr INT32 kScreenW = 320, kScreenH = 240;
constexpr UINT32 kPreviewW = 224, kPreviewH = 176;
constexpr UINT32 kWhite = 0xFFFF, kSeeThrough = 0xF81F, kBlack = 0;
constexpr INT32 kWholeWindow = 5000;  // the toolkit's location code for the whole window
constexpr size_t kPathChars = 512;

}  // namespace

CSetAsPopup::CSetAsPopup(CControlGrafixWnd* aParentWnd, CCameraWnd* aPreviewWnd)
    : mParentWnd(aParentWnd), mPreviewWnd(aPreviewWnd) {}

CSetAsPopup::~CSetAsPopup() {
  TerminateAlloc();
  delete[] mFilePath;
}

void CSetAsPopup::InitPopup() {
  if (mAppInterface == nullptr) mAppInterface = new CAppInterface;
  if (mFileManager == nullptr) mFileManager = new CFileManager;
  theCtrlSetUp = {};
}

void CSetAsPopup::SetWallpaperData(const UNICHAR* aPath, UINT8 aRatioFlag) {
  if (mFilePath == nullptr) mFilePath = new UNICHAR[kPathChars]();
  std::fill(mFilePath, mFilePath + kPathChars, 0);
  camera_post::Copy(mFilePath, kPathChars, aPath);
  mWallpaperPath = aPath;
  mTempPath = u"/a/" + GetFileName(mWallpaperPath);
  mRatioFlag = aRatioFlag;
}

void CSetAsPopup::OpenPopup(const UNICHAR* aTitle, CmdBarType aCmdBarType) {
  mParentWnd->SaveScrPort();
  camera_post::Copy(mTitleText, std::size(mTitleText), aTitle);
  mCmdBarType = aCmdBarType;
  TK_WINDOW wnd = mParentWnd->GetWindowHandle();
  camera_post::MakeBackdrop(mParentWnd, mBGLTEXT, mBGLTEXTID);
  if (mBGLTEXT != nullptr) TK_Draw_Control(wnd, mBGLTEXT);
  InitControls();
  OpenImage();
  mParentWnd->PaintWindow();
  mParentWnd->ShowWindow(nullptr);
  mParentWnd->RestoreScrPort();
  mIsOpen = TRUE;
}

void CSetAsPopup::InitControls() {
  TK_WINDOW wnd = mParentWnd->GetWindowHandle();
  if (mTitlePicture == nullptr) {
    mTitlePicture = new CPictureBoxBase(mParentWnd);
    mTitlePicture->SetAndPrepare(BMP_IMG_ALBUM_ALBUM_TITLE, 0, 0, 320, 30, static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  }
  if (mSoftkeyPicture == nullptr) {
    mSoftkeyPicture = new CPictureBoxBase(mParentWnd);
    mSoftkeyPicture->SetAndPrepare(BMP_IMG_ALBUM_ALBUM_SOFTKEY, 0, 210, 320, 30,
                                   static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  }
  if (mTitleTextCtrl == nullptr) {
    mTitleTextCtrlID = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
    mTitleTextCtrl = TK_Create_Control(wnd, CTEXT, nullptr, 0, 0, 320, 30, nullptr, kWholeWindow, mTitleTextCtrlID);
    if (mTitleTextCtrl != nullptr) {
      mTitleTextCtrl->data = mTitleText;
      mTitleTextCtrl->font = SS_16d;
      mTitleTextCtrl->cFore = static_cast<INT32>(kWhite);
      mTitleTextCtrl->cBack = static_cast<INT32>(kSeeThrough);
      mTitleTextCtrl->cAttrib |= 0x4000;
      mTitleTextCtrl->cAttrib &= ~HIDEATTR;
    }
  }
  if (mPopupBG == nullptr) {
    mPopupBG = TK_Create_Control(wnd, CTEXT, nullptr, 0, 30, 320, 180, nullptr, kWholeWindow,
                                 static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
    if (mPopupBG != nullptr) {
      mPopupBG->data = const_cast<char16_t*>(u"");
      mPopupBG->cBack = static_cast<INT32>(kBlack);
    }
  }
  if (mCmdBar == nullptr) {
    mCmdBar = new CCommandBar(mParentWnd);
    mCmdBar->SetData(mCmdBarType, CRect(0, 210, 320, 30), 0, false);
    mCmdBar->PrepareControl();
  }
  for (CPictureBoxBase* p : {mTitlePicture, mSoftkeyPicture}) p->DrawControl();
  for (CTRL* c : {mTitleTextCtrl, mPopupBG}) {
    if (c != nullptr) TK_Draw_Control(wnd, c);
  }
  mCmdBar->DrawControl();
}

void CSetAsPopup::OpenImage() {
  if (mImageHandler == nullptr) mImageHandler = new CImageHandler;
  if (mImage == nullptr) {
    const size_t bytes = sizeof(image) + kPreviewW * kPreviewH * 2;
    mImage = reinterpret_cast<image*>(new UINT8[bytes]());
  }
  if (!mImageHandler->Decode(mFilePath, mImage, kPreviewW, kPreviewH, mRatioFlag, false)) {
    // The picture area stays black.
    DBG_LINE(KGRAFIX, "[CSetAsPopup] decode failed: %s", Narrow(mWallpaperPath).c_str());
  }
  const INT32 w = mImage->imWidth, h = mImage->imHeight;
  if (w <= 0 || h <= 0) return;
  TK_WINDOW wnd = mParentWnd->GetWindowHandle();
  if (mImageControl == nullptr) {
    mImageControlID = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
    mImageControl = TK_Create_Control(wnd, PICTURE_BOX, nullptr, (kScreenW - w) / 2, (kScreenH - h) / 2, w, h, nullptr,
                                      inContent, mImageControlID);
  }
  TK_Prep_Control(wnd, nullptr, 0, mImage, nullptr, mImageControlID);
  theCtrlSetUp.removeAttrib = HASBORDER;
  TK_Control_Setup(wnd, mImageControlID);
  if (mImageControl != nullptr) TK_Draw_Control(wnd, mImageControl);
  DBG_LINE(KGRAFIX, "[CSetAsPopup] preview %dx%d at (%d, %d)", w, h, (kScreenW - w) / 2, (kScreenH - h) / 2);
}

INT32 CSetAsPopup::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32) {
  if (pEvent == nullptr || pEvent->eventType != tkeyClick) return 0;
  switch (pEvent->eventButtons) {
    case EKEYLEFT: {
      const BOOL saved = SaveFile();
      DeletePopup();
      if (!saved) {
        // A missing or stale copy must not be named to the modem side.
        static const std::u16string text = camera_post::Text(LCAMERA_SAVING_FAIL);
        CAppInterface::RegisterAppDlg(nullptr, EDlgConfirmation, ECmdNone,
                                      reinterpret_cast<const UNICHAR*>(text.c_str()), 3000, 0);
        break;
      }
      mPreviewWnd->HandleCommand(ECMD_CAMERA_SET_AS_WALLPAPER, reinterpret_cast<const UNICHAR*>(mWallpaperPath.c_str()));
      break;
    }
    case EKEYCENTER:
      DeletePopup();
      if (mPreviewWnd->mPostExpWnd != nullptr) mPreviewWnd->mPostExpWnd->BackToPreview();
      break;
    case EKEYRIGHT: DeletePopup(); break;
    default: break;
  }
  return 0;
}

BOOL CSetAsPopup::SaveFile() {
  if (mImageHandler == nullptr || mFileManager == nullptr) return FALSE;
  UINT8* jpeg = U32_TO_PTR(UINT8*, CAMERA_SETAS_JPEG_ADDR);
  const UINT32 size = mImageHandler->Encode(jpeg);
  qnv5_unlink(reinterpret_cast<const t_char*>(mTempPath.c_str()));
  if (size == 0 || size > CAMERA_SETAS_JPEG_SIZE) {
    DBG_LINE(KGRAFIX, "[CSetAsPopup] preview not encoded");
    return FALSE;
  }
  if (mFileManager->WriteFile(mTempPath, jpeg, size) != 0) {
    qnv5_unlink(reinterpret_cast<const t_char*>(mTempPath.c_str()));
    DBG_LINE(KGRAFIX, "[CSetAsPopup] copy not written: %s", Narrow(mTempPath).c_str());
    return FALSE;
  }
  DBG_LINE(KGRAFIX, "[CSetAsPopup] copy %s (%u bytes)", Narrow(mTempPath).c_str(), static_cast<unsigned>(size));
  return TRUE;
}

void CSetAsPopup::DeletePopup() {
  mParentWnd->SaveScrPort();
  mParentWnd->PaintWindow();
  TerminateAlloc();
  mParentWnd->PaintWindow();
  mParentWnd->ShowWindow(nullptr);
  mParentWnd->RestoreScrPort();
}

void CSetAsPopup::TerminateAlloc() {
  TK_WINDOW wnd = mParentWnd != nullptr ? mParentWnd->GetWindowHandle() : nullptr;
  DeleteControl(wnd, mPopupBG);
  DeleteControl(wnd, mTitleTextCtrl);
  DeleteControl(wnd, mImageControl);
  DeleteControl(wnd, mBGLTEXT);
  delete mTitlePicture;
  mTitlePicture = nullptr;
  delete mSoftkeyPicture;
  mSoftkeyPicture = nullptr;
  delete mCmdBar;
  mCmdBar = nullptr;
  delete mAppInterface;
  mAppInterface = nullptr;
  delete[] reinterpret_cast<UINT8*>(mImage);
  mImage = nullptr;
  delete mImageHandler;
  mImageHandler = nullptr;
  delete mPopupWnd;
  mPopupWnd = nullptr;
  delete mFileManager;
  mFileManager = nullptr;
  mIsOpen = FALSE;
}
