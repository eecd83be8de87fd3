// The grid's thumbnails, one item per timer expiry, decoded in the owner's task.

#include "Apps/Common/inc/ThumbnailGenerator.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VOZarod/ImageService/ImageHandler.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "Apps/Common/inc/grid_drawer.h"
#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"
#include "base/GLib/bmp_holder.h"

namespace {

constexpr UNSIGNED kGeneratorTicks = 10;

UINT32 RecordBytes(UINT32 w, UINT32 h) { return sizeof(image) + w * h * 2; }

image* NewRecord(UINT32 w, UINT32 h) {
  UINT8* bytes = new UINT8[RecordBytes(w, h)]();
  return reinterpret_cast<image*>(bytes);
}

void WriteHeader(image* record, UINT32 w, UINT32 h) {
  record->imWidth = static_cast<int32_t>(w);
  record->imHeight = static_cast<int32_t>(h);
  record->imAlign = 1;
  record->imFlags = 0;
  record->imBytes = static_cast<int32_t>(w * 2);
  record->imBits = 16;
  record->imPlanes = 1;
}

UINT16* PixelsOf(image* record) { return reinterpret_cast<UINT16*>(record + 1); }

// The size a w x h picture takes inside a box, proportions kept; the width stays even for the
// resizer's pixel pairs.
void FitInBox(UINT32 w, UINT32 h, UINT32 boxW, UINT32 boxH, UINT32* fitW, UINT32* fitH) {
  if (UINT64{w} * boxH >= UINT64{h} * boxW) {
    *fitW = boxW;
    *fitH = static_cast<UINT32>(UINT64{h} * boxW / w);
  } else {
    *fitH = boxH;
    *fitW = static_cast<UINT32>(UINT64{w} * boxH / h);
  }
  *fitW = std::max<UINT32>(*fitW & ~1u, 2);
  *fitH = std::max<UINT32>(*fitH, 2);
}

// Lays a picture of its own size in the middle of a boxW x boxH record on black.
void Centre(const UINT16* pixels, UINT32 w, UINT32 h, image* box, UINT32 boxW, UINT32 boxH) {
  std::vector<UINT16> copy(pixels, pixels + size_t{w} * h);
  std::memset(PixelsOf(box), 0, size_t{boxW} * boxH * 2);
  // An odd margin leaves its extra line above and to the left, as ImageMagick centres.
  const UINT32 x0 = (boxW - std::min(w, boxW) + 1) / 2, y0 = (boxH - std::min(h, boxH) + 1) / 2;
  for (UINT32 y = 0; y < std::min(h, boxH); ++y) {
    std::memcpy(PixelsOf(box) + size_t{y0 + y} * boxW + x0, copy.data() + size_t{y} * w,
                size_t{std::min(w, boxW)} * 2);
  }
  WriteHeader(box, boxW, boxH);
}

UINT32 BrokenPicture(GridDrawingType type) {
  switch (type) {
    case EAlbum4X3: return BMP_IMG_ALBUM_ALBUM_BROKEN01_86X68;
    case EAlbum3X2: return BMP_IMG_ALBUM_ALBUM_BROKEN02_112X88;
    case EAlbumFilmStrip1X3: return BMP_IMG_ALBUM_ALBUM_BROKEN03_80X58;
    case EAlbumList1X3: return BMP_IMG_ALBUM_ALBUM_BROKEN04_144X100;
    case EDeleteAdd1X3: return BMP_IMG_ALBUM_ALBUM_BROKEN02_128X90;
    default: return BMP_IMG_ALBUM_ALBUM_BROKEN05_80X60;
  }
}

void DecodingBit(bool on) {
  if (on) {
    NU_Set_Events(&evGrafixDefaultEvent, EV_ALBUM_IMGDECODING_LAUNCH, NU_OR);
  } else {
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_ALBUM_IMGDECODING_LAUNCH, NU_AND);
  }
}

}  // namespace

