// The image service's JPEG encoder as the document screen capture uses it: a UYVY screen into
// the JPEG output area, checked by ImageMagick for its size and colour.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pending/imageservice.h"
#include "platform/port/addr.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
  }
  return out;
}

TEST(CaptureJpeg, AUyvyScreenBecomesA320By240JpegOfItsColour) {
  // Full-range red: Y 76, U 85, V 255.
  std::vector<UINT8> uyvy(320 * 240 * 2);
  for (size_t i = 0; i < uyvy.size(); i += 4) {
    uyvy[i] = 85, uyvy[i + 1] = 76, uyvy[i + 2] = 255, uyvy[i + 3] = 76;
  }
  const UINT32 size = CI_EncodeJPEG(uyvy.data(), ENCODE_ADDR, 320, 240);
  ASSERT_GT(size, 0u);
  ASSERT_LT(size, 1536u * 1024);
  testsupport::TempDir dir;
  const std::string path = dir / "capture.jpg";
  std::ofstream(path, std::ios::binary).write(U32_TO_PTR(const char*, ENCODE_ADDR), size);
  EXPECT_EQ(Shell("identify -format '%m %w %h' " + path), "JPEG 320 240");
  const std::string red = Shell("convert " + path + " -scale 1x1 -format '%[fx:r>0.9&&g<0.1&&b<0.1]' info:");
  EXPECT_EQ(red, "1");

  // An odd width cannot be read as pairs, and nothing is no picture: neither is encoded.
  EXPECT_EQ(CI_EncodeJPEG(uyvy.data(), ENCODE_ADDR, 319, 240), 0u);
  EXPECT_EQ(CI_EncodeJPEG(nullptr, ENCODE_ADDR, 320, 240), 0u);
}

}  // namespace
