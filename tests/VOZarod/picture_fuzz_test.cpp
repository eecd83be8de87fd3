// Mutated pictures: 20,000 of each format (2,000 in the sanitizer build; scripts/fuzz runs more)
// through the DSP's picture programs with the file at SDRAM's very end (nothing is mapped
// behind it), and through the GIF parser and the WBMP decoder in guarded buffers. None may
// crash, hang or read outside its input.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/agif.h"
#include "platform/dsp/picture_commands.h"
#include "tests/VOZarod/picture_board.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/mutate.h"

namespace dsp_test {
namespace {

const int kRounds = testsupport::FuzzRounds(20000, 2000);
constexpr UINT32 kBox = 0x02400000;

using testsupport::Mutate;
using testsupport::Rng;

class PictureFuzz : public PictureBoard {
 protected:
  std::vector<UINT8> Seed(const std::string& args, const std::string& name,
                          const std::string& format = "") {
    Magick(args + " " + format + (tmp / name));
    return ReadFile(tmp / name);
  }
};

TEST_F(PictureFuzz, MutatedPicturesAtSdramsEndNeverFaultTheDsp) {
  const std::string src = "-size 24x16 -seed 4 plasma:fractal";
  const std::vector<std::vector<UINT8>> seeds = {
      Seed(src + " -quality 80", "a.jpg"),
      Seed(src + " -quality 80 -interlace Plane", "p.jpg"),
      Seed(src + " -alpha set -channel A -evaluate set 60% +channel", "a.png"),
      Seed(src + " -colors 16", "a.gif"),
      Seed(src + " -colors 16 -type Palette", "a.bmp", "BMP3:"),
      Seed(src + " -compress lzw", "a.tif"),
  };
  RunPictures([&] {
    Rng rng{testsupport::FuzzSeed(0x5EED1234)};
    for (const std::vector<UINT8>& seed : seeds) {
      for (int round = 0; round < kRounds; ++round) {
        const std::vector<UINT8> m = Mutate(seed, rng);
        if (m.empty()) continue;
        const UINT32 at = dm340::kSdramEnd - static_cast<UINT32>(m.size());
        std::memcpy(Sdram(at, static_cast<UINT32>(m.size())), m.data(), m.size());
        ::dsp::Message cmd{};
        const UINT32 in = at - kDspOffset, out = kBox - kDspOffset;
        cmd[0] = static_cast<uint16_t>(round % 2 ? ::dsp::kCmdPictureDecodeFirst : 0x0923);
        cmd[2] = static_cast<uint16_t>(in >> 16);
        cmd[3] = static_cast<uint16_t>(in);
        cmd[4] = static_cast<uint16_t>(out >> 16);
        cmd[5] = static_cast<uint16_t>(out);
        cmd[6] = 20;
        cmd[7] = 12;
        cmd[8] = 1;
        const ::dsp::Program::Answer a = ::dsp::picture_command(*dsp, cmd);
        ASSERT_EQ(a.words[0], ::dsp::kCmdComplete | cmd[0]);
        ASSERT_LE(a.words[2], 20);  // never a picture larger than its box
        ASSERT_LE(a.words[3], 12);
        cmd[0] = ::dsp::kCmdPictureHeaderFirst;
        ::dsp::picture_command(*dsp, cmd);
      }
    }
  });
}

TEST_F(PictureFuzz, MutatedGifsAndWbmpsStayInsideTheirBuffers) {
  Magick("-delay 10 -size 16x12 -seed 6 plasma:fractal -colors 8 \\( -size 7x5 xc:blue -repage +2+3 "
         "-interlace GIF \\) -loop 0 " + (tmp / "a.gif"));
  const std::vector<UINT8> gif = ReadFile(tmp / "a.gif");
  Magick("-size 13x7 pattern:checkerboard -monochrome " + (tmp / "w.pbm"));
  ASSERT_EQ(Tool("pbmtowbmp " + (tmp / "w.pbm") + " > " + (tmp / "w.wbmp") + " 2>/dev/null"), 0);
  const std::vector<UINT8> wbmp = ReadFile(tmp / "w.wbmp");
  RunPictures([&] {
    testsupport::GuardedBytes input(64 * 1024);
    std::vector<UINT8> indexes(1600 * 1200);
    std::vector<UINT16> pixels(1600 * 1200);
    TAGIFHeader h{};
    Rng rng{testsupport::FuzzSeed(0xA61F)};
    for (int round = 0; round < kRounds; ++round) {
      const std::vector<UINT8> m = Mutate(gif, rng);
      UINT8* p = input.Place(m.data(), m.size());
      const UINT32 size = static_cast<UINT32>(m.size());
      const UINT16 frames = AGIF_Parsing(p, size, &h);
      std::vector<UINT8> out(AGIF_WorkAreaSize(1600, 1200) + size + 2);
      for (UINT16 n = 1; n <= std::max<UINT16>(frames, 1) && n <= 3; ++n) {
        const UINT32 got = GetGifFrameinAGif(n, p, out.data(), indexes.data(), size, &h);
        ASSERT_LE(got, size + 1);
      }
    }
    for (int round = 0; round < kRounds; ++round) {
      const std::vector<UINT8> m = Mutate(wbmp, rng);
      UINT8* p = input.Place(m.data(), m.size());
      UINT16 w = 0, hh = 0;
      if (WBMP_Decode(p, pixels.data(), static_cast<UINT32>(m.size()), &w, &hh) == 0) {
        ASSERT_LE(UINT32{w} * hh, 1600u * 1200u);
      }
    }
  });
}

}  // namespace
}  // namespace dsp_test
