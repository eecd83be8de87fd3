// The music engine's state machine with a recording listener (every refused change reported
// once with code 20), the equaliser's words in the DSP's memory and the audio gain, and the
// play-state message {128, 1, state} at the modem side.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/MMCodecMgr/MMCodecManager.h"
#include "VOZarod/src/movie_engine.h"
#include "base/base/state.h"
#include "support/modem_link.h"
#include "tests/VOZarod/MusicEngine/Engine/music_board.h"
#include "tests/VOZarod/dsp_board.h"

namespace {

// The listener's reports, as text, the play times with their values.
class Recorder : public music_test::Recorder {
 public:
  void MUI_DisplayS2V() override { log.push_back("s2v"); }
  void MUI_SendCurrentTime(UINT32 t) override { log.push_back("time " + std::to_string(t)); }
};

class MusicEngineControlTest : public dsp_test::DspBoard {};

TEST_F(MusicEngineControlTest, TheStateMachineAcceptsOnlyItsTransitions) {
  RunDsp([&] {
    TheState.Init();
    Recorder ui;
    CMusicPlayerEngine* e = CMusicPlayerEngine::GetMPEngine();
    e->SetMusicUICallbackPointer(&ui);
    enum : UINT32 { I = MPE_STATE_IDLE, P = MPE_STATE_PLAYING, R = MPE_STATE_RESUME, Z = MPE_STATE_PAUSE,
                    F = MPE_STATE_FASTFORWARDING, W = MPE_STATE_FASTREWINDING, S = MPE_STATE_STOP };
    struct Case {
      UINT32 from, to;
      bool accepted;
    } const kCases[] = {
        {I, P, true},  {R, P, true},  {Z, P, false}, {S, P, false}, {P, R, false}, {Z, R, true},  {F, R, true},
        {W, R, true},  {Z, Z, true},  {P, Z, true},  {I, Z, false}, {P, F, true},  {Z, W, true},  {R, F, false},
        {P, S, true},  {F, S, true},  {I, S, false}, {S, S, false}, {S, I, true},  {P, I, true},  {S, F, false},
        {I, 0x80, false},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
      ui.log.clear();
      CMusicPlayerEngine::CurrentMPEngineState = c.from;
      EXPECT_EQ(e->SetMPEngineState(c.to), c.accepted ? TRUE : FALSE);
      EXPECT_EQ(MEI_GetEngineState(), c.accepted ? c.to : c.from);
      EXPECT_EQ(ui.log, c.accepted ? std::vector<std::string>{} : std::vector<std::string>{"error 20"});
      if (c.accepted) {
        EXPECT_EQ(CMusicPlayerEngine::PrevStateForFastMove, c.from);
      }
    }
    CMusicPlayerEngine::CurrentMPEngineState = I;
    e->ReleaseMusicUICallbackPointer();
  });
}

TEST_F(MusicEngineControlTest, PresetsGoToTheDspsEqualiserWords) {
  RunDsp([&] {
    auto words = [&](UINT16 from, int n) {
      std::vector<INT16> v;
      for (int i = 0; i < n; ++i) v.push_back(static_cast<INT16>(dsp->word(static_cast<UINT16>(from + i))));
      return v;
    };
    CMusicPlayerEngine::CurrentMPEngineState = MPE_STATE_PLAYING;
    MEI_SetEQ(EQ_JAZZ, nullptr);
    EXPECT_EQ(words(0x106, 5), (std::vector<INT16>{-12, -2, -4, -7, -8}));
    EXPECT_EQ(words(0x10B, 2), (std::vector<INT16>{1, 1}));
    // The DSP has not taken them yet: the band words stay, the rest follows the new preset.
    MEI_SetEQ(EQ_LIVE, nullptr);
    EXPECT_EQ(words(0x106, 5), (std::vector<INT16>{-12, -2, -4, -7, -8}));
    EXPECT_EQ(CMusicPlayerEngine::CurEQMode, EQ_LIVE);
    dsp->word(0x10B) = 0;  // taken
    MEI_SetEQ(EQ_LIVE, nullptr);
    EXPECT_EQ(words(0x106, 5), (std::vector<INT16>{-19, -8, 3, -5, -6}));
    // Paused, a preset waits for the resume; only the last one counts.
    dsp->word(0x10B) = 0;
    CMusicPlayerEngine::CurrentMPEngineState = MPE_STATE_PAUSE;
    MEI_SetEQ(EQ_ROCK, nullptr);
    MEI_SetEQ(EQ_DANCE, nullptr);
    EXPECT_EQ(words(0x106, 5), (std::vector<INT16>{-19, -8, 3, -5, -6}));
    EXPECT_EQ(words(0x10B, 1), (std::vector<INT16>{0}));
    EXPECT_EQ(CMusicPlayerEngine::CurEQMode, EQ_DANCE);
    EXPECT_TRUE(CMusicPlayerEngine::NeedEqSet);
    CMusicPlayerEngine::NeedEqSet = FALSE;
    CMusicPlayerEngine::CurrentMPEngineState = MPE_STATE_IDLE;
  });
}

TEST_F(MusicEngineControlTest, ThePlayStateReachesTheModemSide) {
  RunDsp([&] {
    testsupport::TheModemLink().Start();
    testsupport::TheModemLink().Clear();
    for (UINT8 state : {1, 2, 0}) EXPECT_EQ(SendMp3StateToCp(state), 0);
    const auto& sent = testsupport::TheModemLink().Sent();
    ASSERT_EQ(sent.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(sent[i].main, 128u);
      EXPECT_EQ(sent[i].sub, 1u);
      EXPECT_EQ(sent[i].payload, (std::vector<uint8_t>{static_cast<uint8_t>(i == 0 ? 1 : i == 1 ? 2 : 0)}));
    }
  });
}

// The codec manager's fill requests, as its interrupt routine takes them: the buffer filled
// follows its own count of successful fills, so a fill that fails is offered the same buffer
// again; the log keeps the last 100 requests; band energies are the low byte less 0xCC.
alignas(8) UINT8 gAudioBuffers[0x20000];
std::vector<std::pair<UINT8*, UINT8>> gFills;
std::vector<bool> gFillResults;
BOOL ScriptedFill(UINT8* buffer, UINT8 units) {
  const bool ok = gFills.size() < gFillResults.size() ? gFillResults[gFills.size()] : true;
  gFills.emplace_back(buffer, units);
  return ok ? TRUE : FALSE;
}

TEST_F(MusicEngineControlTest, TheCodecManagerFillsItsBuffersInItsOwnOrder) {
  RunDsp([&] {
    MovPtr.audioBuff = gAudioBuffers;
    MovPtr.audScratchBuf = gAudioBuffers + 0x10000;
    gFills.clear();
    gFillResults = {false, false, true, true, false, true};
    CMMCodecMgr* m = CMMCodecMgr::GetCodecMgr();
    // A job of no known kind is refused; one never loaded ends without touching the DSP.
    EXPECT_FALSE(m->InitMediaCodec(JPEG_DEC, 2, 44100, 128000, ScriptedFill));
    ASSERT_TRUE(m->InitMediaCodec(MPEG4_MP3_DEC, 2, 44100, 128000, ScriptedFill));
    EXPECT_EQ(CMMCodecMgr::DSPCommBufferSize, 6400u);
    EXPECT_EQ(CMMCodecMgr::CodecBytePerSec, 128000u / 8 / 4);
    for (UINT32 seq = 1; seq <= 150; ++seq) {
      const UINT16 request[4] = {0x0950, 4, 0, static_cast<UINT16>(seq)};
      HDI_writeData(request, 4, ARMCR);
      m->DspResponse(0, 0x0950);
      UINT16 left = 1;
      HDI_readData(&left, 1, ARMCR);
      ASSERT_EQ(left, 0);  // taken
    }
    ASSERT_EQ(gFills.size(), 150u);
    UINT8* const b0 = gAudioBuffers;
    UINT8* const b1 = gAudioBuffers + 6400;
    const std::vector<UINT8*> expected = {b0, b0, b0, b1, b0, b0, b1};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(gFills[i].first, expected[i]) << i;
    EXPECT_EQ(gFills[0].second, 4);
    EXPECT_EQ(CMMCodecMgr::DSPFillRequest, 150u - 3);
    EXPECT_EQ(CMMCodecMgr::DSPSeqNumber, 150u);
    EXPECT_EQ(CMMCodecMgr::CodecLog.LogCount, 150u);
    EXPECT_EQ(CMMCodecMgr::CodecLog.DSPSequence[149 % 100], 150u);
    EXPECT_EQ(CMMCodecMgr::CodecLog.DSPSequence[0], 101u);  // only the last 100 are kept
    EXPECT_EQ(CMMCodecMgr::CodecLog.DSPSequence[50], 51u);
    const UINT16 energy[10] = {0x00C0, 0x00CC, 0x12DD};
    HDI_writeData(energy, 10, 0x10D);
    m->GetBandEnergy();
    EXPECT_EQ(m->GetFFTAddress()[0], 0xFFF4);
    EXPECT_EQ(m->GetFFTAddress()[1], 0);
    EXPECT_EQ(m->GetFFTAddress()[2], 0x11);
    EXPECT_TRUE(m->ExitMediaCodec());
    EXPECT_EQ(CMMCodecMgr::CurrentDSPState, CODEC_STATE_NONE);
    EXPECT_FALSE(NEW_DSP_MANAGER);
  });
}

}  // namespace


