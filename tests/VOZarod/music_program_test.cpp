// The DSP's music program "mp3dec" driven through the host port as the codec manager drives
// it: numbered fill requests for alternating buffers, frames decoded and played at the
// stream's rate through the serial port, silence for what lies beyond a buffer, nothing read
// outside the buffers, refusals, the equaliser's words and the band energies.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/port/sdram.h"
#include "support/temp_dir.h"
#include "tests/VOZarod/dsp_board.h"
#include "tests/VOZarod/dsp_program_commands.h"

namespace dsp_test {
namespace {

constexpr UINT32 kBuf0 = 0x02E59B00;


UINT16 LoadDecoder(UINT16 codec, UINT32 buf0, UINT32 buf1, UINT32 size, UINT32 rate, std::vector<UINT16>* reply = nullptr) {
  return dsp_test::LoadDecoder(codec, buf0, buf1, size, rate, 2, reply);
}

// Waits for the program's next fill request; its sequence number, or 0 when none came. A song
// of frames first takes four buffers before it sounds, so the program may hold half a second.
UINT32 NextRequest() { return dsp_test::NextRequest(1000); }

// Frames of a Layer III stream, split at their headers.
std::vector<std::vector<UINT8>> Frames(const std::vector<UINT8>& s) { return Mp3Frames(s); }

// Writes `units` as {word count, words} into the buffer at `arm`.
void Fill(UINT32 arm, const std::vector<std::vector<UINT8>>& units) {
  UINT8* p = At(arm);
  for (const auto& u : units) {
    const size_t words = (u.size() + 1) / 2;
    p[0] = static_cast<UINT8>(words);
    p[1] = static_cast<UINT8>(words >> 8);
    std::memcpy(p + 2, u.data(), u.size());
    p += 2 + 2 * words;
  }
}

double Rms(const std::vector<int16_t>& s, size_t from) {
  double e = 0;
  for (size_t i = from; i < s.size(); ++i) e += double(s[i]) * s[i];
  return s.size() > from ? std::sqrt(e / double(s.size() - from)) : 0;
}

class MusicProgramTest : public DspBoard {
 protected:
  void RunProgram(std::function<void()> body) {
    dsp->audio_port().set_tap([this](const int16_t* s, size_t frames, unsigned rate) {
      played.insert(played.end(), s, s + 2 * frames);
      port_rate = rate;
    });
    RunDsp([body] {
      TestImage image("mp3dec");
      ASSERT_EQ(HDI_loadDSPCode(image.get()), 0);
      body();
    });
  }
  std::vector<int16_t> played;
  unsigned port_rate = 0;
  testsupport::TempDir tmp;
};

TEST_F(MusicProgramTest, FramesArePlayedFromNumberedAlternatingBuffers) {
  const std::string mp3 = tmp / "t.mp3";
  ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=1000:sample_rate=44100:d=1 "
                         "-ac 2 -c:a libmp3lame -b:a 128k '" + mp3 + "'").c_str()),
            0);
  std::ifstream f(mp3, std::ios::binary);
  const auto frames = Frames({std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()});
  ASSERT_GE(frames.size(), 24u);
  RunProgram([&] {
    EXPECT_EQ(Command({0x0999, 3}), 0x1999);  // unknown
    EXPECT_EQ(LoadDecoder(9, kBuf0, kBuf0 + 6400, 6400, 44100), 0x2913);  // not a codec of this program
    std::vector<UINT16> reply;
    ASSERT_EQ(LoadDecoder(7, kBuf0, kBuf0 + 6400, 6400, 44100, &reply), 0x4913);
    EXPECT_EQ((UINT32{reply[10]} << 16) | reply[11], 44100u);
    EXPECT_EQ(Command({0x0914, 3, 1}), 0x4914);
    size_t next = 0;
    for (UINT32 want = 1; next + 4 <= frames.size(); ++want) {
      ASSERT_EQ(NextRequest(), want);
      // Buffer 1 for odd requests, buffer 2 for even ones: the ARM keeps its own count.
      Fill(kBuf0 + (want % 2 == 1 ? 0 : 6400),
           {frames.begin() + static_cast<std::ptrdiff_t>(next), frames.begin() + static_cast<std::ptrdiff_t>(next + 4)});
      next += 4;
    }
    // Nothing more: the program asks again and plays silence.
    NU_Sleep(600);
    EXPECT_EQ(Command({0x0915, 3}), 0x4915);
  });
  EXPECT_EQ(port_rate, 44100u);
  // Every frame was played, in time: as many sound frames as the stream's frames hold.
  size_t first = 0, last = 0;
  for (size_t i = 0; i < played.size(); ++i) {
    if (std::abs(played[i]) > 300) last = i, first = first == 0 ? i : first;
  }
  const double seconds = double(last - first) / 2 / 44100;
  EXPECT_NEAR(seconds, (frames.size() / 4 * 4) * 1152 / 44100.0, 0.08);
  // The tone without a gap: every 50 ms as loud as the middle's.
  const double middle = Rms({played.begin() + static_cast<std::ptrdiff_t>((first + last) / 2),
                             played.begin() + static_cast<std::ptrdiff_t>((first + last) / 2 + 4410)},
                            0);
  EXPECT_GT(middle, 1000);
  for (size_t at = first + 4410; at + 2 * 4410 < last; at += 4410) {
    EXPECT_NEAR(Rms({played.begin() + static_cast<std::ptrdiff_t>(at), played.begin() + static_cast<std::ptrdiff_t>(at + 4410)}, 0),
                middle, middle / 20)
        << at;
  }
}

