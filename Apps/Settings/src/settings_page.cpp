// The main settings page: its tabs and lists, the item tree with the stored values, key routing
// and the memory pages' refresh. The row operations are in settings_page_values.cpp (the value
// popups and what they drive) and settings_page_ops.cpp (pages, format, reset).

#include "Apps/Settings/inc/settings_page.h"

#include <cstring>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "UIFramework/inc/grafix_system.h"
#include "Apps/Common/inc/DataManager.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "Apps/Settings/inc/settings_items.h"
#include "Apps/Settings/inc/settings_memory.h"
#include "Apps/Settings/inc/settings_memory_detail.h"
#include "Apps/Settings/inc/settings_memory_status.h"
#include "Apps/Settings/inc/settings_text.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "base/DBGUTL/debug.h"
#include "image_index.h"
#include "Apps/Tutorial/inc/tutorialMainWnd.h"

namespace {

constexpr UINT16 kPageBackground = kSettingsKeyColour;
constexpr UINT32 kTabTextChars = 255;
const CRect kTabRect(0, 0, 320, 60);
const CRect kListRect(0, 72, 320, 156);
const CRect kSampleRect(5, 70, 310, 160);

bool TextTab(UINT32 aTab) { return aTab == TTutorialPage || aTab == TSettingPmpReset; }
bool PlainTab(UINT32 aTab) { return aTab == TSettingApplications || aTab == TSettingMemory; }

template <typename T>
void DeleteNull(T*& aObject) {
  delete aObject;
  aObject = nullptr;
}

}  // namespace

bool SettingsPasswordMatches(const char* aTyped) {
  return gPhonePassword != nullptr && aTyped != nullptr && std::strcmp(aTyped, gPhonePassword) == 0;
}

CSettingsPage::CSettingsPage(CControlGrafixWnd* aParentWnd, MSettingsPageObserver* aObserver,
                             CAsyncTimerContainer* aTContainer)
    : CControlGrafixWnd(TRUE), mParentWnd(aParentWnd), mTContainer(aTContainer), mObserver(aObserver) {
  mSettingsSettingDB = new GSettingDB;
  mMusicDB = new MusicDB;
  mAlbumDB = new AlbumDB;
  mFileViewerDB = new FileViewerDB;
  mFileMgr = new FileManager;
}

CSettingsPage::~CSettingsPage() { GrafixExitProc(mWindow); }

UINT8 CSettingsPage::CreateSettingWnd(AppId aAppId) {
  mAppId = aAppId;
  mCurrentTab = 0;
  mTabCount = 0;
  if (mAppInterface == nullptr) mAppInterface = new CAppInterface;
  mSettingListBoxVector.clear();
  mSettingListBoxIdVector.clear();
  if (aAppId != EAppSetting) return 1;
  mTabCount = NumofTapPage;
  CreateWindow(mParentWnd, APPLICATION, nullptr, 0, 0, kScreenWidth, kScreenHeight, 0, 0);
  theWndSetUp.wBack = kPageBackground;
  theWndSetUp.wBackChangeFlag = 1;
  theWndSetUp.wTitle = u"Setting page";
  WindowSetup();
  SettingsUseBackground(mWindow);
  SettingsBackgroundControl(this, rect{0, 0, kScreenWidth, kScreenHeight});
  if (mpBgImage == nullptr) {
    mCtrlId = GetCTLID(TRUE);
    mpBgImage = new CPictureBoxBase(this);
    mpBgImage->SetAndPrepare(BMP_IMG_01_WIDGET_WIDGET_LIST_BG, 0, 0, kScreenWidth, kScreenHeight,
                             static_cast<INT32>(mCtrlId));
  }
  DisableSoundOnVerticalSweep();
  return 0;
}

