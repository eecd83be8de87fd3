// The list box of the option window, set up as every application shows it. It comes empty,
// for the owner to fill and then hand to the window's InitOptionWnd; the owner keeps and
// deletes it.

#pragma once

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/option_wnd.h"

// Four quick-menu rows under the option panel's top edge, the scroll bar on the right.
CListBox* CreateOptionList(COptionWnd* aWnd, CAsyncTimerContainer* aTContainer,
                           ListBoxFlushType aFlush = EFlushImmediately);
