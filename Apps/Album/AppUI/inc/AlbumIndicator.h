// The hints drawn over the album viewer's picture (and the camera's zoomed review): small
// resource pictures switched on and off by a 24-bit mask, one bit per hint or group of hints.

#pragma once

#include "Apps/Common/inc/picture_box.h"
#include "base/types.h"

class CControlGrafixWnd;

class CAlbumIndicator {
 public:
  // Bits 0x10000 to 0x800000: the legend of the modem side's keypad in the rotated layout.
  static constexpr UINT32 kKeypadLegend = 0xFF0000;
  static constexpr UINT32 kAllBits = 0xFFFFFF;

  explicit CAlbumIndicator(CControlGrafixWnd* aParentWnd);
  virtual ~CAlbumIndicator();
  CAlbumIndicator(const CAlbumIndicator&) = delete;
  CAlbumIndicator& operator=(const CAlbumIndicator&) = delete;

  // Shows the pictures of the bits, each re-made on top of the window.
  void ShowIndicator(UINT32 aIndicator);
  // Hides the pictures of the bits that exist; nothing is deleted.
  void HideIndicator(UINT32 aIndicator);
  void HideAllIndicator() { HideIndicator(kAllBits); }
  // The bits whose pictures are shown now.
  UINT32 ShownMask() const;

 private:
  static constexpr int kPictures = 31;
  void ShowPicture(int aSlot);

  CControlGrafixWnd* mParentWnd;
  CPictureBoxBase* mPictures[kPictures] = {};
  UINT32 mPictureIDs[kPictures] = {};
};