namespace {

// A picture decoded while the codec manager owns the DSP interrupt: its reply is read for the
// picture decoder, as the interrupt routine does without music; other replies of that group
// are left alone.
TEST_F(MusicEngineControlTest, APictureReplyDuringMusicReachesThePictureDecoder) {
  RunDsp([&] {
    MovPtr.audioBuff = gAudioBuffers;
    MovPtr.audScratchBuf = gAudioBuffers + 0x10000;
    CMMCodecMgr* m = CMMCodecMgr::GetCodecMgr();
    ASSERT_TRUE(m->InitMediaCodec(MPEG4_MP3_DEC, 2, 44100, 128000, ScriptedFill));
    ImageDecode_rsp = {};
    const UINT16 reply[8] = {0x4921, 8, 176, 144};
    HDI_writeData(reply + 1, 7, DSPCCR + 1);
    HDI_writeData(reply, 1, DSPCCR);
    m->DspResponse(0x4928, 0);
    EXPECT_EQ(ImageDecode_rsp.cmd, 0);
    m->DspResponse(0x4921, 0);
    EXPECT_EQ(ImageDecode_rsp.cmd, 0x4921);
    EXPECT_EQ(ImageDecode_rsp.decodedWidth, 176);
    EXPECT_EQ(ImageDecode_rsp.decodedHeight, 144);
    EXPECT_TRUE(m->ExitMediaCodec());
  });
}

}  // namespace
