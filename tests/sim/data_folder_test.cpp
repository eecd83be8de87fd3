// The data folder: a fresh one gets a sparse blank flash of the full size; an existing flash is
// the user's phone and is never touched.

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "sim/data_folder.h"
#include "tests/support/temp_dir.h"

namespace phonesim {
namespace {

using testsupport::TempDir;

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

// The resource image goes where the firmware's paged window finds it, and only there.
class ResourceImageProvisioning : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(prepare_data_folder(tmp_ / "data", &data_, &error)) << error;
    image_ = tmp_ / "resource.img";
    Write(image_, Bytes(100000, 11));
  }

  static std::string Bytes(size_t n, int seed) {
    std::string b(n, '\0');
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    return b;
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string FlashAt(uint64_t offset, size_t n) const {
    std::ifstream in(data_.flash_image, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string b(n, '\0');
    in.read(b.data(), static_cast<std::streamsize>(n));
    return b;
  }
  void PutFlashAt(uint64_t offset, const std::string& bytes) const {
    std::fstream f(data_.flash_image, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  TempDir tmp_;
  DataFolder data_;
  std::string image_;
};

TEST_F(ResourceImageProvisioning, ABlankFlashGetsTheImageAtItsPlace) {
  bool written = false;
  std::string error;
  ASSERT_TRUE(provision_resource_image(data_, image_, &written, &error)) << error;
  EXPECT_TRUE(written);
  EXPECT_EQ(FlashAt(0xF00000, 100000), Bytes(100000, 11));
  EXPECT_EQ(FlashAt(0xF00000 - 16, 16), std::string(16, '\0'));
  EXPECT_EQ(FlashAt(0xF00000 + 100000, 16), std::string(16, '\0'));
  struct stat st {};
  ASSERT_EQ(::stat(data_.flash_image.c_str(), &st), 0);
  EXPECT_EQ(static_cast<uint64_t>(st.st_size), kFlashImageBytes) << "the flash keeps its size";
  EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, 4ull << 20) << "and stays sparse";
}

TEST_F(ResourceImageProvisioning, TheSameImageIsNotWrittenAgain) {
  bool written = false;
  std::string error;
  ASSERT_TRUE(provision_resource_image(data_, image_, &written, &error)) << error;
  struct stat before {};
  ASSERT_EQ(::stat(data_.flash_image.c_str(), &before), 0);
  ASSERT_TRUE(provision_resource_image(data_, image_, &written, &error)) << error;
  EXPECT_FALSE(written);
  struct stat after {};
  ASSERT_EQ(::stat(data_.flash_image.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST_F(ResourceImageProvisioning, AnOlderImageIsReplacedAndTheUsersDataKept) {
  bool written = false;
  std::string error;
  const std::string partitions = "partition table and files";
  PutFlashAt(0x3C00000, partitions);   // the file system's area
  PutFlashAt(0x200, partitions);       // below the image
  PutFlashAt(0xF00000, Bytes(150000, 99));  // an image of an older build, larger than this one
  ASSERT_TRUE(provision_resource_image(data_, image_, &written, &error)) << error;
  EXPECT_TRUE(written);
  EXPECT_EQ(FlashAt(0xF00000, 100000), Bytes(100000, 11));
  EXPECT_EQ(FlashAt(0x3C00000, partitions.size()), partitions);
  EXPECT_EQ(FlashAt(0x200, partitions.size()), partitions);
}

TEST_F(ResourceImageProvisioning, RefusesImagesTheWindowCannotHold) {
  const std::string empty = tmp_ / "empty.img", huge = tmp_ / "huge.img";
  Write(empty, "");
  Write(huge, "");
  std::filesystem::resize_file(huge, kResourceImageMaxBytes + 1);
  for (const std::string& path : {std::string(tmp_ / "missing.img"), empty, huge}) {
    SCOPED_TRACE(path);
    bool written = true;
    std::string error;
    EXPECT_FALSE(provision_resource_image(data_, path, &written, &error));
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(FlashAt(0xF00000, 16), std::string(16, '\0')) << "nothing was written";
}

}  // namespace
}  // namespace phonesim
