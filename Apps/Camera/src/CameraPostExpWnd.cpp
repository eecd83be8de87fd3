// The post-capture window: its life cycle, the shot and the save with the library entry, the
// view of the picture with its name and icons, the keys, and the delete and send-via flows.

#include "Apps/Camera/inc/CameraPostExpWnd.h"

#include <algorithm>
#include <cstring>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Camera/inc/CamImageZoom.h"
#include "Apps/Camera/inc/CameraFrameGuideWnd.h"
#include "Apps/Camera/inc/CameraMultiDeleteWnd.h"
#include "Apps/Camera/inc/CameraSetAsPopup.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/src/CameraPostShared.h"
#include "base/app_notices.h"
#include "Apps/Common/inc/ControlFiles.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/command_bar.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "UIFramework/inc/grafix_system.h"
#include "base/key_events.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/text_table.h"
#include "BRISVEL/camera/CI_Camera.h"
#include "VOZarod/DspAlgs/preview_resize.h"
#include "QNV5/API/qnv5.h"
#include "VOZarod/DspAlgs/picture_decode.h"
#include "VOZarod/src/movf.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/Settings/setting_manager.h"
#include "base/base/memory_map.h"
#include "base/base/platform.h"
#include "base/base/superpage.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/video/osd.h"

UNICHAR gwImageName[260] = {};
UNICHAR w_filename[260] = {};
UINT16 gCheckDBstatus = 0;
BOOL gCheckNoUpdate = FALSE;

namespace {

using namespace camera_post;

constexpr UINT32 kWhite = 0xFFFF, kShadow = 0x0020, kSeeThrough = 0xF81F;
constexpr UINT16 kDbCorrupt = 11, kDbConstraint = 19;
constexpr size_t kNameCut = 38;
constexpr INT32 kScreenW = 320, kScreenH = 240;

// The picture on screen: one image record and its pixels, in a fixed work area of the display.
alignas(4) UINT8 gPostImage[sizeof(image) + kScreenW * kScreenH * 2];

INT kSingleView[] = {EID_Rotate, EID_Viewfinder, EID_Save, EID_Send, EID_Delect, EID_PostSweepL, EID_PostSweepR, EID_NULL};
INT kSingleViewFixed[] = {EID_Viewfinder, EID_Save, EID_Send, EID_Delect, EID_PostSweepL, EID_PostSweepR, EID_NULL};
INT kSingleViewNoSave[] = {EID_Rotate, EID_Viewfinder, EID_Send, EID_Delect, EID_PostSweepL, EID_PostSweepR, EID_NULL};
INT kSaveIcon[] = {EID_Save, EID_NULL};
INT kRotateHints[] = {EID_Rotate, EID_Save, EID_NULL};
INT kViewBesideRotate[] = {EID_Viewfinder, EID_Send, EID_Delect, EID_PostSweepL, EID_PostSweepR, EID_NULL};
INT kKeypadHints[] = {EID_RPostViewfinder, EID_RPostDelect, EID_RPostKey1, EID_RPostKeyStar, EID_NULL};
// One picture of a series full screen: rotate hint, save, send and the two sweeps.
INT kSeriesView[] = {EID_MRotate, EID_MSave, EID_MSend, EID_MSweepL, EID_MSweepR, EID_NULL};
INT kSeriesSave[] = {EID_MSave, EID_NULL};
INT kSeriesBesideSave[] = {EID_MRotate, EID_MSend, EID_MSweepL, EID_MSweepR, EID_NULL};
INT kSeriesBesideRotate[] = {EID_MSend, EID_MSweepL, EID_MSweepR, EID_NULL};
INT kSeriesRotateHints[] = {EID_MRotate, EID_MSave, EID_NULL};
constexpr UINT8 kSingleOfSeries = 10;  // mMultiKeyID while one picture of a series is shown
constexpr INT32 kGridNameWidth = 280;

size_t Length(const UNICHAR* s) {
  size_t n = 0;
  while (s != nullptr && s[n] != 0) ++n;
  return n;
}

// The text's width in the labels' font.
INT32 TextWidth(const std::u16string& s) {
  grafPort* port = thePort();
  if (port == nullptr) return 0;
  fontRcd* old = port->txFont;
  SetFont(SS_18b);
  const INT32 width = StringWidth16(s.c_str());
  if (old != nullptr) SetFont(old);
  return width;
}

// A name wider than the screen is cut after 38 characters and ends in "...".
std::u16string FitName(const std::u16string& name, INT32 aWidth) {
  if (name.size() <= kNameCut || SS_18b == nullptr || TextWidth(name) <= aWidth) return name;
  return name.substr(0, kNameCut) + u"...";
}

void DeletePictures(CPictureBoxBase** aPics, int aCount) {
  for (int i = 0; i < aCount; ++i) {
    delete aPics[i];
    aPics[i] = nullptr;
  }
}

}  // namespace

// ---- Life cycle ----

CCameraPostExpWnd::CCameraPostExpWnd() : CControlGrafixWnd(FALSE) { mKeyBlocking = FALSE; }

CCameraPostExpWnd::~CCameraPostExpWnd() {
  // The grid's controls go while the window they are drawn on still exists.
  DeleteGridPic();
  DeleteGrid();
  TerminateAlloc();
}

void CCameraPostExpWnd::Initialize2nd(CCameraCommonImpl* aCommonImpl) {
  mCommonImpl = aCommonImpl;
  mCameraModel = aCommonImpl->GetCameraModel();
  delete mSingleShot;
  mSingleShot = new CSingleShot{0, ENCODE_ADDR, 0, CAPTURE_RGB_ADDR_0};
  if (mSweeper == nullptr) mSweeper = new CSweeper(this, nullptr);
  if (mAppInterface == nullptr) mAppInterface = new CAppInterface;
  if (mFileManager == nullptr) mFileManager = new CFileManager;
  delete mAlbumDB;
  mAlbumDB = new AlbumDB;
  delete[] mTextData;
  mTextData = new UNICHAR[64]();
  delete[] mPopupTitle;
  mPopupTitle = new UNICHAR[256]();
  DisableSoundOnVerticalSweep();
}

TK_WINDOW CCameraPostExpWnd::PrepareWindow(CControlGrafixWnd* aParentWnd, CCameraWnd* aPreviewWnd) {
  mParentWnd = aParentWnd;
  mPreviewWnd = aPreviewWnd;
  mPostWnd = CreateWindow(nullptr, APPLICATION, u"PostExpWnd", 0, 0, kScreenW, kScreenH, HIDEATTR, 0);
  theWndSetUp.cBack = 0;
  theWndSetUp.cBackChangeFlag = 1;
  WindowSetup();
  mCommonImpl->SetWindow(mPostWnd, EPOSTCAPTUREWND);
  PaintWindow();
  return mPostWnd;
}

void CCameraPostExpWnd::TerminateAlloc() {
  DeleteMultiWnd();
  delete mSweeper;
  mSweeper = nullptr;
  delete mAppInterface;
  mAppInterface = nullptr;
  delete mSingleShot;
  mSingleShot = nullptr;
  DeletePictures(PostCameraPic, 7);
  DeletePictures(mRotateKeyPic, 4);
  DeletePictures(MultiCameraPic, 5);
  delete mRotateCmdBar;
  mRotateCmdBar = nullptr;
  delete mPopupListBox;
  mPopupListBox = nullptr;
  delete mPopupWnd;
  mPopupWnd = nullptr;
  mBigImage = nullptr;
  DeleteControl(mWindow, mShowdowText);
  DeleteControl(mWindow, mTextLabel);
  DeleteControl(mWindow, mFilePath);
  DeleteControl(mWindow, mSelectImage);
  DeleteControl(mWindow, mDummyCTRL);
  DeleteControl(mWindow, mRotateImage);
  DeleteControl(mWindow, mRotateBG);
  DeleteControl(mWindow, mSelectedFileName);
  mRotateImg = nullptr;
  CloseOptionWnd();
  delete mDetailWnd;
  mDetailWnd = nullptr;
  delete mSetAsPopup;
  mSetAsPopup = nullptr;
  delete mZoomWnd;
  mZoomWnd = nullptr;
  mZoomPopup = FALSE;
  delete[] mTextData;
  mTextData = nullptr;
  delete[] mPopupTitle;
  mPopupTitle = nullptr;
  delete mFileManager;
  mFileManager = nullptr;
  delete mAlbumDB;
  mAlbumDB = nullptr;
}

// ---- Capture and saving ----

const char16_t* CCameraPostExpWnd::Folder() const {
  return mCameraModel->GetCameraSettings()->DefaultStorage == 1 ? u"/b/My photos/" : u"/a/Images/My photos/";
}

void CCameraPostExpWnd::WindowOpen(void* aFrameGuideWnd, BOOL aRotateMode) {
  mKeyBlocking = TRUE;
  mRotateMode = aRotateMode;
  UnHideWindow(false);
  // The frame picker and its overlay come with the frame shots; a plain shot has none.
  mFrameGuideWnd = aFrameGuideWnd;
  ShowCaption(Text(LCAMERA_CAPTURING));
  MoveToFront();
  PaintWindow();
  PushRect(mTextLabel);
  CaptureNow(0);
}

