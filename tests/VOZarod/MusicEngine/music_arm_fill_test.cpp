// The decoder's fill requests on the ARM decoding path, served by the buffering manager from
// the store of decoded sound. Half-length frames (MPEG-2, MPEG-2.5) fill a request with twice
// the frames asked for: a request must find all of them stored or take none, so the sound
// handed out is the file's sound without silent gaps, and the end of the store is padded to a
// whole request.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MPEFrameBufferingMgr.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "base/base/platform.h"
#include "VOZarod/src/movie_engine.h"
#include "platform/nucleus/testing/kernel_test.h"
#include "support/temp_dir.h"

namespace {

alignas(8) UINT8 gReceiveBuffer[0x100000];
UINT8 gDest[0x10000];

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// SNR in dB of `out` against `ref` (interleaved stereo), with `out` shifted by the offset in
// -`search` .. `search` frames that fits the first half second best, over the frames both hold
// but the last 300 ms of `ref` (the bytes just before the end of a file are not played).
double AlignedSnr(const std::vector<int16_t>& ref, const std::vector<int16_t>& out, long search, long rate) {
  const long rn = static_cast<long>(ref.size() / 2) - 300 * rate / 1000, on = static_cast<long>(out.size() / 2);
  long best = 0;
  double best_err = -1;
  for (long d = -search; d <= search; ++d) {
    double e = 0;
    for (long i = std::max(0L, -d); i < 11025 && i < rn && i + d < on; i += 5) {
      const double x = double(ref[2 * i]) - out[2 * (i + d)];
      e += x * x;
    }
    if (best_err < 0 || e < best_err) best_err = e, best = d;
  }
  double sig = 0, err = 0;
  for (long i = std::max(0L, -best); i < rn && i + best < on; ++i) {
    for (int ch = 0; ch < 2; ++ch) {
      const double r = ref[2 * i + ch], o = out[2 * (i + best) + ch];
      sig += r * r;
      err += (r - o) * (r - o);
    }
  }
  return err == 0 ? 200 : 10 * std::log10(sig / err);
}

struct FillCase {
  const char* args;
  UINT32 units;  // per request of four frames
  long rate;
};

// Buffers `bytes` on the ARM path and serves four-frame requests whenever four or more units
// are stored, then pads the end as the buffering manager does and serves the rest; checks what
// the requests took and the sound they handed out against `ref`.
void PlayOne(const FillCase& c, const std::vector<uint8_t>& bytes, const std::vector<int16_t>& ref) {
  std::vector<int16_t> out;
  int refused = 0;
  CMPEBFileTool::SetMemoryFile(bytes.data(), static_cast<UINT32>(bytes.size()));
  MHINFO info = MEI_GetFileInfo(u"/a/f.mp3", 0, 1, GENERAL);
  ASSERT_NE(info.PRes, 0);
  BFDES des{};
  MPEGetPlayFileDescription(u"/a/f.mp3", 0, &des);
  ASSERT_TRUE(CMPEFrameBufferingMgr::InitBufferingManager(&des));
  CMPEFrameBufferPot* pot = CMPEFrameBufferingMgr::CurrentPot();
  ASSERT_TRUE(pot->BufferingInit(&des));
  UINT32& bi = CMPEFrameBufferingMgr::BufferedIndex;
  UINT32& di = CMPEFrameBufferingMgr::DecodedIndex;
  const auto request = [&] {
    const UINT32 had = bi - di, before = di;
    // What the DSP leaves in a buffer it took: zeros.
    std::memset(gDest, 0, sizeof gDest);
    gDest[0] = 0x55;
    const BOOL ok = CMPEFrameBufferingMgr::DecodeExistFrame(gDest, 4);
    if (had < c.units) {
      EXPECT_FALSE(ok) << had << " units stored";
      EXPECT_EQ(di, before);
      EXPECT_EQ(gDest[0], 0x55);
      ++refused;
    } else {
      EXPECT_TRUE(ok) << had << " units stored";
      EXPECT_EQ(di, before + c.units);
      const int16_t* s = reinterpret_cast<const int16_t*>(gDest);
      out.insert(out.end(), s, s + 4 * 1152 * 2);  // four long frames or eight short ones
    }
  };
  for (int steps = 0; steps < 1000 && pot->IsRemainBufferedFile(); ++steps) {
    ASSERT_TRUE(pot->BufferingNewFrame(&bi));
    if (bi - di >= 4) request();
  }
  // The end: the store is padded to a whole request, which the last request takes. The
  // requests above stand for a running decoder and output.
  CMPEFrameBufferingMgr::ActiveSWCodec = TRUE;
  CMPEFrameBufferingMgr::ActiveAudioCodec = TRUE;
  CMPEFrameBufferingMgr::BufferingStatus = BM_BUFFER_STATE_FLOW;
  ASSERT_TRUE(CMPEFrameBufferingMgr::ManageBuffering());
  const UINT32 padded = CMPEFrameBufferingMgr::EmptyFrameCnt;
  EXPECT_LT(padded, c.units);
  pot->BufferingEmptyFrame(&bi, static_cast<UINT8>(padded));
  EXPECT_EQ(bi % c.units, 0u);
  while (bi != di) request();
  pot->BufferedFileClose();
  MEI_ReleaseID3Buffer(&info.ID3Info);
  CMPEBFileTool::SetMemoryFile(nullptr, 0);
  UNSIGNED got = 0;
  NU_Retrieve_Events(&GetSysInfoPtr(T_MUSICENGINE)->evGrp, 0xFFFFFFFF, NU_OR_CONSUME, &got, NU_NO_SUSPEND);

  // The store did hold too few units at some requests.
  if (c.units == 8) {
    EXPECT_GT(refused, 0);
  }
  // No silent stretch between the sound's first and last frames (the encoder's start leaves a
  // few zero samples; a missing unit is 576 frames or more): the tone never pauses.
  size_t first = 0, last = out.size() / 2;
  while (first < last && out[2 * first] == 0 && out[2 * first + 1] == 0) ++first;
  while (last > first && out[2 * last - 2] == 0 && out[2 * last - 1] == 0) --last;
  size_t run = 0, longest = 0;
  for (size_t i = first; i < last; ++i) {
    run = out[2 * i] == 0 && out[2 * i + 1] == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 200u);
  EXPECT_GT(last - first, ref.size() / 2 * 9 / 10) << out.size() / 2 << " frames handed out";
  EXPECT_GE(AlignedSnr(ref, out, 2 * 1152, c.rate), 40.0);
}

class MusicArmFillTest : public nucleus::testing::KernelTest {};

TEST_F(MusicArmFillTest, RequestsTakeAllTheirUnitsOrNoneAndTheSoundHasNoGaps) {
  const FillCase kCases[] = {
      {"-ar 22050 -ac 1 -c:a libmp3lame -b:a 32k", 8, 22050},  // MPEG-2: 576 samples a frame
      {"-ar 11025 -ac 2 -c:a libmp3lame -b:a 32k", 8, 11025},  // MPEG-2.5
      {"-ar 44100 -ac 2 -c:a libmp3lame -b:a 128k", 4, 44100},
  };
  testsupport::TempDir tmp;
  struct Made {
    std::vector<uint8_t> bytes;
    std::vector<int16_t> ref;
  };
  std::vector<Made> made;
  for (const FillCase& c : kCases) {
    const std::string file = tmp / "f.mp3", raw = tmp / "f.raw";
    ASSERT_EQ(std::system((std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=f=440:d=1.5 ") + c.args +
                           " '" + file + "' && mpg123 -q --stereo -s '" + file + "' > '" + raw + "'")
                              .c_str()),
              0);
    const std::vector<uint8_t> pcm = ReadAll(raw);
    Made m{ReadAll(file), std::vector<int16_t>(pcm.size() / 2)};
    std::memcpy(m.ref.data(), pcm.data(), m.ref.size() * 2);
    made.push_back(std::move(m));
  }
  RunInTask(
      [&] {
        MovPtr.ARxBuff = gReceiveBuffer;
        for (UINT32 task : {T_MPEBUFFER, T_MUSICENGINE}) {
          NU_EVENT_GROUP* g = &GetSysInfoPtr(task)->evGrp;
          *g = NU_EVENT_GROUP{};
          ASSERT_EQ(NU_Create_Event_Group(g, const_cast<CHAR*>("FILL")), NU_SUCCESS);
        }
        CMPEFileInfoMgr::AddFormatPot("MP3");
        CMPEFrameBufferingMgr::AddFramePot("MP3");
        gUseARMCodec = 1;
        for (size_t k = 0; k < std::size(kCases); ++k) {
          const FillCase& c = kCases[k];
          SCOPED_TRACE(c.args);
          PlayOne(c, made[k].bytes, made[k].ref);
        }
        gUseARMCodec = 0;
      },
      10, 600 * sim::kSecond);
}

}  // namespace
