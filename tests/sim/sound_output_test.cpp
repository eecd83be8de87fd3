// phonesim's sound outputs, checked with SoX as an independent reader of the WAV files: the
// file's format and samples, and a test tone that the codec model routes to the loudspeaker
// reaching the file at the level the codec's volume register sets, and not at all when muted.

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/shell_output.h"
#include "platform/board/ak2443.h"
#include "platform/board/audio_out.h"
#include "platform/board/test_tone.h"
#include "platform/board/two_wire.h"
#include "sim/sound_output.h"
#include "sim/wav_file.h"
#include "../platform/board/two_wire_master.h"
#include "../platform/dm340/chip_fixture.h"
#include "tests/support/temp_dir.h"

namespace phonesim {
namespace {

// Runs a shell command and answers what it printed on both streams.
std::string run(const std::string& command) { return testsupport::ShellPrinted(command); }

// A number that SoX prints after `label` ("Maximum amplitude:     0.065430").
double sox_value(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  if (at == std::string::npos) return NAN;
  return std::strtod(report.c_str() + at + label.size(), nullptr);
}

TEST(SoundOutput, WavFileIsWhatSoxReadsBack) {
  testsupport::TempDir dir;
  const std::string path = dir / "out.wav";
  std::vector<int16_t> samples;
  for (int i = 0; i < 4800; ++i) {
    samples.push_back(static_cast<int16_t>(i * 7 - 16000));
    samples.push_back(static_cast<int16_t>(-i));
  }
  {
    WavWriter wav;
    std::string error;
    ASSERT_TRUE(wav.open(path, 48000, 2, &error)) << error;
    ASSERT_TRUE(wav.write(samples.data(), 1000));
    ASSERT_TRUE(wav.write(samples.data() + 2000, 1400));  // the sizes follow every block
    // Complete before it is closed: a phonesim stopped now leaves a readable file.
    const std::string info = run("soxi " + path);
    EXPECT_NE(info.find("Channels       : 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Sample Rate    : 48000"), std::string::npos) << info;
    EXPECT_NE(info.find("Precision      : 16-bit"), std::string::npos) << info;
    EXPECT_NE(info.find("= 2400 samples"), std::string::npos) << info;
    EXPECT_NE(info.find("16-bit Signed Integer PCM"), std::string::npos) << info;
  }
  const std::string raw = dir / "out.raw";
  run("sox " + path + " -t raw -e signed -b 16 -L " + raw);
  std::ifstream in(raw, std::ios::binary);
  std::vector<int16_t> back(4800);
  in.read(reinterpret_cast<char*>(back.data()), back.size() * 2);
  ASSERT_EQ(in.gcount(), 4800 * 2);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), samples.begin()));
}

// The microphone's WAV file, as ffmpeg writes one (with a LIST chunk before the samples): played
// once at the rate it is pulled, keeping its pitch, the one channel heard on both sides, then
// silence; files that are not 16-bit PCM are refused with the reason.
TEST(SoundOutput, MicrophoneWavFilePlaysOnceAtItsPitch) {
  testsupport::TempDir dir;
  const std::string tone = dir / "tone.wav", bytes = dir / "u8.wav", text = dir / "text.wav";
  run("ffmpeg -v error -y -f lavfi -i sine=f=500:r=16000:d=0.5 -ac 1 -c:a pcm_s16le " + tone);
  run("ffmpeg -v error -y -f lavfi -i sine=f=500:r=16000:d=0.5 -ac 1 -c:a pcm_u8 " + bytes);
  std::ofstream(text) << "not a sound";
  WavSource mic;
  std::string why;
  ASSERT_TRUE(mic.open(tone, &why)) << why;
  std::vector<int16_t> heard(2 * 4400);
  mic.pull(heard.data(), 4400, 8000);
  int crossings = 0;
  for (size_t i = 1; i < 4000; ++i) {
    EXPECT_EQ(heard[2 * i], heard[2 * i + 1]) << i;
    if (heard[2 * (i - 1)] < 0 && heard[2 * i] >= 0) ++crossings;
  }
  EXPECT_NEAR(crossings, 250, 2);  // half a second of 500 Hz at 8 kHz
  for (size_t i = 4000; i < 4400; ++i) EXPECT_EQ(heard[2 * i], 0) << i;
  for (const std::string& refused : {bytes, text, dir / "missing.wav"}) {
    WavSource other;
    EXPECT_FALSE(other.open(refused, &why)) << refused;
    EXPECT_NE(why.find(refused), std::string::npos) << why;
  }
}

