// The album and the TV cable: whatever the album shows (the library grid, a picture, a slide
// show, the selection pop-up) the TV output follows the cable by the screen's owner and the
// movie engine's status (the clip player's own step before the album's is the video player's
// table, video_player_tv_test); the display's hand-over stops and restarts it; and the lock
// key answers a Bluetooth question still open "no" before anything else. The TV is watched at
// the board: the display chip's models are on the bus, and a TV set on the TV line sees what
// the encoder sends it.

#include <functional>
#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "Apps/Album/AppUI/inc/AlbumPopup.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/command_bar.h"
#include "base/ipc_categories.h"
#include "VOZarod/src/movie_display.h"
#include "VOZarod/src/movie_engine.h"
#include "album_board.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/video/osd.h"
#include "drivers/video/tvout.h"
#include "gtest/gtest.h"
#include "tests/support/tv_set.h"

namespace album_test {
namespace {

class AlbumTvTest : public AlbumBoard {
 protected:
  void SetUp() override {
    AlbumBoard::SetUp();
    tv.Attach();
  }
  void TearDown() override {
    AlbumBoard::TearDown();
    tv.Detach();
  }
  static void SetApActive(UINT32 aValue) { TheKey.SetValue("DATA_AP_ACTIVE", &aValue, sizeof aValue); }
  static void TvBefore(bool aShowing) { testsupport::TvSet::StartRow(aShowing); }
  // The message as the album's task takes it from its queue.
  static void Send(TestAlbum& aAlbum, UNSIGNED aMain, UNSIGNED aSub, std::vector<UINT8> aPayload) {
    aAlbum.CommandProc(aMain, aSub, aPayload.data(), static_cast<UINT>(aPayload.size()));
  }
  static std::vector<UNSIGNED> LcdRequests() { return testsupport::TvSet::LcdRequests(); }
  static void AddPictures() {
    AddRows({{"p1.jpg", "/a/Images/", 1, 20260103},
             {"p2.jpg", "/a/Images/", 1, 20260102},
             {"c1.mp4", "/a/Videos/My video clips/", 0, 20260101, 0, 0, 4, "MP4"}});
  }

