// The code-page area on the flash: a new flash gets the build's area at its place, a flash
// that has it is left alone, and nothing else on the flash changes.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/codepage_area.h"
#include "sim/data_folder.h"
#include "tests/support/temp_dir.h"

namespace phonesim {
namespace {

using testsupport::TempDir;

std::string bytes_at(const std::string& path, uint64_t at, size_t len) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(at));
  std::string out(len, '\0');
  in.read(out.data(), static_cast<std::streamsize>(len));
  out.resize(static_cast<size_t>(in.gcount()));
  return out;
}

std::string whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CodepageArea, LiesBehindTheFileSystemDeviceAt472MB) {
  // Sector 0xCDB00 of "/dev/mmc", which starts at flash byte 0x3C00000; 1200 sectors.
  EXPECT_EQ(kCodepageAreaFlashOffset, 0x3C00000ull + 0xCDB00ull * 512);
  EXPECT_EQ(kCodepageAreaBytes, 1200u * 512);
  EXPECT_LE(kCodepageAreaFlashOffset + kCodepageAreaBytes, kFlashImageBytes);
}

TEST(CodepageArea, ANewFlashGetsTheAreaOnceAndKeepsEverythingElse) {
  TempDir tmp;
  DataFolder data;
  std::string error;
  ASSERT_TRUE(prepare_data_folder(tmp / "phone", &data, &error)) << error;
  ASSERT_TRUE(data.flash_created);
  // The user's partition table at "/dev/mmc"'s sector 0, as the firmware would have written.
  const std::string table(512, '\x5A');
  {
    std::fstream f(data.flash_image, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0x3C00000);
    f.write(table.data(), 512);
  }

  bool written = false;
  ASSERT_TRUE(provision_codepage_area(data, PHONESIM_CODEPAGE_AREA, &written, &error)) << error;
  EXPECT_TRUE(written);
  EXPECT_EQ(bytes_at(data.flash_image, kCodepageAreaFlashOffset, kCodepageAreaBytes),
            whole(PHONESIM_CODEPAGE_AREA));
  // The area's signature opens it: the first index words of the lower-case map.
  EXPECT_EQ(bytes_at(data.flash_image, kCodepageAreaFlashOffset, 8), "\xBF\x01\xBF\x02\xBF\x03\x39\x04");
  EXPECT_EQ(bytes_at(data.flash_image, 0x3C00000, 512), table);
  EXPECT_EQ(std::filesystem::file_size(data.flash_image), kFlashImageBytes);

  ASSERT_TRUE(provision_codepage_area(data, PHONESIM_CODEPAGE_AREA, &written, &error)) << error;
  EXPECT_FALSE(written);
}

TEST(CodepageArea, AFlashFromBeforeGetsIt) {
  TempDir tmp;
  DataFolder data;
  std::string error;
  ASSERT_TRUE(prepare_data_folder(tmp / "phone", &data, &error)) << error;
  ASSERT_TRUE(prepare_data_folder(tmp / "phone", &data, &error)) << error;
  ASSERT_FALSE(data.flash_created);
  bool written = false;
  ASSERT_TRUE(provision_codepage_area(data, PHONESIM_CODEPAGE_AREA, &written, &error)) << error;
  EXPECT_TRUE(written);
}

TEST(CodepageArea, RefusesAnAreaOfTheWrongSize) {
  TempDir tmp;
  DataFolder data;
  std::string error;
  ASSERT_TRUE(prepare_data_folder(tmp / "phone", &data, &error)) << error;
  { std::ofstream(tmp / "short.bin") << "too short"; }
  bool written = true;
  EXPECT_FALSE(provision_codepage_area(data, tmp / "short.bin", &written, &error));
  EXPECT_FALSE(written);
  EXPECT_NE(error.find("code-page area"), std::string::npos);
}

}  // namespace
}  // namespace phonesim
