// The kit's HE-AAC, AC-3, WMA and Ogg Vorbis decoders fed as the movie engine feeds them, on
// clips ffmpeg and oggenc made, against independent decodes of the same files (faad, oggdec;
// ffmpeg for AC-3 and WMA): the same sound as 16-bit stereo at the same speed, a mono stream
// on both sides. Then damaged input: no fault, no output past the buffers.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audiokit/mp4264d.h"
#include "platform/audiokit/mp4270d.h"
#include "platform/audiokit/vorbisdec.h"
#include "platform/audiokit/wmadec.h"
#include "tests/platform/audiokit/aligned_snr.h"
#include "tests/support/mutate.h"
#include "tests/support/shell_output.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Shell(const std::string& cmd) { return testsupport::ShellOutput(cmd); }

std::vector<uint8_t> ReadFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rbe");
  std::vector<uint8_t> v;
  if (f == nullptr) return v;
  uint8_t buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) v.insert(v.end(), buf, buf + n);
  std::fclose(f);
  return v;
}

// 16-bit samples of a raw decode; a mono decode is doubled into stereo.
std::vector<int16_t> Stereo(const std::string& bytes, int channels) {
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  if (channels == 2) return s;
  std::vector<int16_t> st;
  for (int16_t v : s) {
    st.push_back(v);
    st.push_back(v);
  }
  return st;
}

// The signal-to-noise ratio of `got` against `want` in dB over `want`'s middle, at the best
// alignment within `slack` stereo samples.
double AlignedSnr(const std::vector<int16_t>& want, const std::vector<int16_t>& got, int slack) {
  return audiokit_test::AlignedSnr(want, got, slack, want.size() / 4 & ~size_t{1}, want.size() * 3 / 4,
                                   audiokit_test::Missing::kLoudError);
}

// The stream the pull callbacks below hand out.
std::vector<uint8_t> gStream;
size_t gAt = 0;
uint8_t gPulled[1024];

}  // namespace

extern "C" uint32_t WMAFileCBGetData(uint32_t, uint32_t numBytes, uint8_t** ppData) {
  const uint32_t n = static_cast<uint32_t>(std::min<size_t>({numBytes, sizeof gPulled, gStream.size() - gAt}));
  std::memcpy(gPulled, gStream.data() + gAt, n);
  gAt += n;
  *ppData = gPulled;
  return n;
}

extern "C" uint32_t DECODER__oggRead(uint16_t* pDst, uint32_t strmLen) {
  // The stream's last odd byte comes with a zero behind it.
  const size_t left = gStream.size() - gAt;
  const uint32_t n = static_cast<uint32_t>(std::min<size_t>(strmLen, (left + 1) / 2));
  for (uint32_t i = 0; i < n; ++i) {
    const size_t at = gAt + 2 * i;
    pDst[i] = static_cast<uint16_t>(gStream[at] << 8 | (at + 1 < gStream.size() ? gStream[at + 1] : 0));
  }
  gAt = std::min(gStream.size(), gAt + 2 * n);
  return n;
}

namespace {

void Feed(const std::vector<uint8_t>& bytes) {
  gStream = bytes;
  gAt = 0;
}

// ADTS frames by their length fields.
std::vector<std::vector<uint8_t>> AdtsFrames(const std::vector<uint8_t>& f) {
  std::vector<std::vector<uint8_t>> frames;
  for (size_t at = 0; at + 7 <= f.size();) {
    const size_t len = (f[at + 3] & 3u) << 11 | f[at + 4] << 3 | f[at + 5] >> 5;
    if (f[at] != 0xFF || len < 7 || at + len > f.size()) break;
    frames.emplace_back(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + len));
    at += len;
  }
  return frames;
}

