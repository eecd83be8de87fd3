// The board the movie engine's tests run on: the kernel with the paged window (task stacks),
// the platform tables, the key store, the power modes and the media buffer plan as start-up
// lays them out, the DSP locks, and the engine's control and event tasks started from the task
// table (or only the control queue, to read back what the interface queued). A card image made
// by mkfs.fat and filled by mtools can be mounted on /b/. The engine's reports go to a listener
// that records them.

#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BRISVEL/camera/Cam_Interface.h"
#include "platform/dm340/resizer.h"
#include "tests/VOZarod/engine_services.h"
#include "BRISVEL/camera/CamVClip.h"
#include "VOZarod/src/vei.h"
#include "VOZarod/DspAlgs/hdi.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/ig_frameaudio.h"
#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/rx_buffers.h"
#include "api_fixture.h"
#include "base/key.h"
#include "VOZarod/src/media_buffers.h"
#include "base/state.h"
#include "base/system_label.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/power/power_manager.h"
#include "platform/dm340/hpi.h"
#include "platform/dsp/dsp.h"
#include "tests/base/board_fixture.h"
#include "tests/support/history.h"
#include "tests/support/temp_dir.h"

extern bool gMovDspLocked;

namespace movie_test {

// The camera's observer, deaf to every report; a test overrides the reports it looks at.
class QuietCameraObserver : public MCameraObserver {
 public:
  void PowerOnComplete(UINT8) override {}
  void PowerOffComplete(UINT8) override {}
  void PreviewReady(UINT8) override {}
  void CaptureComplete(UINT8) override {}
  void CameraErrorReport(UINT8) override {}
  void RecordingStart(UINT8) override {}
  void RecordingComplete(UINT8) override {}
  void RecordingTime(UINT32) override {}
  void RecordingIconTimer() override {}
};

// What the engine reported, in order: "start", "done", "pause", "resume", "ff", "ffresume",
// "first", "error N", "time N", "s2v".
class Recorder : public MUInterface {
 public:
  void MUI_DisplayS2V() override { log.push_back("s2v"); }
  void MUI_SendCurrentTime(UINT32 t) override { log.push_back("time " + std::to_string(t)); }
  void MUI_SendPlayStart() override { log.push_back("start"); }
  void MUI_SendDecodeDone() override { log.push_back("done"); }
  void MUI_SendPauseAck() override { log.push_back("pause"); }
  void MUI_SendResumeAck() override { log.push_back("resume"); }
  void MUI_SendFastMoveAck() override { log.push_back("ff"); }
  void MUI_SendFastResumeAck() override { log.push_back("ffresume"); }
  void MUI_SetError(UINT8 code) override { log.push_back("error " + std::to_string(code)); }
  void MUI_SendFirstFrameAck() override { log.push_back("first"); }
  // The reports without the play-time ones.
  std::vector<std::string> Acks() const {
    std::vector<std::string> out;
    for (const std::string& s : log) {
      if (s.rfind("time ", 0) != 0) out.push_back(s);
    }
    return out;
  }
  std::vector<std::string> log;
};

inline e_MOVStatusFlag Status() {
  e_MOVStatusFlag s = MOV_STATUS_NULL;
  MovPlayerStatus(MOV_STATUS_NULL, &s);
  return s;
}

// Sends a one-word command to the control task, as the interface does.
inline void Command(UINT8 code) {
  UINT8 buf[4] = {code, 0, 0, 0};
  ASSERT_EQ(VEI_sendCmdToViP(buf, 3), NU_SUCCESS);
}

// Waits (in simulated time) until `done` holds or `ticks` pass; whether it came.
inline bool WaitFor(const std::function<bool()>& done, UNSIGNED ticks) {
  for (UNSIGNED t = 0; t < ticks; t += 10) {
    if (done()) return true;
    NU_Sleep(10);
  }
  return done();
}

// In place of the decode tasks where a test reads the receive buffers itself: each takes its
// queue's messages and keeps its decoder state, decoding nothing; the stream that leads (video,
// else audio) answers start, pause and resume and ends the play when the clip's time has passed.
inline void QuietStreamTask(bool video) {
  const UINT32 queue = video ? Q_SYS2VID : Q_SYS2AUD;
  const UINT32 task = video ? T_VID : T_AUD;
  UINT8& decoder = video ? MovCtrl.vidDecoder : MovCtrl.audDecoder;
  UINT8& active = video ? MovSts.activeVideoStream : MovSts.activeAudioStream;
  UINT8& state = video ? MovSts.videomgrTask : MovSts.audiomgrTask;
  constexpr UNSIGNED kStep = 100;
  bool ended = false;
  for (;;) {
    const bool leads = video || (TheSuperPage.streamMode & STREAM_VIDEO) == 0;
    UNSIGNED got = 0;
    NU_Retrieve_Events(MovTaskEvents(task), EV_STREAM_MESSAGE, NU_OR_CONSUME, &got, kStep);
    if (decoder == VDEC_PLAY && leads) {
      Mov.play_laptime += kStep;
      if (Mov.play_laptime >= Mov.play_totaltime && !ended) {
        ended = true;
        MovCtrlSelfEndReq();
      }
    }
    UNSIGNED m[4], size = 0;
    while (NU_Receive_From_Queue(&GetQueueInfoPtr(queue)->queue, m, 4, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      if (size != 4 || m[0] != Sys_Message_Available) continue;
      const UINT32 c = m[1];
      if (c == (video ? Sys_Video_Start : Sys_Audio_Start)) {
        decoder = VDEC_PLAY;
        active = 1;
        state = MOVIE_TASK_RUN;
        if (leads) MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_STARTC);
      } else if (c == (video ? Sys_Video_Pause : Sys_Audio_Pause)) {
        decoder = VDEC_PAUSE;
        if (leads) MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_PAUSEC);
      } else if (c == (video ? Sys_Video_Restart : Sys_Audio_Restart)) {
        decoder = VDEC_PLAY;
        if (leads) MOVSendEvent2Ctrl(nullptr, 0, EV_MOVCTRL_DEC_RESUMEC);
      } else if (c == (video ? Sys_Video_Stop : Sys_Audio_Stop) || c == (video ? Sys_Video_Quit : Sys_Audio_Quit)) {
        decoder = VDEC_STOP;
        active = 0;
        state = MOVIE_TASK_END;
        for (;;) NU_Suspend_Task(NU_Current_Task_Pointer());
      }
    }
  }
}
inline VOID QuietVideoTask(UNSIGNED, VOID*) { QuietStreamTask(true); }
inline VOID QuietAudioTask(UNSIGNED, VOID*) { QuietStreamTask(false); }