TEST_F(MusicProgramTest, WhatLiesBeyondABufferIsSilenceAndNeverRead) {
  RunProgram([&] {
    // A buffer in SDRAM's last bytes whose unit claims more words than the buffer holds.
    const UINT32 end_buf = dm340::kSdramEnd - 64;
    ASSERT_EQ(LoadDecoder(7, end_buf, kBuf0, 64, 44100), 0x4913);
    UINT8* p = At(end_buf);
    std::memset(p, 0, 64);
    p[0] = 0xFF;
    p[1] = 0x7F;  // 0x7FFF words
    p[2] = 0xFF;
    p[3] = 0xFB;
    p[4] = 0x90;
    EXPECT_EQ(Command({0x0914, 3, 1}), 0x4914);
    EXPECT_EQ(NextRequest(), 1u);
    EXPECT_NE(NextRequest(), 0u);  // it went on asking: the unit was played as silence
    EXPECT_EQ(Command({0x0915, 3}), 0x4915);
    // Buffers that leave SDRAM are never taken.
    ASSERT_EQ(LoadDecoder(7, dm340::kSdramEnd - 16, dm340::kSdramEnd - 8, 6400, 44100), 0x4913);
    EXPECT_EQ(Command({0x0914, 3, 1}), 0x4914);
    for (int i = 0; i < 3; ++i) EXPECT_NE(NextRequest(), 0u);
    EXPECT_EQ(Command({0x0915, 3}), 0x4915);
  });
  for (int16_t s : played) ASSERT_EQ(s, 0);
}

TEST_F(MusicProgramTest, TheEqualiserTakesItsBandsAndTheEnergiesFollowTheSound) {
  // PCM: a 1 kHz tone the ARM decoded, 4608 frames a buffer.
  std::vector<int16_t> tone(2 * 4608);
  for (size_t i = 0; i < 4608; ++i) {
    tone[2 * i] = tone[2 * i + 1] = static_cast<int16_t>(4000 * std::sin(2 * M_PI * 1000 * double(i) / 44100));
  }
  std::vector<UINT16> energies;
  UINT16 taken = 1;
  RunProgram([&] {
    ASSERT_EQ(LoadDecoder(6, kBuf0, kBuf0 + 0x4800, 0x2400, 44100), 0x4913);
    EXPECT_EQ(Command({0x0914, 3, 1}), 0x4914);
    const UINT16 bands[5] = {0, 0, 6, 0, 0}, on = 1;
    for (UINT32 n = 1; n <= 12; ++n) {
      ASSERT_EQ(NextRequest(), n);
      std::memcpy(At(kBuf0 + (n % 2 == 1 ? 0 : 0x4800)), tone.data(), tone.size() * 2);
      if (n == 8) {  // then +6 dB at 1 kHz
        HDI_writeData(bands, 5, 0x106);
        HDI_writeData(&on, 1, 0x10B);
        HDI_writeData(&on, 1, 0x10C);
      }
    }
    NU_Sleep(200);
    energies.resize(10);
    HDI_readData(energies.data(), 10, 0x10D);
    HDI_readData(&taken, 1, 0x10B);
    EXPECT_EQ(Command({0x0915, 3}), 0x4915);
  });
  EXPECT_EQ(taken, 0);
  // Energies: 0xCC and up, the 1 kHz band's the highest.
  for (UINT16 e : energies) EXPECT_GE(e & 0xFF, 0xCC);
  EXPECT_EQ(std::max_element(energies.begin(), energies.end()) - energies.begin(), 5);
  // Before the change the tone plays as sent; after it 6 dB louder.
  size_t first = 0;
  while (first < played.size() && played[first] == 0) ++first;
  // (sample counts: two a frame, 9216 a buffer)
  const std::vector<int16_t> before(played.begin() + static_cast<std::ptrdiff_t>(first) + 1000,
                                    played.begin() + static_cast<std::ptrdiff_t>(first) + 9216);
  EXPECT_NEAR(Rms(before, 0), 4000 / std::sqrt(2.0), 40);
  ASSERT_GT(played.size(), first + 40000);
  const std::vector<int16_t> after(played.end() - 20000, played.end() - 2000);
  EXPECT_NEAR(20 * std::log10(Rms(after, 0) / Rms(before, 0)), 6.0, 0.5);
}

}  // namespace
}  // namespace dsp_test
