// Hostile attached pictures through "mp 11": a song whose ID3v2.3 tag carries a PNG cover is
// damaged in its tag (random damages, a MIME text without its terminator, frame sizes of zero
// or past the file) and written to the drive; the node reads its header and its picture
// through the music engine and decodes what it finds. None may crash, hang or stop the phone,
// and the MIME line never shows more than the engine's bound on tag texts. Each round reads a
// file and may decode a picture, so the suite runs 3,000 (600 in the sanitizer build);
// PHONE_FUZZ_ROUNDS runs more.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/API/qnv5.h"
#include "api_fixture.h"
#include "shell_pictures.h"
#include "tests/support/mutate.h"

namespace shell_pictures {
namespace {

int Rounds() { return testsupport::FuzzRounds(3000, 600); }

void Put32(std::vector<UINT8>& b, size_t at, UINT32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<UINT8>(v >> (24 - 8 * i));
}

class ApicFuzzTest : public ShellCardBoard {};

TEST_F(ApicFuzzTest, DamagedCoversNeverStopThePhone) {
  Magick("-size 16x12 gradient:red-blue " + (tmp / "c.png"));
  ASSERT_EQ(Tool("ffmpeg -v error -y -f lavfi -i sine=f=440:r=22050:d=0.3 -i " + (tmp / "c.png") +
                 " -map 0:a -map 1:v -c:a libmp3lame -b:a 32k -c:v copy -id3v2_version 3 " + (tmp / "t.mp3")),
            0);
  const std::vector<UINT8> song = ReadFile(tmp / "t.mp3");
  ASSERT_GT(song.size(), 200u);
  ASSERT_EQ(std::string(song.begin(), song.begin() + 3), "ID3");
  // The tag's end and its APIC frame.
  const size_t tag_end = 10 + ((song[6] & 0x7F) << 21 | (song[7] & 0x7F) << 14 | (song[8] & 0x7F) << 7 | (song[9] & 0x7F));
  size_t apic = 0;
  for (size_t i = 10; i + 4 < tag_end; ++i) {
    if (song[i] == 'A' && song[i + 1] == 'P' && song[i + 2] == 'I' && song[i + 3] == 'C') {
      apic = i;
      break;
    }
  }
  ASSERT_NE(apic, 0u);
  const std::vector<UINT8> tag(song.begin(), song.begin() + static_cast<long>(tag_end));
  const std::vector<UINT8> audio(song.begin() + static_cast<long>(tag_end), song.end());

  const std::string card = tmp / "card.img";
  ASSERT_EQ(Tool("mkfs.fat -C -F 12 " + card + " 4096 > /dev/null"), 0);
  qnv5test::ImageDevice device(card, u"/dev/sd", 8192);
  int mime_lines = 0, longest_mime = 0;
  RunShell([&] {
    ASSERT_NO_FATAL_FAILURE(MountCard(device));
    CSerialParser parser;
    CPNMusicPlayer node;
    parser.Bind(&node);
    Rng rng{testsupport::FuzzSeed(0xA91CF00D)};
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
      std::vector<UINT8> t = tag;
      switch (round % 4) {
        case 0: t = Mutate(tag, rng); break;
        case 1:  // the MIME text runs to the frame's end without a terminator
          for (size_t i = apic + 11; i < t.size(); ++i) t[i] = static_cast<UINT8>('a' + rng.next() % 26);
          break;
        case 2: Put32(t, apic + 4, 0); break;  // a frame of no bytes
        default: Put32(t, apic + 4, rng.next() % 2 ? 0x7FFFFFF0u : static_cast<UINT32>(song.size() + rng.next() % 4096));
      }
      std::vector<UINT8> file = t;
      file.insert(file.end(), audio.begin(), audio.end());
      const t_int32 fd = qnv5_open(u"/a/t.mp3", O_WRONLY | O_CREAT | O_TRUNC, 0);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(qnv5_write(fd, file.data(), static_cast<t_uint32>(file.size())), static_cast<t_int32>(file.size()));
      qnv5_close(fd);
      // Only the MIME lines are kept for the check; the rest of the trace is off.
      gDebugMask = DEFAULT_DEBUG_MASK | KMUSIC;
      parser.Parser("mp 11 /a/t.mp3");
      gDebugMask = DEFAULT_DEBUG_MASK;
      H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 0);
      NU_Sleep(1);
    }
  }, 36000 * sim::kSecond);
  const std::string out = Uart0Text();
  const std::string key = "CPNMusicPlayer::Parser APIC file's mime '";
  for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
    const size_t end = out.find("'\r\n", at + key.size());
    ASSERT_NE(end, std::string::npos);
    ++mime_lines;
    longest_mime = std::max(longest_mime, static_cast<int>(end - at - key.size()));
  }
  EXPECT_TRUE(boot_test::Reports().empty());
  EXPECT_FALSE(boot_test::Halted());
  EXPECT_GT(mime_lines, 0);
  // Some covers survive their damage and reach the decoder.
  EXPECT_NE(out.find("ImgDecodeTestFromBuffer type 16, addr 0x"), std::string::npos);
  EXPECT_LE(longest_mime, static_cast<int>(MAX_ID3TAGINFO_SIZE));
}

}  // namespace
}  // namespace shell_pictures
