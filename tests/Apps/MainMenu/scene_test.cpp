// The main menu's scene as a person sees it: at rest and in the middle of a step, in English
// and in Thai (the host's bitmap fonts and the Thai cells), against golden pictures.

#include <gtest/gtest.h>

#include "tests/Apps/MainMenu/menu_fixture.h"

namespace {

class Scene : public menu_test::MenuTest {};

TEST_F(Scene, AtRestAndMidStepInEnglishAndThai) {
  struct Case {
    const char* name;
    UINT16 language;
    int focus;
    int stepAtMs;  // -1: no key
    int shotAtMs;
  };
  const Case kCases[] = {
      {"rest_en.png", LANGUAGE_ENGLISH, 2, -1, 1000},
      {"step_en.png", LANGUAGE_ENGLISH, 2, 990, 1050},
      {"rest_th.png", LANGUAGE_THAI, 4, -1, 1000},
      {"step_th.png", LANGUAGE_THAI, 4, 990, 1050},
  };
  Run([&] {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    menu_test::Menu m;
    ASSERT_TRUE(m.Create(c.focus, c.language));
    for (int i = 0; i < 6; ++i) {
      const char* titles_en[] = {"Video", "Music", "Album", "Documents", "Camera", "Settings"};
      const char* titles_th[] = {"วิดีโอ", "เพลง", "อัลบั้ม", "เอกสาร", "กล้องถ่ายรูป", "ตั้งค่า"};
      KKMenu_SetTitle(m.core, m.menu, i, c.language == LANGUAGE_THAI ? titles_th[i] : titles_en[i]);
    }
    for (int t = 0; t <= c.shotAtMs; t += 15) {
      if (t == c.stepAtMs) {
        KKMenu_PostKeyEvent(m.menu, KEKeyCode_right, KEKeyState_Down);
      }
      m.Run(t);
    }
    menu_test::ExpectGolden(m.Picture(), c.name);
  }
  });
}

}  // namespace
