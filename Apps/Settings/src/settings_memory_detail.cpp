// The memory card detail page.

#include "Apps/Settings/inc/settings_memory_detail.h"

#include <algorithm>
#include <string>

#include "UIFramework/inc/grafix_system.h"
#include "Apps/Settings/inc/settings_text.h"
#include "MsgRouter/src/FileMgr/drive_managers.h"
#include "QNV5/API/qnv5.h"
#include "image_index.h"

namespace {

constexpr INT32 kCaptionX = 19;
constexpr INT32 kCaptionGap = 20;
constexpr INT32 kValueGap = 10;

void Copy(UNICHAR* aOut, INT32 aChars, const std::u16string& aText) {
  INT32 i = 0;
  for (; i + 1 < aChars && static_cast<size_t>(i) < aText.size(); ++i) aOut[i] = aText[static_cast<size_t>(i)];
  aOut[i] = 0;
}

INT32 CaptionWidth(const UNICHAR* aText) {
  grafPort* port = thePort();
  if (port == nullptr || SS_20b == nullptr) return 0;
  fontRcd* old = port->txFont;
  SetFont(SS_20b);
  const INT32 width = StringWidth16(aText);
  if (old != nullptr) SetFont(old);
  return width;
}

}  // namespace

UINT64 MemoryCardKilobytes(UINT64 aBytes) { return aBytes <= 1024 ? 0 : aBytes / 1024; }

void CSettingsMemoryDetail::FileSize2String(UNICHAR* aSize, UINT64 aFileSize) {
  const std::string number = std::to_string(MemoryCardKilobytes(aFileSize));
  Copy(aSize, kValueChars, std::u16string(number.begin(), number.end()) + u" " + SettingsText(LSETTING_MEMORY_STATUS_KB));
}

CSettingsMemoryDetail::CSettingsMemoryDetail(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer)
    : CControlGrafixWnd(TRUE), mParentWnd(aParentWnd), mTContainer(aTContainer) {}

CSettingsMemoryDetail::~CSettingsMemoryDetail() {
  ReleaseTabHeader(this);
  delete mCmdBar;
  delete mExternalFileMgr;
  for (CTRL** c : {&mBackground, &mNameTitle, &mMaximum, &mAvailable, &mMemSample, &mMemSample2, &mMemSampleImg}) {
    SettingsDeleteControl(this, *c);
  }
}

void CSettingsMemoryDetail::CreateMemoryCardStatus() {
  const std::u16string title = SettingsText(LSETTING_MEMORY_CARD_DETAILS);
  CreateWindow(mParentWnd, APPLICATION, reinterpret_cast<const UNICHAR*>(title.c_str()), 0, 0, kScreenWidth,
               kScreenHeight, 0, 0);
  theWndSetUp.wBack = kSettingsKeyColour;
  theWndSetUp.wBackChangeFlag = 1;
  theWndSetUp.removeAttrib = HIDEATTR;
  WindowSetup();
  SettingsUseBackground(mWindow);
  MoveToFront();
  TK_Set_Focus(mWindow);
}

INT32 CSettingsMemoryDetail::SetMemoryCardStatus() {
  if (mWindow == nullptr) return 0;
  SaveScrPort();
  mBackground = SettingsBackgroundControl(this, rect{0, 0, kScreenWidth, kScreenHeight});
  DrawTabHeader(this, this, SettingsText(LSETTING_MEMORY_CARD_DETAILS));

  Copy(mNameText, kCaptionChars, SettingsText(LSETTING_MEMORY_CARD_DETAILS_NAME));
  Copy(mMaximumText, kCaptionChars, SettingsText(LSETTING_MEMORY_CARD_DETAILS_MAXIMUM));
  Copy(mAvailableText, kCaptionChars, SettingsText(LSETTING_MEMORY_CARD_DETAILS_AVAILABLE));
  const INT32 nameWidth = CaptionWidth(mNameText);
  const INT32 maximumWidth = CaptionWidth(mMaximumText);
  const INT32 availableWidth = CaptionWidth(mAvailableText);
  mNameTitle = SettingsTextControl(this, LTEXT, mNameText, kCaptionX, 61, nameWidth + kCaptionGap, 30, SS_20b, nullptr);
  mMaximum = SettingsTextControl(this, LTEXT, mMaximumText, kCaptionX, 91, maximumWidth + kCaptionGap, 30, SS_20b,
                                 nullptr);
  mAvailable = SettingsTextControl(this, LTEXT, mAvailableText, kCaptionX, 121, availableWidth + kCaptionGap, 30,
                                   SS_20b, nullptr);

  // Cards of 4 GB and more keep their size: the products are taken in 64 bits.
  t_statfs fs{};
  qnv5_statfs(u"/b/", &fs);
  FileSize2String(mImgSize, static_cast<UINT64>(fs.f_blocks) * fs.f_bsize);
  FileSize2String(mFreeSize, static_cast<UINT64>(fs.f_bfree) * fs.f_bsize);
  Copy(mMemoryCardName, kCaptionChars, SettingsText(LCAMERA_SETTINGS_DEFAULT_STORAGE_MEMORY_CARD));
  // The values stand on their captions' lines, in one column after the widest caption, so
  // the column moves with the captions of each language.
  const INT32 valueX = kCaptionX + std::max({nameWidth, maximumWidth, availableWidth}) + kValueGap;
  mMemSample = SettingsTextControl(this, LTEXT, mMemoryCardName, valueX, 61, 170, 30, SS_20b, nullptr);
  mMemSample2 = SettingsTextControl(this, LTEXT, mImgSize, valueX, 91, 150, 30, SS_20b, nullptr);
  mMemSampleImg = SettingsTextControl(this, LTEXT, mFreeSize, valueX, 121, 150, 30, SS_20b, nullptr);

  if (mCmdBar == nullptr) {
    mCmdBar = new CCommandBar(this);
    mCmdBar->SetData(ECmdBackOnlyR, CRect(0, 210, 320, 30), ETextWhite, true);
    mCmdBar->PrepareControl();
  }
  for (CTRL* c : {mNameTitle, mMaximum, mAvailable, mMemSample, mMemSample2, mMemSampleImg}) {
    if (c != nullptr) c->cAttrib &= ~HIDEATTR;
  }
  PaintWindow();
  ShowWindow(nullptr, TRUE);
  RestoreScrPort();
  mIsHidden = false;
  return 0;
}

INT32 CSettingsMemoryDetail::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  SoundProc(pEvent, aCommand);
  if (pEvent->eventType == tkeyClick && (pEvent->eventButtons == EKEYDOWN || pEvent->eventButtons == EKEYRIGHT) &&
      !mIsHidden) {
    CControlGrafixWnd::HideWindow();
    mIsHidden = true;
  }
  return 0;
}
