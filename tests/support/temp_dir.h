// The tests' one scratch folder: made fresh for one test below GoogleTest's temporary folder,
// removed with everything in it afterwards. ProgramDir() is the one folder a whole test program
// shares.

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

// The whole of a host file's bytes; empty, with a failure, when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rbe");
  EXPECT_NE(f, nullptr) << "cannot read " << path;
  std::string bytes;
  if (f == nullptr) return bytes;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

// A folder for what every test of the program shares (a flash image made once, say). The test
// programs end without running static destructors, so the folder goes when GoogleTest says the
// program's tests are over.
inline const TempDir& ProgramDir() {
  class Remover : public ::testing::EmptyTestEventListener {
   public:
    explicit Remover(TempDir* dir) : dir_(dir) {}
    void OnTestProgramEnd(const ::testing::UnitTest&) override { delete dir_; }

   private:
    TempDir* dir_;
  };
  static TempDir* const dir = [] {
    auto* made = new TempDir;
    ::testing::UnitTest::GetInstance()->listeners().Append(new Remover(made));
    return made;
  }();
  return *dir;
}

}  // namespace testsupport
