// The tabbed library window: its window and tabs, one list per tab, the view and list-by of
// each tab, showing and hiding, and the keys and sweeps it takes before its list does.

#include "Apps/Common/inc/LibraryWnd.h"

#include <algorithm>

#include "Apps/Common/inc/LibraryListWndEbook.h"
#include "UIFramework/inc/grafix_system.h"
#include "base/key_events.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "Apps/Common/inc/sweeper.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"
#include "drivers/video/screen_manager.h"
#include "base/SysUtil/textconv.h"
#include "base/base/panic.h"
#include "image_index.h"

namespace {
constexpr UINT32 kTabTextUnits = 255;
const CRect kListRect(0, 72, 320, 156);
constexpr UINT32 kPlayerRowsPerPage = 6;
constexpr UINT32 kDocumentRowsPerPage = 3;
constexpr UINT16 kLibraryBackground = 32;
constexpr INT32 kDialogMs = 3000;

UINT16 Language() { return static_cast<UINT16>(TheSetting.GetData(DATA_LANGUAGE)); }

std::u16string Widen(const char* aUtf8) {
  UNICHAR buffer[512];
  UTF8toUCS2(buffer, 512, aUtf8);
  return reinterpret_cast<const char16_t*>(buffer);
}
}  // namespace

std::u16string PmpText(ENUM_LPMP aId) { return Widen(get_text(aId, Language())); }
std::u16string CommonDlgText(ENUM_LCommon aId) { return Widen(get_text(aId, Language())); }

CLibraryWnd::CLibraryWnd(CControlGrafixWnd* aParentWnd, MLibraryObserver* aObserver,
                         CAsyncTimerContainer* aTContainer)
    : CControlGrafixWnd(TRUE),
      CAsyncTimer(aTContainer),
      mParentWnd(aParentWnd),
      mTitleBgNoTabStruct{BMP_IMG_01_WIDGET_WIDGET_TITLE_BG3, 0, 0, 320, 60},
      mTContainer(aTContainer),
      mObserver(aObserver) {
  CreateTimer("LibTimer", mLibHiddenInterval, 0, NU_DISABLE_TIMER);
}

CLibraryWnd::~CLibraryWnd() {
  if (mLibHiddenInterval != 0) DeleteTimer();
  GrafixExitProc(mWindow);
}

UINT8 CLibraryWnd::CreateLibraryWnd(AppId aAppId) {
  if (aAppId >= 4) return 1;
  mAppId = aAppId;
  mCurrentLibraryDepth = 0;
  mCurrentTab = 0;
  mListBoxVector.clear();
  mListBoxIdVector.clear();
  if (mAppId != EAppVideoPlayer && mAppId != EAppMusicPlayer && mAppId != EAppEbookViewer) return 1;
  CreateWindow(mParentWnd, APPLICATION, u"LibraryWnd", 0, 0, 320, 240, 0, 0);
  theWndSetUp.addAttrib = HIDEATTR;
  theWndSetUp.cBack = kLibraryBackground;
  theWndSetUp.cBackChangeFlag = TRUE;
  theWndSetUp.wTitle = u"LibraryWnd";
  TK_Window_Setup(mWindow);
  // The documents list lies on the list background; the players' library draws its own.
  if (mAppId == EAppEbookViewer && mpBgImage == nullptr) {
    mCtrlId = GetCTLID(TRUE);
    mpBgImage = new CPictureBoxBase(this);
    mpBgImage->SetAndPrepare(BMP_IMG_01_WIDGET_WIDGET_LIST_BG, 0, 0, 320, 240, static_cast<INT32>(mCtrlId));
  }
  DisableSoundOnVerticalSweep();
  return 0;
}

