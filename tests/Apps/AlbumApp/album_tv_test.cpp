// The album and the TV cable: whatever the album shows (the library grid, a picture, a slide
// show, the selection pop-up) the TV output follows the cable by the screen's owner and the
// movie engine's status (the clip player's own step before the album's is the video player's
// table, video_player_tv_test); the display's hand-over stops and restarts it; and the lock
// key answers a Bluetooth question still open "no" before anything else. The TV calls are
// recorded, not made: the test executable is linked with them wrapped. Video window 0 stays
// off here (this board has no display controller to keep it on), so every call asks for it off.

#include <functional>
#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "Apps/Album/AppUI/inc/AlbumPopup.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/command_bar.h"
#include "MsgRouter/inc/ipc_categories.h"
#include "VOZarod/src/movie_display.h"
#include "VOZarod/src/movie_engine.h"
#include "album_board.h"
#include "drivers/power/power_manager.h"
#include "drivers/video/osd.h"
#include "drivers/video/tvout.h"
#include "gtest/gtest.h"

namespace album_test {
bool gRecordTv = false;
}  // namespace album_test

namespace {

using album_test::gRecordTv;

std::vector<std::string>& TvCalls() {
  static std::vector<std::string> calls;
  return calls;
}
std::string Win(TVOUT_VID_WIN_STATE w, TVOUT_UI_TYPE u) {
  return std::string(w == TVOUT_VID_WIN_ON ? "on" : "off") + (u == TVOUT_UI_BMP ? "" : " tat");
}

}  // namespace

// The wrapped calls: recorded while a table runs, passed on otherwise.
extern "C" {
void __real__Z10TVoutStart19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(TVOUT_VID_WIN_STATE, TVOUT_UI_TYPE);
void __real__Z9TVoutStop19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(TVOUT_VID_WIN_STATE, TVOUT_UI_TYPE);
void __real__Z19TVoutStopVideoPause19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(TVOUT_VID_WIN_STATE, TVOUT_UI_TYPE);
void __real__Z17TVoutStopActiveCP13TVOUT_UI_TYPE(TVOUT_UI_TYPE);
void __real__Z14TVoutVideoStopi(int);
void __real__Z15TVoutVideoPausev();
void __real__Z22PowersetPowerModeState8APP_MODEh(APP_MODE, UINT8);

void __wrap__Z10TVoutStart19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(TVOUT_VID_WIN_STATE w, TVOUT_UI_TYPE u) {
  if (!gRecordTv) return __real__Z10TVoutStart19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(w, u);
  TvCalls().push_back("Start " + Win(w, u));
}
void __wrap__Z9TVoutStop19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(TVOUT_VID_WIN_STATE w, TVOUT_UI_TYPE u) {
  if (!gRecordTv) return __real__Z9TVoutStop19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(w, u);
  TvCalls().push_back("Stop " + Win(w, u));
}
void __wrap__Z19TVoutStopVideoPause19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(TVOUT_VID_WIN_STATE w, TVOUT_UI_TYPE u) {
  if (!gRecordTv) return __real__Z19TVoutStopVideoPause19TVOUT_VID_WIN_STATE13TVOUT_UI_TYPE(w, u);
  TvCalls().push_back("StopVideoPause " + Win(w, u));
}
void __wrap__Z17TVoutStopActiveCP13TVOUT_UI_TYPE(TVOUT_UI_TYPE u) {
  if (!gRecordTv) return __real__Z17TVoutStopActiveCP13TVOUT_UI_TYPE(u);
  TvCalls().push_back(u == TVOUT_UI_BMP ? "StopActiveCP" : "StopActiveCP tat");
}
void __wrap__Z14TVoutVideoStopi(int played) {
  if (!gRecordTv) return __real__Z14TVoutVideoStopi(played);
  TvCalls().push_back("VideoStop " + std::to_string(played));
}
void __wrap__Z15TVoutVideoPausev() {
  if (!gRecordTv) return __real__Z15TVoutVideoPausev();
  TvCalls().push_back("VideoPause");
}
void __wrap__Z22PowersetPowerModeState8APP_MODEh(APP_MODE mode, UINT8 on) {
  if (!gRecordTv || mode != POWER_MPEG4Dec) return __real__Z22PowersetPowerModeState8APP_MODEh(mode, on);
  TvCalls().push_back(on != 0 ? "Decoder on" : "Decoder off");
}
}