void CSettingsPage::InitSettingsPage() {
  if (mAppId != EAppSetting || mWindow == nullptr) return;
  SaveScrPort();
  ShowInFront();

  for (UINT32 tab = 0; tab < mTabCount; ++tab) {
    mTabTexts[tab] = new UNICHAR[kTabTextChars]();
    auto* list = new CListBox(this, this, mTContainer);
    CListBoxInfo info;
    info.mWnd = mWindow;
    info.mNumberOfItemsPerPage = PlainTab(tab) ? 6 : 3;
    info.mListBoxRect = kListRect;
    info.mDrawingType = ESettingList;
    info.mScrollBarType = EScrollBarRight;
    info.mFlushType = EDelayedFlush;
    info.mSettingStyle = PlainTab(tab) ? ESettingStyleNone : ESettingFixed2ndLine;
    list->InitListBox(info, -1);
    mSettingListBoxVector.push_back(list);
    mSettingListBoxIdVector.push_back(GetCTLID(TRUE));
  }
  RegisterControl(static_cast<INT32>(mSettingListBoxIdVector[mCurrentTab]), CurrentList());

  for (UINT32 tab = 0; tab < mTabCount; ++tab) {
    const std::u16string name = SettingsText(SettingsTabName(tab));
    for (size_t i = 0; i < name.size() && i + 1 < kTabTextChars; ++i) mTabTexts[tab][i] = name[i];
  }
  mTabControlRect = kTabRect;
  mTabControlStruct = CTabControlStruct{this, static_cast<INT32>(mTabCount), mTabTexts, mTabControlRect};
  mTabControl = new CTabControl(this, this, false);
  mTabControl->SetData(mTabControlStruct, 0);
  mTabControl->SetCurrentTab(static_cast<INT32>(mCurrentTab));
  mTabControl->PrepareControl();
  mTabControl->DrawControl();
  mTabControlId = GetCTLID(TRUE);
  RegisterControl(static_cast<INT32>(mTabControlId), mTabControl);

  CTRL_Paint_Controls(mWindow);
  CreateListBoxWnd();
  RestoreScrPort();
  ShowWindow(nullptr, TRUE);
  Report(nullptr, EMainSettingWndOpened);
  mIsHidden = false;
}

CListBox* CSettingsPage::CurrentList() const {
  return mCurrentTab < mSettingListBoxVector.size() ? mSettingListBoxVector[mCurrentTab] : nullptr;
}

void CSettingsPage::FillList(CListBox* aList, UINT32 aTab) {
  aList->ResetListBox(nullptr);
  const std::vector<SettingsItem>& rows = SettingsTabRows(aTab);
  for (size_t i = 0; i < rows.size(); ++i) {
    const SettingsItem& row = rows[i];
    const std::u16string title = SettingsText(row.mTitle);
    if (row.mColumn == ESettingsNoValue) {
      aList->AddItem(reinterpret_cast<const UNICHAR*>(title.c_str()), EListText, nullptr, -1, 0, false, 0, 1, 0);
      continue;
    }
    const UINT32 index = aList->AddItem(reinterpret_cast<const UNICHAR*>(title.c_str()), EListText | E2ndLineText,
                                        nullptr, -1, 0, false, 0, 1, 0);
    const INT32 value = ReadSettingsColumn(*mSettingsSettingDB, row.mColumn);
    // A value outside the row's table shows no second line.
    if (value >= 0 && static_cast<size_t>(value) < row.mValues.size()) {
      const std::u16string text = SettingsUtf16(row.mValues[static_cast<size_t>(value)](SettingsLanguage()));
      aList->Add2ndLineText(index, reinterpret_cast<const UNICHAR*>(text.c_str()));
    }
  }
}

void CSettingsPage::CreateListBoxWnd() {
  if (mAppId != EAppSetting) return;
  CListBox* list = CurrentList();
  if (list == nullptr) return;
  if (list->GetListBoxItemCount() == 0 || mListBoxRefreshFlag) {
    mListBoxRefreshFlag = false;
    FillList(list, mCurrentTab);
    DrawSampleText();
    if (!TextTab(mCurrentTab)) {
      list->SetFocus(mCurrentIndex);
      list->DrawListBox(true);
    }
  } else {
    DrawSampleText();
    list->SetFocus(mCurrentIndex);
    list->DrawListBox(true);
  }
  SetListBox(list);
}

void CSettingsPage::DrawSampleText() {
  if (!TextTab(mCurrentTab)) {
    SettingsShowControl(this, mTextSample, false);
    return;
  }
  SettingsDeleteControl(this, mTextSample);
  const std::u16string text = mCurrentTab == TTutorialPage ? SettingsText(LTUTORIAL_SETTING_TAP_MAINTEXT)
                                                           : SettingsText(LSETTING_DLG_PMP_RESET_SENTENCE);
  std::fill(std::begin(mPMPReset), std::end(mPMPReset), u'\0');
  for (size_t i = 0; i < text.size() && i + 1 < std::size(mPMPReset); ++i) mPMPReset[i] = text[i];
  mTextSample = SettingsTextControl(this, LTEXT, mPMPReset, kSampleRect.mXPos, kSampleRect.mYPos,
                                    static_cast<INT32>(kSampleRect.mWidth), static_cast<INT32>(kSampleRect.mHeight),
                                    SS_18b, &mTextSampleId);
  if (mTextSample != nullptr) mTextSample->drawMultiLine = 1;
  SettingsShowControl(this, mTextSample, true);
}