void CLibraryWnd::InitLibrary(INT32 aInitialIndex) {
  if (mWindow == nullptr) return;
  SaveScrPort();
  TheScreenManager.SetEffect(SLIDE_FROM_LEFT);
  ShowInFront();

  CListBoxInfo info;
  info.mWnd = mWindow;
  info.mListBoxRect = kListRect;
  info.mScrollBarType = EScrollBarLeft;
  info.mFlushType = EDelayedFlush;
  info.mSettingStyle = ESettingStyleNone;
  const bool documents = mAppId == EAppEbookViewer;
  info.mDrawingType = documents ? EFileViewerLibrary : ENormalLibrary;
  info.mNumberOfItemsPerPage = documents ? kDocumentRowsPerPage : kPlayerRowsPerPage;
  mTabCount = documents ? 1 : 2;
  for (UINT tab = 0; tab < mTabCount; ++tab) {
    mTabTexts[tab] = new UNICHAR[kTabTextUnits]();
    const UINT32 id = GetCTLID(TRUE);
    auto* list = new CListBox(this, this, mTContainer);
    list->InitListBox(info, -1);
    mListBoxVector.push_back(list);
    mListBoxIdVector.push_back(id);
  }
  mCurrentTab = static_cast<UINT>(aInitialIndex & 0xFF) < mTabCount ? aInitialIndex & 0xFF : 0;
  RegisterControl(static_cast<INT32>(mListBoxIdVector[mCurrentTab]), mListBoxVector[mCurrentTab]);

  const std::u16string titles[2] = {documents ? Widen(get_text(LDOC_DOCUMENTS_LIST, Language())) : PmpText(LPMP_ALL),
                                    PmpText(LPMP_FAVOURITES)};
  for (UINT tab = 0; tab < mTabCount; ++tab) {
    for (size_t i = 0; i < titles[tab].size() && i + 1 < kTabTextUnits; ++i) {
      mTabTexts[tab][i] = titles[tab][i];
    }
  }
  mTabControlRect = CRect{0, 0, 320, 60};
  auto** items = new UNICHAR*[mTabCount];
  for (UINT tab = 0; tab < mTabCount; ++tab) {
    items[tab] = new UNICHAR[kTabTextUnits];
    std::copy(mTabTexts[tab], mTabTexts[tab] + kTabTextUnits, items[tab]);
  }
  mTabControlStruct = CTabControlStruct{this, static_cast<INT32>(mTabCount), items, mTabControlRect};

  mTitleBgNoTab = new CPictureBoxBase(this);
  mTitleBgNoTab->SetAndPrepare(&mTitleBgNoTabStruct, static_cast<INT32>(GetCTLID(TRUE)));
  mTitleBgNoTab->HideControl();

  mTabControl = new CTabControl(this, this, false);
  mTabControl->SetData(mTabControlStruct, static_cast<UINT8>(mCurrentTab));
  mTabControl->SetCurrentTab(static_cast<INT32>(mCurrentTab));
  mTabControl->PrepareControl();
  mTabControl->DrawControl();
  mIsTabHidden = false;
  mTabControlId = GetCTLID(TRUE);
  RegisterControl(static_cast<INT32>(mTabControlId), mTabControl);
  CTRL_Paint_Controls(mWindow);

  CreateListBoxWnd(aInitialIndex == 0);
  RestoreScrPort();
  Report(ELibraryWndOpend);
  mIsHidden = false;
  StartLibTimer();
}

void CLibraryWnd::HideWindow() {
  if (mIsHidden) return;
  StopLibTimer();
  if (CListBox* list = CurrentListBox()) list->HideListBox();
  if (mLibraryListWndEbook != nullptr && !mLibraryListWndEbook->IsHidden()) {
    mLibraryListWndEbook->HideWindow();
    mWndHiddenByListWnd = true;
  }
  if (IsActiveWnd() && !CAppInterface::IsLowBattery()) TheScreenManager.SetEffect(SLIDE_TO_LEFT);
  CControlGrafixWnd::HideWindow();
  mIsHidden = true;
  gLibraryWndOpend = FALSE;
}

void CLibraryWnd::UnHideWindow(BOOL) {
  if (!mIsHidden) return;
  TheScreenManager.SetEffect(SLIDE_FROM_LEFT);
  CControlGrafixWnd::UnHideWindow(true);
  // The update repaints the library in its owner's port only: the screen takes it from there,
  // with the lists as they were rebuilt while it was hidden.
  if (IsTopParentWnd()) RepaintScreenRect(mWindow->wRect);
  mIsHidden = false;
  StartLibTimer();
}

