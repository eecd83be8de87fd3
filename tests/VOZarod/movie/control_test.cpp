// The movie engine's control and event tasks and its shared records: the status table of the
// commands, waiting commands and their error end, the preconditions of pause and the fast
// moves, the release when stream tasks never answer, the order of completions taken together,
// the audio-only fast moves, the step intervals, the per-play reset and the stream messages.

#include <algorithm>
#include <cstring>

#include "VOZarod/src/mov_ctrl.h"
#include "VOZarod/src/mov_evhandler.h"
#include "base/superpage.h"
#include "movie_board.h"

namespace {

using namespace movie_test;

const char* Name(MovCtrlOutcomeKind k) {
  switch (k) {
    case MOVCTRL_CARRY: return "carry";
    case MOVCTRL_WAIT: return "wait";
    case MOVCTRL_DISCARD_ERR: return "error";
    case MOVCTRL_DISCARD_SILENT: return "drop";
    default: return "special";
  }
}

TEST(MovieControl, CommandsMeetTheStatusTable) {
  struct Case {
    UINT8 command;
    e_MOVStatusFlag status;
    MovCtrlOutcomeKind outcome;
  } const kCases[] = {
      {5, MOV_STATUS_IDLE, MOVCTRL_CARRY},           {5, MOV_STATUS_DEC_STOPC, MOVCTRL_CARRY},
      {5, MOV_STATUS_GET_FIRST_FRAMEC, MOVCTRL_CARRY}, {5, MOV_STATUS_DEC_CODEC_RELEASE, MOVCTRL_WAIT},
      {5, MOV_STATUS_DEC_SELFEND, MOVCTRL_WAIT},     {5, MOV_STATUS_DEC_STARTC, MOVCTRL_DISCARD_ERR},
      {6, MOV_STATUS_DEC_STARTC, MOVCTRL_CARRY},     {6, MOV_STATUS_FF_STARTC, MOVCTRL_CARRY},
      {6, MOV_STATUS_REW_START, MOVCTRL_CARRY},      {6, MOV_STATUS_DEC_START, MOVCTRL_WAIT},
      {6, MOV_STATUS_DEC_PAUSE, MOVCTRL_WAIT},       {6, MOV_STATUS_DEC_SELFEND, MOVCTRL_SPECIAL},
      {6, MOV_STATUS_DEC_STOPC, MOVCTRL_DISCARD_ERR}, {7, MOV_STATUS_DEC_RESUMEC, MOVCTRL_CARRY},
      {7, MOV_STATUS_FF_STARTC, MOVCTRL_SPECIAL},    {7, MOV_STATUS_FF_START, MOVCTRL_WAIT},
      {7, MOV_STATUS_DEC_PAUSEC, MOVCTRL_DISCARD_ERR}, {8, MOV_STATUS_DEC_PAUSEC, MOVCTRL_CARRY},
      {8, MOV_STATUS_DEC_PAUSE, MOVCTRL_WAIT},       {8, MOV_STATUS_DEC_STARTC, MOVCTRL_DISCARD_ERR},
      {9, MOV_STATUS_FF_RESUMEC, MOVCTRL_CARRY},     {10, MOV_STATUS_DEC_RESUME, MOVCTRL_WAIT},
      {10, MOV_STATUS_DEC_PAUSEC, MOVCTRL_DISCARD_ERR}, {11, MOV_STATUS_DEC_STOPC, MOVCTRL_CARRY},
      {11, MOV_STATUS_GET_FILE_INFO, MOVCTRL_WAIT},  {12, MOV_STATUS_DEC_ERREND, MOVCTRL_DISCARD_ERR},
      {12, MOV_STATUS_DEC_STARTC, MOVCTRL_DISCARD_SILENT}, {14, MOV_STATUS_FF_STARTC, MOVCTRL_CARRY},
      {14, MOV_STATUS_REW_START, MOVCTRL_WAIT},      {14, MOV_STATUS_FF_START, MOVCTRL_DISCARD_ERR},
      {15, MOV_STATUS_DEC_PAUSEC, MOVCTRL_CARRY},    {15, MOV_STATUS_FF_START, MOVCTRL_WAIT},
      {21, MOV_STATUS_IDLE, MOVCTRL_CARRY},          {21, MOV_STATUS_DEC_START, MOVCTRL_CARRY},
      {21, MOV_STATUS_FF_RESUME, MOVCTRL_WAIT},      {21, MOV_STATUS_DEC_CODEC_RELEASE, MOVCTRL_SPECIAL},
      {21, MOV_STATUS_DEC_SELFEND, MOVCTRL_DISCARD_SILENT}, {22, MOV_STATUS_DEC_ERREND, MOVCTRL_CARRY},
      {13, MOV_STATUS_IDLE, MOVCTRL_DISCARD_SILENT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.command) + " in " + std::to_string(c.status));
    EXPECT_STREQ(Name(MovCtrlOutcome(c.command, c.status)), Name(c.outcome));
  }
}

