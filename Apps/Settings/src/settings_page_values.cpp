// The main settings page's value popups (Light, Display and USB tabs), the store of the chosen
// value and what a saved value drives at once.

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/command_bar.h"
#include "Apps/Common/inc/window_lists.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "Apps/Settings/inc/settings_items.h"
#include "Apps/Settings/inc/settings_page.h"
#include "Apps/Settings/inc/settings_text.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/DBGUTL/debug.h"
#include "base/base/platform.h"
#include "base/base/superpage.h"
#include "base/base/panic.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/video/tvout.h"
#include "usb/ums_mtp.h"

namespace {

const CRect kBrightnessSpinRect(62, 40, 204, 164);
constexpr UINT32 kPopupTitleChars = 256;

// The LCD control task's backlight times by stored value, in milliseconds.
constexpr UINT32 kNormalBacklightMs[] = {15000, 30000, 60000, 180000, 600000};
constexpr UINT32 kDimmedBacklightMs[] = {0, 5000, 15000, 60000, 180000};
constexpr UINT8 kBrightestSetting = 5;
// The USB settings' rows as the mode manager's modes ("Ask on connection" is the ask mode, 3).
constexpr USBMode kUsbModes[] = {LINKDESK_ASK, LINKDESK_DEFAULT, MTP_DEFAULT, UMS_DEFAULT};

void PostBacklightTime(UINT8 aSub, UINT32 aMs) {
  const UINT8 bytes[4] = {static_cast<UINT8>(aMs), static_cast<UINT8>(aMs >> 8), static_cast<UINT8>(aMs >> 16),
                          static_cast<UINT8>(aMs >> 24)};
  PublishMessage message;
  message.setMainEvent(LCD_SETTING);
  message.setSubEvent(aSub);
  message.setData(bytes, sizeof bytes);
  if (NU_Send_To_Queue(LCDC_GetQueue(), &message, 5, NU_SUSPEND) != NU_SUCCESS) {
    message.deleteData();
    AssertCStub("Apps\\Settings\\SRC\\SettingsPage", __LINE__);
  }
}

}  // namespace

void CSettingsPage::DeleteValuePopup() { ::DeleteValuePopup(mSpinControl, mPopupListBox, mPopupWnd); }

void CSettingsPage::DoNextOperation(UINT32 aTabIndex, UINT32 aParentItemIndex) {
  DeleteValuePopup();
  mCurrentTabIndex = static_cast<INT32>(aTabIndex);
  switch (aTabIndex) {
    case TSettingLight:
    case TUsbSettings: OpenListPopup(aTabIndex, aParentItemIndex); break;
    case TSettingDisplay:
      if (aParentItemIndex == 0) {
        OpenBrightnessPopup();
      } else {
        OpenListPopup(aTabIndex, aParentItemIndex);
      }
      break;
    case TSettingApplications: OpenApplicationPage(aParentItemIndex); break;
    case TSettingMemory: MemoryOperation(aParentItemIndex); break;
    default: break;
  }
}

void CSettingsPage::OpenListPopup(UINT32 aTab, UINT32 aRow) {
  const SettingsItem* row = SettingsRow(aTab, aRow);
  if (row == nullptr || row->mColumn == ESettingsNoValue) return;
  mPopupWnd = new CPopupWnd(mParentWnd, this);
  UNICHAR title[kPopupTitleChars] = {};
  const std::u16string text = SettingsText(row->mTitle);
  for (size_t i = 0; i < text.size() && i + 1 < kPopupTitleChars; ++i) title[i] = text[i];
  mPopupWnd->CreatePopupWnd(true, title, ECmdSelectCancel);

  mPopupListBox = CreatePopupList(mPopupWnd, nullptr, row->mPerPage, row->mScrollBar);
  for (const SettingTextFn value : row->mValues) {
    const std::u16string choice = SettingsUtf16(value(SettingsLanguage()));
    mPopupListBox->AddItem(reinterpret_cast<const UNICHAR*>(choice.c_str()), EListText | EListRadioBtn, nullptr, -1, 0,
                           false, 0, 1, 0);
  }
  const INT32 stored = ReadSettingsColumn(*mSettingsSettingDB, row->mColumn);
  if (row->mColumn == ESettingsMassStorage) {
    DBG_LINE(KGRAFIX, "[Setting]mSettingsSettingDB->GetMassStorage %d  ", stored);
  }
  if (stored >= 0 && static_cast<size_t>(stored) < row->mValues.size()) {
    // The On/Off choice offers the value the user would change to under the focus; the radio
    // mark stays on the stored one.
    mPopupListBox->SetFocus(static_cast<UINT32>(row->mFocusOther ? stored ^ 1 : stored));
    mPopupListBox->SelectItemFront(static_cast<UINT32>(stored), true);
  }
  mPopupWnd->InitPopupWnd(mPopupListBox, nullptr, false);
}

