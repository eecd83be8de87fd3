// The engine task's commands and the player: the core made and let go by the command words,
// keys, the render timer's 2 s after the last key, and the overlay of the window system's frame.

#include <gtest/gtest.h>

#include "Apps/Common/inc/text_table.h"
#include "Apps/MainMenu/inc/tat_task.h"
#include "base/DBGUTL/debug.h"
#include "drivers/video/screen_manager.h"
#include "base/base/platform.h"
#include "base/base/state.h"
#include "tests/Apps/MainMenu/menu_fixture.h"

namespace {

UINT32 Word(UINT32 command, UINT8 a = 0, UINT8 b = 0, UINT8 c = 0) {
  return command | UINT32(a) << 8 | UINT32(b) << 16 | UINT32(c) << 24;
}

class Player : public menu_test::MenuTest {
 protected:
  void StartInTask() override {
    MenuTest::StartInTask();
    TheState.Init();
    // The task table's event group of "T_TAT", which the render timer wakes.
    NU_Create_Event_Group(&GetSysInfoPtr(T_TAT)->evGrp, const_cast<CHAR*>("T_TAT"));
    TheScreenManager.SetOwner(SCREEN_GRAFIX);
  }
  static std::string Title(KCore*, CVovedePlayer& p, int i) {
    const char* text = nullptr;
    KKMenu* m = p.m_pKavelMenu;
    const std::string name = "text_" + std::to_string(i);
    if (KNode_GetDataString(m->pRoot, name.c_str(), &text) != KSUCCESS) return "";
    return text;
  }
};

TEST_F(Player, CommandWordsMakeAndLetGoTheCoreAndTheApplet) {
  Run([&] {
    gDebugMask |= KFLASH;
    CTatTask task;
    CVovedePlayer& p = *task.m_pVovedePlayer;
    task.Execute(Word(TAT_CMD_KEY, kTatKeyNext));
    EXPECT_TRUE(HistoryHas("[WARN] m_pKavelMenu is NULL.")) << "a key before any play";

    task.Execute(Word(TAT_CMD_MAIN_MENU_PLAY, 2, LANGUAGE_ENGLISH, 1));
    ASSERT_NE(p.m_pCore, nullptr);
    ASSERT_NE(p.m_pKavelMenu, nullptr);
    EXPECT_EQ(KKMenu_GetActiveIconID(p.m_pKavelMenu), 2);
    EXPECT_EQ(TheState.GetCurrent(), UI_MAIN_MENU);
    EXPECT_TRUE(p.TimerArmed());
    EXPECT_NE(p.pText, nullptr) << "English draws through the font package";
    EXPECT_TRUE(HistoryHas("[TAT] Successfully registered Fonts.kmf"));
    // Style 1 has the seventh title.
    EXPECT_EQ(Title(p.m_pCore, p, 0), get_text(LMENU_VIDEO, LANGUAGE_ENGLISH));
    EXPECT_EQ(Title(p.m_pCore, p, 6), get_text(LMENU_DVB_H, LANGUAGE_ENGLISH));

    KCore* core = p.m_pCore;
    task.Execute(Word(TAT_CMD_MAIN_MENU_PLAY, 4, LANGUAGE_ENGLISH, 0));
    EXPECT_EQ(p.m_pCore, core) << "a second play leaves the running menu";
    EXPECT_TRUE(HistoryHas("[TAT][WARN] TAT core is already running."));

    task.Execute(Word(TAT_CMD_KEY, kTatKeyNext));
    EXPECT_EQ(KKMenu_GetActiveIconID(p.m_pKavelMenu), 3);
    task.Execute(Word(TAT_CMD_KEY, kTatKeyPrevious));
    EXPECT_EQ(KKMenu_GetActiveIconID(p.m_pKavelMenu), 2);

    // A stop and a play at once, as a language change does: a new core in the new language,
    // drawn with the bitmap fonts (no font package for Thai).
    TheSetting.SetData(DATA_LANGUAGE, LANGUAGE_THAI);
    task.Execute(Word(TAT_CMD_MAIN_MENU_STOP));
    EXPECT_EQ(p.m_pCore, nullptr);
    EXPECT_EQ(p.m_pKavelMenu, nullptr);
    EXPECT_FALSE(p.TimerArmed());
    task.Execute(Word(TAT_CMD_MAIN_MENU_PLAY, 4, LANGUAGE_THAI, 0));
    ASSERT_NE(p.m_pKavelMenu, nullptr);
    EXPECT_STREQ(p.m_pKavelMenu->szLangCode, "th");
    EXPECT_EQ(p.pText, nullptr);
    EXPECT_EQ(Title(p.m_pCore, p, 0), get_text(LMENU_VIDEO, LANGUAGE_THAI));
    EXPECT_EQ(Title(p.m_pCore, p, 6), "Mobile TV") << "style 0 sets six titles";

    task.Execute(Word(9));
    EXPECT_TRUE(HistoryHas("[TAT] unknown command : 0x09"));
    task.Execute(Word(TAT_CMD_MAIN_MENU_STOP));
  });
}

// Rendering runs only while something moves, and never longer than 2 s after the last key or
// the menu's start.
TEST_F(Player, TheRenderTimerStopsWhenNothingMovesOrTwoSecondsAfterTheLastKey) {
  Run([&] {
    CTatTask task;
    CVovedePlayer& p = *task.m_pVovedePlayer;
    task.Execute(Word(TAT_CMD_MAIN_MENU_PLAY, 0, LANGUAGE_ENGLISH, 0));
    struct Case {
      const char* name;
      bool keepMoving;  // the dots are made to rise and fall for 5 s
      UNSIGNED after;   // ticks after the key
      bool armed;
    };
    const Case kCases[] = {
        {"moving, just after the key", true, 30, true},
        {"moving, just before 2 s", true, 1990, true},
        {"moving, at 2 s", true, 2000, false},
        {"the step's animations still run", false, 150, true},
        {"the step is over", false, 1500, false},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      task.Execute(Word(TAT_CMD_KEY, kTatKeyNext));
      if (c.keepMoving) {
        KKMenu* m = p.m_pKavelMenu;
        for (INT32 i = 0; i < m->nAnimBands; ++i) {
          KNode_SetAttrTimeMS(KNode_GetChildByIndex(m->pRightDots, i), KATTR_DURATION, 5000);
        }
        KEvent e{};
        e.pcName = "moveRightDots";
        e.pTargetNode = m->pRoot;
        e.fFlags = KEVENT_START_ACTION;
        KCore_PostEvent(p.m_pCore, &e);
      }
      const UNSIGNED at = UNSIGNED(p.m_iKeyEventTime) + c.after;
      // A frame every 30 ticks up to the moment looked at, and one at that moment.
      while (NU_Retrieve_Clock() + 30 < at) {
        NU_Sleep(30);
        p.Render();
      }
      NU_Sleep(at - NU_Retrieve_Clock());
      p.Render();
      EXPECT_EQ(p.TimerArmed(), c.armed);
      NU_Sleep(5100);
      p.Render();
    }
    task.Execute(Word(TAT_CMD_MAIN_MENU_STOP));
  });
}

TEST_F(Player, TheOverlayLaysTheWindowSystemsNonBlackPixelsOverTheMenu) {
  Run([&] {
    CTatTask task;
    CVovedePlayer& p = *task.m_pVovedePlayer;
    UINT16* grafix = U32_TO_PTR(UINT16*, GRAFIX_FRAME);
    UINT16* engine = U32_TO_PTR(UINT16*, TAT_FRAME);
    for (int i = 0; i < 320 * 240; ++i) {
      grafix[i] = i % 3 == 0 ? 0x0000 : static_cast<UINT16>(0x0841 + i % 7);
      engine[i] = 0xF81F;
    }
    p.OverayGrafix();
    for (int i = 0; i < 320 * 240; ++i) {
      ASSERT_EQ(engine[i], i % 3 == 0 ? 0xF81F : 0x0841 + i % 7) << "pixel " << i;
    }

    // With the menu running: the start merges at once; the stop repaints the whole screen.
    task.Execute(Word(TAT_CMD_MAIN_MENU_PLAY, 0, LANGUAGE_ENGLISH, 0));
    NU_Sleep(3000);
    p.Render();
    grafix[320 * 10 + 10] = 0x07E0;
    task.Execute(Word(TAT_CMD_OVERAY_GRAFIX_START));
    EXPECT_TRUE(p.GetOverayMode());
    EXPECT_EQ(engine[320 * 10 + 10], 0x07E0);
    grafix[320 * 10 + 10] = 0;
    task.Execute(Word(TAT_CMD_OVERAY_GRAFIX_STOP));
    EXPECT_FALSE(p.GetOverayMode());
    KRect dirty{};
    EXPECT_EQ(KCore_GetDirtyRects(p.m_pCore, &dirty, 1), 1);
    EXPECT_EQ(dirty.iWidth, 320);
    EXPECT_EQ(dirty.iHeight, 240);
    EXPECT_NE(engine[320 * 10 + 10], 0x07E0) << "the merged pixel is gone";
    task.Execute(Word(TAT_CMD_MAIN_MENU_STOP));

    // With the menu stopped (an application in front, its dialogs and popups asking for the
    // overlay): the mode is kept, nothing is drawn, nothing is said.
    grafix[320 * 10 + 10] = 0x07E0;
    engine[320 * 10 + 10] = 0xF81F;
    for (UINT32 command : {TAT_CMD_OVERAY_GRAFIX_START, TAT_CMD_OVERAY_GRAFIX_REFRESH,
                           TAT_CMD_OVERAY_GRAFIX_REFRESH, TAT_CMD_OVERAY_GRAFIX_STOP,
                           TAT_CMD_OVERAY_GRAFIX_START}) {
      task.Execute(Word(command));
    }
    EXPECT_TRUE(p.GetOverayMode());
    EXPECT_EQ(engine[320 * 10 + 10], 0xF81F);
    EXPECT_FALSE(HistoryHas("[WARN] m_pKavelMenu is NULL or TAT core is not exist."));
    task.Execute(Word(TAT_CMD_OVERAY_GRAFIX_STOP));
  });
}

}  // namespace
