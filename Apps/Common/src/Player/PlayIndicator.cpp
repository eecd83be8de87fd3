// The two song lines. The title never keeps the focus, so it never scrolls; an artist text
// beginning with "_EMPTY_" is the library's mark for a song without one and is drawn in the
// larger face.

#include "Apps/Common/inc/PlayIndicator.h"

#include "Apps/Common/inc/PMPDefs.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"

namespace {
constexpr INT32 kBack = 0xF81F;  // the window's see-through colour
constexpr INT32 kTitleFore = 0xEF1C;
constexpr INT32 kArtistFore = 0xC455;
const CRect kTitleRect{20, 129, 280, 20};
const CRect kArtistRect{20, 109, 280, 20};
constexpr char16_t kEmptyMark[] = u"_EMPTY_";
}  // namespace

CPlayIndicator::~CPlayIndicator() {
  if (mTitleLabel != nullptr) {
    if (mTitleLabel->HasFocus()) mTitleLabel->SetFocus(false);
    delete mTitleLabel;
    mTitleLabel = nullptr;
  }
  delete mArtistLabel;
  mArtistLabel = nullptr;
}

void CPlayIndicator::InitPlayIndicator() {
  const UNICHAR empty[1] = {0};
  mTitleLabel = new CLabel(mpControlWnd);
  mTitleLabel->CreateLabel(empty, kTitleRect, kTitleFore, kBack, kTitleFore, kBack, TRUE);
  mTitleLabel->SetAttrib(SS_20b, 1, -1);
  mTitleLabel->SetTextOffset(0, 0);
  mArtistLabel = new CLabel(mpControlWnd);
  mArtistLabel->CreateLabel(empty, kArtistRect, kArtistFore, kBack, kArtistFore, kBack, TRUE);
  mArtistLabel->SetAttrib(SS_20b, 1, -1);
  mArtistLabel->SetTextOffset(0, 0);
  mTitleArtistRect = CRect{kTitleRect.mXPos, kArtistRect.mYPos, kTitleRect.mWidth,
                           static_cast<UINT32>(kTitleRect.mYPos - kArtistRect.mYPos + 20)};
}

void CPlayIndicator::SetIndicator(INT32 aType, INT32 aValue, UNICHAR* pText) {
  if (aType == 0) {
    SetTitle(aValue, pText);
  } else if (aType == 1) {
    SetArtist(aValue, pText);
  }
}

void CPlayIndicator::SetTitle(INT32, UNICHAR* pText) {
  DBG_LINE(kPMPLogBit, "[Play Indicator] CPlayIndicator::SetTitle");
  if (mTitleLabel == nullptr) return;
  mTitleLabel->StopTimer();
  if (mTitleLabel->HasFocus()) {
    mTitleLabel->SetFocus(false);
    mTitleLabel->SetTextOffset(0, 0);
  }
  mTitleLabel->SetContext(pText);
  mTitleLabel->SetFocus(false);
  mTitleLabel->ShowControl();
}

void CPlayIndicator::SetArtist(INT32, UNICHAR* pText) {
  DBG_LINE(kPMPLogBit, "[Play Indicator] CPlayIndicator::SetArtist");
  if (mArtistLabel == nullptr) return;
  mArtistLabel->SetContext(pText);
  bool empty = pText != nullptr;
  for (int i = 0; empty && kEmptyMark[i] != 0; ++i) {
    if (pText[i] != kEmptyMark[i]) empty = false;
  }
  mArtistLabel->SetAttrib(empty ? SS_24d : SS_20b, 1, -1);
  mArtistLabel->ShowControl();
}

void CPlayIndicator::UpdateIndicator() {
  if (mTitleLabel != nullptr) mTitleLabel->DrawControl();
  if (mArtistLabel != nullptr) mArtistLabel->DrawControl();
}

rect CPlayIndicator::GetTitleArtistRect() const { return mTitleArtistRect.GetRect(); }