TEST(MovieControl, EngineResultsBecomeThePlayersCodes) {
  const std::pair<UINT8, e_VEI_ErrCode> kCases[] = {
      {4, VEI_ERR_UNKNOWNFORMAT}, {13, VEI_ERR_CMD_DISCARD}, {1, VEI_ERR_FILE_READERR},
      {3, VEI_ERR_UNKNOWNERR},    {10, VEI_ERR_UNKNOWNERR},  {2, VEI_ERR_UNKNOWNERR}};
  for (const auto& [engine, player] : kCases) EXPECT_EQ(VUI_ErrCodeOf(engine), player) << int{engine};
}

TEST(MovieControl, StepIntervalsFollowTheTimeMovedWithAFloor) {
  struct Case {
    UINT32 default_ticks;
    INT32 gap_ms;
    UINT32 ticks;
  } const kCases[] = {{250, 400, 100}, {250, 1000, 250}, {250, 1500, 250}, {250, 0, 250},
                      {250, -300, 250}, {250, 999, 249}, {10, 100, 5},     {0, 0, 5}};
  for (const Case& c : kCases) {
    EXPECT_EQ(MovFastMoveInterval(c.default_ticks, c.gap_ms), c.ticks) << c.default_ticks << " " << c.gap_ms;
  }
}

TEST(MovieControl, BigEndianReaders) {
  const UINT8 bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(readFromBuffer(bytes, 2), 0x1234);
  EXPECT_EQ(readFromBuffer(nullptr, 2), 0);
  EXPECT_EQ(static_cast<UINT32>(readFromBuffer(bytes, 5)), 0x3456789Au) << "only the last four count";
  EXPECT_EQ(CHARtoLONG(bytes + 1), 0x3456789Au);
}

class MovieEngineTest : public MovieBoard {};

TEST_F(MovieEngineTest, PerPlayResetGivesFreshRecords) {
  RunEngine([] {
    std::memset(&MovCtrl, 0x5A, sizeof MovCtrl);
    std::memset(&MovSts, 0x5A, sizeof MovSts);
    Mov.vfid = Mov.afid = Mov.tfid = 7;
    Mov.lastCommand[0] = 5;
    writeIndexA = readIndex = 9;
    TheSuperPage.streamMode = 3;
    initglobalvalue();
    EXPECT_EQ(MovCtrl.vidDecoder, VDEC_INIT);
    EXPECT_EQ(MovCtrl.audDecoder, VDEC_INIT);
    for (UINT8 s : {MovSts.localplayTask, MovSts.videomgrTask, MovSts.audiomgrTask, MovSts.textmgrTask}) {
      EXPECT_EQ(s, MOVIE_TASK_END);
    }
    EXPECT_EQ(Mov.vfid, -1);
    EXPECT_EQ(Mov.afid, -1);
    EXPECT_EQ(Mov.tfid, -1);
    EXPECT_EQ(Mov.lastCommand[0], 255u);
    EXPECT_EQ(Mov.lastCommand[1], 255u);
    EXPECT_EQ(writeIndexA, 0u);
    EXPECT_EQ(readIndex, 0u);
    EXPECT_EQ(realIndex, 1u);
    EXPECT_EQ(TheSuperPage.streamMode, 0);
    EXPECT_EQ(MovCtrl.pmpPower, 0);
    EXPECT_EQ(MovSts.IframePlay_sts, IFRAMEPLAY_INIT);
    EXPECT_EQ(MovCtrl.getVFrameOffset, 1);
  });
}

