// Movie sound through the whole engine with its real decode tasks. MPEG audio in AVI clips
// (with MPEG-4 pictures, and alone, mono) goes through the ARM's MPEG audio decoder and the DSP
// plays the samples: what the DSP sends to the codec is compared with mpg123's decode of the
// same stream (ffmpeg copies it out of the clip), the same tone at the stream's rate, as long
// as the reference within a frame (1,152 samples): the first buffer, which starts with the
// decoder's silence, is heard too. A pause while the last of a
// sound-only clip drains keeps the rest of the drain for the resume. The other ARM decoders
// (AAC, WMA, AC-3) are heard against their own reference decodes.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/dsp_code.h"
#include "container_builders.h"
#include "movie_board.h"

namespace {

using namespace movie_test;
using namespace container_test;

// The first sample louder than `level`; the size when none is.
size_t Onset(const std::vector<int16_t>& s, int level) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::abs(s[i]) > level) return i;
  }
  return s.size();
}
size_t LastLoud(const std::vector<int16_t>& s, int level) {
  for (size_t i = s.size(); i > 0; --i) {
    if (std::abs(s[i - 1]) > level) return i - 1;
  }
  return 0;
}

// SNR (dB) of `got` against `want` with `got` shifted by `shift` samples, over what both hold.
double Snr(const std::vector<int16_t>& want, const std::vector<int16_t>& got, long shift) {
  double sig = 0, err = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    const long j = static_cast<long>(i) + shift;
    if (j < 0 || j >= static_cast<long>(got.size())) continue;
    sig += double(want[i]) * want[i];
    const double e = double(want[i]) - got[static_cast<size_t>(j)];
    err += e * e;
  }
  return 10 * std::log10((sig + 1) / (err + 1));
}

// The first channel of a raw 16-bit decode of `channels` channels.
std::vector<int16_t> FirstChannel(const std::string& bytes, int channels) {
  std::vector<int16_t> s;
  for (size_t i = 0; i + 2 * static_cast<size_t>(channels) <= bytes.size(); i += 2 * static_cast<size_t>(channels)) {
    s.push_back(static_cast<int16_t>(static_cast<UINT8>(bytes[i]) | static_cast<UINT8>(bytes[i + 1]) << 8));
  }
  return s;
}

// What the port played (its left side) holds the reference's sound: aligned on the onset, the
// same samples over what both hold, and as long within `slack` samples.
void ExpectHeardAs(const std::vector<int16_t>& want, const std::vector<int16_t>& played, double slack) {
  const size_t want_on = Onset(want, 1000), got_on = Onset(played, 1000);
  ASSERT_LT(got_on, played.size()) << "nothing was heard";
  long shift = 0;
  double best = -1e9;
  for (long d = -64; d <= 64; ++d) {
    const double snr = Snr(want, played, static_cast<long>(got_on) - static_cast<long>(want_on) + d);
    if (snr > best) best = snr, shift = static_cast<long>(got_on) - static_cast<long>(want_on) + d;
  }
  const size_t heard = LastLoud(played, 1000) - static_cast<size_t>(shift);
  std::vector<int16_t> head(want.begin(), want.begin() + static_cast<long>(std::min(heard, want.size())));
  EXPECT_GE(Snr(head, played, shift), 30.0);
  EXPECT_NEAR(double(heard), double(LastLoud(want, 1000)), slack);
}

class ArmSoundTest : public MovieBoard {
 protected:
  // Plays each case's file from the card in turn, the port's first channel and its rate
  // taken; once the engine says "done" within `ticks`, `check` sees the case's index, the case,
  // what was played and at what rate.
  template <typename Case, size_t N, typename Check>
  void PlayEach(const Case (&cases)[N], UNSIGNED ticks, Check check) {
    std::vector<int16_t> played;
    unsigned port_rate = 0;
    dsp_->audio_port().set_tap([&](const int16_t* s, size_t frames, unsigned rate) {
      for (size_t i = 0; i < frames; ++i) played.push_back(s[2 * i]);
      port_rate = rate;
    });
    RunEngine([&] {
      for (size_t k = 0; k < N; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        played.clear();
        recorder.log.clear();
        const std::string name = std::string("/b/") + c.name;
        Play(std::u16string(name.begin(), name.end()));
        ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, ticks))
            << ::testing::PrintToString(recorder.Acks());
        check(k, c, played, port_rate);
      }
    });
  }
};

