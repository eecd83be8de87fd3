// The scroll indicator.

#include "Apps/Common/inc/scroll_bar.h"

namespace {

constexpr INT32 kArrowWidth = 13;
constexpr INT32 kArrowHeight = 7;

CToggleStruct ArrowRecord(IMAGE_INDEX aFore, IMAGE_INDEX aBack, INT32 aX, INT32 aY, UINT32 aID) {
  return CToggleStruct{{aFore, aBack, kNoPicture}, aX,           aY, kArrowWidth, kArrowHeight,
                       static_cast<INT32>(aID),    ForeGround};
}

// Both arrows, where they exist.
template <typename Op>
void ForEach(CPictureBoxToggle* aUp, CPictureBoxToggle* aDown, Op aOp) {
  for (CPictureBoxToggle* arrow : {aUp, aDown}) {
    if (arrow != nullptr) aOp(*arrow);
  }
}

}  // namespace

CScrollBarBio::~CScrollBarBio() { DeleteArrows(); }

void CScrollBarBio::DeleteArrows() {
  delete mUpArrow;
  delete mDownArrow;
  mUpArrow = mDownArrow = nullptr;
}

void CScrollBarBio::SetData(const CScrollStructBio& aScrollStruct) {
  mScrollStruct = aScrollStruct;
  DeleteArrows();
}

void CScrollBarBio::PrepareControl() {
  mUpArrowPicId = mParentWnd->GetCTLID(TRUE);
  mDownArrowPicId = mParentWnd->GetCTLID(TRUE);
  mUpArrowPicStruct = ArrowRecord(BMP_IMG_01_WIDGET_WIDGET_ARROW_UP_01,
                                  BMP_IMG_01_WIDGET_WIDGET_ARROW_UP_02, mScrollStruct.mUpArrowXPox,
                                  mScrollStruct.mUpArrowYPox, mUpArrowPicId);
  mDownArrowPicStruct =
      ArrowRecord(BMP_IMG_01_WIDGET_WIDGET_ARROW_DOWN_01, BMP_IMG_01_WIDGET_WIDGET_ARROW_DOWN_02,
                  mScrollStruct.mDownArrowXPox, mScrollStruct.mDownArrowYPox, mDownArrowPicId);
  if (mUpArrow == nullptr) mUpArrow = new CPictureBoxToggle(mParentWnd);
  if (mDownArrow == nullptr) mDownArrow = new CPictureBoxToggle(mParentWnd);
  mUpArrow->SetData(&mUpArrowPicStruct);
  mUpArrow->PrepareControl();
  mDownArrow->SetData(&mDownArrowPicStruct);
  mDownArrow->PrepareControl();
}

void CScrollBarBio::DrawControl() {
  ForEach(mUpArrow, mDownArrow, [](CPictureBoxToggle& a) { a.DrawControl(); });
}

void CScrollBarBio::ShowScrollBar() {
  ForEach(mUpArrow, mDownArrow, [](CPictureBoxToggle& a) { a.ShowControl(); });
}

void CScrollBarBio::HideScrollBar() {
  ForEach(mUpArrow, mDownArrow, [](CPictureBoxToggle& a) { a.HideControl(); });
}

void CScrollBarBio::ChangeState(ScrollState aState) {
  ForEach(mUpArrow, mDownArrow, [aState](CPictureBoxToggle& a) { a.ToggleTo(aState); });
}
