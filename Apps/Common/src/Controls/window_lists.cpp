// The option window's list box: its place and its look.

#include "Apps/Common/inc/window_lists.h"

namespace {

const CRect kOptionListRect{7, 28, 306, 104};
constexpr UINT32 kOptionRowsPerPage = 4;

CListBox* NewList(CControlGrafixWnd* aWnd, MListBoxObserver* aObserver, CAsyncTimerContainer* aTContainer,
                  const CListBoxInfo& aInfo) {
  auto* list = new CListBox(aWnd, aObserver, aTContainer);
  list->InitListBox(aInfo, -1);
  return list;
}

}  // namespace

CListBox* CreateOptionList(COptionWnd* aWnd, CAsyncTimerContainer* aTContainer, ListBoxFlushType aFlush) {
  CListBoxInfo info;
  info.mWnd = aWnd->GetWindowHandle();
  info.mNumberOfItemsPerPage = kOptionRowsPerPage;
  info.mListBoxRect = kOptionListRect;
  info.mDrawingType = EQuickmenuList;
  info.mScrollBarType = EScrollBarRight;
  info.mFlushType = aFlush;
  info.mSettingStyle = ESettingStyleNone;
  return NewList(aWnd, aWnd, aTContainer, info);
}
