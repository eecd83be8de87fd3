// The short-sound player against the ARM serial port model and the codec: what leaves the
// port for a wave, and the task's events.

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/PcmPlayer/pcm_player.h"
#include "base/GLib/bmp_holder.h"
#include "drivers/GIO/gio.h"
#include "drivers/I2C/i2c.h"
#include "base/semaphore.h"
#include "drivers/audio/audio_manager.h"
#include "platform/board/ak2443.h"
#include "platform/board/arm_audio_port.h"
#include "platform/board/audio_out.h"
#include "platform/board/two_wire.h"
#include "platform/dm340/mcbsp.h"
#include "tests/base/board_fixture.h"

namespace {

// A 16-bit mono RIFF WAVE as the resource image holds them: the data tag at `tag_at`, samples
// 1000, 2000, ... of `data_bytes` bytes.
std::vector<UINT8> Wave(UINT32 data_bytes, UINT32 tag_at = 36) {
  std::vector<UINT8> w(tag_at + 8 + data_bytes, 0);
  auto put32 = [&](size_t at, UINT32 v) {
    for (int i = 0; i < 4; ++i) w[at + i] = static_cast<UINT8>(v >> (8 * i));
  };
  std::memcpy(w.data(), "RIFF", 4);
  put32(4, static_cast<UINT32>(w.size() - 8));
  std::memcpy(w.data() + 8, "WAVEfmt ", 8);
  std::memcpy(w.data() + tag_at, "data", 4);
  put32(tag_at + 4, data_bytes);
  for (UINT32 i = 0; i < data_bytes / 2; ++i) {
    const auto v = static_cast<UINT16>(1000 * (i + 1));
    w[tag_at + 8 + 2 * i] = static_cast<UINT8>(v);
    w[tag_at + 9 + 2 * i] = static_cast<UINT8>(v >> 8);
  }
  return w;
}

class PcmPlayerTest : public boot_test::BoardTest {
 protected:
  static constexpr unsigned kCodecBusDriver = 1;

  void SetUp() override {
    BoardTest::SetUp();
    port = std::make_unique<dm340::ArmMcBsp>(sim::events(), Chip().intc);
    port->attach();
    bus = std::make_unique<board::TwoWireBus>(Chip().gpio, board::Ak2443::kScl,
                                              board::Ak2443::kSda, kCodecBusDriver);
    codec = std::make_unique<board::Ak2443>(Chip().gpio);
    bus->add(codec.get());
    wire = std::make_unique<board::ArmAudioPort>(*port);
    codec->connect(board::Ak2443::Input::kPcm, wire.get());
  }
  void TearDown() override {
    out.reset();
    BoardTest::TearDown();
    if (port) port->detach();
    wire.reset();
    codec.reset();
    bus.reset();
    port.reset();
  }

  // The player's port and the audio manager up, as the task's start leaves them.
  void RunPlayer(std::function<void()> body) {
    RunBoardTask(
        [] {
          OpenDebugPort();
          ThePlatform.Create();
          gMcBSP = tHISRInfo{};
          NU_EVENT_GROUP* g = &GetSysInfoPtr(T_PCM_PLAYER)->evGrp;
          *g = NU_EVENT_GROUP{};
          NU_Create_Event_Group(g, const_cast<CHAR*>("T_PCM_PL"));
        },
        [this, body] {
          TheAudioManager.~CAudioManager();
          new (&TheAudioManager) CAudioManager();
          bSemaInited = FALSE;
          Semaphore_Init();
          DM320_GIO_Init();
          DM320_I2C_Init(eDM320_I2C_SPEED_400KHZ);
          TheAudioManager.Init();
          out = std::make_unique<board::AudioOut>(sim::events(), Chip().gpio, *codec);
          gCnt = -1;
          gPcmTransmitting = FALSE;
          InitPCM();
          body();
        });
  }

  std::vector<int16_t> Sent() const { return {port->trace().begin(), port->trace().end()}; }

  std::unique_ptr<dm340::ArmMcBsp> port;
  std::unique_ptr<board::TwoWireBus> bus;
  std::unique_ptr<board::Ak2443> codec;
  std::unique_ptr<board::ArmAudioPort> wire;
  std::unique_ptr<board::AudioOut> out;
};

TEST_F(PcmPlayerTest, WhatLeavesThePortForAWave) {
  struct Case {
    const char* name;
    UINT32 data_bytes;
    size_t samples;  // of the wave, sent between the opening and closing 0
  } const kCases[] = {
      {"100 data bytes: 43 samples, the last 7 unsent", 100, 43},
      {"a tiny wave: only samples inside the copy", 12, 2},
  };
  RunPlayer([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const std::vector<UINT8> wave = Wave(c.data_bytes);
      port->clear_trace();
      PlayWaveFile(wave.data());
      EXPECT_TRUE(gPcmTransmitting);
      NU_Sleep(20);
      std::vector<int16_t> expected = {0};
      for (size_t i = 0; i < c.samples; ++i) expected.push_back(static_cast<int16_t>(1000 * (i + 1)));
      expected.push_back(0);
      EXPECT_EQ(Sent(), expected);
      EXPECT_FALSE(gPcmTransmitting) << "the end interrupt came by the normal path";
      EXPECT_EQ(port->frame_rate(), 16000u);
      StopWaveFile();
      EXPECT_EQ(gCnt, -1);
    }
  });
}

TEST_F(PcmPlayerTest, TheTasksEvents) {
  const std::vector<UINT8> wave = Wave(960);
  RunPlayer([&] {
    TheBmpHolder.Create(PTR_TO_U32(wave.data()));
    TheSuperPage.WaveFileNumber = 0;
    CPcmPlayer player;

    // A stop while nothing plays changes nothing.
    player.Handle(EV_PCM_STOP);
    EXPECT_FALSE(player.m_bPlay);
    EXPECT_TRUE(Sent().empty());

    // While the codec records the port stays silent, yet the sound counts as started.
    TheAudioManager.m_bRecording = true;
    player.Handle(EV_PCM_PLAY);
    EXPECT_TRUE(player.m_bPlay);
    NU_Sleep(40);
    EXPECT_TRUE(Sent().empty());
    TheAudioManager.m_bRecording = false;
    player.Handle(EV_PCM_STOP);
    EXPECT_FALSE(player.m_bPlay);

    // A finish that arrives after a newer sound started leaves the newer one playing.
    player.Handle(EV_PCM_PLAY);
    EXPECT_EQ(gCnt, 0);
    player.Handle(EV_PCM_FINISH);
    EXPECT_TRUE(player.m_bPlay);
    NU_Sleep(3);
    EXPECT_GT(gCnt, 0) << "still sending";
    NU_Sleep(40);
    EXPECT_FALSE(gPcmTransmitting);
    player.Handle(EV_PCM_FINISH);
    EXPECT_FALSE(player.m_bPlay);
    EXPECT_EQ(gCnt, -1);
    EXPECT_EQ(Sent().size(), 480u - 8u + 1u + 2u);
  });
}

TEST_F(PcmPlayerTest, TheDataTagIsLookedForUpToByte158) {
  struct Case {
    UINT32 tag_at;
    BOOL found;
  } const kCases[] = {{36, TRUE}, {158, TRUE}, {160, FALSE}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tag_at);
    const std::vector<UINT8> wave = Wave(100, c.tag_at);
    EXPECT_EQ(GetWaveInfo(wave.data()), c.found);
    if (c.found) {
      EXPECT_EQ(gWaveDataLength, 100u);
      EXPECT_EQ(gWaveStartPosition, c.tag_at + 8);
    }
  }
}

}  // namespace