void CCameraPostExpWnd::CaptureNow(int aMode) {
  mCameraModel->SetCameraState(ECAPTURING);
  if (aMode != 0) return;
  const PIC_CAM_ERR shot = SingleCaptureNow(mSingleShot->FrameNum, mSingleShot->pJPEGAddr, mSingleShot->JPEGSize,
                                            mSingleShot->pBMPAddr);
  if (shot != UICAM_OK) {
    mPreviewWnd->ErrReportCamera(ECAPTUREFAIL);
    return;
  }
  const CCamSettings* settings = mCameraModel->GetCameraSettings();
  const UINT32 free = settings->DefaultStorage == 1 ? GetFreeMemSize_MMC() : GetFreeMemSize();
  if (mSingleShot->JPEGSize > free) {
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] memory full: %u bytes, %u free", static_cast<unsigned>(mSingleShot->JPEGSize),
             static_cast<unsigned>(free));
    BackToPreview();
    mCameraModel->SetCameraState(EPREVIEW);
    LaunchDialog(ECamDlgPostMemoryFull);
    return;
  }
  DrawMultiFrame(0);
  ShowWindow(nullptr);
  mPreviewWnd->Timer120Sec(FALSE);
  CI_PreviewStop();
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  UINT32 size = mSingleShot->JPEGSize;
  if (FileSave(settings->DefaultName, mSingleShot->pJPEGAddr, &size) != UICAM_OK) {
    ShowSavingFailed();
    return;
  }
  if (settings->SingleShotMode == 1 && mShutMode == GNONE) {
    BackToPreview();
    return;
  }
  if (settings->SingleShotMode == 0 || mShutMode == FRAMESHOT) {
    DrawSingleIndicators();
    if (TheSuperPage.HallSensing == 1) RotateMode(TRUE);
    PaintWindow();
    ShowWindow(nullptr);
    mCameraModel->SetCameraState(ECAPTURE);
    SetOpenedFile(GetFilePath(0));
    mKeyBlocking = FALSE;
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] post view");
  }
}

PIC_CAM_ERR CCameraPostExpWnd::SingleCaptureNow(UINT8 aFrameNum, UINT32 aJPEGAddr, UINT32& aJPEGSize, UINT32 aRGBAddr) {
  // The frame in use on the viewfinder, if any; a shot without one is plain.
  (void)aFrameNum;
  const auto* guide = static_cast<const CFrameGuideWnd*>(mFrameGuideWnd);
  const UINT8 frame = guide != nullptr && guide->GetMode() == 0 ? static_cast<UINT8>(guide->GetSelectItemIndex()) : 0;
  mShutMode = frame != 0 ? FRAMESHOT : GNONE;
  UINT32 jpeg = aJPEGAddr, rgb = aRGBAddr;
  const PIC_CAM_ERR r = CI_SingleShotCapture(frame, &jpeg, &aJPEGSize, &rgb);
  mCameraModel->SetCameraState(EGridActive);
  return r;
}

PIC_CAM_ERR CCameraPostExpWnd::FileSave(const UNICHAR* aDefaultName, UINT32 aJPEGAddr, UINT32* aJPEGSize) {
  mCameraModel->SetCameraState(ESAVING);
  ShowCaption(Text(LCAMERA_SAVING));
  PushRect(mTextLabel);
  const CCamSettings* settings = mCameraModel->GetCameraSettings();
  const BOOL card = settings->DefaultStorage == 1;
  UNICHAR defaultName[30] = {};
  std::copy_n(aDefaultName, 29, defaultName);
  std::fill(std::begin(gwImageName), std::end(gwImageName), 0);
  if (Generate_File_Name(reinterpret_cast<unsigned short*>(gwImageName), CAPTURE_PHOTO,
                         reinterpret_cast<unsigned short*>(defaultName), card) < 0) {
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] no free file name");
    return UICAM_FILE_ERR;
  }
  std::u16string path = std::u16string(Folder()) + gwImageName;
  Copy(w_filename, std::size(w_filename), path);
  if (CI_WriteJPEG(reinterpret_cast<unsigned short*>(gwImageName), U32_TO_PTR(UCHAR*, aJPEGAddr), *aJPEGSize, card) !=
      0) {
    // A short file must not stay behind as a picture, nor be entered or announced.
    qnv5_unlink(w_filename);
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] write failed");
    return UICAM_FILE_ERR;
  }
  SaveAlbumDB(mShutMode);
  DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] saved %s (%u bytes)", Narrow(w_filename).c_str(), static_cast<unsigned>(*aJPEGSize));
  ShowFilename(gwImageName);
  if (mTextLabel != nullptr) {
    mTextLabel->cAttrib |= HIDEATTR;
  }
  RequestDatabaseRepair();
  return UICAM_OK;
}

void CCameraPostExpWnd::ShowSavingFailed() {
  DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] Saving failed");
  BackToPreview();
  mCameraModel->SetCameraState(EPREVIEW);
  LaunchDialog(ECamDlgSavingFailed);
}

void CCameraPostExpWnd::RequestDatabaseRepair() {
  if (gCheckDBstatus != kDbCorrupt && gCheckDBstatus != kDbConstraint) return;
  gCheckDBstatus = 0;
  UNSIGNED message[2] = {CMD_UMS_EVENT, SUB_CMD_ERRDB_UPDATE_START};
  NU_Send_To_Queue(&AppComQueue, message, 2, NU_NO_SUSPEND);
}

void CCameraPostExpWnd::SavedFileAck() {
  UINT32 size = mSingleShot->JPEGSize;
  if (FileSave(mCameraModel->GetCameraSettings()->DefaultName, mSingleShot->pJPEGAddr, &size) != UICAM_OK) {
    ShowSavingFailed();
    return;
  }
  DrawSingleIndicators();
  PaintWindow();
  ShowWindow(nullptr);
  mCameraModel->SetCameraState(ESAVED);
}

void CCameraPostExpWnd::SelfShotCaptureStart() {
  if (!TheSuperPage.Camera.isSelfCameraPreviewState) {
    DBG_LINE(KGRAFIX, "SelfShotCaptureStart is ignored");
    return;
  }
  TheSuperPage.Camera.isSelfCameraPreviewState = false;
  mKeyBlocking = TRUE;
  UINT32 jpeg = mSingleShot->pJPEGAddr, rgb = mSingleShot->pBMPAddr;
  if (CI_SingleShotCapture(0, &jpeg, &mSingleShot->JPEGSize, &rgb) != UICAM_OK) {
    mKeyBlocking = FALSE;
    return;
  }
  CI_PreviewStop();
  const CCamSettings* settings = mCameraModel->GetCameraSettings();
  const UINT32 free = settings->DefaultStorage == 1 ? GetFreeMemSize_MMC() : GetFreeMemSize();
  auto restart = [this] {
    if (TheSuperPage.Camera.isSelfcameramodeInCPstate && gLockStatus == 0) {
      CI_SelfStartPreview(static_cast<UINT16>(mPreviewWnd->mSelfShotZoomLavel),
                          static_cast<UINT16>(mPreviewWnd->mSelfShotBRLavel));
      TheSuperPage.Camera.isSelfCameraPreviewState = true;
    }
  };
  if (mSingleShot->JPEGSize > free) {
    mKeyBlocking = FALSE;
    restart();
    // The modem side's notice that the picture did not fit.
    if (mPreviewWnd->mSEAgent != nullptr) mPreviewWnd->mSEAgent->SendMessage(64, 5, nullptr, 0);
    return;
  }
  UNICHAR defaultName[30] = {};
  std::copy_n(settings->DefaultName, 29, defaultName);
  const BOOL card = settings->DefaultStorage == 1;
  if (Generate_File_Name(reinterpret_cast<unsigned short*>(gwImageName), CAPTURE_PHOTO,
                         reinterpret_cast<unsigned short*>(defaultName), card) >= 0) {
    Copy(w_filename, std::size(w_filename), std::u16string(Folder()) + gwImageName);
    if (CI_WriteJPEG(reinterpret_cast<unsigned short*>(gwImageName), U32_TO_PTR(UCHAR*, mSingleShot->pJPEGAddr),
                     mSingleShot->JPEGSize, card) == 0) {
      SaveAlbumDB(GNONE);
    } else {
      qnv5_unlink(w_filename);
    }
  }
  mKeyBlocking = FALSE;
  restart();
  RequestDatabaseRepair();
}

