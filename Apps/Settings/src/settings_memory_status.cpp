// The memory status page.

#include "Apps/Settings/inc/settings_memory_status.h"

#include <string>

#include "UIFramework/inc/grafix_system.h"
#include "Apps/Common/inc/setting_page.h"
#include "Apps/Settings/inc/settings_text.h"
#include "MsgRouter/src/FileMgr/drive_managers.h"
#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"
#include "image_index.h"

namespace {

const CRect kListRect(8, 120, 312, 120);
const CRect kBarRect(6, 106, 308, 9);
constexpr INT32 kTextX = 16;
constexpr INT32 kTextW = 295;
// The bar counts its length in the units of a clip's time: the used share of a fixed length.
constexpr INT32 kBarFull = 300000;

void Copy(UNICHAR* aOut, INT32 aChars, const std::u16string& aText) {
  INT32 i = 0;
  for (; i + 1 < aChars && static_cast<size_t>(i) < aText.size(); ++i) aOut[i] = aText[static_cast<size_t>(i)];
  aOut[i] = 0;
}

std::u16string KilobyteText(UINT64 aBytes) {
  const std::string number = std::to_string(MemoryStatusKilobytes(aBytes));
  return std::u16string(number.begin(), number.end()) + u" " + SettingsText(LSETTING_MEMORY_STATUS_KB);
}

}  // namespace

UINT64 MemoryStatusKilobytes(UINT64 aBytes) { return aBytes < 1024 ? 0 : (aBytes + 1023) / 1024; }

CSettingsMemoryStatus::CSettingsMemoryStatus(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer)
    : CControlGrafixWnd(TRUE), mParentWnd(aParentWnd), mTContainer(aTContainer) {}

CSettingsMemoryStatus::~CSettingsMemoryStatus() { GrafixExitProc(mWindow); }

void CSettingsMemoryStatus::CreateSettingWnd() {
  const std::u16string title = SettingsText(LSETTING_MEMORY_STATUS);
  CreateWindow(mParentWnd, APPLICATION, reinterpret_cast<const UNICHAR*>(title.c_str()), 0, 0, kScreenWidth,
               kScreenHeight, 0, 0);
  theWndSetUp.wBack = kSettingsKeyColour;
  theWndSetUp.wBackChangeFlag = 1;
  WindowSetup();
  SettingsUseBackground(mWindow);
  SettingsBackgroundControl(this, rect{0, 0, kScreenWidth, kScreenHeight});
  DisableSoundOnVerticalSweep();
}

void CSettingsMemoryStatus::InitSettingsMemoryStatus() {
  if (mWindow == nullptr) return;
  SaveScrPort();
  ShowInFront();

  auto* list = new CListBox(this, this, mTContainer);
  CListBoxInfo info;
  info.mWnd = mWindow;
  info.mNumberOfItemsPerPage = 4;
  info.mListBoxRect = kListRect;
  info.mDrawingType = ESettingList;
  info.mScrollBarType = EScrollBarNone;
  info.mFlushType = EDelayedFlush;
  info.mSettingStyle = ESettingStyleNone;
  list->InitListBox(info, -1);
  const UINT32 listId = GetCTLID(TRUE);
  mSettingListBoxVector.push_back(list);
  mSettingListBoxIdVector.push_back(listId);
  RegisterControl(static_cast<INT32>(listId), list);
  SetListBox(list);

  DrawTabHeader(this, this, SettingsText(LSETTING_MEMORY_STATUS_ONPMP));

  CTRL_Paint_Controls(mWindow);
  BuildList();
  RestoreScrPort();
  ShowWindow(nullptr, TRUE);
  mIsHidden = false;
}

void CSettingsMemoryStatus::BuildList() {
  ASSERT(mListBox != nullptr);
  if (mListBox == nullptr) return;
  if (mListBox->GetListBoxItemCount() == 0 || mListBoxRefreshFlag) {
    mListBoxRefreshFlag = false;
    mListBox->ResetListBox(nullptr);
    const struct {
      ENUM_LSetting text;
      UINT32 folder;
    } rows[] = {{LSETTING_MEMORY_STATUS_IMAGE, EListFloderImgImage},
                {LSETTING_MEMORY_STATUS_VIDEO, EListFloderImgVideo},
                {LSETTING_MEMORY_STATUS_SOUND, EListFloderImgSound},
                {LSETTING_MEMORY_STATUS_OTHER, EListFloderImgOther}};
    for (const auto& row : rows) {
      const std::u16string text = SettingsText(row.text);
      mListBox->AddItem(reinterpret_cast<const UNICHAR*>(text.c_str()), EListText | row.folder | EListNoneFocused,
                        nullptr, -1, 0, false, 0, 1, 0);
    }
    MakeCaptions();
    mListBox->DrawListBox(true);
    MakeFigures();
    PaintWindow();
  } else {
    MakeCaptions();
    mListBox->SetFocus(mCurrentIndex);
    mListBox->DrawListBox(true);
    MakeFigures();
    mListBox->RefreshListBox();
  }
}