TEST_F(MovieEngineTest, AWaitingCommandIsRetriedThenEndsThePlayWithTheQueueReset) {
  struct Case {
    UINT8 command;
    e_MOVStatusFlag status;
    UNSIGNED step;
  } const kCases[] = {{8, MOV_STATUS_DEC_PAUSE, 200}, {15, MOV_STATUS_FF_START, 100}};
  RunEngine([this, &kCases] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(int{c.command});
      recorder.log.clear();
      MovCtrl.seekable = 1;
      MovPlayerStatus(c.status, nullptr);
      const UNSIGNED t0 = NU_Retrieve_Clock();
      Command(c.command);
      Command(6);  // behind it: dropped with the rest of the queue at the error end
      ASSERT_TRUE(WaitFor([this] { return recorder.Acks().size() >= 2; }, 20000));
      const UNSIGNED took = NU_Retrieve_Clock() - t0;
      EXPECT_GE(took, 49 * c.step);
      EXPECT_LT(took, 49 * c.step + 200);
      NU_Sleep(500);
      EXPECT_EQ(recorder.Acks(), (std::vector<std::string>{"error 5", "done"}));
      EXPECT_EQ(Status(), MOV_STATUS_DEC_STOPC);
    }
  });
}

TEST_F(MovieEngineTest, PauseWithNothingPlayingIsDiscarded) {
  RunEngine([this] {
    Command(7);
    NU_Sleep(20);
    EXPECT_EQ(recorder.Acks(), std::vector<std::string>{"error 6"});
    EXPECT_EQ(Status(), MOV_STATUS_IDLE);
    EXPECT_EQ(Mov.lastCommand[0], 255u);
  });
}

TEST_F(MovieEngineTest, AStopDuringASelfEndRunsNoSecondRelease) {
  RunEngine([this] {
    MovPlayerStatus(MOV_STATUS_DEC_SELFEND, nullptr);
    Command(6);
    NU_Sleep(300);
    EXPECT_EQ(MovSts.stopKeyPress, 1);
    EXPECT_EQ(Mov.lastCommand[1], 6u);
    EXPECT_EQ(Status(), MOV_STATUS_DEC_SELFEND);
    EXPECT_TRUE(recorder.Acks().empty());
  });
}

TEST_F(MovieEngineTest, FastMovesOnAFileThatCannotSeekAreAcknowledgedAtOnce) {
  RunEngine([this] {
    MovCtrl.pmpPower = 1;
    MovCtrl.seekable = 0;
    MovPlayerStatus(MOV_STATUS_DEC_STARTC, nullptr);
    Command(10);
    NU_Sleep(10);
    Command(15);
    NU_Sleep(10);
    EXPECT_EQ(recorder.Acks(), (std::vector<std::string>{"ff", "ffresume"}));
    EXPECT_EQ(Status(), MOV_STATUS_DEC_STARTC) << "nothing moved";
    EXPECT_EQ(Mov.lastCommand[1], 15u);
  });
}

TEST_F(MovieEngineTest, AFastForwardResumeAtTheLastKeyFrameEndsThePlay) {
  RunEngine([this] {
    MovCtrl.pmpPower = 1;
    MovCtrl.seekable = 1;
    MovSts.IframePlay_sts = IFRAMEPLAY_LAST;
    MovPlayerStatus(MOV_STATUS_FF_STARTC, nullptr);
    Command(15);
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().size() >= 2; }, 2000));
    EXPECT_EQ(recorder.Acks(), (std::vector<std::string>{"error 6", "done"}));
    EXPECT_EQ(Status(), MOV_STATUS_DEC_STOPC);
  });
}

TEST_F(MovieEngineTest, TheReleaseGivesUpOnStreamTasksThatNeverAnswer) {
  RunEngine([this] {
    TheSuperPage.streamMode = STREAM_VIDEO | STREAM_AUDIO;
    MovSts.videomgrTask = MovSts.audiomgrTask = MOVIE_TASK_CREATE;
    MovPlayerStatus(MOV_STATUS_DEC_STARTC, nullptr);
    const UNSIGNED t0 = NU_Retrieve_Clock();
    Command(6);
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 5000));
    const UNSIGNED took = NU_Retrieve_Clock() - t0;
    EXPECT_GE(took, 51u * 30);
    EXPECT_LT(took, 51u * 30 + 100);
    EXPECT_EQ(recorder.Acks(), std::vector<std::string>{"done"});
    EXPECT_EQ(MovSts.videomgrTask, MOVIE_TASK_END);
    EXPECT_EQ(MovSts.audiomgrTask, MOVIE_TASK_END);
  });
}

