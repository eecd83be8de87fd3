// The animated GIF player of the album's viewer. It holds the whole GIF in the image service's
// raw-file area, decodes frame 1 into the viewer's picture area and puts a picture control on
// the viewer; then, from a one-shot timer of the main timer container, it decodes and draws the
// next frame again and again, wrapping to frame 1 after the last. A frame that does not decode
// is cleared to black and ends the playing. While it plays, the image service's areas belong to
// the timer's task.

#pragma once

#include <string>

#include "VOZarod/ImageService/ImageHandler.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"

class CAlbumAGIFDecode : public CControlGrafixWnd, public CAsyncTimer {
 public:
  // Ticks from the end of one frame to the start of the next.
  static constexpr UNSIGNED kFrameTicks = 10;
  // The size the viewer fits the frames into.
  static constexpr UINT32 kViewerFrameWidth = 224;
  static constexpr UINT32 kViewerFrameHeight = 176;

  explicit CAlbumAGIFDecode(CControlGrafixWnd* aParentWnd);
  ~CAlbumAGIFDecode() override;
  CAlbumAGIFDecode(const CAlbumAGIFDecode&) = delete;
  CAlbumAGIFDecode& operator=(const CAlbumAGIFDecode&) = delete;

  // The frame count (0 when the file cannot be read or frame 1 does not decode). With two or
  // more frames, frame 1 is in aFirstFrameImage and the playing has started. aIPCFileSize is 0
  // for a file of the drives, else the size of the modem-side file.
  UINT16 OpenAGIFDecode(const std::u16string& aImagePath, UINT32 aNeedBMPWidth, UINT32 aNeedBMPHeight,
                        image* aFirstFrameImage, UINT32 aIPCFileSize);
  void PauseAGIFDecodeByOpenOptionWnd();
  void ResumeAGIFDecodeByCloseOptionWnd();
  // Stops the playing; returns only once no frame is being decoded.
  void CloseAGIFDecode();
  void GetAGIF_Height_Width(UINT16& aWidth, UINT16& aHeight) const {
    aWidth = mGifWidth;
    aHeight = mGifHeight;
  }
  bool IsPlaying() const { return mContinueDecoding; }
  // The picture control of the frame record, centred on the screen, on the parent window.
  void PrepareImage();
  void TimerExpirationRoutineA(UNSIGNED aID) override;

  CControlGrafixWnd* mParentWnd = nullptr;
  image* mImage = nullptr;
  unsigned int mFileLength = 0;
  UINT16 mFrameTotalNum = 0;
  UINT32 mNeedBMPWidth = 0;
  UINT32 mNeedBMPHeight = 0;
  UINT16 mCurrentFrameNum = 1;
  UINT16 resizeWidth = 0;
  UINT16 resizeHeight = 0;
  UINT16 delayTime = 0;
  UINT8 mRatio = 1;
  UINT32 mIPCFileSize = 0;
  volatile bool mContinueDecoding = false;
  CTRL* mImageControl = nullptr;
  UINT32 mImageControlID = 0;
  UINT16 mGifHeight = 0;
  UINT16 mGifWidth = 0;
  bool mPowerOn = false;

 private:
  bool ReadAGIFFileData(const std::u16string& aPath, unsigned int& aLength);
  UINT16 ChackAGIFFormat(const std::u16string& aPath);
  // 0 when the frame is in mImage; 3 when it did not decode (the frame area is then black).
  UINT8 Decode();
  void ReallocateMemory(UINT32 aWidth, UINT32 aHeight);
  void DrawAGIFImage();
  void Power(bool aOn);
  void StartAGIFDecodeTimer();
  void ResetAGIFDecodeTimer(UNSIGNED aFirstExpiry);
};