CThumbnailGenerator::CThumbnailGenerator(MThumbnailGeneratorObserver* aObserver, CImageHandler* aImageHandler,
                                         MCommandProcA* aCmdProc)
    : CAsyncTimer(aCmdProc), mObserver(aObserver), mImageHandler(aImageHandler), mCmdProc(aCmdProc) {
  // Without a queue the expiry comes through the window system's container, under the UI lock.
  if (aCmdProc == nullptr) SetTContainer(theTContainer);
  if (mAsyncCmd != nullptr || mTContainer != nullptr) {
    mTimerMade = CreateTimer("TGTimer", kGeneratorTicks, 0, NU_DISABLE_TIMER) == NU_SUCCESS;
  }
  if (mImageHandler == nullptr) {
    mImageHandler = new CImageHandler();
    mSelfConstruct = true;
  }
}

CThumbnailGenerator::~CThumbnailGenerator() {
  if (mFramePending) DropPendingItem();
  StopCreateThumbnail();
  mTGState = ETGNotActive;
  mObserver = nullptr;
  if (mSelfConstruct) delete mImageHandler;
}

void CThumbnailGenerator::SetIndex(UINT32 aStartIndex, UINT32 aIndexCount, UINT32 aTotalCount) {
  // A new range while a clip's frame is still awaited: the clip is asked again when it is in a
  // range again, and the image service is free for the new one.
  if (mFramePending) DropPendingItem();
  mStartIndex = aStartIndex;
  mCurrentIndex = aStartIndex;
  mIndexCount = aIndexCount;
  mTotalCount = aTotalCount;
  mCreatedCounter = 0;
}

void CThumbnailGenerator::StartCreateThumbnail() {
  if (gAlbumEmergencyExit) return;
  if (mTGState != ETGDecoding) mTGState = ETGActive;
  if (mTimerMade) StartTimer();
}

void CThumbnailGenerator::StopCreateThumbnail() { ResetThumbnailTimer(); }

void CThumbnailGenerator::ResetThumbnailTimer() {
  mTGState = ETGNotActive;
  if (!mTimerMade) return;
  StopTimer();
  // While a clip's frame is awaited the timer keeps watching it even when the grid stops the
  // generator: a frame that never comes would otherwise keep the image service busy for good.
  ResetTimer(kGeneratorTicks, 0, mFramePending ? NU_ENABLE_TIMER : NU_DISABLE_TIMER);
}

bool CThumbnailGenerator::Circular() const {
  if (mGridInfo == nullptr) return false;
  switch (mGridInfo->mDrawingType) {
    case EAlbumFilmStrip1X3: case EAlbumList1X3: case EDeleteAdd1X3: case EAlbumArt1X3: return true;
    default: return false;
  }
}

bool CThumbnailGenerator::PastRange() const {
  return mCurrentIndex >= mTotalCount || mIndexCount == 0 || mCurrentIndex > mStartIndex + mIndexCount - 1;
}

BOOL CThumbnailGenerator::FinishMakeThumbnail() const {
  return PastRange() || mCreatedCounter >= mIndexCount ? TRUE : FALSE;
}

void CThumbnailGenerator::TimerExpirationRoutineA(UNSIGNED aTimerBit) {
  if (mTGState == ETGNotActive && !mFramePending) return;
  const TGState state = mTGState;
  const bool pending = mFramePending;
  mFramePending = false;  // the re-arm below leaves the timer off
  ResetThumbnailTimer();
  mFramePending = pending;
  mTGState = pending ? state : ETGActive;
  if (mAsyncCmd == nullptr) {
    TimerEventHandler(0);
    return;
  }
  // The kernel's timer context: the work waits for the owner's task.
  const UNSIGNED id = aTimerBit;
  mAsyncCmd->SetCommand(ECMD_MAIN_TIMER_EVENT, 0, &id, sizeof id, CMODE_NO_SUSPEND);
}

