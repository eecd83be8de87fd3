// The detail window's left column in the picture styles: the file's thumbnail (or a document's
// icon, or the camera's broken picture) and the Bluetooth and lock icons under it.

#include <algorithm>
#include <cstring>
#include <vector>

#include "VOZarod/ImageService/ImageHandler.h"
#include "Apps/Common/inc/DetailWnd.h"
#include "base/GLib/bmp_holder.h"

namespace {
constexpr INT32 kThumbX = 12;
constexpr INT32 kThumbY = 72;
constexpr INT32 kIconY = 143;
constexpr INT32 kBTIconX = 14;
constexpr INT32 kLockIconX = 35;
constexpr INT32 kIconWidth = 21;
constexpr INT32 kIconHeight = 17;
constexpr INT32 kDocumentIconSize = 65;
constexpr size_t kBrokenPixelBytes = 8320;
}  // namespace

IMAGE_INDEX DetailDocumentIcon(const UNICHAR* aFormat, size_t aUnits) {
  char format[11] = {};
  for (size_t i = 0; i < 10 && i < aUnits && aFormat[i] != 0; ++i) {
    char c = static_cast<char>(aFormat[i] & 0xFF);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    format[i] = c;
  }
  static const struct {
    const char* format;
    IMAGE_INDEX icon;
  } kIcons[] = {
      {"XLS", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_EXCEL},
      {"HTML", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_HTML},
      {"HTM", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_HTML},
      {"PDF", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_PDF},
      {"PPT", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_PPT},
      {"DOC", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_WORD},
      {"MHTML", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_MHTML},
      {"MHT", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_MHTML},
      {"TXT", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_TXT},
  };
  for (const auto& i : kIcons) {
    if (std::strcmp(format, i.format) == 0) return i.icon;
  }
  return BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN;
}

IMAGE_INDEX CDetailWnd::GetThumbNailImageIndex() const {
  if (mTagDetail == nullptr) return BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN;
  return DetailDocumentIcon(mTagDetail->Format, std::size(mTagDetail->Format));
}

void CDetailWnd::PlaceIcon(CPictureBoxBase*& aBox, IMAGE_INDEX aImage, INT32 aX) {
  if (aBox == nullptr) aBox = new CPictureBoxBase(this);
  aBox->SetAndPrepare(aImage, aX, kIconY, kIconWidth, kIconHeight, static_cast<INT32>(GetCTLID(TRUE)));
  aBox->ShowControl();
  aBox->DrawControl();
}

void CDetailWnd::CheckEtcInfo() {
  delete mKeyLockPicBox;
  mKeyLockPicBox = nullptr;
  delete mBTPicBox;
  mBTPicBox = nullptr;
  if (mTagDetail == nullptr) return;
  if (DetailBTVisible(*mTagDetail)) {
    PlaceIcon(mBTPicBox, BMP_IMG_SYSTEM_INDICATOR_01_PLAYER_INDICATOR_INDI_BLUETOOTH_1, kBTIconX);
  }
  if (mTagDetail->Locked == 1) PlaceIcon(mKeyLockPicBox, BMP_IMG_DRM_04_2ND_KEYLOCK, kLockIconX);
}

void CDetailWnd::DeleteThumbnailControl() {
  if (mThumbnailCtrl == nullptr) return;
  if (mWindow != nullptr) CTRL_Delete_Control(mThumbnailCtrl, mWindow);
  mThumbnailCtrl = nullptr;
}

void CDetailWnd::FreeThumbnail() {
  delete[] reinterpret_cast<UINT8*>(mThumbnailImage);
  mThumbnailImage = nullptr;
}

void CDetailWnd::CentreThumbnail(INT32 aWidth, INT32 aHeight) {
  const INT32 w = std::min(mThumbnailImage->imWidth, aWidth), h = std::min(mThumbnailImage->imHeight, aHeight);
  if (w <= 0 || h <= 0) return;
  auto* pixels = reinterpret_cast<UINT16*>(mThumbnailImage + 1);
  const std::vector<UINT16> picture(pixels, pixels + size_t(mThumbnailImage->imWidth) * h);
  const INT32 stride = mThumbnailImage->imWidth;
  std::fill(pixels, pixels + size_t(aWidth) * aHeight, UINT16{0});
  const INT32 x0 = (aWidth - w + 1) / 2, y0 = (aHeight - h + 1) / 2;
  for (INT32 y = 0; y < h; ++y) {
    std::copy_n(picture.data() + size_t(y) * stride, w, pixels + size_t(y0 + y) * aWidth + x0);
  }
  mThumbnailImage->imWidth = aWidth;
  mThumbnailImage->imHeight = aHeight;
  mThumbnailImage->imBytes = aWidth * 2;
}

