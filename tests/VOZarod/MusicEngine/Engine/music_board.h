// What the music engine's playback tests share: a recording listener, the board's set-up for
// the engine and its two tasks, and the comparison of played sound with a reference decode.
#pragma once

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/MusicEngine/MPEFrameBufferingMgr.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/MMCodecMgr/MMCodecManager.h"
#include "base/base/gc_engine.h"
#include "VOZarod/src/media_buffers.h"
#include "base/base/platform.h"
#include "base/base/state.h"
#include "drivers/power/power_manager.h"
#include "support/paged_memory.h"
#include "tests/VOZarod/dsp_board.h"
#include "tests/VOZarod/engine_services.h"
#include "tests/support/music_engine_stop.h"
#include "tests/support/temp_dir.h"

namespace music_test {

class Recorder : public MUInterface {
 public:
  void MUI_DisplayS2V() override {}
  void MUI_SendCurrentTime(UINT32 t) override { times.push_back(t), log.push_back("time"); }
  void MUI_SendPlayStart() override { log.push_back("start"); }
  void MUI_SendDecodeDone() override { log.push_back("done"); }
  void MUI_SendPauseAck() override { log.push_back("pause"); }
  void MUI_SendResumeAck() override { log.push_back("resume"); }
  void MUI_SendFastMoveAck() override { log.push_back("fast"); }
  void MUI_SendFastResumeAck() override { log.push_back("fast resume"); }
  void MUI_SetError(UINT8 code) override { log.push_back("error " + std::to_string(code)); }
  bool Saw(const std::string& what) const {
    for (const std::string& s : log) {
      if (s == what) return true;
    }
    return false;
  }
  std::vector<std::string> log;
  std::vector<UINT32> times;
};

inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void Shell(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }

inline bool WaitFor(const std::function<bool()>& done, UNSIGNED ticks) {
  for (UNSIGNED t = 0; t < ticks && !done(); t += 10) NU_Sleep(10);
  return done();
}

// SNR in dB of `out` against `ref` (interleaved stereo) from `ref_at` frames on, with `out`
// taken from the offset in 0..`search` frames that fits the first two seconds best, over the
// frames both hold but the last 300 ms of `ref`.
inline double AlignedSnr(const std::vector<int16_t>& ref, const std::vector<int16_t>& out, long search, long rate,
                  long ref_at = 0) {
  const long rn = static_cast<long>(ref.size() / 2) - rate * 3 / 10 - ref_at, on = static_cast<long>(out.size() / 2);
  const int16_t* r0 = ref.data() + 2 * ref_at;
  long best = 0;
  double best_err = -1;
  for (long d = 0; d <= search; ++d) {
    double e = 0;
    for (long i = 0; i < 2 * rate && i < rn && i + d < on; i += 5) {
      const double x = double(r0[2 * i]) - out[2 * (i + d)];
      e += x * x;
    }
    if (best_err < 0 || e < best_err) best_err = e, best = d;
  }
  double sig = 0, err = 0;
  for (long i = 0; i < rn && i + best < on; ++i) {
    for (int ch = 0; ch < 2; ++ch) {
      const double r = r0[2 * i + ch], o = out[2 * (i + best) + ch];
      sig += r * r;
      err += (r - o) * (r - o);
    }
  }
  return err == 0 ? 200 : 10 * std::log10(sig / err);
}

// The board's services the engine needs, fresh for each test (the first step of RunBoardTask,
// after the debug port).
inline void EngineBoardUp() {
  TheGCEngine.Create();
  testsupport::PagedMemoryUp();
  ThePlatform.Create();
  dsp_test::EngineServicesUp();
  gIG_codecInfo = {};
  gDspHisrInfo = {};
  g_CodecType = CODEC_NONE;
  NEW_DSP_MANAGER = FALSE;
  CMusicPlayerEngine::CurrentMPEngineState = MPE_STATE_IDLE;
  CMusicPlayerEngine::PowerModevalue = 0;
}

// The engine with its buffering and engine tasks, on the board's task.
inline void EngineTasksUp() {
  HDI_init();
  HDI_initFlags();
  InitMusicEngine();
  ASSERT_NE(ThePlatform.CreateTask(T_MPEBUFFER, 1), nullptr);
  ASSERT_NE(ThePlatform.CreateTask(T_MUSICENGINE, 1), nullptr);
  NU_Sleep(5);
}

// The board with the engine playing a file held in memory under `path`, the DSP's sound port
// tapped.
class PlayBoard : public dsp_test::DspBoard {
 protected:
  explicit PlayBoard(const t_char* path) : path_(path) {}

  // The port's sound, from the first frame that is not silent.
  std::vector<int16_t> Played() const {
    size_t i = 0;
    while (i < played_.size() && played_[i] == 0) ++i;
    return {played_.begin() + static_cast<std::ptrdiff_t>(i & ~size_t{1}), played_.end()};
  }

  // Runs `body` with the engine's two tasks started, the DSP port tapped and `bytes` in the
  // engine's file tool, described.
  void RunPlay(const std::vector<uint8_t>& bytes, std::function<void()> body) {
    bytes_ = bytes;
    dsp->audio_port().set_tap([this](const int16_t* s, size_t frames, unsigned rate) {
      played_.insert(played_.end(), s, s + 2 * frames);
      rate_ = rate;
    });
    RunBoardTask(
        [] {
          OpenDebugPort();
          EngineBoardUp();
        },
        [this, body] {
          EngineTasksUp();
          CMPEBFileTool::SetMemoryFile(bytes_.data(), static_cast<UINT32>(bytes_.size()));
          info_ = MEI_GetFileInfo(path_, 0, TRUE, GENERAL);
          body();
          CMPEBFileTool::SetMemoryFile(nullptr, 0);
        },
        10, 600 * sim::kSecond);
  }

  testsupport::TempDir tmp_;
  std::vector<uint8_t> bytes_;
  std::vector<int16_t> played_;
  unsigned rate_ = 0;
  MHINFO info_{};
  Recorder ui_;

 private:
  const t_char* path_;
};

}  // namespace music_test
