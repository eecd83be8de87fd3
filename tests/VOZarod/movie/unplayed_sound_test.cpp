// Sound the phone cannot play, through the whole engine with its real decode tasks: PCM in
// ASF (no decoder for it), and AC-3 in AVI whose stream holds no AC-3 sync word at all (the
// decoder gives up after 20,480 bytes). A movie with such sound plays its pictures to the end
// without sound; a file whose only stream is such sound ends with an error the player is told
// of, and the engine is free for the next play (the stopped audio task of either kind of play
// is gone with its release).

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/dsp_code.h"
#include "base/superpage.h"
#include "movie_board.h"

namespace {

using namespace movie_test;

class UnplayedSoundTest : public MovieBoard {};

TEST_F(UnplayedSoundTest, SoundOnlyFilesEndWithAnErrorMoviesPlaySilently) {
  const std::string pcm = Clip("a.wma", "-f lavfi -i sine=sample_rate=22050 -t 1 -c:a pcm_s16le -f asf");
  // Silence as PCM, then labelled AC-3 (format tag 0x2000): zeros, never a sync word.
  const auto relabel = [this](const std::string& name, const std::string& args) {
    std::string bytes = testsupport::ReadFile(Clip(name, args));
    const size_t tag = bytes.find("strf", bytes.find("auds")) + 8;
    EXPECT_EQ(bytes.compare(tag, 2, std::string("\x01\x00", 2)), 0);
    bytes[tag] = 0x00;
    bytes[tag + 1] = 0x20;
    return HostFile("ac3-" + name, bytes);
  };
  const std::string ac3 = relabel("s.avi", "-f lavfi -i anullsrc=r=48000:cl=stereo -t 2 -c:a pcm_s16le");
  const std::string both = relabel("b.avi", "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i anullsrc=r=48000:cl=stereo "
                                            "-t 2 -c:v mpeg4 -vtag DX50 -c:a pcm_s16le");
  Card(16384, "-F 16 -s 2",
       {"mcopy '" + pcm + "' ::a.wma", "mcopy '" + ac3 + "' ::s.avi", "mcopy '" + both + "' ::b.avi"});
  RunEngine([&] {
    const std::string kError = "error " + std::to_string(VEI_ERR_UNKNOWNERR);
    const struct {
      const char16_t* path;
      UINT8 codec;
      bool error;  // the play ends with an error, without ever starting
    } kCases[] = {
        {u"/b/s.avi", NO_AUDIO, true},
        {u"/b/a.wma", NO_AUDIO, true},
        // After an error end the engine takes the next play: the pictures play to the end.
        {u"/b/b.avi", NO_AUDIO, false},
        // The silent movie's audio task went with its release: this play gets its own.
        {u"/b/a.wma", NO_AUDIO, true},
    };
    int n = 0;
    for (const auto& c : kCases) {
      SCOPED_TRACE(n++);
      recorder.log.clear();
      Play(c.path);
      ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, 10000))
          << ::testing::PrintToString(recorder.Acks());
      EXPECT_EQ(g_cp.audioCodec, c.codec);
      const std::vector<std::string> acks = recorder.Acks();
      EXPECT_EQ(std::count(acks.begin(), acks.end(), kError), c.error ? 1 : 0) << ::testing::PrintToString(acks);
      EXPECT_EQ(std::count(acks.begin(), acks.end(), "start"), c.error ? 0 : 1) << ::testing::PrintToString(acks);
      // Released: the engine is idle again, not waiting for a start.
      ASSERT_TRUE(WaitFor([] { return MovPlayerStatus(MOV_STATUS_DEC_STOPC); }, 3000)) << static_cast<int>(Status());
      EXPECT_EQ(MovSts.audiomgrTask, MOVIE_TASK_END);
    }
    EXPECT_TRUE(Logged("<<AUD_ERR>>Not yet implemented"));
    EXPECT_TRUE(Logged("<<IGFRAMEAUD_AC3DEC_ERR>>Can't find sync word!!"));
  });
}

}  // namespace
