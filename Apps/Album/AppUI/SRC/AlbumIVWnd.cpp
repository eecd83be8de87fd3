// The album viewer: opening and laying out a picture, browsing the album's list, the view
// modes with zoom, pan and the quarter turns, saving a turned picture, the hints over the
// picture, and the keys, commands and timer that drive all of it.

#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumAGIFDecode.h"
#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/Album/AppUI/inc/AlbumIndicator.h"
#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Album/AppUI/inc/AlbumWnd.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Common/inc/AlbumLibraryWnd.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/grid.h"
#include "base/key_events.h"
#include "Apps/Common/inc/label.h"
#include "Apps/Common/inc/spin_control.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "base/ipc_categories.h"
#include "VOZarod/src/movf.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/Settings/sys_time.h"
#include "base/base/superpage.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcdc_task.h"
#include "SysUtil/byte_stream.h"

namespace {

constexpr INT32 kScreenW = 320;
constexpr INT32 kScreenH = 240;
constexpr INT32 kBackground = 0x0020;
constexpr INT32 kWhite = 0xFFFF;
constexpr INT32 kSeeThrough = 0xF81F;
constexpr INT32 kDialogMs = 3000;
constexpr UNSIGNED kArrowMs = 500;
constexpr UNSIGNED kSavedMs = 2000;

const char16_t* const kDefaultWallpapers[] = {
    u"brew/mm/Img/Wallpaper/cherries.png",    u"brew/mm/Img/Wallpaper/purple wave.png",
    u"brew/mm/Img/Wallpaper/red flower.png",  u"brew/mm/Img/Wallpaper/sandglass.png",
    u"brew/mm/Img/Wallpaper/snowboarding.png", u"brew/mm/Img/Wallpaper/surfing.png",
    u"brew/mm/Img/Wallpaper/dandelion.png",   u"brew/mm/Img/Wallpaper/BGD-220x176-logo.png",
};

const t_char* T(const std::u16string& s) { return reinterpret_cast<const t_char*>(s.c_str()); }

bool EventBit(UNSIGNED aBit) {
  UNSIGNED got = 0;
  return NU_Retrieve_Events(&evGrafixDefaultEvent, aBit, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS;
}

void Backlight(bool aOn) { CBacklightManager::getInstance()->setExceptionState("ALBUM", aOn); }

bool RotatedLayout() { return TheSuperPage.HallSensing == 1 && gAppCommand == EAppEmbeded; }

// Folder (with its trailing slash), name and base name (without the extension) of a path.
void SplitPath(const std::u16string& aPath, std::u16string& aFolder, std::u16string& aName, std::u16string& aBase) {
  const size_t slash = aPath.find_last_of(u'/');
  aFolder = slash == std::u16string::npos ? std::u16string() : aPath.substr(0, slash + 1);
  aName = slash == std::u16string::npos ? aPath : aPath.substr(slash + 1);
  const size_t dot = aName.find_last_of(u'.');
  aBase = dot == std::u16string::npos ? aName : aName.substr(0, dot);
}

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// The message text with its one "%s" filled.
std::u16string Fill(const std::u16string& aFormat, const std::u16string& aValue) {
  std::u16string out = aFormat;
  const size_t at = out.find(u"%s");
  if (at != std::u16string::npos) out.replace(at, 2, aValue);
  return out;
}

}  // namespace

// ---- Life cycle ----

CAlbumIVWnd::CAlbumIVWnd(CControlGrafixWnd* aParentWnd, CAlbumWnd* aAlbumWnd, MSEAgent* aSEAgent)
    : CControlGrafixWnd(FALSE),
      CAsyncTimer(static_cast<CAsyncTimerContainer*>(nullptr)),
      mParentWnd(aParentWnd),
      mAlbumWnd(aAlbumWnd),
      mSEAgent(aSEAgent) {
  mAlbumModel = aAlbumWnd != nullptr ? aAlbumWnd->mAlbumModel : nullptr;
  if (mAlbumModel != nullptr) {
    mAlbumModel->SetObserver(this);
    mHideTime = mAlbumModel->GetHideTime();
    mSlideShowTime = mAlbumModel->GetSlideShowTime();
  }
  CreateTimer("AlbumIndicatorTimer", mHideTime, 0, NU_DISABLE_TIMER);
}

INT32 CAlbumIVWnd::InitWindow() {
  CreateWindow(mParentWnd, APPLICATION, u"", 0, 0, kScreenW, kScreenH, 0, 0);
  theWndSetUp.wTitle = u"AlbumImageViewerWnd";
  theWndSetUp.cBack = kBackground;
  theWndSetUp.cBackChangeFlag = TRUE;
  WindowSetup();
  MoveToFront();
  TK_Set_Focus(mWindow);
  mIsHidden = false;
  TK_Init_Control_Setup();
  mImageHandler = new CImageHandler;
  mFileManager = new CFileManager;
  mAppInterface = new CAppInterface;
  mAlbumLibrary = mAlbumWnd != nullptr ? mAlbumWnd->mAlbumLibraryWnd : nullptr;
  mIndicator = new CAlbumIndicator(this);
  mSlideshowImageIndex = 0;
  mCurrentZoomStep = 0;
  mCurrentAngle = EAngle0;
  return 0;
}

CAlbumIVWnd::~CAlbumIVWnd() {
  if (mCurrentViewMode == ESlideShow) {
    Backlight(false);
    ResetTimer(mSlideShowTime, mSlideShowTime, NU_DISABLE_TIMER);
  }
  DeleteTimer();
  if (mAppInterface != nullptr) mAppInterface->SetOpenedFilePath(reinterpret_cast<const UNICHAR*>(u"NULL"));
  CloseAlbumAGIFDecode();
  if (mRotateSavedDlgID != -1) CAppInterface::RequestWaitingDlgDelete(mRotateSavedDlgID);
  if (mWindow != nullptr) {
    for (CTRL** c : {&mImageControl, &mSavedTextControl, &mBackgroundTEXT, &mCurrentIndexBGTEXT, &mTotalIndexBGTEXT,
                     &mCurrentIndexTEXT, &mTotalIndexTEXT}) {
      if (*c != nullptr) CTRL_Delete_Control(*c, mWindow);
      *c = nullptr;
    }
  }
  delete mImageHandler;
  if (mAlbumModel != nullptr) mAlbumModel->ReSetObserver();
  delete mFileManager;
  delete mAppInterface;
  delete mIndicator;
  delete mSpinControl;
  mSpinControl = nullptr;
  for (CLabel* l : {mTitileBGLabel, mTitleLabel}) {
    if (l != nullptr && l->HasFocus()) l->SetFocus(false);
    delete l;
  }
  if (mWindow != nullptr) CloseWindow(FALSE);
}

void CAlbumIVWnd::HideWindow() {
  if (mIsHidden) return;
  CControlGrafixWnd::HideWindow();
  mIsHidden = true;
}

void CAlbumIVWnd::UnHideWindow() {
  if (!mIsHidden) return;
  CControlGrafixWnd::UnHideWindow(true);
  mIsHidden = false;
}

void CAlbumIVWnd::HideImage() {
  if (mImageControl != nullptr) mImageControl->cAttrib |= HIDEATTR;
}

UINT8 CAlbumIVWnd::GetFilePlayMode() const { return mAlbumWnd != nullptr ? mAlbumWnd->mAlbumFilePlayMode : 0; }

BOOL CAlbumIVWnd::IsDefaultWallpaperImage(const std::u16string& aPath) {
  for (const char16_t* p : kDefaultWallpapers) {
    if (aPath == p) return TRUE;
  }
  return FALSE;
}

// ---- The animated GIF player ----

void CAlbumIVWnd::CloseAlbumAGIFDecode() {
  if (mAlbumAGIFDecode == nullptr) return;
  mAlbumAGIFDecode->CloseAGIFDecode();
  delete mAlbumAGIFDecode;
  mAlbumAGIFDecode = nullptr;
}

void CAlbumIVWnd::PauseAGIFDecode() {
  if (mAlbumAGIFDecode != nullptr) mAlbumAGIFDecode->PauseAGIFDecodeByOpenOptionWnd();
}

void CAlbumIVWnd::ResumeAGIFDecode() {
  if (mAlbumAGIFDecode != nullptr) mAlbumAGIFDecode->ResumeAGIFDecodeByCloseOptionWnd();
}

BOOL CAlbumIVWnd::IsNowAGIFDecoding() const {
  return mAlbumAGIFDecode != nullptr && mAlbumAGIFDecode->IsPlaying() ? TRUE : FALSE;
}

void CAlbumIVWnd::ReStartAGIFDecodeByFlipIt() {
  CloseAlbumAGIFDecode();
  Open(mImagePath, GetFilePlayMode() == CP_FILE_IPC_TO_AP_PLAY ? mIPCFileSize : 0);
}

// ---- Opening a picture ----

INT32 CAlbumIVWnd::Open(const std::u16string& aPath, UNSIGNED aIPCFileSize, bool) {
  // The picture area is about to change: no frame of the last animation may be drawn into it.
  CloseAlbumAGIFDecode();
  mDefaultWallpaperImage = FALSE;
  mIsLockFile = FALSE;
  mImagePath = aPath;
  NU_Set_Events(&evGrafixDefaultEvent, EV_ALBUM_IMGDECODING_LAUNCH, NU_OR);
  if (mCurrentViewMode != ESlideShow) ResetTimer(mHideTime, 0, NU_DISABLE_TIMER);
  if (mAppInterface != nullptr) mAppInterface->SetOpenedFilePath(reinterpret_cast<const UNICHAR*>(aPath.c_str()));
  if (GetFilePlayMode() == CP_FILE_IPC_TO_AP_PLAY) {
    mIsLockFile = mCPFileInfo.Locked != 0;
    mDefaultWallpaperImage = IsDefaultWallpaperImage(aPath);
  } else if (mAlbumModel != nullptr) {
    mIsLockFile = mAlbumModel->GetFileLock(aPath) != 0;
  }

  SaveScrPort();
  WIND_Paint_Standard_Window(mWindow);
  ReallocateMemory(kScreenW, kScreenH);
  mUsingPrintvia = FALSE;
  mIPCFileSize = aIPCFileSize;
  mFileFormat = mImageHandler->CheckFileFormat(T(aPath), aIPCFileSize);
  bool ok = false;
  bool animated = false;
  if (mFileFormat == GIF_FILE) {
    // An animation plays in its own player; one frame or an unreadable file is a still picture.
    if (mAlbumAGIFDecode == nullptr) mAlbumAGIFDecode = new CAlbumAGIFDecode(this);
    const UINT16 frames =
        mAlbumAGIFDecode->OpenAGIFDecode(aPath, CAlbumAGIFDecode::kViewerFrameWidth,
                                         CAlbumAGIFDecode::kViewerFrameHeight, mImage, aIPCFileSize);
    if (frames <= 1) {
      delete mAlbumAGIFDecode;
      mAlbumAGIFDecode = nullptr;
    } else {
      ok = animated = true;
    }
  }
  if (!animated) {
    ok = aIPCFileSize == 0 ? mImageHandler->Decode(T(aPath), mImage, kScreenW, kScreenH, 1, false)
                           : mImageHandler->DecodeIPCFile(T(aPath), mImage, kScreenW, kScreenH, 1, aIPCFileSize);
  }
  DBG_LINE(KGRAFIX, "[AlbumIVWnd] Open %s : %s", Narrow(aPath).c_str(), ok ? "decoded" : "broken");
  if (ok) {
    if (mFileFormat == JPG_FILE) mUsingPrintvia = TRUE;
    if (gAppCommand == EAppStart) {
      mCPFileInfo.FileType = EImage;
    } else {
      SetGridFileType(EImageType);
    }
    if (animated) {
      mZoomStep = 0;
    } else {
      CalulateZoomStep();
    }
  } else {
    LoadBrokenImage();
    mZoomStep = 0;
    mCPFileInfo.FileType = EUnknownFile;
    if (gAppCommand != EAppStart) SetGridFileType(ENotSuppotType);
  }
  PrepareImage();
  ShowIndicator();
  CTRL_Paint_Controls(mWindow);
  ShowWindow(nullptr);
  RestoreScrPort();
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_ALBUM_IMGDECODING_LAUNCH, NU_AND);
  return ok ? 1 : 0;
}

