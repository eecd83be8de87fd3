// Hostile pictures through the test node's image commands, read from /a/ as a PC could leave
// them there: mutated animated GIFs through "image agif2" and mutated JPEGs through "image
// decode". None may crash, hang or stop the phone. Each round writes a file and decodes it, so
// the suite runs 2,000 of each (400 in the sanitizer build); PHONE_FUZZ_ROUNDS runs more.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/API/qnv5.h"
#include "SerialKeyServer/inc/PNTest.h"
#include "api_fixture.h"
#include "shell_pictures.h"
#include "tests/support/mutate.h"

namespace shell_pictures {
namespace {

int Rounds() { return testsupport::FuzzRounds(2000, 400); }

class TestNodeFuzzTest : public ShellCardBoard {};

TEST_F(TestNodeFuzzTest, MutatedGifsAndJpegsFromTheDriveNeverStopThePhone) {
  Magick("-delay 0 -size 24x18 xc:red xc:lime -seed 3 plasma:fractal -loop 0 " + (tmp / "a.gif"));
  Magick("-size 40x30 -seed 4 plasma:fractal -quality 80 " + (tmp / "a.jpg"));
  const std::vector<UINT8> gif = ReadFile(tmp / "a.gif"), jpeg = ReadFile(tmp / "a.jpg");
  const std::string card = tmp / "card.img";
  ASSERT_EQ(Tool("mkfs.fat -C -F 12 " + card + " 4096 > /dev/null && MTOOLS_SKIP_CHECK=1 mmd -i " + card +
                 " ::Images ::Images/Downloads"),
            0);
  qnv5test::ImageDevice device(card, u"/dev/sd", 8192);
  int gif_frames = 0;
  RunShell([&] {
    ASSERT_NO_FATAL_FAILURE(MountCard(device));
    gDebugMask = DEFAULT_DEBUG_MASK;
    CSerialParser parser;
    CPNTest node;
    parser.Bind(&node);
    auto put = [](const char16_t* path, const std::vector<UINT8>& bytes) {
      const t_int32 fd = qnv5_open(path, O_WRONLY | O_CREAT | O_TRUNC, 0);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(qnv5_write(fd, bytes.data(), static_cast<t_uint32>(bytes.size())), static_cast<t_int32>(bytes.size()));
      qnv5_close(fd);
    };
    Rng rng{testsupport::FuzzSeed(0x7E57F1C5)};
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
      put(u"/a/Images/Downloads/f.gif", Mutate(gif, rng));
      H_OSD_SetWinBuffAddr(OSD_BMP_WIN0, kTurnedArea);
      parser.Parser("image agif2 f.gif");
      if (ReadWindow0().address != kTurnedArea) ++gif_frames;
      put(u"/a/f.jpg", Mutate(jpeg, rng));
      parser.Parser("image decode /a/f.jpg 320 240");
    }
  }, 360000 * sim::kSecond);
  EXPECT_TRUE(boot_test::Reports().empty());
  EXPECT_FALSE(boot_test::Halted());
  // The mutations reach the decoders: some GIFs still show a frame.
  EXPECT_GT(gif_frames, 0);
}

}  // namespace
}  // namespace shell_pictures