TEST_F(ArmSoundTest, MpegAudioInAviPlaysAsMpg123DecodesIt) {
  const struct Case {
    const char* name;
    std::string args;
    unsigned rate;
    bool video;
  } kCases[] = {
      {"both.avi",
       "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=f=1000:sample_rate=44100 -t 3 -c:v mpeg4 -vtag DX50 "
       "-c:a libmp3lame -b:a 128k",
       44100, true},
      {"mono.avi", "-f lavfi -i sine=f=500:sample_rate=22050 -t 3 -ac 1 -c:a libmp3lame -b:a 32k", 22050, false},
  };
  std::vector<std::string> script;
  std::vector<std::vector<int16_t>> references;
  for (const Case& c : kCases) {
    const std::string clip = Clip(c.name, c.args);
    script.push_back("mcopy '" + clip + "' ::" + c.name);
    const std::string mp3 = tmp_ / "ref.mp3", raw = tmp_ / "ref.raw";
    qnv5test::run("ffmpeg -nostdin -v error -y -i '" + clip + "' -vn -c:a copy -f mp3 '" + mp3 + "'");
    qnv5test::run("mpg123 -q -s --stereo '" + mp3 + "' > '" + raw + "'");
    const std::string bytes = testsupport::ReadFile(raw);
    std::vector<int16_t> left;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
      left.push_back(static_cast<int16_t>(static_cast<UINT8>(bytes[i]) | static_cast<UINT8>(bytes[i + 1]) << 8));
    }
    references.push_back(std::move(left));
  }
  Card(16384, "-F 16 -s 2", script);
  PlayEach(kCases, 10000, [&](size_t k, const Case& c, const std::vector<int16_t>& played, unsigned port_rate) {
    EXPECT_EQ(g_cp.audioCodec, ARM_MP3_CODEC);
    EXPECT_EQ(port_rate, c.rate);
    const std::vector<std::string> acks = recorder.Acks();
    EXPECT_EQ(std::count(acks.begin(), acks.end(), "start"), 1) << ::testing::PrintToString(acks);
    EXPECT_EQ(std::count_if(acks.begin(), acks.end(), [](const std::string& a) { return a.rfind("error", 0) == 0; }),
              0);
    const std::vector<int16_t>& want = references[k];
    const size_t want_on = Onset(want, 1000), got_on = Onset(played, 1000);
    ASSERT_LT(got_on, played.size()) << "nothing was heard";
    long shift = 0;
    double best = -1e9;
    for (long d = -40; d <= 40; ++d) {
      const double snr = Snr(want, played, static_cast<long>(got_on) - static_cast<long>(want_on) + d);
      if (snr > best) best = snr, shift = static_cast<long>(got_on) - static_cast<long>(want_on) + d;
    }
    // Over the stretch both hold.
    const size_t heard = LastLoud(played, 1000) - static_cast<size_t>(shift);
    std::vector<int16_t> head(want.begin(), want.begin() + static_cast<long>(std::min(heard, want.size())));
    EXPECT_GE(Snr(head, played, shift), 30.0);
    EXPECT_NEAR(double(heard), double(LastLoud(want, 1000)), 1152);
  });
}

