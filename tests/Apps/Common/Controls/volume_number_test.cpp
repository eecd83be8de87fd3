// The volume overlay: the level kept within 0 to 14, every change brings the overlay up and
// restarts its interval, and the auto-hide tells the player. The password entry: digits from
// the wheel, places from the left and right keys, the number on the centre key, never more
// than eight places, and no digit in the log.

#include "Apps/Common/inc/number_control.h"
#include "Apps/Common/inc/volume_control.h"

#include <string>

#include "tests/Apps/Common/Controls/controls_board.h"

namespace {

using controls_test::AppWnd;
using controls_test::ControlsBoard;

class Player : public CVolumeObserver {
 public:
  void VolumeControlEventHandle(INT32 aEvent) override { events.push_back(aEvent); }
  std::vector<INT32> events;
};

class VolumeNumberTest : public ControlsBoard {};

TEST_F(VolumeNumberTest, TheLevelStaysWithinItsRangeAndEveryChangeShowsTheOverlay) {
  struct Case {
    const char* name;
    INT16 from;
    void (*change)(CVolumeControl&);
    INT16 level;
    bool shown;  // rebuilt and drawn: the observer hears 1
  };
  const Case kCases[] = {
      {"up at 14 stays 14 and shows", 14, [](CVolumeControl& v) { v.Up(); }, 14, true},
      {"down at 0 stays 0 and shows", 0, [](CVolumeControl& v) { v.Down(); }, 0, true},
      {"up from 7", 7, [](CVolumeControl& v) { v.Up(); }, 8, true},
      {"a level below 0, not active", 5, [](CVolumeControl& v) { v.SetLevel(-3, FALSE); }, 0,
       false},
      {"a level above 14, active", 5, [](CVolumeControl& v) { v.SetLevel(40, TRUE); }, 14, true},
  };
  Run([&] {
    AppWnd wnd;
    wnd.Create();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Player player;
      CMusicVolumeControl music(&wnd, VOLUME_CONTROL_HIDE_TIME, container_);
      music.SetData(c.from, static_cast<INT32>(wnd.GetCTLID(TRUE)), TRUE);
      music.SetVolumeObserver(&player);
      c.change(music);
      EXPECT_EQ(music.CurrentLevel(), c.level);
      EXPECT_EQ(player.events, c.shown ? std::vector<INT32>{1} : std::vector<INT32>{});
      if (c.shown) {
        const IMAGE_INDEX expected = c.level == 14   ? BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_14
                                     : c.level == 0  ? BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_00
                                                     : BMP_IMG_MUSICPLAYER_MUSICPLAYER_VOLUME_08;
        EXPECT_EQ(Shown(music.mVolumePictureBox), expected);
      }
    }
  });
}

TEST_F(VolumeNumberTest, TheOverlayHidesOneIntervalAfterTheLastChangeAndTellsThePlayer) {
  Run([&] {
    AppWnd wnd;
    wnd.Create();
    Player player;
    CVideoVolumeControl video(&wnd, VOLUME_CONTROL_HIDE_TIME, container_);
    video.SetVolumeObserver(&player);
    video.SetData(3, static_cast<INT32>(wnd.GetCTLID(TRUE)), TRUE);
    EXPECT_FALSE(Visible(video.mVolumePictureBox)) << "the bars wait for the drawing";
    video.DrawControl();
    EXPECT_TRUE(Visible(video.mVolumePictureBox));
    EXPECT_TRUE(Visible(video.mRVolumePictureBox));
    EXPECT_EQ(Shown(video.mRVolumePictureBox), BMP_IMG_VIDEOPLAYER_VIDEOPLAYER_VOLUME_03_R);
    EXPECT_EQ(video.mRVolumePictureBox->mPicStruct->mXPos, 296);
    NU_Sleep(2000);
    video.Up();
    NU_Sleep(2990);
    EXPECT_FALSE(video.IsHidden()) << "the change restarted the interval";
    NU_Sleep(30);
    EXPECT_TRUE(video.IsHidden());
    EXPECT_FALSE(Visible(video.mVolumePictureBox));
    EXPECT_EQ(player.events, (std::vector<INT32>{1, 1, 0}));
    const rect music = CMusicVolumeControl(&wnd, 100, container_).GetRect();
    EXPECT_EQ(music.Ymin, 153);
    EXPECT_EQ(music.Ymax, 207);
    EXPECT_EQ(video.GetRect().Ymax, 240);
  });
}

class Owner : public MNumberCtrlObserver {
 public:
  void NumberControlEvent(char* aNumber, NumCtrlEvent aEvent) override {
    events.push_back(aEvent);
    numbers.push_back(aNumber != nullptr ? std::string(aNumber) : std::string("(null)"));
  }
  std::vector<NumCtrlEvent> events;
  std::vector<std::string> numbers;
};

class Entry : public CNumberControl {
 public:
  using CNumberControl::CNumberControl;
  void SoundOnErrorKey() override { ++errors; }
  int errors = 0;
};

