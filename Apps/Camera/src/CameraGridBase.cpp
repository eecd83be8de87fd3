// The camera's thumbnail grid: frame and mosaic patterns from the resource image, or a series
// being saved picture by picture, under a soft-key bar; and the frame overlay of a frame shot.

#include "Apps/Camera/inc/CameraGridBase.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "VOZarod/ImageService/ImageHandler.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Common/inc/DataManager.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "BRISVEL/camera/CI_Camera.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/base/platform.h"
#include "base/base/superpage.h"

UINT8 gCameraReadError = 0;

namespace {

// A zeroed heap picture record of aWidth x aHeight RGB565 pixels, owned by the grid item.
image* BlankPicture(INT32 aWidth, INT32 aHeight) {
  auto* picture = reinterpret_cast<image*>(new UINT8[sizeof(image) + size_t(aWidth) * aHeight * 2]());
  picture->imWidth = aWidth;
  picture->imHeight = aHeight;
  picture->imAlign = 1;
  picture->imBytes = aWidth * 2;
  picture->imBits = 16;
  picture->imPlanes = 1;
  return picture;
}

// A heap picture record of the series' RGB565 thumbnail at aAddr.
image* ThumbnailCopy(UINT32 aAddr, INT32 aWidth, INT32 aHeight) {
  image* picture = BlankPicture(aWidth, aHeight);
  std::memcpy(reinterpret_cast<UINT8*>(picture) + sizeof(image), U32_TO_PTR(const UINT8*, aAddr),
              size_t(aWidth) * aHeight * 2);
  return picture;
}

image* ResourcePicture(IMAGE_INDEX aIndex) {
  image* picture = nullptr;
  palData* palette = nullptr;
  return GetBmpImage(aIndex, &picture, &palette) ? picture : nullptr;
}

}  // namespace

CGridBase::~CGridBase() {
  DeleteGridPic();
  DeleteGrid();
  delete mImageHandler;
  mImageHandler = nullptr;
}

void CGridBase::InitGridWnd(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer, BOOL aRedraw,
                            MultiGridDeleteMode aDeleteMode, UINT8 aShotMode) {
  if (!aRedraw) {
    mParentWnd = aParentWnd;
    mTContainer = aTContainer;
  }
  mGridDeleteMode = aDeleteMode;
  CGridInfo info{};
  info.mDrawingType = aDeleteMode == EMultiple ? EDeleteAdd : ECamera;
  info.mFlushType = EGridDelayedFlush;
  if (mGrid == nullptr) mGrid = new CGridSynch(mParentWnd, this);
  mGrid->InitGrid(info, aShotMode);
  if (aDeleteMode == EMultiple) return;
  mGridID = mParentWnd->GetCTLID(TRUE);
  mParentWnd->RegisterControl(static_cast<INT32>(mGridID), mGrid);
  for (INT32 i = 0; i < 15; ++i) mIndexOrg[i] = i;
}

void CGridBase::PrepareGridWnd(UINT8 aShotMode, CGridModel* aSource, UINT8 aCount) {
  if (mGrid == nullptr) return;
  mGridModel = mGrid->GetModel();
  if (mCmdBar == nullptr) mCmdBar = new CCommandBar(mParentWnd);
  gCameraReadError = 0;
  CmdBarType bar = ECmdNone;
  if (aShotMode == 0 || aShotMode == 1) {
    for (UINT8 i = 0; i < aCount; ++i) {
      CGridItem item{};
      item.mThumbnail = ResourcePicture(GetFrameThumbImageIndex(aShotMode, 0, i));
      item.mFocusThumbnail = ResourcePicture(GetFrameThumbImageIndex(aShotMode, 1, i));
      item.mGridItemType = EThumbnail;
      mGrid->AddItem(item);
    }
    mGrid->DrawGrid();
    bar = ECmdSelectBack;
  } else if (aShotMode == 2 && mGridDeleteMode == EMultiple) {
    delete mImageHandler;
    mImageHandler = new CImageHandler;
    SetGridModel(aSource, EMultiple);
    bar = ECmdDeleteBackCheck;
  } else if (aShotMode == 2) {
    for (UINT8 i = 0; i < aCount && !TheSuperPage.Camera.bCamStopOpp; ++i) {
      if (mPostWnd == nullptr || !mPostWnd->SaveSeriesPicture(i)) {
        gCameraReadError = 1;
        break;
      }
      CGridItem item{};
      item.mThumbnail = ThumbnailCopy(CI_Multishot_ThumbRGBAddr(i), 72, 42);
      item.mFocusThumbnail = ThumbnailCopy(CI_Multishot_BigThumbRGBAddr(i), 74, 59);
      const size_t n = std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(gwImageName));
      item.mImagePath = new UNICHAR[512]();
      std::memcpy(item.mImagePath, gwImageName, (n < 511 ? n : 511) * sizeof(UNICHAR));
      item.mGridItemType = EThumbnail | ELockImage;
      item.mIsHeapImage = true;
      item.mIsHeapFocusImage = true;
      item.mOriginalItemIndex = i;
      mGrid->AddItem(item);
    }
    mGrid->DrawGrid();
    bar = ECmdViewfinderDelete;
  }
  mCmdBar->SetData(bar, CRect(0, 208, 320, 32), ETextWhite, true);
  mCmdBar->PrepareControl();
  mGridHide = EUNHIDEGRID;
}