// AC-3 frames as the engine hands them over: 16-bit words, each a byte pair in stream order.
std::vector<std::vector<uint16_t>> Ac3Frames(const std::vector<uint8_t>& f) {
  std::vector<std::vector<uint16_t>> frames;
  for (size_t at = 0; at + 10 <= f.size();) {
    if (f[at] != 0x0B || f[at + 1] != 0x77) break;
    const uint32_t len = MP4270D_getFrameSize(f[at + 4] >> 6, f[at + 4] & 0x3F);
    if (len == 0 || at + len > f.size()) break;
    std::vector<uint16_t> w(len / 2);
    for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<uint16_t>(f[at + 2 * i] << 8 | f[at + 2 * i + 1]);
    frames.push_back(w);
    at += len;
  }
  return frames;
}

std::string Ffmpeg(const std::string& args) { return "ffmpeg -nostdin -loglevel error -y " + args; }

// The WMA v2 stream's parameters as the ASF stream properties carry them (its WAVEFORMATEX,
// found by its format tag, channels and rate).
struct WmaParams {
  uint32_t bytes_per_sec = 0, block_align = 0, encode_opt = 0;
};
WmaParams AsfWmaParams(const std::vector<uint8_t>& f, uint32_t channels, uint32_t rate) {
  const uint8_t want[8] = {0x61, 0x01, static_cast<uint8_t>(channels), 0, static_cast<uint8_t>(rate),
                           static_cast<uint8_t>(rate >> 8), static_cast<uint8_t>(rate >> 16), 0};
  for (size_t i = 0; i + 28 <= f.size(); ++i) {
    if (std::memcmp(f.data() + i, want, sizeof want) != 0) continue;
    const auto le = [&](size_t at, int n) {
      uint32_t v = 0;
      for (int k = n - 1; k >= 0; --k) v = v << 8 | f[i + at + static_cast<size_t>(k)];
      return v;
    };
    return {le(8, 4), le(12, 2), le(22, 2)};
  }
  return {};
}

