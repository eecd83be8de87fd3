// The audio node on a board with the codec on its two-wire bus: for each command line, what
// the port showed, the tuning byte it stored, the codec registers it wrote and what the audio
// manager holds afterwards; the amplifier lines; and the node's help.

#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "SerialKeyServer/inc/PNAudio.h"
#include "drivers/GIO/gio.h"
#include "drivers/I2C/i2c.h"
#include "base/semaphore.h"
#include "drivers/audio/audio_driver_ak2443.h"
#include "platform/board/ak2443.h"
#include "platform/board/two_wire.h"
#include "shell_fixture.h"
#include "support/modem_link.h"

namespace {

using shelltest::ShellTest;

// "W 4F: 0F 28": one register write as the bus model decodes it.
std::string W(unsigned reg, unsigned value) {
  char s[24];
  std::snprintf(s, sizeof s, "W 4F: %02X %02X", reg, value);
  return s;
}

// The register writes of a trace (reads and the bus's other lines left out).
std::vector<std::string> Writes(const std::vector<std::string>& trace) {
  std::vector<std::string> out;
  for (const std::string& t : trace)
    if (t.rfind("W 4F: ", 0) == 0) out.push_back(t.substr(0, 11));
  return out;
}

// The tuning bytes as static construction leaves them; each case starts from these.
struct Tuning {
  UINT8 loud = LoudGainNormal, ep = EpGainNormal, bt = EpGainBT, rx = PcmRxGainNormal,
        rxEar = PcmRxGainEarjack;
  void Restore() const {
    LoudGainNormal = loud;
    EpGainNormal = ep;
    EpGainBT = bt;
    PcmRxGainNormal = rx;
    PcmRxGainEarjack = rxEar;
  }
};
const Tuning kLoadValues;

class AudioNodeTest : public ShellTest {
 protected:
  static constexpr unsigned kCodecBusDriver = 1;

  // A fresh board with the codec configured and the manager as after start-up; `before` sets
  // the state the line meets, then the line goes through the parser with `mask`; `check` runs
  // afterwards. Answers what the port showed.
  std::string Answer(const std::string& line, std::function<void()> before = {},
                     std::function<void()> check = {}, UINT32 mask = DEFAULT_DEBUG_MASK) {
    StartFresh();
    bus_ = std::make_unique<board::TwoWireBus>(Chip().gpio, board::Ak2443::kScl,
                                               board::Ak2443::kSda, kCodecBusDriver);
    codec_ = std::make_unique<board::Ak2443>(Chip().gpio);
    bus_->add(codec_.get());
    kLoadValues.Restore();
    Awake([&] {
      testsupport::TheModemLink().Start();
      bSemaInited = FALSE;
      ASSERT_EQ(Semaphore_Init(), 0);
      DM320_GIO_Init();
      DM320_I2C_Init(eDM320_I2C_SPEED_400KHZ);
      TheAudioManager.~CAudioManager();
      new (&TheAudioManager) CAudioManager();
      TheAudioManager.Init();
      if (before) before();
      bus_->clear_trace();
      gDebugMask = mask;
      CSerialParser parser;
      CPNAudio audio;
      parser.Bind(&audio);
      parser.Parser(line.c_str());
      gDebugMask = DEFAULT_DEBUG_MASK;
      if (check) check();
    });
    kLoadValues.Restore();
    return Uart0Text();
  }

  std::vector<std::string> Written() const { return Writes(bus_->trace()); }
  UINT8 Reg(unsigned address) const { return codec_->reg(address); }

