// The music decoder program's AAC and Ogg Vorbis decoders on damaged input: ADTS frames, an
// ADIF stream in 4,464-byte units and an Ogg stream page by page (each damaged page sealed
// with a new checksum, so that the damage reaches the decoder), each unit of a real stream
// with a few bytes changed, cut or repeated. Every unit gives whole stereo pairs (its sound, or
// silence in its place), never more than a bound, and a fresh decoder plays the clean stream.

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/adif_header.h"
#include "platform/dsp/music_stream_decoders.h"
#include "tests/support/mutate.h"
#include "tests/support/ogg_pages.h"
#include "tests/support/temp_dir.h"

namespace {

using Units = std::vector<std::vector<uint8_t>>;
using dsp::MusicStreamDecoder;

std::vector<uint8_t> Make(const testsupport::TempDir& tmp, const std::string& args, const char* name) {
  const std::string path = tmp / name;
  // A little noise keeps the encoders near their rates.
  const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i 'aevalsrc=0.3*sin(2*PI*440*t)+0.05*(random(0)*2-1):"
                          "s=44100:d=3' -ac 2 " + args + " '" + path + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string s = testsupport::ReadFile(path);
  return {s.begin(), s.end()};
}

Units AdtsFrames(const std::vector<uint8_t>& f) {
  Units u;
  for (size_t at = 0; at + 7 <= f.size();) {
    const size_t len = (f[at + 3] & 3u) << 11 | f[at + 4] << 3 | f[at + 5] >> 5;
    if (f[at] != 0xFF || len < 7 || at + len > f.size()) break;
    u.emplace_back(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + len));
    at += len;
  }
  return u;
}

// ADTS frames (no CRC) as an ADIF stream at 128 kbit/s: its header, then the raw blocks.
std::vector<uint8_t> Adif(const Units& adts) {
  std::vector<uint8_t> out = testsupport::AdifHeader(128000, (adts[0][2] >> 2) & 0xF, true);
  for (const auto& f : adts) out.insert(out.end(), f.begin() + 7, f.end());
  return out;
}

Units Chunks(const std::vector<uint8_t>& f, size_t size) {
  Units u;
  for (size_t at = 0; at < f.size(); at += size) {
    u.emplace_back(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(std::min(f.size(), at + size)));
  }
  return u;
}

struct Case {
  const char* name;
  MusicStreamDecoder::Kind kind;
  // Values one unit may give: its blocks' samples, or silence in their place. A page holds at
  // most 255 packets, each at most half of Vorbis's longest block (8,192) in samples.
  size_t most;
};

class MusicStreamFuzz : public ::testing::TestWithParam<Case> {};

TEST_P(MusicStreamFuzz, DamagedUnitsGiveWholePairsAndTheCleanStreamPlaysAgain) {
  const Case& c = GetParam();
  testsupport::TempDir tmp;
  const Units adts = AdtsFrames(Make(tmp, "-c:a aac -b:a 128k -f adts", "a.aac"));
  ASSERT_GT(adts.size(), 100u);
  const Units seed = c.kind == MusicStreamDecoder::kAdts   ? adts
                     : c.kind == MusicStreamDecoder::kAdif ? Chunks(Adif(adts), 4464)
                                                           : testsupport::OggPages(Make(tmp, "-c:a libvorbis -page_duration 100000 -f ogg", "a.ogg"));
  auto dec = dsp::make_music_stream_decoder(c.kind);
  ASSERT_TRUE(dec->probe(seed[0].data(), seed[0].size()));
  std::deque<int16_t> pcm;
  testsupport::Rng rng{testsupport::FuzzSeed(0x5EED0u + c.kind)};
  const int rounds = testsupport::FuzzRounds(10000, 1000);
  int sounding = 0;  // units whose sound came out
  for (int i = 0; i < rounds; ++i) {
    const size_t at = static_cast<size_t>(i) % seed.size();
    if (at == 0) dec = dsp::make_music_stream_decoder(c.kind);  // the headers come again
    // The Vorbis headers (the first two pages) stay whole in three passes of four: a damaged
    // codebook ends the stream for the whole pass.
    const bool vorbis = c.kind == MusicStreamDecoder::kVorbis;
    const bool keep = vorbis && at < 2 && (static_cast<size_t>(i) / seed.size()) % 4 != 0;
    std::vector<uint8_t> m = keep ? seed[at] : testsupport::Mutate(seed[at], rng);
    if (vorbis) testsupport::SealOggPage(m);
    dec->probe(m.data(), m.size());
    dec->feed(m.data(), m.size(), &pcm);
    ASSERT_EQ(pcm.size() % 2, 0u) << "round " << i;
    ASSERT_LE(pcm.size(), c.most) << "round " << i;
    if (std::any_of(pcm.begin(), pcm.end(), [](int16_t v) { return v != 0; })) ++sounding;
    pcm.clear();
    if (i % 97 == 0) dec->restart();
  }
  // Damaged units still decode: the decoder was reached, not refused at the door.
  EXPECT_GT(sounding, rounds / 100);
  // The clean stream from its start: a fresh decoder's sound, not silence.
  dec = dsp::make_music_stream_decoder(c.kind);
  ASSERT_TRUE(dec->probe(seed[0].data(), seed[0].size()));
  int loud = 0;
  for (const auto& u : seed) {
    dec->feed(u.data(), u.size(), &pcm);
    loud += static_cast<int>(std::count_if(pcm.begin(), pcm.end(), [](int16_t v) { return std::abs(v) > 1000; }));
    pcm.clear();
  }
  EXPECT_GT(loud, 44100);
}

INSTANTIATE_TEST_SUITE_P(Streams, MusicStreamFuzz,
                         ::testing::Values(Case{"adts", MusicStreamDecoder::kAdts, 2 * 2048},
                                           Case{"adif", MusicStreamDecoder::kAdif, 2 * 1024 * 16},
                                           Case{"ogg", MusicStreamDecoder::kVorbis, 2 * 255 * 4096}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