void CAlbumIVWnd::LoadBrokenImage() {
  constexpr UINT32 w = 144, h = 100;
  mImage = reinterpret_cast<image*>(gImageData);
  std::memset(gImageData, 0, sizeof(image) + w * h * 2);
  image* broken = nullptr;
  palData* palette = nullptr;
  if (GetBmpImage(BMP_IMG_ALBUM_ALBUM_BROKEN04_144X100, &broken, &palette) && broken != nullptr) {
    std::memcpy(gImageData + sizeof(image), reinterpret_cast<const UINT8*>(broken + 1), w * h * 2);
  }
  mImage->imWidth = w;
  mImage->imHeight = h;
  mImage->imAlign = 1;
  mImage->imBytes = w * 2;
  mImage->imBits = 16;
  mImage->imPlanes = 1;
}

UINT8 CAlbumIVWnd::CurrentItemType() {
  if (gAppCommand == EAppStart) return mCPFileInfo.FileType == EUnknownFile ? ENotSuppotType : EImageType;
  if (mAlbumLibrary == nullptr || mAlbumModel == nullptr) return EImageType;
  return mAlbumLibrary->GetFileType(static_cast<INT32>(mAlbumModel->ItemIndex()));
}

// The grid remembers what the viewer learnt of the item: a broken picture is skipped later.
void CAlbumIVWnd::SetGridFileType(UINT8 aType) {
  if (mAlbumLibrary == nullptr || mAlbumModel == nullptr) return;
  if (CGridItem* item = mAlbumLibrary->GridItem(mAlbumModel->ItemIndex())) item->mFileType = aType;
}

// ---- Layout ----

void CAlbumIVWnd::DrawBackground() {
  if (mBackgroundTEXT != nullptr) CTRL_Delete_Control(mBackgroundTEXT, mWindow);
  mBackgroundTEXTID = GetCTLID(TRUE);
  mBackgroundTEXT = TK_Create_Control(mWindow, CTEXT, nullptr, 0, 0, kScreenW, kScreenH, nullptr, 0,
                                      static_cast<INT32>(mBackgroundTEXTID));
  theCtrlSetUp.cBack = kBackground;
  theCtrlSetUp.cBackChangeFlag = 1;
  TK_Control_Setup(mWindow, static_cast<INT32>(mBackgroundTEXTID));
  if (mBackgroundTEXT != nullptr) mBackgroundTEXT->cAttrib &= ~HIDEATTR;
}

void CAlbumIVWnd::PrepareImage() {
  DrawBackground();
  if (mImageControl != nullptr) CTRL_Delete_Control(mImageControl, mWindow);
  mImageControl = nullptr;
  // The animation's frames are on the player's own control, above the background.
  if (mAlbumAGIFDecode != nullptr) {
    mAlbumAGIFDecode->PrepareImage();
    return;
  }
  if (mImage == nullptr) return;
  const INT32 w = mImage->imWidth, h = mImage->imHeight;
  INT32 x = 0, y = 0;
  if (mCurrentZoomStep < 1) {
    x = mXOffset - ((w - kScreenW) >> 1);
    y = mYOffset - ((h - kScreenH) >> 1);
  } else {
    UINT32 zw = 0, zh = 0;
    GetZoomSize(zw, zh);
    if (static_cast<INT32>(zw) < kScreenW) {
      x = -((static_cast<INT32>(zw) - kScreenW) >> 1);
    } else if (static_cast<INT32>(zh) < kScreenH) {
      y = -((static_cast<INT32>(zh) - kScreenH) >> 1);
    }
  }
  mImageControlID = GetCTLID(TRUE);
  const INT32 id = static_cast<INT32>(mImageControlID);
  mImageControl = TK_Create_Control(mWindow, PICTURE_BOX, nullptr, x, y, w, h, nullptr, inContent, id);
  TK_Prep_Control(mWindow, nullptr, 0, mImage, nullptr, id);
  theCtrlSetUp.removeAttrib = HASBORDER;
  TK_Control_Setup(mWindow, id);
}