void CSettingsPage::TabChanged(INT32 aIndex, bool /*aUpdateFlag*/) {
  if (aIndex < 0 || static_cast<UINT32>(aIndex) >= mTabCount || static_cast<UINT32>(aIndex) == mCurrentTab) return;
  mCurrentIndex = 0;
  mParentWnd->SaveScrPort();
  if (CListBox* old = CurrentList()) {
    DeRegisterControl(static_cast<INT32>(mSettingListBoxIdVector[mCurrentTab]));
    old->HideListBox();
  }
  mCurrentTab = static_cast<UINT32>(aIndex);
  RegisterControl(static_cast<INT32>(mSettingListBoxIdVector[mCurrentTab]), CurrentList());
  CreateListBoxWnd();
  Redraw();
  mParentWnd->RestoreScrPort();
}

void CSettingsPage::Redraw() {
  if (mWindow == nullptr || mIsHidden) return;
  SaveScrPort();
  MoveToFront();
  TK_Set_Focus(mWindow);
  PaintWindow();
  if (!TextTab(mCurrentTab) && CurrentList() != nullptr) CurrentList()->DrawListBox(true);
  ShowWindow(nullptr, TRUE);
  RestoreScrPort();
}

void CSettingsPage::ListBoxKeyClicked(ListBoxEvent aListBoxEvent, INT32 aParentIndex, INT32, UNICHAR*, UNICHAR*,
                                      INT32, UINT32) {
  if (aListBoxEvent == EListBoxItemSelected && aParentIndex >= 0) {
    DoNextOperation(mCurrentTab, static_cast<UINT32>(aParentIndex));
  } else if (aListBoxEvent == EListBoxFocusChanged && aParentIndex >= 0) {
    mCurrentIndex = static_cast<UINT32>(aParentIndex);
  }
}

void CSettingsPage::Report(rsEvent* pEvent, MainSettingPageEvent aEvent) {
  if (mObserver != nullptr) mObserver->HandleSettingsPageEvent(pEvent, aEvent, -1, -1, -1, nullptr, nullptr, -1, -1);
}

INT32 CSettingsPage::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  if (mPopupWnd != nullptr && !mPopupWnd->IsHidden()) return mPopupWnd->GrafixWndProc(aWnd, pEvent, aCommand);
  for (CSettingPage* page : {mVideoSettingPage, mMusicSettingPage, mAlbumSettingPage, mEbookSettingPage,
                             mCameraSettingPage, mCamcoderSettingPage}) {
    if (page != nullptr && !page->IsHidden()) return page->GrafixWndProc(aWnd, pEvent, aCommand);
  }
  if (mSettingsMemory != nullptr && !mSettingsMemory->IsHidden()) {
    return mSettingsMemory->GrafixWndProc(aWnd, pEvent, aCommand);
  }
  if (mSettingsMemoryStatus != nullptr && !mSettingsMemoryStatus->IsHidden()) {
    return mSettingsMemoryStatus->GrafixWndProc(aWnd, pEvent, aCommand);
  }
  if (mSettingsMemoryDetail != nullptr && !mSettingsMemoryDetail->IsHidden()) {
    return mSettingsMemoryDetail->GrafixWndProc(aWnd, pEvent, aCommand);
  }
  if (CNumberControl* entry = mNumberControl) {
    entry->GrafixWndProc(aWnd, pEvent, aCommand);
    // The entry reports from inside its own key handling; it goes once that has returned.
    if (entry != mNumberControl) delete entry;
    return 0;
  }
  if (mOptionWnd != nullptr && !mOptionWnd->IsHidden()) return mOptionWnd->GrafixWndProc(aWnd, pEvent, aCommand);

  SoundProc(pEvent, aCommand);
  if (pEvent->eventType == tkeyClick) {
    switch (pEvent->eventButtons) {
      case EKEYUP: PopOptionWnd(); break;
      case EKEYCENTER:
        if (mCurrentTab == TTutorialPage) CTutorialMainWnd::AppInit_Tutorial(TRUE);
        if (mCurrentTab == TSettingPmpReset) PMPReset();
        CallControlProc(pEvent, aCommand);
        break;
      case EKEYDOWN:
        mIsHidden = true;
        if (mObserver != nullptr) {
          mObserver->HandleSettingsPageEvent(pEvent, EMainSettingWndClosed, -1, -1, -1, nullptr, nullptr, -1, -1);
        }
        break;
      default: CallControlProc(pEvent, aCommand); break;
    }
  } else if (pEvent->eventType == tkeySweep || pEvent->eventType == tkeyLongPressNHold) {
    CallControlProc(pEvent, aCommand);
  }
  return 0;
}

