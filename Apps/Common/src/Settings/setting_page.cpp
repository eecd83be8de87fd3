// The settings page of the applications.

#include "Apps/Common/inc/setting_page.h"

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/EBook/inc/EbookSettings.h"
#include "base/DBGUTL/debug.h"
#include "drivers/video/screen_manager.h"
#include "image_index.h"

namespace {

constexpr UINT16 kPageBackground = 0x0020;
constexpr UINT32 kTitleChars = 255;
const CRect kTabRect(0, 0, 320, 60);
const CRect kListRect(0, 72, 320, 156);
constexpr UINT32 kRowsPerPage = 3;
constexpr UINT32 kSettingRowType = EListText | E2ndLineText;  // 0x41
// The strips whose left-to-right sweep closes the page.
constexpr INT16 kCloseStripA = 6;
constexpr INT16 kCloseStripB = 7;
const CScrollStructBio kScrollArrows{154, 63, 154, 230};

bool InSettingsApp() { return CurrentAppId() == EAppSetting; }

}  // namespace

void ReleaseTabLists(CControlGrafixWnd* aWnd, std::vector<CListBox*>& aLists, std::vector<UINT32>& aIds) {
  for (size_t i = 0; i < aLists.size(); ++i) {
    aWnd->DeRegisterControl(static_cast<INT32>(aIds[i]));
    delete aLists[i];
  }
  aLists.clear();
  aIds.clear();
}

CSettingPage::CSettingPage(CControlGrafixWnd* aParentWnd, MSettingPageObserver* aObserver,
                           CAsyncTimerContainer* aTContainer)
    : CControlGrafixWnd(FALSE),
      CAsyncTimer(aTContainer),
      mParentWnd(aParentWnd),
      mObserver(aObserver),
      mTContainer(aTContainer) {}

CSettingPage::~CSettingPage() { Release(); }

void CSettingPage::SetEbookSettings(CEbookSettings* aEbookSettings) {
  if (aEbookSettings != nullptr) mEbookSettings = aEbookSettings;
}

UINT8 CSettingPage::CreateSettingWnd(AppId aAppId) {
  mAppId = static_cast<UINT8>(aAppId);
  mCurrentTab = 0;
  mTabCount = 0;
  DBG_LINE(KCAM, "[CSettingPage] CreateSettingWnd - start appid = %d  ", aAppId);
  mSettingListBoxVector.clear();
  mSettingListBoxIdVector.clear();
  if (!CSettingRows::HasPage(aAppId)) return 1;
  delete mRows;
  // The documents page has a Reflow row only for a document that reflows.
  const bool canReflow = mEbookSettings == nullptr || mEbookSettings->GetFileTypeforReflow();
  mRows = new CSettingRows(aAppId, mEbookSettings, canReflow);
  mTabCount = 1;
  if (!InSettingsApp()) TheScreenManager.SetEffect(SLIDE_FROM_RIGHT);
  CreateWindow(mParentWnd, APPLICATION, u"Setting page", 0, 0, kScreenWidth, kScreenHeight, 0, 0);
  mWindow->cBack = mWindow->wBack = kPageBackground;
  if (mpBgImage == nullptr) {
    mCtrlId = GetCTLID(TRUE);
    mpBgImage = new CPictureBoxBase(this);
    mpBgImage->SetAndPrepare(BMP_IMG_01_WIDGET_WIDGET_LIST_BG, 0, 0, kScreenWidth, kScreenHeight,
                             static_cast<INT32>(mCtrlId));
  }
  if (mpMainScroll == nullptr) {
    mpMainScroll = new CScrollBarBio(this);
    mpMainScroll->SetData(kScrollArrows);
  }
  DisableSoundOnVerticalSweep();
  DBG_LINE(KCAM, "[CSettingPage] CreateSettingWnd - end appid = %d  ", aAppId);
  return 0;
}