void CCameraPostExpWnd::ShowMosiacLastImage(UINT8 aMosaicIndex, UINT8 aLastIndex, void* aFrameGuideWnd) {
  mFrameGuideWnd = aFrameGuideWnd;
  mShutMode = GMOSAICSHOT;
  mOptionMode = 0;
  mKeyBlocking = TRUE;
  UnHideWindow(false);
  MoveToFront();
  mMosaicIndex = aMosaicIndex;
  mMosaicLastIndex = aLastIndex;
  DrawMultiFrame(0);
  mPreviewWnd->Timer120Sec(FALSE);
  UINT32 size = mPreviewWnd->GetMosaicJpegSize();
  // The mosaic's JPEG waits in the encoder's area, written there with the last slice.
  if (size == 0 || FileSave(mCameraModel->GetCameraSettings()->DefaultName, ENCODE_ADDR, &size) != UICAM_OK) {
    ShowSavingFailed();
    return;
  }
  DrawSingleIndicators();
  if (TheSuperPage.HallSensing == 1) {
    mRotateMode = TRUE;
    RotateMode(TRUE);
  }
  PaintWindow();
  ShowWindow(nullptr);
  mCameraModel->SetCameraState(EGridActive);
  SetOpenedFile(GetFilePath(0));
  mKeyBlocking = FALSE;
  DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] mosaic view");
}

BOOL CCameraPostExpWnd::SaveSeriesPicture(UINT8 aIndex) {
  MGrafixProc::UpdateUILock();
  const BOOL card = gSelectedTflash && gTflashStatus ? TRUE : FALSE;
  UNICHAR defaultName[30] = {};
  std::copy_n(mCameraModel->GetCameraSettings()->DefaultName, 29, defaultName);
  std::fill(std::begin(gwImageName), std::end(gwImageName), 0);
  if (Generate_File_Name(reinterpret_cast<unsigned short*>(gwImageName), CAPTURE_PHOTO,
                         reinterpret_cast<unsigned short*>(defaultName), card) < 0) {
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] no free file name");
    return FALSE;
  }
  Copy(w_filename, std::size(w_filename),
       std::u16string(card ? u"/b/My photos/" : u"/a/Images/My photos/") + gwImageName);
  const UINT32 size = CI_Multishot_JPEGSize(aIndex);
  if (size == 0 || CI_WriteJPEG(reinterpret_cast<unsigned short*>(gwImageName),
                                U32_TO_PTR(UCHAR*, CI_Multishot_JPEGAddr(aIndex)), size, card) != 0) {
    // A short file must not stay behind as a picture, nor enter the album.
    qnv5_unlink(w_filename);
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] series picture %d not written", aIndex);
    return FALSE;
  }
  SaveAlbumDB(GMULTIGRID);
  DBG_LINE(KCOMMON, "[GRIDBASE]:[FileSaved----------------------------------------]");
  return TRUE;
}

void CCameraPostExpWnd::ShowSavingText(BOOL aShow) {
  if (mTextLabel == nullptr) return;
  if (aShow) {
    ShowCaption(Text(LCAMERA_SAVING));
  } else {
    mTextLabel->cAttrib |= HIDEATTR;
  }
}

void CCameraPostExpWnd::ShowMultiGrid(UINT8 aCount, BOOL aRotateMode) {
  mRotateMode = aRotateMode;
  mShutMode = GMULTISHOT;
  mMultiCnt = aCount;
  UnHideWindow(false);
  MoveToFront();
  DeleteGrid();
  InitGridWnd(this, nullptr, FALSE, ENoDeleteMode, GMULTISHOT);
  GetPostWnd(this);
  PrepareGridWnd(GMULTISHOT, nullptr, aCount);
  // A series that stopped at a picture it could not write counts only what it saved.
  mMultiCnt = static_cast<UINT8>(GetNumberOfItems());
  mOptionMode = 2;
  mMultiKeyID = 0;
  DrawCamGrid();
  SelectedFileName();
  PaintWindow();
  ShowWindow(nullptr);
  RequestDatabaseRepair();
}

void CCameraPostExpWnd::SaveAlbumDB(UINT8 aShotKind) {
  MGrafixProc::UpdateUILock();
  if (aShotKind == GMULTISHOT) {
    ParsingDBTag(GetFilePath(2), FALSE);
    return;
  }
  // A single shot's picture is as large as the capture handed on; the other kinds' files say.
  if (aShotKind == GNONE || aShotKind == FRAMESHOT) {
    ParsingDBTag(w_filename, FALSE, static_cast<UINT16>(TheSuperPage.Camera.CaptureYUVWidth),
                 static_cast<UINT16>(TheSuperPage.Camera.CaptureYUVHeight));
  } else {
    ParsingDBTag(w_filename, FALSE);
  }
  if (aShotKind != GMULTIGRID) RequestSaveCPFile(kImageFileType, w_filename);
}

void CCameraPostExpWnd::ParsingDBTag(const UNICHAR* aPath, BOOL, UINT16 aWidth, UINT16 aHeight) {
  bool known = aWidth != 0 && aHeight != 0;
  if (!known) {
    ImageInfo_t info{};
    known = mFileManager->GetImageInfo(aPath, info);
    aWidth = info.mWidth;
    aHeight = info.mHeight;
  }
  if (known) mRotateEnable = !(aWidth > 1200 || aHeight > 1200);
  t_stat st{};
  if (qnv5_stat(aPath, &st) != 0) {
    DBG_LINE(0x4000000, "getFileSize file error: %d \r\n", static_cast<int>(qnv5_get_errno()));
    st = {};
  }
  _Image_t row;
  row.FileName = gwImageName;
  row.Location = mPreviewWnd->CheckMMC() && gTflashStatus ? u"/b/My photos/" : u"/a/Images/My photos/";
  Copy(row.Title, std::size(row.Title), Text(LNONE));
  row.FileSize = static_cast<int>(st.st_size);
  Copy(row.Format, std::size(row.Format), u"JPG");
  if (mShutMode == FRAMESHOT || mShutMode == GMOSAICSHOT || mShutMode == GMULTISHOT) {
    row.Xres = 320;
    row.Yres = 240;
  } else {
    // The camera's own size table, through the code of the chosen still size.
    const UINT8 size = std::min<UINT8>(mCameraModel->GetViewfinderOptions()->Size, SIZE_QCIF);
    UINT16 w = 0, h = 0;
    CI_Get_Size(CI_GetImageSize(MM_CAM_SHOT, size), &w, &h);
    row.Xres = w;
    row.Yres = h;
  }
  row.CreatedDate = st.st_ctime;
  row.ModifiedDate = st.st_mtime;
  gCheckDBstatus = mAlbumDB->AddImageFile(&row, 0);
}

const UNICHAR* CCameraPostExpWnd::GetFilePath(UINT8 aOptionMode) {
  std::fill(std::begin(filePath), std::end(filePath), 0);
  // Mode 0 names the picture on screen, 1 and 2 the grid's current picture, 3 the folder.
  std::u16string path = Folder();
  if (aOptionMode == 0) {
    path += gwImageName;
  } else if (aOptionMode != 3) {
    path += CurrentName();
  }
  Copy(filePath, std::size(filePath), path);
  return filePath;
}

void CCameraPostExpWnd::SetOpenedFile(const UNICHAR* aPath) {
  if (mAppInterface != nullptr) mAppInterface->SetOpenedFilePath(aPath);
}

void CCameraPostExpWnd::BackToPreview() {
  mRotateToggle = FALSE;
  if (mShutMode == GMOSAICSHOT) {
    BackToMosaic();
    return;
  }
  mPreviewWnd->RefreshPreviewWindow();
  mPreviewWnd->Timer120Sec(TRUE);
  if (gCameraError) return;
  mCameraModel->SetCameraState(EPREVIEW);
  HideWindow();
  mPreviewWnd->MoveToFront();
  // The viewfinder was drawn while this window still covered it: it shows itself now.
  mPreviewWnd->PaintWindow();
  mPreviewWnd->ShowWindow(nullptr);
  DeleteMultiWnd();
  if (mShutMode == GMULTISHOT) {
    mCommonImpl->UpdateIndicator(kSeriesView, EDELETE, this);
    DeletePictures(MultiCameraPic, 5);
    DeleteControl(mWindow, mSelectedFileName);
    DeleteGrid();
    mShutMode = GNONE;
    mOptionMode = 0;
    mMultiKeyID = 0;
  }
  ForgetShownPicture();
  DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] back to the viewfinder");
}

// Leaving the view for the viewfinder or the mosaic: the picture's controls go, and the view
// holds no file and takes keys again.
void CCameraPostExpWnd::ForgetShownPicture() {
  DeleteRotateImg();
  DeleteControl(mWindow, mRotateBG);
  mBigImage = nullptr;
  DeleteControl(mWindow, mShowdowText);
  mRotateAngle = 0;
  mDeleteToggle = FALSE;
  SetOpenedFile(u"NULL");
  mKeyBlocking = FALSE;
}

