// The default-name editor of the camera and camcorder settings: the name every new picture or
// clip is named after ("Photo_0001.jpg", "Video_0001.mp4"). The text is typed on the modem
// side's screen; the editor asks for it with the current name, shows "Switch screens", stores
// the answer in the settings table (and in the running camera's copy), restarts the numbering
// for a new name, and tells the settings page the row is saved once both the answer and the
// screen have come back, in either order. Its owner passes it those two events and deletes it
// when it reports completion.

#pragma once

#include <string>

#include "base/types.h"

class MSEAgent;
class CSettingPage;
class CameraSettingDB;
class CamcorderSettingDB;
struct CCamSettings;
struct CRecordSettings;

// Whoever holds the editor for a settings page: the camera window while the camera runs, the
// settings application otherwise. The page's "Default name" row calls it (mode 0 the camera's
// picture name, 1 the camcorder's clip name) with the tables the page reads.
class MDefaultNameHost {
 public:
  virtual void EditDefaultName(CSettingPage* aPage, INT32 aMode, CameraSettingDB* aCameraTable,
                               CamcorderSettingDB* aCamcorderTable) = 0;

 protected:
  ~MDefaultNameHost() = default;
};

inline constexpr size_t kDefaultNameChars = 30;  // the tables' field, with its terminator

// The typed name as it may be stored: cut to 29 characters; empty when it cannot name a file
// in its folder (empty, "." or "..", a separator or another character FAT forbids, or a trailing
// dot or space that FAT would drop).
std::u16string CheckedDefaultName(std::u16string aTyped);

class CDefaultname {
 public:
  // aCameraLive and aRecordLive: the running camera's copies of the settings rows, which follow
  // the table (null outside the camera application).
  CDefaultname(MSEAgent* aAgent, CSettingPage* aSettingPage, CameraSettingDB* aCameraDB,
               CamcorderSettingDB* aRecordDB, CCamSettings* aCameraLive, CRecordSettings* aRecordLive);
  ~CDefaultname();
  CDefaultname(const CDefaultname&) = delete;
  CDefaultname& operator=(const CDefaultname&) = delete;

  void setMode(int aMode) { mode = aMode; }
  void request();
  void receiveIPC(const UNICHAR* aNewName);
  void receiveLOCK();
  BOOL IsComplete() const { return isComplete; }
  const UNICHAR* CurrentName() const { return defaultName; }

 private:
  void changeDefaultname(const UNICHAR* aNewName);
  void refreshSetting();
  void launchDlg();
  void deleteDlg();

  BOOL isComplete = FALSE;
  MSEAgent* mSEAgent;
  CameraSettingDB* mCamSettingDB;
  CamcorderSettingDB* mRecordSettingDB;
  CSettingPage* mSettingPage;
  CCamSettings* mCameraLive;
  CRecordSettings* mRecordLive;
  BOOL isResponse = FALSE;
  BOOL isLockKey = FALSE;
  INT32 mFlitItDlgID = 0;
  INT32 mode = 0;
  UNICHAR defaultName[kDefaultNameChars] = {};
};
