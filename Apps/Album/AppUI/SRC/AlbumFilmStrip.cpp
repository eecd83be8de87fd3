// The film strip's preview panel.

#include "Apps/Album/AppUI/inc/AlbumFilmStrip.h"

#include <cstdio>
#include <cstring>

#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Common/inc/GFunctions.h"
#include "Apps/Common/inc/grid_drawer.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "image_index.h"

namespace {
constexpr UINT32 kPictureWidth = 160;
constexpr UINT32 kPictureHeight = 120;
constexpr size_t kPictureBytes = sizeof(image) + kPictureWidth * kPictureHeight * 2;
constexpr size_t kPathUnits = 512;
constexpr size_t kInfoUnits = 256;
constexpr INT32 kTransparent = 0xF81F;
constexpr INT32 kLabelX = 29;

std::u16string Ascii(const char* aText) { return std::u16string(aText, aText + std::strlen(aText)); }
}  // namespace

CAlbumFilmStrip::CAlbumFilmStrip(CControlGrafixWnd* aParentWnd, CImageHandler* aImageHandler)
    : mParentWnd(aParentWnd),
      mImageHandler(aImageHandler),
      mImagePath(new UNICHAR[kPathUnits]()),
      mSizeBuf(new UNICHAR[kInfoUnits]()) {}

CAlbumFilmStrip::~CAlbumFilmStrip() {
  delete[] reinterpret_cast<UINT8*>(mStripImage);
  if (mStripImageControl != nullptr && mParentWnd->mWindow != nullptr) {
    CTRL_Delete_Control(mStripImageControl, mParentWnd->mWindow);
  }
  DropLabel(mImageNameLabel);
  DropLabel(mImageInfoLabel);
  delete[] mImagePath;
  delete[] mSizeBuf;
  delete mFilmStripBG;
}

void CAlbumFilmStrip::DropLabel(CLabel*& aLabel) {
  if (aLabel == nullptr) return;
  if (aLabel->HasFocus()) aLabel->SetFocus(false);
  delete aLabel;
  aLabel = nullptr;
}

std::u16string CAlbumFilmStrip::InfoText(const AlbumDetail& aDetail, UINT8 aFileType) {
  char text[96];
  std::snprintf(text, sizeof text, "[%u", static_cast<unsigned>(aDetail.Size / 1024));
  std::u16string info = Ascii(text) + AlbumText(LSETTING_MEMORY_STATUS_KB) + u"] ";
  if (aFileType == EImageType) {
    std::snprintf(text, sizeof text, "%uX%u", static_cast<unsigned>(aDetail.ResolutionX),
                  static_cast<unsigned>(aDetail.ResolutionY));
    info += Ascii(text);
  } else if (aFileType == EVideoType) {
    const unsigned s = aDetail.Duration / 1000;
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", s / 3600, (s % 3600) / 60, (s % 3600) % 60);
    info += Ascii(text);
  }
  return info;
}