// The finished mosaic's view ends: the viewfinder shows the pattern again for the next mosaic.
void CCameraPostExpWnd::BackToMosaic() {
  if (!mPreviewWnd->WakeOrRestartPreview()) return;
  mPreviewWnd->SaveScrPort();
  mPreviewWnd->ShowMosaicFrame();
  mPreviewWnd->MosaicPreview();
  mPreviewWnd->PaintWindow();
  mPreviewWnd->OSDON(TRUE);
  mPreviewWnd->ShowWindow(nullptr);
  mPreviewWnd->RestoreScrPort();
  HideWindow();
  mPreviewWnd->Timer120Sec(TRUE);
  mPreviewWnd->HideWaitWnd();
  mPreviewWnd->MoveToFront();
  ForgetShownPicture();
  mShutMode = GNONE;
  mOptionMode = 0;
  DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] back to the mosaic");
}

void CCameraPostExpWnd::JumpToBackToPreview() {
  CQueue* queue = CAppInterface::GetAppMsgQueue(EAppCamera);
  if (queue == nullptr) {
    DBG_LINE(KGRAFIX, "[CameraTask] Return To Back To Preview fail(%d)", -1);
    return;
  }
  mPreviewWnd->SetCommand(queue, ECMD_MAIN_CAMERA_MUI, kBackToPreviewEvent, nullptr, 0, CMODE_SUSPEND);
}

// ---- The picture on screen ----

CTRL* CCameraPostExpWnd::TextLabel(INT32 aX, INT32 aY, INT32 aW, INT32 aH, UINT32 aColour, const UNICHAR* aText,
                                   UNICHAR* aBuffer) {
  const UINT32 id = GetCTLID(TRUE);
  CTRL* c = TK_Create_Control(mWindow, CTEXT, nullptr, aX, aY, aW, aH, nullptr, inContent, static_cast<INT32>(id));
  if (c == nullptr) return nullptr;
  if (aBuffer != aText) {
    const size_t n = std::min<size_t>(Length(aText), 63);
    std::copy_n(aText, n, aBuffer);
    aBuffer[n] = 0;
  }
  c->data = aBuffer;
  c->font = SS_18b;
  c->cFore = static_cast<INT32>(aColour);
  c->cBack = static_cast<INT32>(kSeeThrough);
  return c;
}

void CCameraPostExpWnd::ShowCaption(const std::u16string& aText) {
  DeleteControl(mWindow, mTextLabel);
  Copy(mTextData, 64, aText);
  mTextLabel = TextLabel(100, 100, 120, 50, kWhite, mTextData, mTextData);
}

void CCameraPostExpWnd::PushRect(CTRL* aControl) {
  if (aControl == nullptr) return;
  TK_Draw_Control(mWindow, aControl);
  UpdateWindowRect(&aControl->cRect);
}

image* CCameraPostExpWnd::PostImageRecord() { return reinterpret_cast<image*>(gPostImage); }

void CCameraPostExpWnd::DrawMultiFrame(INT32 aIndex) {
  auto* record = reinterpret_cast<image*>(gPostImage);
  UINT8* pixels = gPostImage + sizeof(image);
  INT32 w = kScreenW, h = kScreenH;
  if (mShutMode == GMULTISHOT) {
    // The grid's current picture, by the place it was taken at in the series.
    const CGridItem* item = mGrid != nullptr ? mGrid->GetModel()->GetGridItem(mGrid->GetCurrentItemIndex()) : nullptr;
    if (item != nullptr) {
      aIndex = item->mOriginalItemIndex;
      tempGridItem = item->mImagePath != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(item->mImagePath))
                                                 : std::u16string();
    }
    if (aIndex < 0 || aIndex >= MAX_MULTI_CAPTURE) aIndex = 0;
    mSelectedIndex = aIndex;
    YUV422ToRGB565(U32_TO_PTR(const UINT8*, CI_Multishot_YUVAddr(static_cast<UINT8>(aIndex))), pixels, w, h);
  } else if (mShutMode == GMOSAICSHOT) {
    std::memcpy(pixels, U32_TO_PTR(const UINT8*, CI_MosaicShot_RGBAddr(mMosaicIndex, mMosaicLastIndex)),
                size_t(w) * h * 2);
  } else if (mCameraModel->GetViewfinderOptions()->Size == SIZE_QCIF && mShutMode != FRAMESHOT) {
    // A 176 x 144 shot is shown at 192 x 160 in the middle of a black screen.
    w = 192;
    h = 160;
    UINT32 small = CAPTURE_RGB_ADDR_0 + kScreenW * kScreenH * 2;
    preview_resize(FALSE, CAPTURE_RESIZE_ADDR, small, 320, 240, 192, 160, 0);
    YUV422ToRGB565(U32_TO_PTR(const UINT8*, small), U32_TO_PTR(UINT8*, mSingleShot->pBMPAddr), w, h);
    std::memcpy(pixels, U32_TO_PTR(const UINT8*, mSingleShot->pBMPAddr), size_t(w) * h * 2);
    if (mDummyCTRL == nullptr) {
      mDummyCTRL = TK_Create_Control(mWindow, PICTURE_BOX, nullptr, 0, 0, kScreenW, kScreenH, nullptr, inContent,
                                     static_cast<INT32>(GetCTLID(TRUE)));
      if (mDummyCTRL != nullptr) mDummyCTRL->cBack = static_cast<INT32>(kShadow);
    }
  } else {
    std::memcpy(pixels, U32_TO_PTR(const UINT8*, mSingleShot->pBMPAddr), size_t(w) * h * 2);
  }
  record->imWidth = w;
  record->imHeight = h;
  record->imAlign = 1;
  record->imFlags = 0;
  record->imBytes = w * 2;
  record->imBits = 16;
  record->imPlanes = 1;
  mBigImage = record;
  if (mSelectImage == nullptr || mSelectImage->cRect.Xmax - mSelectImage->cRect.Xmin != w) {
    DeleteControl(mWindow, mSelectImage);
    const INT32 id = static_cast<INT32>(GetCTLID(TRUE));
    mSelectImage = TK_Create_Control(mWindow, PICTURE_BOX, nullptr, kScreenW / 2 - w / 2, kScreenH / 2 - h / 2, w, h,
                                     nullptr, inContent, id);
    TK_Prep_Control(mWindow, nullptr, 0, mBigImage, nullptr, id);
    theCtrlSetUp.removeAttrib = HASBORDER;
    TK_Control_Setup(mWindow, id);
    if (mSelectImage != nullptr) mSelectImage->cBack = static_cast<INT32>(kShadow);
  }
}

void CCameraPostExpWnd::ShowShadow() {
  DeleteControl(mWindow, mShowdowText);
  const std::u16string name = mMultiKeyID == kSingleOfSeries ? tempGridItem : std::u16string(gwImageName);
  Copy(mShadowText, std::size(mShadowText), FitName(name, kScreenW));
  mShowdowText = TextLabel(1, 21, 319, 50, kShadow, mShadowText, mShadowText);
}

void CCameraPostExpWnd::ShowFilename(const UNICHAR* aName) {
  if (aName != gwImageName) Copy(gwImageName, std::size(gwImageName), std::u16string(aName));
  ShowShadow();
  // A picture of a series wrote its name into the caption, which this label replaces.
  if (mMultiKeyID == kSingleOfSeries) DeleteControl(mWindow, mTextLabel);
  DeleteControl(mWindow, mFilePath);
  Copy(mNameText, std::size(mNameText), FitName(gwImageName, kScreenW));
  mFilePath = TextLabel(0, 20, kScreenW, 50, kWhite, mNameText, mNameText);
  PaintWindow();
  ShowWindow(nullptr);
}

void CCameraPostExpWnd::DrawMultiIndicator() {
  DeleteControl(mWindow, mTextLabel);
  DeleteControl(mWindow, mFilePath);
  ShowShadow();
  Copy(mNameText, std::size(mNameText), FitName(tempGridItem, kScreenW));
  mTextLabel = TextLabel(0, 20, kScreenW, 50, kWhite, mNameText, mNameText);
  mCommonImpl->UpdateIndicator(kSeriesView, EDELETE, this);
  DeletePictures(MultiCameraPic, 5);
  mCommonImpl->DrawIndicator(mCameraModel->GetCameraSettings(), MultiCameraPic, this, kSeriesView);
  mCommonImpl->UpdateIndicator(kSeriesSave, EHIDE, this);
}

void CCameraPostExpWnd::ShowSelectedImage(INT32 aIndex) {
  mMultiKeyID = kSingleOfSeries;
  DrawMultiFrame(GetSelectedIndexOrg(static_cast<UINT32>(aIndex)));
  DrawMultiIndicator();
  // The picture covers the grid, whose bar and name line wait beneath it.
  if (mCmdBar != nullptr) mCmdBar->HideControl();
  if (mRotateCmdBar != nullptr) mRotateCmdBar->HideControl();
  if (mSelectedFileName != nullptr) mSelectedFileName->cAttrib |= HIDEATTR;
  PaintWindow();
  ShowWindow(nullptr);
  MoveToFront();
  SetOpenedFile(GetFilePath(1));
  DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] series picture %d: %s", static_cast<int>(mSelectedIndex),
           Narrow(tempGridItem).c_str());
}