class MovieBoard : public boot_test::BoardTest {
 protected:
  // The DSP stand-in behind the host port decodes the plays' pictures and plays their sound.
  void SetUp() override {
    BoardTest::SetUp();
    hpi_ = std::make_unique<dm340::Hpi>(Chip().intc);
    hpi_->attach();
    dsp_ = std::make_unique<dsp::Dsp>(sim::events(), *hpi_);
  }
  void TearDown() override {
    dsp_.reset();
    if (hpi_) hpi_->detach();
    hpi_.reset();
    BoardTest::TearDown();
  }

  // A card of `sectors` sectors made by mkfs.fat with `options`, filled by mtools commands
  // ("mcopy host ::name"), run with the image as the drive "::".
  void Card(uint32_t sectors, const std::string& options, const std::vector<std::string>& script = {}) {
    card_path_ = tmp_ / "card.img";
    qnv5test::make_image(card_path_, uint64_t{sectors} * 512);
    qnv5test::run("mkfs.fat " + options + " '" + card_path_ + "' >/dev/null");
    for (const std::string& line : script) {
      const size_t space = line.find(' ');
      qnv5test::run("MTOOLS_SKIP_CHECK=1 " + line.substr(0, space) + " -i '" + card_path_ + "'" + line.substr(space));
    }
    card_ = std::make_unique<qnv5test::ImageDevice>(card_path_, u"/dev/sd", sectors);
    card_made_ = true;
  }
  void Mount() {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
  }
  std::string HostFile(const std::string& name, const std::string& bytes) { return tmp_.WriteFile(name, bytes); }
  // An ffmpeg clip in the scratch folder; returns its host path.
  std::string Clip(const std::string& name, const std::string& args) {
    const std::string p = tmp_ / name;
    qnv5test::run("ffmpeg -nostdin -loglevel error -y " + args + " '" + p + "'");
    return p;
  }

