// The list boxes of the option window and of the popup window, set up as every application
// shows them. Each comes empty, for the owner to fill and then hand to the window's
// InitOptionWnd or InitPopupWnd; the owner keeps and deletes it.

#pragma once

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/option_wnd.h"
#include "Apps/Common/inc/popup_wnd.h"

// Four quick-menu rows under the option panel's top edge, the scroll bar on the right.
CListBox* CreateOptionList(COptionWnd* aWnd, CAsyncTimerContainer* aTContainer,
                           ListBoxFlushType aFlush = EFlushImmediately);

// `aRowsPerPage` popup rows across the popup, under its title bar when it has one.
CListBox* CreatePopupList(CPopupWnd* aWnd, CAsyncTimerContainer* aTContainer, UINT32 aRowsPerPage,
                          ListScrollBarType aScrollBar = EScrollBarLeft);