// The picture area holds one screen-sized record; a zoomed size asks for more than that,
// but what is drawn into it never exceeds the screen, so only what the area holds is cleared.
image* ViewerPictureRecord(image* aCurrent, UINT32 aWidth, UINT32 aHeight) {
  if (aCurrent != nullptr && static_cast<UINT32>(aCurrent->imWidth) == aWidth &&
      static_cast<UINT32>(aCurrent->imHeight) == aHeight) {
    return aCurrent;
  }
  const UINT64 bytes = UINT64{aWidth} * aHeight * 2 + sizeof(image);
  std::memset(gImageData, 0, static_cast<size_t>(std::min<UINT64>(bytes, kViewerImageBytes)));
  return reinterpret_cast<image*>(gImageData);
}

void CAlbumIVWnd::ReallocateMemory(UINT32 aWidth, UINT32 aHeight) {
  mImage = ViewerPictureRecord(mImage, aWidth, aHeight);
}

void CAlbumIVWnd::Repaint() {
  SaveScrPort();
  PrepareImage();
  ShowIndicator();
  CTRL_Paint_Controls(mWindow);
  ShowWindow(nullptr);
  RestoreScrPort();
}

// ---- Browsing ----

void CAlbumIVWnd::Browse(OpenDirection aDirection) {
  CloseAlbumAGIFDecode();
  if (mCurrentViewMode != ESlideShow) mCurrentViewMode = ENormal;
  mCurrentZoomStep = 0;
  mCurrentAngle = EAngle0;
  mXOffset = mYOffset = 0;
  if (mAlbumWnd == nullptr || mAlbumModel == nullptr) return;
  if (gAppCommand == EAppStart) {
    if (mAlbumWnd->mFileOpenTarget != 0) {
      Open(mImagePath, 0);
    } else if (mCPFileInfo.IsCPFile) {
      RequestBrowsingCPFile(EImage, aDirection == ENext, reinterpret_cast<const UNICHAR*>(mImagePath.c_str()));
    } else if (mAlbumModel->GetAllImageListCount(ECMD_ALBUM_LIST_BY_DATE) != 0) {
      const UNICHAR* next = mAlbumModel->GetNextPrevImage(aDirection == ENext, mImagePath, ECMD_ALBUM_LIST_BY_NAME);
      if (next != nullptr && next[0] != 0) mAlbumWnd->OpenIVFile(std::u16string(reinterpret_cast<const char16_t*>(next)));
    }
    return;
  }
  if (mAlbumWnd->mFileOpenTarget != 0 || mAlbumLibrary == nullptr) return;
  const UINT32 count = mAlbumLibrary->GetNumberOfItems();
  if (count == 0) return;
  const UINT32 start = mAlbumModel->ItemIndex();
  gCurrentImageIndex = start;
  UINT32 index = start;
  // Broken pictures are stepped over; coming round to the start leaves that picture shown.
  for (UINT32 tries = 0; tries < count; ++tries) {
    index = aDirection == ENext ? (index + 1 >= count ? 0 : index + 1) : (index == 0 ? count - 1 : index - 1);
    if (index == start && tries > 0) break;
    mAlbumModel->SetItemIndex(index);
    if (index == start && index != 0) return;
    const std::u16string path(reinterpret_cast<const char16_t*>(mAlbumLibrary->GetFilePath(static_cast<INT32>(index))));
    switch (mAlbumLibrary->GetFileType(static_cast<INT32>(index))) {
      case 1:
      case 3: mAlbumWnd->OpenIVFile(path); return;
      case 0:
        HideWindow();
        mAlbumWnd->OpenVPWindow(path, 0);
        return;
      default: break;
    }
  }
  mAlbumModel->SetItemIndex(start);
}

// ---- View modes ----

void CAlbumIVWnd::ToggleViewMode(ViewMode aMode, BOOL needReDecoding) {
  const bool unknownCP = gAppCommand == EAppStart && mCPFileInfo.FileType == EUnknownFile;
  if (mAlbumAGIFDecode != nullptr && mCurrentViewMode != ESlideShow) return;
  if (mCurrentViewMode == ENormal && aMode == EZoomMode && mZoomStep == 0) return;
  if (unknownCP && aMode != ENormal) return;
  mCurrentViewMode = aMode;
  SaveScrPort();
  if (aMode == ENormal) {
    if (unknownCP) {
      LoadBrokenImage();
    } else if (needReDecoding) {
      mXOffset = mYOffset = 0;
      mCurrentZoomStep = 0;
      RestoreScrPort();
      Open(mImagePath, GetFilePlayMode() == CP_FILE_IPC_TO_AP_PLAY ? mIPCFileSize : 0);
      return;
    } else {
      UINT16 w = 0, h = 0;
      mImageHandler->GetDecodedSize(w, h);
      ReallocateMemory(w, h);
      mImageHandler->Resize(mImage, w, h);
    }
    mXOffset = mYOffset = 0;
    mCurrentZoomStep = 0;
    PrepareImage();
  }
  ShowIndicator();
  CTRL_Paint_Controls(mWindow);
  ShowWindow(nullptr);
  RestoreScrPort();
}

// ---- Zoom and pan ----

UINT8 CAlbumIVWnd::ZoomStepFor(UINT32 aWidth, UINT32 aHeight) {
  auto step = [](INT16 aMag) -> UINT8 {
    if (aMag <= 0) return 0;
    const int s = aMag / 5 + (aMag % 5 != 0 ? 1 : 0);
    return static_cast<UINT8>(std::min(s, 8));
  };
  const auto magW = static_cast<INT16>(static_cast<INT32>(aWidth * 10 / kScreenW) - 10);
  const auto magH = static_cast<INT16>(static_cast<INT32>(aHeight * 10 / kScreenH) - 10);
  return std::min(step(magW), step(magH));
}

void CAlbumIVWnd::ZoomSizeFor(INT32 aStep, UINT8 aMaxStep, UINT32 aFitW, UINT32 aFitH, UINT32 aOrigW, UINT32 aOrigH,
                              UINT32& aWidth, UINT32& aHeight) {
  if (aStep < aMaxStep) {
    const auto f = static_cast<UINT8>(10 + (aStep * 10) / 2);
    aWidth = (f * aFitW / 10) & ~1u;
    aHeight = f * aFitH / 10;
  } else if (aMaxStep == 8) {
    aWidth = (50 * aFitW / 10) & ~1u;
    aHeight = 50 * aFitH / 10;
  } else {
    aWidth = aOrigW;
    aHeight = aOrigH;
  }
  aWidth &= ~3u;
}

void CAlbumIVWnd::CalulateZoomStep() {
  UINT16 w = 0, h = 0;
  mImageHandler->GetOrignImageSize(w, h);
  mZoomStep = ZoomStepFor(w, h);
}

void CAlbumIVWnd::GetZoomSize(UINT32& aWidth, UINT32& aHeight) {
  UINT16 fw = 0, fh = 0, ow = 0, oh = 0;
  mImageHandler->GetDecodedSize(fw, fh);
  mImageHandler->GetOrignImageSize(ow, oh);
  ZoomSizeFor(mCurrentZoomStep, mZoomStep, fw, fh, ow, oh, aWidth, aHeight);
}

