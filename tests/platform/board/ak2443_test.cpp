// The audio codec model and the board's sound output: the codec's registers over the two-wire
// bus, and a test tone through the codec's routes, volumes and power blocks and the two
// amplifiers to what a person hears.

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board/ak2443.h"
#include "platform/board/audio_out.h"
#include "platform/board/test_tone.h"
#include "platform/board/two_wire.h"
#include "platform/dm340/bus.h"
#include "../dm340/chip_fixture.h"
#include "two_wire_master.h"

namespace {

using board::Ak2443;
using board::AudioOut;

constexpr unsigned kSda = 5, kScl = 6, kMclk = 17, kSpeakerAmp = 18, kEarAmp = 22, kReset = 29;
constexpr uint32_t kFsel1 = dm340::Gpio::kBase + 0x26;  // the function field of GIO 17..24

class Recorder : public board::AudioSink {
 public:
  void play(const int16_t* stereo, size_t frames) override {
    samples.insert(samples.end(), stereo, stereo + 2 * frames);
  }
  // Peak and zero crossings of one channel, from `skip` frames on.
  int peak(int channel, size_t skip = 960) const {
    int p = 0;
    for (size_t i = 2 * skip + channel; i < samples.size(); i += 2) p = std::max(p, std::abs(samples[i]));
    return p;
  }
  int crossings(int channel, size_t skip = 960) const {
    int n = 0;
    for (size_t i = 2 * (skip + 1) + channel; i < samples.size(); i += 2)
      if ((samples[i - 2] < 0) != (samples[i] < 0)) ++n;
    return n;
  }
  size_t frames() const { return samples.size() / 2; }
  std::vector<int16_t> samples;
};

class CodecTest : public dm340_test::ChipTest {
 public:
  void SetUp() override {
    ChipTest::SetUp();
    bus.add(&codec);
    output(kReset, true);
    output(kSpeakerAmp, false);
    output(kEarAmp, false);
    master.line(kSda, true);
    master.line(kScl, true);
    out.set_sink(&heard);
    codec.connect(Ak2443::Input::kDsp, &tone);
  }

  void output(unsigned line, bool high) {
    const uint32_t bank = 2 * (line / 16);
    const uint16_t bit = static_cast<uint16_t>(1u << (line % 16));
    REG16(dm340::Gpio::kBase + (high ? 0x0C : 0x12) + bank) = bit;
    REG16(dm340::Gpio::kBase + bank) &= static_cast<uint16_t>(~bit);
  }
  void master_clock(bool on) { REG16(kFsel1) = on ? 1 : 0; }

  bool set(uint8_t reg, uint8_t value) { return master.write(Ak2443::kAddress, {reg, value}); }

  // The DSP's sound on the loudspeaker at volume index 7, as music play leaves the codec.
  void dsp_to_speaker() {
    output(kReset, true);
    master_clock(true);
    const uint8_t writes[][2] = {
        {Ak2443::kClkCnt, 0x77}, {Ak2443::kMclkSet, 0x1B}, {Ak2443::kDacIfCnt, 0x62},
        {Ak2443::kDacCtrl, 0x02}, {Ak2443::kVr2, 0x15},     {Ak2443::kVr6, 0x15},
        {Ak2443::kVr3, 0x1C},     {Ak2443::kVr4, 0x1C},     {Ak2443::kPdcnt2, 0x81},
        {Ak2443::kPdcnt1, 0x04},  {Ak2443::kRxPath1, 0x0C}, {Ak2443::kRxPath2, 0x0C},
        {Ak2443::kRxPath3, 0x04}, {Ak2443::kRxPath4, 0x04}, {Ak2443::kPdcnt2, 0x85},
        {Ak2443::kLeftVol, 0xDC}, {Ak2443::kRightVol, 0xDC},
    };
    for (const auto& w : writes) ASSERT_TRUE(set(w[0], w[1]));
    output(kSpeakerAmp, true);
  }

