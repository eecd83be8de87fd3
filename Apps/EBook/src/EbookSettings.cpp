// The document viewer's settings (see EbookSettings.h).

#include "Apps/EBook/inc/EbookSettings.h"

#include <cstring>

#include "UIFramework/inc/control_grafix_wnd.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "base/DBGUTL/debug.h"

namespace {
constexpr size_t kPathBufChars = 512;  // 1,024 bytes: 511 characters and the terminator

size_t Length(const UNICHAR* s) {
  size_t n = 0;
  while (s != nullptr && s[n] != 0) ++n;
  return n;
}
}  // namespace

CEbookSettings::CEbookSettings(CControlGrafixWnd* aParentWnd, MSettingObserver* aSettingObserver)
    : mParentWnd(aParentWnd), mSettingObserver(aSettingObserver), mFileViewerSettingDB(new FileViewerSettingDB),
      mFilePathBuf(new UNICHAR[kPathBufChars]()) {
  ASSERT(mFilePathBuf != nullptr);
}

CEbookSettings::~CEbookSettings() {
  if (mLoaded) mFileViewerSettingDB->SetSettings(this);
  delete mFileViewerSettingDB;
  delete mSettingPage;
  delete[] mFilePathBuf;
}

void CEbookSettings::InitSettings() {
  mFileViewerSettingDB->GetSettings(this);
  std::memset(mFilePathBuf, 0, kPathBufChars * sizeof(UNICHAR));
  mFileViewerSettingDB->GetLastOpenedFile(mFilePathBuf, &mAgentType);
  mFilePathBuf[kPathBufChars - 1] = 0;
  mLoaded = TRUE;
}

void CEbookSettings::Change(UINT8* aField, UINT8 aValue, UINT16 (FileViewerSettingDB::*aSet)(UINT8), UINT8 aItem) {
  if (*aField == aValue) return;
  *aField = aValue;
  (mFileViewerSettingDB->*aSet)(aValue);
  if (mSettingObserver != nullptr) mSettingObserver->HandleSettingEvent(aItem);
}

void CEbookSettings::SetPanning(UINT8 aValue) {
  Change(&Panning, aValue, &FileViewerSettingDB::SetPanning, SETTING_PANNING);
}
void CEbookSettings::SetReflow(UINT8 aValue) {
  Change(&Reflow, aValue, &FileViewerSettingDB::SetReflow, SETTING_REFLOW);
}
void CEbookSettings::SetMapOn(UINT8 aValue) { Change(&MapOn, aValue, &FileViewerSettingDB::SetMapOn, SETTING_MAPON); }
void CEbookSettings::SetController(UINT8 aValue) {
  Change(&Controller, aValue, &FileViewerSettingDB::SetController, SETTING_CONTROLLER);
}

// The buffer and the table's field hold 511 characters: a longer path would be cut into the
// name of another file, so it is refused whole.
BOOL CEbookSettings::SetLastOpenedFile(const UNICHAR* aFilePath, UINT8 aAgentType) {
  const size_t length = Length(aFilePath);
  if (length > kEbookMaxPathChars) {
    DBG_LINE(KERROR, "[File viewer] Last Opened File Path too long (%u); not saved", static_cast<unsigned>(length));
    return FALSE;
  }
  if (length == Length(mFilePathBuf) && std::memcmp(mFilePathBuf, aFilePath, length * sizeof(UNICHAR)) == 0) {
    DBG_LINE(KGRAFIX, "[File viewer] NOT Save to DB about Last Opened File Path");
    return TRUE;
  }
  std::memset(mFilePathBuf, 0, kPathBufChars * sizeof(UNICHAR));
  if (length > 0) std::memcpy(mFilePathBuf, aFilePath, length * sizeof(UNICHAR));
  mAgentType = aAgentType;
  DBG_LINE(KGRAFIX, "[File viewer] Save to DB about Last Opened File Path");
  mFileViewerSettingDB->SetLastOpenedFile(mFilePathBuf, mAgentType);
  return TRUE;
}

void CEbookSettings::SetCPFileTempPath(const std::u16string& aFullPath) {
  mCPFilePath = aFullPath;
  mFileViewerSettingDB->SetCPFileTempPath(mCPFilePath);
}

std::u16string CEbookSettings::GetCPFileTempPath() {
  mFileViewerSettingDB->GetCPFileTempPath(mCPFilePath);
  return mCPFilePath;
}

void CEbookSettings::OpenEbookSettingsWnd() {
  delete mSettingPage;
  mSettingPage = new CSettingPage(mParentWnd, this, nullptr);
  ASSERT(mSettingPage != nullptr);
  mSettingPage->SetEbookSettings(this);
  mSettingPage->CreateSettingWnd(EAppEbookViewer);
  mSettingPage->InitSettingPage(0);
}

void CEbookSettings::HideWindow() {
  if (mSettingPage != nullptr) mSettingPage->HideWindow();
}

void CEbookSettings::UnHideWindow() {
  if (mSettingPage != nullptr) mSettingPage->UnHideWindow();
}

BOOL CEbookSettings::IsHidden() const {
  ASSERT(mSettingPage != nullptr);
  return mSettingPage == nullptr || mSettingPage->IsHidden() ? TRUE : FALSE;
}

INT32 CEbookSettings::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  return mSettingPage != nullptr ? mSettingPage->GrafixWndProc(aWnd, pEvent, aCommand) : 0;
}

void CEbookSettings::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (mSettingPage != nullptr) mSettingPage->CommandProc(aMainCmd, aSubCmd, aData, aSize);
}

// The page's rows depend on whether the document reflows: without it the Reflow row is left
// out and the rows below it move up one.
void CEbookSettings::HandleSettingPageEvent(rsEvent*, SettingPageEvent aEvent, INT32 aTabIndex, INT32 aParentIndex,
                                            INT32 aChildIndex, UNICHAR*, UNICHAR*, INT32, INT32) {
  switch (aEvent) {
    case ESettingPopupSavedAndClosed: {
      if (aTabIndex != 0) return;
      const UINT8 value = static_cast<UINT8>(aChildIndex);
      INT32 item = aParentIndex;
      if (!mFileTypeforReflow && item >= 1) ++item;
      switch (item) {
        case 0: SetPanning(value); break;
        case 1: SetReflow(value); break;
        case 2: SetMapOn(value); break;
        case 3: SetController(value); break;
        default: break;
      }
      break;
    }
    case ESettingPopupWndClosed:
    case ESettingWndClosed:
      if (mSettingObserver != nullptr) mSettingObserver->HandleSettingEvent(SET_PICSEL_RESUME);
      break;
    case ESettingSysIndicator:
      if (mSettingObserver != nullptr) mSettingObserver->HandleSettingEvent(SET_SYSINDICATOR_UPDATE);
      break;
    default: break;
  }
}

CEbookTimer::CEbookTimer(MSettingTimerObserver* aSettingTimerObserver, CAsyncTimerContainer* aTContainer)
    : CAsyncTimer(aTContainer), mSettingTimerObserver(aSettingTimerObserver) {
  CreateTimer("EbookSettingTimer", kSettingTicks, 0, NU_DISABLE_TIMER);
}

CEbookTimer::~CEbookTimer() { DeleteTimer(); }

void CEbookTimer::TimerExpirationRoutineA(UNSIGNED) {
  DBG_LINE(KGRAFIX, "[File Viewer] Timer Expire for Mapon, Reflow");
  ResetTimer(kSettingTicks, 0, NU_DISABLE_TIMER);
  if (mSettingTimerObserver != nullptr) mSettingTimerObserver->HandleSettingTimerEvent(TimerExpiration);
}