  testsupport::TvSet tv;
};

enum Owner : UINT32 { kModem = 0, kAp = 1 };

// One table of cable reports, run in each of the album's states. A stopped clip (its codec
// released, ended by itself or stopped) is the movie engine's: its picture keeps its TV place
// as the panel takes the picture back. With the modem side owning the display the panel is
// left dark; with this processor owning it the panel is lit again.
TEST_F(AlbumTvTest, TheTvFollowsTheCableInEveryAlbumState) {
  using Lcd = std::vector<UNSIGNED>;
  const Lcd kLit = {LCD_ON}, kDark = {LCD_OFF}, kUntold = {};
  const struct Row {
    UINT8 event;  // 16 out, 17 in
    Owner owner;
    e_MOVStatusFlag movie;
    bool showing;  // the TV shows the interface before the report
    bool clip;     // a clip's picture is in video window 0 before the report
    std::string seen;
    Lcd lcd;
    bool clipKeptForTv;  // video window 0 still in its TV place afterwards
  } kRows[] = {
      {16, kAp, MOV_STATUS_IDLE, true, false, "none", kLit, false},
      {16, kAp, MOV_STATUS_DEC_STOPC, true, false, "none", kLit, true},
      {16, kAp, MOV_STATUS_DEC_SELFEND, true, false, "none", kLit, true},
      {16, kAp, MOV_STATUS_DEC_CODEC_RELEASE, true, false, "none", kLit, true},
      {16, kModem, MOV_STATUS_IDLE, true, false, "none", kDark, false},
      {16, kModem, MOV_STATUS_DEC_STOPC, false, false, "none", kUntold, false},
      {17, kAp, MOV_STATUS_IDLE, false, false, "PAL ui", kUntold, true},
      {17, kAp, MOV_STATUS_IDLE, false, true, "PAL ui clip", kUntold, true},
      {17, kAp, MOV_STATUS_DEC_SELFEND, false, false, "PAL ui", kUntold, true},
      {17, kModem, MOV_STATUS_IDLE, false, false, "none", kUntold, false},
      {17, kModem, MOV_STATUS_DEC_STOPC, false, false, "none", kUntold, false},
      // The report's other events (the ear jack, Bluetooth) are not the TV's.
      {0, kAp, MOV_STATUS_IDLE, true, false, "PAL ui", kUntold, true},
      {18, kAp, MOV_STATUS_IDLE, true, false, "PAL ui", kUntold, true},
  };
  RunAlbum([&] {
    testsupport::TvSet::StartInTask();
    AddPictures();
    CAppInterface::SetCurrentApp(EAppAlbum);
    TestAlbum album;
    CAlbumLibraryWnd* library = OpenLibrary(album);
    ASSERT_EQ(library->GetNumberOfItems(), 3u);

    // Each state, made and left.
    const struct State {
      const char* name;
      std::function<void()> enter, leave;
    } kStates[] = {
        {"library grid", [] {}, [] {}},
        {"selection pop-up",
         [&] {
           album.HandleCommand(ECMD_ALBUM_DELETE_MULTIPLE);
           ASSERT_NE(album.mAlbumCommand->mAlbumPopup, nullptr);
           ASSERT_FALSE(album.mAlbumCommand->mAlbumPopup->IsHidden());
         },
         [&] { album.mAlbumCommand->mAlbumPopup->HidePopup(); }},
        {"picture",
         [&] {
           library->HideWindow();
           album.mAlbumIVWnd = new CAlbumIVWnd(&album, &album, nullptr);
           album.mAlbumIVWnd->InitWindow();
           album.mAlbumIVWnd->mImagePath = u"/a/Images/p1.jpg";
           album.SetState(EAlbumImageViewerActivated);
         },
         [] {}},
        {"slide show",
         [&] {
           album.mAlbumIVWnd->SlideShow();
           ASSERT_EQ(album.mAlbumIVWnd->mCurrentViewMode, CAlbumIVWnd::ESlideShow);
         },
         [&] {
           album.mAlbumIVWnd->StopSlideShow();
           delete album.mAlbumIVWnd;
           album.mAlbumIVWnd = nullptr;
           library->UnHideWindow();
           album.SetState(EAlbumLibraryActivated);
         }},
    };
    for (const State& s : kStates) {
      SCOPED_TRACE(s.name);
      s.enter();
      if (HasFatalFailure()) return;
      int n = 0;
      for (const Row& r : kRows) {
        SCOPED_TRACE(n++);
        SetApActive(kAp);
        MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
        TvBefore(r.showing);
        H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, r.clip ? 1 : 0);
        ASSERT_EQ(tv.Seen(), r.showing ? "PAL ui" : "none");
        SetApActive(r.owner);
        MovPlayerStatus(r.movie, nullptr);
        // The cable as the modem link records it before the album hears of it.
        if (r.event == 16) TheSuperPage.TVout = 0;
        if (r.event == 17) TheSuperPage.TVout = 1;
        Send(album, IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, {r.event});
        EXPECT_EQ(tv.Seen(), r.seen);
        EXPECT_EQ(LcdRequests(), r.lcd);
        EXPECT_EQ(tv.ClipPlacedForTv(), r.clipKeptForTv);
      }
      s.leave();
    }
    // A report without its byte does nothing.
    SetApActive(kAp);
    MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
    TvBefore(true);
    Send(album, IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, {});
    EXPECT_EQ(tv.Seen(), "PAL ui");
    TvBefore(false);
    Send(album, IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, {});
    EXPECT_EQ(tv.Seen(), "none");
    MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
  });
}

// With the TV on, the modem side taking the display stops it; the display coming back starts
// it again, a stopped clip's picture laid out first.
TEST_F(AlbumTvTest, TheDisplaysHandOverStopsAndRestartsTheTv) {
  const struct {
    const char* name;
    UINT8 tvout;  // TheSuperPage.TVout: the cable
    UINT8 screen;
    e_MOVStatusFlag movie;
    std::string seen;
  } kCases[] = {
      {"taken", 1, 16, MOV_STATUS_IDLE, "none"},
      {"taken over a stopped clip", 1, 16, MOV_STATUS_DEC_STOPC, "none"},
      {"back", 1, 17, MOV_STATUS_IDLE, "PAL ui"},
      {"back over a stopped clip", 1, 17, MOV_STATUS_DEC_STOPC, "PAL ui"},
      {"back over a clip stopping", 1, 17, MOV_STATUS_DEC_STOP, "PAL ui"},
      {"back over a clip that ended", 1, 17, MOV_STATUS_DEC_SELFEND, "PAL ui"},
      {"taken without a TV", 0, 16, MOV_STATUS_IDLE, "none"},
      {"back without a TV", 0, 17, MOV_STATUS_DEC_STOPC, "none"},
  };
  RunAlbum([&] {
    testsupport::TvSet::StartInTask();
    AddPictures();
    TestAlbum album;
    OpenLibrary(album);
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      SetApActive(kAp);
      MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
      // Taken: the TV showed the album until now; back: the modem side had it.
      TvBefore(c.tvout == 1 && c.screen == 16);
      TheSuperPage.TVout = c.tvout;
      SetApActive(c.screen == 17 ? kAp : kModem);
      MovPlayerStatus(c.movie, nullptr);
      Send(album, IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, {1, c.screen});
      EXPECT_EQ(tv.Seen(), c.seen);
    }
    SetApActive(kAp);
    TvBefore(false);
    TheSuperPage.TVout = 0;
    MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
  });
}