namespace album_test {
namespace {

using Calls = std::vector<std::string>;

class AlbumTvTest : public AlbumBoard {
 protected:
  void TearDown() override {
    gRecordTv = false;
    TvCalls().clear();
    AlbumBoard::TearDown();
  }
  static void SetApActive(UINT32 aValue) { TheKey.SetValue("DATA_AP_ACTIVE", &aValue, sizeof aValue); }
  // The message as the album's task takes it from its queue; the TV calls it made.
  static Calls Send(TestAlbum& aAlbum, UNSIGNED aMain, UNSIGNED aSub, std::vector<UINT8> aPayload) {
    TvCalls().clear();
    gRecordTv = true;
    aAlbum.CommandProc(aMain, aSub, aPayload.data(), static_cast<UINT>(aPayload.size()));
    gRecordTv = false;
    return TvCalls();
  }
  static void AddPictures() {
    AddRows({{"p1.jpg", "/a/Images/", 1, 20260103},
             {"p2.jpg", "/a/Images/", 1, 20260102},
             {"c1.mp4", "/a/Videos/My video clips/", 0, 20260101, 0, 0, 4, "MP4"}});
  }
};

// One table of cable reports, run in each of the album's states. A stopped clip (its codec
// released, ended by itself or stopped) is the movie engine's: its TV picture is stopped first.
TEST_F(AlbumTvTest, TheTvFollowsTheCableInEveryAlbumState) {
  enum Owner : UINT32 { kModem = 0, kAp = 1 };
  const struct Row {
    UINT8 event;  // 16 out, 17 in
    Owner owner;
    e_MOVStatusFlag movie;
    UINT16 tvSet;  // gTVoutSet
    Calls calls;
  } kRows[] = {
      {16, kAp, MOV_STATUS_IDLE, 1, {"Stop off"}},
      {16, kAp, MOV_STATUS_DEC_STOPC, 1, {"VideoStop 1", "StopVideoPause off"}},
      {16, kAp, MOV_STATUS_DEC_SELFEND, 1, {"VideoStop 1", "StopVideoPause off"}},
      {16, kAp, MOV_STATUS_DEC_CODEC_RELEASE, 0, {"VideoStop 1", "StopVideoPause off"}},
      {16, kModem, MOV_STATUS_IDLE, 1, {"Stop off", "StopActiveCP"}},
      {16, kModem, MOV_STATUS_DEC_STOPC, 0, {"StopActiveCP"}},
      {17, kAp, MOV_STATUS_IDLE, 0, {"Start off"}},
      {17, kAp, MOV_STATUS_DEC_SELFEND, 0, {"VideoStop 1", "Start off"}},
      {17, kModem, MOV_STATUS_IDLE, 0, {}},
      {17, kModem, MOV_STATUS_DEC_STOPC, 0, {}},
      // The report's other events (the ear jack, Bluetooth) are not the TV's.
      {0, kAp, MOV_STATUS_IDLE, 1, {}},
      {18, kAp, MOV_STATUS_IDLE, 1, {}},
  };
  RunAlbum([&] {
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
    const UINT16 savedSet = gTVoutSet;
    for (const State& s : kStates) {
      SCOPED_TRACE(s.name);
      s.enter();
      if (HasFatalFailure()) return;
      int n = 0;
      for (const Row& r : kRows) {
        SCOPED_TRACE(n++);
        SetApActive(r.owner);
        MovPlayerStatus(r.movie, nullptr);
        gTVoutSet = r.tvSet;
        EXPECT_EQ(Send(album, IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, {r.event}), r.calls);
      }
      s.leave();
    }
    // A report without its byte does nothing.
    EXPECT_EQ(Send(album, IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, {}), Calls{});
    gTVoutSet = savedSet;
    MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
  });
}

// With the TV on, the modem side taking the display stops it; the display coming back starts
// it again, a stopped clip's picture laid out first with the decoder powered.
TEST_F(AlbumTvTest, TheDisplaysHandOverStopsAndRestartsTheTv) {
  const struct {
    const char* name;
    UINT8 tvout;  // TheSuperPage.TVout
    UINT8 screen;
    e_MOVStatusFlag movie;
    Calls calls;
  } kCases[] = {
      {"taken", 1, 16, MOV_STATUS_IDLE, {"Stop off"}},
      {"taken over a stopped clip", 1, 16, MOV_STATUS_DEC_STOPC, {"Stop off"}},
      {"back", 1, 17, MOV_STATUS_IDLE, {"Start off"}},
      {"back over a stopped clip", 1, 17, MOV_STATUS_DEC_STOPC,
       {"Decoder on", "VideoStop 1", "Decoder off", "Start off"}},
      {"back over a clip stopping", 1, 17, MOV_STATUS_DEC_STOP,
       {"Decoder on", "VideoStop 1", "Decoder off", "Start off"}},
      {"back over a clip that ended", 1, 17, MOV_STATUS_DEC_SELFEND, {"Start off"}},
      {"taken without a TV", 0, 16, MOV_STATUS_IDLE, {}},
      {"back without a TV", 0, 17, MOV_STATUS_DEC_STOPC, {}},
  };
  RunAlbum([&] {
    AddPictures();
    TestAlbum album;
    OpenLibrary(album);
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      TheSuperPage.TVout = c.tvout;
      MovPlayerStatus(c.movie, nullptr);
      EXPECT_EQ(Send(album, IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, {1, c.screen}), c.calls);
    }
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