void CSettingPage::InitSettingPage(BOOL aTimeFlag) {
  DBG_LINE(KCAM, "[CSettingPage] InitSettingPage - start ");
  DBG_LINE(KCAM, "[CSettingPage] InitSettingPage mTabCount = %d", mTabCount);
  mTimeFlag = aTimeFlag != FALSE;
  if (mWindow == nullptr) return;
  SaveScrPort();
  ShowInFront();

  const SettingTextFn title = CSettingRows::PageTitle(static_cast<AppId>(mAppId));
  for (INT32 tab = 0; tab < mTabCount; ++tab) {
    UNICHAR* text = new UNICHAR[kTitleChars + 1]();
    const std::u16string t = SettingText(title);
    for (size_t i = 0; i < t.size() && i < kTitleChars; ++i) text[i] = t[i];
    mTabTexts.push_back(text);
    auto* list = new CListBox(this, this, mTContainer);
    const UINT32 id = GetCTLID(TRUE);
    CListBoxInfo info;
    info.mWnd = mWindow;
    info.mNumberOfItemsPerPage = kRowsPerPage;
    info.mListBoxRect = kListRect;
    info.mDrawingType = ESettingList;
    info.mScrollBarType = EScrollBarRight;
    info.mFlushType = EDelayedFlush;
    info.mSettingStyle = ESettingFixed2ndLine;
    list->InitListBox(info, -1);
    mSettingListBoxVector.push_back(list);
    mSettingListBoxIdVector.push_back(id);
  }
  RegisterControl(static_cast<INT32>(mSettingListBoxIdVector[static_cast<size_t>(mCurrentTab)]),
                  mSettingListBoxVector[static_cast<size_t>(mCurrentTab)]);

  mTabControlRect = kTabRect;
  mTabControlStruct = CTabControlStruct{this, mTabCount, mTabTexts.data(), mTabControlRect};
  mTabControl = new CTabControl(this, this, false);
  mTabControl->SetData(mTabControlStruct, static_cast<UINT8>(mCurrentTab));
  mTabControl->SetCurrentTab(mCurrentTab);
  mTabControl->PrepareControl();
  mTabControl->DrawControl();
  mTabControlId = GetCTLID(TRUE);
  RegisterControl(static_cast<INT32>(mTabControlId), mTabControl);

  CreateHandler();
  CreateListBoxWnd();
  ShowWindow(nullptr);
  RestoreScrPort();

  Report(nullptr, ESettingWndOpened, -1, -1, -1);
  mIsHidden = false;
  DBG_LINE(KCAM, "[CAMERA UI]:[ InitSettingPage mTimeFlag :%d]", mTimeFlag ? 1 : 0);
  if (Timed()) {
    CreateTimer("SettingTimer", static_cast<UNSIGNED>(mHiddenInterval), 0, NU_DISABLE_TIMER);
    StartSettingTimer();
  }
  DBG_LINE(KCAM, "[CSettingPage] InitSettingPage - end ");
}

void CSettingPage::CreateHandler() {
  if (mSettingHandler != nullptr) return;
  switch (mAppId) {
    case EAppVideoPlayer: mSettingHandler = new CSettingHandlerVideo(this, this); break;
    case EAppMusicPlayer: mSettingHandler = new CSettingHandlerMusic(this, this); break;
    case EAppAlbum: mSettingHandler = new CSettingHandlerAlbum(this, this); break;
    case EAppEbookViewer:
      mSettingHandler = new CSettingHandlerEbook(this, this, mEbookSettings,
                                                 mEbookSettings == nullptr || mEbookSettings->GetFileTypeforReflow());
      break;
    case EAppCamera: mSettingHandler = new CSettingHandlerCamera(this, this, this); break;
    case EAppCamcorder: mSettingHandler = new CSettingHandlerCamcorder(this, this, this, mParentWnd); break;
    default: break;
  }
  ASSERT(mSettingHandler != nullptr);
}