void CCameraPostExpWnd::DrawNewFrame(INT32 aIndex) {
  // A stored turn of the last picture leaves with it.
  DeleteRotateImg();
  DeleteControl(mWindow, mRotateBG);
  ShowSelectedImage(aIndex);
}

void CCameraPostExpWnd::GridControlLR(INT16 aKey) {
  if (mGrid == nullptr || mMultiCnt == 0) return;
  const INT32 last = static_cast<INT32>(GetNumberOfItems()) - 1;
  if (last < 0) return;
  INT32 item = GetSelectedITem();
  if (aKey == EKEYLEFT) {
    item = item <= 0 ? last : item - 1;
  } else if (aKey == EKEYRIGHT) {
    item = item >= last ? 0 : item + 1;
  } else {
    return;
  }
  mRotateAngle = 0;
  SetFocus(static_cast<UINT32>(item));
  DrawNewFrame(item);
}

void CCameraPostExpWnd::BackToGrid() {
  mOptionMode = 2;
  mMultiKeyID = 0;
  DeleteRotateImg();
  mCommonImpl->UpdateIndicator(kSeriesView, EDELETE, this);
  DeletePictures(MultiCameraPic, 5);
  DeleteControl(mWindow, mShowdowText);
  DeleteControl(mWindow, mRotateBG);
  const INT32 item = GetSelectedITem();
  SetFocus(item < 0 ? 0 : static_cast<UINT32>(item));
  RefreshGrid();
  mRotateToggle = FALSE;
  // The grid's soft keys, or the keypad's while the phone is open.
  RotateMode(mRotateMode);
  SelectedFileName();
  PaintWindow();
  ShowWindow(nullptr);
  SetOpenedFile(u"NULL");
  DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] back to the grid");
}

void CCameraPostExpWnd::SelectedFileName() {
  if (mSelectedFileName == nullptr) {
    mSelectedFileName = TextLabel(0, 25, kScreenW, 20, kWhite, mGridNameText, mGridNameText);
    if (gCameraReadError) return;
  }
  if (mSelectedFileName == nullptr) return;
  mSelectedFileName->cAttrib &= ~HIDEATTR;
  const CGridItem* item = mGrid != nullptr ? mGrid->GetModel()->GetGridItem(mGrid->GetCurrentItemIndex()) : nullptr;
  const std::u16string name = item != nullptr && item->mImagePath != nullptr
                                  ? std::u16string(reinterpret_cast<const char16_t*>(item->mImagePath))
                                  : std::u16string();
  std::fill(std::begin(mGridNameText), std::end(mGridNameText), 0);
  Copy(mGridNameText, std::size(mGridNameText), FitName(name, kGridNameWidth));
  if (gCheckNoUpdate) return;
  PaintWindow();
  ShowWindow(nullptr);
}

void CCameraPostExpWnd::ItemChanged(UNICHAR*, UINT8) {
  // Over the grid only: a picture shown full screen has its own name line.
  if (mShutMode == GMULTISHOT && mMultiKeyID != kSingleOfSeries) SelectedFileName();
}

void CCameraPostExpWnd::DrawSingleIndicators() {
  mCommonImpl->DrawIndicator(mCameraModel->GetCameraSettings(), PostCameraPic, this,
                             mRotateEnable ? kSingleView : kSingleViewFixed);
  mCommonImpl->UpdateIndicator(kSaveIcon, EHIDE, this);
}

// The view's icons as the moment wants them: only the rotate hint and the save icon while a
// turned picture waits to be stored, the keypad hints in the keypad mode, else the view's own.
void CCameraPostExpWnd::ShowViewIcons() {
  if (mShutMode == GMULTISHOT) {
    // The grid has no icons of its own; one picture of the series shows the series' set.
    if (mMultiKeyID != kSingleOfSeries) return;
    if (MultiCameraPic[0] == nullptr) {
      mCommonImpl->DrawIndicator(mCameraModel->GetCameraSettings(), MultiCameraPic, this, kSeriesView);
    }
    if (mRotateToggle) {
      mCommonImpl->UpdateIndicator(kSeriesBesideRotate, EHIDE, this);
      mCommonImpl->UpdateIndicator(kSeriesRotateHints, EUNHIDE, this);
      return;
    }
    mCommonImpl->UpdateIndicator(kSeriesBesideSave, EUNHIDE, this);
    mCommonImpl->UpdateIndicator(kSeriesSave, EHIDE, this);
    return;
  }
  if (PostCameraPic[0] == nullptr) DrawSingleIndicators();
  if (mRotateToggle) {
    mCommonImpl->UpdateIndicator(kViewBesideRotate, EHIDE, this);
    mCommonImpl->UpdateIndicator(kRotateHints, EUNHIDE, this);
    return;
  }
  if (mRotateMode) {
    RotateMode(TRUE);
    return;
  }
  mCommonImpl->UpdateIndicator(mRotateEnable ? kSingleViewNoSave : kSingleViewFixed, EUNHIDE, this);
  mCommonImpl->UpdateIndicator(kSaveIcon, EHIDE, this);
}

void CCameraPostExpWnd::HideViewIcons() {
  mCommonImpl->UpdateIndicator(kSingleView, EHIDE, this);
  mCommonImpl->UpdateIndicator(kSeriesView, EHIDE, this);
  mCommonImpl->UpdateIndicator(kKeypadHints, EHIDE, this);
}

void CCameraPostExpWnd::RotateMode(BOOL aMode) {
  if (mRotateToggle) return;
  CBacklightManager::getInstance()->setExceptionState("UI_Camera!", false);
  if (mShutMode == GMULTISHOT) {
    // One picture full screen keeps its icons; over the grid the keypad's soft keys stand in
    // for the grid's own while the keypad is open.
    if (aMode && mMultiKeyID == kSingleOfSeries) return;
    ShowKeypadSoftKeys(this, mRotateCmdBar, ECmdRotateViewfinderDelete, aMode);
    return;
  }
  if (aMode) {
    mCommonImpl->UpdateIndicator(kSingleViewNoSave, EHIDE, this);
    if (mRotateKeyPic[0] == nullptr) mCommonImpl->DrawIndicator(mCameraModel->GetCameraSettings(), mRotateKeyPic, this, kKeypadHints);
    mCommonImpl->UpdateIndicator(kKeypadHints, EUNHIDE, this);
    return;
  }
  mCommonImpl->UpdateIndicator(kKeypadHints, EHIDE, this);
  if (PostCameraPic[0] == nullptr) DrawSingleIndicators();
  mCommonImpl->UpdateIndicator(mRotateEnable ? kSingleViewNoSave : kSingleViewFixed, EUNHIDE, this);
  mCommonImpl->UpdateIndicator(kSaveIcon, EHIDE, this);
}

void CCameraPostExpWnd::DeleteDrawItem() {
  mBigImage = nullptr;
  if (mShutMode == GMULTISHOT) {
    mCommonImpl->UpdateIndicator(kSeriesView, EDELETE, this);
    DeletePictures(MultiCameraPic, 5);
  } else {
    mCommonImpl->UpdateIndicator(kSingleView, EDELETE, this);
    DeletePictures(PostCameraPic, 7);
  }
  DeleteControl(mWindow, mSelectImage);
  DeleteControl(mWindow, mTextLabel);
}

void CCameraPostExpWnd::DeletePostPic() {
  DeleteControl(mWindow, mTextLabel);
  DeleteControl(mWindow, mFilePath);
  mCommonImpl->UpdateIndicator(kSingleView, EDELETE, this);
  DeletePictures(PostCameraPic, 7);
}

void CCameraPostExpWnd::TerminateRotatedMode() {
  mCommonImpl->UpdateIndicator(kKeypadHints, EDELETE, this);
  DeletePictures(mRotateKeyPic, 4);
  delete mRotateCmdBar;
  mRotateCmdBar = nullptr;
}

void CCameraPostExpWnd::DeleteRotateImg() {
  DeletePostPic();
  TerminateRotatedMode();
  DeleteDrawItem();
  DeleteControl(mWindow, mDummyCTRL);
  DeleteControl(mWindow, mRotateImage);
  mRotateImg = nullptr;
}

// ---- Input ----

INT32 CCameraPostExpWnd::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  if (mCameraModel->GetCameraSettings()->SingleShotMode == 1 && mShutMode == GNONE) return 0;
  if (mPreviewWnd == nullptr || mCmdEventProcessing) return 0;
  CameraKeyOperation op{};
  op.target = 1;
  op.window = static_cast<UINT32>(reinterpret_cast<uintptr_t>(aWnd) & 0xFFFFFFFFu);
  op.event = *pEvent;
  op.command = static_cast<UINT32>(aCommand);
  mPreviewWnd->SetCommand(ECMD_MAIN_CAMERA_MUI, ECMD_KEY_OPERATION, &op, sizeof op, 0);
  return 0;
}

