// The option window's and the popup window's list boxes: their places and their looks.

#include "Apps/Common/inc/window_lists.h"

namespace {

const CRect kOptionListRect{7, 28, 306, 104};
constexpr UINT32 kOptionRowsPerPage = 4;

constexpr UINT32 kPopupRowHeight = 22;
constexpr INT32 kPopupListX = 3;
constexpr INT32 kPopupListYTitled = 49;
constexpr INT32 kPopupListYPlain = 17;
constexpr UINT32 kPopupListWidth = 304;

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

CListBox* CreatePopupList(CPopupWnd* aWnd, CAsyncTimerContainer* aTContainer, UINT32 aRowsPerPage,
                          ListScrollBarType aScrollBar) {
  CListBoxInfo info;
  info.mWnd = aWnd->GetWindowHandle();
  info.mNumberOfItemsPerPage = aRowsPerPage;
  info.mListBoxRect = CRect(kPopupListX, aWnd->HasTitleBar() ? kPopupListYTitled : kPopupListYPlain,
                            kPopupListWidth, aRowsPerPage * kPopupRowHeight);
  info.mDrawingType = EPopupList;
  info.mScrollBarType = aScrollBar;
  info.mFlushType = EDelayedFlush;
  info.mSettingStyle = ESettingStyleNone;
  return NewList(aWnd, aWnd, aTContainer, info);
}