CListBox* CSettingPage::CurrentList() const {
  const size_t tab = static_cast<size_t>(mCurrentTab);
  return tab < mSettingListBoxVector.size() ? mSettingListBoxVector[tab] : nullptr;
}

void CSettingPage::CreateListBoxWnd() {
  DBG_LINE(KCAM, "[CSettingPage] CreateListBoxWnd() -- (1)[mCurrentTab = %d]", mCurrentTab);
  CListBox* list = CurrentList();
  ASSERT(list != nullptr);
  if (list == nullptr || mRows == nullptr) return;
  if (list->GetListBoxItemCount() > 0 && !mListBoxRefreshFlag) {
    list->SetFocus(mCurrentIndex);
    list->DrawListBox(true);
    DBG_LINE(KCAM, "[CSettingPage] CreateListBoxWnd() -- (3) ");
  } else {
    mListBoxRefreshFlag = false;
    list->ResetListBox(nullptr);
    for (INT32 i = 0; i < mRows->Count(); ++i) {
      const std::u16string title = SettingText(mRows->Row(i)->mTitle);
      const std::u16string value = mRows->ValueText(i);
      const UINT32 index = list->AddItem(reinterpret_cast<const UNICHAR*>(title.c_str()), kSettingRowType, nullptr,
                                         0, static_cast<UINT32>(i));
      // A value no choice matches leaves the row without a second line.
      if (!value.empty()) list->Add2ndLineText(index, reinterpret_cast<const UNICHAR*>(value.c_str()));
    }
    list->SetFocus(mCurrentIndex);
    list->DrawListBox(true);
  }
  if (mSettingHandler != nullptr) mSettingHandler->SetListBox(list);
}

void CSettingPage::Report(rsEvent* pEvent, SettingPageEvent aEvent, INT32 aTab, INT32 aParent, INT32 aChild) {
  if (mObserver != nullptr)
    mObserver->HandleSettingPageEvent(pEvent, aEvent, aTab, aParent, aChild, nullptr, nullptr, -1, -1);
}

void CSettingPage::StartSettingTimer() {
  if (!Timed()) return;
  CAsyncTimer::ResetTimer(static_cast<UNSIGNED>(mHiddenInterval), 0, NU_ENABLE_TIMER);
}

void CSettingPage::StopSettingTimer() {
  if (!Timed()) return;
  CAsyncTimer::ResetTimer(static_cast<UNSIGNED>(mHiddenInterval), 0, NU_DISABLE_TIMER);
}

void CSettingPage::CloseByKey(rsEvent* pEvent, const char* aLog) {
  mKeyBlocking = true;
  if (IsCameraPage()) {
    // The camera's own window closes its page, except inside the settings application.
    if (AppRunning(EAppSetting) && InSettingsApp()) HideWindow();
  } else {
    DBG_LINE(KGRAFIX, "%s", aLog);
    StopSettingTimer();
    if (mAppId == EAppEbookViewer) Report(pEvent, ESettingSysIndicator, -1, -1, -1);
    HideWindow();
  }
  Report(pEvent, ESettingWndClosed, -1, -1, -1);
}

