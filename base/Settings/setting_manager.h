// The settings mirror: the phone-wide settings belong to the modem side, and this processor
// keeps a RAM copy of them. The modem side only ever sends the language; from it the mirror
// also picks the code page of file names and switches the file system to it. Every window asks
// the mirror for the language before it picks its texts.

#pragma once

#include "base/types.h"

// Item numbers of SetData / GetData.
enum DM_SETDATA {
  DATA_LANGUAGE = 0,
  DATA_THEMEINDEX = 1,
  DATA_LCDBRIGHTNESS = 2,
  DATA_BLDIMTIME = 3,
  DATA_BLOFFTIME = 4,
  DATA_RXLEVELFULL = 5,
  DATA_RXLEVELSEARCH = 6,
  DATA_RINGTYPE = 7,
  DATA_TIMEHRS = 8,
  DATA_TIMEMINS = 9,
  DATA_TIMESECONDS = 10,
  DATA_DATEWEEK = 11,
  DATA_DATEYEAR = 12,
  DATA_DATEMONTH = 13,
  DATA_DATEDAY = 14,
  DATA_FORMAT = 15,
  DATA_BATTERYGAGELEVEL = 16,
  DATA_LOCK_KEY = 17,
  DATA_AP_ACTIVE = 18,
};

enum DM_LANGUAGE : UINT8 {
  LANGUAGE_ENGLISH = 0,
  LANGUAGE_GERMAN = 1,
  LANGUAGE_ITALIAN = 2,
  LANGUAGE_FRENCH = 3,
  LANGUAGE_SPANISH = 4,
  LANGUAGE_DUTCH = 5,
  LANGUAGE_SWEDISH = 6,
  LANGUAGE_DANISH = 7,
  LANGUAGE_PORTUGUESE = 8,
  LANGUAGE_FINNISH = 9,
  LANGUAGE_NORWEGIAN = 10,
  LANGUAGE_GREEK = 11,
  LANGUAGE_TURKISH = 12,
  LANGUAGE_HUNGARIAN = 13,
  LANGUAGE_POLISH = 14,
  LANGUAGE_CZECH = 15,
  LANGUAGE_SLOVAKIA = 16,
  LANGUAGE_CROATIAN = 17,
  LANGUAGE_RUSSIAN = 18,
  LANGUAGE_UKRAINIAN = 19,
  LANGUAGE_LATVIAN = 20,
  LANGUAGE_LITHUANIAN = 21,
  LANGUAGE_ESTONIAN = 22,
  LANGUAGE_CHINESE_CHINA = 23,
  LANGUAGE_CHINESE_HONGKONG = 24,
  LANGUAGE_CHINESE_TAIWANESE = 25,
  LANGUAGE_INDONESIA = 26,
  LANGUAGE_MALAYSIA = 27,
  LANGUAGE_THAI = 28,
  LANGUAGE_VIETNAMESE = 29,
  LANGUAGE_TURKISH_MIDEAST = 30,
  LANGUAGE_ARABIC = 31,
  LANGUAGE_NOTSUPPORTED = 32,
  LANGUAGE_ENUM_END = 32,
};

struct General_SetInfo {
  UINT8 nLanguage;  // a DM_LANGUAGE
  UINT8 nThemeIndex;
  UINT8 nLCDBrightness;
  UINT8 nBLDimTime;
  UINT8 nBLOffTime;
  UINT8 nRxLevelFull;
  UINT8 nRxLevelSearch;
  UINT8 nRingType;
  UINT8 nTimeHrs;
  UINT8 nTimeMins;
  UINT8 nTimeSeconds;
  UINT8 nDateWeek;
  UINT16 nDateYear;
  UINT8 nDateMonth;
  UINT8 nDateDay;
  UINT8 nTimeFormat;
  UINT8 nBatteryGageLevel;
  bool bLock;
  bool bActive;
};

struct Codepage_Info {
  INT32 nPreCodepage;  // before the last change; -1 before any
  INT32 nCodepage;     // in force; -1 until the first language arrives
  bool bChanged;       // the last SetCodepage switched the file system away from a set page
};

class CSettingManager {
 public:
  CSettingManager();

  BOOL SetData(DM_SETDATA item, UINT16 value);
  UINT16 GetData(DM_SETDATA item);  // 0xFFFF for an item that does not exist

  // The modem side numbers its languages its own way.
  DM_LANGUAGE AdjustLanguage(UINT32 cp_language);
  // The code page in force afterwards, or 0 when the file system refused the new one.
  INT32 SetCodepage(DM_LANGUAGE language);
  BOOL ChangedCodepage();

  General_SetInfo m_SettingData;
  Codepage_Info m_Codepage;

  static const DM_LANGUAGE m_LangCP2AP[32];
};

extern CSettingManager TheSetting;

// The file system's switch of the code page file names are read in: below 0 when refused. The
// start-up installs it; until then every change is refused.
void SettingManager_InstallCodepageChange(INT32 (*change)(UINT32 codepage));
