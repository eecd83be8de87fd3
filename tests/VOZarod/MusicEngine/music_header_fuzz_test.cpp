// Mutated frame headers, Xing and VBRI headers, ADTS headers, trailing tags and scan windows
// through the music engine's detection and description, over an in-memory file that ends at
// an inaccessible page (a read past it stops the test); each variable-rate description is
// then asked for offsets, so a table that maps no time cannot loop. Fixed seeds.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MPEMp3Format.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "platform/nucleus/testing/kernel_test.h"
#include "support/guarded_bytes.h"

namespace {

std::string Be(uint64_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
  return s;
}
std::string Frames(const std::string& header, size_t length, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += header + std::string(length - header.size(), '\0');
  return s;
}
std::string First(const std::string& header, size_t at, const std::string& extra, size_t length) {
  std::string f = header + std::string(at - header.size(), '\0') + extra;
  f.resize(length, '\0');
  return f;
}

// The inputs the mutations start from, with the region worth mutating.
struct Base {
  std::string bytes;
  size_t hot;  // bytes from the start that hold the headers
};

std::vector<Base> Bases() {
  const std::string m1("\xFF\xFB\x90\x00", 4), m2("\xFF\xF3\x80\xC0", 4);
  std::string toc;
  for (int i = 0; i < 100; ++i) toc += static_cast<char>(i * 2);
  std::string vbri = "VBRI" + Be(1, 2) + Be(0, 2) + Be(75, 2) + Be(50000, 4) + Be(2000, 4) + Be(40, 2) + Be(1, 2) +
                     Be(2, 2) + Be(50, 2);
  for (int i = 0; i < 40; ++i) vbri += Be(300 + i, 2);
  std::string adts;
  for (int i = 0; i < 12; ++i) {
    adts += std::string{'\xFF', '\xF1', '\x50', '\x80', static_cast<char>(200 >> 3), '\x1F', '\xFC'} + std::string(193, '\0');
  }
  const std::string id3 = std::string("ID3\x03\0\0\0\0\0\x1E", 10) + "TIT2" + Be(5, 4) + std::string(2, '\0') +
                          std::string("\0abcd", 5) + std::string(15, '\0');
  const std::string v1 = "TAG" + std::string(124, 'v') + "\x11";
  return {
      {First(m1, 36, "Xing" + Be(0xF, 4) + Be(500, 4) + Be(200000, 4) + toc + Be(50, 4), 417) + Frames(m1, 417, 12), 600},
      {First(m2, 36, vbri, 208) + Frames(m2, 208, 12), 400},
      {adts, 700},
      {id3 + Frames(m1, 417, 8) + std::string(100, '\0') + "APETAGEX" + Be(2000, 4) + std::string("\x64\0\0\0", 4) +
           std::string(16, '\0') + v1,
       200},
  };
}

void Mutate(std::string* b, size_t hot, std::mt19937& rng) {
  const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  const uint32_t edges[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, static_cast<uint32_t>(rng())};
  switch (pick(7)) {
    case 0: (*b)[pick(std::min(hot, b->size()))] = static_cast<char>(rng()); break;
    case 1: {  // a header field set to an edge value
      const size_t at = pick(std::min(hot, b->size()));
      const std::string v = Be(edges[pick(std::size(edges))], 1 + static_cast<int>(pick(4)));
      b->replace(at, std::min(v.size(), b->size() - at), v.substr(0, b->size() - at));
      break;
    }
    case 2: b->resize(pick(b->size() + 1)); break;  // cut short
    case 3: b->insert(pick(b->size() + 1), std::string(1 + pick(300), static_cast<char>(rng()))); break;
    case 4: (*b)[b->size() - 1 - pick(std::min<size_t>(160, b->size()))] = static_cast<char>(rng()); break;  // tail tags
    case 5: b->insert(0, std::string(pick(9000), '\xFF')); break;  // sync bytes across a window's end
    default: if (!b->empty()) (*b)[pick(b->size())] ^= static_cast<char>(1u << pick(8)); break;
  }
}

class HeaderFuzz : public nucleus::testing::KernelTest, public testing::WithParamInterface<unsigned> {};

TEST_P(HeaderFuzz, MutatedHeadersAreDescribedWithinTheirBytes) {
  RunInTask(
      [&] {
        InitMusicEngine();
        const std::vector<Base> bases = Bases();
        testsupport::GuardedBytes input(32768);
        std::mt19937 rng(GetParam());
        int described = 0;
        for (int i = 0; i < 25000; ++i) {
          const Base& base = bases[static_cast<size_t>(i) % bases.size()];
          std::string b = base.bytes;
          for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) {
            if (b.empty()) break;
            Mutate(&b, base.hot, rng);
          }
          const UINT8* at = input.Place(b.data(), b.size());
          CMPEBFileTool::SetMemoryFile(at, static_cast<UINT32>(b.size()));
          MHINFO info = MEI_GetFileInfo(u"/a/f.mp3", 0, 1, GENERAL);
          const BFDES des = CMPEFileInfoMgr::GettingFile;
          if (info.PRes != 0 && info.FileFormat == MF_MPEG1_LAYER3) {
            ++described;
            ASSERT_GT(des.BFrameSize, 0u) << "input " << i;
            ASSERT_GT(info.SampleRate, 0u) << "input " << i;
            for (UINT32 t : {0u, info.TotalPlayTime / 2, info.TotalPlayTime, info.TotalPlayTime + 5000}) {
              if (des.CVBRFlag == MPE_VBRI) CMPEMp3FrameParser::GetVBRIRandomFileOffset(t, &des);
            }
          }
          if (info.ID3Info.Apic.Size != 0) MEI_ReadAPICData(u"/a/f.mp3", 0, 1, GENERAL, info.ID3Info.Apic.Size);
          CMPEBFileTool::SetMemoryFile(nullptr, 0);
          MEI_ReleaseID3Buffer(&info.ID3Info);
        }
        EXPECT_GT(described, 5000);  // most mutations leave a describable stream
      },
      10, 900 * sim::kSecond);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HeaderFuzz, testing::Values(6001u, 6002u, 6003u, 6004u));

}  // namespace