// The Bluetooth answers the modem side gets: {0x20, 6, 1} yes, {0x20, 6, 0} no.
std::vector<std::vector<UINT8>> BluetoothAnswers() {
  std::vector<std::vector<UINT8>> out;
  for (const auto& m : testsupport::TheModemLink().Sent()) {
    if (m.main == 0x20 && m.sub == 6) out.push_back(m.payload);
  }
  return out;
}

TEST_F(AlbumTvTest, TheLockKeyAnswersAnOpenBluetoothQuestionNoFirst) {
  RunAlbum([&] {
    testsupport::TvSet::StartInTask();
    AddPictures();
    TestAlbum album;
    OpenLibrary(album);
    auto& link = testsupport::TheModemLink();
    const std::vector<UINT8> question = {5, 0};
    const struct {
      const char* name;
      std::vector<UINT8> lockKey;
    } kCases[] = {
        {"the modem side takes the display", {1, 16}},
        {"the display comes back", {0, 17}},
        {"a report without its second byte", {1}},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      link.Clear();
      std::vector<UINT8> q = question;
      album.AlbumCommandProc(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_CONFIRM, q.data(), UINT(q.size()));
      const INT32 id = album.mBtConfirmDlgID;
      ASSERT_GT(id, 0);
      std::vector<UINT8> key = c.lockKey;
      album.AlbumCommandProc(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, key.data(), UINT(key.size()));
      EXPECT_EQ(album.mBtConfirmDlgID, 0);
      EXPECT_EQ(gAppDlgOpencnt, 0) << "the question is gone";
      EXPECT_EQ(BluetoothAnswers(), (std::vector<std::vector<UINT8>>{{0}}));
      // Answered once: the question's own close does not answer again.
      album.HandleDialogWndEvent(EDlgWndClose, EIDYES, id);
      EXPECT_EQ(BluetoothAnswers().size(), 1u);
    }
    // Without a question the lock key answers nothing.
    link.Clear();
    std::vector<UINT8> key = {1, 17};
    album.AlbumCommandProc(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, key.data(), UINT(key.size()));
    EXPECT_TRUE(BluetoothAnswers().empty());
    // The user's own answers: Yes, No, and the time-out.
    const struct {
      DialogWndEvent event;
      INT16 code;
      UINT8 answer;
    } kAnswers[] = {{EDlgWndClose, EIDYES, 1}, {EDlgWndClose, EIDNO, 0}, {EDlgWndAutoClose, 0, 0}};
    for (const auto& a : kAnswers) {
      SCOPED_TRACE(a.answer);
      link.Clear();
      std::vector<UINT8> q = question;
      album.AlbumCommandProc(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_CONFIRM, q.data(), UINT(q.size()));
      const INT32 id = album.mBtConfirmDlgID;
      album.HandleDialogWndEvent(EDlgWndOpen, 0, id);
      EXPECT_TRUE(BluetoothAnswers().empty()) << "opening is no answer";
      album.HandleDialogWndEvent(a.event, a.code, id);
      EXPECT_EQ(BluetoothAnswers(), (std::vector<std::vector<UINT8>>{{a.answer}}));
      EXPECT_EQ(album.mBtConfirmDlgID, 0);
      if (gAppDlgOpencnt != 0) gDialogManager->DeleteAllAppDialog();
    }
  });
}

}  // namespace
}  // namespace album_test
