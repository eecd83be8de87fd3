// The library's second-level list window: its screen, the check list of candidate files, the
// Add and Back keys, the playlist popup, and the adding itself with its Stop key.

#include "Apps/Common/inc/LibraryListWndPMP.h"

#include <algorithm>

#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/inc/app_interface.h"
#include "base/key_events.h"
#include "Apps/Common/inc/window_lists.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/base/panic.h"
#include "image_index.h"

namespace {
constexpr UINT32 kTitleUnits = 255;
constexpr INT32 kDialogMs = 3000;
constexpr UINT16 kBackground = 32;
constexpr UINT32 kColourWhite = 0xFFFF;
constexpr UINT32 kColourTransparent = 0xF81F;

const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }
std::u16string S(const UNICHAR* t) {
  return t == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(t));
}
CDataManager& Data() { return PlayerDataManager(); }
}  // namespace

CLibraryListWndPMP::CLibraryListWndPMP(CControlGrafixWnd* aParentWnd,
                                       MLibraryListWndObserver* aObserver,
                                       CAsyncTimerContainer* aTContainer)
    : CControlGrafixWnd(TRUE),
      mParentWnd(aParentWnd),
      mObserver(aObserver),
      mTContainer(aTContainer),
      mTitleBgNoTabStruct{BMP_IMG_01_WIDGET_WIDGET_TITLE_BG3, 0, 0, 320, 60} {}

CLibraryListWndPMP::~CLibraryListWndPMP() {
  delete mOptionListBox;
  delete mOptionWnd;
  if (mListListBox != nullptr) {
    if (mListListBoxId >= 0) DeRegisterControl(mListListBoxId);
    delete mListListBox;
  }
  delete mPopupListBox;
  delete mPopupWnd;
  delete mCmdBar;
  delete mMainTitle;
  delete mTitleBgNoTab;
  delete mpBgImage;
  delete[] mMainTitleText;
}

UINT8 CLibraryListWndPMP::CreateLibraryListWnd(INT32 aListWndOption) {
  mListWndOption = aListWndOption;
  CreateWindow(mParentWnd, APPLICATION, u"LibraryListWndPMP", 0, 0, 320, 240, 0, 0);
  theWndSetUp.removeAttrib = HIDEATTR;
  theWndSetUp.cBack = kBackground;
  theWndSetUp.cBackChangeFlag = TRUE;
  theWndSetUp.wTitle = u"LibraryListWndPMP";
  TK_Window_Setup(mWindow);
  if (mpBgImage == nullptr) {
    mCtrlId = GetCTLID(TRUE);
    mpBgImage = new CPictureBoxBase(this);
    mpBgImage->SetAndPrepare(BMP_IMG_01_WIDGET_WIDGET_LIST_BG, 0, 0, 320, 240,
                             static_cast<INT32>(mCtrlId));
  }
  MoveToFront();
  TK_Set_Focus(mWindow);
  return 0;
}

