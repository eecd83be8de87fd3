// The screen manager against the OSD and video encoder models: what a person sees when the
// window system's frame is shown, on the portrait LCD path and on the TV path, frame by frame
// through each transition effect. The expected pictures are computed here in landscape terms,
// straight from what each effect is meant to look like, independently of how the manager
// composes its portrait buffers; on a mismatch both pictures are written as PNG files.

#include "drivers/video/screen_manager.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/gc_engine.h"
#include "base/key.h"
#include "base/superpage.h"
#include "base/semaphore.h"
#include "drivers/lcd/lcd.h"
#include "drivers/video/osd.h"
#include "platform/port/sdram.h"
#include "sim/png_file.h"
#include "tests/drivers/lcd/panel_fixture.h"
#include "tests/drivers/video/landscape_frame.h"

namespace {

constexpr int kW = 320, kH = 240;
constexpr int kIndicatorLines = 22;

using display_test::Frame;
using display_test::ReadFrame;
using display_test::Seen;
using display_test::WriteFrame;

Frame Pattern(int seed) {
  Frame f(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int r = seed ? 31 - x * 31 / (kW - 1) : x * 31 / (kW - 1);
      const int g = seed ? y * 63 / (kH - 1) : 63 - y * 63 / (kH - 1);
      const int b = ((x / 8) ^ (y / 8) ^ seed * 21) & 31;
      f[y * kW + x] = static_cast<UINT16>(r << 11 | g << 5 | b | 0x0020);  // never 0
    }
  }
  return f;
}

bool Horizontal(int e) { return (e >= SLIDE_FROM_LEFT && e <= SLIDE_TO_RIGHT) || (e >= 9 && e <= 12); }
bool Vertical(int e) { return e >= SLIDE_FROM_UP && e <= SLIDE_TO_DOWN; }
bool ExceptIndicator(int e) {
  return e == PUSH_TO_LEFT_EXCEPT_INDICATOR || e == PUSH_TO_RIGHT_EXCEPT_INDICATOR;
}
bool OptionDown(int e) { return e == 13 || e == 15 || e == 17; }
int PaneHeight(int e) { return e <= 14 ? 196 : e <= 16 ? 153 : 64; }

// One picture of an effect from old frame O to new frame N, with its progress s in pixels
// (columns for the horizontal effects, lines for the vertical ones and the option panes; for
// the option panes sliding up, s is the number of lines still showing the old pane).
Frame Compose(int e, int s, const Frame& O, const Frame& N) {
  Frame out(kW * kH);
  const int h = PaneHeight(e);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Frame* src = &O;
      int sx = x, sy = y;
      switch (e) {
        case SLIDE_FROM_LEFT:  // the new frame enters from the left over the old one
          if (x < s) src = &N, sx = kW - s + x;
          break;
        case SLIDE_TO_LEFT:  // the old frame leaves to the left, uncovering the new one
          if (x < kW - s) sx = x + s; else src = &N;
          break;
        case SLIDE_FROM_RIGHT:
          if (x >= kW - s) src = &N, sx = x - (kW - s);
          break;
        case SLIDE_TO_RIGHT:
          if (x < s) src = &N; else sx = x - s;
          break;
        case SLIDE_FROM_UP:
          if (y < s) src = &N, sy = kH - s + y;
          break;
        case SLIDE_TO_UP:
          if (y < kH - s) sy = y + s; else src = &N;
          break;
        case SLIDE_FROM_DOWN:
          if (y >= kH - s) src = &N, sy = y - (kH - s);
          break;
        case SLIDE_TO_DOWN:
          if (y < s) src = &N; else sy = y - s;
          break;
        case PUSH_TO_LEFT:
        case PUSH_TO_LEFT_EXCEPT_INDICATOR:  // both frames move left together
          if (x < kW - s) sx = x + s; else src = &N, sx = x - (kW - s);
          break;
        case PUSH_TO_RIGHT:
        case PUSH_TO_RIGHT_EXCEPT_INDICATOR:
          if (x < s) src = &N, sx = kW - s + x; else sx = x - s;
          break;
        default:
          if (OptionDown(e)) {  // the new pane's bottom comes down from the top
            if (y < s) src = &N, sy = h - s + y;
          } else {  // the old pane's bottom goes up, uncovering the new frame
            if (y < s) sy = h - s + y; else src = &N;
          }
          break;
      }
      out[y * kW + x] = (*src)[sy * kW + sx];
    }
  }
  return out;
}

