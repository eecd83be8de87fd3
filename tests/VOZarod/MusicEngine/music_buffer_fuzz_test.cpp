// Mutated MP3 files (made by ffmpeg: constant rate, variable rate with a Xing header, mono
// MPEG-2, ID3-tagged) through the whole file side of a play: detection, description, the MP3
// buffering handler's reading, damage replacement, padding, hand-out to the decoder and
// repositioning, on both decoding paths: 100,000 over an in-memory file that ends at an
// inaccessible page, and 2,000 whole files written to a FAT card and read through the file
// system. Every play must end within a bounded number of reads. Fixed seeds.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MPEFrameBufferingMgr.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "base/base/platform.h"
#include "VOZarod/src/movie_engine.h"
#include "platform/nucleus/testing/kernel_test.h"
#include "support/guarded_bytes.h"
#include "support/temp_dir.h"
#include "api_fixture.h"

namespace {

alignas(8) UINT8 gReceiveBuffer[0x100000];
UINT8 gDecoderBuffer[0x10000];

std::vector<std::string> Sources() {
  testsupport::TempDir dir;
  struct Make {
    const char* name;
    const char* args;
  } const kMade[] = {
      {"cbr.mp3", "-ac 2 -c:a libmp3lame -b:a 128k -metadata title=Fuzz"},
      {"vbr.mp3", "-ac 2 -c:a libmp3lame -q:a 6"},
      {"mono.mp3", "-ar 22050 -ac 1 -c:a libmp3lame -b:a 32k"},
  };
  std::vector<std::string> out;
  for (const Make& m : kMade) {
    const std::string p = dir / m.name;
    const std::string cmd = std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=f=500:d=0.6 ") + m.args +
                            " '" + p + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream f(p, std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  return out;
}

void Mutate(std::string* b, bool whole, std::mt19937& rng) {
  const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % std::max<size_t>(n, 1)); };
  // Header-region mutations stay in the first frames; whole-file ones go anywhere.
  const size_t span = whole ? b->size() : std::min<size_t>(b->size(), 1500);
  switch (pick(7)) {
    case 0: (*b)[pick(span)] = static_cast<char>(rng()); break;
    case 1: b->replace(pick(span), 0, std::string(1 + pick(6), '\xFF')); break;  // false syncs
    case 2: b->resize(pick(b->size() + 1)); break;
    case 3: {  // a damaged stretch
      const size_t at = pick(b->size()), n = std::min(b->size() - at, pick(whole ? 8000 : 600));
      std::fill(b->begin() + static_cast<std::ptrdiff_t>(at), b->begin() + static_cast<std::ptrdiff_t>(at + n),
                static_cast<char>(rng() % 3 == 0 ? 0xFF : 0));
      break;
    }
    case 4: b->insert(pick(b->size() + 1), std::string(1 + pick(3000), static_cast<char>(rng()))); break;
    case 5: b->erase(pick(b->size()), pick(500)); break;
    default: if (!b->empty()) (*b)[pick(span)] ^= static_cast<char>(1u << pick(8)); break;
  }
}

// One file's play on the file side; false when the reading did not come to an end. `stored`
// counts the units stored.
bool PlayFileSide(std::mt19937& rng, UINT32* stored, const t_char* path = u"/a/f.mp3") {
  MHINFO info = MEI_GetFileInfo(path, 0, 1, GENERAL);
  bool ended = true;
  if (info.PRes != 0) {
    BFDES des{};
    MPEGetPlayFileDescription(path, 0, &des);
    if (CMPEFrameBufferingMgr::InitBufferingManager(&des)) {
      CMPEFrameBufferPot* pot = CMPEFrameBufferingMgr::CurrentPot();
      if (pot->BufferingInit(&des)) {
        for (int pass = 0; pass < 2 && ended; ++pass) {
          UINT32 bi = 0, di = 0;
          int steps = 0;
          for (; steps < 4000 && pot->IsRemainBufferedFile(); ++steps) {
            if (!pot->BufferingNewFrame(&bi)) break;
            if (bi - di >= 12) pot->DecodingFrame(&di, gDecoderBuffer, 4);
          }
          ended = steps < 4000;
          *stored += bi;
          pot->BufferingEmptyFrame(&bi, static_cast<UINT8>((4 - bi % 4) % 4));
          while (bi - di >= 4) pot->DecodingFrame(&di, gDecoderBuffer, 4);
          // Then from somewhere else in the file.
          if (!pot->RandomPositionReBuffering(static_cast<UINT32>(rng() % (info.TotalPlayTime + 2000)))) break;
        }
        pot->BufferedFileClose();
      }
    }
  }
  MEI_ReleaseID3Buffer(&info.ID3Info);
  return ended;
}

// The store, the engine's event groups and the handlers, without the engine's tasks (and
// without the description lock, which would outlive this test's kernel).
void PrepareEngine() {
  MovPtr.ARxBuff = gReceiveBuffer;
  for (UINT32 task : {T_MPEBUFFER, T_MUSICENGINE}) {
    NU_EVENT_GROUP* g = &GetSysInfoPtr(task)->evGrp;
    *g = NU_EVENT_GROUP{};
    ASSERT_EQ(NU_Create_Event_Group(g, const_cast<CHAR*>("FUZZ")), NU_SUCCESS);
  }
  for (const char* pot : {"MP3", "OGG", "AAC", "M4A", "WMA"}) CMPEFileInfoMgr::AddFormatPot(pot);
  CMPEFrameBufferingMgr::AddFramePot("MP3");
}

void DropTimeReports() {
  UNSIGNED got = 0;
  NU_Retrieve_Events(&GetSysInfoPtr(T_MUSICENGINE)->evGrp, 0xFFFFFFFF, NU_OR_CONSUME, &got, NU_NO_SUSPEND);
}

struct FuzzCase {
  unsigned seed;
  int inputs;
  bool whole;  // mutations anywhere in the file, not only in its first frames
};

class BufferFuzz : public nucleus::testing::KernelTest, public testing::WithParamInterface<FuzzCase> {};

TEST_P(BufferFuzz, MutatedFilesArePlayedWithinTheirBytesAndEnd) {
  const std::vector<std::string> sources = Sources();
  ASSERT_EQ(sources.size(), 3u);
  const FuzzCase c = GetParam();
  RunInTask(
      [&] {
        PrepareEngine();
        testsupport::GuardedBytes input(0x20000);
        std::mt19937 rng(c.seed);
        int played = 0;
        for (int i = 0; i < c.inputs; ++i) {
          std::string b = sources[static_cast<size_t>(i) % sources.size()];
          for (int k = 1 + static_cast<int>(rng() % 4); k > 0 && !b.empty(); --k) Mutate(&b, c.whole, rng);
          gUseARMCodec = i % 4 == 3 ? 1 : 0;
          CMPEBFileTool::SetMemoryFile(input.Place(b.data(), b.size()), static_cast<UINT32>(b.size()));
          UINT32 stored = 0;
          ASSERT_TRUE(PlayFileSide(rng, &stored)) << "input " << i << " did not end";
          played += stored >= 8 ? 1 : 0;
          CMPEBFileTool::SetMemoryFile(nullptr, 0);
          DropTimeReports();  // nobody takes them here
        }
        gUseARMCodec = 0;
        EXPECT_GT(played, c.inputs / 2);  // most mutations leave a playable stream
      },
      10, 36000 * sim::kSecond);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BufferFuzz,
                         testing::Values(FuzzCase{7001u, 32000, false}, FuzzCase{7002u, 32000, false},
                                         FuzzCase{7003u, 32000, false}, FuzzCase{7004u, 4000, true}));

class WholeFileFuzz : public qnv5test::ApiTest {};

TEST_F(WholeFileFuzz, MutatedFilesOnACardArePlayedThroughTheFileSystem) {
  const std::vector<std::string> sources = Sources();
  ASSERT_EQ(sources.size(), 3u);
  MakeCard(32768, "-F 16 -s 2");
  Run(
      [&] {
        Mount();
        PrepareEngine();
        std::mt19937 rng(7100);
        int played = 0;
        for (int i = 0; i < 2000; ++i) {
          std::string b = sources[static_cast<size_t>(i) % sources.size()];
          for (int k = 1 + static_cast<int>(rng() % 4); k > 0 && !b.empty(); --k) Mutate(&b, true, rng);
          const t_int32 fd = qnv5_open(u"/b/song.mp3", O_WRONLY | O_CREAT | O_TRUNC);
          ASSERT_GE(fd, 0);
          ASSERT_EQ(qnv5_write(fd, b.data(), static_cast<t_uint32>(b.size())), static_cast<t_int32>(b.size()));
          ASSERT_EQ(qnv5_close(fd), 0);
          gUseARMCodec = i % 4 == 3 ? 1 : 0;
          UINT32 stored = 0;
          ASSERT_TRUE(PlayFileSide(rng, &stored, u"/b/song.mp3")) << "file " << i << " did not end";
          played += stored >= 8 ? 1 : 0;
          DropTimeReports();
        }
        gUseARMCodec = 0;
        EXPECT_GT(played, 1000);
        qnv5_umount(u"/b/");
      },
      36000 * sim::kSecond);
}

}  // namespace
