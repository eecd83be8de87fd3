// TV output on a board with the panel, the backlight pump, the audio codec and the LCD control
// task running: what changes when the picture goes to a TV in NTSC or PAL and comes back, the
// picture a TV set then shows (against one computed here from what the TV layout is meant to
// look like: the user interface doubled across and centred, a clip's frame under it), the
// change of standard while the TV shows, and the video-window calls of the players and the
// document viewer.

#include "drivers/video/tvout.h"

#include <array>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Policy/music_disp_policy.h"
#include "base/gc_engine.h"
#include "base/key.h"
#include "base/platform.h"
#include "base/state.h"
#include "base/superpage.h"
#include "drivers/I2C/i2c.h"
#include "drivers/TouchKey/tkey.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "base/semaphore.h"
#include "drivers/audio/audio_manager.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/power/sleep_manager.h"
#include "drivers/video/osd.h"
#include "tests/support/standin_window.h"
#include "VOZarod/src/movie_engine.h"
#include "MsgRouter/inc/msgrouter.h"
#include "Startup/startup.h"
#include "support/modem_link.h"
#include "platform/board/ak2443.h"
#include "platform/board/screen.h"
#include "platform/board/two_wire.h"
#include "platform/port/sdram.h"
#include "sim/png_file.h"
#include "tests/drivers/lcd/panel_fixture.h"
#include "tests/drivers/video/landscape_frame.h"

namespace {

using dm340::Osd;
using dm340::Picture;

constexpr int kW = 320, kH = 240;
constexpr unsigned kSpeakerAmp = 18, kEarAmp = 22, kTvLine = 34;
constexpr UINT32 kVideoFrame = 0x02000000;  // where the movie engine would leave its frame
constexpr int kVideoW = 640, kVideoH = 480;

using display_test::Frame;
using display_test::ReadFrame;
using display_test::Seen;
using display_test::WriteFrame;

// The user interface as the window system draws it: never 0 but in a hole in the middle,
// where a transparent bitmap window shows what lies below.
bool InHole(int x, int y) { return x >= 100 && x < 220 && y >= 60 && y < 180; }
Frame Ui() {
  Frame f(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int r = x * 31 / (kW - 1), g = 63 - y * 63 / (kH - 1), b = ((x / 8) ^ (y / 8)) & 31;
      f[y * kW + x] = InHole(x, y) ? 0 : static_cast<UINT16>(r << 11 | g << 5 | b | 0x0020);
    }
  }
  return f;
}

// A clip's frame, 640 x 480 packed 4:2:2: white or black by 40-column band and by line, so a
// field that showed the other field's lines would be seen.
bool VideoWhite(int x, int y) { return ((x / 40) + y) % 2 == 0; }
void WriteVideo() {
  auto* p = static_cast<UINT8*>(dm340::sdram_ptr(kVideoFrame, kVideoW * kVideoH * 2));
  for (int y = 0; y < kVideoH; ++y) {
    for (int x = 0; x < kVideoW; x += 2) {
      UINT8* q = p + (y * kVideoW + x) * 2;
      q[0] = 128;  // Cb
      q[1] = VideoWhite(x, y) ? 235 : 16;
      q[2] = 128;  // Cr
      q[3] = VideoWhite(x + 1, y) ? 235 : 16;
    }
  }
}

// What a TV set shows: a 640 x 480 picture in the middle of the active line (44 pixels in)
// and, for PAL, 48 lines down; each user-interface pixel covers 2 x 2 TV pixels; where it is
// transparent, the clip's own line shows (or the black background without video).
Picture ExpectedTv(bool pal, const Frame& ui, bool video) {
  Picture p(720, pal ? 576 : 480, dm340::rgb(0, 0, 0));
  const int left = 44, top = pal ? 48 : 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const UINT16 u = ui[(y / 2) * kW + x / 2];
      UINT32 c = dm340::rgb(0, 0, 0);
      if (u != 0) {
        c = dm340::rgb_from_565(u);
      } else if (video && VideoWhite(x, y)) {
        c = dm340::rgb(255, 255, 255);
      }
      p.at(left + x, top + y) = c;
    }
  }
  return p;
}

struct Position {
  UINT16 x, y, xl, yl;
  bool operator==(const Position&) const = default;
};

