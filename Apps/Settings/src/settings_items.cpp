// The main settings page's item tree.

#include "Apps/Settings/inc/settings_items.h"

#include "FSDB/MediaDB/GSettingDB.h"

namespace {

#define SETTINGS_TEXT(id) [](UINT16 aLanguage) { return get_text(id, aLanguage); }

const SettingTextFn kFifteenSeconds = SETTINGS_TEXT(LSETTING_15SEC);
const SettingTextFn kOneMinute = SETTINGS_TEXT(LSETTING_1MIN);
const SettingTextFn kThreeMinutes = SETTINGS_TEXT(LSETTING_3MIN);
const SettingTextFn kOff = SETTINGS_TEXT(LSETTINGS_OFF);

const std::vector<SettingsItem> kTabs[] = {
    // Light
    {{LSETTING_BACKLIGHT_NORMAL, ESettingsBlightNormal,
      {kFifteenSeconds, SETTINGS_TEXT(LSETTING_30SEC), kOneMinute, kThreeMinutes, SETTINGS_TEXT(LSETTING_10MIN)},
      4, EScrollBarRight, false},
     {LSETTING_BACKLIGHT_DIMMED, ESettingsBlightDimmed,
      {kOff, SETTINGS_TEXT(LSETTINGS_5SEC), kFifteenSeconds, kOneMinute, kThreeMinutes}, 4, EScrollBarRight, false},
     {LSETTING_TOUCHPAD_LIGHT, ESettingsTouchpadLight, {SETTINGS_TEXT(LSETTINGS_ON), kOff}, 2, EScrollBarRight,
      true}},
    // Display
    {{LSETTING_BRIGHTNESS, ESettingsBrightness,
      {SETTINGS_TEXT(LSETTINGS_00_PERCENT), SETTINGS_TEXT(LSETTINGS_20_PERCENT), SETTINGS_TEXT(LSETTINGS_40_PERCENT),
       SETTINGS_TEXT(LSETTINGS_60_PERCENT), SETTINGS_TEXT(LSETTINGS_80_PERCENT), SETTINGS_TEXT(LSETTINGS_100_PERCENT)},
      0, EScrollBarNone, false},
     {LSETTING_EVENT_DISPLAY, ESettingsEventDisplay,
      {SETTINGS_TEXT(LSETTING_SHOW_ICONS), SETTINGS_TEXT(LSETTING_NO_EVENT)}, 2, EScrollBarRight, false},
     {LSETTING_TV_OUT, ESettingsTVoutMode, {SETTINGS_TEXT(LSETTING_TV_OUT_PAL), SETTINGS_TEXT(LSETTING_TV_OUT_NTSC)}, 2,
      EScrollBarRight, false}},
    // Applications
    {{LSETTING_VIDEO, ESettingsNoValue, {}, 0, EScrollBarNone, false},
     {LSETTING_MUSIC, ESettingsNoValue, {}, 0, EScrollBarNone, false},
     {LSETTING_ALBUM, ESettingsNoValue, {}, 0, EScrollBarNone, false},
     {LSETTING_DOCUMENT, ESettingsNoValue, {}, 0, EScrollBarNone, false},
     {LSETTING_CAMERA, ESettingsNoValue, {}, 0, EScrollBarNone, false},
     {LSETTING_CAMCORDER, ESettingsNoValue, {}, 0, EScrollBarNone, false}},
    // Tutorial
    {},
    // USB settings
    {{LSETTING_SET_AS_MASS_STORAGE, ESettingsMassStorage,
      {SETTINGS_TEXT(LSETTING_ASK_ON_CONNECTION), SETTINGS_TEXT(LSETTING_LINK_DESK), SETTINGS_TEXT(LSETTING_MEDIA_PLAYER),
       SETTINGS_TEXT(LSETTING_MASS_STORAGE)},
      4, EScrollBarNone, false}},
    // Memory
    {{LSETTING_CLEAR_INTERNAL_MEMORY, ESettingsNoValue, {}, 0, EScrollBarNone, false},
     {LSETTING_MEMORY_CARD_DETAILS, ESettingsNoValue, {}, 0, EScrollBarNone, false},
     {LSETTING_FORMAT_MEMORY_CARD, ESettingsNoValue, {}, 0, EScrollBarNone, false},
     {LSETTING_MEMORY_STATUS, ESettingsNoValue, {}, 0, EScrollBarNone, false}},
    // PMP reset
    {},
};

const ENUM_LSetting kTabNames[] = {LSETTING_LIGHT,        LSETTING_DISPLAY, LSETTING_APPLICATIONS, LSETTING_TUTORIAL,
                                   LSETTING_USB_SETTINGS, LSETTING_MEMORY,  LSETTING_PMP_RESET};

const std::vector<SettingsItem> kNoRows;

}  // namespace

ENUM_LSetting SettingsTabName(UINT32 aTab) { return aTab < std::size(kTabNames) ? kTabNames[aTab] : LSETTING_LIGHT; }

const std::vector<SettingsItem>& SettingsTabRows(UINT32 aTab) {
  return aTab < std::size(kTabs) ? kTabs[aTab] : kNoRows;
}

const SettingsItem* SettingsRow(UINT32 aTab, UINT32 aRow) {
  const std::vector<SettingsItem>& rows = SettingsTabRows(aTab);
  return aRow < rows.size() ? &rows[aRow] : nullptr;
}

INT32 ReadSettingsColumn(GSettingDB& aDB, SettingsColumn aColumn) {
  UINT8 v = 0;
  UINT16 result = 1;
  switch (aColumn) {
    case ESettingsBlightNormal: result = aDB.GetBacklightNormal(&v); break;
    case ESettingsBlightDimmed: result = aDB.GetBacklightDimmed(&v); break;
    case ESettingsTouchpadLight: result = aDB.GetTouchpadLight(&v); break;
    case ESettingsBrightness: result = aDB.GetBrightness(&v); break;
    case ESettingsEventDisplay: result = aDB.GetEventDisplay(&v); break;
    case ESettingsTVoutMode: result = aDB.GetTVoutMode(&v); break;
    case ESettingsMassStorage: result = aDB.GetMassStorage(&v); break;
    default: return -1;
  }
  return result == 0 ? v : -1;
}

void WriteSettingsColumn(GSettingDB& aDB, SettingsColumn aColumn, INT32 aValue) {
  const UINT8 v = static_cast<UINT8>(aValue);
  switch (aColumn) {
    case ESettingsBlightNormal: aDB.SetBacklightNormal(v); break;
    case ESettingsBlightDimmed: aDB.SetBacklightDimmed(v); break;
    case ESettingsTouchpadLight: aDB.SetTouchpadLight(v); break;
    case ESettingsBrightness: aDB.SetBrightness(v); break;
    case ESettingsEventDisplay: aDB.SetEventDisplay(v); break;
    case ESettingsTVoutMode: aDB.SetTVoutMode(v); break;
    case ESettingsMassStorage: aDB.SetMassStorage(v); break;
    default: break;
  }
}
