// Mutated ADTS, ADIF and Ogg Vorbis inputs through the format kits' description, then through
// their buffering handlers: units stored to the end (or a bound), jumps to times across and
// past the play time, and more units after each jump. The in-memory file ends at an
// inaccessible page. Fixed seeds; 100,000 inputs in all.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/MusicEngine/MPEAacBufferPot.h"
#include "VOZarod/MusicEngine/MPEOggBufferPot.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/src/movie_engine.h"
#include "platform/nucleus/testing/kernel_test.h"
#include "support/guarded_bytes.h"

namespace {

alignas(8) UINT8 gReceiveBuffer[0x100000];

std::string Le(uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}
std::string Be(uint64_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
  return s;
}

std::string Adts(size_t length, unsigned sf) {
  return {'\xFF', '\xF1', static_cast<char>(0x40 | (sf << 2)), static_cast<char>(0x80 | ((length >> 11) & 3)),
          static_cast<char>(length >> 3), static_cast<char>(((length & 7) << 5) | 0x1F), '\xFC'};
}
std::string OggPage(const std::string& body, uint64_t granule, uint8_t type, uint32_t seq) {
  std::string lacing;
  for (size_t left = body.size();; left -= 255) {
    lacing += static_cast<char>(std::min<size_t>(left, 255));
    if (left < 255) break;
  }
  return "OggS" + std::string(1, '\0') + static_cast<char>(type) + Le(granule, 8) + Le(7, 4) + Le(seq, 4) + Le(0, 4) +
         static_cast<char>(lacing.size()) + lacing + body;
}

struct Base {
  std::string bytes;
  size_t hot;  // bytes from the start that hold the headers
};

std::vector<Base> Bases() {
  std::string adts;
  for (int i = 0; i < 60; ++i) adts += Adts(180 + i % 7, 4) + std::string(173 + i % 7, static_cast<char>(i));
  // ADIF at 128000 bit/s, 44100 Hz, one channel pair.
  const std::string adif = std::string("ADIF\x00\x3E\x80\x00\x00\x00\x00\xA0\x80\x00\x04\x00\x00", 17);
  std::string ogg = OggPage("\x01vorbis" + Le(0, 4) + "\x02" + Le(44100, 4) + Le(0, 4) + Le(128000, 4) + Le(0, 4) +
                                "\xB8\x01",
                            0, 2, 0);
  const std::string comments[] = {"TITLE=Song", "ARTIST=Someone", "tracknumber=7", "DATE=2004", "ENCODER=x"};
  std::string cp = "\x03vorbis" + Le(4, 4) + "test" + Le(5, 4);
  for (const std::string& c : comments) cp += Le(c.size(), 4) + c;
  ogg += OggPage(cp + "\x01", 0, 0, 1);
  const size_t ogg_hot = ogg.size();
  for (int i = 0; i < 12; ++i) ogg += OggPage(std::string(1500, static_cast<char>('a' + i)), 44100ull * (i + 1), i == 11 ? 4 : 0, 2 + i);
  return {{adts, 700}, {adif + std::string(12000, '\x5A'), 17}, {ogg, ogg_hot}};
}

void Mutate(std::string* b, size_t hot, std::mt19937& rng) {
  const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  const uint32_t edges[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, static_cast<uint32_t>(rng())};
  const size_t span = std::min(hot, b->size());
  switch (pick(8)) {
    case 0: (*b)[pick(span)] = static_cast<char>(rng()); break;
    case 1: {  // a field set to an edge value, either byte order
      const size_t at = pick(span);
      const uint32_t v = edges[pick(std::size(edges))];
      const int n = 1 + static_cast<int>(pick(4));
      const std::string f = pick(2) ? Le(v, n) : Be(v, n);
      b->replace(at, std::min(f.size(), b->size() - at), f.substr(0, b->size() - at));
      break;
    }
    case 2: b->resize(pick(b->size() + 1)); break;  // cut short
    case 3: b->insert(pick(b->size() + 1), std::string(1 + pick(300), static_cast<char>(rng()))); break;
    case 4: b->insert(pick(b->size() + 1), pick(2) ? "OggS" : "\xFF\xF1"); break;  // a stray capture or sync
    case 5: (*b)[pick(b->size())] = static_cast<char>(rng()); break;  // anywhere, also past the headers
    case 6: b->erase(pick(b->size()), 1 + pick(500)); break;
    default: (*b)[pick(b->size())] ^= static_cast<char>(1u << pick(8)); break;
  }
}

// Units stored until the file ends or `bound` requests were made; the store is drained as the
// decoder would.
template <class Pot>
void Buffer(Pot* pot, UINT32* bi, UINT32* di, int bound) {
  static UINT8 sink[8192 * 4 + 64];
  for (int i = 0; i < bound && pot->IsRemainBufferedFile(); ++i) {
    if (!pot->BufferingNewFrame(bi)) return;
    while (*di < *bi) pot->DecodingFrame(di, sink, 1);
  }
}

template <class Pot>
void Exercise(Pot* pot, BFDES des, std::mt19937& rng) {
  UINT32 bi = 0, di = 0;
  if (!pot->BufferingInit(&des)) return;
  Buffer(pot, &bi, &di, 40);
  const UINT32 total = des.Bfileinfo.TotalPlayTime;
  for (UINT32 t : {0u, total / 3, total / 2 + static_cast<UINT32>(rng() % 1000), total - (total > 0), total + 1,
                   static_cast<UINT32>(rng())}) {
    if (pot->RandomPositionReBuffering(t)) {
      bi = di = 0;
      Buffer(pot, &bi, &di, 8);
    }
  }
  pot->BufferedFileClose();
}

class AacOggFuzz : public nucleus::testing::KernelTest, public testing::WithParamInterface<unsigned> {};

TEST_P(AacOggFuzz, MutatedStreamsAreDescribedBufferedAndRepositionedWithinTheirBytes) {
  RunInTask(
      [&] {
        InitMusicEngine();
        MovPtr.ARxBuff = gReceiveBuffer;
        gEnableDummyFrameDecoder = 1;
        const std::vector<Base> bases = Bases();
        testsupport::GuardedBytes input(65536);
        std::mt19937 rng(GetParam());
        CMPEAacFrameBufferPot aac;
        CMPEOggFrameBufferPot ogg;
        int described[3] = {0, 0, 0};
        for (int i = 0; i < 25000; ++i) {
          const size_t k = static_cast<size_t>(i) % bases.size();
          std::string b = bases[k].bytes;
          for (int m = 1 + static_cast<int>(rng() % 3); m > 0 && !b.empty(); --m) Mutate(&b, bases[k].hot, rng);
          if (b.empty()) continue;
          const UINT8* at = input.Place(b.data(), b.size());
          CMPEBFileTool::SetMemoryFile(at, static_cast<UINT32>(b.size()));
          MHINFO info = MEI_GetFileInfo(u"/a/f.aac", 0, 1, GENERAL);
          const BFDES des = CMPEFileInfoMgr::GettingFile;
          if (info.PRes != 0) {
            switch (info.FileFormat) {
              case MF_AAC_ADTS:
              case MF_AAC_ADIF:
                ++described[info.FileFormat == MF_AAC_ADTS ? 0 : 1];
                ASSERT_GT(info.SampleRate, 0u) << "input " << i;
                Exercise(&aac, des, rng);
                break;
              case MF_OGG:
                ++described[2];
                ASSERT_GE(info.Bitrate, 1000u) << "input " << i;
                ASSERT_GT(info.SampleRate, 0u) << "input " << i;
                Exercise(&ogg, des, rng);
                break;
              default: break;
            }
          }
          CMPEBFileTool::SetMemoryFile(nullptr, 0);
          MEI_ReleaseID3Buffer(&info.ID3Info);
        }
        // Most mutations leave a describable stream of each form.
        for (int n : described) EXPECT_GT(n, 2500);
      },
      10, 3000 * sim::kSecond);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AacOggFuzz, testing::Values(7101u, 7102u, 7103u, 7104u));

}  // namespace