void CCameraPostExpWnd::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  mCmdEventProcessing = TRUE;
  _CommandProc(aMainCmd, aSubCmd, aData, aSize);
  mCmdEventProcessing = FALSE;
}

void CCameraPostExpWnd::_CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (aMainCmd != ECMD_MAIN_CAMERA_POST_MUI) return;
  if (aSubCmd == ECMD_MULTIDELETE_WND_CLOSE) {
    if (mMultiDelWnd == nullptr) return;
    DeleteMultiWnd();
    if (mMultiCnt == 0) {
      BackToPreview();
      return;
    }
    SaveScrPort();
    PaintWindow();
    RefreshGrid();
    SetFocus(0);
    mRotateMode = TheSuperPage.HallSensing;
    RotateMode(mRotateMode);
    ShowWindow(nullptr);
    RestoreScrPort();
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] grid of %d pictures", mMultiCnt);
    return;
  }
  if (aData == nullptr) return;
  if (aSubCmd == ECMD_HANDLE_DIALOGWND && aSize >= sizeof(CamPostDialogReport)) {
    CamPostDialogReport r{};
    std::memcpy(&r, aData, sizeof r);
    if (mMultiPopup && mMultiDelWnd != nullptr) {
      mMultiDelWnd->_HandleDialogWndEvent(static_cast<DialogWndEvent>(r.event), r.opCode, r.dialogId);
      return;
    }
    _HandleDialogWndEvent(static_cast<DialogWndEvent>(r.event), r.opCode, r.dialogId);
  } else if (aSubCmd == ECMD_HANDLE_OPTIONWND && aSize >= sizeof(CamPostOptionReport)) {
    CamPostOptionReport r{};
    std::memcpy(&r, aData, sizeof r);
    _HandleOptionWndEvent(static_cast<OptionWndEvent>(r.event), r.command);
  } else if (aSubCmd == ECMD_HANDLE_POPUPWND && aSize >= sizeof(CamPostPopupReport)) {
    CamPostPopupReport r{};
    std::memcpy(&r, aData, sizeof r);
    _HandlePopupWndEvent(static_cast<PopupWndEvent>(r.event), r.itemIndex, &r.data);
  }
}

void CCameraPostExpWnd::PostCommand(UNSIGNED aSubCmd) {
  if (mPreviewWnd != nullptr) mPreviewWnd->SetCommand(ECMD_MAIN_CAMERA_POST_MUI, aSubCmd, nullptr, 0, CMODE_SUSPEND);
}

void CCameraPostExpWnd::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  const CamPostDialogReport r{static_cast<UINT8>(aDlgEvent), 0, aOpCode, aAppDlgId};
  if (mPreviewWnd != nullptr) mPreviewWnd->SetCommand(ECMD_MAIN_CAMERA_POST_MUI, ECMD_HANDLE_DIALOGWND, &r, sizeof r, CMODE_SUSPEND);
}

void CCameraPostExpWnd::HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) {
  // A check popup's answer is its row mask: its first word travels in the record.
  const UINT32 mask = aData != nullptr && mCamPopupType == ECamDeleteAllPopup ? *static_cast<const UINT32*>(aData) : 0;
  const CamPostPopupReport r{static_cast<UINT32>(aEvent), aItemIndex, mask};
  if (mPreviewWnd != nullptr) mPreviewWnd->SetCommand(ECMD_MAIN_CAMERA_POST_MUI, ECMD_HANDLE_POPUPWND, &r, sizeof r, CMODE_SUSPEND);
}

INT32 CCameraPostExpWnd::GrafixWndCommandProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  if (mMultiPopup && mMultiDelWnd != nullptr) {
    mMultiDelWnd->GrafixWndProc(mWindow, pEvent, aCommand);
    return 0;
  }
  if (mPopupWnd != nullptr && !mPopupWnd->IsHidden()) {
    mPopupWnd->GrafixWndProc(mPopupWnd->GetWindowHandle(), pEvent, aCommand);
    return 0;
  }
  if (mZoomPopup && mZoomWnd != nullptr) {
    mZoomWnd->GrafixWndProc(mWindow, pEvent, aCommand);
    return 0;
  }
  if (mSetAsPopup != nullptr && mSetAsPopup->IsOpen()) {
    mSetAsPopup->GrafixWndProc(mWindow, pEvent, aCommand);
    return 0;
  }
  if (mDetailWnd != nullptr && !mDetailWnd->IsHidden()) {
    mDetailWnd->GrafixWndProc(mWindow, pEvent, aCommand);
    if (mDetailWnd->IsHidden()) {  // its back keys close it: the photo shows again
      PaintWindow();
      ShowWindow(nullptr);
    }
    return 0;
  }
  if (mKeyBlocking || mCameraModel->GetCameraState() == ESAVED) return 0;
  SoundProc(pEvent, aCommand);
  const INT16 key = pEvent->eventButtons;
  if (mShutMode == GMULTISHOT) return GridKeys(pEvent);
  if (pEvent->eventType == tkeyClick || pEvent->eventType == tkeyLongPressNHold) {
    const bool longPress = pEvent->eventType == tkeyLongPressNHold;
    switch (key) {
      case EKEYLEFT:
      case EKEYCP1:
        if (!mRotateToggle) BackToPreview();
        break;
      case EKEYUP:
        if (!longPress) PopOptionWnd();
        break;
      case EKEYCENTER:
        if (!longPress) StoreOrSend();
        break;
      case EKEYDOWN:
        if (!longPress && !mRotateToggle) BackToPreview();
        break;
      case EKEYRIGHT:
      case EKEYCPSTAR: {
        if (mRotateToggle) break;
        if (!longPress) {
          UINT32 id = 0;
          char locked = 0;
          mAlbumDB->GetFileIDByName(gwImageName, Folder(), &id);
          if (id != 0) mAlbumDB->GetFileLock(id, &locked);
          if (locked == 1) {
            mCommand = ECMD_CAMERA_CANNOT_DELETE_BY_LOCK;
            mDeleteDlgId = RegisterDialog(EDlgConfirmation, ECmdNone, Text(LDLG_LOCKED_ITEM_CANNOT_DELETE));
            break;
          }
        }
        LaunchDialog(mRotateMode ? ECamDlgRotateDelete : ECamDlgDelete);
        break;
      }
      case EKEYCPHALLSENSINGON:
      case EKEYCPHALLSENSINGOFF:
        if (!longPress) FollowHallSensor(key == EKEYCPHALLSENSINGON);
        break;
      default:
        // The corner keys turn the picture through the sweeper.
        if (!longPress && mSweeper != nullptr) mSweeper->SweepProcess(pEvent, false);
        break;
    }
    return 0;
  }
  if (pEvent->eventType == tkeySweep && mSweeper != nullptr) mSweeper->SweepProcess(pEvent, false);
  return 0;
}

// The series' grid: Up opens the option menu, Centre shows the focused picture full screen,
// Left and Down go back to the viewfinder, Right asks which pictures to delete, sweeps move the
// focus. One picture full screen: Left and Right step through the series (wrapping), Down goes
// back to the grid, Centre stores a turned picture or offers to send it.
INT32 CCameraPostExpWnd::GridKeys(rsEvent* pEvent) {
  const bool single = mMultiKeyID == kSingleOfSeries;
  if (pEvent->eventType == tkeySweep) {
    if (!single && mGrid != nullptr) mGrid->ControlProc(pEvent, 0, 0);
    if (single && mSweeper != nullptr) mSweeper->SweepProcess(pEvent, false);
    return 0;
  }
  if (pEvent->eventType != tkeyClick && pEvent->eventType != tkeyLongPressNHold) return 0;
  const bool longPress = pEvent->eventType == tkeyLongPressNHold;
  switch (pEvent->eventButtons) {
    case EKEYLEFT:
    case EKEYCP1:
      if (!single) {
        BackToPreview();
      } else if (!mRotateToggle) {
        GridControlLR(EKEYLEFT);
      }
      break;
    case EKEYDOWN:
      if (longPress) break;
      if (single) {
        BackToGrid();
      } else {
        BackToPreview();
      }
      break;
    case EKEYUP:
      if (!longPress) PopOptionWnd();
      break;
    case EKEYCENTER:
      if (longPress) break;
      if (single) {
        StoreOrSend();
      } else if (!mRotateMode) {
        mOptionMode = 1;
        INT32 item = GetSelectedITem();
        if (item > 14 || item < 0) {
          item = 0;
          SetFocus(0);
        }
        ShowSelectedImage(item);
      }
      break;
    case EKEYRIGHT:
    case EKEYCPSTAR:
      if (!single) {
        OpenCamPopupWnd(ECamMultiDeletePopup);
      } else if (!mRotateToggle) {
        GridControlLR(EKEYRIGHT);
      }
      break;
    case EKEYCPHALLSENSINGON:
    case EKEYCPHALLSENSINGOFF:
      if (!longPress) FollowHallSensor(pEvent->eventButtons == EKEYCPHALLSENSINGON);
      break;
    default:
      // The corner keys turn the picture shown full screen through the sweeper.
      if (single && !longPress && mSweeper != nullptr) mSweeper->SweepProcess(pEvent, false);
      break;
  }
  return 0;
}

