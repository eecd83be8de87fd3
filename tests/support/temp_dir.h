// The tests' one scratch folder: made fresh for one test below GoogleTest's temporary folder,
// removed with everything in it afterwards.

#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace testsupport {

class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "phone-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << "cannot make a folder like " << pattern;
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

  // A file of these bytes in the folder (for mcopy and the like); its path.
  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    const std::string p = (path_ / name).string();
    FILE* f = std::fopen(p.c_str(), "wbe");
    EXPECT_NE(f, nullptr) << "cannot write " << p;
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return p;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