void CDetailWnd::MakeThumbnailImage() {
  if (!needImageDecode || mTagDetail == nullptr) return;
  SaveScrPort();
  // The control shows the record: it goes with it, so that a failed decode below never leaves
  // a control on a freed picture.
  DeleteThumbnailControl();
  FreeThumbnail();
  mThumbnailImage = reinterpret_cast<image*>(new UINT8[kDetailThumbBytes]());
  if (mImageHandler == nullptr) mImageHandler = new CImageHandler;
  const t_char* path = reinterpret_cast<const t_char*>(mTagDetail->FilePath.c_str());
  // Fitted with its proportions kept, then centred on black in the square the stretched
  // picture took (the service makes the width even).
  const bool decoded =
      mTagDetail->IsCPFile
          ? mImageHandler->DecodeIPCFile(path, mThumbnailImage, kDetailThumbWidth, kDetailThumbHeight, 1,
                                         mTagDetail->FileSize)
          : mImageHandler->Decode(path, mThumbnailImage, kDetailThumbWidth, kDetailThumbHeight, 1, false);
  if (decoded) CentreThumbnail(kDetailThumbWidth & ~1, kDetailThumbHeight);
  if (decoded) {
    if (mNoImagePicBox != nullptr) mNoImagePicBox->HideControl();
    PrepareImage();
  } else if (mDetailWndStyle == EDetailWndDocumentStyle) {
    if (mNoImagePicBox == nullptr || !mNoImagePicBox->RedrawControl(GetThumbNailImageIndex(), TRUE)) {
      if (mNoImagePicBox == nullptr) mNoImagePicBox = new CPictureBoxBase(this);
      mNoImagePicBox->SetAndPrepare(GetThumbNailImageIndex(), kThumbX, kThumbY, kDocumentIconSize,
                                    kDocumentIconSize, static_cast<INT32>(GetCTLID(TRUE)));
    }
    mNoImagePicBox->ShowControl();
    mNoImagePicBox->DrawControl();
  } else if (mDetailWndStyle == EDetailWndCameraStyle) {
    image* broken = nullptr;
    palData* palette = nullptr;
    std::memset(mThumbnailImage, 0, kDetailThumbBytes);
    if (GetBmpImage(BMP_IMG_ALBUM_ALBUM_BROKEN01_65X64, &broken, &palette) && broken != nullptr) {
      mThumbnailImage->imWidth = broken->imWidth;
      mThumbnailImage->imHeight = broken->imHeight;
      mThumbnailImage->imAlign = broken->imAlign;
      mThumbnailImage->imFlags = broken->imFlags;
      mThumbnailImage->pad = broken->pad;
      mThumbnailImage->imBytes = broken->imBytes;
      mThumbnailImage->imBits = broken->imBits;
      mThumbnailImage->imPlanes = broken->imPlanes;
      std::memcpy(reinterpret_cast<UINT8*>(mThumbnailImage) + sizeof(image),
                  reinterpret_cast<const UINT8*>(broken) + sizeof(image), kBrokenPixelBytes);
      PrepareImage();
    }
  }
  RestoreScrPort();
}

void CDetailWnd::PrepareImage() {
  DeleteThumbnailControl();
  if (mWindow == nullptr || mThumbnailImage == nullptr) return;
  if (mThumbnailCtrlID == 0) mThumbnailCtrlID = GetCTLID(TRUE);
  const INT32 id = static_cast<INT32>(mThumbnailCtrlID);
  mThumbnailCtrl = TK_Create_Control(mWindow, PICTURE_BOX, u"", kThumbX, kThumbY, mThumbnailImage->imWidth,
                                     mThumbnailImage->imHeight, nullptr, 0, id);
  theCtrlSetUp.removeAttrib = HASBORDER;
  TK_Control_Setup(mWindow, id);
  TK_Prep_Control(mWindow, u"", 0, mThumbnailImage, nullptr, id);
  CTRL_Paint_Controls(mWindow);
}
