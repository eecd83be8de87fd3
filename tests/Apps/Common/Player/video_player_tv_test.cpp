// The video player's TV output: what a TV set on the TV line sees, and what the panel is told,
// when the cable comes or goes and when the screen passes between the processors, as a table
// over the player's state, the screen owner, the current application, the library's current
// file, the first-start mark and whether the TV showed before; and how a close leaves the OSD
// windows for the screen's owner. The display chip's models are on the bus, and the TV is read
// off them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Apps/VideoPlayer/AppUI/inc/VideoCommandHandler.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"
#include "base/ipc_categories.h"
#include "VOZarod/src/movie_display.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/video/osd.h"
#include "drivers/video/tvout.h"
#include "player_board.h"
#include "tests/support/tv_set.h"

namespace player_test {
namespace {

using dm340::Osd;

// What a row leaves: the TV's picture, the panel's requests, video window 0 on (on the TV or
// on the panel) and in its TV place.
struct After {
  std::string tv;
  std::vector<UNSIGNED> lcd;
  bool clip;
  bool clipForTv;
  bool operator==(const After&) const = default;
};

void PrintTo(const After& a, std::ostream* os) {
  *os << "{tv " << a.tv << ", lcd " << ::testing::PrintToString(a.lcd) << ", clip " << a.clip << ", for tv "
      << a.clipForTv << "}";
}

class VideoPlayerTvTest : public PlayerBoard {
 protected:
  void SetUp() override {
    PlayerBoard::SetUp();
    tv.Attach();
  }
  void TearDown() override {
    PlayerBoard::TearDown();
    tv.Detach();
  }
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
  // The TV output before a row, from the panel's layout of video window 0: started afresh
  // showing the interface in PAL, or stopped; the panel's requests so far are dropped.
  static void TvBefore(bool aShowing) {
    const UINT32 owner = TheKey.GetDWORD("DATA_AP_ACTIVE");
    SetApActive(1);
    testsupport::TvSet::StartRow(aShowing);
    SetApActive(owner);
    LcdRequests();
  }
  static void Deliver(CVideoPlayerMain* p, UNSIGNED aMain, UNSIGNED aSub, UINT8 a, UINT8 b) {
    UINT8 data[2] = {a, b};
    MGrafixProc::ObtainUILock();
    p->CheckTVOutEvent(aMain, aSub, data, sizeof data);
    MGrafixProc::ReleaseUILock();
  }
  After Now() {
    return {tv.Seen(), LcdRequests(), tv.Chip().osd.active(Osd::kVideo0), tv.ClipPlacedForTv()};
  }