void CLibraryWnd::DrawLibraryWnd() {
  if (mTabControl != nullptr) mTabControl->DrawControl();
  if (CListBox* list = CurrentListBox()) list->DrawListBox(true);
}

void CLibraryWnd::CreateListBoxWnd(bool aUpdateFlag) { DoCreateListBoxWnd(nullptr, -1, aUpdateFlag); }

void CLibraryWnd::CloseLibrary() {
  // The documents window takes its indicators back before it hears of the close.
  if (mAppId == EAppEbookViewer) Report(ELibrarySysIndicator);
  HideWindow();
  mIsHidden = true;
  Report(ELibraryWndClosed);
}

void CLibraryWnd::Report(LibraryEvent aEvent) {
  if (mObserver != nullptr) mObserver->HandleLibraryEvent(aEvent, -1, -1, nullptr, nullptr, -1, -1);
}

CListBoxInfo CLibraryWnd::SelectListInfo() {
  CListBoxInfo info;
  info.mWnd = GetWindowHandle();
  info.mNumberOfItemsPerPage = kSelectRowsPerPage;
  info.mScrollBarType = EScrollBarSelectMode;
  info.mFlushType = EDelayedFlush;
  info.mSettingStyle = ESettingStyleNone;
  info.mDrawingType = ENormalLibrary;
  info.mListBoxRect = CRect(0, 72, 320, kSelectRowHeight * kSelectRowsPerPage);
  return info;
}

bool CLibraryWnd::EndSelectMode(CCommandBar*& aCmdBar, bool& aCardFileAmong) {
  if (!mSelectMode) return false;
  delete aCmdBar;
  aCmdBar = nullptr;
  mSelectMode = false;
  mListOption = 0;
  aCardFileAmong = false;
  return true;
}

INT32 CLibraryWnd::OpenDialog(DialogType aType, CmdBarType aBar, const UNICHAR* aText) {
  return CAppInterface::RegisterAppDlg(this, aType, aBar, aText, kDialogMs, 0);
}

INT32 CLibraryWnd::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  // A window over the library takes every key.
  if (mOptionWnd != nullptr && !mOptionWnd->IsHidden()) {
    mOptionWnd->GrafixWndProc(aWnd, pEvent, aCommand);
    return 0;
  }
  if (mLibraryListWndEbook != nullptr && !mLibraryListWndEbook->IsHidden()) {
    mLibraryListWndEbook->GrafixWndProc(aWnd, pEvent, aCommand);
    return 0;
  }
  if (mPopupWnd != nullptr && !mPopupWnd->IsHidden()) {
    mPopupWnd->GrafixWndProc(aWnd, pEvent, aCommand);
    return 0;
  }
  SoundProc(pEvent, aCommand);
  switch (pEvent->eventType) {
    case tkeyClick:
      switch (pEvent->eventButtons) {
        case EKEYUP:
          DoOpenOptionWnd();
          break;
        case EKEYDOWN:
          ReleaseMoveTrackFlag();
          if (mSelectMode) {
            ReleaseSelectMode();
          } else if (GetLibraryStatus() == ENoTabPlayListOpened) {
            DoGoBack();
          } else {
            CloseLibrary();
          }
          break;
        case EKEYRIGHT:
          if (mSelectMode) {
            ReleaseSelectMode();
          } else {
            CallControlProc(pEvent, aCommand);
          }
          break;
        case EKEYLEFT:
          if (mSelectMode) {
            if (HandleDlgEventForSeletMode()) ReleaseSelectMode();
          } else {
            CallControlProc(pEvent, aCommand);
          }
          break;
        default:
          CallControlProc(pEvent, aCommand);
          break;
      }
      break;
    default:
      if (IsSweepFamily(pEvent->eventType) && !TakeSweep(pEvent, aCommand)) CallControlProc(pEvent, aCommand);
      break;
  }
  return 0;
}

