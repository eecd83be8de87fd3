// The animated GIF player: reading the file, counting and decoding its frames, the picture
// control on the viewer, and the timer that plays the frames in a loop.

#include "Apps/Album/AppUI/inc/AlbumAGIFDecode.h"

#include <algorithm>
#include <cstring>

#include "VOZarod/ImageService/Image_Interface.h"
#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "MsgRouter/src/DataCache/ipc_file_manager.h"
#include "QNV5/API/qnv5.h"
#include "base/DBGUTL/debug.h"
#include "drivers/power/power_manager.h"

namespace {

constexpr INT32 kScreenW = 320;
constexpr INT32 kScreenH = 240;
constexpr UINT32 kMaxGifBytes = 0x200000;
constexpr UNSIGNED kFirstExpiry = 100;

const t_char* T(const std::u16string& s) { return reinterpret_cast<const t_char*>(s.c_str()); }

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

bool FrameInProgress() {
  UNSIGNED got = 0;
  return NU_Retrieve_Events(&evGrafixDefaultEvent, EV_TMP_AP_LAUNCH, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS;
}

UINT8* Pixels(image* aImage) { return reinterpret_cast<UINT8*>(aImage + 1); }

}  // namespace

CAlbumAGIFDecode::CAlbumAGIFDecode(CControlGrafixWnd* aParentWnd)
    : CControlGrafixWnd(FALSE), CAsyncTimer(static_cast<CAsyncTimerContainer*>(nullptr)), mParentWnd(aParentWnd) {
  CreateTimer("AGIFTimer", kFirstExpiry, 0, NU_DISABLE_TIMER);
}

CAlbumAGIFDecode::~CAlbumAGIFDecode() {
  DBG_LINE(KGRAFIX, "[CAlbumAGIFDecode] >>>>>>>>>>>>>> ~CAlbumAGIFDecode!!! ");
  // No frame may be drawn into the control being deleted.
  mContinueDecoding = false;
  DeleteTimer();
  if (mImageControl != nullptr && mParentWnd != nullptr && mParentWnd->GetWindowHandle() != nullptr) {
    CTRL_Delete_Control(mImageControl, mParentWnd->GetWindowHandle());
  }
  mImageControl = nullptr;
  mImage = nullptr;
  Power(false);
}

// ---- Reading ----

bool CAlbumAGIFDecode::ReadAGIFFileData(const std::u16string& aPath, unsigned int& aLength) {
  aLength = 0;
  if (mIPCFileSize == 0) {
    const t_int32 fd = qnv5_open(T(aPath), O_RDONLY);
    const off_t size = fd >= 0 ? qnv5_lseek(fd, 0, SEEK_END) : -1;
    if (fd < 0 || size < 0 || size > static_cast<off_t>(kMaxGifBytes)) {
      DBG_LINE(KCOMMON, "[ReadAGIFFileData] ReadAGIFFileData ERROR : File size is big!![fileSize:%d]",
               static_cast<int>(size));
      if (fd >= 0) qnv5_close(fd);
      return false;
    }
    qnv5_lseek(fd, 0, SEEK_SET);
    const t_int32 n = size > 0 ? qnv5_read(fd, gRawImageData, static_cast<t_uint32>(size)) : 0;
    DBG_LINE(KCOMMON, "[ReadAGIFFileData] ReadAGIFFileData Image file read => [%d, %d]", static_cast<int>(n),
             static_cast<int>(size));
    qnv5_close(fd);
    // A short read would play what the last picture left in the area.
    if (n != static_cast<t_int32>(size) || n == 0) return false;
    aLength = static_cast<unsigned int>(size);
    return true;
  }
  if (mIPCFileSize > kMaxGifBytes) {
    DBG_LINE(KCOMMON, "[ReadAGIFFileData] ReadAGIFFileData ERROR : File size is big!![fileSize:%d]",
             static_cast<int>(mIPCFileSize));
    return false;
  }
  IPCFileManager* files = IPCFileManager::Instance();
  const INT32 handle = files->openFile(T(aPath), mIPCFileSize, FULL_READ);
  if (handle < 0) {
    DBG_LINE(KCOMMON, "[CAlbumAGIFDecode] ReadAGIFFileData IPC file open error!!! ");
    return false;
  }
  DBG_LINE(KCOMMON, "[CAlbumAGIFDecode] ReadAGIFFileData IPC file open ok!!!");
  files->seekFile(handle, 0, SEEK_SET);
  const INT32 n = files->readFile(handle, gRawImageData, mIPCFileSize);
  DBG_LINE(KCOMMON, "[CAlbumAGIFDecode] IPC file read => [%d, %d]", static_cast<int>(n),
           static_cast<int>(mIPCFileSize));
  files->closeFile(handle);
  if (n != static_cast<INT32>(mIPCFileSize)) return false;
  aLength = mIPCFileSize;
  return true;
}

UINT16 CAlbumAGIFDecode::ChackAGIFFormat(const std::u16string& aPath) {
  unsigned int length = 0;
  if (!ReadAGIFFileData(aPath, length)) {
    DBG_LINE(KCOMMON, "[CAlbumAGIFDecode] ChackAGIFFormat === Read AGIF fail... ===");
    return 0;
  }
  DBG_LINE(KCOMMON, "[CAlbumAGIFDecode] ChackAGIFFormat === Read AGIF OK ===");
  TAGIFHeader header{};
  const UINT16 frames = CI_AGifHeaderAnalysis(gRawImageData, length, &header);
  mFileLength = length;
  mGifWidth = header.m_nWidth;
  mGifHeight = header.m_nHeight;
  return frames;
}

// ---- Frames ----

UINT8 CAlbumAGIFDecode::Decode() {
  const PIC_IMG_ERR rc =
      CI_DecodeAGIF(mCurrentFrameNum, gRawImageData, gDecodedYUVData, gDecodeTmpData, gDecodeRisizedRGBData,
                    mFileLength, static_cast<UINT16>(mNeedBMPWidth), static_cast<UINT16>(mNeedBMPHeight),
                    &resizeWidth, &resizeHeight, &delayTime, mRatio);
  // The frame is fitted into the asked size; one that is not would not fit the picture area.
  const bool fits = UINT32{resizeWidth} <= mNeedBMPWidth && UINT32{resizeHeight} <= mNeedBMPHeight;
  if (rc != UIIMG_OK || !fits || mImage == nullptr) {
    if (mImage != nullptr) {
      std::memset(Pixels(mImage), 0,
                  std::min<size_t>(size_t{mNeedBMPWidth} * mNeedBMPHeight * 2, kViewerImageBytes - sizeof(image)));
    }
    return 3;
  }
  if (UINT32{resizeWidth} * resizeHeight > mNeedBMPWidth * mNeedBMPHeight) ReallocateMemory(resizeWidth, resizeHeight);
  std::memcpy(Pixels(mImage), gDecodeRisizedRGBData, size_t{resizeWidth} * resizeHeight * 2);
  mImage->imWidth = static_cast<INT16>(resizeWidth);
  mImage->imHeight = static_cast<INT16>(resizeHeight);
  mImage->imAlign = 1;
  mImage->imFlags = 0;
  mImage->imBytes = static_cast<INT32>(resizeWidth) * 2;
  mImage->imBits = 16;
  mImage->imPlanes = 1;
  return 0;
}

// The frames live in the viewer's picture area; only what it holds for the viewer is cleared.
void CAlbumAGIFDecode::ReallocateMemory(UINT32 aWidth, UINT32 aHeight) {
  mImage = ViewerPictureRecord(mImage, aWidth, aHeight);
}

UINT16 CAlbumAGIFDecode::OpenAGIFDecode(const std::u16string& aImagePath, UINT32 aNeedBMPWidth,
                                        UINT32 aNeedBMPHeight, image* aFirstFrameImage, UINT32 aIPCFileSize) {
  DBG_LINE(KCOMMON, "[CAlbumAGIFDecode] OpenAGIFDecode  >> path = %s==", Narrow(aImagePath).c_str());
  mIPCFileSize = aIPCFileSize;
  mFrameTotalNum = ChackAGIFFormat(aImagePath);
  if (mFrameTotalNum <= 1) return mFrameTotalNum;
  // The frames are drawn into the viewer's area: never more than it holds.
  if (aNeedBMPWidth == 0 || aNeedBMPHeight == 0 ||
      UINT64{aNeedBMPWidth} * aNeedBMPHeight * 2 + sizeof(image) > kViewerImageBytes) {
    return 0;
  }
  mNeedBMPWidth = aNeedBMPWidth;
  mNeedBMPHeight = aNeedBMPHeight;
  mCurrentFrameNum = 1;
  mRatio = 1;
  ReallocateMemory(aNeedBMPWidth, aNeedBMPHeight);
  Power(true);
  if (Decode() != 0) {
    DBG_LINE(KCOMMON, "[CAlbumAGIFDecode] OpenAGIFDecode  >> AGIF Decoding fail...");
    Power(false);
    return 0;
  }
  DBG_LINE(KCOMMON, "[CAlbumAGIFDecode] OpenAGIFDecode  >> AGIF Decoding successl.. start AGIF....");
  mContinueDecoding = true;
  if (aFirstFrameImage != nullptr && aFirstFrameImage != mImage) {
    std::memcpy(aFirstFrameImage, mImage, sizeof(image) + size_t{resizeWidth} * resizeHeight * 2);
  }
  mCurrentFrameNum = 2;
  PrepareImage();
  ResetAGIFDecodeTimer(kFrameTicks);
  StartAGIFDecodeTimer();
  return mFrameTotalNum;
}

// ---- Drawing ----

void CAlbumAGIFDecode::PrepareImage() {
  if (mImage == nullptr || mParentWnd == nullptr) return;
  TK_WINDOW wnd = mParentWnd->GetWindowHandle();
  if (wnd == nullptr) return;
  if (mImageControl != nullptr) CTRL_Delete_Control(mImageControl, wnd);
  mImageControl = nullptr;
  if (mImageControlID == 0) mImageControlID = mParentWnd->GetCTLID(TRUE);
  const INT32 w = mImage->imWidth, h = mImage->imHeight;
  const INT32 id = static_cast<INT32>(mImageControlID);
  mImageControl = TK_Create_Control(wnd, PICTURE_BOX, nullptr, (kScreenW - w) >> 1, (kScreenH - h) >> 1, w, h,
                                    nullptr, inContent, id);
  TK_Prep_Control(wnd, nullptr, 0, mImage, nullptr, id);
  theCtrlSetUp.removeAttrib = HASBORDER;
  TK_Control_Setup(wnd, id);
}

void CAlbumAGIFDecode::DrawAGIFImage() {
  if (mParentWnd == nullptr || mParentWnd->GetWindowHandle() == nullptr) return;
  mParentWnd->SaveScrPort();
  CTRL_Paint_Controls(mParentWnd->GetWindowHandle());
  mParentWnd->ShowWindow(nullptr);
  mParentWnd->RestoreScrPort();
}

// ---- Playing ----

// The decoder's power mode follows the playing; it is switched only when it changes.
void CAlbumAGIFDecode::Power(bool aOn) {
  if (mPowerOn == aOn) return;
  mPowerOn = aOn;
  PowersetPowerModeState(POWER_GIF_Dec, aOn ? 1 : 0);
}

void CAlbumAGIFDecode::StartAGIFDecodeTimer() { CAsyncTimer::StartTimer(); }

void CAlbumAGIFDecode::ResetAGIFDecodeTimer(UNSIGNED aFirstExpiry) {
  CAsyncTimer::ResetTimer(aFirstExpiry == 0 ? 1 : aFirstExpiry, 0, NU_DISABLE_TIMER);
}

void CAlbumAGIFDecode::TimerExpirationRoutineA(UNSIGNED) {
  if (!mContinueDecoding) return;
  NU_Set_Events(&evGrafixDefaultEvent, EV_TMP_AP_LAUNCH, NU_OR);
  if (mCurrentFrameNum > mFrameTotalNum) mCurrentFrameNum = 1;
  const bool ok = Decode() == 0;
  if (ok) DrawAGIFImage();
  ++mCurrentFrameNum;
  ResetAGIFDecodeTimer(kFrameTicks);
  if (ok && mContinueDecoding) {
    StartAGIFDecodeTimer();
  } else {
    mContinueDecoding = false;
  }
  NU_Set_Events(&evGrafixDefaultEvent, ~EV_TMP_AP_LAUNCH, NU_AND);
}

void CAlbumAGIFDecode::CloseAGIFDecode() {
  mContinueDecoding = false;
  DBG_LINE(KCOMMON, "[CAlbumAGIFDecode] start CloseAGIFDecode ~~~~~~.");
  while (FrameInProgress()) NU_Sleep(kFrameTicks);
  DBG_LINE(KGRAFIX, "[CAlbumAGIFDecode] WaitExit  EV_TMP_AP_LAUNCH");
  DBG_LINE(KGRAFIX, "[CAlbumAGIFDecode] end CloseAGIFDecode ~~~~~~.");
}

void CAlbumAGIFDecode::PauseAGIFDecodeByOpenOptionWnd() {
  ResetAGIFDecodeTimer(delayTime);
  CloseAGIFDecode();
  Power(false);
}

void CAlbumAGIFDecode::ResumeAGIFDecodeByCloseOptionWnd() {
  mCurrentFrameNum = 1;
  mContinueDecoding = true;
  Power(true);
  StartAGIFDecodeTimer();
}