// What TV output is about, read off the board and the firmware at one moment.
struct Look {
  bool tv_path, speaker_amp, ear_amp;
  double backlight;
  bool panel_showing, tv_standby, module_on;
  bool tv_line, tv_line_output;
  UINT16 vmod, vioctl, dactst, syncctl;
  bool dac_clock;
  Position base, video, bitmap;
  UINT16 video_line, bitmap_line;  // 32-byte units
  UINT16 vidwinmd, bmpwin0md;
  bool video_on, bitmap_on;
  UINT32 bitmap_buffer;
  bool backlight_exception, sleep_exception;
  bool is_tv_in;
  UINT16 tv_set;
};

// Who has the display when TV output starts, and the flip state.
struct Display {
  UINT32 ap_active = 1;
  INT32 flip = 0;
};

class TvOutTest : public display_test::PanelTest {
 protected:
  void SetUp() override { NewBoard(); }

  void TearDown() override {
    codec_.reset();
    bus_.reset();
    PanelTest::TearDown();
  }

  // A new board: the panel's devices and the codec on its two-wire bus.
  void NewBoard() {
    codec_.reset();
    bus_.reset();
    Fresh();
    bus_ = std::make_unique<board::TwoWireBus>(Chip().gpio, board::Ak2443::kScl,
                                               board::Ak2443::kSda, 1);
    codec_ = std::make_unique<board::Ak2443>(Chip().gpio);
    bus_->add(codec_.get());
  }

