// The viewer's hints: which picture each mask bit stands for, where it goes, and in which
// order the bits are drawn (the rotated layout draws the keypad legend and never the zoom icon).

#include "Apps/Album/AppUI/inc/AlbumIndicator.h"

#include "Apps/Album/AppUI/inc/AlbumWnd.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/base/superpage.h"

namespace {

struct Hint {
  UINT32 bit;
  IMAGE_INDEX picture;
  INT16 x, y, w, h;
};

// One row per picture; a bit may own several rows.
const Hint kHints[] = {
    {0x1, BMP_IMG_ALBUM_ALBUM_ZOOM_IN, 150, 215, 23, 23},
    {0x2, BMP_IMG_ALBUM_ALBUM_ZOOM_OUT, 150, 215, 23, 23},
    {0x4, BMP_IMG_ALBUM_ALBUM_ARROW_L_01, 14, 13, 16, 13},
    {0x4, BMP_IMG_ALBUM_ALBUM_ARROW_R_01, 290, 13, 16, 13},
    {0x10, BMP_IMG_ALBUM_ALBUM_ROTATE, 293, 80, 24, 86},
    {0x20, BMP_IMG_ALBUM_ALBUM_SAVE, 152, 215, 21, 21},
    {0x40, BMP_IMG_E_BOOK_EBOOK_PAUSE, 152, 215, 20, 19},
    {0x80, BMP_IMG_E_BOOK_EBOOK_PLAY, 152, 215, 20, 19},
    {0x100, BMP_IMG_ALBUM_ALBUM_ARROW_LEFT_02, 27, 101, 9, 13},
    {0x200, BMP_IMG_ALBUM_ALBUM_ARROW_RIGHT_02, 284, 101, 9, 13},
    {0x400, BMP_IMG_ALBUM_ALBUM_ARROW_UP_02, 153, 38, 13, 9},
    {0x800, BMP_IMG_ALBUM_ALBUM_ARROW_DOWN_02, 153, 190, 13, 9},
    {0x1000, BMP_IMG_ALBUM_ALBUM_ARROW_RIGHT_01, 284, 101, 9, 13},
    {0x1000, BMP_IMG_ALBUM_ALBUM_ARROW_LEFT_01, 27, 101, 9, 13},
    {0x1000, BMP_IMG_ALBUM_ALBUM_ARROW_UP_01, 153, 38, 13, 9},
    {0x1000, BMP_IMG_ALBUM_ALBUM_ARROW_DOWN_01, 153, 190, 13, 9},
    {0x2000, BMP_IMG_ALBUM_ALBUM_CENTER_ARROW, 140, 219, 8, 13},
    {0x4000, BMP_IMG_ALBUM_ALBUM_ARROW_L_02, 14, 13, 16, 13},
    {0x8000, BMP_IMG_ALBUM_ALBUM_ARROW_R_02, 290, 13, 16, 13},
    {0x10000, BMP_IMG_CAMERA_ROTATE_NUM_02, 40, 22, 16, 18},
    {0x20000, BMP_IMG_CAMERA_ROTATE_NUM_03, 40, 4, 16, 18},
    {0x40000, BMP_IMG_CAMERA_ROTATE_NUM_01, 14, 218, 16, 18},
    {0x80000, BMP_IMG_CAMERA_ROTATE_BACK, 30, 218, 16, 18},
    {0x100000, BMP_IMG_CAMERA_ROTATE_DELETE, 274, 218, 16, 18},
    {0x200000, BMP_IMG_CAMERA_ROTATE_NUM_STAR, 290, 218, 16, 18},
    {0x400000, BMP_IMG_CAMERA_OPTION_POPUP_SCROLLUP, 56, 15, 9, 5},
    {0x800000, BMP_IMG_CAMERA_OPTION_POPUP_SCROLLDOWN, 56, 24, 9, 5},
};
constexpr int kHintRows = static_cast<int>(sizeof kHints / sizeof kHints[0]);

// The drawing order of the ordinary layout: the lit right arrow goes before the left one.
const UINT32 kNormalOrder[] = {0x1,   0x2,   0x4,   0x10,   0x20,   0x40,   0x80,  0x200,
                               0x100, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};

bool RotatedLayout() { return TheSuperPage.HallSensing == 1 && gAppCommand == EAppEmbeded; }

}  // namespace

CAlbumIndicator::CAlbumIndicator(CControlGrafixWnd* aParentWnd) : mParentWnd(aParentWnd) {
  static_assert(kHintRows <= kPictures);
}

CAlbumIndicator::~CAlbumIndicator() {
  for (CPictureBoxBase*& p : mPictures) {
    delete p;
    p = nullptr;
  }
}

void CAlbumIndicator::ShowPicture(int aSlot) {
  const Hint& h = kHints[aSlot];
  delete mPictures[aSlot];
  mPictures[aSlot] = new CPictureBoxBase(mParentWnd);
  if (mPictureIDs[aSlot] == 0) mPictureIDs[aSlot] = mParentWnd->GetCTLID(TRUE);
  mPictures[aSlot]->SetAndPrepare(h.picture, h.x, h.y, h.w, h.h, static_cast<INT32>(mPictureIDs[aSlot]));
  mPictures[aSlot]->ShowControl();
}

void CAlbumIndicator::ShowIndicator(UINT32 aIndicator) {
  auto show = [&](UINT32 aBit) {
    if ((aIndicator & aBit) == 0) return;
    // No browsing hint for an attachment: it has no neighbours.
    if (aBit == 0x4 && gAttachFile) return;
    for (int i = 0; i < kHintRows; ++i) {
      if (kHints[i].bit == aBit) ShowPicture(i);
    }
  };
  if (RotatedLayout()) {
    for (UINT32 bit = 0x10000; bit <= 0x800000; bit <<= 1) show(bit);
    for (UINT32 bit = 0x2; bit <= 0x8000; bit <<= 1) show(bit);
    return;
  }
  for (UINT32 bit : kNormalOrder) show(bit);
}

void CAlbumIndicator::HideIndicator(UINT32 aIndicator) {
  for (int i = 0; i < kHintRows; ++i) {
    if ((aIndicator & kHints[i].bit) != 0 && mPictures[i] != nullptr) mPictures[i]->HideControl();
  }
}

UINT32 CAlbumIndicator::ShownMask() const {
  UINT32 mask = 0;
  for (int i = 0; i < kHintRows; ++i) {
    if (mPictures[i] != nullptr && mPictures[i]->isControlDraw()) mask |= kHints[i].bit;
  }
  return mask;
}