  void listen(sim::Nanos duration) {
    heard.samples.clear();
    events.advance(duration);
  }

  static double db(double x) { return std::pow(10.0, x / 20); }

  board::TwoWireBus bus{chip.gpio, kScl, kSda, 0};
  Ak2443 codec{chip.gpio};
  AudioOut out{events, chip.gpio, codec};
  board_test::TwoWireMaster master{kScl, kSda};
  board::TestTone tone{1000, 16000, 16000};
  Recorder heard;
};

TEST_F(CodecTest, RegistersAreWrittenAndReadBackOverTheBus) {
  ASSERT_TRUE(set(Ak2443::kClkCnt, 0x77));
  ASSERT_TRUE(master.write(Ak2443::kAddress, {Ak2443::kRxPath1, 0x0C, 0x0C}));  // runs on
  uint8_t got[3] = {};
  ASSERT_TRUE(master.read(Ak2443::kAddress, Ak2443::kRxPath1, got, 2));
  EXPECT_EQ(got[0], 0x0C);
  EXPECT_EQ(got[1], 0x0C);
  ASSERT_TRUE(master.read(Ak2443::kAddress, Ak2443::kRevNum, got, 1));
  EXPECT_EQ(got[0], Ak2443::kRevision);
  EXPECT_EQ(bus.trace(), (std::vector<std::string>{"W 4F: 18 77", "W 4F: 07 0C 0C", "W 4F: 07",
                                                    "R 4F: 0C 0C (last)", "W 4F: 02",
                                                    "R 4F: 01 (last)"}));

  // Refused: a register past the last, the revision is not writable, a write to RESET clears.
  EXPECT_FALSE(master.write(Ak2443::kAddress, {39, 1}));
  EXPECT_TRUE(set(Ak2443::kRevNum, 0x55));
  EXPECT_EQ(codec.reg(Ak2443::kRevNum), Ak2443::kRevision);
  EXPECT_TRUE(set(Ak2443::kRegReset, 0));
  EXPECT_EQ(codec.reg(Ak2443::kClkCnt), 0);
  EXPECT_EQ(codec.reg(Ak2443::kRxPath2), 0);
}

TEST_F(CodecTest, TheResetLineClearsTheRegistersAndSilencesTheBus) {
  ASSERT_TRUE(set(Ak2443::kPdcnt2, 0x85));
  output(kReset, false);
  EXPECT_TRUE(codec.in_reset());
  EXPECT_EQ(codec.reg(Ak2443::kPdcnt2), 0);
  EXPECT_FALSE(set(Ak2443::kPdcnt2, 0x85));
  output(kReset, true);
  EXPECT_TRUE(set(Ak2443::kPdcnt2, 0x81));
  EXPECT_EQ(codec.reg(Ak2443::kPdcnt2), 0x81);
}

TEST_F(CodecTest, ToneOnTheSpeakerIsScaledByTheDacVolumeAndOutputGain) {
  dsp_to_speaker();
  listen(200 * sim::kMilli);
  // 0xDC is 35 half-decibel steps below full scale; VR2/VR6 at 0x15 are 0 dB.
  const double expected = 16000 * db(-17.5);
  EXPECT_NEAR(heard.peak(0), expected, expected * 0.02);
  EXPECT_EQ(heard.peak(0), heard.peak(1)) << "the loudspeaker is mono";
  EXPECT_NEAR(heard.crossings(0), 2 * 1000 * 0.18, 2) << "pitch kept across 44.1 -> 48 kHz";
  EXPECT_NEAR(static_cast<double>(tone.frames_pulled()), 44100 * 0.2, 2)
      << "the DSP's port is clocked at the DAC's rate";

  ASSERT_TRUE(set(Ak2443::kLeftVol, 0xFF));
  ASSERT_TRUE(set(Ak2443::kRightVol, 0xFF));
  ASSERT_TRUE(set(Ak2443::kVr2, 0x13));  // the movie gain: 1 dB down
  ASSERT_TRUE(set(Ak2443::kVr6, 0x13));
  listen(100 * sim::kMilli);
  EXPECT_NEAR(heard.peak(0), 16000 * db(-1), 16000 * 0.02);
}

TEST_F(CodecTest, AnyMissingLinkOfTheSpeakerPathIsSilence) {
  struct Case {
    const char* name;
    std::function<void(CodecTest&)> change;
  };
  const Case kCases[] = {
      {"DAC muted", [](CodecTest& t) { t.set(Ak2443::kDacCtrl, 0x82); }},
      {"volume 0", [](CodecTest& t) { t.set(Ak2443::kLeftVol, 0); t.set(Ak2443::kRightVol, 0); }},
      {"speaker amplifier off", [](CodecTest& t) { t.output(kSpeakerAmp, false); }},
      {"master clock off", [](CodecTest& t) { t.master_clock(false); }},
      {"codec in reset", [](CodecTest& t) { t.output(kReset, false); }},
      {"clock enables off", [](CodecTest& t) { t.set(Ak2443::kClkCnt, 0x07); }},
      {"mixers powered down", [](CodecTest& t) { t.set(Ak2443::kPdcnt2, 0x04); }},
      {"DAC powered down", [](CodecTest& t) { t.set(Ak2443::kPdcnt2, 0x81); }},
      {"PLL1 off", [](CodecTest& t) { t.set(Ak2443::kPdcnt1, 0); }},
      {"no rate", [](CodecTest& t) { t.set(Ak2443::kClkCnt, 0x70); }},
      {"not routed to the speaker",
       [](CodecTest& t) { t.set(Ak2443::kRxPath3, 0); t.set(Ak2443::kRxPath4, 0); }},
      {"not in the mixers",
       [](CodecTest& t) { t.set(Ak2443::kRxPath1, 0); t.set(Ak2443::kRxPath2, 0); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    dsp_to_speaker();
    listen(50 * sim::kMilli);
    ASSERT_GT(heard.peak(0, 0), 1000);
    c.change(*this);
    events.advance(AudioOut::kBlock);
    listen(50 * sim::kMilli);
    EXPECT_EQ(heard.peak(0, 0), 0);
    EXPECT_EQ(heard.peak(1, 0), 0);
  }
}

TEST_F(CodecTest, TheEarOutputIsStereoBehindTheEarAmplifiers) {
  board::TestTone left_only{1000, 16000, 0};
  codec.connect(Ak2443::Input::kDsp, &left_only);
  dsp_to_speaker();
  output(kSpeakerAmp, false);
  // The ear route: the DAC's left channel to the left mixer, its right to the right mixer.
  ASSERT_TRUE(set(Ak2443::kRxPath1, 0x04));
  ASSERT_TRUE(set(Ak2443::kRxPath2, 0x08));
  ASSERT_TRUE(set(Ak2443::kRxPath3, 0x10));
  ASSERT_TRUE(set(Ak2443::kRxPath4, 0x10));
  listen(50 * sim::kMilli);
  EXPECT_EQ(heard.peak(0, 0), 0) << "the ear amplifier of the codec is still off";

  ASSERT_TRUE(set(Ak2443::kPdcnt2, 0xB5));
  listen(50 * sim::kMilli);
  EXPECT_EQ(heard.peak(0, 0), 0) << "the board's ear amplifier is still off";

  output(kEarAmp, true);
  listen(100 * sim::kMilli);
  // 0x1C is 7 half-decibel steps above 0 dB.
  const double expected = 16000 * db(-17.5 + 3.5);
  EXPECT_NEAR(heard.peak(0), expected, expected * 0.02);
  EXPECT_EQ(heard.peak(1), 0);
}

TEST_F(CodecTest, ThePcmInputRunsAtEightKilohertzThroughItsAttenuator) {
  board::TestTone melody{500, 20000, 20000};
  codec.connect(Ak2443::Input::kPcm, &melody);
  codec.connect(Ak2443::Input::kDsp, nullptr);
  dsp_to_speaker();
  // The PCM route to the loudspeaker, as the melody channel sets it.
  for (auto [reg, value] : {std::pair{Ak2443::kClkCnt2, 0x08}, {Ak2443::kPcmIfCnt, 0x08},
                            {Ak2443::kPdcnt1, 0x0C}, {Ak2443::kPdcnt3, 0x20},
                            {Ak2443::kRxPath1, 0x20}, {Ak2443::kRxPath2, 0x20},
                            {Ak2443::kRxAtt, 0x02}}) {
    ASSERT_TRUE(set(reg, static_cast<uint8_t>(value)));
  }
  listen(200 * sim::kMilli);
  EXPECT_NEAR(heard.peak(0), 20000 * db(-3), 20000 * 0.03);
  EXPECT_NEAR(heard.crossings(0), 2 * 500 * 0.18, 2);
  EXPECT_NEAR(static_cast<double>(melody.frames_pulled()), 8000 * 0.2, 2);

  ASSERT_TRUE(set(Ak2443::kRxAtt, 31));
  events.advance(AudioOut::kBlock);
  listen(50 * sim::kMilli);
  EXPECT_EQ(heard.peak(0, 0), 0) << "31 is the silent setting";

  // Without its frame clock the interface does not take samples.
  ASSERT_TRUE(set(Ak2443::kClkCnt2, 0));
  const uint64_t before = melody.frames_pulled();
  listen(50 * sim::kMilli);
  EXPECT_EQ(melody.frames_pulled(), before);
}

TEST_F(CodecTest, TheDacRateFollowsTheClockRegisters) {
  struct Case { uint8_t clkcnt, mclkset; unsigned hz; };
  const Case kCases[] = {
      {0x76, 0x12, 8000},  {0x71, 0x24, 11025}, {0x72, 0x24, 12000}, {0x73, 0x1B, 16000},
      {0x74, 0x1B, 22050}, {0x75, 0x1B, 24000}, {0x76, 0x1B, 32000}, {0x77, 0x1B, 44100},
      {0x78, 0x1B, 48000}, {0x79, 0x1B, 0},     {0x37, 0x1B, 0},
  };
  master_clock(true);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.hz);
    ASSERT_TRUE(set(Ak2443::kClkCnt, c.clkcnt));
    ASSERT_TRUE(set(Ak2443::kMclkSet, c.mclkset));
    EXPECT_EQ(codec.dac_rate(), c.hz);
  }
  // A tone at 8 kHz keeps its pitch on the way to the output.
  dsp_to_speaker();
  ASSERT_TRUE(set(Ak2443::kClkCnt, 0x76));
  ASSERT_TRUE(set(Ak2443::kMclkSet, 0x12));
  events.advance(AudioOut::kBlock);
  listen(500 * sim::kMilli);
  EXPECT_NEAR(heard.crossings(0), 2 * 1000 * 0.48, 3);
}

TEST_F(CodecTest, SpeakerAndEarTogetherAddUpAndClip) {
  board::TestTone loud{1000, 30000, 30000};
  codec.connect(Ak2443::Input::kDsp, &loud);
  dsp_to_speaker();
  ASSERT_TRUE(set(Ak2443::kLeftVol, 0xFF));
  ASSERT_TRUE(set(Ak2443::kRightVol, 0xFF));
  ASSERT_TRUE(set(Ak2443::kRxPath3, 0x14));
  ASSERT_TRUE(set(Ak2443::kRxPath4, 0x14));
  ASSERT_TRUE(set(Ak2443::kPdcnt2, 0xB5));
  output(kEarAmp, true);
  listen(100 * sim::kMilli);
  EXPECT_EQ(heard.peak(0), 32768) << "both outputs at once exceed full scale and clip";
}

}  // namespace
