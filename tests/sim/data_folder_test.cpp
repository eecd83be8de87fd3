// The data folder: a fresh one gets a sparse blank flash of the full size; an existing flash is
// the user's phone and is never touched.

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "sim/data_folder.h"
#include "temp_dir.h"

namespace phonesim {
namespace {

using testing::TempDir;

TEST(DataFolder, FirstUseCreatesFolderAndSparseBlankFlash) {
  TempDir tmp;
  const std::string dir = tmp / "a/b/phone-data";  // parents are created too
  DataFolder data;
  std::string error;
  ASSERT_TRUE(prepare_data_folder(dir, &data, &error)) << error;
  EXPECT_TRUE(data.flash_created);
  EXPECT_EQ(data.flash_image, dir + "/flash.img");

  struct stat st {};
  ASSERT_EQ(::stat(data.flash_image.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(static_cast<uint64_t>(st.st_size), 512ull << 20);
  // Sparse: a blank flash costs (next to) no disk space.
  EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, 1ull << 20);

  std::ifstream in(data.flash_image, std::ios::binary);
  char first[512];
  ASSERT_TRUE(in.read(first, sizeof first));
  EXPECT_EQ(std::string(first, sizeof first), std::string(sizeof first, '\0'));
}

TEST(DataFolder, ExistingFlashIsKeptUntouched) {
  TempDir tmp;
  const std::string dir = tmp / "phone-data";
  DataFolder data;
  std::string error;
  ASSERT_TRUE(prepare_data_folder(dir, &data, &error)) << error;

  // A user's flash: written to, and (as after an older build) not the current size.
  const std::string content = "formatted by the phone";
  { std::ofstream(data.flash_image, std::ios::binary | std::ios::trunc) << content; }
  struct stat before {};
  ASSERT_EQ(::stat(data.flash_image.c_str(), &before), 0);

  ASSERT_TRUE(prepare_data_folder(dir, &data, &error)) << error;
  EXPECT_FALSE(data.flash_created);
  struct stat after {};
  ASSERT_EQ(::stat(data.flash_image.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  std::ifstream in(data.flash_image, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
}

TEST(DataFolder, RefusesWhatCannotHoldAFlash) {
  TempDir tmp;
  { std::ofstream(tmp / "plain-file") << "x"; }
  std::filesystem::create_directories(tmp / "folder/flash.img");
  struct Case { const char* name; std::string dir; };
  const Case cases[] = {
      {"data folder is a file", tmp / "plain-file"},
      {"data folder under a file", tmp / "plain-file/sub"},
      {"flash.img is a folder", tmp / "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFolder data;
    std::string error;
    EXPECT_FALSE(prepare_data_folder(c.dir, &data, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "folder/flash.img"));
}

}  // namespace
}  // namespace phonesim