  // Boots the board as start-up leaves it for TV output: the key store, the UI state with its
  // policies, the board semaphores, the screen manager, the sleep exceptions, the LCD control
  // task with the panel lit and the window system's frame on it, a clip's sound on the
  // loudspeaker. Then runs body.
  void RunTv(std::function<void()> body, Display s = {}) {
    const Frame ui = ui_;
    RunPanelTask(
        "TEST",
        [body = std::move(body), ui] {
          DM320_I2C_Init(eDM320_I2C_SPEED_400KHZ);
          TheAudioManager.Init();
          ASSERT_EQ(TheAudioManager.Play(AUDIO_CONTENT_MOVIE), AUDIO_ERR_None);
          TheAudioManager.AmpPowerOn();
          NU_Sleep(500);  // the LCD control task has put the panel to standby
          UNSIGNED on = LCD_ON;
          NU_Send_To_Queue(LCDC_GetQueue(), &on, 1, NU_SUSPEND);
          NU_Sleep(300);
          WriteFrame(GRAFIX_FRAME, ui);
          TheScreenManager.DisplayGrafix();
          NU_Sleep(50);
          body();
        },
        [s] {
          TheGCEngine.Create();
          testsupport::PagedMemoryUp();  // the LCD control task's stack and control block
          ThePlatform.Create();
          TheKey.Create();
          TheKey.Clear();
          TheKey.SetDWORDValue("DATA_AP_ACTIVE", s.ap_active);
          CMusicDispPolicy* music = CMusicDispPolicy::getInstance();
          music->m_LCDState = SYSTEM_LCD_OFF;
          music->m_MusicState = SYSTEM_MUSIC_OFF;
          music->m_TVState = SYSTEM_TVOUT_OFF;
          TheState.history.clear();
          TheState.tick.clear();
          TheState.m_lPolicy.clear();
          TheState.Init();
          CBacklightManager::_instance = nullptr;
          CSleepManager::_instance = nullptr;
          for (const char* name : {"LCD_ON", "TV_OUT"}) {
            CSleepManager::getInstance()->registerException(name, false);
          }
          InstallHooks();  // TV output asks the applications and the movie engine through them
          testsupport::TheModemLink().Start();
          CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppNone));
          MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
          Mov.par_info = {};
          is_TV_In = false;
          gTVoutSet = 0;
          isLedOn = 0;
          ResetSuperPage();
          TheSuperPage.Flip = s.flip;
          bSemaInited = FALSE;
          Semaphore_Init();
          DM320_GIO_Init();
          TheAudioManager.~CAudioManager();
          new (&TheAudioManager) CAudioManager();
          new (&TheScreenManager) CScreenManager();
          NU_EVENT_GROUP& keys = ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp;
          NU_Create_Event_Group(&keys, const_cast<CHAR*>("T_TOUCHKEY"));
          ThePlatform.CreateTask(T_LCDC, 1);
        },
        10, 400 * sim::kSecond);
  }

  // The modem link's handling of the TV cable: the backlight goes dark before the device
  // state says the picture goes to the TV.
  static void CableIn() {
    CLCD::SetBrightness(0, false);
    TheSuperPage.TVout = 1;
  }
  static void CableOut() { TheSuperPage.TVout = 0; }

  static UNSIGNED TouchKeyEvents() {
    UNSIGNED events = 0;
    NU_Retrieve_Events(&ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp, 0xFFFFFFFF, NU_OR_CONSUME,
                       &events, NU_NO_SUSPEND);
    return events;
  }

  Position Place(unsigned first) {
    const Osd& o = Chip().osd;
    return {o.reg(first), o.reg(first + 1), o.reg(first + 2), o.reg(first + 3)};
  }

  Look Now() {
    Look l{};
    l.tv_path = TheSuperPage.TVoutPath;
    l.speaker_amp = Chip().gpio.level(kSpeakerAmp);
    l.ear_amp = Chip().gpio.level(kEarAmp);
    l.backlight = Pump().brightness();
    l.panel_showing = Lcd().showing();
    l.tv_standby = CLCD::IsTVOut;
    l.module_on = CLCD::LcdModuleOn;
    l.tv_line = Chip().gpio.level(kTvLine);
    l.tv_line_output = Chip().gpio.is_output(kTvLine);
    l.vmod = Chip().venc.read16(VENC_VMOD);
    l.vioctl = Chip().venc.read16(VENC_VIOCTL);
    l.dactst = Chip().venc.read16(VENC_DACTST);
    l.syncctl = Chip().venc.read16(VENC_SYNCCTL);
    l.dac_clock = Chip().clkc.read16(CLKC_MOD1) & CLKC_MOD1_DAC;
    const Osd& o = Chip().osd;
    l.base = {o.reg(Osd::kBaseX), o.reg(Osd::kBaseY), 0, 0};
    l.video = Place(Osd::kVidWin0Xp);
    l.bitmap = Place(Osd::kBmpWin0Xp);
    l.video_line = o.reg(Osd::kVidWin0Ofst);
    l.bitmap_line = o.reg(Osd::kBmpWin0Ofst);
    l.vidwinmd = o.reg(Osd::kVidWinMd);
    l.bmpwin0md = o.reg(Osd::kBmpWin0Md);
    l.video_on = o.active(Osd::kVideo0);
    l.bitmap_on = o.active(Osd::kBitmap0);
    l.bitmap_buffer = o.buffer_address(Osd::kBitmap0);
    l.backlight_exception = CBacklightManager::getInstance()->getExceptionState("TV_OUT");
    l.sleep_exception = CSleepManager::getInstance()->sleepException["TV_OUT"];
    l.is_tv_in = is_TV_In;
    l.tv_set = gTVoutSet;
    return l;
  }

  Picture TvPicture() {
    return board::Screen(Chip().venc, Lcd(), Pump(), Chip().gpio).tv_picture();
  }

  void ExpectPicture(const Picture& got, const Picture& want, const std::string& name) {
    ASSERT_EQ(got.width, want.width) << name;
    ASSERT_EQ(got.height, want.height) << name;
    if (got == want) return;
    std::string error;
    phonesim::write_png("tvout-" + name + "-expected.png", want, &error);
    phonesim::write_png("tvout-" + name + "-seen.png", got, &error);
    ADD_FAILURE() << name << ": the TV picture differs (see tvout-" << name << "-*.png)";
  }

  static bool InHistory(UI_STATE state) {
    for (UI_STATE s : TheState.history) {
      if (s == state) return true;
    }
    return false;
  }

  const Frame ui_ = Ui();

 private:
  std::unique_ptr<board::TwoWireBus> bus_;
  std::unique_ptr<board::Ak2443> codec_;
};

// The TV layout: base position by standard, both windows 640 clocks by 240 field lines, a
// clip's 640-pixel lines (40 units) at x1 in frame display, the interface's 320-pixel lines
// (20 units) doubled across, each shown in both fields.
void ExpectTvLayout(const Look& l, bool pal) {
  EXPECT_EQ(l.base, (pal ? Position{175, 45, 0, 0} : Position{166, 18, 0, 0}));
  EXPECT_EQ(l.video, (Position{0, 0, 640, 240}));
  EXPECT_EQ(l.bitmap, (Position{0, 0, 640, 240}));
  EXPECT_EQ(l.video_line, 40);
  EXPECT_EQ(l.bitmap_line, 20);
  EXPECT_EQ(l.vidwinmd & 0x003E, 0x0002) << "video x1 x1, frame display";
  EXPECT_EQ(l.bmpwin0md & 0x0F02, 0x0400) << "bitmap x2 across, x1 down, field display";
}

