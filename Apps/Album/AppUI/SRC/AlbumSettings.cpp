// The album's settings page.

#include "Apps/Album/AppUI/inc/AlbumSettings.h"

#include "Apps/Common/inc/app_interface.h"
#include "base/base/panic.h"

CAlbumSettings::CAlbumSettings(CControlGrafixWnd* aParentWnd, CAlbumModel* aAlbumModel,
                               MAlbumSettingObserver* aObserver, MAlbumViewer* aAlbumIVWnd)
    : mParentWnd(aParentWnd), mAlbumModel(aAlbumModel), mObserver(aObserver), mAlbumIVWnd(aAlbumIVWnd) {}

CAlbumSettings::~CAlbumSettings() { delete mSettingPage; }

void CAlbumSettings::OpenAlbumSettingsWnd() {
  delete mSettingPage;
  mSettingPage = new CSettingPage(mParentWnd, this, nullptr);
  ASSERT(mSettingPage != nullptr);
  mSettingPage->CreateSettingWnd(EAppAlbum);
  mSettingPage->InitSettingPage(0);
}

INT32 CAlbumSettings::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  return mSettingPage != nullptr ? mSettingPage->GrafixWndProc(aWnd, pEvent, aCommand) : 0;
}

void CAlbumSettings::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (mSettingPage != nullptr) mSettingPage->CommandProc(aMainCmd, aSubCmd, aData, aSize);
}

void CAlbumSettings::HideWindow() {
  if (mSettingPage != nullptr) mSettingPage->HideWindow();
}

void CAlbumSettings::UnHideWindow() {
  if (mSettingPage != nullptr) mSettingPage->UnHideWindow();
}

void CAlbumSettings::HandleSettingPageEvent(rsEvent*, SettingPageEvent aEvent, INT32 aTabIndex, INT32 aParentIndex,
                                            INT32 aChildIndex, UNICHAR*, UNICHAR*, INT32, INT32) {
  if (aEvent == ESettingPopupSavedAndClosed) {
    if (aTabIndex != 0) return;
    if (aParentIndex == 0) {
      CAppInterface display;
      display.SetLCDBrightness(static_cast<int>(CAlbumModel::BrightnessLevelOfChoice(aChildIndex)), false);
    }
    if (mObserver != nullptr) mObserver->SettingChanged(aParentIndex, aChildIndex);
  } else if (aEvent == ESettingWndClosed) {
    if (mAlbumIVWnd != nullptr) mAlbumIVWnd->ResumeAGIFDecode();
  }
}