void CSettingsPage::OpenBrightnessPopup() {
  const INT32 stored = ReadSettingsColumn(*mSettingsSettingDB, ESettingsBrightness);
  mBrightness = static_cast<UINT8>(stored < 0 ? kBrightestSetting : stored);
  mPopupWnd = new CPopupWnd(mParentWnd, this);
  mSpinControl = new CSpinControl(mPopupWnd, nullptr);
  const std::u16string title = SettingsText(LSETTING_BRIGHTNESS);
  mPopupWnd->CreatePopupWnd(false, reinterpret_cast<const UNICHAR*>(title.c_str()), ECmdSaveCancel);
  mSpinControl->SetData(kBrightnessSpinRect, ESettingBrightnessSpinStyle);
  // The control's levels are 1 to 5; a stored 0 opens at the lowest.
  mSpinControl->SetInitValue(mBrightness < 1 ? 1 : mBrightness);
  mPopupWnd->InitPopupWnd(nullptr, mSpinControl, false);
}

void CSettingsPage::HandlePopupWndEvent(PopupWndEvent aPopupWndEvent, INT32 aItemIndex, void* /*aData*/) {
  const INT32 parent = mListBox != nullptr ? static_cast<INT32>(mListBox->GetCurrentItemIndex()) : -1;
  switch (aPopupWndEvent) {
    case EPopupWndClosed:
      HandlePopupEventHandling(nullptr, ESettingPopupWndClosed, mCurrentTabIndex, parent, aItemIndex);
      DBG_LINE(KGRAFIX, "CSettingPage::HandlePopupWndEvent() EPopupWndClosed parentIndex=%d  ", parent);
      break;
    case EPopupItemValueChanged:
      DoRefreshItem(parent, aItemIndex);
      HandlePopupEventHandling(nullptr, ESettingPopupItemValueChanged, mCurrentTabIndex, parent, aItemIndex);
      break;
    case EPopupContextSaved:
      DoRefreshItem(parent, aItemIndex);
      mListBoxRefreshFlag = true;
      break;
    case EPopupSavedAndClosed:
      DoRefreshItem(parent, aItemIndex);
      mListBoxRefreshFlag = true;
      CreateListBoxWnd();
      HandlePopupEventHandling(nullptr, ESettingPopupSavedAndClosed, mCurrentTabIndex, parent, aItemIndex);
      break;
    case EPopupCancelAndClosed:
      HandlePopupEventHandling(nullptr, ESettingPopupCancelAndClosed, mCurrentTabIndex, parent, aItemIndex);
      break;
    default: break;
  }
  if (aPopupWndEvent != EPopupItemValueChanged && aPopupWndEvent != EPopupContextSaved) Redraw();
}

void CSettingsPage::DoRefreshItem(INT32 aParentIndex, INT32 aValue) {
  if (aParentIndex < 0) return;
  const SettingsItem* row = SettingsRow(static_cast<UINT32>(mCurrentTabIndex), static_cast<UINT32>(aParentIndex));
  if (row == nullptr || row->mColumn == ESettingsNoValue) return;
  if (row->mColumn == ESettingsBrightness) DBG_LINE(KGRAFIX, "[Setting] DoRefreshItem SetBrightness %d  ", aValue);
  if (row->mColumn == ESettingsMassStorage) {
    DBG_LINE(KGRAFIX, "[Setting] pre mSettingsSettingDB->SetMassStorage %d  ", aValue);
  }
  WriteSettingsColumn(*mSettingsSettingDB, row->mColumn, aValue);
}

void CSettingsPage::RestoreBrightness() {
  mSettingsSettingDB->SetBrightness(mBrightness);
  SetBrightness(mBrightness);
  DBG_LINE(KGRAFIX, "[Settings] SET ESettingPopupCancelAndClosed (%d) ", mBrightness);
  mBrightness = 0;
}