// The LCD layout: 240 panel pixels of four clocks by 320 lines, 240-pixel lines (15 units),
// x4 across, field display.
void ExpectLcdLayout(const Look& l) {
  EXPECT_EQ(l.base, (Position{20, 1, 0, 0}));
  EXPECT_EQ(l.video, (Position{0, 0, 960, 320}));
  EXPECT_EQ(l.bitmap, (Position{0, 0, 960, 320}));
  EXPECT_EQ(l.video_line, 15);
  EXPECT_EQ(l.bitmap_line, 15);
  EXPECT_EQ(l.vidwinmd & 0x003E, 0x0020);
  EXPECT_EQ(l.bmpwin0md & 0x0F02, 0x0800);
}

// The picture, the sound and the panel go to the TV in the chosen standard and come back to
// the LCD control task, with every hold released.
TEST_F(TvOutTest, StartingAndStoppingMovesPictureSoundAndPanelToTheTvAndBack) {
  for (const TVOUT_MODE mode : {NTSC, PAL}) {
    const bool pal = mode == PAL;
    SCOPED_TRACE(pal ? "PAL" : "NTSC");
    NewBoard();
    Look before{}, on{}, off{};
    UINT16 vmod_after_mode = 0;
    UNSIGNED keys_on = 0, keys_off = 0;
    Frame tv_buffer;
    Picture tv, tv_after, panel_before, panel_after;
    UINT16 lcd_task_after = 0;
    RunTv([&] {
      // The standard is chosen while the TV is off: only recorded, used at the next start.
      TVoutModeChange(mode);
      vmod_after_mode = REG16(VENC_VMOD);
      before = Now();
      panel_before = PanelPicture();
      TouchKeyEvents();
      CableIn();
      TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      keys_on = TouchKeyEvents();
      NU_Sleep(100);
      on = Now();
      tv_buffer = ReadFrame(TVOUT_BUF);
      tv = TvPicture();
      CableOut();
      TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      keys_off = TouchKeyEvents();
      NU_Sleep(300);  // the LCD control task takes its LCD_ON
      off = Now();
      tv_after = TvPicture();
      panel_after = PanelPicture();
      lcd_task_after = Is_lcd_stats();
    });
    EXPECT_EQ(TheSuperPage.TVoutMode, mode);
    EXPECT_EQ(vmod_after_mode, before.vmod);
    ASSERT_TRUE(before.panel_showing);
    ASSERT_GT(before.backlight, 0.0);
    EXPECT_EQ(panel_before, Seen(ui_));
    EXPECT_TRUE(before.speaker_amp);

    EXPECT_TRUE(on.tv_path);
    EXPECT_TRUE(on.ear_amp);
    EXPECT_FALSE(on.speaker_amp);
    EXPECT_EQ(on.backlight, 0.0);
    EXPECT_FALSE(on.panel_showing);
    EXPECT_TRUE(on.tv_standby);
    EXPECT_FALSE(on.module_on);
    EXPECT_TRUE(on.tv_line_output);
    EXPECT_TRUE(on.tv_line);
    EXPECT_EQ(on.vmod & 0x00D3, 0x0003 | (pal ? 0x0040 : 0)) << std::hex << on.vmod;
    EXPECT_TRUE(on.vioctl & 0x0004);
    EXPECT_FALSE(on.dactst & 0x1000);
    EXPECT_TRUE(on.syncctl & 0x4000);
    EXPECT_TRUE(on.dac_clock);
    ExpectTvLayout(on, pal);
    EXPECT_TRUE(on.bitmap_on);
    EXPECT_FALSE(on.video_on);
    EXPECT_EQ(on.bitmap_buffer, TVOUT_BUF);
    EXPECT_EQ(tv_buffer, ui_) << "the redraw went to the TV buffer";
    EXPECT_EQ(tv.width, 720);
    EXPECT_EQ(tv.height, pal ? 576 : 480);
    EXPECT_TRUE(on.backlight_exception);
    EXPECT_TRUE(on.sleep_exception);
    EXPECT_TRUE(on.is_tv_in);
    EXPECT_EQ(on.tv_set, 1);
    EXPECT_TRUE(keys_on & EV_TOUCHKEY_ENABLE);
    EXPECT_TRUE(InHistory(SYSTEM_TVOUT_ON));

    EXPECT_FALSE(off.tv_path);
    EXPECT_TRUE(off.speaker_amp);
    EXPECT_FALSE(off.ear_amp);
    EXPECT_EQ(off.backlight, before.backlight);
    EXPECT_TRUE(off.panel_showing);
    EXPECT_FALSE(off.tv_standby);
    EXPECT_TRUE(off.module_on);
    EXPECT_FALSE(off.tv_line);
    EXPECT_EQ(off.vmod & 0x3013, 0x3013);
    EXPECT_EQ(off.vioctl, 0x2000);
    EXPECT_EQ(off.syncctl, 0x000F);
    EXPECT_TRUE(off.dactst & 0x1000);
    EXPECT_FALSE(off.dac_clock);
    ExpectLcdLayout(off);
    EXPECT_TRUE(off.bitmap_on);
    EXPECT_FALSE(off.video_on);
    EXPECT_TRUE(tv_after.empty()) << "the TV gets no picture any more";
    EXPECT_EQ(panel_after, Seen(ui_));
    EXPECT_EQ(lcd_task_after, LCD_ON);
    EXPECT_FALSE(off.backlight_exception);
    EXPECT_FALSE(off.sleep_exception);
    EXPECT_FALSE(off.is_tv_in);
    EXPECT_EQ(off.tv_set, 0);
    // TV-out is reported off also when the panel takes over: the music policy chooses the
    // processor's clock by it.
    EXPECT_EQ(CMusicDispPolicy::getInstance()->GetCurrentTVOUTState(), SYSTEM_TVOUT_OFF);
    EXPECT_TRUE(keys_off & EV_TOUCHKEY_ENABLE);
    EXPECT_TRUE(Printed("<<<TVout>>> TVoutStart Complete..."));
    EXPECT_TRUE(Printed("Backlight is already off !!")) << "the cable handler darkened it";
  }
}