  std::unique_ptr<board::TwoWireBus> bus_;
  std::unique_ptr<board::Ak2443> codec_;
};

void Music() { TheAudioManager.m_eContent = AUDIO_CONTENT_MUSIC; }
void Headset() { TheSuperPage.BtAVAudioPath = true; }

TEST_F(AudioNodeTest, EachCommandPrintsStoresAndProgramsAsItsTableSays) {
  const std::string kVolumeError = "  Error: invalid volume index ( 0 ~ 14 ) \r\n";
  const std::string kVrError = "  Error: invalid gain db ( -28 ~ 12 ) \r\n";
  const std::string kRxError = "  Error: invalid gain db ( -31 ~ 0 ) \r\n";
  const std::string kUndefined = "  Error: undefined parameter \r\n";
  struct Case {
    std::string line;
    std::function<void()> before;
    std::string out;                  // the port, exactly
    UINT8* tuning;                    // the byte the line stores, or none
    int stored;                       // its value afterwards
    std::vector<std::string> writes;  // the codec's register writes, exactly; {"any"}: some
    std::function<bool()> state = {}; // what the manager holds afterwards
  };
  const Case kCases[] = {
      {"vol 14", Music, "Set Volume Index\r\n", nullptr, 0, {"any"},
       [] { return TheAudioManager.m_nMMVolume == 14; }},
      {"vol 15", Music, kVolumeError, nullptr, 0, {},
       [] { return TheAudioManager.m_nMMVolume != 15; }},
      // A word that is no number, or no word at all, is refused and changes nothing.
      {"vol x", Music, kVolumeError, nullptr, 0, {}, [] { return TheAudioManager.m_nMMVolume != 0; }},
      {"vol 3x", Music, kVolumeError, nullptr, 0, {}},
      {"vol", Music, kVolumeError, nullptr, 0, {}, [] { return TheAudioManager.m_nMMVolume != 0; }},
      {"vr", {}, "  Error: invalid gain db ( -28 ~ 12 ) \r\n", &LoudGainNormal, kLoadValues.loud, {}},
      {"mute", {}, "  Error: undefined parameter \r\n", nullptr, 0, {}},
      {"mvol 8", {}, "  Error: invalid midi volume index ( 0 ~ 7 ) \r\n", nullptr, 0, {}},
      {"mvol 7", {}, "Set Midi Volume Index\r\n", nullptr, 0, {"any"}},
      {"bass 4", {}, "  Error: invalid BassBoost index ( 0 ~ 3 ) \r\n", nullptr, 0, {}},
      {"bass 2", {}, "Set Bass Boost\r\n", nullptr, 0, {"any"}},
      {"vr -28", {}, "Set VR2/VR6\r\n", &LoudGainNormal, 0, {W(0x0F, 0), W(0x1F, 0)}},
      {"vr 12", {}, "Set VR2/VR6\r\n", &LoudGainNormal, 40, {W(0x0F, 40), W(0x1F, 40)}},
      {"vr 13", {}, kVrError, &LoudGainNormal, kLoadValues.loud, {}},
      {"evr 0", {}, "Set VR3/VR4 (for Earjack)\r\n", &EpGainNormal, 28, {W(0x10, 28), W(0x11, 28)}},
      // The headset's path keeps its own gain; the ear jack's is kept for later.
      {"evr 0", Headset, "Set VR3/VR4 (for Earjack)\r\n", &EpGainNormal, 28, {}},
      {"btvr -8", {}, "Set VR3/VR4 (for Bluetooth)\r\n", &EpGainBT, 20, {}},
      {"btvr -8", Headset, "Set VR3/VR4 (for Bluetooth)\r\n", &EpGainBT, 20,
       {W(0x10, 20), W(0x11, 20)}},
      {"rxa 0", {}, "Set RXATT1\r\n", &PcmRxGainNormal, 0, {"any"}},
      // The driver refuses an attenuation past its range; the byte is stored all the same.
      {"rxa -31", {}, "Set RXATT1\r\n[ERROR] PMC_IN gain reg is invalid! (nGain=0x1f)\r\n",
       &PcmRxGainNormal, 31, {}},
      {"rxa 1", {}, kRxError, &PcmRxGainNormal, kLoadValues.rx, {}},
      {"erxa -5", {}, "Set RXATT1 (for Earjack)\r\n", &PcmRxGainEarjack, 5, {}},
      {"erxa -5", [] { TheSuperPage.TVoutPath = true; }, "Set RXATT1 (for Earjack)\r\n",
       &PcmRxGainEarjack, 5, {"any"}},
      {"mic -20", {}, "Set TXVR (for MIC)\r\n", nullptr, 0, {W(0x0D, 15)}},
      {"mic 10", {}, "Set TXVR (for MIC)\r\n", nullptr, 0, {W(0x0D, 0)}},
      {"mic -19", {}, "Set TXVR (for MIC)\r\n", nullptr, 0, {W(0x0D, 15)}},
      {"mic 11", {}, "  Error: invalid gain db ( -20 ~ 10 ) \r\n", nullptr, 0, {}},
      {"ak on", {}, "Set AK2443 Power\r\nAudio content is none.\r\n", nullptr, 0, {}},
      {"ak on", Music, "Set AK2443 Power\r\n", nullptr, 0, {"any"}},
      {"mute ON", {}, kUndefined, nullptr, 0, {}, [] { return !TheAudioManager.m_bMute; }},
      {"mute on", {}, "Set Mute\r\n", nullptr, 0, {"any"}, [] { return TheAudioManager.m_bMute; }},
      {"silent on", {}, "Set SilentMode Mute\r\n", nullptr, 0, {},
       [] { return TheAudioManager.m_bSilentModeMute; }},
      {"bt on", {}, "Set OnSetBluetooth\r\n", nullptr, 0, {"any"},
       [] { return TheSuperPage.BtAVAudioPath; }},
      {"earjack on", {}, "Set Earjack\r\n", nullptr, 0, {"any"}, [] { return TheSuperPage.EarJack; }},
      {"av 100", {}, "Set AvSync\r\n", nullptr, 0, {}},
      {"av 600", {}, "  Error: invalid AvSync offset ( -500 ~ 500 ) \r\n", nullptr, 0, {}},
      {"fs x", {}, "  Error: invalid sample freq index ( 3 ~ 11 ) \r\n", nullptr, 0, {}},
      {"fs 11", {}, "Set Sample Freq\r\n", nullptr, 0, {"any"}},
      {"volume 3", {}, "", nullptr, 0, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    int stored = -1;
    std::vector<std::string> writes;
    bool state = true;
    const std::string out = Answer(c.line, c.before, [&] {
      if (c.tuning != nullptr) stored = *c.tuning;
      writes = Written();
      if (c.state) state = c.state();
    });
    EXPECT_EQ(out, c.out);
    if (c.tuning != nullptr) {
      EXPECT_EQ(stored, c.stored);
    }
    if (c.writes == std::vector<std::string>{"any"}) {
      EXPECT_FALSE(writes.empty());
    } else {
      EXPECT_EQ(writes, c.writes);
    }
    EXPECT_TRUE(state);
  }
  // The register list is the answer: every register from 2 to 38 as the chip and the shadow
  // hold it, whether or not the common debug bit is on.
  const std::string dump = Answer("ak_info", {}, {});
  EXPECT_EQ(dump.rfind("AK2443 Register List\r\n\r\nRegister \tI2C\tArray value\r\nAK2443[0x02] :\t", 0), 0u) << dump;
  size_t rows = 0;
  for (size_t at = dump.find("\nAK2443[0x"); at != std::string::npos; at = dump.find("\nAK2443[0x", at + 1)) ++rows;
  EXPECT_EQ(rows, 37u) << dump;
  EXPECT_NE(dump.find("AK2443[0x26] :\t"), std::string::npos) << dump;
}

TEST_F(AudioNodeTest, WithoutTheSerialBitTheNodeActsSilently) {
  UINT8 stored = 0;
  const std::string out = Answer("vr 12", {}, [&] { stored = LoudGainNormal; },
                                 DEFAULT_DEBUG_MASK & ~KSERIAL);
  EXPECT_EQ(out, "");
  EXPECT_EQ(stored, 40);
  EXPECT_EQ(Answer("vr 99", {}, {}, DEFAULT_DEBUG_MASK & ~KSERIAL), "");
}

TEST_F(AudioNodeTest, AmpDrivesBothAmplifierLinesAndTheStatusBits) {
  constexpr unsigned kEarAmp = 22, kSpeakerAmp = 18;
  UINT8 status = 0;
  const auto take_status = [&] { status = TheAudioManager.m_cAmpStatus; };
  EXPECT_EQ(Answer("amp on", [] { TheAudioManager.m_cAmpStatus = 0x80; }, take_status),
            "Set Amp Power\r\n");
  EXPECT_TRUE(Chip().gpio.level(kEarAmp));
  EXPECT_TRUE(Chip().gpio.level(kSpeakerAmp));
  EXPECT_EQ(status, 0x91);
  const auto amp_on = [] {
    CSerialParser parser;
    CPNAudio audio;
    parser.Bind(&audio);
    parser.Parser("amp on");
    TheAudioManager.m_cAmpStatus = 0xFF;
  };
  Answer("amp off", amp_on, take_status);
  EXPECT_FALSE(Chip().gpio.level(kEarAmp));
  EXPECT_FALSE(Chip().gpio.level(kSpeakerAmp));
  EXPECT_EQ(status, 0xEE);
  EXPECT_EQ(Answer("amp 1"), "  Error: undefined parameter \r\n");
}

TEST_F(AudioNodeTest, HelpListsEveryCommandButAv) {
  std::string out;
  StartFresh();
  Awake([] {
    CPNAudio audio;
    audio.PrintCmd();
  });
  out = Uart0Text();
  EXPECT_EQ(out,
            "\t[========== Audio Node ==========]\r\n\tak_info\r\n\tvol [index(0~14)]\r\n"
            "\tmvol [index(0~7)]\r\n\tbass [index(0~3)]\r\n\tearjack [on/off]\r\n"
            "\tbt [on/off]\r\n\tmute [on/off]\r\n\tsilent [on/off]\r\n\tak [on/off]\r\n"
            "\tamp [on/off]\r\n\tvr [gain db(-28~12)]\r\n\tevr [gain db(-28~12)]\r\n"
            "\tbtvr [gain db(-28~12)]\r\n\trxa [gain db(-31~0)]\r\n\terxa [gain db(-31~0)]\r\n"
            "\tmic [gain db(-20~10)]\r\n\tfs [index(3~11)]  ==>  ex) 3:48K ~ 11:8K\r\n");
}

}  // namespace
