// The rows of an application's settings page and where each row's value lives: the setting's
// title, its choices in row order, and the column of the application's one-row settings table
// (or the documents application's live settings record) that stores the chosen row. The page
// shows a row's title and current value from here; the setting handlers open the choices and
// store the user's pick through here, so both always agree on the columns.

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Apps/Common/inc/app_interface.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "base/types.h"

class CEbookSettings;

// One text of the text table, in the phone's current language.
using SettingTextFn = const char* (*)(UINT16 aLanguage);

enum SettingRowKind : UINT8 {
  ESettingChoiceRow = 0,      // a radio list of choices
  ESettingBrightnessRow = 1,  // the brightness spin, levels 1 to 5, shown as 00% to 100%
  ESettingNameRow = 2,        // the default file name, edited on the modem side
  ESettingStorageRow = 3,     // phone or memory card; the card only while one is present
};

struct SettingRow {
  SettingTextFn mTitle;
  SettingRowKind mKind;
  std::vector<SettingTextFn> mChoices;
  UINT8 mPerPage;
  // A two-row On/Off choice: its popup focuses the other row than the stored one.
  bool mOnOff;
  // The choice shown for a stored value outside the list (-1: no value shown).
  INT32 mShownOtherwise;
  // The value written back for a stored value outside the list (-1: left as it is).
  INT32 mResetTo;
};

class CSettingRows {
 public:
  // The rows of aApp's page. Documents rows read and write aEbookSettings when it is given;
  // aCanReflow false leaves the reflow row out (the documents application's open file cannot
  // reflow).
  explicit CSettingRows(AppId aApp, CEbookSettings* aEbookSettings = nullptr, bool aCanReflow = true);
  CSettingRows(const CSettingRows&) = delete;
  CSettingRows& operator=(const CSettingRows&) = delete;

  // The applications that have a settings page.
  static bool HasPage(AppId aApp);
  // The title of aApp's settings tab; null when it has no page.
  static SettingTextFn PageTitle(AppId aApp);

  AppId App() const { return mApp; }
  INT32 Count() const { return static_cast<INT32>(mRows.size()); }
  // Null for an index outside the page.
  const SettingRow* Row(INT32 aIndex) const;

  // The stored value of a row (-1 when it cannot be read or the row is not a value).
  INT32 Read(INT32 aIndex) const;
  // Stores aValue in the row's column; FALSE when the row has no such column or the table
  // refused. The camcorder's quality is stored as Economy (2) in save mode 0.
  BOOL Write(INT32 aIndex, INT32 aValue);
  // The row of the choice list shown for the stored value, after the resets of stored values
  // outside their list (written back); -1 when no choice matches. The storage row without a
  // memory card resets a stored card to the phone.
  INT32 ShownChoice(INT32 aIndex);
  // The second line of the row in the current language (the brightness as a percentage, the
  // stored default name); empty when no value matches. UTF-16.
  std::u16string ValueText(INT32 aIndex);
  // The choices the row's popup offers now (the storage row without a card, the camcorder
  // quality in save mode 0 offer fewer).
  std::vector<SettingTextFn> Choices(INT32 aIndex) const;
  // The camcorder records in save mode 0 (one quality only).
  bool CamcorderSaveModeZero() const;
  // The table of the camera or camcorder default name (null for other pages).
  CameraSettingDB* CameraTable() { return mCamera.get(); }
  CamcorderSettingDB* CamcorderTable() { return mCamcorder.get(); }

 private:
  AppId mApp;
  CEbookSettings* mEbook;
  std::vector<SettingRow> mRows;
  // The column each row stores (the documents rows shift when reflow is left out).
  std::vector<UINT8> mColumns;
  std::unique_ptr<VideoSettingDB> mVideo;
  std::unique_ptr<MusicSettingDB> mMusic;
  std::unique_ptr<AlbumSettingDB> mAlbum;
  std::unique_ptr<FileViewerSettingDB> mFileViewer;
  std::unique_ptr<CameraSettingDB> mCamera;
  std::unique_ptr<CamcorderSettingDB> mCamcorder;
  std::unique_ptr<CamcorderOptionDB> mCamcorderOption;
};

// The brightness shown for a stored level 0 to 5 ("00%" to "100%"); null outside.
SettingTextFn BrightnessText(INT32 aLevel);
// The UTF-16 form of a table text in the current language.
std::u16string SettingText(SettingTextFn aText);
