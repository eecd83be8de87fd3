// The settings object both players build theirs on: the player's stored row as the object's
// fields, loaded from the player's one-row table by its load rows, changed through the settings
// page by its page rows, and written back by the player once the user saved a choice. A player
// gives its rows and logs' prefixes to the constructor and its own InitSettings part as
// LoadValues(TTable*), its write as Save(TTable&), and may add OnPageClosed() for the page's
// close.

#pragma once

#include <cstddef>
#include <span>

#include "Apps/Common/inc/setting_page.h"
#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"
#include "base/base/types.h"

class CPMPPlayer;

// The settings page's observer part shared by both players.
class CSettings : public MSettingPageObserver {
 public:
  virtual void ProcessSettingPageEvent(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aValue, UINT aSize) = 0;
};

template <class TSelf, class TRecord, class TTable>
class TPlayerSettings : public CSettings, public TRecord {
 public:
  // A stored value: the table's getter, the field it starts from (a missing row leaves it as
  // the object holds it), what applies it, and its name in the load's log.
  struct LoadRow {
    UINT16 (TTable::*mGet)(UINT8*);
    UINT8 TRecord::*mField;
    void (TSelf::*mApply)(INT32);
    const char* mName;
  };
  // A tab of the settings page: its main command and the sub-command of its first row, the
  // rows below standing for the sub-commands that follow.
  struct PageTab {
    UNSIGNED mMainCmd;
    INT32 mFirstSubCmd;
  };
  // A sub-command the page's choice changes something by: what applies the value, and its
  // name in the log. A sub-command without a row changes nothing.
  struct PageRow {
    INT32 mSubCmd;
    void (TSelf::*mApply)(INT32);
    const char* mName;
  };

  TPlayerSettings(CPMPPlayer* aOwner, std::span<const PageTab> aTabs, std::span<const PageRow> aRows,
                  const char* aLoadLog, const char* aPageLog)
      : mOwner(aOwner), mTabs(aTabs), mRows(aRows), mLoadLog(aLoadLog), mPageLog(aPageLog) {}
  TPlayerSettings(const TPlayerSettings&) = delete;
  TPlayerSettings& operator=(const TPlayerSettings&) = delete;

  // Loads and applies the stored values from the owner's table, which must exist.
  void InitSettings(TTable* aTable) {
    // Both players' loads start with this same line.
    DBG_LINE(KGRAFIX, "CMusicSettings::InitSettings()");
    ASSERT(aTable != nullptr);
    mTable = aTable;
    Self().LoadValues(aTable);
    DBG_LINE(KGRAFIX, "%s Complete~!!", mLoadLog);
  }

  // Writes the values back once the user changed one.
  void SaveSettings() {
    if (mIsSettingValueChanged && mTable != nullptr) Self().Save(*mTable);
  }

  void HandleSettingPageEvent(rsEvent*, SettingPageEvent aEvent, INT32 aTabIndex, INT32 aParentIndex,
                              INT32 aChildIndex, UNICHAR*, UNICHAR*, INT32, INT32) override {
    UNSIGNED main = 0;
    UNSIGNED sub = 0;
    INT32 value = 0;
    if (aEvent == ESettingPopupSavedAndClosed) {
      mIsSettingValueChanged = TRUE;
      if (aTabIndex == -1) return;
      ASSERT(aTabIndex >= 0 && static_cast<std::size_t>(aTabIndex) < mTabs.size());
      const PageTab& tab = mTabs[static_cast<std::size_t>(aTabIndex)];
      main = tab.mMainCmd;
      sub = static_cast<UNSIGNED>(aParentIndex + tab.mFirstSubCmd);
      value = aChildIndex;
    } else if (aEvent == ESettingWndClosed) {
      Self().OnPageClosed();
    }
    ProcessSettingPageEvent(main, sub, &value, sizeof value);
  }

  void ProcessSettingPageEvent(UNSIGNED, UNSIGNED aSubCmd, void* aValue, UINT) override {
    if (aValue == nullptr) return;
    const INT32 v = *static_cast<const INT32*>(aValue);
    for (const PageRow& row : mRows) {
      if (static_cast<UNSIGNED>(row.mSubCmd) != aSubCmd) continue;
      (Self().*row.mApply)(v);
      DBG_LINE(KGRAFIX, "%s %s was setted as %d", mPageLog, row.mName, v);
      return;
    }
  }

  BOOL mIsSettingValueChanged = FALSE;

 protected:
  // Reads and applies the rows' values in their order.
  void Load(TTable* aTable, std::span<const LoadRow> aRows) {
    for (const LoadRow& row : aRows) {
      UINT8 v = this->*row.mField;
      (aTable->*row.mGet)(&v);
      (Self().*row.mApply)(v);
      DBG_LINE(KGRAFIX, "%s %s : %d", mLoadLog, row.mName, v);
    }
  }
  // Nothing to do when the page closes.
  void OnPageClosed() {}

  CPMPPlayer* mOwner;
  TTable* mTable = nullptr;

 private:
  TSelf& Self() { return static_cast<TSelf&>(*this); }

  std::span<const PageTab> mTabs;
  std::span<const PageRow> mRows;
  const char* mLoadLog;
  const char* mPageLog;
};