TEST_F(MovieEngineTest, CompletionsTakenTogetherAreHandledPauseFirst) {
  RunEngine([this] {
    NU_Set_Events(MovTaskEvents(T_MOVEVHandler), EV_MOVCTRL_DEC_RESUMEC | EV_MOVCTRL_DEC_PAUSEC, NU_OR);
    NU_Sleep(5);
    EXPECT_EQ(recorder.Acks(), (std::vector<std::string>{"pause", "resume"}));
    EXPECT_EQ(Status(), MOV_STATUS_DEC_RESUMEC);
  });
}

TEST_F(MovieEngineTest, ALateCodecStopIsIgnored) {
  RunEngine([this] {
    MovPlayerStatus(MOV_STATUS_DEC_STOPC, nullptr);
    MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_CODEC_STOPC);
    NU_Sleep(5);
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(Status(), MOV_STATUS_DEC_STOPC);
  });
}

TEST_F(MovieEngineTest, AudioOnlyFastMovesStepFiveSecondsTo) {
  struct Case {
    UINT8 direction, decoder, command;
    INT32 from;
    std::vector<std::string> times;
    UINT8 end;
  } const kCases[] = {
      {FASTMOVE_FF, VDEC_FF, 10, 0, {"time 5000", "time 10000", "time 15000", "time 16000"}, IFRAMEPLAY_LAST},
      {FASTMOVE_REW, VDEC_FR, 9, 12000, {"time 7000", "time 2000", "time 0"}, IFRAMEPLAY_FIRST},
  };
  RunEngine([this, &kCases] {
    for (const auto& c : kCases) {
      SCOPED_TRACE(int{c.direction});
      recorder.log.clear();
      TheSuperPage.streamMode = STREAM_AUDIO;
      MovSts.activeAudioStream = 1;
      MovCtrl.audDecoder = c.decoder;  // already stepping: no message for the audio task
      Mov.lastCommand[0] = c.command;
      Mov.play_totaltime = 17000;
      Mov.audioRestartTime = c.from;
      MovSts.fastMoveDirection = c.direction;
      const UNSIGNED t0 = NU_Retrieve_Clock();
      MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_FASTMOVE_TIMER);
      ASSERT_TRUE(WaitFor([&] { return recorder.log.size() >= c.times.size(); }, 3000));
      const UNSIGNED took = NU_Retrieve_Clock() - t0;
      EXPECT_EQ(recorder.log, c.times);
      EXPECT_GE(took, (c.times.size() - 1) * 320);  // 20 ticks after each report, then 300
      EXPECT_EQ(MovSts.IframePlay_sts, c.end);
      EXPECT_EQ(MovSts.fastMoveDirection, FASTMOVE_NONE);
      NU_Sleep(1000);
      EXPECT_EQ(recorder.log.size(), c.times.size()) << "the timer stays off";
    }
  });
}

