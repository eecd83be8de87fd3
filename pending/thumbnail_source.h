// STAND-IN, replaced by the image service work (its decoder and its thumbnail generator).
// Delete thumbnail_source.h and thumbnail_source.cpp when it merges.
//
// Pictures as the album's grids show them: a JPEG, PNG, GIF (first frame) or BMP file decoded
// on the ARM with Debian's libraries and scaled to fit a cell, keeping its aspect. The result is
// a toolkit picture record that a picture box can show as it is.

#pragma once

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/async_timer.h"
#include "Apps/Common/inc/command_proc.h"
#include "Apps/Common/inc/grid_model.h"
#include "base/types.h"
#include "platform/grafix/grafix.h"

// Pictures larger than this on either side are refused: decoding one would need more memory
// than the phone gives a thumbnail.
inline constexpr UINT32 kThumbnailSourceMaxSide = 8192;
// Files larger than this are not read.
inline constexpr UINT32 kThumbnailSourceMaxFileBytes = 16u << 20;

// A picture record on the heap: the 20-byte `image` header, then imHeight rows of RGB565 pixels
// (imBytes = 2 x imWidth). Larger pictures are scaled down to fit within max_w x max_h by area
// averaging; smaller ones keep their size (the grid centres them in the cell). Transparent parts
// of PNG and GIF pictures are white. Null when the bytes are not a picture of the four formats,
// are damaged, or are larger than kThumbnailSourceMaxSide. `full_w` and `full_h`, when given,
// receive the picture's own size.
image* TS_DecodeThumbnail(const UINT8* bytes, UINT32 size, UINT32 max_w, UINT32 max_h,
                          UINT32* full_w = nullptr, UINT32* full_h = nullptr);

// The same for a file on the phone's drives; null also when the file cannot be read.
image* TS_MakeThumbnail(const t_char* path, UINT32 max_w, UINT32 max_h, UINT32* full_w = nullptr,
                        UINT32* full_h = nullptr);

// Decodes a WBMP picture (type 0) held in memory, scaled to fit within max_w x max_h keeping its
// aspect, into RGB565 pixels (`out` holds max_w x max_h; white and black). Reports the scaled
// and the full size; 0, or -1 when the bytes are no WBMP picture (or one over 4096 on a side).
INT32 TS_DecodeWBMP(const UINT8* source, UINT32 size, UINT16 max_w, UINT16 max_h, UINT16* out, UINT16* width,
                    UINT16* height, UINT16* full_width, UINT16* full_height);

// Frees a record made here (null is allowed).
void TS_FreeThumbnail(image* picture);

// ---- The album's and the image service's side of the asynchronous grid ----
// The album's start command; the grid recognises the embedded album by it.
extern AppCmd gAppCommand;

// The stand-in generator decodes through TS_MakeThumbnail; the image service's handler it is
// given goes unused.
class CImageHandler;

enum TGState { ETGNotActive = 0, ETGActive = 1, ETGDecoding = 2 };

// The background thumbnail maker of an asynchronous grid: every tick of "TGTimer" (10 ticks)
// makes the pictures of one item of the asked range, stores them in the item and tells the
// grid. With a command procedure the tick comes back through the owner's queue, otherwise it
// runs in the window system's timer container. Video clips keep their placeholder: the stand-in
// decodes no first frames.
class CThumbnailGenerator : public CAsyncTimer {
 public:
  CThumbnailGenerator(MThumbnailGeneratorObserver* aObserver, CImageHandler* aImageHandler,
                      MCommandProcA* aCmdProc);
  ~CThumbnailGenerator() override;

  void SetModel(CGridModel* aModel) { mModel = aModel; }
  void SetGridInfo(CGridInfo* aInfo) { mGridInfo = aInfo; }
  // aCount thumbnails from item aStart of aTotal, wrapping past the end in the strips.
  void SetIndex(UINT32 aStart, UINT32 aCount, UINT32 aTotal);
  void StartCreateThumbnail();
  void StopCreateThumbnail();
  void ResetThumbnailTimer();
  TGState State() const { return mState; }
  void FrameLoadComplete() {}
  BOOL FinishMakeThumbnail() const;
  // One item's pictures: what a tick does.
  void MakeNextThumbnail();

  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  void TimerEventHandler(UNSIGNED aSubCmd) override;

  TGState mState = ETGNotActive;
  // What it was last asked for, and how far it got.
  UINT32 mStart = 0, mCount = 0, mTotal = 0, mMade = 0;

 private:
  MThumbnailGeneratorObserver* mObserver;
  CGridModel* mModel = nullptr;
  CGridInfo* mGridInfo = nullptr;
  bool mTimerMade = false;
};