void CThumbnailGenerator::TimerEventHandler(UNSIGNED) {
  if (mFramePending) {
    mFrameWaited += kGeneratorTicks;
    if (mFrameWaited < kTGFrameWaitTicks) {
      if (mTimerMade) StartTimer();
      return;
    }
    DBG_LINE(KGRAFIX, "[CThumbnailGenerator] First frame not arrived after %lu ticks: broken",
             static_cast<unsigned long>(mFrameWaited));
    const bool stopped = mTGState == ETGNotActive;
    CGridItem* item = mGridModel != nullptr ? mGridModel->GetGridItem(static_cast<INT32>(mCurrentIndex)) : nullptr;
    GiveUpFrame();
    if (item != nullptr && mFocusImage != nullptr && mGridInfo != nullptr) {
      MakeBroken(item);
      DoResize(item);
      Finish(item);
    }
    mTGState = stopped ? ETGNotActive : ETGActive;
  }
  if (mTGState == ETGNotActive || mTGState == ETGDecoding) return;
  if (mGridModel == nullptr || mGridInfo == nullptr) return;
  const bool circular = Circular();
  if (circular && mCreatedCounter >= mIndexCount) {
    StopCreateThumbnail();
    return;
  }
  DoStart();
  ++mCreatedCounter;
  if (mFramePending) {
    // The timer now only bounds the wait for the frame.
    if (mTimerMade) StartTimer();
    return;
  }
  const bool done = circular ? mCreatedCounter >= mIndexCount || mCurrentIndex > mStartIndex + mIndexCount - 1
                             : PastRange();
  if (done) {
    StopCreateThumbnail();
  } else if (mTimerMade) {
    StartTimer();
  }
}

void CThumbnailGenerator::DoStart() {
  if (PastRange()) return;
  CGridItem* item = mGridModel->GetGridItem(static_cast<INT32>(mCurrentIndex));
  ASSERT(item != nullptr);
  if (item == nullptr) return;
  if (item->mIsAllImage && mCurrentIndex == 0) {
    if (item->mIsHeapImage) FreeGridPicture(item->mThumbnail);
    if (item->mIsHeapFocusImage) FreeGridPicture(item->mFocusThumbnail);
    item->mThumbnail = GridBmpImage(BMP_IMG_ALBUM_ALL_71_42);
    item->mFocusThumbnail = GridBmpImage(BMP_IMG_ALBUM_ALL_80_60);
    item->mIsHeapImage = item->mIsHeapFocusImage = false;
    Finish(item);
    return;
  }
  const bool list = mGridInfo->mDrawingType == EAlbumList1X3 || mGridInfo->mDrawingType == EDeleteAdd1X3;
  const bool made = item->mThumbnail != nullptr && item->mFocusThumbnail != nullptr &&
                    (!list || (item->mNonExpandedThumbnail != nullptr && item->mNonExpandedFocusThumbnail != nullptr));
  if (made) {
    // Already on the item from an earlier page: shown again without a second decode.
    Finish(item);
    return;
  }
  mTGState = ETGDecoding;
  DecodingBit(true);
  DoDecode(item);
  if (mFramePending) return;  // the clip is finished by FrameLoadComplete
  DoResize(item);
  Finish(item);
}

void CThumbnailGenerator::DoDecode(CGridItem* aItem) {
  const UINT32 fw = mGridInfo->mItemFocusedWidth, fh = mGridInfo->mItemFocusedHeight;
  const UINT32 w = mGridInfo->mItemWidth & ~1u, h = mGridInfo->mItemHeight & ~1u;
  const bool list = mGridInfo->mDrawingType == EAlbumList1X3 || mGridInfo->mDrawingType == EDeleteAdd1X3;
  // Whatever an earlier, unfinished attempt left goes first.
  if (aItem->mIsHeapImage) FreeGridPicture(aItem->mThumbnail);
  if (aItem->mIsHeapFocusImage) FreeGridPicture(aItem->mFocusThumbnail);
  FreeGridPicture(aItem->mNonExpandedThumbnail);
  FreeGridPicture(aItem->mNonExpandedFocusThumbnail);
  aItem->mNonExpandedThumbnail = aItem->mNonExpandedFocusThumbnail = nullptr;
  mFocusImage = NewRecord(fw, fh);
  mThumbnailImage = NewRecord(w, h);
  mNonExpandedFocusImage = list ? NewRecord(KNonExpandedItemFocusedWidth, KNonExpandedItemFocusedHeight) : nullptr;
  mNonExpandedThumbnailImage = list ? NewRecord(KNonExpandedItemWidth, KNonExpandedItemHeight) : nullptr;
  aItem->mFocusThumbnail = mFocusImage;
  aItem->mIsHeapFocusImage = true;
  aItem->mThumbnail = mThumbnailImage;
  aItem->mIsHeapImage = true;
  mFitted = false;
  bool ok = false;
  if (aItem->mFileType == kTGPictureItem && aItem->mImagePath != nullptr) {
    // Fitted, not stretched: each cell shows the picture in its own proportions.
    ok = mImageHandler->Decode(aItem->mImagePath, mFocusImage, fw, fh, 1, true);
    mFitted = ok;
  } else if (aItem->mFileType == kTGClipItem && aItem->mImagePath != nullptr) {
    if (mImageHandler->GetFrame(aItem->mImagePath, static_cast<UINT16>(fw), static_cast<UINT16>(fh))) {
      mFramePending = true;
      mFrameWaited = 0;
      return;
    }
    DecodingBit(false);
  }
  if (!ok) MakeBroken(aItem);
}

