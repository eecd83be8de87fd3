// The post view's rotation: the picture on screen turns in quarter steps (sweeps on the right
// strip, the right corner keys, the option "Rotate") through the image service's rotation, and
// the centre key stores the turned picture over its file.

#include <cstring>

#include "VOZarod/ImageService/Image_Interface.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/src/CameraPostShared.h"
#include "Apps/Common/inc/ControlFiles.h"
#include "QNV5/API/qnv5.h"
#include "base/DBGUTL/debug.h"
#include "base/base/memory_map.h"
#include "base/base/superpage.h"

namespace {

using camera_post::Copy;
using camera_post::DeleteControl;
using camera_post::Narrow;
using camera_post::Text;

constexpr INT32 kScreenW = 320, kScreenH = 240;
constexpr UINT32 kBackdrop = 0x0020;
constexpr INT16 kTurnForward = 6, kTurnBack = 8;

// The turned copy's area of an angle (90, 180, 270, or 360 for the upright picture re-encoded).
UINT32 RgbOutput(UINT16 aAngle) { return CAMERA_ROTATE_RGB_ADDR(aAngle / 90 - 1); }

}  // namespace

void CCameraPostExpWnd::SweepProc(INT16 aDirection) {
  if (aDirection != kTurnForward && aDirection != kTurnBack) return;
  if (!mRotateEnable) return;
  SoundOnMoveFocus();
  if (aDirection == kTurnForward) {
    if (mRotateAngle == 360) return;
    mRotateToggle = TRUE;
    mRotateAngle = static_cast<UINT16>(mRotateAngle + 90);
    DrawRotatePic(mRotateAngle);
    return;
  }
  if (mRotateAngle == 0) return;
  mRotateToggle = TRUE;
  mRotateAngle = static_cast<UINT16>(mRotateAngle - 90);
  if (mRotateAngle == 0) {
    // Back from a quarter turn: the upright picture, re-encoded as a turn of 360.
    DrawRotatePic(360);
    mRotateAngle = 0;
  } else {
    DrawRotatePic(mRotateAngle);
  }
}

void CCameraPostExpWnd::DrawRotatePic(UINT16 aAngle) {
  SaveScrPort();
  DeleteRotateImg();
  if (mRotateBG == nullptr) {
    mRotateBG = TK_Create_Control(mWindow, LTEXT, nullptr, 0, 0, kScreenW, kScreenH, nullptr, inContent,
                                  static_cast<INT32>(GetCTLID(TRUE)));
    if (mRotateBG != nullptr) {
      mRotateBG->data = const_cast<char16_t*>(u"");
      mRotateBG->cBack = static_cast<INT32>(kBackdrop);
    }
  }
  RotateImg(aAngle);
  if (!mRotateMode) ShowViewIcons();
  // A picture of a series is stored under its own name, which the view takes from here on.
  const std::u16string name = mShutMode == GMULTISHOT ? tempGridItem : std::u16string(gwImageName);
  ShowFilename(reinterpret_cast<const UNICHAR*>(name.c_str()));
  RestoreScrPort();
}