TEST(KitDecoders, AacAsFaadDecodes) {
  testsupport::TempDir tmp;
  struct Case {
    const char* name;
    const char* args;
    uint32_t rate;
    int channels;
  } const kCases[] = {
      {"stereo.aac", "-f lavfi -i sine=f=440:r=44100 -af 'pan=stereo|c0=c0|c1=0.5*c0' -b:a 128k", 44100, 2},
      {"mono.aac", "-f lavfi -i sine=f=300:r=32000 -ac 1 -b:a 48k", 32000, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp / c.name;
    Shell(Ffmpeg(std::string(c.args) + " -c:a aac -t 2 -f adts '" + path + "'"));
    // faad writes a mono stream as stereo.
    const std::vector<int16_t> want = Stereo(Shell("faad -q -w -f 2 '" + path + "'"), 2);
    const auto frames = AdtsFrames(ReadFile(path));
    ASSERT_GT(frames.size(), 40u);

    uint32_t revision = 0;
    MP4264D_init(&revision);
    MP4264D_Params params{};
    params.bytes[12] = 1;
    MP4264D_MemResult mem{};
    const uint32_t h = MP4264D_createStatic(&params, &mem);
    ASSERT_NE(h, 0u);
    static int16_t out[MP4264D_MAX_OUTPUT + 16];
    for (int16_t& v : out) v = 0x5A5A;
    MP4264D_setOutputBuffer(h, out, out);
    MP4264D_Status set{};
    set.nChannels = static_cast<uint32_t>(c.channels);
    set.streamType = MP4264D_RAW;
    EXPECT_EQ(MP4264D_control(h, MP4264D_SET, &set), 0);
    std::vector<int16_t> got;
    for (const auto& fr : frames) {
      const int r = MP4264D_process(h, fr.data(), static_cast<uint32_t>(fr.size()));
      ASSERT_GE(r, 0);
      if (r == 0) continue;
      EXPECT_EQ(r, 1024);
      uint32_t count = 0;
      const int16_t* s = MP4264D_getSamples(h, &count);
      ASSERT_EQ(count, 2u * static_cast<uint32_t>(r));
      got.insert(got.end(), s, s + count);
    }
    for (size_t i = MP4264D_MAX_OUTPUT; i < std::size(out); ++i) ASSERT_EQ(out[i], 0x5A5A);
    MP4264D_Status st{};
    MP4264D_control(h, MP4264D_GET, &st);
    EXPECT_EQ(st.lastFrameSampleRate, c.rate);
    EXPECT_EQ(st.lastFrameChannels, static_cast<uint32_t>(c.channels));
    EXPECT_NEAR(static_cast<double>(got.size()), static_cast<double>(want.size()), 2.0 * 2048);
    EXPECT_GE(AlignedSnr(want, got, 1024), 40.0);
    // Too short for a frame: nothing, and no fault.
    const uint8_t six[6] = {0xFF, 0xF1, 0x50, 0x80, 0x00, 0xDF};
    EXPECT_EQ(MP4264D_process(h, six, sizeof six), 0);
    MP4264D_delete(h);
    EXPECT_EQ(MP4264D_process(h, frames[0].data(), static_cast<uint32_t>(frames[0].size())), -1);
  }
}

TEST(KitDecoders, Ac3FrameSizes) {
  struct Row {
    uint32_t rate, code, bytes;
  } const kRows[] = {{0, 0, 128}, {0, 37, 2560}, {1, 0, 138}, {1, 1, 140}, {1, 36, 2786},
                     {1, 37, 2788}, {2, 0, 192}, {2, 37, 3840}, {3, 0, 0}, {0, 38, 0}};
  for (const Row& r : kRows) EXPECT_EQ(MP4270D_getFrameSize(r.rate, r.code), r.bytes) << r.rate << " " << r.code;
}

TEST(KitDecoders, Ac3AsFfmpegDecodes) {
  testsupport::TempDir tmp;
  struct Case {
    const char* name;
    const char* args;
    uint32_t rate;
    int channels;  // of the reference decode; 0: surround, mixed down, not compared sample by sample
  } const kCases[] = {
      {"stereo.ac3", "-f lavfi -i sine=f=440:r=48000 -af 'pan=stereo|c0=c0|c1=0.5*c0' -b:a 192k", 48000, 2},
      {"mono.ac3", "-f lavfi -i sine=f=300:r=44100 -ac 1 -b:a 96k", 44100, 1},
      {"surround.ac3", "-f lavfi -i sine=f=500:r=48000 -af 'pan=5.1|c0=c0|c1=c0|c2=c0|c3=0*c0|c4=c0|c5=c0' -b:a 384k", 48000,
       0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp / c.name;
    Shell(Ffmpeg(std::string(c.args) + " -c:a ac3 -t 2 -f ac3 '" + path + "'"));
    const auto frames = Ac3Frames(ReadFile(path));
    ASSERT_GT(frames.size(), 50u);
    static int16_t out[MP4270D_MAX_OUTPUT + 16];
    for (int16_t& v : out) v = 0x5A5A;
    static uint16_t pk[MP4270D_MAX_FRAME / 2];
    MP4270D_Status st{};
    st.disableSurroundChannels = 1;
    const uint32_t h = MP4270D_initialize(out, pk, &st, nullptr);
    ASSERT_NE(h, 0u);
    std::vector<int16_t> got;
    for (const auto& fr : frames) {
      ASSERT_GT(MP4270D_process(h, fr.data(), static_cast<uint32_t>(2 * fr.size())), 0);
      uint32_t n = 0;
      const int16_t* s = MP4270D_getSamples(h, &n);
      ASSERT_EQ(n, 3072u);
      got.insert(got.end(), s, s + n);
    }
    for (size_t i = MP4270D_MAX_OUTPUT; i < std::size(out); ++i) ASSERT_EQ(out[i], 0x5A5A);
    EXPECT_EQ(st.lastFrameSampleRate, c.rate);
    EXPECT_EQ(got.size(), frames.size() * 3072);
    if (c.channels == 0) {
      double energy = 0;
      for (int16_t v : got) energy += static_cast<double>(v) * v;
      EXPECT_GT(energy / static_cast<double>(got.size()), 1e5);  // a tone, not silence
      continue;
    }
    const std::vector<int16_t> want = Stereo(Shell(Ffmpeg("-i '" + path + "' -f s16le -")), c.channels);
    EXPECT_EQ(got.size(), want.size());
    EXPECT_GE(AlignedSnr(want, got, 256), 40.0);
  }
}

// A tone made by ffmpeg from `args`, at `rate` with `channels`.
struct ToneCase {
  const char* name;
  const char* args;
  uint32_t rate, channels;
};

TEST(KitDecoders, WmaAsFfmpegDecodes) {
  testsupport::TempDir tmp;
  using Case = ToneCase;
  const Case kCases[] = {
      {"stereo.asf", "-f lavfi -i sine=f=440:r=44100 -af 'pan=stereo|c0=c0|c1=0.5*c0' -b:a 128k", 44100, 2},
      {"mono.asf", "-f lavfi -i sine=f=300:r=22050 -ac 1 -b:a 32k", 22050, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp / c.name;
    Shell(Ffmpeg(std::string(c.args) + " -c:a wmav2 -t 2 '" + path + "'"));
    const WmaParams w = AsfWmaParams(ReadFile(path), c.channels, c.rate);
    const uint32_t align = w.block_align;
    ASSERT_GT(align, 0u);
    Shell(Ffmpeg("-i '" + path + "' -map 0:a -c copy -f data '" + (tmp / "raw") + "'"));
    Feed(ReadFile(tmp / "raw"));
    ASSERT_EQ(gStream.size() % align, 0u);
    const std::vector<int16_t> want =
        Stereo(Shell(Ffmpeg("-i '" + path + "' -f s16le -")), static_cast<int>(c.channels));

    uint32_t state = 0;
    ASSERT_EQ(WMADEC_create(&state), WMADEC_OK);
    ASSERT_EQ(WMADEC_setAsfParams(state, c.rate, w.bytes_per_sec, align, 2, c.channels, w.encode_opt), WMADEC_OK);
    ASSERT_EQ(WMADEC_init(state), WMADEC_OK);
    static int16_t out[2 * WMADEC_MAX_PAIRS + 16];
    for (int16_t& v : out) v = 0x5A5A;
    std::vector<int16_t> got;
    for (int guard = 0; guard < 10000; ++guard) {
      uint32_t n = 0;
      if (WMADEC_process(state, &n) != WMADEC_OK) {
        if (gAt >= gStream.size()) break;
        continue;
      }
      const uint32_t s = WMADEC_getData(state, out, n);
      ASSERT_LE(s, n);
      got.insert(got.end(), out, out + 2 * s);
    }
    for (size_t i = 2 * WMADEC_MAX_PAIRS; i < std::size(out); ++i) ASSERT_EQ(out[i], 0x5A5A);
    EXPECT_EQ(gAt, gStream.size());
    EXPECT_NEAR(static_cast<double>(got.size()), static_cast<double>(want.size()), 2.0 * 2048);
    EXPECT_GE(AlignedSnr(want, got, 2048), 40.0);
    WMADEC_close(state);
    uint32_t n = 0;
    EXPECT_NE(WMADEC_process(state, &n), WMADEC_OK);
  }
  uint32_t state = 0;
  WMADEC_create(&state);
  EXPECT_EQ(WMADEC_setAsfParams(state, 96000, 16000, 743, 2, 2, 0xF), WMADEC_BAD_PARAMS);
  EXPECT_EQ(WMADEC_setAsfParams(state, 44100, 16000, 743, 2, 6, 0xF), WMADEC_BAD_PARAMS);
  EXPECT_EQ(WMADEC_init(state), WMADEC_BAD_PARAMS);
  WMADEC_close(state);
}

TEST(KitDecoders, VorbisAsOggdecDecodes) {
  testsupport::TempDir tmp;
  using Case = ToneCase;
  const Case kCases[] = {
      {"stereo", "-f lavfi -i sine=f=440:r=44100 -af 'pan=stereo|c0=c0|c1=0.5*c0'", 44100, 2},
      {"mono", "-f lavfi -i sine=f=300:r=22050 -ac 1", 22050, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string wav = tmp / (std::string(c.name) + ".wav"), ogg = tmp / (std::string(c.name) + ".ogg");
    Shell(Ffmpeg(std::string(c.args) + " -t 2 '" + wav + "'"));
    Shell("oggenc -Q -q 4 -o '" + ogg + "' '" + wav + "'");
    const std::vector<int16_t> want = Stereo(Shell("oggdec -Q -R -o - '" + ogg + "'"), static_cast<int>(c.channels));
    Feed(ReadFile(ogg));

    static int16_t out[1024 + 16];
    for (int16_t& v : out) v = 0x5A5A;
    VorbisDecInterface dec{};
    ASSERT_EQ(VorbisDec_init(&dec), 1);
    dec.p_output = out;
    std::vector<int16_t> got;
    for (int guard = 0; guard < 100000; ++guard) {
      dec.lengthRequested = 1024;
      VorbisDec_process(&dec);
      if (dec.decState != 0) {
        ASSERT_EQ(dec.decState, VORBISDEC_NEED_DATA);
        ASSERT_EQ(dec.lengthAvailable, 0);
        if (gAt >= gStream.size()) break;
        continue;
      }
      ASSERT_LE(dec.lengthAvailable, 1024);
      ASSERT_EQ(dec.lengthAvailable % 2, 0);
      got.insert(got.end(), out, out + dec.lengthAvailable);
    }
    for (size_t i = 1024; i < std::size(out); ++i) ASSERT_EQ(out[i], 0x5A5A);
    EXPECT_EQ(dec.sampleRate, c.rate);
    EXPECT_EQ(dec.numChannels, c.channels);
    EXPECT_GT(dec.bitRate, 0u);
    EXPECT_NEAR(static_cast<double>(got.size()), static_cast<double>(want.size()), 2.0 * 1024);
    EXPECT_GE(AlignedSnr(want, got, 1024), 40.0);
    VorbisDec_free(&dec);
    VorbisDec_process(&dec);
    EXPECT_EQ(dec.decState, VORBISDEC_BAD_STREAM);
  }
}

// An Ogg stream that is not Vorbis is refused for good; bytes with no page in them ask for more.
TEST(KitDecoders, VorbisRefusesOtherStreams) {
  testsupport::TempDir tmp;
  Shell(Ffmpeg("-f lavfi -i sine=f=440:r=44100 -t 1 -c:a flac -f ogg '" + (tmp / "f.ogg") + "'"));
  static int16_t out[1024];
  VorbisDecInterface dec{};
  VorbisDec_init(&dec);
  dec.p_output = out;
  Feed(ReadFile(tmp / "f.ogg"));
  dec.lengthRequested = 1024;
  VorbisDec_process(&dec);
  EXPECT_EQ(dec.decState, VORBISDEC_BAD_STREAM);
  EXPECT_EQ(dec.lengthAvailable, 0);
  VorbisDec_init(&dec);
  Feed(std::vector<uint8_t>(8192, 0x41));
  VorbisDec_process(&dec);
  EXPECT_EQ(dec.decState, VORBISDEC_NEED_DATA);
  VorbisDec_free(&dec);
}

// Mutated frames and pages of real streams into one decoder each: every call returns, nothing is
// written past the output buffers, the counts stay in bounds.
TEST(KitDecoders, MutatedInputNeverFaults) {
  testsupport::TempDir tmp;
  Shell(Ffmpeg("-f lavfi -i sine=f=440:r=44100 -ac 2 -t 1 -c:a aac -f adts '" + (tmp / "a.aac") + "'"));
  Shell(Ffmpeg("-f lavfi -i sine=f=440:r=48000 -ac 2 -t 1 -c:a ac3 -f ac3 '" + (tmp / "a.ac3") + "'"));
  Shell(Ffmpeg("-f lavfi -i sine=f=440:r=44100 -ac 2 -t 1 -c:a wmav2 '" + (tmp / "a.asf") + "'"));
  Shell(Ffmpeg("-i '" + (tmp / "a.asf") + "' -map 0:a -c copy -f data '" + (tmp / "a.wma") + "'"));
  Shell(Ffmpeg("-f lavfi -i sine=f=440:r=44100 -ac 2 -t 1 -c:a libvorbis '" + (tmp / "a.ogg") + "'"));
  const auto aac = AdtsFrames(ReadFile(tmp / "a.aac"));
  const auto ac3 = Ac3Frames(ReadFile(tmp / "a.ac3"));
  const std::vector<uint8_t> wma = ReadFile(tmp / "a.wma"), ogg = ReadFile(tmp / "a.ogg");
  ASSERT_FALSE(aac.empty() || ac3.empty() || wma.empty() || ogg.empty());
  const WmaParams w = AsfWmaParams(ReadFile(tmp / "a.asf"), 2, 44100);
  const uint32_t align = w.block_align;

  static int16_t out[2 * WMADEC_MAX_PAIRS + 16];
  auto guard_ok = [] {
    for (size_t i = 2 * WMADEC_MAX_PAIRS; i < std::size(out); ++i) {
      if (out[i] != 0x5A5A) return false;
    }
    return true;
  };
  for (int16_t& v : out) v = 0x5A5A;
  MP4264D_Params params{};
  const uint32_t ha = MP4264D_createStatic(&params, nullptr);
  MP4264D_setOutputBuffer(ha, out, out);
  static uint16_t pk[MP4270D_MAX_FRAME / 2];
  MP4270D_Status st{};
  const uint32_t hc = MP4270D_initialize(out, pk, &st, nullptr);
  uint32_t hw = 0;
  WMADEC_create(&hw);
  WMADEC_setAsfParams(hw, 44100, w.bytes_per_sec, align, 2, 2, w.encode_opt);
  WMADEC_init(hw);
  VorbisDecInterface dec{};
  VorbisDec_init(&dec);
  dec.p_output = out;

  testsupport::Rng rng{testsupport::FuzzSeed(0x54)};
  const int rounds = testsupport::FuzzRounds(2000, 300);
  for (int i = 0; i < rounds; ++i) {
    const auto& a = aac[static_cast<size_t>(i) % aac.size()];
    const std::vector<uint8_t> ma = testsupport::Mutate(a, rng);
    const int r = MP4264D_process(ha, ma.data(), static_cast<uint32_t>(ma.size()));
    ASSERT_LE(r, MP4264D_MAX_OUTPUT / 2);

    const auto& c = ac3[static_cast<size_t>(i) % ac3.size()];
    std::vector<uint8_t> cb(c.size() * 2);
    std::memcpy(cb.data(), c.data(), cb.size());
    std::vector<uint8_t> mc = testsupport::Mutate(cb, rng);
    mc.resize(std::min<size_t>(mc.size() & ~size_t{1}, MP4270D_MAX_FRAME));
    std::memcpy(pk, mc.data(), mc.size());
    if (MP4270D_process(hc, pk, static_cast<uint32_t>(mc.size())) > 0) {
      uint32_t n = 0;
      MP4270D_getSamples(hc, &n);
      ASSERT_LE(n, static_cast<uint32_t>(MP4270D_MAX_OUTPUT));
    }

    const size_t at = (static_cast<size_t>(i) * align) % wma.size();
    Feed(testsupport::Mutate(std::vector<uint8_t>(wma.begin() + static_cast<long>(at),
                                                  wma.begin() + static_cast<long>(std::min(wma.size(), at + align))),
                             rng));
    uint32_t n = 0;
    if (WMADEC_process(hw, &n) == WMADEC_OK) {
      ASSERT_LE(WMADEC_getData(hw, out, n), static_cast<uint32_t>(WMADEC_MAX_PAIRS));
    }

    if (i % 50 == 0) VorbisDec_init(&dec);  // a fresh start, so headers come again
    const size_t o = (static_cast<size_t>(i) % 50) * 512 % ogg.size();
    Feed(testsupport::Mutate(
        std::vector<uint8_t>(ogg.begin() + static_cast<long>(o), ogg.begin() + static_cast<long>(std::min(ogg.size(), o + 512))),
        rng));
    dec.lengthRequested = 1024;
    VorbisDec_process(&dec);
    ASSERT_LE(dec.lengthAvailable, 1024);
    ASSERT_TRUE(guard_ok());
  }
  MP4264D_delete(ha);
  MP4270D_delete(hc);
  WMADEC_close(hw);
  VorbisDec_free(&dec);
}

}  // namespace
