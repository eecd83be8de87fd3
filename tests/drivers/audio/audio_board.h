// The board the audio firmware tests run on: the chip's models on the register bus, the codec
// on its two-wire bus with the output stage and its amplifiers behind it, and a recording of
// what a person near the phone hears. Each test starts with the firmware's audio globals as
// static construction leaves them, the board semaphores created and the bus idle.

#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/superpage.h"
#include "drivers/GIO/gio.h"
#include "drivers/I2C/i2c.h"
#include "base/semaphore.h"
#include "drivers/audio/audio_manager.h"
#include "MsgRouter/inc/msgrouter.h"
#include "support/modem_link.h"
#include "platform/board/ak2443.h"
#include "platform/board/audio_out.h"
#include "platform/board/test_tone.h"
#include "platform/board/two_wire.h"
#include "platform/dm340/chip.h"
#include "support/firmware_fixture.h"
#include "tests/platform/dm340/chip_fixture.h"

namespace audio_test {

// What the output stage handed on, with level and pitch measures over a stretch of it.
class Heard : public board::AudioSink {
 public:
  void play(const int16_t* stereo, size_t frames) override {
    samples.insert(samples.end(), stereo, stereo + 2 * frames);
  }
  void clear() { samples.clear(); }
  int peak(int channel) const {
    int p = 0;
    for (size_t i = channel; i < samples.size(); i += 2) p = std::max(p, std::abs(samples[i]));
    return p;
  }
  std::vector<int16_t> samples;
};

inline double Db(double decibels) { return std::pow(10.0, decibels / 20); }

// "W 4F: 07 0C": one register write as the bus model decodes it.
inline std::string W(unsigned reg, unsigned value) {
  char s[24];
  std::snprintf(s, sizeof s, "W 4F: %02X %02X", reg, value);
  return s;
}

class AudioBoardTest : public testsupport::FirmwareTest {
 protected:
  static constexpr unsigned kCodecBusDriver = 1;

  void SetUp() override {
    chip.attach();
    bus.add(&codec);
  }

  void TearDown() override {
    FirmwareTest::TearDown();
    out.reset();
    chip.detach();
  }

  // Inside the machine, before each body: fresh globals, semaphores, lines and output stage.
  void StartInTask() override {
    TheAudioManager.~CAudioManager();
    new (&TheAudioManager) CAudioManager();
    ResetSuperPage();
    testsupport::TheModemLink().Start();
    bSemaInited = FALSE;
    if (with_semaphores) { ASSERT_EQ(Semaphore_Init(), 0); }
    DM320_GIO_Init();
    DM320_I2C_Init(eDM320_I2C_SPEED_400KHZ);
    out = std::make_unique<board::AudioOut>(sim::events(), chip.gpio, codec);
    out->set_sink(&heard);
    codec.connect(board::Ak2443::Input::kDsp, &tone);
  }

  // The manager's start-up: the codec configured, the melody volume given.
  void InitAudio() {
    TheAudioManager.Init();
    bus.clear_trace();
  }

  // Lets `ms` of simulated time pass and answers what was heard meanwhile, after `settle` ms.
  const Heard& Listen(UNSIGNED ms, UNSIGNED settle = 30) {
    NU_Sleep(settle);
    heard.clear();
    NU_Sleep(ms);
    return heard;
  }

  bool Line(unsigned n) const { return chip.gpio.level(n); }

  bool with_semaphores = true;  // false: as at the first driver initialisation
  dm340_test::FakeLines lines;
  dm340::Chip chip{sim::events(), lines};
  board::TwoWireBus bus{chip.gpio, board::Ak2443::kScl, board::Ak2443::kSda, kCodecBusDriver};
  board::Ak2443 codec{chip.gpio};
  std::unique_ptr<board::AudioOut> out;
  board::TestTone tone{1000, 16384, 16384};
  Heard heard;
};

}  // namespace audio_test