// The phone opened or closed: opening frees the 3 and 4 keys, and the view turns with the phone
// unless a picture is being turned by hand.
void CCameraPostExpWnd::FollowHallSensor(bool aOpened) {
  if (aOpened) TheSuperPage.Available3_4key = 1;
  if (mRotateToggle) return;
  mRotateMode = aOpened ? TRUE : FALSE;
  RotateMode(mRotateMode);
  PaintWindow();
  ShowWindow(nullptr);
}

// Centre on a picture shown full screen: a picture turned by hand is stored, any other is
// offered for sending.
void CCameraPostExpWnd::StoreOrSend() {
  if (mRotateToggle) {
    StoreRotatedImage();
  } else {
    OpenCamPopupWnd(ECamSendviaPopup);
  }
}

// ---- Dialogs, popups and the delete ----

INT32 CCameraPostExpWnd::RegisterDialog(DialogType aType, CmdBarType aBar, const std::u16string& aText) {
  mDlgText = aText;
  return CAppInterface::RegisterAppDlg(this, aType, aBar, reinterpret_cast<const UNICHAR*>(mDlgText.c_str()), kDialogMs,
                                       0);
}

void CCameraPostExpWnd::LaunchDialog(CamPostDialog aType) {
  switch (aType) {
    case ECamDlgDelete: mDeleteDlgId = RegisterDialog(EDlgQuestion, ECmdYesNo, Text(LDLG_IS_DELETE)); break;
    case ECamDlgRotateDelete: mDeleteDlgId = RegisterDialog(EDlgQuestion, ECmdRotateYesNo, Text(LDLG_IS_DELETE)); break;
    case ECamDlgDeleteFailed:
      RegisterDialog(EDlgConfirmation, ECmdNone, Text(LDLG_LOCKED_ITEM_CANNOT_DELETE));
      mLockAndBtMsg = TRUE;
      break;
    case ECamDlgDeleted: RegisterDialog(EDlgConfirmation, ECmdNone, Text(LDLG_DELETED)); break;
    case ECamDlgDeleting: mDeleteingDlgId = RegisterDialog(EDlgWaiting, ECmdNone, Text(LDLG_DELETING)); break;
    case ECamDlgDeleteAll: RegisterDialog(EDlgQuestion, ECmdYesNo, Text(LDLG_IS_DELETE_ALL)); break;
    case ECamDlgRotateDeleteAll: RegisterDialog(EDlgQuestion, ECmdRotateYesNo, Text(LDLG_IS_DELETE_ALL)); break;
    case ECamDlgLocked:
    case ECamDlgUnLocked:
    case ECamDlgBTVisibilityOn:
    case ECamDlgBTVisibilityOff: {
      const ENUM_LCommon text = aType == ECamDlgLocked           ? LDLG_LOCKED
                                : aType == ECamDlgUnLocked       ? LDLG_UNLOCKED
                                : aType == ECamDlgBTVisibilityOn ? LDLG_BT_VISIBILITY_ENABLED
                                                                 : LDLG_BT_VISIBILITY_DISABLED;
      RegisterDialog(EDlgConfirmation, ECmdNone, Text(text));
      mLockAndBtMsg = TRUE;
      break;
    }
    case ECamDlgPostMemoryFull: RegisterDialog(EDlgConfirmation, ECmdNone, Text(LDLG_MEMORY_FULL)); break;
    case ECamDlgSavingFailed:
      // The viewfinder is back already: the notice's end has nothing more to close.
      RegisterDialog(EDlgConfirmation, ECmdNone, Text(LCAMERA_SAVING_FAIL));
      mLockAndBtMsg = TRUE;
      break;
    case ECamDlgNoFileSelected: break;  // the multiple delete's own notice, opened there
  }
}

void CCameraPostExpWnd::OpenCamPopupWnd(CamPopupType aType) {
  mCamPopupType = aType;
  delete mPopupListBox;
  mPopupListBox = nullptr;
  delete mPopupWnd;
  mPopupWnd = new CPopupWnd(this, this);
  std::u16string title;
  UINT32 rows = 3;
  std::vector<std::u16string> items;
  UINT32 rowType = EListText | EListRadioBtn;
  CmdBarType bar = ECmdSelectBack;
  switch (aType) {
    case ECamSendviaPopup:
      title = Text(LCAMERA_POPUP_SEND_VIA);
      items = {Text(LCAMERA_POPUP_MULTIMEDIA_MSG), Text(LCAMERA_POPUP_EMAIL), Text(LCAMERA_POPUP_BLUETOOTH)};
      break;
    case ECamMultiDeletePopup:
      title = Text(LCAMERA_POPUP_DELETE);
      items = {Text(LCAMERA_POPUP_SELECTED), Text(LCAMERA_POPUP_MULTIPLE), Text(LCAMERA_POPUP_ALL)};
      if (TheSuperPage.HallSensing == 1) bar = ECmdRotateSelectBack;
      break;
    case ECamDeleteAllPopup:
      title = Text(LPOPUP_DELETE_ALL);
      rows = 1;
      items = {Text(LPOPUP_LOCKED_ITEMS)};
      rowType = EListText | EListCheckBox;
      break;
    default:
      delete mPopupWnd;
      mPopupWnd = nullptr;
      mCamPopupType = ECamPopupNone;
      return;
  }
  std::fill(mPopupTitle, mPopupTitle + 256, 0);
  Copy(mPopupTitle, 256, title);
  mPopupWnd->CreatePopupWnd(true, mPopupTitle, bar);
  mPopupListBox = new CListBox(mPopupWnd, mPopupWnd, nullptr);
  CListBoxInfo info;
  info.mWnd = mPopupWnd->GetWindowHandle();
  info.mNumberOfListBoxItems = static_cast<UINT32>(items.size());
  info.mNumberOfItemsPerPage = rows;
  info.mListBoxRect = CRect(3, mPopupWnd->HasTitleBar() ? 49 : 17, 304, 22 * rows);
  info.mDrawingType = EPopupList;
  info.mScrollBarType = EScrollBarLeft;
  info.mFlushType = EDelayedFlush;
  info.mSettingStyle = ESettingStyleNone;
  mPopupListBox->InitListBox(info, -1);
  for (const std::u16string& item : items) {
    mPopupListBox->AddItem(reinterpret_cast<const UNICHAR*>(item.c_str()), rowType, nullptr, -1, 0, false, 0, 1, 0);
  }
  mPopupListBox->SelectItemFront(0, true);
  mPopupWnd->InitPopupWnd(mPopupListBox, nullptr, aType == ECamDeleteAllPopup);
}

void CCameraPostExpWnd::_HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) {
  if (mPopupWnd != nullptr) mPopupWnd->HideWindow();
  const bool saved = aEvent == EPopupSavedAndClosed;
  if (mCamPopupType == ECamSendviaPopup && saved && aItemIndex >= 0 && aItemIndex <= 2) {
    mPreviewWnd->HandleCommand(ECMD_CAMERA_SEND_VIA_MESSAGE + aItemIndex, GetFilePath(mOptionMode));
  }
  if (mCamPopupType == ECamMultiDeletePopup) {
    bLock = FALSE;
    if (saved && aItemIndex >= 0 && aItemIndex <= 2) {
      mMultiDeleteMode = aItemIndex;
      if (aItemIndex == 0) {
        UINT32 id = 0;
        char locked = 0;
        const char16_t* folder = mPreviewWnd->CheckMMC() ? u"/b/My photos/" : u"/a/Images/My photos/";
        mAlbumDB->GetFileIDByName(CurrentName(), folder, &id);
        if (id != 0) mAlbumDB->GetFileLock(id, &locked);
        TmpLock = locked;
        if (locked == 1) {
          mCommand = ECMD_CAMERA_CANNOT_DELETE_BY_LOCK;
          RegisterDialog(EDlgConfirmation, ECmdNone, Text(LDLG_LOCKED_ITEM_CANNOT_DELETE));
        } else {
          LaunchDialog(TheSuperPage.HallSensing == 1 ? ECamDlgRotateDelete : ECamDlgDelete);
        }
      } else if (aItemIndex == 1) {
        OpenMultiDelWnd();
      } else if (TheSuperPage.HallSensing != 1) {
        OpenCamPopupWnd(ECamDeleteAllPopup);
        return;
      } else {
        LaunchDialog(ECamDlgRotateDeleteAll);
      }
    }
  } else if (mCamPopupType == ECamDeleteAllPopup && saved) {
    const UINT32 mask = aData != nullptr ? *static_cast<const UINT32*>(aData) : 0;
    mDeleteLockItem = (mask & 0x01) != 0;
    mDeleteCIItems = (mask & 0x10) != 0;
    LaunchDialog(ECamDlgDeleteAll);
  }
  mCamPopupType = ECamPopupNone;
  ClosingSteps();
}

