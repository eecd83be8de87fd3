// The video player's TV output: what it asks of TV output, of the movie display and of the
// power modes when the cable comes or goes and when the screen passes between the processors,
// as a table over the player's state, the screen owner, the current application, the library's
// current file, the first-start mark and the TV-out setting, against the calls recorded (the
// test executable is linked with those calls wrapped); and the OSD window calls a close ends
// with, for the screen's owner.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Apps/VideoPlayer/AppUI/inc/VideoCommandHandler.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "MsgRouter/inc/ipc_categories.h"
#include "VOZarod/src/movie_display.h"
#include "VOZarod/src/video_geometry.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/power/power_manager.h"
#include "drivers/video/osd.h"
#include "drivers/video/tvout.h"
#include "player_board.h"

namespace {

bool gRecordOnly = false;
std::vector<std::string>& TvCalls() {
  static std::vector<std::string> calls;
  return calls;
}
const char* Win(TVOUT_VID_WIN_STATE w) { return w == TVOUT_VID_WIN_ON ? "on" : "off"; }

bool gRecordOsd = false;
std::vector<std::string>& OsdCalls() {
  static std::vector<std::string> calls;
  return calls;
}
const char* WinName(OSD_WIN_ID w) {
  switch (w) {
    case OSD_VID_WIN0: return "video0";
    case OSD_BMP_WIN0: return "bitmap0";
    default: return "other";
  }
}

}  // namespace

// The wrapped calls: recorded, and passed on unless the table runs.
extern "C" {
void __real__Z10TVoutStart19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(TVOUT_VID_WIN_STATE, TVOUT_UI_TYPE);
void __real__Z9TVoutStop19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(TVOUT_VID_WIN_STATE, TVOUT_UI_TYPE);
void __real__Z19TVoutStopVideoPause19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(TVOUT_VID_WIN_STATE, TVOUT_UI_TYPE);
void __real__Z17TVoutStopActiveCP13TVOUT_UI_TYPE(TVOUT_UI_TYPE);
void __real__Z14TVoutVideoStopi(int);
void __real__Z15TVoutVideoPausev();
void __real__Z25IG_VideoWindowSetSizeInfov();
void __real__Z22PowersetPowerModeState8APP_MODEh(APP_MODE, UINT8);
void __real__Z19H_OSD_SetWinBasePostt(UINT16, UINT16);
void __real__Z26H_OSD_SetWinActiveDeactive10OSD_WIN_IDh(OSD_WIN_ID, UINT8);
void __real__Z20H_OSD_SetWinPosition10OSD_WIN_IDtttt(OSD_WIN_ID, UINT16, UINT16, UINT16, UINT16);
void __real__Z22H_OSD_SetWinLineOffset10OSD_WIN_IDt(OSD_WIN_ID, UINT16);

void __wrap__Z10TVoutStart19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(TVOUT_VID_WIN_STATE w, TVOUT_UI_TYPE u) {
  TvCalls().push_back(std::string("Start ") + Win(w));
  if (!gRecordOnly) __real__Z10TVoutStart19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(w, u);
}
void __wrap__Z9TVoutStop19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(TVOUT_VID_WIN_STATE w, TVOUT_UI_TYPE u) {
  TvCalls().push_back(std::string("Stop ") + Win(w));
  if (!gRecordOnly) __real__Z9TVoutStop19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(w, u);
}
void __wrap__Z19TVoutStopVideoPause19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(TVOUT_VID_WIN_STATE w, TVOUT_UI_TYPE u) {
  TvCalls().push_back(std::string("StopVideoPause ") + Win(w));
  if (!gRecordOnly) __real__Z19TVoutStopVideoPause19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(w, u);
}
void __wrap__Z17TVoutStopActiveCP13TVOUT_UI_TYPE(TVOUT_UI_TYPE u) {
  TvCalls().push_back("StopActiveCP");
  if (!gRecordOnly) __real__Z17TVoutStopActiveCP13TVOUT_UI_TYPE(u);
}
void __wrap__Z14TVoutVideoStopi(int played) {
  TvCalls().push_back("VideoStop " + std::to_string(played));
  if (!gRecordOnly) __real__Z14TVoutVideoStopi(played);
}
void __wrap__Z15TVoutVideoPausev() {
  TvCalls().push_back("VideoPause");
  if (!gRecordOnly) __real__Z15TVoutVideoPausev();
}
void __wrap__Z22PowersetPowerModeState8APP_MODEh(APP_MODE mode, UINT8 on) {
  if (!gRecordOnly) {
    __real__Z22PowersetPowerModeState8APP_MODEh(mode, on);
    return;
  }
  TvCalls().push_back(std::string(mode == POWER_MPEG4Dec ? "Power " : "Power mode ") + (on != 0 ? "on" : "off"));
}
// The OSD window calls, recorded while an OSD recording runs.
void __wrap__Z19H_OSD_SetWinBasePostt(UINT16 x, UINT16 y) {
  if (gRecordOsd) OsdCalls().push_back("base " + std::to_string(x) + " " + std::to_string(y));
  __real__Z19H_OSD_SetWinBasePostt(x, y);
}
void __wrap__Z26H_OSD_SetWinActiveDeactive10OSD_WIN_IDh(OSD_WIN_ID w, UINT8 on) {
  if (gRecordOsd) OsdCalls().push_back(std::string(WinName(w)) + (on != 0 ? " on" : " off"));
  __real__Z26H_OSD_SetWinActiveDeactive10OSD_WIN_IDh(w, on);
}
void __wrap__Z20H_OSD_SetWinPosition10OSD_WIN_IDtttt(OSD_WIN_ID w, UINT16 x, UINT16 y, UINT16 xl, UINT16 yl) {
  if (gRecordOsd) {
    OsdCalls().push_back(std::string(WinName(w)) + " at " + std::to_string(x) + " " + std::to_string(y) + " " +
                         std::to_string(xl) + "x" + std::to_string(yl));
  }
  __real__Z20H_OSD_SetWinPosition10OSD_WIN_IDtttt(w, x, y, xl, yl);
}
void __wrap__Z22H_OSD_SetWinLineOffset10OSD_WIN_IDt(OSD_WIN_ID w, UINT16 pixels) {
  if (gRecordOsd) OsdCalls().push_back(std::string(WinName(w)) + " offset " + std::to_string(pixels));
  __real__Z22H_OSD_SetWinLineOffset10OSD_WIN_IDt(w, pixels);
}
void __wrap__Z25IG_VideoWindowSetSizeInfov() {
  TvCalls().push_back("SetSizeInfo");
  if (!gRecordOnly) __real__Z25IG_VideoWindowSetSizeInfov();
}
}