TEST_F(MovieEngineTest, StreamMessagesWakeOnlyTheirReader) {
  RunEngine([] {
    CreateQueue(Q_VCLIPTASK);
    send_msgQ(Q_VCLIPTASK, Sys_Text_Quit, 1, 2);
    UNSIGNED m[4] = {}, size = 0;
    ASSERT_EQ(NU_Receive_From_Queue(&GetQueueInfoPtr(Q_VCLIPTASK)->queue, m, 4, &size, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(std::vector<UNSIGNED>(m, m + 4), (std::vector<UNSIGNED>{0x9A, Sys_Text_Quit, 1, 2}));

    // The text task drains its queue; a message without the mark is dropped, not obeyed.
    CreateQueue(Q_SYS2TXT);
    ASSERT_NE(CreateTask(T_TXT, 1), nullptr);
    NU_Sleep(2);
    UNSIGNED unmarked[4] = {0x55, Sys_Text_Quit, 0, 0};
    NU_Send_To_Queue(&GetQueueInfoPtr(Q_SYS2TXT)->queue, unmarked, 4, NU_NO_SUSPEND);
    NU_Set_Events(MovTaskEvents(T_TXT), EV_STREAM_MESSAGE, NU_OR);
    for (int i = 0; i < 40; ++i) send_msgQ(Q_SYS2TXT, Sys_Text_Pause, 0, 0);  // more than the queue holds
    NU_Sleep(5);
    EXPECT_EQ(MovSts.textmgrTask, MOVIE_TASK_RUN);
    send_msgQ(Q_SYS2TXT, Sys_Text_Quit, 0, 0);
    NU_Sleep(5);
    EXPECT_EQ(MovSts.textmgrTask, MOVIE_TASK_END);
  });
}

TEST_F(MovieEngineTest, AForcedCreateNeverLeavesTwoLocalPlayTasks) {
  Card(4096, "-F 12");
  RunEngine([] {
    auto count = [] {
      NU_TASK* tasks[64];
      const UNSIGNED n = NU_Task_Pointers(tasks, 64);
      return std::count_if(tasks, tasks + n, [](NU_TASK* t) { return std::strncmp(t->tc_name, "T_LOCALP", 8) == 0; });
    };
    // The control task stands in for the play's set-up: the task finds no file and ends.
    MovCtrl.pmpPower = 1;
    Mov.bLocalFile = TRUE;
    std::memcpy(Mov.FName, u"/b/none.mp4", sizeof u"/b/none.mp4");
    forceTaskCreate(T_LOCALPLAY);
    forceTaskCreate(T_LOCALPLAY);
    EXPECT_LE(count(), 1);
    NU_Sleep(2000);
    EXPECT_EQ(count(), 0) << "the error end's release deleted it";
  });
}

TEST_F(MovieEngineTest, PowerModesAreHeldOneAtATime) {
  RunEngine([] {
    EXPECT_EQ(MOVChangePower(POWER_MPEG4_DSP_MORE), 0) << "nothing held: nothing changes";
    EXPECT_EQ(MovPowerMode, POWER_Idle);
    EXPECT_EQ(MOVCreatePower(POWER_MPEG4Dec), 1);
    EXPECT_EQ(MOVCreatePower(POWER_MPEG4_ARM_MORE), 0);
    EXPECT_EQ(MovPowerMode, POWER_MPEG4Dec) << "the old mode is kept";
    EXPECT_EQ(MOVChangePower(POWER_MPEG4Dec), 0);
    EXPECT_EQ(MOVChangePower(POWER_MPEG4_DSP_MORE), 1);
    EXPECT_EQ(MovPowerMode, POWER_MPEG4_DSP_MORE);
    EXPECT_EQ(MOVReleasePower(), 1);
    EXPECT_EQ(MOVReleasePower(), 0);
  });
}

TEST_F(MovieEngineTest, FileInformationIsRefusedWhileAPlayCannotBeStopped) {
  RunEngine([] {
    MovPlayerStatus(MOV_STATUS_DEC_STARTC, nullptr);
    NU_Suspend_Task(GetSysInfoPtr(T_MOVCTRL)->pTask);  // the self end is never carried out
    std::memcpy(Mov.FName, u"/b/playing.mp4", sizeof u"/b/playing.mp4");
    Mov.vfid = 3;
    VEI_File_INFO info{};
    const UNSIGNED t0 = NU_Retrieve_Clock();
    EXPECT_EQ(VEI_GetFileInfo(reinterpret_cast<const UNICHAR*>(u"/b/other.mp4"), 0, TRUE, GENERAL, &info),
              VEI_ERR_UNKNOWNERR);
    EXPECT_GE(NU_Retrieve_Clock() - t0, 20000u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(Mov.FName)), u"/b/playing.mp4");
    EXPECT_EQ(Mov.vfid, 3) << "the play's records are untouched";
  });
}

TEST_F(MovieEngineTest, PauseAndFastMovesQueueTheirCommandUnlessTheClipHasEnded) {
  RunInterface([] {
    struct Case {
      const char* call;
      e_VEI_ErrCode (*run)();
      e_MOVStatusFlag status;
      e_VEI_ErrCode result;
      int queued;  // the command byte, or -1 for nothing
    } const kCases[] = {
        {"pause", [] { return VEI_playPause(); }, MOV_STATUS_DEC_STARTC, VEI_ERR_OK, MOVCTRL_DEC_PAUSE},
        {"pause", [] { return VEI_playPause(); }, MOV_STATUS_IDLE, VEI_ERR_OK, MOVCTRL_DEC_PAUSE},
        {"pause", [] { return VEI_playPause(); }, MOV_STATUS_DEC_STOPC, VEI_ERR_UNKNOWNERR, -1},
        {"ff 1", [] { return VEI_playFF(1); }, MOV_STATUS_DEC_RESUMEC, VEI_ERR_OK, MOVCTRL_FF_START},
        {"ff 0", [] { return VEI_playFF(0); }, MOV_STATUS_FF_STARTC, VEI_ERR_OK, MOVCTRL_FF_RESUME},
        {"ff 1", [] { return VEI_playFF(1); }, MOV_STATUS_DEC_STOPC, VEI_ERR_UNKNOWNERR, -1},
        {"ff 2", [] { return VEI_playFF(2); }, MOV_STATUS_DEC_STARTC, VEI_ERR_CMD_DISCARD, -1},
        {"rew 1", [] { return VEI_playREW(1); }, MOV_STATUS_DEC_PAUSEC, VEI_ERR_OK, MOVCTRL_REW_START},
        {"rew 0", [] { return VEI_playREW(0); }, MOV_STATUS_REW_STARTC, VEI_ERR_OK, MOVCTRL_REW_RESUME},
        {"rew 0", [] { return VEI_playREW(0); }, MOV_STATUS_DEC_STOPC, VEI_ERR_UNKNOWNERR, -1},
        {"rew -1", [] { return VEI_playREW(-1); }, MOV_STATUS_DEC_STARTC, VEI_ERR_CMD_DISCARD, -1},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.call) + " in " + std::to_string(c.status));
      MovPlayerStatus(c.status, nullptr);
      EXPECT_EQ(c.run(), c.result);
      UNSIGNED word = 0, size = 0;
      const STATUS got = NU_Receive_From_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, &word, 1, &size, NU_NO_SUSPEND);
      if (c.queued < 0) {
        EXPECT_NE(got, NU_SUCCESS) << "queued " << (word & 0xFF);
      } else {
        ASSERT_EQ(got, NU_SUCCESS);
        EXPECT_EQ(word & 0xFFFFFF, static_cast<UNSIGNED>(c.queued)) << "one command byte and two zero bytes";
      }
      EXPECT_EQ(Status(), c.status) << "the call itself leaves the status alone";
    }
    for (BOOL seekable : {FALSE, TRUE}) {
      MovCtrl.seekable = seekable;
      EXPECT_EQ(VEI_GetSeekableState(), seekable);
    }
  });
}

