// The main menu's overlay calls: one word each on the menu engine's queue, each followed by
// the engine task's wake-up bit; one start until a stop; a refresh instead of a stop while a
// dialog or popup is still up.

#include "Apps/AppMgr/inc/menu_overlay.h"

#include <vector>

#include "base/platform.h"
#include "tests/Apps/Common/Window/window_board.h"

namespace {

using window_test::WindowBoard;

class OverlayTest : public WindowBoard {
 protected:
  void StartInTask() override {
    WindowBoard::StartInTask();
    ThePlatform.CreateQueueWithQueInfo(GetQueueInfoPtr(Q_TAT));
    SYSINFO* tat = GetSysInfoPtr(T_TAT);
    tat->evGrp = NU_EVENT_GROUP{};
    ASSERT_EQ(NU_Create_Event_Group(&tat->evGrp, tat->name), NU_SUCCESS);
    gTatStarted = 0;
    gAppDlgOpencnt = gSysDlgOpened = gPopupCnt = 0;
  }
  void TearDown() override {
    gTatStarted = 0;
    gAppDlgOpencnt = gSysDlgOpened = gPopupCnt = 0;
    WindowBoard::TearDown();
  }
  // The words on Q_TAT, oldest first; each must have come with bit 1 of T_TAT's group, which
  // is consumed here as the engine task consumes it.
  static std::vector<UINT32> Sent() {
    std::vector<UINT32> words;
    UINT32 word = 0;
    UNSIGNED size = 0;
    while (NU_Receive_From_Queue(&GetQueueInfoPtr(Q_TAT)->queue, &word, 1, &size,
                                 NU_NO_SUSPEND) == NU_SUCCESS) {
      words.push_back(word);
    }
    UNSIGNED bits = 0;
    const STATUS woken = NU_Retrieve_Events(&GetSysInfoPtr(T_TAT)->evGrp, EV_TAT_COMMAND,
                                            NU_OR_CONSUME, &bits, NU_NO_SUSPEND);
    EXPECT_EQ(woken == NU_SUCCESS, !words.empty());
    return words;
  }
};

TEST_F(OverlayTest, TheOverlayStartsOnceUntilItIsStopped) {
  Run([&] {
    _TatMenuOverayStart();
    _TatMenuOverayStart();
    EXPECT_EQ(gTatStarted, 1);
    EXPECT_EQ(Sent(), std::vector<UINT32>{TAT_CMD_OVERAY_GRAFIX_START});
    _TatMenuOverayRefresh();
    _TatMenuOverayRefresh();
    EXPECT_EQ(Sent(), (std::vector<UINT32>{TAT_CMD_OVERAY_GRAFIX_REFRESH,
                                           TAT_CMD_OVERAY_GRAFIX_REFRESH}));
    _TatMenuOverayStop();
    EXPECT_EQ(gTatStarted, 0);
    _TatMenuOverayStart();
    EXPECT_EQ(Sent(), (std::vector<UINT32>{TAT_CMD_OVERAY_GRAFIX_STOP,
                                           TAT_CMD_OVERAY_GRAFIX_START}));
  });
}

TEST_F(OverlayTest, ClosingRefreshesWhileADialogOrPopupIsUpElseStopsThenWaits100Ticks) {
  struct Case {
    const char* name;
    INT32 appDialogs, systemDialog, popups;
    UINT32 sent;
  } const cases[] = {
      {"nothing left", 0, 0, 0, TAT_CMD_OVERAY_GRAFIX_STOP},
      {"an application dialog", 2, 0, 0, TAT_CMD_OVERAY_GRAFIX_REFRESH},
      {"a system dialog", 0, 1, 0, TAT_CMD_OVERAY_GRAFIX_REFRESH},
      {"a popup still shown", 0, 0, 1, TAT_CMD_OVERAY_GRAFIX_REFRESH},
  };
  Run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      gAppDlgOpencnt = c.appDialogs;
      gSysDlgOpened = c.systemDialog;
      gPopupCnt = c.popups;
      gTatStarted = 1;
      const UNSIGNED before = NU_Retrieve_Clock();
      MenuOverayStopOrMenuOverayRefresh();
      EXPECT_EQ(NU_Retrieve_Clock() - before, 100u);
      EXPECT_EQ(Sent(), std::vector<UINT32>{c.sent});
      EXPECT_EQ(gTatStarted, c.sent == TAT_CMD_OVERAY_GRAFIX_STOP ? 0 : 1);
    }
    EXPECT_TRUE(HistoryHas(
        "[AppMsgTask]TatOverayStopOrTatOverayRefresh gAppDlgOpencnt =0, gSysDlgOpened =0, "
        "gPopupCnt=1"));
  });
}

}  // namespace
