// The movie audio output's set-up on a board with the DSP: the image of the codec pair is
// downloaded once, and a second set-up for the same pair downloads nothing; the buffers are
// laid out for the codec.

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/ig_frameaudio.h"
#include "VOZarod/src/movie_engine.h"
#include "base/base/platform.h"
#include "tests/VOZarod/picture_board.h"

namespace dsp_test {
namespace {

alignas(8) UINT8 gAudio[0x15700];

class FrameAudioInitTest : public PictureBoard {};

TEST_F(FrameAudioInitTest, ASecondSetUpOfTheSamePairDownloadsNothing) {
  RunPictures([&] {
    NU_EVENT_GROUP* g = &GetSysInfoPtr(T_AUD)->evGrp;
    *g = NU_EVENT_GROUP{};
    NU_Create_Event_Group(g, const_cast<CHAR*>("EV_TEST"));
    MovPtr.audioBuff = gAudio;
    MovPtr.audioBuffSize = sizeof gAudio;
    g_cp.vidCodec = MPEG4_CODEC;
    g_cp.audioCodec = AAC_CODEC;
    g_cp.audNumChannels = 2;
    const uint64_t before = dsp->commands_answered();
    IG_FrameAudioDecodeInit(44100, 2, 1);
    ASSERT_NE(dsp->program(), nullptr);
    EXPECT_EQ(dsp->program()->id().program, "MPEG4SBR");
    EXPECT_EQ(gIG_codecInfo.dspct, MPEG4_AAC_DEC);
    const uint64_t first = dsp->commands_answered() - before;
    IG_FrameAudioDecodeInit(44100, 2, 1);
    // The serial port is set up again; the overlay table that follows a download is not sent.
    EXPECT_EQ(dsp->commands_answered() - before - first, first - 1);
    EXPECT_EQ(gFAI.CommBufLen, 6400u);
    EXPECT_EQ(gFAI.u32CommBufAddr[1] - gFAI.u32CommBufAddr[0], 6400u);
    EXPECT_EQ(gFAI.cb.u32BufferSize, sizeof gAudio - 3 * 6400u);
    EXPECT_EQ(g_cp.audSampleRate, 44100u);
    // Another pair: its own image.
    g_cp.audioCodec = GSMAMR_CODEC;
    IG_FrameAudioDecodeInit(8000, 1, 1);
    EXPECT_EQ(dsp->program()->id().program, "MPEG4GSMAMRDEC");
    EXPECT_EQ(gFAI.CommBufLen, 256u);
  });
}

}  // namespace
}  // namespace dsp_test