  // Runs `body` as a task above the engine's, with the control and event tasks started and,
  // when a card was made, the card mounted on /b/.
  void RunEngine(std::function<void()> body, sim::Nanos limit = 600 * sim::kSecond) {
    RunBoardTask(
        [this] {
          OpenDebugPort();
          TheGCEngine.Create();
          testsupport::PagedMemoryUp();
          ThePlatform.Create();
          if (quiet_streams_) {
            GetSysInfoPtr(T_VID)->task_entry = QuietVideoTask;
            GetSysInfoPtr(T_AUD)->task_entry = QuietAudioTask;
          }
          TheSystemLabel.Init();  // a task's deletion checks its labels
          TheKey.Create();
          TheKey.Clear();
          dsp_test::EngineServicesUp();
          gIG_codecInfo = IG_CodecInfo{};
          g_CodecType = CODEC_NONE;
          gDspHisrInfo = tHISRInfo{};
          gDebugMask |= KMPEG;
          ResetEngine();
        },
        [this, body] {
          HDI_init();
          HDI_initFlags();
          if (card_made_) {
            ASSERT_EQ(qnv5_init(), 0);
            ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
            ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
            Mount();
          }
          if (engine_tasks_) {
            MOVCTRL_InstallClipRecorder(CamFunc::ClipRecorder());  // as start-up wires it
            ASSERT_NE(ThePlatform.CreateTask(T_MOVCTRL, 1), nullptr);
            ASSERT_NE(ThePlatform.CreateTask(T_MOVEVHandler, 1), nullptr);
            ASSERT_NE(ThePlatform.CreateTask(T_MOVDISP, 1), nullptr);
            NU_Sleep(5);
          } else {
            ASSERT_NE(CreateQueue(Q_MOVCTRL)->stack_address, nullptr);
          }
          VEI_setMUIInterface(&recorder);
          body();
          if (card_made_) {
            qnv5_umount(u"/b/");
            qnv5_terminate();
          }
        },
        10, limit);
  }

  // The interface's commands without the tasks that take them: "Q_MOVCTRL" alone, so a test
  // reads back what was queued.
  void RunInterface(std::function<void()> body) {
    engine_tasks_ = false;
    RunEngine(std::move(body));
  }

  // The engine's records as at power-on.
  static void ResetEngine() {
    Mov = {};
    MovCtrl = {};
    MovSts = {};
    initglobalvalue();
    MovPlayerStatus(MOV_STATUS_IDLE, nullptr);
    g_cp.audioCodec = 5;
    g_cp.vidCodec = 5;
    gMovDspLocked = false;
    MovPowerMode = POWER_Idle;
    // The DSP is new, and so is its interrupt routine's kernel.
    gIG_codecInfo = {};
    gDspHisrInfo = {};
    g_CodecType = CODEC_NONE;
    gFAI = {};
    serial_start = FALSE;
  }

  // A local file's play as the interface starts it.
  void Play(const std::u16string& path) {
    ASSERT_EQ(VEI_playStart(reinterpret_cast<const UNICHAR*>(path.c_str()), 0, TRUE, GENERAL, 0, &recorder),
              VEI_ERR_OK);
  }

  Recorder recorder;
  bool card_made_ = false;
  bool engine_tasks_ = true;
  bool quiet_streams_ = false;  // the receive buffers are the test's to read
  testsupport::TempDir tmp_;
  qnv5test::ImageDevice flash_{qnv5test::codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1};
  std::string card_path_;
  std::unique_ptr<qnv5test::ImageDevice> card_;
  std::unique_ptr<dm340::Hpi> hpi_;
  std::unique_ptr<dsp::Dsp> dsp_;
};

}  // namespace movie_test

namespace movie_test {
// Whether any line of the message history holds `text`.
inline bool Logged(const std::string& text) {
  for (const std::string& line : testsupport::HistoryTexts()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}
// The movie board with the chip's resizer on the bus, which scales the thumbnails.
class ThumbnailBoard : public MovieBoard {
 protected:
  void SetUp() override {
    MovieBoard::SetUp();
    resizer_.attach();
  }
  void TearDown() override {
    resizer_.detach();
    MovieBoard::TearDown();
  }
  dm340::Resizer resizer_{sim::events()};
};

// The first `size` bytes of a host file; empty when it holds fewer.
inline std::vector<UINT8> ReadExactly(const std::string& path, size_t size) {
  std::vector<UINT8> bytes(size);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return {};
  const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (n != bytes.size()) return {};
  return bytes;
}

}  // namespace movie_test