// Keys written as a string: digits are turned to on the wheel from the place's 0, '>' and
// '<' are the right and left keys, 'u' and 'd' sweeps up and down, '.' the centre, 'x' the
// down key.
void Type(Entry& entry, const std::string& keys) {
  for (char k : keys) {
    rsEvent e{};
    if (k >= '0' && k <= '9') {
      for (int i = 0; i < k - '0'; ++i) {
        e = rsEvent{};
        e.eventType = tkeySweep;
        e.eventButtons = ESWEEPONRIGHT;
        e.eventUser[0] = 1;
        e.eventUser[1] = ESWEEPUP2DOWN;
        entry.GrafixWndProc(nullptr, &e, 0);
      }
      continue;
    }
    e.eventType = tkeyClick;
    switch (k) {
      case '>': e.eventButtons = EKEYRIGHT; break;
      case '<': e.eventButtons = EKEYLEFT; break;
      case '.': e.eventButtons = EKEYCENTER; break;
      case 'x': e.eventButtons = EKEYDOWN; break;
      case 'u':
      case 'd':
        e.eventType = tkeySweep;
        e.eventButtons = ESWEEPONLEFT;
        e.eventUser[1] = k == 'u' ? ESWEEPDOWN2UP : ESWEEPUP2DOWN;
        break;
      default: break;
    }
    entry.GrafixWndProc(nullptr, &e, 0);
  }
}

TEST_F(VolumeNumberTest, TheEntrySendsTheDigitsOfItsPlacesAndAtMostEight) {
  struct Case {
    const char* name;
    std::string keys;
    std::string number;
    NumCtrlEvent event;
    int errors;
  };
  const Case kCases[] = {
      {"confirmed at once", ".", "0", CenterKeyClosed, 0},
      {"one, two, three", "1>2>3.", "123", CenterKeyClosed, 0},
      {"an eighth place is the last", "1>1>1>1>1>1>1>9>.", "11111119", CenterKeyClosed, 1},
      {"left at the first place", "<4.", "4", CenterKeyClosed, 1},
      {"back to a place shows it as 0", "7>8<.", "0", CenterKeyClosed, 0},
      {"up from 0 is 9, down from 9 is 0", "u>ud.", "90", CenterKeyClosed, 0},
      {"the down key sends no number", "12x", "(null)", DownKeyClosed, 0},
  };
  Run([&] {
    AppWnd wnd;
    wnd.Create();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Owner owner;
      Entry entry(&wnd, &owner);
      entry.SetData();
      entry.InitControl();
      Type(entry, c.keys);
      ASSERT_EQ(owner.events.size(), 1u);
      EXPECT_EQ(owner.events[0], c.event);
      EXPECT_EQ(owner.numbers[0], c.number);
      EXPECT_EQ(entry.errors, c.errors);
      entry.HideControl();
    }
  });
}

TEST_F(VolumeNumberTest, TheEntryShowsStarsItsDigitAndTheWheelAndLogsNoDigit) {
  Run([&] {
    gDebugMask |= KGRAFIX;
    AppWnd wnd;
    wnd.Create();
    Owner owner;
    Entry entry(&wnd, &owner);
    entry.SetData();
    entry.InitControl();
    Type(entry, "1>2>3");
    rsEvent top{};
    top.eventType = tkeySweep;
    top.eventButtons = ESWEEPONUP;
    top.eventUser[1] = ESWEEPUP2DOWN;
    entry.GrafixWndProc(nullptr, &top, 0);
    EXPECT_EQ(entry.mCurrentNum, 3) << "the upper strip turns nothing";
    EXPECT_EQ(Shown(entry.mNumberPictureBox[0]), BMP_IMG_SETTING_SETTING_PINCODE_STAR);
    EXPECT_EQ(Shown(entry.mNumberPictureBox[1]), BMP_IMG_SETTING_SETTING_PINCODE_STAR);
    EXPECT_EQ(Shown(entry.mNumberPictureBox[2]), BMP_IMG_SETTING_SETTING_PINCODE_NUM02_3);
    EXPECT_EQ(entry.mNumberPictureBox[2]->mPicStruct->mXPos, 168);
    EXPECT_EQ(Shown(entry.mFixedNumberPictureBox), BMP_IMG_SETTING_SETTING_PINCODE_NUM03_3);
    EXPECT_EQ(Shown(entry.mFixedTNumberPictureBox), BMP_IMG_SETTING_SETTING_PINCODE_NUM02_2);
    EXPECT_EQ(Shown(entry.mFixedBNumberPictureBox), BMP_IMG_SETTING_SETTING_PINCODE_NUM02_4);
    EXPECT_EQ(std::u16string(entry.mMainTitle->title), u"Phone password");
    Type(entry, ".");
    ASSERT_EQ(owner.numbers.size(), 1u);
    EXPECT_EQ(owner.numbers[0], "123");
    for (const std::string& line : HistoryLines()) {
      if (line.find("SaveNumber") == std::string::npos) continue;
      EXPECT_EQ(line.find_first_of("0123456789"), std::string::npos) << line;
    }
    EXPECT_TRUE(HistoryHas("[CNumberControl] SaveNumber *"));
  });
}

}  // namespace