void CSettingsMemoryStatus::MakeCaptions() {
  if (mTextSample == nullptr) {
    Copy(mMaximumText, kValueChars, SettingsText(LSETTING_MEMORY_STATUS_MAXIMUM));
    Copy(mAvailableText, kValueChars, SettingsText(LSETTING_MEMORY_STATUS_AVAILABLE));
    mTextSample = SettingsTextControl(this, LTEXT, mMaximumText, kTextX, 60, kTextW, 20, SS_16b, nullptr);
    mTextSample2 = SettingsTextControl(this, LTEXT, mAvailableText, kTextX, 80, kTextW, 20, SS_16b, nullptr);
  }
  SettingsShowControl(this, mTextSample, true);
  SettingsShowControl(this, mTextSample2, true);
}

void CSettingsMemoryStatus::MakeFigures() {
  // Totals of 4 GB and more are kept whole: the figures are counted in 64 bits.
  UINT64 figures[6] = {};
  if (mNandFileMgr == nullptr) mNandFileMgr = new NandFileMgr;
  mNandFileMgr->memoryStatus(figures);
  delete mNandFileMgr;
  mNandFileMgr = nullptr;

  DBG_LINE(KGRAFIX, "[Settings] memory status KB: %llu %llu %llu %llu %llu %llu",
           static_cast<unsigned long long>(MemoryStatusKilobytes(figures[0])),
           static_cast<unsigned long long>(MemoryStatusKilobytes(figures[1])),
           static_cast<unsigned long long>(MemoryStatusKilobytes(figures[2])),
           static_cast<unsigned long long>(MemoryStatusKilobytes(figures[3])),
           static_cast<unsigned long long>(MemoryStatusKilobytes(figures[4])),
           static_cast<unsigned long long>(MemoryStatusKilobytes(figures[5])));
  UNICHAR* values[] = {mWFileSize, mFreeSize, mImgSize, mVodSize, mSndSize, mOthSize};
  for (int i = 0; i < 6; ++i) Copy(values[i], kValueChars, KilobyteText(figures[i]));
  CTRL** controls[] = {&mMemSample, &mMemSample2, &mMemSampleImg, &mMemSampleVdo, &mMemSampleSnd, &mMemSampleOt};
  const INT32 ys[] = {63, 83, 126, 156, 186, 216};
  for (int i = 0; i < 6; ++i) {
    SettingsDeleteControl(this, *controls[i]);
    *controls[i] = SettingsTextControl(this, RTEXT, values[i], kTextX, ys[i], kTextW, i < 2 ? 20 : 30,
                                       i < 2 ? SS_16b : SS_18b, nullptr);
  }

  mMemoryTotal = figures[0];
  mMemoryAvailable = figures[0] >= figures[1] ? figures[0] - figures[1] : 0;
  if (mProgressBar == nullptr) mProgressBar = new CProgressBar(this);
  mProgressBar->SetData(kBarRect, EPMPPlayerProgressBarStyle);
  mProgressBar->PrepareControl();
  mProgressBar->SetFullTime(kBarFull);
  mProgressBar->SetCurTime(
      mMemoryTotal == 0 ? 0 : static_cast<INT32>(mMemoryAvailable * static_cast<UINT64>(kBarFull) / mMemoryTotal));
  mProgressBar->DrawProgressBar();
  for (CTRL** c : controls) SettingsShowControl(this, *c, true);
}

void CSettingsMemoryStatus::HideWindow() {
  if (mIsHidden) return;
  mIsHidden = true;
  if (mListBox != nullptr) mListBox->HideListBox();
  CControlGrafixWnd::HideWindow();
}

void CSettingsMemoryStatus::UnHideWindow() {
  if (!mIsHidden) return;
  if (mListBox != nullptr) {
    mListBox->SetFocus(0);
    mListBox->DrawListBox(true);
  }
  CControlGrafixWnd::UnHideWindow(true);
  mIsHidden = false;
}

INT32 CSettingsMemoryStatus::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (mIsHidden || pEvent == nullptr) return 0;
  SoundProc(pEvent, aCommand);
  if (pEvent->eventType == tkeyClick && pEvent->eventButtons == EKEYDOWN) HideWindow();
  return 0;
}

INT32 CSettingsMemoryStatus::GrafixExitProc(TK_WINDOW) {
  if (mReleased) return 0;
  mReleased = true;
  ReleaseTabHeader(this);
  delete mProgressBar;
  mProgressBar = nullptr;
  ReleaseTabLists(this, mSettingListBoxVector, mSettingListBoxIdVector);
  mListBox = nullptr;
  mCurrentTab = 0;
  for (CTRL** c : {&mTextSample, &mTextSample2, &mMemSample, &mMemSample2, &mMemSampleImg, &mMemSampleVdo,
                   &mMemSampleSnd, &mMemSampleOt}) {
    SettingsDeleteControl(this, *c);
  }
  return 0;
}
