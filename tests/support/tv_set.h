// A TV set on the phone's TV output, for application tests on a board without the display
// chip: the chip's models go on the bus (their interrupts reach nobody), and the TV is read off
// them as a set on the board's TV line would see it: whether a picture comes at all (the TV
// line high, the encoder on its interlaced raster, the DAC powered and clocked), in which
// standard, and which of the OSD's windows are in it (the user interface in bitmap window 0,
// a clip's picture in video window 0). Where video window 0 is laid out says whether a clip's
// picture was left in its TV place when the picture went back to the panel.
//
//   class MyTvTest : public SomeBoard {
//    protected:
//     void SetUp() override { SomeBoard::SetUp(); tv.Attach(); }
//     void TearDown() override { SomeBoard::TearDown(); tv.Detach(); }
//     testsupport::TvSet tv;
//   };
//   ...in the machine: testsupport::TvSet::StartInTask(); ...
//   EXPECT_EQ(tv.Seen(), "PAL ui");

#pragma once

#include <string>
#include <vector>

#include "VOZarod/src/media_buffers.h"
#include "base/base/platform.h"
#include "base/base/superpage.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/power/power_manager.h"
#include "drivers/power/sleep_manager.h"
#include "drivers/video/osd.h"
#include "drivers/video/tvout.h"
#include "platform/dm340/chip.h"
#include "platform/port/simtime.h"
#include "tests/platform/dm340/chip_fixture.h"
#include "tests/support/lcd_requests.h"

namespace testsupport {

class TvSet {
 public:
  static constexpr unsigned kTvLine = 34;  // the board's TV output enable

  void Attach() { chip_.attach(); }
  void Detach() { chip_.detach(); }

  dm340::Chip& Chip() { return chip_; }

  // In the machine, before TV output runs, what start-up gives it (the panel's lock,
  // CLCD::CreateSemaCLCD, is the board's): the platform's lock, the movie engine's buffers (a
  // stopped clip's picture is redrawn from them), the power modes (the decoder's is powered
  // around that redraw), the backlight manager's "TV_OUT" exception (kept where it is
  // registered already) and a sleep manager of this machine with its own. Earlier machines'
  // managers are dropped, not deleted: their locks went with them.
  static void StartInTask() {
    ThePlatform.Create();
    Allocate_memory_pool();
    CPowerManager::_instance = nullptr;
    InitPowerMode();
    CBacklightManager* backlight = CBacklightManager::getInstance();
    if (backlight->backlightException.count("TV_OUT") == 0) backlight->registerException("TV_OUT", false);
    CSleepManager::_instance = nullptr;
    CSleepManager::getInstance()->registerException("TV_OUT", false);
  }

  // In the machine, the TV as a table row starts: started afresh showing the user interface in
  // PAL, or stopped (the cable as the modem link records it for each), with the phone open and
  // video window 0 in the panel's layout. What the LCD task was told on the way is dropped.
  static void StartRow(bool aShowing) {
    TheSuperPage.TVoutMode = PAL;
    TheSuperPage.Flip = 0;  // the phone open: the TV shows the windows
    if (gTVoutSet == 1) {
      TheSuperPage.TVout = 0;
      TVoutStop(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
    }
    H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 960, 320);  // the panel's layout
    if (aShowing) {
      TheSuperPage.TVout = 1;
      TVoutStart(TVOUT_VID_WIN_OFF, TVOUT_UI_BMP);
    }
    TheSuperPage.TVout = aShowing ? 1 : 0;
    LcdRequests();
  }

  static std::vector<UNSIGNED> LcdRequests() { return testsupport::LcdRequests(); }

  // A picture reaches the TV.
  bool Showing() const {
    return chip_.gpio.is_output(kTvLine) && chip_.gpio.level(kTvLine) && chip_.venc.analog_out();
  }

  // "none" while no picture reaches the TV; otherwise the standard, then "ui" when the user
  // interface is in the picture and "clip" when a clip's picture is.
  std::string Seen() const {
    if (!Showing()) return "none";
    std::string s = chip_.venc.tv_pal() ? "PAL" : "NTSC";
    if (chip_.osd.active(dm340::Osd::kBitmap0)) s += " ui";
    if (chip_.osd.active(dm340::Osd::kVideo0)) s += " clip";
    return s;
  }

  // Video window 0 laid out for the TV raster (640 or 720 clocks wide) rather than for the
  // panel's 960.
  bool ClipPlacedForTv() const {
    const uint16_t width = chip_.osd.reg(dm340::Osd::kVidWin0Xp + 2);
    return width == 640 || width == 720;
  }

 private:
  dm340_test::FakeLines lines_;
  dm340::Chip chip_{sim::events(), lines_};
};

}  // namespace testsupport