void CAlbumIVWnd::Zoom(ZoomMode aZoomMode) {
  if (mCurrentViewMode == ERotate) return;
  if ((aZoomMode == EZoomIn && mCurrentZoomStep >= mZoomStep) || (aZoomMode == EZoomOut && mCurrentZoomStep <= 0)) {
    // At either end the bar only shows itself again.
    if (mSpinControl != nullptr) {
      SaveScrPort();
      mSpinControl->UnHideControl();
      CTRL_Paint_Controls(mWindow);
      ShowWindow(nullptr);
      RestoreScrPort();
    }
    return;
  }
  mCurrentZoomStep += aZoomMode == EZoomIn ? 1 : -1;
  UINT32 zw = 0, zh = 0;
  GetZoomSize(zw, zh);
  UINT16 w = 0, h = 0;
  mImageHandler->GetDecodedSize(w, h);
  mXOffset = static_cast<INT16>((static_cast<INT32>(zw / 2) - w / 2) & ~3);
  mYOffset = static_cast<INT16>(static_cast<INT32>(zh / 2) - h / 2);
  ReallocateMemory(zw, zh);
  mImageHandler->ResizeForZoom(mImage, zw, zh, mXOffset, mYOffset, kScreenW, kScreenH);
  DBG_LINE(KGRAFIX, "[AlbumIVWnd] Zoom step %d of %d : %ux%u at (%d, %d)", static_cast<int>(mCurrentZoomStep),
           static_cast<int>(mZoomStep), static_cast<unsigned>(zw), static_cast<unsigned>(zh), mXOffset, mYOffset);
  SaveScrPort();
  PrepareImage();
  PlayWindowSound(aZoomMode == EZoomIn ? BIN_SOUND_CAMERA_0_5S_ZOOM_IN : BIN_SOUND_CAMERA_0_5S_ZOOM_OUT);
  if (mSpinControl != nullptr) {
    if (aZoomMode == EZoomIn) {
      mSpinControl->Up();
    } else {
      mSpinControl->Down();
    }
  }
  mIndicator->ShowIndicator(0x3002);
  CTRL_Paint_Controls(mWindow);
  ShowWindow(nullptr);
  RestoreScrPort();
}

void CAlbumIVWnd::ProcessPanning(rsEvent* aEvent) {
  mOnGoingPanning = true;
  PanMode mode = EPanHide;
  switch (aEvent->eventUser[1]) {
    case ESWEEPDOWN2UP: mode = EPanUp; break;
    case ESWEEPRIGHT2LEFT: mode = EPanLeft; break;
    case ESWEEPLEFT2RIGHT: mode = EPanRight; break;
    case ESWEEPUP2DOWN: mode = EPanDown; break;
    default: return;
  }
  if (aEvent->eventUser[0] != ESWEEPIGNORE) Pan(mode);
}

void CAlbumIVWnd::Pan(PanMode aPanMode) {
  if (!mOnGoingPanning) return;
  UINT32 zw = 0, zh = 0;
  GetZoomSize(zw, zh);
  UINT16 w = 0, h = 0;
  mImageHandler->GetDecodedSize(w, h);
  const INT16 dx = static_cast<INT16>(w / 2), dy = static_cast<INT16>(h / 2);
  UNSIGNED repeat = 0;
  switch (aPanMode) {
    case EPanLeft:
      if (mXOffset <= 0) return;
      mXOffset = static_cast<INT16>(mXOffset - dx);
      repeat = ECMD_ALBUM_ZOOM_MOVE_LEFT;
      break;
    case EPanRight:
      if (mXOffset + kScreenW >= static_cast<INT32>(zw)) return;
      mXOffset = static_cast<INT16>(mXOffset + dx);
      repeat = ECMD_ALBUM_ZOOM_MOVE_RIGHT;
      break;
    case EPanUp:
      if (mYOffset <= 0) return;
      mYOffset = static_cast<INT16>(mYOffset - dy);
      repeat = ECMD_ALBUM_ZOOM_MOVE_UP;
      break;
    case EPanDown:
      if (mYOffset + kScreenH >= static_cast<INT32>(zh)) return;
      mYOffset = static_cast<INT16>(mYOffset + dy);
      repeat = ECMD_ALBUM_ZOOM_MOVE_DOWN;
      break;
    default: return;
  }
  ReallocateMemory(zw, zh);
  mImageHandler->ResizeForZoom(mImage, zw, zh, mXOffset, mYOffset, kScreenW, kScreenH);
  SaveScrPort();
  PrepareImage();
  DrawArrow(aPanMode);
  CTRL_Paint_Controls(mWindow);
  ShowWindow(nullptr);
  RestoreScrPort();
  // A held sweep keeps moving one step per queued command until the edge or the release.
  if (mOnGoingPanning && mAlbumWnd != nullptr) {
    mAlbumWnd->SetCommand(ECMD_MAIN_ALBUM_UIEVENT, repeat, nullptr, 4, CMODE_SUSPEND);
  }
}

void CAlbumIVWnd::DrawArrow(PanMode aPanMode) {
  ResetTimer(kArrowMs, 0, NU_DISABLE_TIMER);
  mIndicator->ShowIndicator(0x3002);
  if (aPanMode == EPanHide) return;
  static const UINT32 kOthers[] = {0, 0xE00, 0xD00, 0xB00, 0x700};
  static const UINT32 kLit[] = {0, 0x100, 0x200, 0x400, 0x800};
  mIndicator->HideIndicator(kOthers[aPanMode]);
  mIndicator->ShowIndicator(kLit[aPanMode]);
  StartTimer();
}

// ---- Turning and saving ----

BOOL CAlbumIVWnd::GetRotateEnable() {
  UINT16 w = 0, h = 0;
  mImageHandler->GetOrignImageSize(w, h);
  mRotateEnable = w < kRotateLimit && h < kRotateLimit ? TRUE : FALSE;
  return mRotateEnable;
}

void CAlbumIVWnd::Rotate(RotateDirection aDirection) {
  if (mAlbumAGIFDecode != nullptr || mIsLockFile || mDefaultWallpaperImage || mCurrentViewMode == EZoomMode ||
      !GetRotateEnable()) {
    return;
  }
  if (CurrentItemType() == ENotSuppotType) return;
  if (mRotateSave) {
    AfterSaved();
    return;
  }
  mCurrentViewMode = ERotate;
  mCurrentAngle = static_cast<ImageAngle>((mCurrentAngle + (aDirection == EClockWise ? 1 : 3)) % 4);
  if (mCurrentAngle == EAngle0) {
    UINT16 w = 0, h = 0;
    mImageHandler->GetDecodedSize(w, h);
    ReallocateMemory(w, h);
    mImageHandler->Resize(mImage, w, h);
    mCurrentViewMode = ENormal;
  } else {
    ReallocateMemory(kScreenW, kScreenH);
    mImageHandler->Rotate(mImage, mCurrentAngle * 90u, kScreenW, kScreenH);
  }
  DBG_LINE(KGRAFIX, "[AlbumIVWnd] Rotate to %d degrees", mCurrentAngle * 90);
  Repaint();
}

UINT32 CAlbumIVWnd::WriteReplacing(CFileManager& aFiles, const std::u16string& aTarget, const void* aData,
                                   UINT32 aSize) {
  std::u16string folder, name, base;
  SplitPath(aTarget, folder, name, base);
  std::u16string temp;
  for (int i = 0; i < 1000; ++i) {
    std::u16string candidate = folder + u"~rot" + std::u16string(1, static_cast<char16_t>(u'0' + i / 100)) +
                               static_cast<char16_t>(u'0' + i / 10 % 10) + static_cast<char16_t>(u'0' + i % 10) +
                               u".tmp";
    if (!aFiles.IsExistFile(candidate)) {
      temp = candidate;
      break;
    }
  }
  if (temp.empty()) return 1;
  if (aFiles.WriteFile(temp, aData, aSize) != 0 || aFiles.GetFileSize(temp) != aSize) {
    aFiles.DeleteFile(temp);
    return 1;
  }
  if (aFiles.RenameFile(temp, aTarget) != 0) {
    aFiles.DeleteFile(temp);
    return 1;
  }
  return 0;
}

INT32 CAlbumIVWnd::ShowMessage(DialogType aType, const std::u16string& aText) {
  mDlgText = aText;
  return CAppInterface::RegisterAppDlg(this, aType, ECmdNone, reinterpret_cast<const UNICHAR*>(mDlgText.c_str()),
                                       kDialogMs, 0);
}