namespace player_test {
namespace {

class VideoPlayerTvTest : public PlayerBoard {
 protected:
  static CVideoPlayerMain* Open() {
    CBacklightManager::_instance = nullptr;
    CBacklightManager::getInstance()->registerException("VIDEO_PLAYING", false);
    SetPMPFactory(MakeVideoCommandHandler, MakeLibrary);
    CPMPPlayer::mAppCommand = EAppStart;
    auto* p = new CVideoPlayerMain(nullptr, TRUE);
    p->SetUpApplication();
    EngineCommands();
    Calls().clear();
    return p;
  }
  static void SetApActive(UINT32 v) { TheKey.SetValue("DATA_AP_ACTIVE", &v, sizeof v); }
};

enum Owner : UINT32 { kModem = 0, kAp = 1 };

TEST_F(VideoPlayerTvTest, TvCableTableAgainstTheCallsMade) {
  Run([&] {
    CVideoPlayerMain* p = Open();
    struct Row {
      UINT8 event;  // 0x10 off, 0x11 on
      PMP_STATE_MACHINE state;
      Owner owner;
      AppId app;
      bool file;      // the library has a current file
      BOOL init;      // no clip started yet
      UINT16 tv_set;  // gTVoutSet
      bool picture;   // the loaded clip has a display size
      std::vector<std::string> calls;
    };
    const PMP_STATE_MACHINE kStop = PMP_STATE_STOP, kPause = PMP_STATE_PAUSE, kStart = PMP_STATE_START;
    const Row kRows[] = {
        // Off while a clip plays or is paused.
        {0x10, kStart, kAp, EAppVideoPlayer, true, FALSE, 1, true, {"VideoPause", "SetSizeInfo", "StopVideoPause on"}},
        {0x10, PMP_STATE_FF, kModem, EAppVideoPlayer, true, FALSE, 1, true,
         {"VideoPause", "StopVideoPause on", "StopActiveCP"}},
        {0x10, kPause, kModem, EAppVideoPlayer, true, FALSE, 0, true, {"VideoPause", "StopActiveCP"}},
        // Off while stopped: the album and the camera only redraw their first frame.
        {0x10, kStop, kAp, EAppAlbum, true, FALSE, 1, true, {"VideoStop 1"}},
        {0x10, kStop, kModem, EAppCamera, false, FALSE, 1, true, {"VideoStop 1"}},
        {0x10, kStop, kAp, EAppVideoPlayer, false, FALSE, 1, true, {"VideoStop 0", "Stop off", "SetSizeInfo"}},
        {0x10, kStop, kModem, EAppVideoPlayer, false, FALSE, 1, true, {"VideoStop 0", "Stop off", "StopActiveCP"}},
        {0x10, kStop, kModem, EAppVideoPlayer, false, FALSE, 0, true, {"VideoStop 0", "StopActiveCP"}},
        {0x10, kStop, kAp, EAppVideoPlayer, true, TRUE, 1, true, {"VideoStop 1", "StopVideoPause off", "SetSizeInfo"}},
        {0x10, kStop, kAp, EAppVideoPlayer, true, FALSE, 1, true, {"VideoStop 1", "StopVideoPause on", "SetSizeInfo"}},
        {0x10, kStop, kModem, EAppVideoPlayer, true, FALSE, 0, true, {"VideoStop 1", "StopActiveCP"}},
        // Off in another state.
        {0x10, PMP_STATE_NONE, kAp, EAppVideoPlayer, true, FALSE, 1, true, {"Stop on", "SetSizeInfo"}},
        {0x10, PMP_STATE_NONE, kAp, EAppMusicPlayer, true, FALSE, 1, true, {"Stop on", "StopActiveCP"}},
        {0x10, PMP_STATE_NONE, kModem, EAppVideoPlayer, true, FALSE, 0, true, {"StopActiveCP"}},
        // On while stopped: the video window only with a picture and a clip started before.
        {0x11, kStop, kAp, EAppAlbum, true, FALSE, 0, true, {"VideoStop 1"}},
        {0x11, kStop, kAp, EAppVideoPlayer, false, FALSE, 0, false, {"VideoStop 0", "Start off"}},
        {0x11, kStop, kAp, EAppVideoPlayer, false, FALSE, 0, true, {"VideoStop 0", "Start on"}},
        {0x11, kStop, kAp, EAppVideoPlayer, true, TRUE, 0, true, {"VideoStop 1", "Start off"}},
        {0x11, kStop, kAp, EAppVideoPlayer, true, FALSE, 0, false, {"VideoStop 1", "Start off"}},
        {0x11, kStop, kAp, EAppVideoPlayer, true, FALSE, 0, true, {"VideoStop 1", "Start on"}},
        {0x11, kStop, kModem, EAppVideoPlayer, true, FALSE, 0, true, {"StopActiveCP"}},
        // On while paused or stepping, and in another state.
        {0x11, kPause, kAp, EAppVideoPlayer, true, FALSE, 0, true, {"VideoPause", "Start on"}},
        {0x11, PMP_STATE_REW, kModem, EAppVideoPlayer, true, FALSE, 0, true, {"VideoPause"}},
        {0x11, kStart, kAp, EAppVideoPlayer, true, FALSE, 0, true, {"Start on"}},
        {0x11, kStart, kAp, EAppAlbum, true, FALSE, 0, true, {}},
        {0x11, kStart, kModem, EAppVideoPlayer, true, FALSE, 0, true, {}},
    };
    const UINT16 saved_set = gTVoutSet;
    gRecordOnly = true;
    int n = 0;
    for (const Row& r : kRows) {
      SCOPED_TRACE(n++);
      p->mPMPState = r.state;
      p->mPMPInit = r.init;
      SetApActive(r.owner);
      CAppInterface::SetCurrentApp(static_cast<UINT8>(r.app));
      gLibrary->current[0] = r.file ? u'/' : 0;
      gTVoutSet = r.tv_set;
      Mov.par_info.dispWidth = r.picture ? 176 : 0;
      Mov.par_info.dispHeight = 144;
      TvCalls().clear();
      UINT8 data[2] = {r.event, 0};
      MGrafixProc::ObtainUILock();
      p->CheckTVOutEvent(IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, data, sizeof data);
      MGrafixProc::ReleaseUILock();
      EXPECT_EQ(TvCalls(), r.calls);
    }
    gRecordOnly = false;
    gTVoutSet = saved_set;
    gLibrary->current[0] = u'/';
    delete p;
  });
}

// The screen passing between the processors while TV output is on: the modem side taking it
// lays a paused clip out again before TV output stops; getting it back while stopped redraws
// the clip's first frame, and a paused engine lays its picture out again afterwards.
TEST_F(VideoPlayerTvTest, LockKeyHandOverTable) {
  Run([&] {
    CVideoPlayerMain* p = Open();
    struct Row {
      UINT8 owner;  // 0x10 the modem side takes the screen, 0x11 it comes back
      PMP_STATE_MACHINE state;
      AppId app;
      bool file;
      e_MOVStatusFlag engine;
      std::vector<std::string> calls;
    };
    const Row kRows[] = {
        {0x10, PMP_STATE_PAUSE, EAppVideoPlayer, true, MOV_STATUS_DEC_PAUSEC, {"VideoPause", "Stop on"}},
        {0x10, PMP_STATE_START, EAppVideoPlayer, true, MOV_STATUS_DEC_STARTC, {"Stop on"}},
        {0x11, PMP_STATE_STOP, EAppVideoPlayer, false, MOV_STATUS_DEC_STOPC, {"Start off"}},
        // The first frame is laid out again with the decoder's power on.
        {0x11, PMP_STATE_STOP, EAppVideoPlayer, true, MOV_STATUS_DEC_STOPC,
         {"Power on", "VideoStop 1", "Power off", "Start on"}},
        {0x11, PMP_STATE_STOP, EAppCamera, false, MOV_STATUS_DEC_STOPC,
         {"Power on", "VideoStop 1", "Power off", "Start on"}},
        {0x11, PMP_STATE_PAUSE, EAppVideoPlayer, true, MOV_STATUS_DEC_PAUSEC, {"Start on", "Power on", "VideoPause"}},
        {0x11, PMP_STATE_FF, EAppVideoPlayer, true, MOV_STATUS_FF_RESUME, {"Start on", "Power on", "VideoPause"}},
    };
    const UINT8 saved_tv = TheSuperPage.TVout;
    e_MOVStatusFlag saved_status = MOV_STATUS_NULL;
    MovPlayerStatus(MOV_STATUS_NULL, &saved_status);
    gRecordOnly = true;
    int n = 0;
    for (const Row& r : kRows) {
      SCOPED_TRACE(n++);
      for (UINT8 tv : {UINT8{0}, UINT8{1}}) {
        TheSuperPage.TVout = tv;
        p->mPMPState = r.state;
        CAppInterface::SetCurrentApp(static_cast<UINT8>(r.app));
        gLibrary->current[0] = r.file ? u'/' : 0;
        MovPlayerStatus(r.engine, nullptr);
        TvCalls().clear();
        UINT8 data[2] = {0, r.owner};
        MGrafixProc::ObtainUILock();
        p->CheckTVOutEvent(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, data, sizeof data);
        MGrafixProc::ReleaseUILock();
        // Without TV output the hand-over leaves TV output alone.
        EXPECT_EQ(TvCalls(), tv == 1 ? r.calls : std::vector<std::string>{}) << "TVout " << int{tv};
      }
    }
    gRecordOnly = false;
    TheSuperPage.TVout = saved_tv;
    if (saved_status != MOV_STATUS_NULL) MovPlayerStatus(saved_status, nullptr);
    gLibrary->current[0] = u'/';
    delete p;
  });
}

// A close leaves the OSD windows for whoever owns the screen while TV output is on: this
// processor gets its TV layout (base by TV standard, video window 0 off, both windows 640x240),
// the modem side its own (bitmap window 0 at 960x320, line offset 240); without TV output, or
// with the owner unknown, the windows are left as they are.
TEST_F(VideoPlayerTvTest, OsdAfterCloseFollowsTheScreenOwner) {
  Run([&] {
    struct Row {
      UINT8 tv, mode;
      UINT32 owner;  // DATA_AP_ACTIVE; 2: neither
      std::vector<std::string> last;  // the close's last OSD calls
    } const kRows[] = {
        {1, 1, 1, {"base 175 45", "video0 off", "video0 at 0 0 640x240", "bitmap0 at 0 0 640x240"}},
        {1, 0, 1, {"base 166 18", "video0 off", "video0 at 0 0 640x240", "bitmap0 at 0 0 640x240"}},
        {1, 0, 0, {"base 20 1", "bitmap0 at 0 0 960x320", "bitmap0 offset 240"}},
        {0, 0, 1, {}},
        {1, 0, 2, {}},
    };
    const UINT8 saved_tv = TheSuperPage.TVout, saved_mode = TheSuperPage.TVoutMode;
    int n = 0;
    for (const Row& r : kRows) {
      SCOPED_TRACE(n++);
      CVideoPlayerMain* p = Open();
      SetApActive(r.owner);
      TheSuperPage.TVout = r.tv;
      TheSuperPage.TVoutMode = r.mode;
      gRecordOnly = true;  // the close's own TV-output calls are not under test here
      gRecordOsd = true;
      OsdCalls().clear();
      MGrafixProc::ObtainUILock();
      p->CloseApplication();
      MGrafixProc::ReleaseUILock();
      gRecordOsd = false;
      gRecordOnly = false;
      const std::vector<std::string>& calls = OsdCalls();
      if (r.last.empty()) {
        for (const std::string& c : calls) EXPECT_NE(c.rfind("base ", 0), 0u) << ::testing::PrintToString(calls);
      } else {
        ASSERT_GE(calls.size(), r.last.size()) << ::testing::PrintToString(calls);
        EXPECT_EQ(std::vector<std::string>(calls.end() - static_cast<long>(r.last.size()), calls.end()), r.last)
            << ::testing::PrintToString(calls);
      }
      delete p;
    }
    TheSuperPage.TVout = saved_tv;
    TheSuperPage.TVoutMode = saved_mode;
  });
}

}  // namespace
}  // namespace player_test