void CThumbnailGenerator::MakeBroken(CGridItem* aItem) {
  const UINT32 fw = mGridInfo->mItemFocusedWidth, fh = mGridInfo->mItemFocusedHeight;
  aItem->mFileType = kTGBrokenItem;
  std::memset(mFocusImage, 0, RecordBytes(fw, fh));
  WriteHeader(mFocusImage, fw, fh);
  const image* broken = GridBmpImage(BrokenPicture(mGridInfo->mDrawingType));
  if (broken != nullptr) {
    // The broken picture is drawn for the focused size; one of another size is cut or padded.
    const UINT32 bw = std::min<UINT32>(static_cast<UINT32>(broken->imWidth), fw);
    const UINT32 bh = std::min<UINT32>(static_cast<UINT32>(broken->imHeight), fh);
    const UINT8* src = reinterpret_cast<const UINT8*>(broken + 1);
    UINT8* dst = reinterpret_cast<UINT8*>(mFocusImage + 1);
    for (UINT32 y = 0; y < bh; ++y) {
      std::memcpy(dst + size_t{y} * fw * 2, src + size_t{y} * static_cast<UINT32>(broken->imBytes), size_t{bw} * 2);
    }
  }
  DBG_LINE(KGRAFIX, "[CThumbnailGenerator] DoDecode  >>> thumbnail is Broken... ");
}

void CThumbnailGenerator::FitInto(image* aRecord, UINT32 aWidth, UINT32 aHeight) {
  const UINT32 pw = static_cast<UINT32>(mFocusImage->imWidth), ph = static_cast<UINT32>(mFocusImage->imHeight);
  UINT32 fw = 0, fh = 0;
  FitInBox(pw, ph, aWidth, aHeight, &fw, &fh);
  image* fitted = NewRecord(fw, fh);
  mImageHandler->Resize(mFocusImage, fitted, fw, fh);
  Centre(PixelsOf(fitted), fw, fh, aRecord, aWidth, aHeight);
  FreeGridPicture(fitted);
}

void CThumbnailGenerator::DoResize(CGridItem* aItem) {
  const UINT32 w = mGridInfo->mItemWidth & ~1u, h = mGridInfo->mItemHeight & ~1u;
  if (mFitted) {
    // The decode fitted the picture inside the focused size: every record is fitted from it and
    // centred, the focused one last since it is the source of the others.
    mFitted = false;
    const UINT32 fw = mGridInfo->mItemFocusedWidth, fh = mGridInfo->mItemFocusedHeight;
    FitInto(mThumbnailImage, w, h);
    if (mNonExpandedFocusImage != nullptr) {
      FitInto(mNonExpandedFocusImage, KNonExpandedItemFocusedWidth, KNonExpandedItemFocusedHeight);
      FitInto(mNonExpandedThumbnailImage, KNonExpandedItemWidth, KNonExpandedItemHeight);
      aItem->mNonExpandedFocusThumbnail = mNonExpandedFocusImage;
      aItem->mNonExpandedThumbnail = mNonExpandedThumbnailImage;
    }
    Centre(PixelsOf(mFocusImage), static_cast<UINT32>(mFocusImage->imWidth),
           static_cast<UINT32>(mFocusImage->imHeight), mFocusImage, fw, fh);
    aItem->mFocusThumbnail = mFocusImage;
    aItem->mThumbnail = mThumbnailImage;
    return;
  }
  aItem->mFocusThumbnail = mFocusImage;
  mImageHandler->Resize(mFocusImage, mThumbnailImage, w, h);
  aItem->mThumbnail = mThumbnailImage;
  if (mNonExpandedFocusImage != nullptr) {
    mImageHandler->Resize(mFocusImage, mNonExpandedFocusImage, KNonExpandedItemFocusedWidth,
                          KNonExpandedItemFocusedHeight);
    mImageHandler->Resize(mFocusImage, mNonExpandedThumbnailImage, KNonExpandedItemWidth, KNonExpandedItemHeight);
    aItem->mNonExpandedFocusThumbnail = mNonExpandedFocusImage;
    aItem->mNonExpandedThumbnail = mNonExpandedThumbnailImage;
  }
}