void CAlbumIVWnd::SaveRotate() {
  mRotateSavedDlgID = -1;
  if (GetFreeMemSize() < kSaveMinFree) {
    ShowMessage(EDlgConfirmation, AlbumText(LDLG_MEMORY_LOW));
    return;
  }
  const bool fromModem = GetFilePlayMode() == CP_FILE_IPC_TO_AP_PLAY;
  const bool jpeg = mFileFormat == JPG_FILE;
  // A turned photo keeps what its Exif header says about it (taken when, by what camera).
  if (jpeg && !fromModem && mImageHandler != nullptr) {
    mImageHandler->KeepExif(reinterpret_cast<const t_char*>(mImagePath.c_str()));
  }
  const UINT32 size = mImageHandler != nullptr ? mImageHandler->RotatedJpegSize() : 0;
  std::u16string folder, name, base;
  SplitPath(mImagePath, folder, name, base);
  if (fromModem) folder = u"/a/Images/Downloads/";
  const std::u16string fileName = jpeg ? name : base + u".jpg";
  const std::u16string target = folder + fileName;
  // A turn the service could not encode has nothing to write: that is a failure, not an
  // empty file over the picture.
  if (size == 0 || WriteReplacing(*mFileManager, target, gRotatedJpegData, size) != 0) {
    DBG_LINE(KGRAFIX, "[AlbumIVWnd] SaveRotate %s failed", Narrow(target).c_str());
    ShowMessage(EDlgConfirmation, AlbumText(LALBUM_DLG_FAIL));
    return;
  }
  SaveToDB(folder, fileName, static_cast<INT>(size));
  RequestSaveCPFile(EImage, reinterpret_cast<const UNICHAR*>(target.c_str()));
  // The message names where the picture went: the downloads folder only for a modem-side
  // picture; another format's JPEG beside its original under its new name.
  std::u16string message;
  if (jpeg) {
    message = AlbumText(fromModem ? LDLG_SAVED_IN_DOWNLOADS : LDLG_SAVED);
  } else {
    message = Fill(AlbumText(fromModem ? LDLG_SAVED_IN_DOWNLOADS_XXX : LDLG_SAVED_AS_XXX), fileName);
  }
  DBG_LINE(KGRAFIX, "[AlbumIVWnd] SaveRotate %s (%u bytes): %s", Narrow(target).c_str(), static_cast<unsigned>(size),
           Narrow(message).c_str());
  mRotateSavedDlgID = ShowMessage(EDlgWaiting, message);

  ResetTimer(kSavedMs, 0, NU_DISABLE_TIMER);
  SaveScrPort();
  HideFileName();
  mIndicator->ShowIndicator(0x2034);
  if (mSavedTextControl != nullptr) CTRL_Delete_Control(mSavedTextControl, mWindow);
  const std::u16string saved = AlbumText(LDLG_SAVED);
  const size_t n = std::min<size_t>(saved.size(), std::size(mSavedBuf) - 1);
  std::copy_n(saved.c_str(), n, reinterpret_cast<char16_t*>(mSavedBuf));
  mSavedBuf[n] = 0;
  mSavedTextControlID = GetCTLID(TRUE);
  mSavedTextControl = TK_Create_Control(mWindow, CTEXT, nullptr, 0, 11, kScreenW, 24, nullptr, 0,
                                        static_cast<INT32>(mSavedTextControlID));
  theCtrlSetUp.font = SS_20b;
  theCtrlSetUp.cFore = kWhite;
  theCtrlSetUp.cBack = kSeeThrough;
  theCtrlSetUp.cForeChangeFlag = 1;
  theCtrlSetUp.cBackChangeFlag = 1;
  TK_Control_Setup(mWindow, static_cast<INT32>(mSavedTextControlID));
  TK_Prep_Control(mWindow, mSavedBuf, static_cast<INT32>(n), nullptr, nullptr, static_cast<INT32>(mSavedTextControlID));
  if (mSavedTextControl != nullptr) mSavedTextControl->cAttrib &= ~HIDEATTR;
  CTRL_Paint_Controls(mWindow);
  ShowWindow(nullptr);
  RestoreScrPort();
  mRotateSave = true;
  gRefreshWindow = true;
  StartTimer();
}

void CAlbumIVWnd::SaveToDB(const std::u16string& aRootPath, const std::u16string& aFileName, INT aJpegSize) {
  _Image_t row;
  row.FileName = aFileName;
  row.Location = aRootPath;
  const std::u16string none = AlbumText(LNONE);
  std::copy_n(none.c_str(), std::min<size_t>(none.size(), std::size(row.Title) - 1),
              reinterpret_cast<char16_t*>(row.Title));
  row.FileSize = aJpegSize;
  std::copy_n(u"JPG", 3, reinterpret_cast<char16_t*>(row.Format));
  // The saved picture's own size, not the preview's.
  row.Xres = mImageHandler != nullptr ? mImageHandler->mRotatedJpegWidth : 0;
  row.Yres = mImageHandler != nullptr ? mImageHandler->mRotatedJpegHeight : 0;
  const auto now = static_cast<UINT32>(TheSystemTime.getCurrentTime());
  row.CreatedDate = now;
  row.ModifiedDate = now;
  AlbumDB db;
  if (db.UpdateOrAddImageFile(&row) != 0) DBG_LINE(KGRAFIX, "[AlbumIVWnd] SaveToDB failed");
}

void CAlbumIVWnd::AfterSaved() {
  if (mRotateSavedDlgID != -1) CAppInterface::RequestWaitingDlgDelete(mRotateSavedDlgID);
  mRotateSavedDlgID = -1;
  ResetTimer(mHideTime, 0, NU_DISABLE_TIMER);
  mCurrentAngle = EAngle0;
  mCurrentViewMode = ENormal;
  mRotateSave = false;
  if (mSavedTextControl != nullptr) mSavedTextControl->cAttrib |= HIDEATTR;
  Open(mImagePath, GetFilePlayMode() == CP_FILE_IPC_TO_AP_PLAY ? mIPCFileSize : 0);
}

// ---- The slide show ----

INT32 CAlbumIVWnd::SlideShowCount() {
  if (gAppCommand == EAppStart && !mCPFileInfo.IsCPFile) {
    return mAlbumModel != nullptr ? static_cast<INT32>(mAlbumModel->GetAllImageListCount(ECMD_ALBUM_LIST_BY_DATE)) : 0;
  }
  if (mCPFileInfo.IsCPFile) return mSlideshowTotalImageCount;
  return mAlbumLibrary != nullptr ? static_cast<INT32>(mAlbumLibrary->GetNumberOfImageItems()) : 0;
}

void CAlbumIVWnd::SlideShow() {
  Backlight(true);
  ResetTimer(mSlideShowTime, 0, NU_DISABLE_TIMER);
  mCurrentViewMode = ESlideShow;
  mSlideshowImageIndex = 0;
  mCurrentSlideShowMode = ESlideShowPlay;
  MGrafixProc::UpdateUILock();
  mSlideshowTotalImageCount = SlideShowCount();
  DBG_LINE(KGRAFIX, "[AlbumIVWnd] SlideShow of %d", static_cast<int>(mSlideshowTotalImageCount));
  if (gAppCommand == EAppStart && !mCPFileInfo.IsCPFile && mSlideshowTotalImageCount == 0) {
    Backlight(false);
    mCurrentViewMode = ENormal;
    return;
  }
  Repaint();
  StartTimer();
}

void CAlbumIVWnd::DoSlideShow() {
  mCurrentZoomStep = 0;
  mCurrentAngle = EAngle0;
  mXOffset = mYOffset = 0;
  ++mSlideshowImageIndex;
  if (gAppCommand == EAppStart) {
    if (mCPFileInfo.IsCPFile) {
      RequestBrowsingCPFile(EImage, true, reinterpret_cast<const UNICHAR*>(mImagePath.c_str()));
    } else if (mAlbumModel != nullptr) {
      const UNICHAR* next = mAlbumModel->GetNextPrevImage(true, mImagePath, ECMD_ALBUM_LIST_BY_NAME);
      if (next != nullptr && next[0] != 0) Open(std::u16string(reinterpret_cast<const char16_t*>(next)), 0);
    }
    return;
  }
  if (mAlbumModel == nullptr || mAlbumLibrary == nullptr) return;
  const UINT32 count = mAlbumLibrary->GetNumberOfItems();
  if (count == 0) return;
  const UINT32 start = mAlbumModel->ItemIndex();
  UINT32 index = start;
  // Clips and broken pictures are stepped over; a library without another picture opens
  // nothing and the counter still moves on.
  for (;;) {
    index = index + 1 >= count ? 0 : index + 1;
    if (index == start) return;
    mAlbumModel->SetItemIndex(index);
    MGrafixProc::UpdateUILock();
    if (mAlbumLibrary->GetFileType(static_cast<INT32>(index)) == EImageType) break;
  }
  const UNICHAR* path = mAlbumLibrary->GetFilePath(static_cast<INT32>(index));
  if (path != nullptr) Open(std::u16string(reinterpret_cast<const char16_t*>(path)), 0);
}