void CLibraryListWndPMP::InitLibraryListWnd(AppId aAppId, INT32 aTabIndex, INT32 aListBy,
                                            UNICHAR*, UNICHAR* aSubTitle,
                                            UNICHAR* aTargetCategory) {
  delete[] mMainTitleText;
  mMainTitleText = new UNICHAR[kTitleUnits]();
  mAppId = aAppId;
  mTabIndex = aTabIndex;
  mListBy = aListBy;
  mSubTitleText = aSubTitle;
  SaveScrPort();
  theWndSetUp.removeAttrib = HIDEATTR;
  TK_Window_Setup(mWindow);
  MoveToFront();
  PaintWindow();

  ASSERT(mListWndOption == ECMD_PMP_ADD_FAVORITES_MULTIPLE ||
         mListWndOption == ECMD_PMP_ADD_MUSIC_FROM_ALL ||
         mListWndOption == ECMD_PMP_ADD_MUSIC_FROM_FAVORITE);
  const std::u16string title = PmpText(mListWndOption == ECMD_PMP_ADD_FAVORITES_MULTIPLE ? LPMP_ADD_TO_FAVOURITES_S
                                       : mListWndOption == ECMD_PMP_ADD_MUSIC_FROM_ALL  ? LPMP_ALL
                                                                                        : LPMP_FAVOURITES);
  std::copy_n(title.begin(), std::min<size_t>(title.size(), kTitleUnits - 1), mMainTitleText);

  if (mTitleBgNoTab == nullptr) {
    mTitleBgNoTab = new CPictureBoxBase(this);
    mTitleBgNoTab->SetAndPrepare(&mTitleBgNoTabStruct, static_cast<INT32>(GetCTLID(TRUE)));
  }
  if (mMainTitle == nullptr) {
    mMainTitle = new CLabel(this);
    mMainTitle->CreateLabel(mMainTitleText, CRect{14, 25, 292, 36}, kColourWhite, kColourTransparent,
                            kColourWhite, kColourTransparent, FALSE);
    mMainTitle->SetAttrib(SS_20b, -1, -1);
  } else {
    mMainTitle->SetContext(mMainTitleText);
    mMainTitle->ShowControl();
  }

  if (mListListBox == nullptr) {
    mListListBox = new CListBox(this, this, mTContainer);
    CListBoxInfo info;
    info.mWnd = mWindow;
    info.mDrawingType = ENormalLibrary;
    info.mFlushType = EDelayedFlush;
    info.mNumberOfItemsPerPage = 5;
    info.mScrollBarType = EScrollBarSelectMode;
    info.mSettingStyle = ESettingStyleNone;
    info.mListBoxRect = CRect(0, 72, 320, 130);
    mListListBox->InitListBox(info, -1);
    mListListBoxId = static_cast<INT32>(GetCTLID(TRUE));
    RegisterControl(mListListBoxId, mListListBox);
  }
  if (mCmdBar == nullptr) {
    mCmdBar = new CCommandBar(this);
    mCmdBar->SetData(ECmdAddBackCheck, CRect(0, 210, 320, 30), ETextWhite, true);
    mCmdBar->PrepareControl();
  }
  CTRL_Paint_Controls(mWindow);
  CreateListBoxWnd(aSubTitle, aTargetCategory);
  ShowWindow(nullptr);
  RestoreScrPort();
  Report(ELibraryListWndOpend);
  mIsHidden = false;
}

void CLibraryListWndPMP::CreateListBoxWnd(UNICHAR* aText, UNICHAR* aSubText) {
  ASSERT(mListListBox != nullptr);
  if (mListListBox == nullptr) return;
  mpCurrentSelectedCategory = aText;
  mpTargetCategory = aSubText;
  if (Music()) {
    Data().OpenSelectList(mListListBox, 3, static_cast<UINT32>(mTabIndex), mListBy, mListWndOption, aText);
  } else {
    Data().OpenSelectListV(mListListBox, 3, static_cast<UINT32>(mTabIndex), mListBy, mListWndOption, aText);
  }
  mListListBox->SetSelectMode(true, mListWndOption);
  mListListBox->DrawListBox(true);
}

void CLibraryListWndPMP::Report(LibraryListWndEvent aEvent) {
  if (mObserver != nullptr) mObserver->HandleLibraryListWndEvent(aEvent, -1, -1, nullptr, nullptr, -1);
}

INT32 CLibraryListWndPMP::OpenDialog(DialogType aType, CmdBarType aBar, const std::u16string& aText) {
  return CAppInterface::RegisterAppDlg(this, aType, aBar, U(aText), kDialogMs, 0);
}

void CLibraryListWndPMP::CloseAndRefresh() {
  if (mIsHidden) return;
  CControlGrafixWnd::HideWindow();
  mIsHidden = true;
  Report(ELibraryListWndClosedAndRefreshListWnd);
}

