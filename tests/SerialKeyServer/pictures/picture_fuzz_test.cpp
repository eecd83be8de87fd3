// Hostile pictures through the music-player node's picture test: mutations of a picture of
// each format decoded from the attached-picture buffer, as a song's tag may bring them. None
// may crash, hang or stop the phone. Each round decodes a whole picture and turns a screen, so
// the suite runs 2,000 a format (400 in the sanitizer build); PHONE_FUZZ_ROUNDS=100000 runs a
// longer session.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/MusicEngine/MusicEngineTypes.h"
#include "VOZarod/src/movie_engine.h"
#include "base/base/panic.h"
#include "shell_pictures.h"
#include "tests/support/mutate.h"

namespace shell_pictures {
namespace {

int Rounds() { return testsupport::FuzzRounds(2000, 400); }


class PictureFuzzTest : public ShellPictureBoard {};

TEST_F(PictureFuzzTest, MutatedPicturesNeverStopThePhone) {
  const std::string src = "-size 24x18 -seed 9 plasma:fractal";
  Magick(src + " -quality 80 " + (tmp / "a.jpg"));
  Magick(src + " -colors 16 -type Palette -compress None BMP3:" + (tmp / "a.bmp"));
  Magick(src + " -colors 16 " + (tmp / "a.gif"));
  Magick(src + " -compress None " + (tmp / "a.tif"));
  Magick(src + " " + (tmp / "a.png"));
  Magick(src + " -threshold 50% pbm:" + (tmp / "a.pbm"));
  ASSERT_EQ(Tool("pbmtowbmp " + (tmp / "a.pbm") + " > " + (tmp / "a.wbmp") + " 2>/dev/null"), 0);
  const struct {
    const char* file;
    UINT8 type;
  } kSeeds[] = {{"a.jpg", JPG_FILE}, {"a.bmp", BMP_FILE}, {"a.gif", GIF_FILE},
                {"a.tif", TIF_FILE}, {"a.png", PNG_FILE}, {"a.wbmp", WBMP_FILE}};
  std::vector<std::vector<UINT8>> seeds;
  for (const auto& s : kSeeds) seeds.push_back(ReadFile(tmp / s.file));
  int shown[std::size(kSeeds)] = {};
  int plain[std::size(kSeeds)] = {};
  RunShell([&] {
    for (size_t k = 0; k < seeds.size(); ++k) {
      std::memcpy(MPEAttachedPictureBuffer, seeds[k].data(), seeds[k].size());
      const Window0 before = ReadWindow0();
      ImgDecodeTestFromBuffer(kSeeds[k].type, MPEAttachedPictureBuffer, static_cast<UINT32>(seeds[k].size()));
      plain[k] = !(ReadWindow0() == before);
      H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 0);
    }
    // Only what a failure reports would be printed; the rounds print nothing.
    gDebugMask = DEFAULT_DEBUG_MASK;
    Rng rng{testsupport::FuzzSeed(0x5E11F1C5)};
    const int rounds = Rounds();
    for (size_t k = 0; k < seeds.size(); ++k) {
      for (int round = 0; round < rounds; ++round) {
        const std::vector<UINT8> m = Mutate(seeds[k], rng);
        std::memcpy(MPEAttachedPictureBuffer, m.data(), m.size());
        const Window0 before = ReadWindow0();
        ImgDecodeTestFromBuffer(kSeeds[k].type, MPEAttachedPictureBuffer, static_cast<UINT32>(m.size()));
        if (!(ReadWindow0() == before)) ++shown[k];
        H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 0);
      }
    }
  }, 7200 * sim::kSecond);
  EXPECT_TRUE(boot_test::Reports().empty());
  EXPECT_FALSE(boot_test::Halted());
  // Some damages leave a picture: the mutations reach the decoders, not only the checks.
  for (size_t k = 0; k < std::size(kSeeds); ++k) {
    SCOPED_TRACE(kSeeds[k].file);
    EXPECT_TRUE(plain[k]);
    EXPECT_GT(shown[k], 0);
  }
}

}  // namespace
}  // namespace shell_pictures