// True when the sweep closed the library or is one the library ignores.
bool CLibraryWnd::TakeSweep(const rsEvent* pEvent, INT32) {
  const INT16 speed = pEvent->eventUser[0];
  if (speed != ESWEEPSLOW && speed != ESWEEPNORMAL && speed != ESWEEPFAST) return false;
  const INT16 direction = pEvent->eventUser[1];
  const INT16 strip = pEvent->eventButtons;
  if (direction == ESWEEPRIGHT2LEFT) {
    if (strip == ESWEEPONUP || strip == ESWEEPONDOWN) CloseLibrary();
    return true;
  }
  return direction == ESWEEPLEFT2RIGHT;
}

INT32 CLibraryWnd::GrafixExitProc(TK_WINDOW) {
  delete mpBgImage;
  mpBgImage = nullptr;
  FreeTabs();
  delete mListBox;
  mListBox = nullptr;
  delete mOptionWnd;
  mOptionWnd = nullptr;
  delete mDialog;
  mDialog = nullptr;
  delete mPopupListBox;
  mPopupListBox = nullptr;
  delete mPopupWnd;
  mPopupWnd = nullptr;
  delete mLibraryListWndEbook;
  mLibraryListWndEbook = nullptr;
  delete[] mSubTitleText;
  mSubTitleText = nullptr;
  delete mTitleBgNoTab;
  mTitleBgNoTab = nullptr;
  mCurrentTab = 0;
  return 0;
}

void CLibraryWnd::FreeTabs() {
  if (mTabControl != nullptr) {
    DeRegisterControl(static_cast<INT32>(mTabControlId));
    delete mTabControl;
    mTabControl = nullptr;
    for (INT32 i = 0; i < mTabControlStruct.mItems; ++i) delete[] mTabControlStruct.mItemText[i];
    delete[] mTabControlStruct.mItemText;
    mTabControlStruct = CTabControlStruct{};
  }
  for (size_t i = 0; i < mListBoxVector.size(); ++i) {
    DeRegisterControl(static_cast<INT32>(mListBoxIdVector[i]));
    delete mListBoxVector[i];
  }
  mListBoxVector.clear();
  mListBoxIdVector.clear();
  for (UNICHAR*& text : mTabTexts) {
    delete[] text;
    text = nullptr;
  }
}

void CLibraryWnd::TabChanged(INT32 aIndex, bool aUpdateFlag) {
  if (aIndex < 0 || static_cast<UINT>(aIndex) == mCurrentTab ||
      static_cast<size_t>(aIndex) >= mListBoxVector.size()) {
    return;
  }
  SaveScrPort();
  DeRegisterControl(static_cast<INT32>(mListBoxIdVector[mCurrentTab]));
  mListBoxVector[mCurrentTab]->HideListBox();
  mCurrentTab = static_cast<UINT>(aIndex);
  RegisterControl(static_cast<INT32>(mListBoxIdVector[mCurrentTab]), mListBoxVector[mCurrentTab]);
  PaintWindow();
  CTRL_Paint_Controls(mWindow);
  RefreshLibrary(aUpdateFlag);
  RestoreScrPort();
}

void CLibraryWnd::ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                                    UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd,
                                    UINT32 aItemId) {
  DoListBoxKeyClicked(aEvent, aParentIndex, aChildIndex, aItemText, aAdditionalText, aCmd,
                      static_cast<INT32>(aItemId));
}

void CLibraryWnd::HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex,
                                       INT32 aChildIndex, UNICHAR* aItemText,
                                       UNICHAR* aAdditionalText, INT32 aCmd) {
  DoHandleOptionWndEvent(aEvent, aParentIndex, aChildIndex, aItemText, aAdditionalText, aCmd);
}