void CLibraryListWndPMP::HideWindow() {
  if (mIsHidden) return;
  if (mListListBox != nullptr) mListListBox->HideListBox();
  CControlGrafixWnd::HideWindow();
  mIsHidden = true;
  Report(ELibraryListWndClosed);
}

// ---- Keys ----

INT32 CLibraryListWndPMP::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  if (mOptionWnd != nullptr && !mOptionWnd->IsHidden()) {
    mOptionWnd->GrafixWndProc(aWnd, pEvent, aCommand);
    return 0;
  }
  if (mPopupWnd != nullptr && !mPopupWnd->IsHidden()) {
    mPopupWnd->GrafixWndProc(aWnd, pEvent, aCommand);
    return 0;
  }
  if (pEvent->eventType != tkeyClick) {
    CallControlProc(pEvent, aCommand);
    return 0;
  }
  switch (pEvent->eventButtons) {
    case EKEYLEFT: {
      if (mListListBox == nullptr || mListListBox->GetFrontSelectedItemCount() == 0) {
        OpenDialog(EDlgWarning, ECmdNone, CommonDlgText(LDLG_NO_FILES_SELECTED));
        break;
      }
      if (mListWndOption == ECMD_PMP_ADD_FAVORITES_MULTIPLE) {
        int size = 0;
        if (Music()) {
          Data().GetPlaylist(&size);
        } else {
          Data().GetPlaylistV(&size);
        }
        if (size <= 0) {
          OpenDialog(EDlgQuestion, ECmdYesNo,
                     PmpText(Music() ? LPMP_DLG_NO_MUSIC_PLAYLIST_AND_IS_CREATE_NEW
                                     : LPMP_DLG_NO_MOVIE_PLAYLIST_AND_IS_CREATE_NEW));
        } else {
          OpenAddToPopupWnd(size, false);
        }
      } else if (mListWndOption == ECMD_PMP_ADD_MUSIC_FROM_ALL) {
        OpenAddingDialog(mpCurrentSelectedCategory);
      } else if (mListWndOption == ECMD_PMP_ADD_MUSIC_FROM_FAVORITE) {
        OpenAddingDialog(mpTargetCategory);
      }
      Report(ELibraryListWndItemSelected);
      break;
    }
    case EKEYRIGHT:
      if (!mIsHidden) {
        CControlGrafixWnd::HideWindow();
        mIsHidden = true;
        Report(ELibraryListWndBack);
      }
      break;
    case EKEYUP:
    case EKEYDOWN:
      break;
    default:
      CallControlProc(pEvent, aCommand);
      break;
  }
  return 0;
}

void CLibraryListWndPMP::ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32, UNICHAR*,
                                           UNICHAR*, INT32, UINT32) {
  DBG_LINE(kPMPLogBit, "[Library list] list event %d at %d", aEvent, aParentIndex);
}

// ---- The playlist popup ----

void CLibraryListWndPMP::OpenAddToPopupWnd(int aSize, bool IsAddtoOther) {
  delete mPopupListBox;
  mPopupListBox = nullptr;
  delete mPopupWnd;
  mPopupWnd = nullptr;
  const std::u16string title = PmpText(LPMP_FAVOURITES);
  mPopupWnd = new CPopupWnd(mParentWnd, this);
  mPopupWnd->CreatePopupWnd(true, U(title), ECmdSelectBack);
  const UINT32 rows = static_cast<UINT32>(std::max(aSize, 1));
  mPopupListBox = CreatePopupList(mPopupWnd, mTContainer, rows);
  const std::u16string skip = S(mpCurrentSelectedCategory);
  for (const auto& entry : Data().GetList()) {
    const std::u16string name = S(entry.list);
    if (name.empty() || (IsAddtoOther && name == skip)) continue;
    mPopupListBox->AddItem(U(name), EListText | EListRadioBtn, nullptr, -1, 0);
  }
  if (mPopupListBox->GetListBoxItemCount() > 0) mPopupListBox->SelectItemFront(0, true);
  mPopupWnd->InitPopupWnd(mPopupListBox, nullptr, false);
  mCategorySelectPopupOpened = true;
}

