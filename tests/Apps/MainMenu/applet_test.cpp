// The menu applet on the scene of the archive: focus around the ring, the key queue of two,
// and the dots' wobble from the generator seeded with 11.

#include <gtest/gtest.h>

#include "tests/Apps/MainMenu/menu_fixture.h"

namespace {

class Applet : public menu_test::MenuTest {};

TEST_F(Applet, KeysMoveTheFocusAroundTheRing) {
  struct Case {
    const char* name;
    int start;
    std::vector<KEKeyCode> keys;
    int focus;
  };
  const Case kCases[] = {
      {"next from the last icon", 5, {KEKeyCode_right}, 0},
      {"previous from the first icon", 0, {KEKeyCode_left}, 5},
      {"next twice", 2, {KEKeyCode_right, KEKeyCode_right}, 4},
      {"there and back", 3, {KEKeyCode_left, KEKeyCode_right}, 3},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      menu_test::Menu m;
      ASSERT_TRUE(m.Create(c.start, LANGUAGE_ENGLISH));
      EXPECT_EQ(KKMenu_GetActiveIconID(m.menu), c.start);
      int t = 0;
      for (KEKeyCode k : c.keys) {
        EXPECT_EQ(KKMenu_PostKeyEvent(m.menu, k, KEKeyState_Down), 0);
        m.Run(t += 30);
      }
      EXPECT_EQ(KKMenu_GetActiveIconID(m.menu), c.focus);
    }
  });
}

TEST_F(Applet, AThirdKeyWaitingIsDroppedAndOneKeyGoesPerRun) {
  Run([&] {
    menu_test::Menu m;
    ASSERT_TRUE(m.Create(0, LANGUAGE_ENGLISH));
    EXPECT_EQ(KKMenu_PostKeyEvent(m.menu, KEKeyCode_right, KEKeyState_Down), 0);
    EXPECT_EQ(KKMenu_PostKeyEvent(m.menu, KEKeyCode_right, KEKeyState_Down), 0);
    EXPECT_EQ(KKMenu_PostKeyEvent(m.menu, KEKeyCode_right, KEKeyState_Down), 1);
    m.Run(30);
    EXPECT_EQ(KKMenu_GetActiveIconID(m.menu), 1);
    m.Run(60);
    EXPECT_EQ(KKMenu_GetActiveIconID(m.menu), 2);
    m.Run(90);
    EXPECT_EQ(KKMenu_GetActiveIconID(m.menu), 2) << "the third key was lost";
  });
}

TEST(AppletRandom, TheGeneratorSeededWith11GivesTheSameValuesEveryStart) {
  // state = state * 1664525 + 1013904223, r = |(state mod 65536) mod 4|.
  INT32 state = 11;
  EXPECT_EQ(KKMenu_NextRandom(&state), 2);
  EXPECT_EQ(state, 1032213998);
  std::vector<INT32> first, second;
  for (std::vector<INT32>* run : {&first, &second}) {
    INT32 s = 11;
    for (int i = 0; i < 16; ++i) {
      const INT32 r = KKMenu_NextRandom(&s);
      EXPECT_GE(r, 0);
      EXPECT_LE(r, 3);
      run->push_back(r);
    }
  }
  EXPECT_EQ(first, second);
}

// Two menus started alike and sent the same key at the same time draw the same frames: the dots
// rise to the same random heights.
TEST_F(Applet, TheDotsWobbleAlikeOnEveryStart) {
  Run([&] {
    std::vector<uint16_t> frames[2];
    for (auto& frame : frames) {
      menu_test::Menu m;
      ASSERT_TRUE(m.Create(1, LANGUAGE_ENGLISH));
      m.Run(0);
      KKMenu_PostKeyEvent(m.menu, KEKeyCode_right, KEKeyState_Down);
      m.Run(500);
      m.Run(700);
      frame = m.frame;
    }
    EXPECT_EQ(frames[0], frames[1]);
  });
}

TEST_F(Applet, AManifestWithoutTheLanguageFallsBackToEnglishAndABadStyleFails) {
  Run([&] {
    {
      menu_test::Menu m;
      ASSERT_TRUE(m.Create(0, 200)) << "a language index past the manifest's list";
      EXPECT_STREQ(m.menu->szLangCode, "en");
      EXPECT_STREQ(m.menu->szLangPath, "data/mediamenu/_lang/en/");
    }
    {
      menu_test::Menu m;
      ASSERT_TRUE(m.Create(0, LANGUAGE_THAI));
      EXPECT_STREQ(m.menu->szLangCode, "th");
    }
    {
      menu_test::Menu m;
      EXPECT_FALSE(m.Create(0, LANGUAGE_ENGLISH, 3)) << "no style 3";
      EXPECT_TRUE(m.Create(0, LANGUAGE_ENGLISH, 1)) << "style 1";
      EXPECT_FALSE(m.Create(9, LANGUAGE_ENGLISH)) << "no icon 9";
    }
  });
}

}  // namespace