INT32 CSettingPage::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (mIsHidden || pEvent == nullptr) return EKeyConsumed;
  StopSettingTimer();
  if (mPopupOpened && mSettingHandler != nullptr) {
    mSettingHandler->GrafixWndProc(aWnd, pEvent, aCommand);
    return EKeyConsumed;
  }
  SoundProc(pEvent, aCommand);
  if (pEvent->eventType == tkeyClick) {
    if (pEvent->eventButtons == EKEYDOWN) {
      if (!mKeyBlocking) CloseByKey(pEvent, "[Settings] Down Key Click - Setting Page Close");
      return EKeyConsumed;
    }
    CallControlProc(pEvent, aCommand);
  } else if (pEvent->eventType == tkeySweep) {
    if (mKeyBlocking) return EKeyConsumed;
    const INT16 speed = pEvent->eventUser[0];
    if (speed == ESWEEPIGNORE) {
      CallControlProc(pEvent, aCommand);
    } else {
      const INT16 strip = static_cast<INT16>(pEvent->eventButtons);
      if (pEvent->eventUser[1] == ESWEEPLEFT2RIGHT && (strip == kCloseStripA || strip == kCloseStripB) &&
          !InSettingsApp()) {
        CloseByKey(pEvent, "[Settings] Left to Right Sweep - Setting Page Close");
        return EKeyConsumed;
      }
    }
  } else {
    return EKeyConsumed;
  }
  StartSettingTimer();
  DBG_LINE(KCAM, "[CAMERA UI]:[ GrafixWndProc bStartTimer :%d]", Timed() ? 1 : 0);
  return EKeyConsumed;
}

void CSettingPage::TimerExpirationRoutineA(UNSIGNED /*aTimerBit*/) {
  DBG_LINE(KGRAFIX, "[Settings] Setting Timer Expire");
  CAsyncTimer::ResetTimer(static_cast<UNSIGNED>(mHiddenInterval), 0, NU_DISABLE_TIMER);
  if (IsCameraPage() && mStopCameraTimeFlag) return;
  if (mPopupOpened || gSysDlgOpened > 0 || gAppDlgOpencnt > 0) return;
  if (mSettingHandler != nullptr && mSettingHandler->mDlgOpened != 0) return;
  if (mKeyBlocking || mIsHidden) return;
  mKeyBlocking = true;
  if (IsCameraPage()) {
    SettingExitKeyBlock = true;
  } else {
    SoundOnSlideSettingWnd();
    if (mAppId == EAppEbookViewer) Report(nullptr, ESettingSysIndicator, -1, -1, -1);
    HideWindow();
  }
  Report(nullptr, ESettingWndClosed, -1, -1, -1);
}

void CSettingPage::TabChanged(INT32 aIndex, bool /*aUpdateFlag*/) {
  if (aIndex == mCurrentTab || aIndex < 0 || aIndex >= mTabCount) return;
  SaveScrPort();
  mCurrentIndex = 0;
  if (CListBox* old = CurrentList()) {
    DeRegisterControl(static_cast<INT32>(mSettingListBoxIdVector[static_cast<size_t>(mCurrentTab)]));
    old->HideListBox();
  }
  mCurrentTab = aIndex;
  RegisterControl(static_cast<INT32>(mSettingListBoxIdVector[static_cast<size_t>(mCurrentTab)]), CurrentList());
  PaintWindow();
  CreateListBoxWnd();
  ShowWindow(nullptr);
  RestoreScrPort();
}

void CSettingPage::ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 /*aChildIndex*/,
                                     UNICHAR* /*aItemText*/, UNICHAR* /*aAdditionalText*/, INT32 /*aCmd*/,
                                     UINT32 /*aItemId*/) {
  if (aEvent == EListBoxItemSelected && mSettingHandler != nullptr) {
    mSettingHandler->ParentItemSelected(static_cast<UINT32>(mCurrentTab), static_cast<UINT32>(aParentIndex));
  } else if (aEvent == EListBoxFocusChanged) {
    mCurrentIndex = static_cast<UINT32>(aParentIndex);
  }
}