// The pictures a person should see, in order, from the old frame to the new one.
std::vector<dm340::Picture> ExpectedSequence(int e, bool tv, const Frame& O, const Frame& N) {
  std::vector<Frame> frames{O};
  const int h = PaneHeight(e);
  auto add = [&](int s) {
    Frame f = Compose(e, s, O, N);
    // The indicator bar: new at once on the LCD (window 0 shows through), kept old on the TV.
    if (ExceptIndicator(e)) {
      const Frame& bar = tv ? O : N;
      std::memcpy(f.data(), bar.data(), kIndicatorLines * kW * 2);
    }
    frames.push_back(f);
  };
  if (tv) {
    const int n = Horizontal(e) ? 16 : Vertical(e) ? 24 : h / 10;
    for (int k = 0; k < n; ++k) {
      const int step = Horizontal(e) ? 20 : 10;
      const int s = step * (k + 1);
      add(Horizontal(e) || Vertical(e) || OptionDown(e) ? s : h - s);
    }
  } else {
    const int m = e <= 16 ? 20 : 10;  // option pane step: half as fine without a list
    const int n = Horizontal(e) ? 10 : Vertical(e) ? 12 : h / m;
    if (ExceptIndicator(e)) add(0);  // the bar is new before the first step
    for (int k = 0; k < n; ++k) {
      if (Horizontal(e)) add(30 * (k + 1));
      else if (Vertical(e)) add(20 * (k + 1));
      else if (OptionDown(e)) add(m * (k + 1));
      else add(kH - (kH / m - n + 1 + k) * m);
    }
  }
  frames.push_back(N);
  std::vector<dm340::Picture> seen;
  for (const Frame& f : frames) {
    dm340::Picture p = Seen(f);
    if (seen.empty() || !(seen.back() == p)) seen.push_back(std::move(p));
  }
  return seen;
}

class ScreenManagerTest : public display_test::PanelTest {
 protected:
  // Boots the board as start-up leaves it for the screen manager (key store with the
  // application processor holding the display, board semaphores, LCD lock) and builds the
  // manager as static construction does, on the powered chip. Every encoder frame, the
  // picture on the panel (or, on the TV path, in the TV buffer) is noted when it changed.
  void RunScreen(std::function<void()> body, bool tv = false, UINT32 ap_active = 1) {
    Chip().venc.on_frame([this, tv] {
      dm340::Picture p = tv ? Seen(ReadFrame(TVOUT_FRAME)) : PanelPicture();
      if (seen_.empty() || !(seen_.back() == p)) seen_.push_back(std::move(p));
    });
    RunPanelTask(
        "TEST", std::move(body),
        [ap_active] {
          TheGCEngine.Create();
          TheKey.Create();
          TheKey.Clear();
          TheKey.SetDWORDValue("DATA_AP_ACTIVE", ap_active);
          Semaphore_Init();
          new (&TheScreenManager) CScreenManager();
        },
        10, 120 * sim::kSecond);
  }

  const std::vector<dm340::Picture>& SeenPictures() const { return seen_; }
  size_t SeenCount() const { return seen_.size(); }
  // In the task: frame `a` shown, then `b` with `effect`, 40 ticks each; the count of pictures
  // seen before the effect began.
  size_t ShowWithEffect(const Frame& a, const Frame& b, SCREEN_EFFECT effect) {
    WriteFrame(GRAFIX_FRAME, a);
    TheScreenManager.DisplayGrafix();
    NU_Sleep(40);
    const size_t before = SeenCount() - 1;
    WriteFrame(GRAFIX_FRAME, b);
    TheScreenManager.SetEffect(effect);
    TheScreenManager.DisplayGrafix();
    NU_Sleep(40);
    return before;
  }

  // Compares picture sequences; on a difference writes the two pictures as PNG files.
  void ExpectSequence(const std::vector<dm340::Picture>& expected, size_t from,
                      const std::string& name) {
    std::vector<dm340::Picture> got(seen_.begin() + static_cast<long>(from), seen_.end());
    EXPECT_EQ(got.size(), expected.size()) << name << ": pictures seen";
    for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
      if (got[i] == expected[i]) continue;
      std::string error;
      const std::string base = "screen-" + name + "-" + std::to_string(i);
      phonesim::write_png(base + "-expected.png", expected[i], &error);
      phonesim::write_png(base + "-seen.png", got[i], &error);
      ADD_FAILURE() << name << ": picture " << i << " differs (see " << base << "-*.png)";
      break;
    }
  }

 private:
  std::vector<dm340::Picture> seen_;
};

