// A players' library on the settings pages' machine (the library tables on a /c/ drive with
// the database task, the window system started): its owner is a bare player window that
// records what the library reports, and songs are entered as the library's rebuild enters them.

#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "UIFramework/inc/mse_agent.h"
#include "FSDB/MediaDB/MusicDBMgr.h"
#include "base/base/key.h"
#include "base/base/state.h"
#include "tests/Apps/Common/Settings/settings_board.h"
#include "tests/support/modem_link.h"

namespace library_test {

inline std::u16string S(const UNICHAR* t) {
  return t == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(t));
}
inline const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }

// A player window without controls: the library's owner and observer.
class Owner : public CPMPPlayer {
 public:
  struct Report {
    LibraryEvent event;
    INT32 main, sub;
    std::u16string path;
  };
  explicit Owner(AppId aApp = EAppMusicPlayer) : CPMPPlayer(nullptr, FALSE) {
    // The control block outlives the window's own teardown of the queue.
    CreateCommandProc(new NU_QUEUE{}, "PlayerQ");
    CreateWindow(nullptr, APPLICATION, u"Player", 0, 0, 320, 240, 0, 0);
    mCAppID = aApp;
  }
  void HandleLibraryEvent(LibraryEvent aEvent, INT32, INT32, UNICHAR*, UNICHAR* aPath,
                          INT32 aMain, INT32 aSub) override {
    reports.push_back({aEvent, aMain, aSub, S(aPath)});
  }
  void ShowSettingWnd() override { settingsShown = true; }
  using CPMPPlayer::HandlePassThroughCommand;
  std::vector<Report> reports;
  bool settingsShown = false;
};

// One queue entry as the data manager makes them.
inline CPlayFileInfo Entry(const std::u16string& aPath, bool aDoNotPlay = false, UINT32 aId = 0,
                           const std::u16string& aList = u"All") {
  auto text = [](const std::u16string& s, size_t n) {
    auto* t = new UNICHAR[n]();
    std::copy(s.begin(), s.end(), t);
    return t;
  };
  CPlayFileInfo e;
  e.mFileId = aId;
  e.mFilePath = text(aPath, 512);
  e.mPlaylistName = text(aList, 256);
  e.mAlbumName = text(u"", 256);
  e.mDoNotPlay = aDoNotPlay;
  return e;
}

// Songs entered as the library's rebuild enters them (title, name, folder), in this order.
struct Song {
  const char* title;
  const char16_t* name;
  const char16_t* folder;
};
inline void AddSongs(std::initializer_list<Song> aSongs) {
  CDataManager& dm = PlayerDataManager();
  for (const Song& s : aSongs) {
    MHINFO info{};
    info.FileFormat = MF_MPEG1_LAYER3;
    info.ID3Info.Title = {static_cast<UINT32>(std::strlen(s.title)), 0, 0,
                          reinterpret_cast<const UINT8*>(s.title)};
    dm.AddFileInfoToDB(&info, t_stat{}, s.name, s.folder, false);
  }
}

inline UINT32 SongId(const char16_t* aName, const char16_t* aFolder) {
  UINT32 id = 0;
  mMusicDBManager.GetFileIDByName(aName, aFolder, &id);
  return id;
}

class LibraryBoard : public settings_test::SettingsBoard {
 protected:
  void TearDown() override {
    mMusicRepeat = mMovieRepeat = 0;
    removeall_flag = 0;
    SettingsBoard::TearDown();
  }
  // The library of a player, made as the player makes it, shown or not.
  void RunLibrary(const std::function<void(Owner&, CLibraryWndPMP&)>& body,
                  AppId aApp = EAppMusicPlayer) {
    RunPage([&] {
      // Each machine has a link of its own: the player tells the modem side when it ends.
      testsupport::TheModemLink().Start();
      gTflashStatus = 1;
      TheKey.Create();
      TheState.Init();
      Owner owner(aApp);
      auto* library = new CLibraryWndPMP(&owner, &owner, mMainTContainer);
      ASSERT_EQ(library->CreateLibraryWnd(aApp), 0);
      // The library runs under the UI lock, which its list fills give away now and then.
      MGrafixProc::ObtainUILock();
      body(owner, *library);
      delete library;
      MGrafixProc::ReleaseUILock();
    });
  }
};

}  // namespace library_test