  testsupport::TvSet tv;
};

enum Owner : UINT32 { kModem = 0, kAp = 1 };

TEST_F(VideoPlayerTvTest, TheTvFollowsTheCable) {
  Run([&] {
    CVideoPlayerMain* p = Open();
    std::memset(&CLCD::SemaCLCD, 0, sizeof CLCD::SemaCLCD);
    CLCD::CreateSemaCLCD();
    testsupport::TvSet::StartInTask();
    const std::vector<UNSIGNED> kLit = {LCD_ON}, kDark = {LCD_OFF}, kUntold = {};
    struct Row {
      UINT8 event;  // 0x10 off, 0x11 on
      PMP_STATE_MACHINE state;
      Owner owner;
      AppId app;
      bool file;     // the library has a current file
      BOOL init;     // no clip started yet
      bool showing;  // the TV showed the interface before the report
      bool picture;  // the loaded clip has a display size
      After after;
    };
    const PMP_STATE_MACHINE kStop = PMP_STATE_STOP, kPause = PMP_STATE_PAUSE, kStart = PMP_STATE_START;
    const Row kRows[] = {
        // Off while a clip plays or is paused.
        {0x10, kStart, kAp, EAppVideoPlayer, true, FALSE, true, true, {"none", kLit, true, true}},
        {0x10, PMP_STATE_FF, kModem, EAppVideoPlayer, true, FALSE, true, true, {"none", kDark, true, true}},
        {0x10, kPause, kModem, EAppVideoPlayer, true, FALSE, false, true, {"none", kUntold, true, false}},
        // Off while stopped: the album and the camera only redraw their first frame.
        {0x10, kStop, kAp, EAppAlbum, true, FALSE, true, true, {"PAL ui", kUntold, false, true}},
        {0x10, kStop, kModem, EAppCamera, false, FALSE, true, true, {"PAL ui", kUntold, false, true}},
        {0x10, kStop, kAp, EAppVideoPlayer, false, FALSE, true, true, {"none", kLit, false, false}},
        {0x10, kStop, kModem, EAppVideoPlayer, false, FALSE, true, true, {"none", kDark, false, false}},
        {0x10, kStop, kModem, EAppVideoPlayer, false, FALSE, false, true, {"none", kUntold, false, false}},
        {0x10, kStop, kAp, EAppVideoPlayer, true, TRUE, true, true, {"none", kLit, false, true}},
        {0x10, kStop, kAp, EAppVideoPlayer, true, FALSE, true, true, {"none", kLit, true, true}},
        {0x10, kStop, kModem, EAppVideoPlayer, true, FALSE, false, true, {"none", kUntold, false, false}},
        // Off in another state.
        {0x10, PMP_STATE_NONE, kAp, EAppVideoPlayer, true, FALSE, true, true, {"none", kLit, true, false}},
        {0x10, PMP_STATE_NONE, kAp, EAppMusicPlayer, true, FALSE, true, true, {"none", kLit, true, false}},
        {0x10, PMP_STATE_NONE, kModem, EAppVideoPlayer, true, FALSE, false, true, {"none", kUntold, false, false}},
        // On while stopped: the video window only with a picture and a clip started before.
        {0x11, kStop, kAp, EAppAlbum, true, FALSE, false, true, {"none", kUntold, false, true}},
        {0x11, kStop, kAp, EAppVideoPlayer, false, FALSE, false, false, {"PAL ui", kUntold, false, true}},
        {0x11, kStop, kAp, EAppVideoPlayer, false, FALSE, false, true, {"PAL ui clip", kUntold, true, true}},
        {0x11, kStop, kAp, EAppVideoPlayer, true, TRUE, false, true, {"PAL ui", kUntold, false, true}},
        {0x11, kStop, kAp, EAppVideoPlayer, true, FALSE, false, false, {"PAL ui", kUntold, false, true}},
        {0x11, kStop, kAp, EAppVideoPlayer, true, FALSE, false, true, {"PAL ui clip", kUntold, true, true}},
        {0x11, kStop, kModem, EAppVideoPlayer, true, FALSE, false, true, {"none", kUntold, false, false}},
        // On while paused or stepping, and in another state.
        {0x11, kPause, kAp, EAppVideoPlayer, true, FALSE, false, true, {"PAL ui clip", kUntold, true, true}},
        {0x11, PMP_STATE_REW, kModem, EAppVideoPlayer, true, FALSE, false, true, {"none", kUntold, true, true}},
        {0x11, kStart, kAp, EAppVideoPlayer, true, FALSE, false, true, {"PAL ui clip", kUntold, true, true}},
        {0x11, kStart, kAp, EAppAlbum, true, FALSE, false, true, {"none", kUntold, false, false}},
        {0x11, kStart, kModem, EAppVideoPlayer, true, FALSE, false, true, {"none", kUntold, false, false}},
    };
    int n = 0;
    for (const Row& r : kRows) {
      SCOPED_TRACE(n++);
      // Each row starts from the panel's layout with video window 0 off.
      SetApActive(kAp);
      TvBefore(r.showing);
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
      p->mPMPState = r.state;
      p->mPMPInit = r.init;
      SetApActive(r.owner);
      CAppInterface::SetCurrentApp(static_cast<UINT8>(r.app));
      gLibrary->current[0] = r.file ? u'/' : 0;
      Mov.par_info.dispWidth = r.picture ? 176 : 0;
      Mov.par_info.dispHeight = 144;
      TheSuperPage.TVout = r.event == 0x11 ? 1 : 0;  // as the modem link records the cable
      Deliver(p, IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, r.event, 0);
      EXPECT_EQ(Now(), r.after);
    }
    SetApActive(kAp);
    TvBefore(false);
    gLibrary->current[0] = u'/';
    delete p;
  });
}

// The screen passing between the processors while the cable is in: the modem side taking it
// stops TV output, a paused clip laid out again first; getting it back starts TV output with
// the clip's picture where there is one to show. Without the cable the hand-over leaves the TV
// alone.
TEST_F(VideoPlayerTvTest, TheScreensHandOverStopsAndRestartsTheTv) {
  Run([&] {
    CVideoPlayerMain* p = Open();
    std::memset(&CLCD::SemaCLCD, 0, sizeof CLCD::SemaCLCD);
    CLCD::CreateSemaCLCD();
    testsupport::TvSet::StartInTask();
    struct Row {
      UINT8 owner;  // 0x10 the modem side takes the screen, 0x11 it comes back
      PMP_STATE_MACHINE state;
      AppId app;
      bool file;
      e_MOVStatusFlag engine;
      After after;  // with the cable in
    };
    const std::vector<UNSIGNED> kLit = {LCD_ON}, kDark = {LCD_OFF}, kUntold = {};
    const Row kRows[] = {
        {0x10, PMP_STATE_PAUSE, EAppVideoPlayer, true, MOV_STATUS_DEC_PAUSEC, {"none", kDark, true, false}},
        {0x10, PMP_STATE_START, EAppVideoPlayer, true, MOV_STATUS_DEC_STARTC, {"none", kDark, true, false}},
        {0x11, PMP_STATE_STOP, EAppVideoPlayer, false, MOV_STATUS_DEC_STOPC, {"PAL ui", kUntold, false, true}},
        // The first frame is laid out again.
        {0x11, PMP_STATE_STOP, EAppVideoPlayer, true, MOV_STATUS_DEC_STOPC, {"PAL ui clip", kUntold, true, true}},
        {0x11, PMP_STATE_STOP, EAppCamera, false, MOV_STATUS_DEC_STOPC, {"PAL ui clip", kUntold, true, true}},
        {0x11, PMP_STATE_PAUSE, EAppVideoPlayer, true, MOV_STATUS_DEC_PAUSEC, {"PAL ui clip", kUntold, true, true}},
        {0x11, PMP_STATE_FF, EAppVideoPlayer, true, MOV_STATUS_FF_RESUME, {"PAL ui clip", kUntold, true, true}},
    };
    e_MOVStatusFlag saved_status = MOV_STATUS_NULL;
    MovPlayerStatus(MOV_STATUS_NULL, &saved_status);
    int n = 0;
    for (const Row& r : kRows) {
      SCOPED_TRACE(n++);
      for (UINT8 cable : {UINT8{0}, UINT8{1}}) {
        SCOPED_TRACE(cable == 1 ? "cable in" : "no cable");
        // Taken: the TV showed the player until now; back: the modem side had the screen.
        SetApActive(kAp);
        MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
        TvBefore(cable == 1 && r.owner == 0x10);
        H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, r.owner == 0x10 ? 1 : 0);
        const After before = Now();
        TheSuperPage.TVout = cable;
        SetApActive(r.owner == 0x10 ? kModem : kAp);
        p->mPMPState = r.state;
        CAppInterface::SetCurrentApp(static_cast<UINT8>(r.app));
        gLibrary->current[0] = r.file ? u'/' : 0;
        Mov.par_info.dispWidth = 176;
        Mov.par_info.dispHeight = 144;
        MovPlayerStatus(r.engine, nullptr);
        Deliver(p, IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, 0, r.owner);
        EXPECT_EQ(Now(), cable == 1 ? r.after : before);
      }
    }
    SetApActive(kAp);
    TvBefore(false);
    if (saved_status != MOV_STATUS_NULL) MovPlayerStatus(saved_status, nullptr);
    gLibrary->current[0] = u'/';
    delete p;
  });
}

// The OSD's layout as the chip holds it: the base position, video window 0 on, the windows'
// places and bitmap window 0's line length (in 32-byte units).
struct OsdWindow {
  UINT16 x, y, w, h;
  bool operator==(const OsdWindow&) const = default;
};
struct OsdLayout {
  UINT16 baseX, baseY;
  bool video;
  OsdWindow video0, bitmap0;
  UINT16 bitmapLine;
  bool operator==(const OsdLayout&) const = default;
};
void PrintTo(const OsdWindow& w, std::ostream* os) { *os << w.x << "," << w.y << " " << w.w << "x" << w.h; }
void PrintTo(const OsdLayout& l, std::ostream* os) {
  *os << "{base " << l.baseX << "," << l.baseY << ", video0 " << (l.video ? "on" : "off") << " at "
      << ::testing::PrintToString(l.video0) << ", bitmap0 at " << ::testing::PrintToString(l.bitmap0) << ", line "
      << l.bitmapLine << "}";
}

// A close leaves the OSD windows for whoever owns the screen while the cable is in: this
// processor gets its TV layout (base by TV standard, video window 0 off, both windows 640x240),
// the modem side its own (bitmap window 0 at 960x320, lines of 240 pixels); without the cable,
// or with the owner unknown, the windows are left as they are.
TEST_F(VideoPlayerTvTest, OsdAfterCloseFollowsTheScreenOwner) {
  Run([&] {
    const auto read = [&] {
      const Osd& o = tv.Chip().osd;
      const auto win = [&](unsigned at) {
        return OsdWindow{o.reg(at), o.reg(at + 1), o.reg(at + 2), o.reg(at + 3)};
      };
      return OsdLayout{o.reg(Osd::kBaseX), o.reg(Osd::kBaseY), o.active(Osd::kVideo0), win(Osd::kVidWin0Xp),
                       win(Osd::kBmpWin0Xp), o.reg(Osd::kBmpWin0Ofst)};
    };
    // What the close finds: neither layout.
    const OsdLayout kBefore = {30, 7, false, {8, 8, 320, 100}, {8, 8, 320, 100}, 10};
    struct Row {
      UINT8 tv, mode;
      UINT32 owner;  // DATA_AP_ACTIVE; 2: neither
      OsdLayout after;
    } const kRows[] = {
        {1, 1, 1, {175, 45, false, {0, 0, 640, 240}, {0, 0, 640, 240}, 10}},
        {1, 0, 1, {166, 18, false, {0, 0, 640, 240}, {0, 0, 640, 240}, 10}},
        {1, 0, 0, {20, 1, false, {8, 8, 320, 100}, {0, 0, 960, 320}, 15}},
        {0, 0, 1, kBefore},
        {1, 0, 2, kBefore},
    };
    const UINT8 saved_tv = TheSuperPage.TVout, saved_mode = TheSuperPage.TVoutMode;
    int n = 0;
    for (const Row& r : kRows) {
      SCOPED_TRACE(n++);
      CVideoPlayerMain* p = Open();
      SetApActive(r.owner);
      TheSuperPage.TVout = r.tv;
      TheSuperPage.TVoutMode = r.mode;
      H_OSD_SetWinBasePos(kBefore.baseX, kBefore.baseY);
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
      H_OSD_SetWinPosition(OSD_VID_WIN0, 8, 8, 320, 100);
      H_OSD_SetWinPosition(OSD_BMP_WIN0, 8, 8, 320, 100);
      H_OSD_SetWinLineOffset(OSD_BMP_WIN0, 160);
      ASSERT_EQ(read(), kBefore);
      MGrafixProc::ObtainUILock();
      p->CloseApplication();
      MGrafixProc::ReleaseUILock();
      EXPECT_EQ(read(), r.after);
      delete p;
    }
    TheSuperPage.TVout = saved_tv;
    TheSuperPage.TVoutMode = saved_mode;
  });
}

}  // namespace
}  // namespace player_test