// AAC beside large MPEG-4 pictures, WMA in ASF, AC-3 in AVI (with pictures and alone) each go
// through their ARM decoder: the port plays the reference decoder's sound (faad for AAC,
// ffmpeg's for WMA and AC-3) at the stream's rate, mono as well as stereo.
TEST_F(ArmSoundTest, EachArmDecoderPlaysAsItsReferenceDecodes) {
  const struct Case {
    const char* name;
    std::string args;
    UINT8 codec;
    unsigned rate;
    int channels;
    double slack;  // samples: a frame or a block
  } kCases[] = {
      {"aac.mp4",
       "-f lavfi -i testsrc=size=400x376:rate=10 -f lavfi -i sine=f=1000:sample_rate=44100 -t 3 -c:v mpeg4 -c:a aac "
       "-b:a 96k",
       ARM_AAC_CODEC, 44100, 2, 1024},  // faad writes the mono stream as stereo
      {"stereo.wma", "-f lavfi -i sine=f=1000:sample_rate=44100 -t 3 -ac 2 -c:a wmav2 -b:a 128k -f asf", ARM_WMA_CODEC,
       44100, 2, 2048},
      {"mono.wma", "-f lavfi -i sine=f=500:sample_rate=22050 -t 3 -ac 1 -c:a wmav2 -b:a 32k -f asf", ARM_WMA_CODEC, 22050,
       1, 2048},
      {"both.avi",
       "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=f=1000:sample_rate=48000 -t 3 -c:v mpeg4 -vtag DX50 "
       "-ac 2 -c:a ac3 -b:a 192k",
       ARM_AC3_CODEC, 48000, 2, 1536},
      {"mono.avi", "-f lavfi -i sine=f=500:sample_rate=44100 -t 3 -ac 1 -c:a ac3 -b:a 96k", ARM_AC3_CODEC, 44100, 1, 1536},
  };
  std::vector<std::string> script;
  std::vector<std::vector<int16_t>> references;
  for (const Case& c : kCases) {
    const std::string clip = Clip(c.name, c.args);
    script.push_back("mcopy '" + clip + "' ::" + c.name);
    const std::string raw = tmp_ / "ref.raw";
    if (c.codec == ARM_AAC_CODEC) {
      const std::string adts = tmp_ / "ref.aac";
      qnv5test::run("ffmpeg -nostdin -v error -y -i '" + clip + "' -vn -c:a copy -f adts '" + adts + "'");
      qnv5test::run("faad -q -w -f 2 '" + adts + "' > '" + raw + "'");
    } else {
      qnv5test::run("ffmpeg -nostdin -v error -y -i '" + clip + "' -vn -f s16le '" + raw + "'");
    }
    references.push_back(FirstChannel(testsupport::ReadFile(raw), c.channels));
  }
  Card(32768, "-F 16 -s 2", script);
  PlayEach(kCases, 15000, [&](size_t k, const Case& c, const std::vector<int16_t>& played, unsigned port_rate) {
    EXPECT_EQ(g_cp.audioCodec, c.codec);
    EXPECT_EQ(port_rate, c.rate);
    const std::vector<std::string> acks = recorder.Acks();
    EXPECT_EQ(std::count(acks.begin(), acks.end(), "start"), 1) << ::testing::PrintToString(acks);
    EXPECT_EQ(std::count_if(acks.begin(), acks.end(), [](const std::string& a) { return a.rfind("error", 0) == 0; }),
              0);
    ExpectHeardAs(references[k], played, c.slack);
    ASSERT_TRUE(WaitFor([] { return MovPlayerStatus(MOV_STATUS_DEC_STOPC); }, 3000));
  });
}

// Ogg Vorbis in AVI (format tag 0x674F: the Ogg pages themselves cut into the audio chunks,
// hand-built from an oggenc file) goes through the ARM's Vorbis decoder: the port plays what
// oggdec decodes, stereo and mono.
TEST_F(ArmSoundTest, VorbisInAviPlaysAsOggdecDecodesIt) {
  const struct Case {
    const char* name;
    const char* tone;
    unsigned rate;
    int channels;
  } kCases[] = {
      {"stereo.avi", "-f lavfi -i sine=f=1000:sample_rate=44100 -ac 2", 44100, 2},
      {"mono.avi", "-f lavfi -i sine=f=500:sample_rate=22050 -ac 1", 22050, 1},
  };
  std::vector<std::string> script;
  std::vector<std::vector<int16_t>> references;
  for (const Case& c : kCases) {
    const std::string wav = tmp_ / "tone.wav", ogg = tmp_ / "tone.ogg";
    qnv5test::run("ffmpeg -nostdin -v error -y " + std::string(c.tone) + " -t 3 '" + wav + "'");
    qnv5test::run("oggenc -Q -q 2 -o '" + ogg + "' '" + wav + "'");
    qnv5test::run("oggdec -Q -R -o '" + (tmp_ / "ref.raw") + "' '" + ogg + "'");
    references.push_back(FirstChannel(testsupport::ReadFile(tmp_ / "ref.raw"), c.channels));
    const std::string pages = testsupport::ReadFile(ogg);
    // Chunks of a fixed size timed by their bytes: the stream's average rate over 3 s.
    constexpr size_t kChunk = 2048;
    const UINT32 per_sec = static_cast<UINT32>(pages.size() / 3);
    const UINT32 chunks = static_cast<UINT32>((pages.size() + kChunk - 1) / kChunk);
    const std::string hdrl =
        Avih(0, 0, 0) + Strl(Strh("auds", "", 1, per_sec, static_cast<UINT32>(pages.size())) +
                             StrfAudio(0x674F, static_cast<uint16_t>(c.channels), c.rate, per_sec, 1));
    std::string movi, idx;
    UINT32 at = 4;
    for (UINT32 i = 0; i < chunks; ++i) {
      const std::string piece = pages.substr(i * kChunk, kChunk);
      movi += Chunk("00wb", piece) + (piece.size() % 2 == 1 ? std::string(1, '\0') : "");
      idx += Idx("00wb", 0x10, at, static_cast<UINT32>(piece.size()));
      at += 8 + static_cast<UINT32>((piece.size() + 1) & ~size_t{1});
    }
    script.push_back("mcopy '" + HostFile(c.name, Riff(List("hdrl", hdrl) + List("movi", movi) + Chunk("idx1", idx))) +
                     "' ::" + c.name);
  }
  Card(16384, "-F 16 -s 2", script);
  PlayEach(kCases, 15000, [&](size_t k, const Case& c, const std::vector<int16_t>& played, unsigned port_rate) {
    EXPECT_EQ(g_cp.audioCodec, ARM_OGG_CODEC);
    EXPECT_EQ(port_rate, c.rate);
    const std::vector<std::string> acks = recorder.Acks();
    EXPECT_EQ(std::count(acks.begin(), acks.end(), "start"), 1) << ::testing::PrintToString(acks);
    ExpectHeardAs(references[k], played, 2048);
    ASSERT_TRUE(WaitFor([] { return MovPlayerStatus(MOV_STATUS_DEC_STOPC); }, 3000));
  });
}

