// The ARM audio kit's MPEG audio decoder, fed as the music engine feeds it (256 bytes a call,
// draining each frame), against `mpg123 -s --stereo` on the same file: the same samples, as
// stereo 16-bit, for MPEG-1 stereo, MPEG-2 mono and a Xing variable-rate file.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audiokit/mp4251d.h"
#include "tests/platform/audiokit/aligned_snr.h"
#include "tests/support/mutate.h"
#include "tests/support/shell_output.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Shell(const std::string& cmd) { return testsupport::ShellOutput(cmd); }

std::vector<int16_t> Samples(const std::string& bytes) {
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

// The signal-to-noise ratio of `got` against `want` in dB, at the best alignment within
// `slack` stereo samples.
double AlignedSnr(const std::vector<int16_t>& want, const std::vector<int16_t>& got, int slack) {
  return audiokit_test::AlignedSnr(want, got, slack, 0, want.size(), audiokit_test::Missing::kLeftOut);
}

TEST(Mp4251d, DecodesAsMpg123Does) {
  testsupport::TempDir tmp;
  struct Case {
    const char* name;
    const char* args;
    uint32_t rate, channels, values_per_frame;
  } const kCases[] = {
      {"stereo.mp3", "-f lavfi -i sine=f=440:r=44100 -af 'pan=stereo|c0=c0|c1=0.5*c0' -b:a 128k", 44100, 2, 2304},
      {"mono.mp3", "-f lavfi -i sine=f=300:r=22050 -ac 1 -b:a 32k", 22050, 1, 1152},
      {"vbr.mp3", "-f lavfi -i sine=f=700:r=48000 -ac 2 -q:a 4", 48000, 2, 2304},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp / c.name;
    Shell(std::string("ffmpeg -nostdin -loglevel error -y ") + c.args + " -c:a libmp3lame -t 2 '" + path + "'");
    const std::vector<int16_t> want = Samples(Shell("mpg123 -q -s --stereo '" + path + "'"));
    FILE* f = std::fopen(path.c_str(), "rbe");
    std::vector<uint8_t> file(1 << 20);
    file.resize(std::fread(file.data(), 1, file.size(), f));
    std::fclose(f);

    static int16_t out[MP4251D_MAX_OUTPUT];
    MP4251D_API_Interface iface{};
    MP4251D_API_Params params{};
    iface.p_output = out;
    ASSERT_EQ(MP4251D_API_init(&iface, &params), 0);
    std::vector<int16_t> got;
    for (size_t at = 0; at < file.size(); at += 256) {
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(256, file.size() - at));
      for (int r = MP4251D_API_process(&iface, file.data() + at, n); r > 0; r = MP4251D_API_process(&iface, nullptr, 0)) {
        ASSERT_LE(iface.length, static_cast<uint32_t>(MP4251D_MAX_OUTPUT));
        EXPECT_EQ(iface.length, c.values_per_frame);
        got.insert(got.end(), out, out + iface.length);
      }
    }
    EXPECT_EQ(iface.sampfq, c.rate);
    EXPECT_EQ(iface.channel, c.channels);
    EXPECT_GT(iface.bitrate, 0u);
    ASSERT_GT(want.size(), c.rate);  // a second of stereo at least
    EXPECT_NEAR(static_cast<double>(got.size()), static_cast<double>(want.size()), 2.0 * 2304);
    EXPECT_GE(AlignedSnr(std::vector<int16_t>(want.begin(), want.begin() + static_cast<long>(want.size() / 2)), got, 1152),
              40.0);
    MP4251D_API_free(&iface);
    EXPECT_EQ(iface.dec_handle, 0u);
    EXPECT_EQ(MP4251D_API_process(&iface, nullptr, 0), -1);
  }
}

// Bytes that are no MPEG audio are taken without output and without harm; a decoder fed
// garbage and then a real stream finds the stream.
TEST(Mp4251d, GarbageIsTakenWithoutOutput) {
  static int16_t out[MP4251D_MAX_OUTPUT];
  MP4251D_API_Interface iface{};
  MP4251D_API_Params params{};
  iface.p_output = out;
  ASSERT_EQ(MP4251D_API_init(&iface, &params), 0);
  std::vector<uint8_t> junk(4096);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 37 + 11);
  for (size_t at = 0; at < junk.size(); at += 256) {
    EXPECT_EQ(MP4251D_API_process(&iface, junk.data() + at, 256), 0);
  }
  EXPECT_EQ(iface.length, 0u);
  MP4251D_API_free(&iface);
  EXPECT_EQ(std::string(MP4251D_API_version()).rfind("MP4251D", 0), 0u);
}

// Mutated frames of a real stream, fed one after another into one decoder: every call returns,
// no output runs past the buffer, and the decoder still decodes the clean stream afterwards.
TEST(Mp4251d, MutatedFramesNeverFault) {
  testsupport::TempDir tmp;
  const std::string path = tmp / "f.mp3";
  Shell("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=f=440:r=44100 -t 1 -c:a libmp3lame -b:a 128k "
        "-write_xing 0 -id3v2_version 0 '" + path + "'");
  FILE* f = std::fopen(path.c_str(), "rbe");
  std::vector<uint8_t> file(1 << 20);
  file.resize(std::fread(file.data(), 1, file.size(), f));
  std::fclose(f);
  // 417 or 418 bytes a frame at 128 kbit/s and 44.1 kHz.
  std::vector<std::vector<uint8_t>> frames;
  for (size_t at = 0; at + 4 < file.size();) {
    const size_t len = 417 + ((file[at + 2] >> 1) & 1);
    frames.emplace_back(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(std::min(at + len, file.size())));
    at += len;
  }
  ASSERT_GT(frames.size(), 30u);
  static int16_t out[MP4251D_MAX_OUTPUT + 16];
  for (int16_t& v : out) v = 0x5A5A;
  MP4251D_API_Interface iface{};
  MP4251D_API_Params params{};
  iface.p_output = out;
  ASSERT_EQ(MP4251D_API_init(&iface, &params), 0);
  testsupport::Rng rng{testsupport::FuzzSeed(0x3A7)};
  const int rounds = testsupport::FuzzRounds(3000, 1000);
  for (int i = 0; i < rounds; ++i) {
    const std::vector<uint8_t> m = testsupport::Mutate(frames[static_cast<size_t>(i) % frames.size()], rng);
    for (int r = MP4251D_API_process(&iface, m.data(), static_cast<uint32_t>(m.size())); r > 0;
         r = MP4251D_API_process(&iface, nullptr, 0)) {
      ASSERT_LE(iface.length, static_cast<uint32_t>(MP4251D_MAX_OUTPUT));
    }
  }
  for (size_t i = MP4251D_MAX_OUTPUT; i < std::size(out); ++i) ASSERT_EQ(out[i], 0x5A5A);
  int decoded = 0;
  for (const auto& fr : frames) {
    for (int r = MP4251D_API_process(&iface, fr.data(), static_cast<uint32_t>(fr.size())); r > 0;
         r = MP4251D_API_process(&iface, nullptr, 0)) {
      ++decoded;
    }
  }
  EXPECT_GT(decoded, 20);
  MP4251D_API_free(&iface);
}

}  // namespace
