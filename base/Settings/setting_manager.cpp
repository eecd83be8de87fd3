// The settings mirror: writes under the board semaphore SM_SETTINGS, reads without it (each
// item is one byte or one 16-bit field), and the language's code page for file names.

#include "base/Settings/setting_manager.h"

#include "base/DBGUTL/debug.h"
#include "base/init_order.h"
#include "base/semaphore.h"

namespace {

constexpr UINT16 kNoItem = 0xFFFF;
constexpr INT32 kUnset = -1;
// The file system starts in ISO 8859-1.
constexpr INT32 kStartCodepage = 28591;

INT32 (*g_change_codepage)(UINT32 codepage) = nullptr;

INT32 CodepageOf(DM_LANGUAGE language) {
  switch (language) {
    case LANGUAGE_RUSSIAN:
    case LANGUAGE_UKRAINIAN: return 1251;
    case LANGUAGE_CHINESE_CHINA: return 936;
    case LANGUAGE_CHINESE_HONGKONG:
    case LANGUAGE_CHINESE_TAIWANESE: return 950;
    case LANGUAGE_INDONESIA:
    case LANGUAGE_MALAYSIA: return 1252;
    case LANGUAGE_THAI: return 874;
    case LANGUAGE_VIETNAMESE: return 1258;
    case LANGUAGE_ARABIC: return 1256;
    default: return kStartCodepage;
  }
}

}  // namespace

const DM_LANGUAGE CSettingManager::m_LangCP2AP[32] = {
    LANGUAGE_INDONESIA, LANGUAGE_ENGLISH, LANGUAGE_CHINESE_CHINA, LANGUAGE_MALAYSIA,
    LANGUAGE_VIETNAMESE, LANGUAGE_THAI,   LANGUAGE_ENGLISH,       LANGUAGE_ENGLISH,
    LANGUAGE_ENGLISH,   LANGUAGE_ENGLISH, LANGUAGE_ENGLISH,       LANGUAGE_ENGLISH,
    LANGUAGE_ENGLISH,   LANGUAGE_ENGLISH, LANGUAGE_ENGLISH,       LANGUAGE_ENGLISH,
    LANGUAGE_ENGLISH,   LANGUAGE_ENGLISH, LANGUAGE_ENGLISH,       LANGUAGE_ENGLISH,
    LANGUAGE_ENGLISH,   LANGUAGE_ENGLISH, LANGUAGE_ENGLISH,       LANGUAGE_ENGLISH,
    LANGUAGE_ENGLISH,   LANGUAGE_ENGLISH, LANGUAGE_ENGLISH,       LANGUAGE_ENGLISH,
    LANGUAGE_ENGLISH,   LANGUAGE_ENGLISH, LANGUAGE_ENGLISH,       LANGUAGE_ENGLISH,
};

CSettingManager TheSetting INIT_ORDER(INIT_PRIO_SETTING);

// Until the modem side says otherwise: English, and the values of a phone fresh from the box.
CSettingManager::CSettingManager()
    : m_SettingData{
          .nLanguage = LANGUAGE_ENGLISH,
          .nThemeIndex = 0,
          .nLCDBrightness = 1,
          .nBLDimTime = 2,
          .nBLOffTime = 5,
          .nRxLevelFull = 1,
          .nRxLevelSearch = 1,
          .nRingType = 1,
          .nTimeHrs = 12,
          .nTimeMins = 0,
          .nTimeSeconds = 0,
          .nDateWeek = 0,
          .nDateYear = 2005,
          .nDateMonth = 6,
          .nDateDay = 23,
          .nTimeFormat = 1,
          .nBatteryGageLevel = 4,
          .bLock = false,
          .bActive = false,
      },
      m_Codepage{.nPreCodepage = kUnset, .nCodepage = kUnset, .bChanged = false} {}