// The window system's frame is turned for the portrait panel and comes out on it as drawn.
TEST_F(ScreenManagerTest, TheWindowSystemsFrameAppearsOnThePanelAsDrawn) {
  const Frame drawn = Pattern(0);
  bool shown = false;
  UINT32 window = 0;
  RunScreen([&] {
    WriteFrame(GRAFIX_FRAME, drawn);
    shown = TheScreenManager.DisplayGrafix();
    window = H_OSD_GetWinBuffAddr(OSD_BMP_WIN0);
    NU_Sleep(40);
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(window, 0x00900000u);  // the first of the three portrait buffers
  EXPECT_TRUE(Chip().osd.active(dm340::Osd::kBitmap0));
  ASSERT_FALSE(SeenPictures().empty());
  ExpectSequence({Seen(drawn)}, SeenCount() - 1, "grafix");
}

// Landscape (line r, column c) is portrait (row c, column 239 - r): line 0 is the last column.
TEST_F(ScreenManagerTest, ARotatedFrameHasItsFirstLineInTheLastPortraitColumn) {
  constexpr UINT32 kSource = 0x01000000, kTarget = 0x01040000;
  Frame red_top(kW * kH, 0x0000);
  for (int x = 0; x < kW; ++x) red_top[x] = 0xF800;
  const Frame pattern = Pattern(1);
  Frame turned_red, turned;
  RunScreen([&] {
    WriteFrame(kSource, red_top);
    CScreenManager::Rotate90(kSource, kTarget);
    turned_red = ReadFrame(kTarget);
    WriteFrame(kSource, pattern);
    CScreenManager::Rotate90(kSource, kTarget);
    turned = ReadFrame(kTarget);
  });
  for (int row = 0; row < 320; ++row) {
    for (int col = 0; col < 240; ++col) {
      ASSERT_EQ(turned_red[row * 240 + col], col == 239 ? 0xF800 : 0x0000) << row << "," << col;
      ASSERT_EQ(turned[row * 240 + col], pattern[(239 - col) * kW + row]) << row << "," << col;
    }
  }
}

TEST_F(ScreenManagerTest, TheLcdPathCyclesThreeBuffersAndNeverShowsOneTwiceInARow) {
  std::vector<UINT32> buffers;
  RunScreen([&] {
    for (int i = 0; i < 10010; ++i) buffers.push_back(TheScreenManager.GetNextFrameBuffer());
  });
  const UINT32 kCycle[3] = {0x00900000, 0x00932000, 0x009FA000};
  for (size_t i = 0; i < buffers.size(); ++i) {
    ASSERT_EQ(buffers[i], kCycle[i % 3]) << i;
  }
}

// A producer that does not own the screen shows nothing and leaves the effect for the owner.
TEST_F(ScreenManagerTest, OnlyTheOwnerIsShownAndAnEffectWaitsForItsNextFrame) {
  const Frame a = Pattern(0), b = Pattern(1), menu = Pattern(2);
  bool tat = true;
  size_t before = 0;
  RunScreen([&] {
    WriteFrame(GRAFIX_FRAME, a);
    TheScreenManager.DisplayGrafix();
    NU_Sleep(40);
    WriteFrame(TAT_FRAME, menu);
    TheScreenManager.SetEffect(SLIDE_FROM_LEFT);
    tat = TheScreenManager.DisplayTAT();
    NU_Sleep(40);
    before = SeenCount() - 1;
    WriteFrame(GRAFIX_FRAME, b);
    TheScreenManager.DisplayGrafix();
    NU_Sleep(40);
  });
  EXPECT_FALSE(tat);
  ExpectSequence(ExpectedSequence(SLIDE_FROM_LEFT, false, a, b), before, "owner");
}

TEST_F(ScreenManagerTest, AnEffectWhileEffectsAreDisabledShowsTheFrameAtOnceAndIsCleared) {
  const Frame a = Pattern(0), b = Pattern(1), c = Pattern(2);
  size_t before_b = 0, before_c = 0, after_c = 0;
  RunScreen([&] {
    WriteFrame(GRAFIX_FRAME, a);
    TheScreenManager.DisplayGrafix();
    NU_Sleep(40);
    TheScreenManager.DisableEffect();
    TheScreenManager.SetEffect(SLIDE_FROM_LEFT);
    before_b = SeenCount() - 1;
    WriteFrame(GRAFIX_FRAME, b);
    TheScreenManager.DisplayGrafix();
    NU_Sleep(40);
    TheScreenManager.EnableEffect();
    before_c = SeenCount() - 1;
    WriteFrame(GRAFIX_FRAME, c);
    TheScreenManager.DisplayGrafix();  // the request went with b's frame
    NU_Sleep(40);
    after_c = SeenCount();
  });
  EXPECT_EQ(before_c - before_b, 1u);
  EXPECT_EQ(after_c - before_c, 2u);
  ExpectSequence({Seen(c)}, after_c - 1, "disabled");
}

// While the modem side has the display the frame is written and the window pointed at it,
// but the window is not switched on.
TEST_F(ScreenManagerTest, WhileTheModemSideHasTheDisplayTheWindowStaysOff) {
  UINT32 window = 0;
  RunScreen(
      [&] {
        WriteFrame(GRAFIX_FRAME, Pattern(0));
        TheScreenManager.DisplayGrafix();
        window = H_OSD_GetWinBuffAddr(OSD_BMP_WIN0);
      },
      false, 0);
  EXPECT_EQ(window, 0x00900000u);
  EXPECT_FALSE(Chip().osd.active(dm340::Osd::kBitmap0));
  EXPECT_EQ(ReadFrame(0x00900000)[239], Pattern(0)[0]);  // row 0, column 239: line 0's first
}

struct EffectCase {
  SCREEN_EFFECT effect;
  const char* name;
};
const EffectCase kEffects[] = {
    {SLIDE_FROM_LEFT, "slide-from-left"},
    {SLIDE_TO_LEFT, "slide-to-left"},
    {SLIDE_FROM_RIGHT, "slide-from-right"},
    {SLIDE_TO_RIGHT, "slide-to-right"},
    {SLIDE_FROM_UP, "slide-from-up"},
    {SLIDE_TO_UP, "slide-to-up"},
    {SLIDE_FROM_DOWN, "slide-from-down"},
    {SLIDE_TO_DOWN, "slide-to-down"},
    {PUSH_TO_LEFT, "push-to-left"},
    {PUSH_TO_LEFT_EXCEPT_INDICATOR, "push-to-left-except-indicator"},
    {PUSH_TO_RIGHT, "push-to-right"},
    {PUSH_TO_RIGHT_EXCEPT_INDICATOR, "push-to-right-except-indicator"},
    {OPTION_POPUP_SLIDE_DOWN, "option-slide-down"},
    {OPTION_POPUP_SLIDE_UP, "option-slide-up"},
    {OPTION_POPUP_WITHOUT_JUMP_SLIDE_DOWN, "option-without-jump-slide-down"},
    {OPTION_POPUP_WITHOUT_JUMP_SLIDE_UP, "option-without-jump-slide-up"},
    {OPTION_POPUP_WITHOUT_LIST_SLIDE_DOWN, "option-without-list-slide-down"},
    {OPTION_POPUP_WITHOUT_LIST_SLIDE_UP, "option-without-list-slide-up"},
};

// Each effect on the portrait LCD path: every picture between the old frame and the new one,
// as the panel shows it, and the panel left on the new frame with window 1 put back.
TEST_F(ScreenManagerTest, EveryEffectOnThePanelShowsItsFramesInOrder) {
  const Frame a = Pattern(0), b = Pattern(1);
  for (const EffectCase& c : kEffects) {
    SCOPED_TRACE(c.name);
    Fresh();
    size_t before = 0;
    RunScreen([&] {
      before = ShowWithEffect(a, b, c.effect);
    });
    ExpectSequence(ExpectedSequence(c.effect, false, a, b), before, std::string("lcd-") + c.name);
    EXPECT_FALSE(Chip().osd.active(dm340::Osd::kBitmap1));
    EXPECT_EQ(Chip().osd.reg(dm340::Osd::kBmpWin0Xp + 4 + 2), 960);  // window 1's width
  }
}

// Each effect on the TV path: the landscape TV buffer frame by frame.
TEST_F(ScreenManagerTest, EveryEffectOnTheTvShowsItsFramesInOrder) {
  const Frame a = Pattern(0), b = Pattern(1);
  for (const EffectCase& c : kEffects) {
    SCOPED_TRACE(c.name);
    Fresh();
    size_t before = 0;
    RunScreen(
        [&] {
          CLCD::Q7L0352_Standby_TVOut();
          TheSuperPage.TVout = 1;
          before = ShowWithEffect(a, b, c.effect);
          TheSuperPage.TVout = 0;
        },
        true);
    ExpectSequence(ExpectedSequence(c.effect, true, a, b), before, std::string("tv-") + c.name);
  }
}

}  // namespace