void CAlbumFilmStrip::ShowFilmStrip(const UNICHAR* aPath, UINT8 aFileType) {
  if (aPath == nullptr || aPath[0] == 0) return;
  size_t n = 0;
  for (; n + 1 < kPathUnits && aPath[n] != 0; ++n) mImagePath[n] = aPath[n];
  mImagePath[n] = 0;
  mFileType = aFileType;
  if (mStripImage == nullptr) mStripImage = reinterpret_cast<image*>(new UINT8[kPictureBytes]());
  auto copyPicture = [this](UINT32 aIndex) {
    const image* picture = GridBmpImage(aIndex);
    if (picture != nullptr) std::memcpy(mStripImage, picture, kPictureBytes);
  };
  if (aFileType == EImageType) {
    DBG_LINE(KGRAFIX, "[CAlbumFilmStrip] ShowFilmStrip >> EImageType");
    if (mImageHandler == nullptr) {
      DBG_LINE(KGRAFIX, "[CAlbumFilmStrip] ShowFilmStrip >> mImageHandler no existed...");
    } else if (!mImageHandler->Decode(mImagePath, mStripImage, kPictureWidth, kPictureHeight, 1, false)) {
      copyPicture(BMP_IMG_ALBUM_ALBUM_BROKEN04_160X120);
    }
  } else if (aFileType == EVideoType) {
    DBG_LINE(KGRAFIX, "[CAlbumFilmStrip] ShowFilmStrip >> EVideoType");
    copyPicture(BMP_IMG_ALBUM_TH_160_120);
  } else {
    DBG_LINE(KGRAFIX, "[CAlbumFilmStrip] ShowFilmStrip >> ENotSuppotType");
    copyPicture(BMP_IMG_ALBUM_ALBUM_BROKEN04_160X120);
  }
  if (mParentWnd->mWindow == nullptr) return;
  mParentWnd->SaveScrPort();
  if (mFilmStripBG == nullptr) {
    mFilmStripBG = new CPictureBoxBase(mParentWnd);
    mFilmStripBG->SetAndPrepare(BMP_IMG_ALBUM_ALBUM_DUAL_SEL_BG2, KFilmStripXMin, KFilmStripYMin, 209, 180,
                                static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  }
  mFilmStripBG->ShowControl();
  PrepareImageControl();
  ShowText();
  CTRL_Paint_Controls(mParentWnd->mWindow);
  const rect area{KFilmStripXMin, KFilmStripYMin, KFilmStripXMax, KFilmStripYMax};
  mParentWnd->ShowWindow(&area);
  mParentWnd->RestoreScrPort();
  mShown = true;
}

void CAlbumFilmStrip::PrepareImageControl() {
  TK_WINDOW window = mParentWnd->mWindow;
  if (mStripImageControl != nullptr) CTRL_Delete_Control(mStripImageControl, window);
  if (mStripImageControlID == 0) mStripImageControlID = mParentWnd->GetCTLID(TRUE);
  const INT32 id = static_cast<INT32>(mStripImageControlID);
  mStripImageControl = TK_Create_Control(window, PICTURE_BOX, u"", 29, 76, KFilmStripWidth, KFilmStripHeight,
                                         nullptr, 0, id);
  theCtrlSetUp.removeAttrib = 0x8000;
  theCtrlSetUp.addAttrib = 0x4000;
  TK_Control_Setup(window, id);
  TK_Prep_Control(window, u"", 0, mStripImage, nullptr, id);
  if (mStripImageControl != nullptr) mStripImageControl->cAttrib &= ~HIDEATTR;
}

CLabel* CAlbumFilmStrip::NewLabel(const UNICHAR* aText, INT32 aY, INT32 aHeight, fontRcd* aFont, INT32 aFore) {
  auto* label = new CLabel(mParentWnd);
  label->CreateLabel(aText, CRect(kLabelX, aY, KFilmStripWidth, aHeight), aFore, kTransparent, aFore, kTransparent,
                     TRUE);
  label->SetAttrib(aFont, 0, -1);
  label->SetContext(aText);
  label->SetTextOffset(0, 0);
  if (label->HasFocus()) label->SetFocus(false);
  label->SetFocus(true);
  label->ShowControl();
  return label;
}

void CAlbumFilmStrip::ShowText() {
  mNameBuf = GetFileName(reinterpret_cast<const char16_t*>(mImagePath));
  DropLabel(mImageNameLabel);
  mImageNameLabel = NewLabel(reinterpret_cast<const UNICHAR*>(mNameBuf.c_str()), 197, 20, SS_18d, 0xEFEB);
  AlbumDetail detail{};
  auto* model = new CAlbumModel(EAppNoCmd);
  model->GetFileDetail(reinterpret_cast<const char16_t*>(mImagePath), &detail);
  delete model;
  std::fill(mSizeBuf, mSizeBuf + kInfoUnits, 0);
  const std::u16string info = InfoText(detail, mFileType);
  for (size_t i = 0; i < info.size() && i + 1 < kInfoUnits; ++i) mSizeBuf[i] = info[i];
  DropLabel(mImageInfoLabel);
  mImageInfoLabel = NewLabel(mSizeBuf, 216, 16, SS_16d, 0xFFFF);
}

void CAlbumFilmStrip::HideFilmStrip() {
  if (mFilmStripBG != nullptr) mFilmStripBG->HideControl();
  if (mStripImageControl != nullptr) mStripImageControl->cAttrib |= HIDEATTR;
  for (CLabel* label : {mImageNameLabel, mImageInfoLabel}) {
    if (label == nullptr) continue;
    if (label->HasFocus()) label->SetFocus(false);
    label->HideControl();
  }
  mShown = false;
}

void CAlbumFilmStrip::UnHideFilmStrip() {
  if (mFilmStripBG != nullptr) mFilmStripBG->ShowControl();
  if (mStripImageControl != nullptr) mStripImageControl->cAttrib &= ~HIDEATTR;
  for (CLabel* label : {mImageNameLabel, mImageInfoLabel}) {
    if (label == nullptr) continue;
    label->SetFocus(true);
    label->ShowControl();
  }
  mShown = true;
}