void CGridBase::SetGridModel(CGridModel* aSource, UINT8 aMode) {
  if (aMode != EMultiple || mGrid == nullptr) return;
  CGridInfo info{};
  info.mDrawingType = EDeleteAdd;
  info.mFlushType = EGridDelayedFlush;
  mGrid->InitGrid(info, 2);
  mGridModel = mGrid->GetModel();
  CGridItem all{};
  all.mThumbnail = ResourcePicture(BMP_IMG_ALBUM_ALL_71_42);
  all.mFocusThumbnail = ResourcePicture(BMP_IMG_ALBUM_ALL_80_60);
  all.mGridItemType = EThumbnail | ECheckBox;
  all.mIsAllImage = true;
  all.mFrontChecked = true;
  mGrid->AddItem(all);
  const UINT32 n = aSource != nullptr ? aSource->GetNumberOfItems() : 0;
  const char16_t* folder = gSelectedTflash && gTflashStatus ? u"/b/My photos/" : u"/a/Images/My photos/";
  for (UINT32 i = 0; i < n; ++i) {
    const CGridItem* source = aSource->GetGridItem(static_cast<INT32>(i));
    if (source == nullptr || source->mImagePath == nullptr) continue;
    const std::u16string name(reinterpret_cast<const char16_t*>(source->mImagePath));
    const std::u16string path = folder + name;
    CGridItem item{};
    item.mFocusThumbnail = BlankPicture(80, 60);
    item.mThumbnail = BlankPicture(70, 42);
    // A picture that cannot be decoded keeps its black thumbnails: it can still be deleted.
    if (mImageHandler != nullptr &&
        mImageHandler->Decode(reinterpret_cast<const t_char*>(path.c_str()), item.mFocusThumbnail, 80, 60, 0, false)) {
      mImageHandler->Resize(item.mFocusThumbnail, item.mThumbnail, 70, 42);
    }
    item.mImagePath = new UNICHAR[512]();
    std::copy_n(source->mImagePath, std::min<size_t>(name.size(), 511), item.mImagePath);
    item.mGridItemType = source->mGridItemType | ECheckBox;
    item.mIsHeapImage = true;
    item.mIsHeapFocusImage = true;
    item.mFrontChecked = true;
    item.mFrontLockChecked = source->mFrontLockChecked;
    item.mFrontBTChecked = source->mFrontBTChecked;
    item.mFileType = source->mFileType;
    item.mOriginalItemIndex = source->mOriginalItemIndex;
    mGrid->AddItem(item);
  }
  mGrid->DrawGrid();
}

void CGridBase::ShowKeypadSoftKeys(CControlGrafixWnd* aWnd, CCommandBar*& aKeypadBar, CmdBarType aLayout,
                                   BOOL aKeypad) {
  if (aKeypad) {
    if (mCmdBar != nullptr) mCmdBar->HideControl();
    if (aKeypadBar == nullptr) {
      aKeypadBar = new CCommandBar(aWnd);
      aKeypadBar->SetData(aLayout, CRect(0, 208, 320, 32), ETextWhite, true);
      aKeypadBar->PrepareControl();
    }
    aKeypadBar->UnHideControl();
    aKeypadBar->DrawControl();
    return;
  }
  if (aKeypadBar != nullptr) aKeypadBar->HideControl();
  if (mCmdBar != nullptr) {
    mCmdBar->UnHideControl();
    mCmdBar->DrawControl();
  }
}

void CGridBase::DrawCamGrid() {
  if (mCmdBar != nullptr) mCmdBar->DrawControl();
}

void CGridBase::DrawSelectedFrame(CControlGrafixWnd* aWnd, UINT32 aFrameNumber, UINT8 aFirst) {
  if (aFrameNumber == 0) {
    DeleteGridPic();
    return;
  }
  CPictureBoxBase*& box = aFirst ? mFramePic : mFramePic1;
  UINT32& id = aFirst ? ControlID : ControlID1;
  if (box == nullptr) {
    box = new CPictureBoxBase(aWnd);
    id = aWnd->GetCTLID(TRUE);
  }
  box->SetAndPrepare(GetFrameImageIndex(0, aFrameNumber), 0, 0, 320, 240, static_cast<INT32>(id));
  box->RedrawControl(GetFrameImageIndex(0, aFrameNumber), TRUE);
}

void CGridBase::DeleteGridPic() {
  delete mFramePic;
  mFramePic = nullptr;
  delete mFramePic1;
  mFramePic1 = nullptr;
}

void CGridBase::DeleteGrid() {
  if (mGrid != nullptr && mParentWnd != nullptr && mGridID != 0) mParentWnd->DeRegisterControl(static_cast<INT32>(mGridID));
  delete mGrid;
  mGrid = nullptr;
  mGridModel = nullptr;
  delete mCmdBar;
  mCmdBar = nullptr;
  mGridID = 0;
}

INT32 CGridBase::GetSelectedIndexOrg(UINT32 aPosition) const {
  if (aPosition >= std::size(mIndexOrg)) {
    DBG_LINE(KGRAFIX, "[GRIDBASE] position %u beyond the series", static_cast<unsigned>(aPosition));
    return 0;
  }
  return mIndexOrg[aPosition];
}

UINT32 CGridBase::GetNumberOfItems() const { return mGrid != nullptr ? mGrid->GetNumberOfItems() : 0; }