void CAlbumIVWnd::ToggleSlideShow() {
  if (mCurrentSlideShowMode == ESlideShowPause) {
    mCurrentSlideShowMode = ESlideShowPlay;
    Backlight(true);
    StartTimer();
  } else {
    mCurrentSlideShowMode = ESlideShowPause;
    Backlight(false);
    ResetTimer(mSlideShowTime, 0, NU_DISABLE_TIMER);
  }
  SaveScrPort();
  ShowIndicator();
  CTRL_Paint_Controls(mWindow);
  ShowWindow(nullptr);
  RestoreScrPort();
}

void CAlbumIVWnd::StopSlideShow() {
  Backlight(false);
  ResetTimer(mSlideShowTime, 0, NU_DISABLE_TIMER);
  ToggleViewMode(ENormal, FALSE);
}

void CAlbumIVWnd::RequestSlideShowCPImageCount() {
  if (mSEAgent == nullptr) return;
  std::vector<UINT8> path;
  for (char16_t c : mImagePath + u'\0') {
    bytes::AppendLe16(&path, c);
  }
  mSEAgent->SendMessage(IPC_SEND_CMD_FILE, IPC_SEND_SUB_CMD_SLIDESHOW_CP_FILE, path.data(), static_cast<UINT>(path.size()));
}

void CAlbumIVWnd::HideIndexText() {
  for (CTRL* c : {mCurrentIndexBGTEXT, mTotalIndexBGTEXT, mCurrentIndexTEXT, mTotalIndexTEXT}) {
    if (c != nullptr) c->cAttrib |= HIDEATTR;
  }
}

void CAlbumIVWnd::ShowIndexText() {
  const INT32 count = mSlideshowTotalImageCount;
  // The current number ends where the total's "/N" begins.
  const INT32 d = count < 10 ? 23 : count < 100 ? 35 : count < 1000 ? 47 : count < 10000 ? 59 : 71;
  auto number = [](UNICHAR* aBuf, const std::string& aText) {
    size_t i = 0;
    for (; i < aText.size() && i < 255; ++i) aBuf[i] = static_cast<UNICHAR>(aText[i]);
    aBuf[i] = 0;
  };
  const std::string current = std::to_string(mSlideshowImageIndex + 1);
  const std::string total = "/" + std::to_string(count);
  number(mCurrentIndexBGBuf, current);
  number(mTotalIndexBGBuf, total);
  number(mCurrentIndexBuf, current);
  number(mTotalIndexBuf, total);
  auto make = [&](CTRL*& aCtrl, INT32 aY, INT32 aRight, INT32 aColour, UNICHAR* aBuf) {
    if (aCtrl != nullptr) CTRL_Delete_Control(aCtrl, mWindow);
    const INT32 id = static_cast<INT32>(GetCTLID(TRUE));
    aCtrl = TK_Create_Control(mWindow, RTEXT, nullptr, 0, aY, aRight, 20, nullptr, 0, id);
    theCtrlSetUp.font = SS_20b;
    theCtrlSetUp.cFore = aColour;
    theCtrlSetUp.cBack = kSeeThrough;
    theCtrlSetUp.cForeChangeFlag = 1;
    theCtrlSetUp.cBackChangeFlag = 1;
    TK_Control_Setup(mWindow, id);
    INT32 n = 0;
    while (aBuf[n] != 0) ++n;
    TK_Prep_Control(mWindow, aBuf, n, nullptr, nullptr, id);
    if (aCtrl != nullptr) aCtrl->cAttrib &= ~HIDEATTR;
  };
  make(mCurrentIndexBGTEXT, 7, 315 - d, kBackground, mCurrentIndexBGBuf);
  make(mTotalIndexBGTEXT, 7, 315, kBackground, mTotalIndexBGBuf);
  make(mCurrentIndexTEXT, 6, 314 - d, 0xEFEB, mCurrentIndexBuf);
  make(mTotalIndexTEXT, 6, 314, kWhite, mTotalIndexBuf);
  DBG_LINE(KGRAFIX, "[AlbumIVWnd] slide %d/%d", static_cast<int>(mSlideshowImageIndex + 1), static_cast<int>(count));
}

// ---- Overlays ----

void CAlbumIVWnd::ShowIndicator() {
  if (mIndicator == nullptr) return;
  const bool rotated = RotatedLayout();
  switch (mCurrentViewMode) {
    case EZoomMode:
      HideFileName();
      mIndicator->HideIndicator(rotated ? 0xFF0035 : 0x35);
      mIndicator->ShowIndicator(0x3002);
      ShowZoomLevelBar();
      return;
    case ESlideShow:
      ShowIndexText();
      mIndicator->HideIndicator(0x3F05);
      mIndicator->ShowIndicator(mCurrentSlideShowMode == ESlideShowPlay ? 0x2040 : 0x2080);
      return;
    case ENormal:
    case ERotate:
      ResetTimer(mHideTime, 0, NU_DISABLE_TIMER);
      HideZoomLevelBar();
      HideIndexText();
      if (rotated) {
        if (mCurrentViewMode != ENormal) return;
        mIndicator->HideIndicator(0x33F7);
        mIndicator->ShowIndicator(CAlbumIndicator::kKeypadLegend);
        ShowFileName();
        StartTimer();
        return;
      }
      mIndicator->HideIndicator(0xFF3FE3);
      mIndicator->ShowIndicator(
          mAlbumAGIFDecode != nullptr || mIsLockFile || mDefaultWallpaperImage || !GetRotateEnable() ? 0x4 : 0x14);
      ShowFileName();
      if (mCurrentViewMode == ERotate) {
        if (!gAttachFile) mIndicator->ShowIndicator(0x2020);
      } else if (CurrentItemType() != ENotSuppotType && mZoomStep > 0 && mAlbumAGIFDecode == nullptr) {
        mIndicator->ShowIndicator(0x2001);
      }
      StartTimer();
      return;
  }
}

// The bar steps one mark per zoom step over its 168 pixels; a picture without steps has no bar
// (its pixels per step would divide by zero).
void CAlbumIVWnd::ShowZoomLevelBar() {
  if (mZoomStep == 0) return;
  constexpr INT32 kBarPixels = 168;
  if (mSpinControl == nullptr) {
    mSpinControl = new CSpinControl(this, nullptr);
    mSpinControl->SetData(CRect(57, 12, 206, 14), EAlbumZoomSpinStyle);
    mSpinControl->SetTimer(mHideTime);
  }
  mSpinControl->SetEtcData(0, mZoomStep, kBarPixels / mZoomStep);
  mSpinControl->SetInitValue(mCurrentZoomStep);
  mSpinControl->InitControl();
  mSpinControl->UnHideControl();
}

void CAlbumIVWnd::HideZoomLevelBar() {
  if (mSpinControl != nullptr) mSpinControl->HideControl();
}