TEST_F(ArmSoundTest, APauseInTheEndDrainKeepsTheRestOfItForTheResume) {
  const std::string clip = Clip("tone.mp4", "-f lavfi -i sine=f=1000:sample_rate=44100 -t 2 -c:a aac -b:a 96k");
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::tone.mp4"});
  // Samples of the tone heard: those within a period of the 1 kHz tone of a loud one.
  size_t heard = 0, quiet_for = 1000;
  dsp_->audio_port().set_tap([&](const int16_t* s, size_t frames, unsigned) {
    for (size_t i = 0; i < frames; ++i) {
      quiet_for = std::abs(s[2 * i]) > 1000 ? 0 : quiet_for + 1;
      heard += quiet_for < 44 ? 1 : 0;
    }
  });
  RunEngine([&] {
    // The play time (ticks, the pause left out) and the tone heard, of a play that pauses for
    // `pause` ticks once every unit was handed on and the end timer runs.
    const auto play = [&](UINT32 pause, UINT32* active, size_t* tone) {
      recorder.log.clear();
      heard = 0;
      const UINT32 start = NU_Retrieve_Clock();
      Play(u"/b/tone.mp4");
      constexpr UINT8 kDrain = 10;
      ASSERT_TRUE(WaitFor([] { return MovCtrl.audDecoder == kDrain; }, 5000));
      UINT32 paused_for = 0;
      if (pause != 0) {
        EXPECT_EQ(VEI_playPause(), VEI_ERR_OK);
        ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "pause"; }, 1000));
        const size_t heard_at_pause = heard;
        const UINT32 paused = NU_Retrieve_Clock();
        NU_Sleep(pause);
        EXPECT_EQ(recorder.Acks().back(), "pause") << "the clip ended in its pause";
        EXPECT_LE(heard - heard_at_pause, 44100u / 20) << "the sound went on in the pause";
        EXPECT_EQ(VEI_playResume(), VEI_ERR_OK);
        paused_for = NU_Retrieve_Clock() - paused;
      }
      ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, 8000))
          << ::testing::PrintToString(recorder.Acks());
      *active = NU_Retrieve_Clock() - start - paused_for;
      *tone = heard;
      // The sound-only end reports the whole time, and ends once.
      EXPECT_NE(std::find(recorder.log.begin(), recorder.log.end(), "time " + std::to_string(Mov.play_totaltime)),
                recorder.log.end());
      const std::vector<std::string> acks = recorder.Acks();
      EXPECT_EQ(std::count(acks.begin(), acks.end(), "done"), 1);
      ASSERT_TRUE(WaitFor([] { return MovPlayerStatus(MOV_STATUS_DEC_STOPC); }, 3000));
    };
    UINT32 plain_time = 0, paused_time = 0;
    size_t plain_tone = 0, paused_tone = 0;
    play(0, &plain_time, &plain_tone);
    play(3000, &paused_time, &paused_tone);
    EXPECT_NEAR(double(plain_tone), 2 * 44100.0, 44100 / 20) << "the whole tone";
    EXPECT_NEAR(double(paused_tone), double(plain_tone), 44100 / 50) << "the drain's rest played after the resume";
    EXPECT_NEAR(double(paused_time), double(plain_time), 100);
  });
}

}  // namespace