void CLibraryWnd::HandleLibraryListWndEvent(LibraryListWndEvent aEvent, INT32 aParentIndex,
                                            INT32 aChildIndex, UNICHAR* aItemText,
                                            UNICHAR* aAdditionalText, INT32 aCmd) {
  switch (aEvent) {
    case ELibraryListWndClosed:
      HideWindow();
      mIsHidden = true;
      mWndHiddenByListWnd = true;
      Report(ELibraryWndClosed);
      break;
    case ELibraryListWndItemSelected:
    case ELibraryListWndBack:
      mSelectMode = false;
      break;
    case ELibraryListWndTransferCmd:
      ProcessCmd(aParentIndex, aChildIndex, aItemText, aAdditionalText, aCmd);
      break;
    case ELibraryListWndClosedAndRefreshListWnd:
      RefreshLibrary(FALSE);
      StartLibTimer();
      break;
    case ELibraryListWndAddToPlayList:
      DoAddtoPlayList();
      break;
    default:
      break;
  }
}

void CLibraryWnd::HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) {
  DoHandlePopupWndEvent(aEvent, aItemIndex, aData);
}

void CLibraryWnd::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  DoHandleDialogWndEvent(aDlgEvent, aOpCode, aAppDlgId);
  StartLibTimer();
}

BOOL CLibraryWnd::HandleDlgEventForSeletMode() {
  const bool marked = mSelectListBox != nullptr && mSelectListBox->GetFrontSelectedItemCount() > 0;
  switch (mListOption) {
    case ECMD_PMP_DO_NOT_PLAY_MULTIPLE:
      SetDoNotPlay();
      return FALSE;
    case ECMD_PMP_BT_VISIBILITY_MULTIPLE:
    case ECMD_FILEVIEWER_BT_VISIBILITY_MULTIPE:
      SetBluetoothVisibility();
      return FALSE;
    case ECMD_PMP_ADD_OTHER_LIST_MULTIPLE:
      if (!marked) break;
      OpenAddToPopupWndForSelectMode();
      return FALSE;
    case ECMD_PMP_DELETE_MULTIPLE:
    case ECMD_FILEVIEWER_DELETE_MULTIPLE:
      if (!marked) break;
      OpenDeleteDialog();
      return FALSE;
    case ECMD_PMP_REMOVE_MULTIPLE:
      if (!marked) break;
      OpenRemovingDialog();
      return FALSE;
    default:
      return TRUE;
  }
  const std::u16string text = CommonDlgText(LDLG_NO_FILES_SELECTED);
  OpenDialog(EDlgWarning, ECmdNone, text.c_str());
  return TRUE;
}

LibraryStatus& CLibraryWnd::StatusOf(UINT aTab) {
  return aTab == 0 ? mLibraryStatus1 : aTab == 1 ? mLibraryStatus2 : mLibraryStatus3;
}

LibraryStatus& CLibraryWnd::PrevStatusOf(UINT aTab) {
  return aTab == 0 ? mPrevLibraryStatus1 : aTab == 1 ? mPrevLibraryStatus2 : mPrevLibraryStatus3;
}

LibraryStatus CLibraryWnd::GetLibraryStatus() const {
  return const_cast<CLibraryWnd*>(this)->StatusOf(mCurrentTab);
}

void CLibraryWnd::SetLibraryStatus(LibraryStatus aStatus) {
  PrevStatusOf(mCurrentTab) = StatusOf(mCurrentTab);
  StatusOf(mCurrentTab) = aStatus;
}

LibraryStatus CLibraryWnd::GetPrevLibraryStatus() const {
  return const_cast<CLibraryWnd*>(this)->PrevStatusOf(mCurrentTab);
}

void CLibraryWnd::SetAllTabPrevLibraryStatus(LibraryStatus aStatus) {
  mPrevLibraryStatus1 = mLibraryStatus1;
  mLibraryStatus1 = aStatus;
}

INT32 CLibraryWnd::GetListBy() const {
  return mCurrentTab == 0 ? mTab1Listby : mCurrentTab == 1 ? mTab2Listby : mTab3Listby;
}

void CLibraryWnd::SetListBy(INT32 aListBy) {
  (mCurrentTab == 0 ? mTab1Listby : mCurrentTab == 1 ? mTab2Listby : mTab3Listby) = aListBy;
}

CListBox* CLibraryWnd::CurrentListBox() const {
  return mCurrentTab < mListBoxVector.size() ? mListBoxVector[mCurrentTab] : nullptr;
}
