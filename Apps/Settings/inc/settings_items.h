// The main settings page's item tree: each tab's rows, the GSetting column a row shows and
// stores, the texts of its stored values, and the value popups' layout.

#pragma once

#include <vector>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/setting_rows.h"
#include "Apps/Common/inc/text_table.h"
#include "base/types.h"

class GSettingDB;

enum SettingsColumn : INT32 {
  ESettingsNoValue = -1,
  ESettingsBlightNormal = 0,
  ESettingsBlightDimmed,
  ESettingsTouchpadLight,
  ESettingsBrightness,
  ESettingsEventDisplay,
  ESettingsTVoutMode,
  ESettingsMassStorage,
};

struct SettingsItem {
  ENUM_LSetting mTitle;
  SettingsColumn mColumn;
  // The text of each stored value; the index is the value.
  std::vector<SettingTextFn> mValues;
  // The value popup: rows per page, scroll bar, and whether it focuses the other row of a
  // two-row choice rather than the stored one.
  UINT32 mPerPage;
  ListScrollBarType mScrollBar;
  bool mFocusOther;
};

ENUM_LSetting SettingsTabName(UINT32 aTab);
// The rows of a tab (empty for the Tutorial and PMP reset tabs and beyond the seven).
const std::vector<SettingsItem>& SettingsTabRows(UINT32 aTab);
// The row of a tab, null outside.
const SettingsItem* SettingsRow(UINT32 aTab, UINT32 aRow);
// The stored byte of a column; -1 when it cannot be read.
INT32 ReadSettingsColumn(GSettingDB& aDB, SettingsColumn aColumn);
// Stores the low byte of aValue.
void WriteSettingsColumn(GSettingDB& aDB, SettingsColumn aColumn, INT32 aValue);