// What a TV set shows, with a clip in video window 0 under a partly transparent interface:
// the picture in each standard, and again after the standard changed while it showed.
TEST_F(TvOutTest, TheTvShowsTheInterfaceDoubledOverTheClipInEitherStandard) {
  for (const TVOUT_MODE mode : {NTSC, PAL}) {
    const bool pal = mode == PAL;
    SCOPED_TRACE(pal ? "PAL" : "NTSC");
    NewBoard();
    Picture first, changed;
    UNSIGNED change_ticks = 0;
    bool bitmap_after_change = false;
    UINT16 vmod_after_change = 0;
    RunTv([&] {
      WriteVideo();
      H_OSD_SetWinBuffAddr(OSD_VID_WIN0, kVideoFrame);
      H_OSD_Set_Bitmap_Transparency(OSD_BMP_WIN0, TRANSPARENT_ENABLE);
      TVoutModeChange(mode);
      CableIn();
      TVoutStart(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
      NU_Sleep(100);
      first = TvPicture();
      const UNSIGNED t0 = NU_Retrieve_Clock();
      TVoutModeChange(pal ? NTSC : PAL);
      change_ticks = NU_Retrieve_Clock() - t0;
      bitmap_after_change = H_OSD_GetWinActiveDeactive(OSD_BMP_WIN0);
      vmod_after_change = REG16(VENC_VMOD);
      NU_Sleep(100);
      changed = TvPicture();
    });
    ExpectPicture(first, ExpectedTv(pal, ui_, true), pal ? "pal" : "ntsc");
    ExpectPicture(changed, ExpectedTv(!pal, ui_, true), pal ? "pal-to-ntsc" : "ntsc-to-pal");
    EXPECT_GE(change_ticks, 600u) << "the TV is given time on both sides of the change";
    EXPECT_TRUE(bitmap_after_change);
    EXPECT_EQ((vmod_after_change >> 6) & 3, pal ? 0 : 1);
    EXPECT_EQ(TheSuperPage.TVoutMode, pal ? NTSC : PAL);
  }
}

// The players' and the document viewer's calls on video window 0 while the TV shows, and the
// two ways back that keep a clip or the modem side's screen in mind.
TEST_F(TvOutTest, VideoWindowCallsAndTheOtherWaysBack) {
  Look vid_on{}, vid_off{}, ebook{}, ebook_done{}, paused_back{}, cp{};
  RunTv([&] {
    CableIn();
    TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
    TVoutVidWinCtrl(1);
    vid_on = Now();
    TVoutVidWinCtrl(0);
    vid_off = Now();
    TVoutEbookStart();
    ebook = Now();
    TVoutEbookStop();
    ebook_done = Now();
    // A paused clip sits where its own handling put it; the way back leaves it there.
    H_OSD_SetWinPosition(OSD_VID_WIN0, 10, 20, 300, 100);
    CableOut();
    TVoutStopVideoPause(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
    NU_Sleep(300);
    paused_back = Now();
    H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, 640, 240);
    TVoutStopActiveCP(TVOUT_UI_BMP);
    cp = Now();
  });
  EXPECT_TRUE(vid_on.video_on);
  EXPECT_FALSE(vid_off.video_on);
  EXPECT_EQ(ebook.video_line, 40);
  EXPECT_EQ(ebook.vidwinmd & 0x003E, 0x0002);
  EXPECT_EQ(ebook_done.video_line, 15);
  EXPECT_EQ(ebook_done.vidwinmd & 0x003E, 0x0020);

  EXPECT_EQ(paused_back.video, (Position{10, 20, 300, 100}));
  EXPECT_EQ(paused_back.bitmap, (Position{0, 0, 960, 320}));
  EXPECT_EQ(paused_back.video_line, 15);
  EXPECT_EQ(paused_back.vidwinmd & 0x003E, 0x0020);
  EXPECT_TRUE(paused_back.video_on);
  EXPECT_TRUE(paused_back.panel_showing);
  EXPECT_EQ(paused_back.tv_set, 0);
  EXPECT_TRUE(Printed("<<<TVout>>> SettingForLCDout Start... "));
  bool stop_print = false;
  for (const auto& line : Uart0Lines()) {
    stop_print |= line.text.rfind("<<<TVout>>> TVoutStop Start", 0) == 0 ||
                  line.text.rfind("<<<TVout>>> TVoutStop Complete", 0) == 0;
  }
  EXPECT_FALSE(stop_print) << "the paused clip's way back has its own prints";

  EXPECT_EQ(cp.bitmap, (Position{0, 0, 960, 320}));
  bool cp_print = false;
  for (const auto& line : Uart0Lines()) {
    cp_print |= line.text.rfind("<<<TVout>>> TVoutStopActiveCP. current Tick = ", 0) == 0;
  }
  EXPECT_TRUE(cp_print);
}

// The cases where the start or the stop does less than all: a paused clip, a closed flip, a
// clip recorded at the TV's own size, the modem side holding the display, a second stop.
TEST_F(TvOutTest, PausedClipsFlipStatesAndTheModemSidesDisplayLimitWhatChanges) {
  {
    SCOPED_TRACE("a paused clip keeps the layout its own handling made");
    NewBoard();
    Look on{};
    RunTv([&] {
      MovPlayerStatus(MOV_STATUS_DEC_PAUSEC, nullptr);
      CableIn();
      TVoutStart(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
      on = Now();
    });
    EXPECT_EQ(on.base, (Position{20, 1, 0, 0}));
    EXPECT_EQ(on.video, (Position{0, 0, 960, 320}));
    EXPECT_EQ(on.bitmap, (Position{0, 0, 960, 320}));
    EXPECT_EQ(on.video_line, 40) << "its lines, zoom and display are the TV's";
    EXPECT_TRUE(on.video_on);
  }
  {
    SCOPED_TRACE("with the flip in state 1 the TV shows no window");
    NewBoard();
    Look on{};
    RunTv(
        [&] {
          CableIn();
          TVoutStart(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
          on = Now();
        },
        {.flip = 1});
    EXPECT_FALSE(on.bitmap_on);
    EXPECT_FALSE(on.video_on);
    EXPECT_TRUE(on.tv_line);
    EXPECT_EQ(on.bitmap_buffer, TVOUT_BUF);
  }
  {
    SCOPED_TRACE("a 720 x 480 clip keeps its own lines on the TV and its shown width after");
    NewBoard();
    Look on{}, off{};
    RunTv([&] {
      Mov.par_info = {};
      Mov.par_info.recordedWidth = 720;
      Mov.par_info.recordedHeight = 480;
      Mov.par_info.dispWidth = 400;
      CableIn();
      TVoutStart(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
      on = Now();
      CableOut();
      TVoutStop(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
      off = Now();
    });
    EXPECT_EQ(on.video_line, 45);
    EXPECT_EQ(off.video_line, 25);
  }
  for (const INT32 flip : {1, 3}) {
    SCOPED_TRACE("a stop with the flip in state " + std::to_string(flip) + " leaves the panel in "
                 "standby for the LCD control task");
    NewBoard();
    Look off{}, woken{};
    RunTv(
        [&] {
          CableIn();
          TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
          CableOut();
          TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
          NU_Sleep(300);
          off = Now();
          sendLcdEvent(LCD_OFF);
          sendLcdEvent(LCD_ON);
          NU_Sleep(500);
          woken = Now();
        },
        {.flip = flip});
    EXPECT_FALSE(off.panel_showing);
    EXPECT_FALSE(off.module_on);
    EXPECT_FALSE(off.tv_standby);
    EXPECT_TRUE(Printed("TVOut cable  is already out.")) << "the wake-up finds no TV standby";
    EXPECT_TRUE(woken.panel_showing);
  }
  {
    SCOPED_TRACE("the modem side has the display when the TV goes: dark, LCD_OFF, TV-out off");
    NewBoard();
    Look off{};
    UINT16 lcd_task = 0;
    RunTv([&] {
      CableIn();
      TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);
      CableOut();
      TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      NU_Sleep(500);
      off = Now();
      lcd_task = Is_lcd_stats();
    });
    EXPECT_EQ(off.backlight, 0.0);
    EXPECT_EQ(lcd_task, LCD_OFF);
    EXPECT_FALSE(off.panel_showing);
    EXPECT_EQ(CMusicDispPolicy::getInstance()->GetCurrentTVOUTState(), SYSTEM_TVOUT_OFF);
  }
  {
    SCOPED_TRACE("a second stop only prints that it was asked");
    NewBoard();
    Look first{}, second{};
    size_t lines = 0;
    RunTv([&] {
      CableIn();
      TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      CableOut();
      TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      NU_Sleep(300);
      first = Now();
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
      TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
      NU_Sleep(50);
      second = Now();
    });
    EXPECT_TRUE(second.video_on);
    EXPECT_EQ(second.backlight, first.backlight);
    for (const auto& line : Uart0Lines()) {
      lines += line.text.rfind("<<<TVout>>> TVoutStop", 0) == 0;
    }
    EXPECT_EQ(lines, 4u) << "three prints of the real stop, one of the second";
  }
}

// The background-music variants: the TV raster comes up with its windows off, and goes back to
// the panel with the panel told to go dark when the modem side plays on.
TEST_F(TvOutTest, BackgroundMusicVariantsSwitchTheOutputWithoutTheWindows) {
  Look on{}, off{};
  UINT16 lcd_task = 0;
  RunTv([&] {
    CableIn();
    TVoutStartActiveBGM(TVOUT_UI_BMP);
    on = Now();
    CableOut();
    CAppInterface::mBGMMode = EBgmActive;
    TVoutStopActiveBGM(TVOUT_UI_BMP);
    CAppInterface::mBGMMode = EBgmOff;
    NU_Sleep(500);
    off = Now();
    lcd_task = Is_lcd_stats();
  });
  EXPECT_TRUE(on.tv_line);
  EXPECT_FALSE(on.dactst & 0x1000);
  ExpectTvLayout(on, true);
  EXPECT_FALSE(on.video_on);
  EXPECT_TRUE(on.tv_standby);
  EXPECT_TRUE(InHistory(SYSTEM_TVOUT_ON));

  EXPECT_FALSE(off.tv_line);
  EXPECT_TRUE(off.dactst & 0x1000);
  ExpectLcdLayout(off);
  EXPECT_FALSE(off.tv_standby);
  EXPECT_FALSE(off.backlight_exception);
  EXPECT_FALSE(off.sleep_exception);
  EXPECT_EQ(lcd_task, LCD_OFF);
}

}  // namespace
