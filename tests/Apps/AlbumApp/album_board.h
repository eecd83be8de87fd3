// The album on the settings pages' machine (the album tables on a /c/ drive with the database
// task, the window system started): album rows made straight in the table, an album window
// without its task that owns a library window, and the sqlite3 tool on the joined pages.

#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Album/AppUI/inc/AlbumWnd.h"
#include "Apps/Common/inc/AlbumLibraryWnd.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "base/base/key.h"
#include "base/base/state.h"
#include "base/base/superpage.h"
#include "drivers/lcd/backlight_manager.h"
#include "base/base/platform.h"
#include "drivers/lcd/lcd.h"
#include "tests/Apps/Common/Settings/settings_board.h"
#include "tests/support/modem_link.h"
#include "tests/support/music_engine_stop.h"

namespace album_test {

inline std::u16string S(const UNICHAR* t) {
  return t == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(t));
}
inline const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }
inline std::string N(const std::u16string& s) { return std::string(s.begin(), s.end()); }
inline std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// One album row: type 1 picture, 0 clip.
struct Row {
  std::string name, folder;
  int type = 1;
  unsigned created = 0;
  int bt = 0, locked = 0, app = 4;
  std::string format = "JPG";
};

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

inline std::string Values(const Row& r) {
  char month[16];
  std::snprintf(month, sizeof month, "%u", r.created / 100);
  return "(NULL, " + std::to_string(r.app) + ", " + Quote(r.name) + ", " + Quote(r.folder) + ", '', 1000, " +
         Quote(r.format) + ", " + std::to_string(r.type) + ", " + std::to_string(r.bt) + ", " +
         std::to_string(r.locked) + ", 0, 640, 480, 0, 0, 0, " + std::to_string(r.created) + ", " +
         // CreatedDate here is yyyymmdd, so its month key is yyyymm.
         month + ", 0, 0, 0, 0, 0, 1)";
}

inline void AddRows(const std::vector<Row>& rows) {
  for (size_t at = 0; at < rows.size(); at += 200) {
    std::string sql = "INSERT INTO VNIFiles VALUES ";
    for (size_t i = at; i < rows.size() && i < at + 200; ++i) sql += (i == at ? "" : ", ") + Values(rows[i]);
    fsdbtest::Sql(sql);
  }
}

inline std::vector<std::string> Paths(const CFileVector& files) {
  std::vector<std::string> out;
  for (const _CFileInfo* f : files) out.push_back(N(S(f->mPathName) + S(f->mFileName)));
  return out;
}

// An album window without its task: its model and, on demand, its library window.
class TestAlbum : public CAlbumWnd {
 public:
  TestAlbum() {
    CreateCommandProc(new NU_QUEUE{}, "AlbumQueue");
    CreateWindow(nullptr, APPLICATION, u"Album", 0, 0, 320, 240, 0, 0);
    mAlbumModel = new CAlbumModel(gAppCommand);
    mAlbumModel->InitAlbumModel();
    mAppInterface = new CAppInterface;
  }
  ~TestAlbum() override {
    // As the album ends: the command's selection pop-up goes before the window it is drawn on.
    if (mAlbumCommand != nullptr) {
      delete mAlbumCommand->mAlbumPopup;
      mAlbumCommand->mAlbumPopup = nullptr;
    }
    delete mAlbumLibraryWnd;
    mAlbumLibraryWnd = nullptr;
    delete mAlbumSettings;
    mAlbumSettings = nullptr;
  }
  // Keys the library offers back are recorded, not queued.
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override {
    if (mAlbumLibraryWnd != nullptr && mAlbumLibraryWnd->IsHidden()) {
      offered.push_back(pEvent->eventButtons);
      return 0;
    }
    return CAlbumWnd::GrafixWndProc(aWnd, pEvent, aCommand);
  }
  std::vector<INT16> offered;
};

class AlbumBoard : public settings_test::SettingsBoard {
 protected:
  void TearDown() override {
    gAppCommand = EAppNoCmd;
    gAlbumState = 0;
    SettingsBoard::TearDown();
  }
  // The body on the machine with the window system, under the UI lock.
  void RunAlbum(const std::function<void()>& body, sim::Nanos limit = 60 * sim::kSecond) {
    RunDb([&] {
      MetaDB::Prepare();
      InitMusicEngine();
      StartWindowSystem();
      testsupport::TheModemLink().Start();
      std::memset(&CLCD::SemaCLCD, 0, sizeof CLCD::SemaCLCD);
      CLCD::CreateSemaCLCD();
      static NU_EVENT_GROUP* touch = &ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp;
      std::memset(touch, 0, sizeof *touch);
      NU_Create_Event_Group(touch, const_cast<CHAR*>("TOUCHKEY"));
      gTflashStatus = 1;
      TheKey.Create();
      TheState.Init();
      TheSuperPage.HallSensing = 0;
      TheSuperPage.TVout = 0;
      CBacklightManager::_instance = nullptr;
      for (const char* name : {"ALBUM", "UI_Camera!"}) CBacklightManager::getInstance()->registerException(name, false);
      gDialogManager = new CDialogManager();
      MGrafixProc::ObtainUILock();
      body();
      MGrafixProc::ReleaseUILock();
      delete gDialogManager;
      gDialogManager = nullptr;
    }, true, limit);
  }
  // A library window made as the album window makes it, on a test album.
  static CAlbumLibraryWnd* OpenLibrary(TestAlbum& aAlbum) {
    aAlbum.OpenLibraryWindow();
    aAlbum.SetState(EAlbumLibraryActivated);
    return aAlbum.mAlbumLibraryWnd;
  }
};

}  // namespace album_test
