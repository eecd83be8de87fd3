// A new phone's first boot, as phonesim runs it on a fresh data folder: the file system's area
// of the flash (from byte 0x3C00000 of flash.img) gets the drive table's three partitions,
// which sfdisk reads back, each formatted so that fsck.fat finds nothing to mend; the second
// boot of the same folder mounts them as they are and formats nothing.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_phonesim.h"
#include "tests/support/temp_dir.h"

namespace {

using phonesim::testing::ProgramRun;
using phonesim::testing::run_phonesim;
using testsupport::TempDir;

constexpr unsigned kFsFirstSector = 0x1E000;  // flash sector of the file system's sector 0
constexpr unsigned kFsSectors = 0x19A00000 / 512;

struct Partition {
  unsigned start, size;
};
const Partition kLayout[] = {{1, 716799}, {716800, 20480}, {737280, 102400}};

// A shell command's output and exit status.
std::string Shell(const std::string& command, int* status) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;) out.append(chunk, n);
  const int s = ::pclose(p);
  *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class FileSystemBoot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(tmp / "boot.txt") << "debug-mask 0x04000801\nuntil \"^FileSystem_Init\\(\\) End$\" 5000\nquit\n";
  }
  std::string Boot() {
    const ProgramRun r = run_phonesim(tmp, {"--data", data, "--uart1", "none", "--script", tmp / "boot.txt"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return r.out + r.err;
  }
  // Sectors of the file system's area cut out of the flash image (holes stay holes).
  std::string Cut(const std::string& name, unsigned first, unsigned count) {
    const std::string out = tmp / name;
    int status = 0;
    Shell("dd status=none conv=sparse bs=1M iflag=skip_bytes,count_bytes skip=" +
              std::to_string(512ull * (kFsFirstSector + first)) + " count=" + std::to_string(512ull * count) +
              " if='" + data + "/flash.img' of='" + out + "'",
          &status);
    EXPECT_EQ(status, 0);
    return out;
  }

  TempDir tmp;
  const std::string data = tmp / "phone-data";
};

TEST_F(FileSystemBoot, AFreshFlashIsPartitionedAndFormattedOnceAndPassesTheIndependentCheckers) {
  const std::string first = Boot();
  EXPECT_EQ(Count(first, "Try to mount a driver..."), 3) << first;
  EXPECT_EQ(Count(first, "/a/ drive is mounted successfully"), 1);
  EXPECT_EQ(Count(first, "/c/ drive is mounted successfully"), 1);
  EXPECT_EQ(Count(first, "/d/ drive is mounted successfully"), 1);

  // sfdisk reads the table of the whole file-system device: its first sector, at its size.
  const std::string table = Cut("fs.img", 0, 1);
  int status = 0;
  Shell("truncate -s " + std::to_string(512ull * kFsSectors) + " '" + table + "'", &status);
  const std::string dump = Shell("sfdisk --dump '" + table + "'", &status);
  ASSERT_EQ(status, 0) << dump;
  for (const Partition& p : kLayout) {
    EXPECT_NE(dump.find("start=" + std::string(12 - std::to_string(p.start).size(), ' ') + std::to_string(p.start) +
                        ", size=" + std::string(12 - std::to_string(p.size).size(), ' ') + std::to_string(p.size) +
                        ", type=4"),
              std::string::npos)
        << dump;
  }
  EXPECT_EQ(Count(dump, "type="), 3) << dump;

  for (const Partition& p : kLayout) {
    const std::string part = Cut("part" + std::to_string(p.start) + ".img", p.start, p.size);
    const std::string report = Shell("fsck.fat -n '" + part + "'", &status);
    EXPECT_EQ(status, 0) << report;
  }

  const std::string second = Boot();
  EXPECT_EQ(Count(second, "Try to mount a driver..."), 0) << second;
  EXPECT_EQ(Count(second, "/a/ drive is mounted successfully"), 1);
  EXPECT_EQ(Count(second, "/c/ drive  is mounted successfully"), 1);
  EXPECT_EQ(Count(second, "/d/ drive  is mounted successfully"), 1);
}

}  // namespace
