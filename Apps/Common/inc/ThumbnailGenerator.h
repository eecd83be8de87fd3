// The background thumbnail maker of an asynchronous grid. Every expiry of "TGTimer" (10 ticks
// after the previous item) makes the pictures of one item of the asked range: a picture file is
// decoded once at the focused size and the smaller thumbnails are resized from that; a clip asks
// the movie engine for its first frame and the item is finished when the frame arrives; anything
// else becomes a broken item. With a command procedure the tick comes back through the owner's
// queue; otherwise it runs in the window system's timer container.

#pragma once

#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/command_proc.h"
#include "Apps/Common/inc/grid_model.h"
#include "base/types.h"
#include "platform/grafix/grafix.h"

class CImageHandler;

enum TGState { ETGNotActive = 0, ETGActive = 1, ETGDecoding = 2 };

// The item kinds the generator knows.
inline constexpr UINT8 kTGClipItem = 0;
inline constexpr UINT8 kTGPictureItem = 1;
inline constexpr UINT8 kTGBrokenItem = 2;

// A clip whose first frame has not arrived after this many ticks becomes broken, so that the
// generator (and whoever waits on its decoding bit) goes on.
inline constexpr UNSIGNED kTGFrameWaitTicks = 500;

class CThumbnailGenerator : public CAsyncTimer {
 public:
  CThumbnailGenerator(MThumbnailGeneratorObserver* aObserver, CImageHandler* aImageHandler,
                      MCommandProcA* aCmdProc);
  ~CThumbnailGenerator() override;
  CThumbnailGenerator(const CThumbnailGenerator&) = delete;
  CThumbnailGenerator& operator=(const CThumbnailGenerator&) = delete;

  void SetModel(CGridModel* aGridModel) { mGridModel = aGridModel; }
  void SetGridInfo(CGridInfo* aGridInfo) { mGridInfo = aGridInfo; }
  // aIndexCount items from aStartIndex of aTotalCount; the strips wrap past the last item.
  void SetIndex(UINT32 aStartIndex, UINT32 aIndexCount, UINT32 aTotalCount);
  void StartCreateThumbnail();
  void StopCreateThumbnail();
  void ResetThumbnailTimer();
  TGState State() const { return mTGState; }
  BOOL FinishMakeThumbnail() const;
  // The clip's first frame is in the image service's resized-RGB area.
  void FrameLoadComplete();

  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  void TimerEventHandler(UNSIGNED aSubCmd) override;

  MThumbnailGeneratorObserver* mObserver;
  CGridModel* mGridModel = nullptr;
  CGridInfo* mGridInfo = nullptr;
  UINT32 mStartIndex = 0;
  UINT32 mCurrentIndex = 0;
  UINT32 mIndexCount = 0;
  UINT32 mTotalCount = 0;
  TGState mTGState = ETGNotActive;
  image* mFocusImage = nullptr;
  image* mThumbnailImage = nullptr;
  image* mNonExpandedFocusImage = nullptr;
  image* mNonExpandedThumbnailImage = nullptr;
  CImageHandler* mImageHandler;
  bool mSelfConstruct = false;
  MCommandProcA* mCmdProc;
  UINT32 mCreatedCounter = 0;

 private:
  bool Circular() const;
  bool PastRange() const;
  void DoStart();
  void DoDecode(CGridItem* aItem);
  void DoResize(CGridItem* aItem);
  // The decoded picture fitted inside aWidth x aHeight and centred in aRecord.
  void FitInto(image* aRecord, UINT32 aWidth, UINT32 aHeight);
  void MakeBroken(CGridItem* aItem);
  // Stores the finished item, tells the observer and moves on to the next index.
  void Finish(CGridItem* aItem);
  void GiveUpFrame();
  // A new range or the end while a clip's frame is awaited: the service is freed and the clip's
  // records go, so that it is made again when it is in a range again.
  void DropPendingItem();

  bool mTimerMade = false;
  bool mFramePending = false;
  // The focused record holds a picture fitted inside its size, not yet centred.
  bool mFitted = false;
  UNSIGNED mFrameWaited = 0;
};