void CSettingsPage::PopOptionWnd() {
  DeleteNull(mOptionWnd);
  mOptionWnd = OpenJumpMenuOnly(true, this, static_cast<UINT16>(EAppSetting), this, mTContainer);
}

void CSettingsPage::HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32, UNICHAR*, UNICHAR*,
                                         INT32) {
  DBG_LINE(KGRAFIX, "[Settings] HandleOptionWndEvent %d (%d)", aEvent, aParentIndex);
}

void CSettingsPage::HandleSettingPageEvent(rsEvent*, SettingPageEvent, INT32, INT32, INT32, UNICHAR*, UNICHAR*,
                                           INT32, INT32) {}

bool CSettingsPage::IsActiveMemoryStatus() const {
  return mSettingsMemoryStatus != nullptr && !mSettingsMemoryStatus->IsHidden();
}

void CSettingsPage::RefreshMemoryStatus() {
  DBG_LINE(KGRAFIX, "[Settings] RefreshMemoryStatus");
  DeleteNull(mSettingsMemoryStatus);
  mSettingsMemoryStatus = new CSettingsMemoryStatus(mParentWnd, mTContainer);
  mSettingsMemoryStatus->CreateSettingWnd();
  mSettingsMemoryStatus->InitSettingsMemoryStatus();
}

bool CSettingsPage::IsActiveMemoryCardDetails() const {
  return gTflashStatus != 0 && mSettingsMemoryDetail != nullptr && !mSettingsMemoryDetail->IsHidden();
}

void CSettingsPage::RefreshMemoryCardDetails() {
  if (gTflashStatus == 0) return;
  DBG_LINE(KGRAFIX, "[Settings] RefreshMemoryCardDetails");
  DeleteNull(mSettingsMemoryDetail);
  mSettingsMemoryDetail = new CSettingsMemoryDetail(mParentWnd, mTContainer);
  mSettingsMemoryDetail->CreateMemoryCardStatus();
  mSettingsMemoryDetail->SetMemoryCardStatus();
}

INT32 CSettingsPage::GrafixExitProc(TK_WINDOW /*aWnd*/) {
  if (mReleased) return 0;
  mReleased = true;
  if (mpBgImage != nullptr) {
    DeRegisterControl(static_cast<INT32>(mCtrlId));
    DeleteNull(mpBgImage);
  }
  DeleteNull(mSettingsSettingDB);
  if (mTabControl != nullptr) {
    DeRegisterControl(static_cast<INT32>(mTabControlId));
    DeleteNull(mTabControl);
  }
  for (UNICHAR*& text : mTabTexts) {
    delete[] text;
    text = nullptr;
  }
  SettingsDeleteControl(this, mTextSample);
  ReleaseTabLists(this, mSettingListBoxVector, mSettingListBoxIdVector);
  mListBox = nullptr;
  mCurrentTab = 0;
  DeleteValuePopup();
  for (CSettingPage** page : {&mVideoSettingPage, &mMusicSettingPage, &mAlbumSettingPage, &mEbookSettingPage,
                              &mCameraSettingPage, &mCamcoderSettingPage}) {
    DeleteNull(*page);
  }
  DeleteNull(mSettingsMemory);
  DeleteNull(mAppInterface);
  DeleteNull(mFileMgr);
  DeleteNull(mMusicDB);
  DeleteNull(mAlbumDB);
  DeleteNull(mFileViewerDB);
  DeleteNull(mSettingsMemoryStatus);
  DeleteNull(mSettingsMemoryDetail);
  DeleteNull(mOptionWnd);
  DeleteNull(mNumberControl);
  return 0;
}