BOOL CSettingManager::SetData(DM_SETDATA item, UINT16 value) {
  if (Semaphore_P(SM_SETTINGS) != 0) return FALSE;
  const UINT8 low = static_cast<UINT8>(value & 0xFF);
  General_SetInfo& d = m_SettingData;
  switch (item) {
    case DATA_LANGUAGE: d.nLanguage = low; break;
    case DATA_THEMEINDEX: d.nThemeIndex = low; break;
    case DATA_LCDBRIGHTNESS: d.nLCDBrightness = low; break;
    case DATA_BLDIMTIME: d.nBLDimTime = low; break;
    case DATA_BLOFFTIME: d.nBLOffTime = low; break;
    case DATA_RXLEVELFULL: d.nRxLevelFull = low; break;
    case DATA_RXLEVELSEARCH: d.nRxLevelSearch = low; break;
    case DATA_RINGTYPE: d.nRingType = low; break;
    case DATA_TIMEHRS: d.nTimeHrs = low; break;
    case DATA_TIMEMINS: d.nTimeMins = low; break;
    case DATA_TIMESECONDS: d.nTimeSeconds = low; break;
    case DATA_DATEWEEK: d.nDateWeek = low; break;
    case DATA_DATEYEAR: d.nDateYear = value; break;
    case DATA_DATEMONTH: d.nDateMonth = low; break;
    case DATA_DATEDAY: d.nDateDay = low; break;
    case DATA_FORMAT: d.nTimeFormat = low; break;
    case DATA_BATTERYGAGELEVEL: d.nBatteryGageLevel = low; break;
    case DATA_LOCK_KEY: d.bLock = value != 0; break;
    case DATA_AP_ACTIVE: d.bActive = value != 0; break;
    default:
      Semaphore_V(SM_SETTINGS);
      DBG_LINE(KCOMMON, "not exist SettingItemIndex");
      return FALSE;
  }
  Semaphore_V(SM_SETTINGS);
  return TRUE;
}

UINT16 CSettingManager::GetData(DM_SETDATA item) {
  const General_SetInfo& d = m_SettingData;
  switch (item) {
    case DATA_LANGUAGE: return d.nLanguage;
    case DATA_THEMEINDEX: return d.nThemeIndex;
    case DATA_LCDBRIGHTNESS: return d.nLCDBrightness;
    case DATA_BLDIMTIME: return d.nBLDimTime;
    case DATA_BLOFFTIME: return d.nBLOffTime;
    case DATA_RXLEVELFULL: return d.nRxLevelFull;
    case DATA_RXLEVELSEARCH: return d.nRxLevelSearch;
    case DATA_RINGTYPE: return d.nRingType;
    case DATA_TIMEHRS: return d.nTimeHrs;
    case DATA_TIMEMINS: return d.nTimeMins;
    case DATA_TIMESECONDS: return d.nTimeSeconds;
    case DATA_DATEWEEK: return d.nDateWeek;
    case DATA_DATEYEAR: return d.nDateYear;
    case DATA_DATEMONTH: return d.nDateMonth;
    case DATA_DATEDAY: return d.nDateDay;
    case DATA_FORMAT: return d.nTimeFormat;
    case DATA_BATTERYGAGELEVEL: return d.nBatteryGageLevel;
    case DATA_LOCK_KEY: return d.bLock ? 1 : 0;
    case DATA_AP_ACTIVE: return d.bActive ? 1 : 0;
  }
  return kNoItem;
}

DM_LANGUAGE CSettingManager::AdjustLanguage(UINT32 cp_language) {
  if (cp_language < 32) return m_LangCP2AP[cp_language];
  DBG_LINE(KCOMMON, "[language]Error language value:%d(%s, %s)", static_cast<int>(cp_language),
           "Settings\\src\\SettingManager", "404");
  return LANGUAGE_ENGLISH;
}

INT32 CSettingManager::SetCodepage(DM_LANGUAGE language) {
  const INT32 codepage = CodepageOf(language);
  Codepage_Info& cp = m_Codepage;
  // The file system already starts in this one.
  if (cp.nCodepage == kUnset && codepage == kStartCodepage) {
    cp.bChanged = false;
    cp.nPreCodepage = kUnset;
    cp.nCodepage = kStartCodepage;
    return codepage;
  }
  if (codepage == cp.nCodepage) {
    cp.bChanged = false;
    return codepage;
  }
  if (DBG_ON(KCOMMON)) sprint("[language]codepage : %d -> %d \r\n", cp.nCodepage, codepage);
  const int result = g_change_codepage != nullptr ? g_change_codepage(codepage) : -1;
  if (result < 0) {
    if (DBG_ON(KERROR)) sprint("[language]qnv5_chcp(%d) : %d \r\n", codepage, result);
    cp.bChanged = false;
    return 0;
  }
  // The first language the modem side sends is no change: nothing was shown in another yet.
  cp.bChanged = cp.nCodepage != kUnset;
  cp.nPreCodepage = cp.nCodepage;
  cp.nCodepage = codepage;
  return codepage;
}

BOOL CSettingManager::ChangedCodepage() { return m_Codepage.bChanged ? TRUE : FALSE; }

void SettingManager_InstallCodepageChange(INT32 (*change)(UINT32 codepage)) {
  g_change_codepage = change;
}