void CSettingsPage::HandlePopupEventHandling(rsEvent* /*pEvent*/, SettingPageEvent aEvnet, INT32 aTabIndex,
                                             INT32 aParentIndex, INT32 aChildIndex) {
  const bool brightness = aTabIndex == TSettingDisplay && aParentIndex == 0;
  switch (aEvnet) {
    case ESettingPopupItemValueChanged:
      // The screen keeps its brightness while the control moves; only the stored value follows.
      if (brightness) DBG_LINE(KGRAFIX, "[Settings] SET ESettingPopupItemValueChanged (%d) ", aChildIndex);
      break;
    case ESettingPopupSavedAndClosed:
      SetSettingsValue(aTabIndex, aParentIndex, aChildIndex);
      UpdateSysIndicator();
      break;
    case ESettingPopupCancelAndClosed:
      if (brightness) RestoreBrightness();
      UpdateSysIndicator();
      break;
    case ESettingPopupWndClosed:
      if (brightness) RestoreBrightness();
      break;
    default: break;
  }
}

void CSettingsPage::SetSettingsValue(INT32 aTabIndex, INT32 aParentIndex, INT32 aChildIndex) {
  if (aTabIndex == TSettingLight) {
    if (aParentIndex == 0) SetBacklightNormal(static_cast<UNSIGNED>(aChildIndex));
    if (aParentIndex == 1) SetBacklightDimmed(static_cast<UNSIGNED>(aChildIndex));
    if (aParentIndex == 2) {
      TheSuperPage.Touchkey_Backlight = static_cast<UINT8>(aChildIndex);
      GetTouchPadLightStatus();
      NU_Set_Events(&ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp,
                    aChildIndex == 0 ? EV_TOUCHKEY_LED_ALL_ON : EV_TOUCHKEY_LED_ALL_OFF, NU_OR);
      DBG_LINE(KGRAFIX, "[Settings] SET Touchkey_Backlight (%d) ", aChildIndex);
    }
  } else if (aTabIndex == TSettingDisplay) {
    if (aParentIndex == 0) SetBrightness(static_cast<UINT8>(aChildIndex));
    if (aParentIndex == 2 && aChildIndex == 0) {
      DBG_LINE(KGRAFIX, "[Settings] TV out mode Set => PAL ");
      TVoutModeChange(PAL);
    } else if (aParentIndex == 2 && aChildIndex == 1) {
      DBG_LINE(KGRAFIX, "[Settings] TV out mode Set => NTSC ");
      TVoutModeChange(NTSC);
    }
  } else if (aTabIndex == TUsbSettings && aParentIndex == 0) {
    SetMassStorage(static_cast<UNSIGNED>(aChildIndex));
    DBG_LINE(KGRAFIX, "[Setting]mSettingsSetting->SetMassStorage %d  ", aChildIndex);
  }
}

UINT8 CSettingsPage::GetTouchPadLightStatus() {
  const INT32 stored = ReadSettingsColumn(*mSettingsSettingDB, ESettingsTouchpadLight);
  DBG_LINE(KGRAFIX, "[Settings] mSettingPage - GrafixWndProc GetTouchPadLightStatus %d", stored);
  return static_cast<UINT8>(stored);
}

void CSettingsPage::SetBrightness(UINT8 aLevel) {
  if (aLevel > kBrightestSetting || mAppInterface == nullptr) return;
  mAppInterface->SetLCDBrightness(aLevel < 2 ? 2 : aLevel + 1, false);
}

void CSettingsPage::SetBacklightNormal(UNSIGNED aValue) {
  if (aValue < std::size(kNormalBacklightMs)) PostBacklightTime(LCD_SETTING_NORMAL, kNormalBacklightMs[aValue]);
}

void CSettingsPage::SetBacklightDimmed(UNSIGNED aValue) {
  if (aValue < std::size(kDimmedBacklightMs)) PostBacklightTime(LCD_SETTING_DIMMED, kDimmedBacklightMs[aValue]);
}

void CSettingsPage::SetMassStorage(UNSIGNED aValue) {
  if (aValue < std::size(kUsbModes)) gUsbSettingsMode = kUsbModes[aValue];
  notifyUsbSettingsChange();
}

void CSettingsPage::notifyUsbSettingsChange() {
  const UINT8 message[6] = {static_cast<UINT8>(IPC_SEND_CMD_SYS_CONTROL), 0, 0, 0,
                            IPC_SEND_SUB_CMD_USB_SETTINGS_CHANGE, static_cast<UINT8>(gUsbSettingsMode)};
  // Without the link the setting still holds here; the modem side learns it from the next one.
  ::SendMessage(message, sizeof message);
}
