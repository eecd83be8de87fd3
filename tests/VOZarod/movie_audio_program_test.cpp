// The movie images' audio program driven through the host port as the frame-audio glue drives
// it: both transfer buffers filled before the start, each fill request answered by refilling
// the buffer the DSP has just finished. What it plays at its serial port is compared with
// a reference decode of the same stream: ffmpeg's for AAC access units, sox's (opencore) for
// AMR-NB frames, mpg123's for MP3 frames.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/mutate.h"
#include "support/temp_dir.h"
#include "tests/VOZarod/dsp_board.h"
#include "tests/VOZarod/dsp_program_commands.h"

namespace dsp_test {
namespace {

constexpr UINT32 kBuf0 = 0x02E59B00;


UINT16 LoadAudio(UINT16 codec, UINT32 size, UINT32 rate, UINT16 channels, std::vector<UINT16>* reply = nullptr) {
  return LoadDecoder(codec, kBuf0, kBuf0 + size, size, rate, channels, reply);
}

UINT32 NextRequest() { return dsp_test::NextRequest(400); }

std::vector<UINT8> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

using Frames = std::vector<std::vector<UINT8>>;

// ADTS frames without CRC, their headers taken off: the raw units an MP4 track holds.
Frames RawAac(const std::vector<UINT8>& s) {
  Frames out;
  for (size_t i = 0; i + 7 <= s.size();) {
    const size_t len = ((s[i + 3] & 3u) << 11) | (s[i + 4] << 3) | (s[i + 5] >> 5);
    if (s[i] != 0xFF || len < 7 || i + len > s.size()) break;
    out.emplace_back(s.begin() + static_cast<std::ptrdiff_t>(i + 7), s.begin() + static_cast<std::ptrdiff_t>(i + len));
    i += len;
  }
  return out;
}

// Storage-format AMR-NB frames after the file's magic.
Frames AmrFrames(const std::vector<UINT8>& s) {
  static const size_t kBytes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 0, 0, 0, 0, 0, 0, 1};
  Frames out;
  for (size_t i = 6; i < s.size();) {
    const size_t len = kBytes[(s[i] >> 3) & 0xF];
    if (len == 0 || i + len > s.size()) break;
    out.emplace_back(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(i + len));
    i += len;
  }
  return out;
}


// Four frames into transfer buffer `k`: records {word count, words}, or AMR's 64-byte slots
// spread over 16-bit words.
void FillBuffer(unsigned k, UINT32 size, const Frames& f, size_t& next, bool amr) {
  UINT8* p = At(kBuf0 + k * size);
  std::memset(p, 0, size);
  for (int r = 0; r < 4 && next < f.size(); ++r, ++next) {
    const auto& u = f[next];
    if (amr) {
      UINT8* slot = p + 64 * r;
      slot[0] = u[0];
      for (size_t i = 1; i < 32; ++i) slot[2 * i - 1] = slot[2 * i] = i < u.size() ? u[i] : 0;
      continue;
    }
    const size_t words = (u.size() + 1) / 2;
    p[0] = static_cast<UINT8>(words);
    p[1] = static_cast<UINT8>(words >> 8);
    std::memcpy(p + 2, u.data(), u.size());
    // An odd frame's record carries the byte that follows it in the stream, as the ARM queues
    // it: the next frame's first byte.
    if (u.size() % 2 == 1) p[2 + u.size()] = 0xFF;
    p += 2 + 2 * words;
  }
}

// SNR (dB) of `got` against `want` at the best shift of `got` within +-`lag` samples, over
// what both hold from `want`'s sample `from` to `from` samples before its end (the decoders'
// start-up and flush differ).
double AlignedSnr(const std::vector<int16_t>& want, const std::vector<int16_t>& got, size_t from, long lag,
                  long* best_shift) {
  double best = -1e9;
  for (long d = -lag; d <= lag; ++d) {
    double sig = 0, err = 0;
    for (size_t i = from; i + from < want.size(); ++i) {
      const long j = static_cast<long>(i) + d;
      if (j < 0 || j >= static_cast<long>(got.size())) continue;
      sig += double(want[i]) * want[i];
      const double e = double(want[i]) - got[static_cast<size_t>(j)];
      err += e * e;
    }
    const double snr = 10 * std::log10((sig + 1) / (err + 1));
    if (snr > best) best = snr, *best_shift = d;
  }
  return best;
}

struct Case {
  const char* name;
  UINT16 codec;
  UINT32 size, rate;
  UINT16 channels;
  const char* make;  // writes s.<ext> in the folder; %s the folder
  const char* file;
  // The reference decode, first channel as 16-bit samples: the coded file's path, then the
  // output's.
  const char* reference;
  Frames (*split)(const std::vector<UINT8>&);
  bool amr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr const char* kFfmpegRef = "ffmpeg -nostdin -v error -y -i '%s' -f s16le -af 'pan=mono|c0=c0' '%s'";

class MovieAudioProgramTest : public DspBoard, public ::testing::WithParamInterface<Case> {};

TEST_P(MovieAudioProgramTest, PlaysWhatTheReferenceDecodes) {
  const Case& c = GetParam();
  testsupport::TempDir tmp;
  char cmd[600];
  std::snprintf(cmd, sizeof cmd, c.make, tmp.path().c_str());
  ASSERT_EQ(std::system(cmd), 0) << cmd;
  const std::string coded = tmp / c.file, ref = tmp / "ref.raw";
  std::snprintf(cmd, sizeof cmd, c.reference, coded.c_str(), ref.c_str());
  ASSERT_EQ(std::system(cmd), 0) << cmd;
  const Frames frames = c.split(ReadFile(coded));
  ASSERT_GE(frames.size(), 20u);
  std::vector<UINT8> rb = ReadFile(ref);
  std::vector<int16_t> want(rb.size() / 2);
  std::memcpy(want.data(), rb.data(), want.size() * 2);

  std::vector<int16_t> left;
  unsigned port_rate = 0;
  dsp->audio_port().set_tap([&](const int16_t* s, size_t n, unsigned rate) {
    for (size_t i = 0; i < n; ++i) left.push_back(s[2 * i]);
    port_rate = rate;
  });
  RunDsp([&] {
    TestImage image("MPEG4SBR");
    ASSERT_EQ(HDI_loadDSPCode(image.get()), 0);
    std::vector<UINT16> reply;
    ASSERT_EQ(LoadAudio(c.codec, c.size, c.rate, c.channels, &reply), 0x4913);
    EXPECT_EQ((UINT32{reply[10]} << 16) | reply[11], c.rate);
    size_t next = 0;
    FillBuffer(0, c.size, frames, next, c.amr);
    FillBuffer(1, c.size, frames, next, c.amr);
    ASSERT_EQ(Command({0x0914, 3, 1}), 0x4914);
    for (UINT32 want_seq = 1; next < frames.size(); ++want_seq) {
      ASSERT_EQ(NextRequest(), want_seq);
      // Request n: buffer (n - 1) mod 2 is done and the other one plays.
      FillBuffer((want_seq - 1) % 2, c.size, frames, next, c.amr);
    }
    // The last two buffers play, then silence: the ARM clears what it cannot refill.
    for (int i = 0; i < 3; ++i) {
      const UINT32 seq = NextRequest();
      if (seq != 0) FillBuffer((seq - 1) % 2, c.size, frames, next, c.amr);
    }
    EXPECT_EQ(Command({0x0915, 3}), 0x4915);
  });
  EXPECT_EQ(port_rate, c.rate);
  long shift = 0;
  const double snr = AlignedSnr(want, left, c.amr ? 320 : 3456, 2400, &shift);
  EXPECT_GE(snr, 30.0) << c.name << " shift " << shift;
  // Every frame played: the sound lasts as long as the reference, within a frame.
  size_t last = 0;
  for (size_t i = 0; i < left.size(); ++i) {
    if (std::abs(left[i]) > 200) last = i;
  }
  size_t want_last = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::abs(want[i]) > 200) want_last = i;
  }
  EXPECT_NEAR(double(last) - double(shift), double(want_last), c.amr ? 160 : 1152) << c.name;
}

