// The library with its drives: one image partitioned by sfdisk into /c/ (the database, FAT16
// with 8 KB clusters), /a/ and /b/, each made by mkfs.fat and filled by mtools before the
// phone's file system mounts them; the database task runs as the phone starts it.

#pragma once

#include <string>
#include <vector>

#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "QNV5/API/qnv5.h"
#include "tables_fixture.h"

namespace tablestest {

using qnv5test::run;

class LibraryDrivesTest : public TablesTest {
 protected:
  static constexpr uint32_t kC = 2048, kCSize = 65536;
  static constexpr uint32_t kA = kC + kCSize, kASize = 16384;
  static constexpr uint32_t kB = kA + kASize, kBSize = 20480;

  void MakeDrives() {
    card_path_ = tmp_ / "drives.img";
    const uint32_t total = kB + kBSize;
    qnv5test::make_image(card_path_, uint64_t{total} * 512);
    run("printf 'label: dos\\nstart=" + std::to_string(kC) + ", size=" + std::to_string(kCSize) +
        ", type=6\\nstart=" + std::to_string(kA) + ", size=" + std::to_string(kASize) + ", type=6\\nstart=" +
        std::to_string(kB) + ", size=" + std::to_string(kBSize) + ", type=6\\n' | sfdisk -q '" + card_path_ + "'");
    run("mkfs.fat -F 16 -s 16 --offset " + std::to_string(kC) + " '" + card_path_ + "' " + std::to_string(kCSize / 2) +
        " >/dev/null");
    for (uint32_t at : {kA, kB}) {
      const uint32_t size = at == kA ? kASize : kBSize;
      run("mkfs.fat -F 16 -s 2 --offset " + std::to_string(at) + " '" + card_path_ + "' " + std::to_string(size / 2) +
          " >/dev/null");
    }
    card_ = std::make_unique<qnv5test::ImageDevice>(card_path_, u"/dev/sd", total);
  }

  // mtools on a drive ('a' or 'b'): "mmd ::/Sounds", "mcopy -m FILE ::/Sounds/x.mp3".
  std::string On(char drive, const std::string& line) {
    const size_t space = line.find(' ');
    const uint64_t offset = uint64_t{drive == 'a' ? kA : kB} * 512;
    return run("MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=0 " + line.substr(0, space) + " -i '" + card_path_ + "@@" +
               std::to_string(offset) + "'" + (space == std::string::npos ? "" : line.substr(space)));
  }

  // The body with /a/ and /b/ mounted beside the database's /c/.
  void RunLibrary(std::function<void()> body, sim::Nanos limit = 60 * sim::kSecond) {
    if (card_ == nullptr) MakeDrives();
    RunDb([&] {
      MetaDB::Prepare();
      InitMusicEngine();
      ASSERT_EQ(qnv5_mount(u"/dev/sd1", u"/a/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      ASSERT_EQ(qnv5_mount(u"/dev/sd2", u"/b/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      body();
      EXPECT_EQ(qnv5_umount(u"/b/"), 0);
      EXPECT_EQ(qnv5_umount(u"/a/"), 0);
    }, true, limit);
  }

  // The first sector of a folder's directory cluster on drive b, from mtools' account of it.
  uint32_t FolderSector(const std::string& folder) {
    const std::string fat = On('b', "mshowfat ::" + folder);
    const size_t lt = fat.find('<');
    const uint32_t cluster = static_cast<uint32_t>(std::stoul(fat.substr(lt + 1)));
    // FAT16 as mkfs.fat made it: the data area follows the reserved sectors, the two FATs and
    // the root folder.
    const std::string boot = run("dd status=none if='" + card_path_ + "' bs=512 skip=" + std::to_string(kB) +
                                 " count=1 | od -An -tu1 -v");
    std::vector<uint32_t> b;
    for (size_t at = 0; at < boot.size();) {
      while (at < boot.size() && (boot[at] == ' ' || boot[at] == '\n')) ++at;
      if (at >= boot.size()) break;
      size_t end = at;
      while (end < boot.size() && boot[end] != ' ' && boot[end] != '\n') ++end;
      b.push_back(static_cast<uint32_t>(std::stoul(boot.substr(at, end - at))));
      at = end;
    }
    const uint32_t per_cluster = b[13], reserved = b[14] | b[15] << 8, fats = b[16];
    const uint32_t root_entries = b[17] | b[18] << 8, fat_size = b[22] | b[23] << 8;
    const uint32_t data = reserved + fats * fat_size + root_entries * 32 / 512;
    return kB + data + (cluster - 2) * per_cluster;
  }
};

}  // namespace tablestest