void CThumbnailGenerator::Finish(CGridItem* aItem) {
  const UINT32 index = mCurrentIndex;
  mGridModel->SetGridItem(static_cast<INT32>(index), aItem);
  mFocusImage = mThumbnailImage = mNonExpandedFocusImage = mNonExpandedThumbnailImage = nullptr;
  if (mObserver != nullptr) mObserver->CreateComplete(index);
  mTGState = ETGActive;
  DecodingBit(false);
  // The strips wrap from their last item to the first.
  mCurrentIndex = Circular() && mCurrentIndex + 1 >= mTotalCount ? 0 : mCurrentIndex + 1;
}

void CThumbnailGenerator::DropPendingItem() {
  GiveUpFrame();
  // The clip keeps its placeholder until a later range makes it again.
  CGridItem* item = mGridModel != nullptr ? mGridModel->GetGridItem(static_cast<INT32>(mCurrentIndex)) : nullptr;
  if (item != nullptr && item->mFocusThumbnail == mFocusImage) {
    item->mFocusThumbnail = item->mThumbnail = nullptr;
    item->mIsHeapImage = item->mIsHeapFocusImage = false;
  }
  FreeGridPicture(mFocusImage);
  FreeGridPicture(mThumbnailImage);
  FreeGridPicture(mNonExpandedFocusImage);
  FreeGridPicture(mNonExpandedThumbnailImage);
  mFocusImage = mThumbnailImage = mNonExpandedFocusImage = mNonExpandedThumbnailImage = nullptr;
  if (mTGState == ETGDecoding) mTGState = ETGActive;
}

void CThumbnailGenerator::GiveUpFrame() {
  mFramePending = false;
  mFrameWaited = 0;
  mImageHandler->FrameLoadComplete();
  DecodingBit(false);
}

void CThumbnailGenerator::FrameLoadComplete() {
  DBG_LINE(KGRAFIX, "[Album --CThumbnailGenerator] FrameLoadComplete (State : %d)", static_cast<int>(mTGState));
  // A frame nobody waits for any more (given up, or the range changed) is left alone.
  if (!mFramePending || mGridModel == nullptr || mGridInfo == nullptr || mFocusImage == nullptr) return;
  mFramePending = false;
  mImageHandler->FrameLoadComplete();
  const UINT32 fw = mGridInfo->mItemFocusedWidth, fh = mGridInfo->mItemFocusedHeight;
  std::memcpy(mFocusImage + 1, gDecodeRisizedRGBData, size_t{fw} * fh * 2);
  WriteHeader(mFocusImage, fw, fh);
  CGridItem* item = mGridModel->GetGridItem(static_cast<INT32>(mCurrentIndex));
  ASSERT(item != nullptr);
  if (item == nullptr) return;
  if (DBG_ON(KGRAFIX)) {
    char path[128] = {};
    for (size_t i = 0; item->mImagePath != nullptr && item->mImagePath[i] != 0 && i + 1 < sizeof path; ++i) {
      path[i] = static_cast<char>(item->mImagePath[i]);
    }
    sprintln("[CThumbnailGenerator] FrameLoadComplete Path  =  %s)", path);
  }
  DoResize(item);
  Finish(item);
  if (mCreatedCounter >= mIndexCount || PastRange()) {
    StopCreateThumbnail();
    return;
  }
  StartCreateThumbnail();
}
