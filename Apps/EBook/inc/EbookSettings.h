// The document viewer's settings: the four viewer choices (panning, reflow, page map,
// controller), the last document the viewer showed with its type, and the modem side's
// temporary copy of a document. They live in the one-row table "FileViewerSetting"; every
// change is told to the documents window. The settings page of the shared settings window is
// opened from here and reports back here.
//
// `CEbookTimer` is the short one-shot wait after a document load, after which the kit host
// applies the reflow and page-map settings to the document.

#pragma once

#include <string>

#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/setting_page.h"
#include "FSDB/MediaDB/SettingRecords.h"
#include "base/types.h"

class CControlGrafixWnd;
class FileViewerSettingDB;

// Items the documents window is told about.
inline constexpr UINT8 SETTING_PANNING = 0;
inline constexpr UINT8 SETTING_REFLOW = 1;
inline constexpr UINT8 SETTING_MAPON = 2;
inline constexpr UINT8 SETTING_CONTROLLER = 3;
inline constexpr UINT8 SET_PICSEL_RESUME = 4;
inline constexpr UINT8 SET_PICSEL_SUSPEND = 5;
inline constexpr UINT8 SET_SYSINDICATOR_UPDATE = 6;

enum EbookPanning : UINT8 { Panning_30_PIXEL = 0, Panning_50_PIXEL = 1, Panning_70_PIXEL = 2, Panning_90_PIXEL = 3 };

// The longest path the viewer keeps, without its terminator.
inline constexpr size_t kEbookMaxPathChars = 511;

class MSettingObserver {
 public:
  virtual ~MSettingObserver() = default;
  virtual void HandleSettingEvent(UINT8 aItem) = 0;
};

static_assert(FileViewerSettingRecord{}.Panning == Panning_30_PIXEL);

class CEbookSettings : public MSettingPageObserver, public FileViewerSettingRecord {
 public:
  explicit CEbookSettings(CControlGrafixWnd* aParentWnd = nullptr, MSettingObserver* aSettingObserver = nullptr);
  ~CEbookSettings() override;
  CEbookSettings(const CEbookSettings&) = delete;
  CEbookSettings& operator=(const CEbookSettings&) = delete;

  void InitSettings();

  UINT8 GetPanning() const { return Panning; }
  UINT8 GetReflow() const { return Reflow; }
  UINT8 GetMapOn() const { return MapOn; }
  UINT8 GetController() const { return Controller; }
  void SetPanning(UINT8 aValue);
  void SetReflow(UINT8 aValue);
  void SetMapOn(UINT8 aValue);
  void SetController(UINT8 aValue);

  void SetFileTypeforReflow(BOOL aValue) { mFileTypeforReflow = aValue; }
  BOOL GetFileTypeforReflow() const { return mFileTypeforReflow; }

  // FALSE (nothing stored) for a path longer than the table's field.
  BOOL SetLastOpenedFile(const UNICHAR* aFilePath, UINT8 aAgentType);
  const UNICHAR* GetLastOpenedFile() const { return mFilePathBuf; }
  UINT8 GetAgentType() const { return mAgentType; }
  void SetCPFileTempPath(const std::u16string& aFullPath);
  std::u16string GetCPFileTempPath();

  void OpenEbookSettingsWnd();
  void MoveToFront() { OpenEbookSettingsWnd(); }
  void HideWindow();
  void UnHideWindow();
  BOOL IsHidden() const;
  BOOL IsOpen() const { return mSettingPage != nullptr; }
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);

  void HandleSettingPageEvent(rsEvent* pEvent, SettingPageEvent aEvent, INT32 aTabIndex, INT32 aParentIndex,
                              INT32 aChildIndex, UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aMainCmd,
                              INT32 aSubCmd) override;

 private:
  void Change(UINT8* aField, UINT8 aValue, UINT16 (FileViewerSettingDB::*aSet)(UINT8), UINT8 aItem);

  CControlGrafixWnd* mParentWnd;
  CSettingPage* mSettingPage = nullptr;
  MSettingObserver* mSettingObserver;
  FileViewerSettingDB* mFileViewerSettingDB;
  BOOL mFileTypeforReflow = FALSE;
  UNICHAR* mFilePathBuf;
  std::u16string mCPFilePath;
  UINT8 mAgentType = 0;
  // Only values read from the table go back into it: an object that never read them must not
  // overwrite the user's choices with its defaults.
  BOOL mLoaded = FALSE;
};

enum TimerEvent : UINT8 { TimerExpiration = 0, TimerNotExpiration = 1 };

class MSettingTimerObserver {
 public:
  virtual ~MSettingTimerObserver() = default;
  virtual void HandleSettingTimerEvent(TimerEvent aEvent) = 0;
};

class CEbookTimer : public CAsyncTimer {
 public:
  explicit CEbookTimer(MSettingTimerObserver* aSettingTimerObserver, CAsyncTimerContainer* aTContainer = nullptr);
  ~CEbookTimer() override;
  void StartSettingTimer() { StartTimer(); }
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;

  static constexpr UNSIGNED kSettingTicks = 100;

 private:
  MSettingTimerObserver* mSettingTimerObserver;
};