// Damaged units: frames with bytes changed, word counts that run past the buffer, empty and
// garbage records. The program keeps playing at its rate and asking for more; nothing it reads
// lies outside the two buffers.
TEST_P(MovieAudioProgramTest, DamagedUnitsPlayOn) {
  const Case& c = GetParam();
  testsupport::TempDir tmp;
  char cmd[600];
  std::snprintf(cmd, sizeof cmd, c.make, tmp.path().c_str());
  ASSERT_EQ(std::system(cmd), 0) << cmd;
  Frames frames = c.split(ReadFile(tmp / c.file));
  ASSERT_GE(frames.size(), 20u);
  unsigned seed = 12345;
  auto next_random = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  // Units (1,600 in the suite): each a real frame with a few bytes changed, cut short, or
  // garbage.
  const int count = testsupport::FuzzRounds(1600, 400);
  Frames damaged;
  for (int i = 0; i < count; ++i) {
    std::vector<UINT8> u = frames[static_cast<size_t>(i) % frames.size()];
    switch (next_random() % 4) {
      case 0:
        for (int k = 0; k < 4; ++k) u[next_random() % u.size()] ^= static_cast<UINT8>(1 + next_random() % 255);
        break;
      case 1: u.resize(1 + next_random() % u.size()); break;
      case 2:
        for (UINT8& b : u) b = static_cast<UINT8>(next_random());
        break;
      default: break;
    }
    damaged.push_back(std::move(u));
  }
  size_t frames_played = 0;
  dsp->audio_port().set_tap([&](const int16_t*, size_t n, unsigned) { frames_played += n; });
  UINT32 requests = 0;
  RunDsp([&] {
    TestImage image("MPEG4SBR");
    ASSERT_EQ(HDI_loadDSPCode(image.get()), 0);
    ASSERT_EQ(LoadAudio(c.codec, c.size, c.rate, c.channels), 0x4913);
    size_t next = 0;
    FillBuffer(0, c.size, damaged, next, c.amr);
    FillBuffer(1, c.size, damaged, next, c.amr);
    ASSERT_EQ(Command({0x0914, 3, 1}), 0x4914);
    while (next < damaged.size()) {
      const UINT32 seq = NextRequest();
      ASSERT_EQ(seq, requests + 1);
      requests = seq;
      FillBuffer((seq - 1) % 2, c.size, damaged, next, c.amr);
      // Now and then a word count that runs past the buffer.
      if (seq % 7 == 0 && !c.amr) {
        UINT8* p = At(kBuf0 + ((seq - 1) % 2) * c.size);
        p[0] = p[1] = 0xFF;
      }
    }
    EXPECT_EQ(Command({0x0915, 3}), 0x4915);
  }, (60 + count / 20) * sim::kSecond);  // the units play in real time: at most 50 ms each
  EXPECT_EQ(requests, (damaged.size() + 3) / 4 - 2);
  EXPECT_GT(frames_played, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, MovieAudioProgramTest,
    ::testing::Values(
        Case{"aac", 10, 6400, 44100, 1,
             "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:d=1 -c:a aac -b:a 96k "
             "-f adts %s/s.aac",
             "s.aac", kFfmpegRef, RawAac, false},
        Case{"aac-stereo", 10, 6400, 22050, 2,
             "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=700:sample_rate=22050:d=1 -ac 2 -c:a aac "
             "-b:a 64k -f adts %s/s.aac",
             "s.aac", kFfmpegRef, RawAac, false},
        // sox reads AMR-NB with opencore's decoder, which the program uses too; ffmpeg's own
        // decoder differs from it by about 20 dB.
        Case{"amr", 11, 256, 8000, 1,
             "sox -n -r 8000 -c 1 -t amr-nb %s/s.amr synth 1 sine 300 vol 0.5", "s.amr",
             "sox '%s' -t s16 '%s'", AmrFrames, true},
        // Frames of odd length: their records carry a byte that is no part of the stream.
        Case{"mp3", 7, 6400, 44100, 2,
             "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=1000:sample_rate=44100:d=1 -ac 2 "
             "-c:a libmp3lame -b:a 128k -write_xing 0 %s/s.mp3",
             "s.mp3", "mpg123 -q -s '%s' | sox -t s16 -r 44100 -c 2 - -t s16 '%s' remix 1", Mp3Frames, false}),
    [](const ::testing::TestParamInfo<Case>& i) {
      std::string n = i.param.name;
      for (char& ch : n) ch = ch == '-' ? '_' : ch;
      return n;
    });

}  // namespace
}  // namespace dsp_test