TEST(SoundOutput, NothingToOpenGivesNoSinkAndSaysWhy) {
  std::string note;
  EXPECT_EQ(make_sound_output("none", &note), nullptr);
  EXPECT_TRUE(note.empty());
  EXPECT_EQ(make_sound_output("wav:/nonexistent-folder/x.wav", &note), nullptr);
  EXPECT_NE(note.find("/nonexistent-folder/x.wav"), std::string::npos) << note;
}

TEST(SoundOutput, SpeakersTakeSoundWithoutASoundCard) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string note;
  auto out = make_sound_output("sdl", &note);
  ::unsetenv("SDL_AUDIODRIVER");
  if (!out) GTEST_SKIP() << note;
  // Far more than the backlog: the rest is dropped, and playing never waits for the card.
  std::vector<int16_t> block(2 * 480, 1000);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) out->play(block.data(), 480);
  // 10 s of sound went in; playing it may not have waited for the card.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  out.reset();
}

// The codec model on its bus with the board's output stage, played into a WAV file.
class ToneToWavTest : public dm340_test::ChipTest {
 public:
  static constexpr unsigned kSda = 5, kScl = 6, kMclk = 17, kSpeakerAmp = 18, kReset = 29;

  void SetUp() override {
    ChipTest::SetUp();
    bus.add(&codec);
    codec.connect(board::Ak2443::Input::kDsp, &tone);
    for (unsigned line : {kReset, kSpeakerAmp}) output(line);
    master.line(kSda, true);
    master.line(kScl, true);
    REG16(dm340::Gpio::kBase + 0x26) = 1;  // GIO 17 carries the master clock
  }

  void output(unsigned line) {
    const uint32_t bank = 2 * (line / 16);
    const uint16_t bit = static_cast<uint16_t>(1u << (line % 16));
    REG16(dm340::Gpio::kBase + 0x0C + bank) = bit;
    REG16(dm340::Gpio::kBase + bank) &= static_cast<uint16_t>(~bit);
  }
  bool set(uint8_t reg, uint8_t value) {
    return master.write(board::Ak2443::kAddress, {reg, value});
  }

  board::TwoWireBus bus{chip.gpio, kScl, kSda, 0};
  board::Ak2443 codec{chip.gpio};
  board::AudioOut out{events, chip.gpio, codec};
  board_test::TwoWireMaster master{kScl, kSda};
  board::TestTone tone{1000, 16384, 16384};
};

TEST_F(ToneToWavTest, ToneAtVolumeSevenReachesTheFileAtTheRegistersLevelAndMutedIsSilent) {
  testsupport::TempDir dir;
  const std::string path = dir / "tone.wav";
  std::string note;
  auto wav = make_sound_output("wav:" + path, &note);
  ASSERT_NE(wav, nullptr) << note;
  out.set_sink(wav.get());

  // The DSP's sound on the loudspeaker with the speaker volume of index 7 (0xDC).
  using R = board::Ak2443;
  const uint8_t writes[][2] = {
      {R::kClkCnt, 0x77},  {R::kMclkSet, 0x1B},  {R::kDacIfCnt, 0x62}, {R::kDacCtrl, 0x02},
      {R::kVr2, 0x15},     {R::kVr6, 0x15},      {R::kPdcnt2, 0x81},   {R::kPdcnt1, 0x04},
      {R::kRxPath1, 0x0C}, {R::kRxPath2, 0x0C},  {R::kRxPath3, 0x04},  {R::kRxPath4, 0x04},
      {R::kPdcnt2, 0x85},  {R::kLeftVol, 0xDC},  {R::kRightVol, 0xDC},
  };
  for (const auto& w : writes) ASSERT_TRUE(set(w[0], w[1]));
  events.advance(500 * sim::kMilli);
  ASSERT_TRUE(set(R::kDacCtrl, 0x82));  // mute
  events.advance(500 * sim::kMilli);
  out.set_sink(nullptr);
  wav.reset();

  const std::string info = run("soxi -D " + path);
  EXPECT_NEAR(std::strtod(info.c_str(), nullptr), 1.0, 0.011) << info;
  // 0xDC is 17.5 dB below full scale (0.5 dB a step below 0xFF).
  const double expected = 0.5 * std::pow(10.0, -17.5 / 20);
  const std::string loud = run("sox " + path + " -n remix 1 trim 0.1 0.3 stat");
  EXPECT_NEAR(sox_value(loud, "Maximum amplitude:"), expected, expected * 0.02) << loud;
  EXPECT_NEAR(sox_value(loud, "Rough   frequency:"), 1000, 20) << loud;
  const std::string muted = run("sox " + path + " -n trim 0.6 0.3 stat");
  EXPECT_EQ(sox_value(muted, "Maximum amplitude:"), 0.0) << muted;
}

}  // namespace
}  // namespace phonesim