TEST_F(MovieEngineTest, TheInterfaceChecksItsArgumentsBeforeAnythingIsQueued) {
  RunEngine([this] {
    Recorder other;
    EXPECT_EQ(VEI_playStart(nullptr, 0, TRUE, GENERAL, 0, &other), VEI_ERR_FILE_READERR);
    EXPECT_EQ(VEI_Listener(), &other) << "registered before the path was looked at";
    const UNICHAR* local = reinterpret_cast<const UNICHAR*>(u"/b/a.mp4");
    EXPECT_EQ(VEI_playStart(local, 100, TRUE, GENERAL, 0, &recorder), VEI_ERR_FILE_READERR);
    EXPECT_EQ(VEI_playStart(local, 0, FALSE, GENERAL, 0, &recorder), VEI_ERR_FILE_READERR);
    EXPECT_EQ(VEI_ChangeScreenMode(VEI_SCREEN_FULL), VEI_ERR_OK);
    EXPECT_EQ(VEI_ChangeScreenMode(4), VEI_ERR_CMD_DISCARD);
    EXPECT_EQ(TheKey.GetDWORD("MovScreenMode"), static_cast<UINT32>(VEI_SCREEN_FULL));
    UINT8 picture[4] = {1, 2, 3, 4};
    EXPECT_EQ(VEI_getCurrentFrame(2, 1, picture), VEI_ERR_OK);
    EXPECT_EQ(picture[0], 1);
    EXPECT_EQ(VEI_setMUIInterface(nullptr), VEI_ERR_CMD_DISCARD);
    EXPECT_EQ(VEI_Listener(), &recorder) << "kept unless the shell started the play";
    serial_start = TRUE;
    VEI_setMUIInterface(nullptr);
    EXPECT_EQ(VEI_Listener(), nullptr);
    NU_Sleep(300);
    EXPECT_EQ(Status(), MOV_STATUS_IDLE) << "nothing was queued";
    EXPECT_TRUE(recorder.log.empty());
  });
}

}  // namespace