void CAlbumIVWnd::ShowFileName() {
  std::u16string folder, base;
  SplitPath(mImagePath, folder, mNameBuf, base);
  const auto* text = reinterpret_cast<const UNICHAR*>(mNameBuf.c_str());
  auto make = [&](CLabel*& aLabel, INT32 aX, INT32 aY, INT32 aFore) {
    delete aLabel;
    aLabel = new CLabel(this);
    aLabel->CreateLabel(text, CRect(aX, aY, 240, 24), aFore, kSeeThrough, aFore, kSeeThrough, TRUE);
    aLabel->SetAttrib(SS_20b, 0, -1);
    aLabel->SetContext(text);
    aLabel->SetTextOffset(0, 0);
    if (aLabel->HasFocus()) aLabel->SetFocus(false);
    aLabel->ShowControl();
  };
  make(mTitileBGLabel, 41, 9, 0);
  make(mTitleLabel, 40, 8, kWhite);
}

void CAlbumIVWnd::HideFileName() {
  if (mSavedTextControl != nullptr) mSavedTextControl->cAttrib |= HIDEATTR;
  for (CLabel* l : {mTitileBGLabel, mTitleLabel}) {
    if (l == nullptr) continue;
    if (l->HasFocus()) l->SetFocus(false);
    l->HideControl();
  }
}

// ---- Keys, commands and the timer ----

INT32 CAlbumIVWnd::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr || EventBit(EV_ALBUM_EXITAPPFUNC_LAUNCH)) return 0;
  CAlbumWnd::KeepLcdOn();
  if (RotatedLayout() && Is_lcd_off() && pEvent->eventType == tkeyClick) {
    CAlbumWnd::KeepLcdOn();
    return 0;
  }
  if (mImageHandler != nullptr && mImageHandler->CurrentState() == EDecode) return 0;
  // A pop-up or window of the album's commands shown over the picture (the set-as preview, the
  // folder list) takes every event until it closes.
  if (CAlbumCommand* command = mAlbumWnd != nullptr ? mAlbumWnd->AlbumCommand() : nullptr;
      command != nullptr && !command->IsHidden()) {
    const INT32 result = command->GrafixWndProc(aWnd, pEvent, aCommand);
    if (result == -1) mDialogOn = false;
    return result;
  }
  // The option menu and the album's other windows above the viewer take their own keys.
  auto toAlbum = [&] {
    mIsHidden = true;
    if (mAlbumWnd != nullptr) mAlbumWnd->GrafixWndProc(mAlbumWnd->mWindow, pEvent, aCommand);
    mIsHidden = false;
  };
  if (pEvent->eventType == tkeyClick) {
    const INT16 key = pEvent->eventButtons;
    if (RotatedLayout()) {
      switch (key) {
        case EKEYCP1:
          CloseAlbumAGIFDecode();
          HideWindow();
          if (mAlbumWnd != nullptr) mAlbumWnd->ReturnToLibrary();
          break;
        case EKEYCP2:
        case EKEYCPSIDEDOWN: Browse(EPrevious); break;
        case EKEYCP3:
        case EKEYCPSIDEUP: Browse(ENext); break;
        default: break;
      }
      return 0;
    }
    const ViewMode mode = mCurrentViewMode;
    switch (key) {
      case EKEYLEFT:
      case EKEYRIGHT:
        SoundProc(pEvent, 0);
        if (mode == EZoomMode) {
          Zoom(key == EKEYLEFT ? EZoomIn : EZoomOut);
        } else if (mode != ESlideShow) {
          CloseAlbumAGIFDecode();
          if (mRotateSave) {
            AfterSaved();
          } else {
            Browse(key == EKEYLEFT ? EPrevious : ENext);
          }
        }
        break;
      case EKEYUP:
        if (mode == ESlideShow) break;
        if (gAppCommand == EAppStart && gAttachFile && mZoomStep == 0) {
          DBG_LINE(KGRAFIX, "[ALBUM] Not operation");
        } else if (mRotateSave) {
          AfterSaved();
        } else {
          PauseAGIFDecode();
          toAlbum();
        }
        break;
      case EKEYCENTER:
        SoundProc(pEvent, 0);
        if (mode == ENormal) {
          ToggleViewMode(EZoomMode, FALSE);
        } else if (mode == EZoomMode) {
          ToggleViewMode(ENormal, FALSE);
        } else if (mode == ERotate && !gAttachFile) {
          if (mRotateSave) {
            AfterSaved();
          } else {
            SaveRotate();
          }
        } else if (mode == ESlideShow) {
          ToggleSlideShow();
        }
        break;
      case EKEYDOWN:
        if (GetFilePlayMode() != AP_FILE_IPC_TO_AP_PLAY) SoundProc(pEvent, 0);
        if (mode == ENormal) {
          CloseAlbumAGIFDecode();
          if (GetFilePlayMode() != AP_FILE_DEFAULT_AP_PLAY || gAppCommand == EAppStart) {
            // A picture shown for the modem side: its screen takes over.
            if (mAlbumWnd != nullptr) mAlbumWnd->AlbumIVWndEnd_ByIPCFlipIt(AlbumNormalEnd);
          } else {
            HideWindow();
            if (mAlbumWnd != nullptr) mAlbumWnd->ReturnToLibrary();
          }
        } else if (mode == EZoomMode) {
          ToggleViewMode(ENormal, FALSE);
        } else if (mode == ERotate) {
          if (mRotateSave) {
            AfterSaved();
          } else {
            ToggleViewMode(ENormal, FALSE);
          }
        } else {
          Backlight(false);
          ResetTimer(mSlideShowTime, 0, NU_DISABLE_TIMER);
          ToggleViewMode(ENormal, TRUE);
        }
        break;
      case EKEYCPSIDEUP:
      case EKEYCPSIDEDOWN:
        SoundProc(pEvent, 0);
        if (mode == ENormal) {
          ToggleViewMode(EZoomMode, FALSE);
        } else if (mode == EZoomMode) {
          Zoom(key == EKEYCPSIDEUP ? EZoomIn : EZoomOut);
        }
        break;
      default: break;
    }
    return 0;
  }
  switch (pEvent->eventType) {
    case tkeySweep:
    case tkeySweepNHold:
    case tkeySweepNPress:
    case tkeyDoubleSweep:
    case tkeyLongPressNHold:
    case tkeyLongPressRelease: {
      const INT16 strip = pEvent->eventButtons;
      if (mCurrentViewMode == EZoomMode) {
        if (strip == ESWEEPONUP || strip == ESWEEPONDOWN || strip == ESWEEPONLEFT || strip == ESWEEPONRIGHT) {
          ProcessPanning(pEvent);
        }
      } else if (strip == ESWEEPONUP || strip == ESWEEPONDOWN) {
        if (pEvent->eventUser[1] == ESWEEPRIGHT2LEFT && mCurrentViewMode != ESlideShow && !mRotateSave) toAlbum();
      } else if (strip == ESWEEPONRIGHT && mCurrentViewMode != ESlideShow && pEvent->eventUser[0] != ESWEEPIGNORE) {
        if (pEvent->eventUser[1] == ESWEEPDOWN2UP) Rotate(ECounterClockWise);
        if (pEvent->eventUser[1] == ESWEEPUP2DOWN) Rotate(EClockWise);
      }
      return 0;
    }
    case tkeySweepRelease: mOnGoingPanning = false; return 0;
    default: return 0;
  }
}

bool CAlbumIVWnd::ParseBrowsingAnswer(const UINT8* aData, UINT aSize, TagDetail& aDetail) {
  constexpr UINT kHead = 6, kTail = 8;
  if (aData == nullptr || aSize < kHead + 2 + kTail) return false;
  std::u16string path;
  bool terminated = false;
  for (UINT at = kHead; at + 2 <= aSize - kTail; at += 2) {
    const auto unit = static_cast<char16_t>(bytes::Le16(aData + at));
    if (unit == 0) {
      terminated = true;
      break;
    }
    path += unit;
  }
  if (!terminated || path.empty()) return false;
  aDetail.Clear();
  aDetail.IsCPFile = TRUE;
  aDetail.IsDefaultCPFile = aData[1] == EDefaultImage ? TRUE : FALSE;
  aDetail.FileType = EImage;
  aDetail.FileSize = bytes::Le32(aData + 2);
  aDetail.FilePath = path;
  aDetail.Locked = aData[aSize - 8] == 1 ? 1 : 0;
  aDetail.BTVisibility = aData[aSize - 7] == 1 ? TRUE : FALSE;
  return true;
}