void CLibraryListWndPMP::HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) {
  if (aEvent == EPopupItemValueChanged && mCategorySelectPopupOpened) {
    mPopupItemIndex = aItemIndex;
    mPopupItemText = static_cast<UNICHAR*>(aData);
  } else if (aEvent == EPopupSavedAndClosed && mCategorySelectPopupOpened) {
    mChosen = S(static_cast<const UNICHAR*>(aData));
    OpenAddingDialog(reinterpret_cast<UNICHAR*>(mChosen.data()));
  }
  if (aEvent == EPopupWndClosed || aEvent == EPopupSavedAndClosed || aEvent == EPopupCancelAndClosed) {
    mCategorySelectPopupOpened = false;
  }
}

// ---- Adding ----

void CLibraryListWndPMP::OpenAddingDialog(UNICHAR* pCategory) {
  if (mObserver == nullptr) return;
  mCategory = pCategory;
  Report(ELibraryListWndAddToPlayList);
}

void CLibraryListWndPMP::DoAddingDialog() {
  const INT32 waiting = OpenDialog(EDlgWaiting, ECmdStopOnlyR, CommonDlgText(LDLG_ADDING));
  mLibraryPlayListOperationDlgOpened = true;
  const std::u16string playlist = mCategory != nullptr ? S(mCategory) : NewPlaylistName(Music());
  if (mCategory == nullptr) {
    if (Music()) {
      Data().CreateCategory(U(playlist));
    } else {
      Data().CreateCategoryV(U(playlist));
    }
  }
  const CListBoxItemVector checked =
      mListListBox != nullptr ? mListListBox->GetFrontSelectedItemVector() : CListBoxItemVector{};
  bool stopped = false;
  for (const CListBoxItem* row : checked) {
    if (row->mListBoxItemID == 0) continue;  // the "All" row
    if (Music()) {
      Data().AddToPlaylist(row->mListBoxItemID, U(playlist));
    } else {
      Data().AddToPlaylistV(row->mListBoxItemID, U(playlist));
    }
    MGrafixProc::UpdateUILock();
    if (mLibraryPlayListOperationStop) {
      stopped = true;
      break;
    }
  }
  // A Stop closed the waiting dialog already.
  if (mLibraryPlayListOperationDlgOpened) CAppInterface::RequestWaitingDlgDelete(waiting);
  mLibraryPlayListOperationDlgOpened = false;
  if (!stopped) {
    CloseAndRefresh();
    mOpCompletionDialogID = OpenDialog(EDlgConfirmation, ECmdNone, CommonDlgText(LDLG_ADDED));
  } else {
    OpenDialog(EDlgConfirmation, ECmdNone, CommonDlgText(LCMDBAR_CANCEL));
  }
  mLibraryPlayListOperationStop = false;
  CloseAndRefresh();
}

void CLibraryListWndPMP::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  if (aAppDlgId == mOpCompletionDialogID && mOpCompletionDialogID != -1) {
    CloseAndRefresh();
    return;
  }
  if (aDlgEvent == EDlgWndClose && aOpCode == EIDSTOP) {
    if (mLibraryPlayListOperationDlgOpened) {
      mLibraryPlayListOperationDlgOpened = false;
      mLibraryPlayListOperationStop = true;
    } else {
      CloseAndRefresh();
    }
  } else if (aDlgEvent == EDlgWndClose && aOpCode == EIDYES) {
    OpenAddingDialog(nullptr);
    mAddOrDeleteDlgOpened = true;
  } else if (aDlgEvent == EDlgWndAutoClose && mAddOrDeleteDlgOpened) {
    CloseAndRefresh();
    mAddOrDeleteDlgOpened = false;
  }
}