BOOL CCameraPostExpWnd::RotateImg(UINT16 aAngle) {
  const UINT32 rgb = RgbOutput(aAngle);
  // A picture of a series turns from its own 320 x 240 frame, a mosaic from its composed
  // frame, any other picture from the capture.
  const bool series = mShutMode == GMULTISHOT, mosaic = mShutMode == GMOSAICSHOT;
  UINT8* source = TheSuperPage.Camera.CaptureYUVAddr;
  if (series) source = U32_TO_PTR(UINT8*, CI_Multishot_YUVAddr(static_cast<UINT8>(mSelectedIndex)));
  if (mosaic) source = U32_TO_PTR(UINT8*, get_ImgMosaicYUVBuff_adrs(static_cast<UINT8>(mMosaicLastIndex - 1)));
  const UINT16 w = series || mosaic ? kScreenW : static_cast<UINT16>(TheSuperPage.Camera.CaptureYUVWidth);
  const UINT16 h = series || mosaic ? kScreenH : static_cast<UINT16>(TheSuperPage.Camera.CaptureYUVHeight);
  UINT16 rw = 0, rh = 0, jw = 0, jh = 0;
  JPGAddr = IMG_ROTATE_JPEG_ADDR;
  jpegSize = 0;
  CI_ImageRotate(source, U32_TO_PTR(UINT8*, IMG_ROTATE_TMP_ADDR), U32_TO_PTR(UINT8*, rgb),
                 U32_TO_PTR(UINT8*, JPGAddr), &jpegSize, w, h, kScreenW, kScreenH, &rw, &rh, &jw, &jh, aAngle);
  mRotateJpegW = jw;
  mRotateJpegH = jh;
  if (jpegSize == 0 || rw == 0 || rh == 0) {
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] rotation %d failed", aAngle);
    return FALSE;
  }
  // The turned copy moves into the display's work area, where the shot's own copy was.
  mRotateImg = PostImageRecord();
  std::memcpy(reinterpret_cast<UINT8*>(mRotateImg) + sizeof(image), U32_TO_PTR(const UINT8*, rgb), size_t{rw} * rh * 2);
  mRotateImg->imWidth = rw;
  mRotateImg->imHeight = rh;
  mRotateImg->imAlign = 1;
  mRotateImg->imFlags = 0;
  mRotateImg->imBytes = rw * 2;
  mRotateImg->imBits = 16;
  mRotateImg->imPlanes = 1;
  DeleteControl(mWindow, mRotateImage);
  const INT32 id = static_cast<INT32>(GetCTLID(TRUE));
  mRotateImage = TK_Create_Control(mWindow, PICTURE_BOX, nullptr, (kScreenW - rw) / 2, (kScreenH - rh) / 2, rw, rh,
                                   nullptr, inContent, id);
  TK_Prep_Control(mWindow, nullptr, 0, mRotateImg, nullptr, id);
  theCtrlSetUp.removeAttrib = HASBORDER;
  TK_Control_Setup(mWindow, id);
  DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] rotated %d: %dx%d", aAngle, jw, jh);
  return TRUE;
}

// The turned picture goes to a file of its own first and only then takes the photo's name, so
// a write that fails leaves the photo as it was; the library row then follows the file's new
// size and resolution.
BOOL CCameraPostExpWnd::StoreRotatedImage() {
  const BOOL card = mCameraModel->GetCameraSettings()->DefaultStorage == 1;
  const std::u16string name = gwImageName;
  const std::u16string tempName = name + u".tmp";
  const std::u16string path = std::u16string(Folder()) + name;
  const std::u16string temp = std::u16string(Folder()) + tempName;
  qnv5_unlink(reinterpret_cast<const t_char*>(temp.c_str()));
  std::u16string writable = tempName;
  BOOL stored = jpegSize != 0 &&
                CI_WriteJPEG(reinterpret_cast<unsigned short*>(writable.data()), U32_TO_PTR(UCHAR*, JPGAddr), jpegSize,
                             card) == 0;
  if (stored) {
    qnv5_unlink(reinterpret_cast<const t_char*>(path.c_str()));
    stored = qnv5_rename(reinterpret_cast<const t_char*>(temp.c_str()), reinterpret_cast<const t_char*>(path.c_str())) == 0;
  } else {
    qnv5_unlink(reinterpret_cast<const t_char*>(temp.c_str()));
  }
  if (!stored) {
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] turned picture not stored: %s", Narrow(path).c_str());
    LaunchDialog(ECamDlgSavingFailed);
    return FALSE;
  }
  RefreshRowOfRotated(path);
  DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] stored turned %s (%ux%u)", Narrow(path).c_str(),
           static_cast<unsigned>(mRotateJpegW), static_cast<unsigned>(mRotateJpegH));
  mRotateToggle = FALSE;
  ShowViewIcons();
  PaintWindow();
  ShowWindow(nullptr);
  return TRUE;
}

void CCameraPostExpWnd::RefreshRowOfRotated(const std::u16string& aPath) {
  t_stat st{};
  if (qnv5_stat(reinterpret_cast<const t_char*>(aPath.c_str()), &st) != 0) st = {};
  _Image_t row;
  row.FileName = gwImageName;
  row.Location = Folder();
  Copy(row.Title, std::size(row.Title), Text(LNONE));
  Copy(row.Format, std::size(row.Format), u"JPG");
  row.FileSize = static_cast<int>(st.st_size);
  row.Xres = mRotateJpegW;
  row.Yres = mRotateJpegH;
  row.CreatedDate = st.st_ctime;
  row.ModifiedDate = st.st_mtime;
  const UINT16 rc = mAlbumDB->UpdateOrAddImageFile(&row);
  if (rc != 0) DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] row of the turned picture not updated: %d", rc);
}