void CCameraPostExpWnd::ClosingSteps() {
  if (TheSuperPage.HallSensing != 0) TheSuperPage.Available3_4key = 1;
  mRotateMode = TheSuperPage.HallSensing;
  SaveScrPort();
  RotateMode(mRotateMode);
  PaintWindow();
  ShowWindow(nullptr);
  RestoreScrPort();
}

void CCameraPostExpWnd::_HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32) {
  if (mCommand == ECMD_CAMERA_BT) AnswerCardVisibility(aDlgEvent, aOpCode);
  if (mCommand == ECMD_CAMERA_BT || mCommand == ECMD_CAMERA_CANNOT_DELETE_BY_LOCK) {
    mCommand = 0;
    ClosingSteps();
    return;
  }
  if (aDlgEvent == EDlgWndClose) {
    switch (aOpCode) {
      case EIDYES: {
        mSelectedIndex = GetSelectedITem();
        LaunchDialog(ECamDlgDeleting);
        const BOOL deleted = DeleteImage(mShutMode);
        CAppInterface::RequestWaitingDlgDelete(mDeleteingDlgId);
        if (deleted) {
          bLock = FALSE;
          LaunchDialog(ECamDlgDeleted);
        } else {
          bLock = TRUE;
          LaunchDialog(ECamDlgDeleteFailed);
        }
        break;
      }
      case EIDNO:
      case EIDSTOP: bLock = TRUE; break;
      // "Delete all?" asks again as itself, so that its scope and text stay.
      case EIDHALLSEINGON: LaunchDialog(mMultiDeleteMode == 2 ? ECamDlgRotateDeleteAll : ECamDlgRotateDelete); break;
      case EIDHALLSEINGOFF: LaunchDialog(mMultiDeleteMode == 2 ? ECamDlgDeleteAll : ECamDlgDelete); break;
      default: break;
    }
  } else if (aDlgEvent == EDlgWndAutoClose && mShutMode == GMULTISHOT) {
    if (bLock) return;
    if (((mMultiDeleteMode == 0 || mMultiDeleteMode == 3) && GetNumberOfItems() <= 1) ||
        (mMultiDeleteMode == 2 && mMultiCnt < 1)) {
      mKeyBlocking = TRUE;
      JumpToBackToPreview();
    } else if (mMultiDeleteMode == 0 && mGrid != nullptr && mSelectedIndex >= 0) {
      mGrid->RemoveItem(static_cast<UINT32>(mSelectedIndex), true, true);
      PaintWindow();
      ShowWindow(nullptr);
    } else if (mMultiDeleteMode == 2) {
      rebuildGridItems();
      RefreshGrid();
      SetFocus(0);
    } else if (mMultiDeleteMode == 3 && mGrid != nullptr && mSelectedIndex >= 0) {
      // The picture shown full screen went: the one after it takes its place (the first after
      // the last).
      mOptionMode = 1;
      mMultiKeyID = 0;
      gCheckNoUpdate = TRUE;
      DeleteControl(mWindow, mSelectedFileName);
      mGrid->RemoveItem(static_cast<UINT32>(mSelectedIndex), true, true);
      const INT32 previous = mSelectedIndex - 1;
      SetFocus(previous >= 0 ? static_cast<UINT32>(previous) : GetNumberOfItems() - 1);
      GridControlLR(EKEYRIGHT);
      gCheckNoUpdate = FALSE;
    }
    mMultiDeleteMode = -1;
    mLockAndBtMsg = FALSE;
  } else if (aDlgEvent == EDlgWndAutoClose) {
    if (!mLockAndBtMsg) {
      // "Deleted" or "Memory full" ends the view; the return runs from the queue.
      mKeyBlocking = TRUE;
      JumpToBackToPreview();
    }
    mLockAndBtMsg = FALSE;
  }
  ClosingSteps();
}

BOOL CCameraPostExpWnd::DeleteImage(UINT8 aShotKind) {
  BOOL result = FALSE;
  if (aShotKind == GMULTISHOT) {
    // The grid's current picture, or every picture of the grid.
    const UINT32 n = GetNumberOfItems();
    UINT32 first = 0, last = n;
    if (mMultiDeleteMode == 0 || mMultiDeleteMode == 3) {
      first = mSelectedIndex >= 0 ? static_cast<UINT32>(mSelectedIndex) : n;
      last = first + 1;
    } else if (mMultiDeleteMode != 2) {
      first = last = 0;
    }
    for (UINT32 i = first; i < last && i < n; ++i) {
      if (mMultiDeleteMode == 2) MGrafixProc::UpdateUILock();
      const CGridItem* item = mGrid->GetModel()->GetGridItem(static_cast<INT32>(i));
      if (item == nullptr || item->mImagePath == nullptr) continue;
      const std::u16string folder = Folder();
      const std::u16string name(reinterpret_cast<const char16_t*>(item->mImagePath));
      UINT32 id = 0;
      if (mAlbumDB->GetFileIDByName(name, folder, &id) != 0 && mMultiDeleteMode == 2) {
        DBG_LINE(KGRAFIX, "[Error] CCameraPostExpWnd::File ID Not Found ");
      }
      const std::u16string path = folder + name;
      if (isPossibleDeleteFile(path, id, mDeleteLockItem, TRUE) && deleteFile(path, id)) {
        RequestDeleteCPFile(kImageFileType, reinterpret_cast<const UNICHAR*>(path.c_str()));
        DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] deleted %s", Narrow(path).c_str());
        if (mMultiCnt > 0) --mMultiCnt;
        result = TRUE;
      }
    }
  } else {
    const std::u16string folder = Folder();
    UINT32 id = 0;
    mAlbumDB->GetFileIDByName(gwImageName, folder, &id);
    const std::u16string path = folder + gwImageName;
    if (isPossibleDeleteFile(path, id, mDeleteLockItem, TRUE) && deleteFile(path, id)) {
      RequestDeleteCPFile(kImageFileType, reinterpret_cast<const UNICHAR*>(path.c_str()));
      DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] deleted %s", Narrow(path).c_str());
      result = TRUE;
    }
  }
  mDeleteToggle = TRUE;
  return result;
}

BOOL CCameraPostExpWnd::isPossibleDeleteFile(const std::u16string&, UINT32 aFileId, BOOL aLockedAllowed,
                                             BOOL aCallerImageAllowed) {
  char locked = 0;
  if (aFileId != 0) mAlbumDB->GetFileLock(aFileId, &locked);
  if (locked == 1 && !aLockedAllowed) {
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd::isPossibleDeleteFile] Locked file! ");
    return FALSE;
  }
  if (!aCallerImageAllowed && aFileId != 0) {
    char caller = 0;
    if (mAlbumDB->GetFileCallerImageFromMultiField(aFileId, &caller) == 0 && caller == 4) {
      DBG_LINE(KGRAFIX, "[CCameraPostExpWnd::isPossibleDeleteFile] Caller Image!");
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CCameraPostExpWnd::deleteFile(const std::u16string& aPath, UINT32 aFileId) {
  if (mFileManager->DeleteFile(aPath) != 0) {
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd::deleteFile] failed delete file. Err:%x", static_cast<int>(qnv5_get_errno()));
    return FALSE;
  }
  // A picture the library does not know has no row to remove: the file's removal is the delete.
  if (aFileId == 0) return TRUE;
  const UINT16 db = mAlbumDB->RemoveFile(aFileId);
  if (db != 0) {
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd::deleteFile] failed DB update. Err:%x", db);
    return FALSE;
  }
  return TRUE;
}

void CCameraPostExpWnd::OpenMultiDelWnd() {
  DeleteMultiWnd();
  mMultiDelWnd = new CMultiDeleteWnd(this, this, mCommonImpl);
  mMultiPopup = TRUE;
}

void CCameraPostExpWnd::DeleteMultiWnd() {
  delete mMultiDelWnd;
  mMultiDelWnd = nullptr;
  mMultiPopup = FALSE;
}

void CCameraPostExpWnd::rebuildGridItems() {
  if (mGrid == nullptr) return;
  SaveScrPort();
  const std::u16string folder = Folder();
  for (INT32 i = static_cast<INT32>(GetNumberOfItems()) - 1; i >= 0; --i) {
    const CGridItem* item = mGrid->GetModel()->GetGridItem(i);
    if (item == nullptr || item->mImagePath == nullptr) continue;
    const std::u16string path = folder + reinterpret_cast<const char16_t*>(item->mImagePath);
    t_stat st{};
    if (qnv5_stat(reinterpret_cast<const t_char*>(path.c_str()), &st) != 0) {
      DBG_LINE(0x4000000, "[CCameraPostExpWnd] %s is gone", Narrow(path).c_str());
      mGrid->RemoveItem(static_cast<UINT32>(i), true, false);
    }
  }
  mMultiCnt = static_cast<UINT8>(GetNumberOfItems());
  RestoreScrPort();
}