void CSettingPage::HandleSettingHandlerEvent(SettingPageEvent aEvent, INT32 aParentIndex, INT32 aChildIndex) {
  switch (aEvent) {
    case ESettingPopupItemValueChanged:
      Report(nullptr, aEvent, mCurrentTab, aParentIndex, aChildIndex);
      return;
    case ESettingPopupContextSaved:
      mListBoxRefreshFlag = true;
      break;
    case ESettingPopupSavedAndClosed:
      mListBoxRefreshFlag = true;
      mCurrentIndex = static_cast<UINT32>(aParentIndex < 0 ? 0 : aParentIndex);
      CreateListBoxWnd();
      mPopupOpened = false;
      Report(nullptr, aEvent, mCurrentTab, aParentIndex, aChildIndex);
      DBG_LINE(KGRAFIX, "CSettingPage::HandleSettingHandlerEvent() mCurrentTab=%d  parentIndex = %d, aItemIndex = %d",
               mCurrentTab, aParentIndex, aChildIndex);
      break;
    case ESettingPopupCancelAndClosed:
    case ESettingPopupWndClosed:
      mPopupOpened = false;
      break;
    case ESettingPopupWndOpened:
      mPopupOpened = true;
      break;
    default:
      Report(nullptr, aEvent, -1, -1, -1);
      break;
  }
  // A closed popup keeps the toolkit's focus, hidden: the page takes the keys again.
  const TK_WINDOW focus = TK_Current_Window();
  if (!mPopupOpened && !mIsHidden && mWindow != nullptr && (focus == nullptr || (focus->wAttrib & HIDEATTR) != 0)) {
    TK_Set_Focus(mWindow);
  }
  if (Timed() && !mIsHidden) StartSettingTimer();
  DBG_LINE(KCAM, "[CAMERA UI]:[ HandleSettingHandlerEvent mTimeFlag :%d]", mTimeFlag ? 1 : 0);
}

void CSettingPage::SoundOnSweepLeftToRight() {
  if (InSettingsApp()) {
    MSoundProc::SoundOnSweepLeftToRight();
  } else {
    SoundOnSlideSettingWnd();
  }
}

void CSettingPage::HideWindow() {
  DBG_LINE(KCAM, "[CAMERA UI]:[ HideWindow mIsHidden :%d]", mIsHidden ? 1 : 0);
  if (mIsHidden) return;
  mIsHidden = true;
  if (CListBox* list = CurrentList()) list->HideListBox();
  if (!InSettingsApp() && IsActiveWnd() && gBatteryLevel != 0) TheScreenManager.SetEffect(SLIDE_TO_RIGHT);
  CControlGrafixWnd::HideWindow();
}

void CSettingPage::UnHideWindow() {
  DBG_LINE(KCAM, "[CSettingPage] UnHideWindow ");
  if (!mIsHidden) return;
  if (CListBox* list = CurrentList()) {
    list->SetFocus(0);
    list->DrawListBox(true);
  }
  if (!InSettingsApp()) TheScreenManager.SetEffect(SLIDE_FROM_RIGHT);
  CControlGrafixWnd::UnHideWindow(true);
  mIsHidden = false;
  mKeyBlocking = false;
  StartSettingTimer();
  DBG_LINE(KCAM, "[CAMERA UI]:[ UnHideWindow mTimeFlag :%d]", mTimeFlag ? 1 : 0);
}

INT32 CSettingPage::GrafixExitProc(TK_WINDOW /*aWnd*/) {
  Release();
  return 0;
}

void CSettingPage::Release() {
  if (mReleased) return;
  mReleased = true;
  mKeyBlocking = true;
  if (mpBgImage != nullptr) {
    DeRegisterControl(static_cast<INT32>(mCtrlId));
    delete mpBgImage;
    mpBgImage = nullptr;
  }
  delete mpMainScroll;
  mpMainScroll = nullptr;
  if (Timed()) CAsyncTimer::DeleteTimer();
  delete mSettingHandler;
  mSettingHandler = nullptr;
  if (mTabControl != nullptr) {
    DeRegisterControl(static_cast<INT32>(mTabControlId));
    delete mTabControl;
    mTabControl = nullptr;
  }
  for (UNICHAR* text : mTabTexts) delete[] text;
  mTabTexts.clear();
  ReleaseTabLists(this, mSettingListBoxVector, mSettingListBoxIdVector);
  delete mRows;
  mRows = nullptr;
  mCurrentTab = 0;
}