void CAlbumIVWnd::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (aMainCmd == IPC_CMD_FILE && aSubCmd == IPC_SUB_CMD_SLIDESHOW_LIST) {
    if (aData == nullptr || aSize < 4) {
      DBG_LINE(KGRAFIX, "[AlbumIVWnd] slide-show count of %u bytes dropped", static_cast<unsigned>(aSize));
      return;
    }
    UINT32 count = 0;
    std::memcpy(&count, aData, sizeof count);
    mSlideshowTotalImageCount = static_cast<INT32>(std::min<UINT32>(count, 0x7FFFFFFF));
    if (mCommand == ECMD_ALBUM_SLIDE_SHOW) SlideShow();
    return;
  }
  if (aMainCmd == IPC_CMD_FILE && aSubCmd == IPC_SUB_CMD_RESPONSE_BROWSING) {
    TagDetail detail;
    if (!ParseBrowsingAnswer(static_cast<const UINT8*>(aData), aSize, detail)) {
      DBG_LINE(KGRAFIX, "[AlbumIVWnd] browsing answer of %u bytes dropped", static_cast<unsigned>(aSize));
      return;
    }
    gAppCommand = EAppStart;
    mCPFileInfo = detail;
    if (mAlbumWnd != nullptr) mAlbumWnd->mAppData = detail.FilePath;
    Open(detail.FilePath, detail.FileSize);
    return;
  }
  if (aMainCmd != ECMD_MAIN_ALBUM_UIEVENT) return;
  switch (aSubCmd) {
    case ECMD_ALBUM_ZOOM_MOVE_RIGHT: Pan(EPanRight); break;
    case ECMD_ALBUM_ZOOM_MOVE_LEFT: Pan(EPanLeft); break;
    case ECMD_ALBUM_ZOOM_MOVE_DOWN: Pan(EPanDown); break;
    case ECMD_ALBUM_ZOOM_MOVE_UP: Pan(EPanUp); break;
    default: break;
  }
}

void CAlbumIVWnd::HandleCommandIV(UNSIGNED aCommand) {
  switch (aCommand) {
    case ECMD_ALBUM_ZOOM:
      DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::HandleCommandIV >>>>> ECMD_ALBUM_ZOOM");
      if (mCurrentViewMode == ENormal) {
        ToggleViewMode(EZoomMode, FALSE);
      } else if (mCurrentViewMode == EZoomMode) {
        Zoom(EZoomIn);
      }
      break;
    case ECMD_ALBUM_SLIDE_SHOW:
      DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::HandleCommandIV >>>>> ECMD_ALBUM_SLIDE_SHOW");
      SetCommand(ECMD_ALBUM_SLIDE_SHOW);
      if (gAppCommand == EAppStart && mCPFileInfo.IsCPFile) {
        RequestSlideShowCPImageCount();
      } else {
        SlideShow();
      }
      break;
    case ECMD_ALBUM_ROTATE:
      DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::HandleCommandIV >>>>> ECMD_ALBUM_ROTATE");
      Rotate(EClockWise);
      break;
    default: HandleFileCommandIV(aCommand); break;
  }
}

void CAlbumIVWnd::TimerExpirationRoutineA(UNSIGNED) {
  switch (mCurrentViewMode) {
    case ERotate:
      if (mRotateSave) {
        AfterSaved();
        return;
      }
      break;
    case EZoomMode:
      ResetTimer(mHideTime, 0, NU_DISABLE_TIMER);
      SaveScrPort();
      if (mOnGoingPanning) {
        StartTimer();
      } else {
        DrawArrow(EPanHide);
      }
      CTRL_Paint_Controls(mWindow);
      ShowWindow(nullptr);
      RestoreScrPort();
      return;
    case ESlideShow:
      ResetTimer(mSlideShowTime, 0, NU_DISABLE_TIMER);
      if (mSlideshowImageIndex < mSlideshowTotalImageCount - 1) {
        if (mCurrentSlideShowMode == ESlideShowPause) return;
        DoSlideShow();
        StartTimer();
        return;
      }
      // The last picture has had its time: the show is over.
      Backlight(false);
      mCurrentViewMode = ENormal;
      SaveScrPort();
      ShowIndicator();
      CTRL_Paint_Controls(mWindow);
      ShowWindow(nullptr);
      RestoreScrPort();
      return;
    default: break;
  }
  ResetTimer(mHideTime, 0, NU_DISABLE_TIMER);
  SaveScrPort();
  HideFileName();
  mIndicator->HideIndicator(0x10);
  if (!mDialogOn && !mIsHidden && IsActiveWnd()) {
    CTRL_Paint_Controls(mWindow);
    ShowWindow(nullptr);
  } else if (!mDialogOn && !mIsHidden && IsNowShowing() && IsTopParentWnd()) {
    // The option menu is open over the viewer: what shows beside it goes too, and the menu is
    // laid over the viewer again.
    RepaintScreenRect(mWindow->wRect);
  }
  RestoreScrPort();
}

void CAlbumIVWnd::HideTimeChanged() {
  if (mAlbumModel != nullptr) mHideTime = mAlbumModel->GetHideTime();
  if (mSpinControl != nullptr) mSpinControl->SetHideInterval(mHideTime);
}

void CAlbumIVWnd::SlideshowTimeChanged() {
  if (mAlbumModel != nullptr) mSlideShowTime = mAlbumModel->GetSlideShowTime();
}

void CAlbumIVWnd::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  mDialogOn = false;
  const bool yes = aDlgEvent == EDlgWndClose && aOpCode == EIDYES;
  const bool closed = aDlgEvent == EDlgWndAutoClose || aDlgEvent == EDlgWndReceivedKeyEvent;
  const UINT8 mode = GetFilePlayMode();
  if (mCommand == ECMD_ALBUM_DELETE_SELECTED) {
    if (yes && aAppDlgId == mFileQuestionID) {
      mFileQuestionID = -1;
      if (mode == CP_FILE_IPC_TO_AP_PLAY || mode == AP_FILE_IPC_TO_AP_PLAY) {
        DoDeleteCPFile(mode);
      } else {
        DoDelete();
      }
      return;
    }
    if (!closed || !mDeletedOn) return;
    mDeletedOn = false;
    if (mode == AP_FILE_IPC_TO_AP_PLAY) {
      if (mAlbumModel->GetAllImageListCount(ECMD_ALBUM_LIST_BY_DATE) != 0 && !mNextImagePath.empty()) {
        mAlbumWnd->OpenIVFile(mNextImagePath);
      } else {
        mAlbumWnd->ReturnToLibrary();
      }
      return;
    }
    if (mode == CP_FILE_IPC_TO_AP_PLAY) {
      RequestSlideShowCPImageCount();
      return;
    }
    RequestDeleteCPFile(EImage, reinterpret_cast<const UNICHAR*>(mImagePath.c_str()));
  } else if (mCommand == ECMD_ALBUM_REMOVE_SELECTED) {
    if (yes && aAppDlgId == mFileQuestionID) {
      mFileQuestionID = -1;
      DoRemove();
      return;
    }
    if (!closed || !mDeletedOn) return;
    mDeletedOn = false;
  } else {
    return;
  }
  // The picture that followed the removed one, or the library when none is left.
  if (mAlbumLibrary != nullptr && mAlbumLibrary->GetNumberOfItems() != 0) {
    const UINT32 count = mAlbumLibrary->GetNumberOfItems();
    const UINT32 at = mAlbumModel->ItemIndex();
    mAlbumModel->SetItemIndex(at == 0 ? count - 1 : std::min(at, count) - 1);
    Browse(ENext);
  } else {
    HideWindow();
    mAlbumWnd->ReturnToLibrary();
  }
}

void CAlbumIVWnd::SoundOnKeyLeft() {
  if (mCurrentViewMode != EZoomMode) CControlGrafixWnd::SoundOnKeyLeft();
}

void CAlbumIVWnd::SoundOnKeyRight() {
  if (mCurrentViewMode != EZoomMode) CControlGrafixWnd::SoundOnKeyRight();
}
