// The file class on a card image made by mkfs.fat and mounted as /a/: a copy in 512 KB pieces
// through the window with one confirm to the modem side per piece, folder and file details,
// the format of a drive with each of its failure codes, and the records' own rules.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MsgRouter/inc/ipc_categories.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "api_fixture.h"
#include "support/firmware_fixture.h"
#include "support/modem_link.h"

namespace {

using qnv5test::run;
using testsupport::TheModemLink;

class FileManagerTest : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override { TheModemLink().Start(); }

  // The body runs with the card mounted on /a/.
  void RunOnDrive(std::function<void()> body, const std::vector<std::string>& mtools = {}) {
    card_path_ = tmp_ / "card.img";
    qnv5test::make_image(card_path_, uint64_t{kSectors} * 512);
    run("mkfs.fat -F 16 -s 2 '" + card_path_ + "' >/dev/null");
    for (const std::string& line : mtools) {
      const size_t space = line.find(' ');
      run("MTOOLS_SKIP_CHECK=1 " + line.substr(0, space) + " -i '" + card_path_ + "'" + line.substr(space));
    }
    card_ = std::make_unique<qnv5test::ImageDevice>(card_path_, u"/dev/sd", kSectors);
    Run([&] {
      ASSERT_EQ(qnv5_init(), 0);
      ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
      ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/a/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      body();
      qnv5_umount(u"/a/");
      EXPECT_EQ(qnv5_terminate(), 0);
    });
  }

  std::string HostFile(const std::string& name, const std::string& bytes) {
    return tmp_.WriteFile(name, bytes);
  }

  static constexpr uint32_t kSectors = 16384;  // 8 MB
  testsupport::TempDir tmp_;
  qnv5test::ImageDevice flash_{qnv5test::codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1};
  std::string card_path_;
  std::unique_ptr<qnv5test::ImageDevice> card_;
};

std::string ReadAll(const t_char* path) {
  const t_int32 fd = qnv5_open(path, O_RDONLY);
  if (fd < 0) return "(missing)";
  std::string out;
  char buf[4096];
  for (t_int32 n; (n = qnv5_read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  qnv5_close(fd);
  return out;
}

size_t Confirms() {
  size_t n = 0;
  for (const auto& m : TheModemLink().Sent()) {
    if (m.main == IPC_SEND_CMD_FILE && m.sub == IPC_SEND_SUB_CMD_CONFIRM) ++n;
  }
  return n;
}

TEST_F(FileManagerTest, ACopySendsOneConfirmPerPieceAndGivesIdenticalBytes) {
  const std::string big = qnv5test::Pattern(1572864, 7), small = qnv5test::Pattern(1000, 8);
  const std::string old = qnv5test::Pattern(4000, 9);
  RunOnDrive(
      [&] {
        struct Case {
          const char16_t* from;
          const char16_t* to;
          const std::string* bytes;
          size_t confirms;
        } const kCases[] = {{u"/a/big.bin", u"/a/big2.bin", &big, 3},
                            {u"/a/small.bin", u"/a/old.bin", &small, 1}};  // over a longer file
        for (const Case& c : kCases) {
          TheModemLink().Clear();
          FileManager fm;
          EXPECT_EQ(fm.copyFile(c.from, c.to), 0);
          EXPECT_EQ(Confirms(), c.confirms);
          EXPECT_TRUE(ReadAll(c.to) == *c.bytes);
        }
      },
      {"mcopy " + HostFile("big.bin", big) + " ::big.bin", "mcopy " + HostFile("small.bin", small) + " ::small.bin",
       "mcopy " + HostFile("old.bin", old) + " ::old.bin"});
}

TEST_F(FileManagerTest, FolderAndFileDetailsPerKind) {
  // A 3x2 PNG and a 5x4 JPEG made by ImageMagick, a 65-second clip and song made by ffmpeg; a
  // text file of no media kind.
  const std::string png = tmp_ / "p.png", jpg = tmp_ / "j.jpg", avi = tmp_ / "v.avi", mp3 = tmp_ / "s.mp3";
  run("convert -size 3x2 xc:red '" + png + "'");
  run("convert -size 5x4 xc:blue '" + jpg + "'");
  run("ffmpeg -nostdin -loglevel error -f lavfi -i color=size=32x16:rate=1 -t 65 -c:v mpeg4 '" + avi + "'");
  run("ffmpeg -nostdin -loglevel error -f lavfi -i anullsrc=r=8000:cl=mono -t 65 -c:a libmp3lame -b:a 8k '" + mp3 + "'");
  RunOnDrive(
      [&] {
        FileManager fm;
        for (int i = 0; i < 2; ++i) {  // a second request reports the same
          const FolderDetails d = fm.folderDetails(u"/a/Pics");
          EXPECT_EQ(d.getSize(), 100u + 7u);
          EXPECT_EQ(d.getSubFolderCount(), 1);
          EXPECT_EQ(d.getSubFileCount(), 2);
          EXPECT_NE(d.getDate(), 0u);
        }
        struct Case {
          UINT8 kind;
          const char16_t* path;
          std::u16string type;
          INT16 w, h;
          INT32 quality;
          INT16 minutes = -1, seconds = -1;
          bool bitrate = false;
        } const kCases[] = {
            {DETAIL_IMAGE, u"/a/p.png", u"PNG", 3, 2, EQUALITY_UNKNOWN},
            {DETAIL_IMAGE, u"/a/j.jpg", u"JPG", 5, 4, EQUALITY_UNKNOWN},
            {DETAIL_IMAGE, u"/a/Pics/a.txt", u"", -1, -1, -1},
            {9, u"/a/Pics/a.txt", u"", -1, -1, -1},
            {DETAIL_VIDEO, u"/a/v.avi", u"avi", 32, 16, -1, 1, 5, true},
            {DETAIL_VIDEO, u"/a/Pics/a.txt", u"", -1, -1, -1},
            {DETAIL_MUSIC, u"/a/s.mp3", u"mp3 ", -1, -1, -1, 1, 5, true},
            {DETAIL_MUSIC, u"/a/Pics/a.txt", u"", -1, -1, -1},
        };
        for (const Case& c : kCases) {
          const FileDetails d = fm.fileDetails(c.kind, c.path);
          EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(d.getFileType())), c.type);
          EXPECT_EQ(d.getResolution()[0], c.w);
          EXPECT_EQ(d.getResolution()[1], c.h);
          EXPECT_EQ(d.getQuality(), c.quality);
          EXPECT_EQ(d.getSize(), fm.getFileSize(c.path));
          EXPECT_EQ(d.getLength()[0], c.minutes);
          EXPECT_EQ(d.getLength()[1], c.seconds);
          EXPECT_EQ(d.getBitrate() > 0, c.bitrate);
        }
        EXPECT_EQ(fm.createFolder(u"/a/Pics"), 0);
        EXPECT_EQ(fm.folderDetails(u"/a/Pics").getSubFileCount(), 2);
      },
      {"mmd ::Pics", "mmd ::Pics/Sub", "mcopy " + HostFile("a.txt", std::string(100, 'x')) + " ::Pics/a.txt",
       "mcopy " + HostFile("b.txt", "1234") + " ::Pics/b.txt",
       "mcopy " + HostFile("c.txt", "123") + " ::Pics/Sub/c.txt", "mcopy " + png + " ::p.png",
       "mcopy " + jpg + " ::j.jpg", "mcopy " + avi + " ::v.avi", "mcopy " + mp3 + " ::s.mp3"});
}

// A folder tree deeper than the file class follows is summed down to its limit and the rest
// skipped, instead of running the stack or the path buffers out.
TEST_F(FileManagerTest, FolderSizesStopAtTheDepthLimit) {
  std::vector<std::string> tree;
  std::string path = "::";
  for (UINT32 i = 0; i < FileManager::kMaxDepth + 3; ++i) {
    path += (i ? "/" : "") + std::string("d");
    tree.push_back("mmd " + path);
    tree.push_back("mcopy " + HostFile("f" + std::to_string(i), "x") + " " + path + "/f");
  }
  RunOnDrive(
      [&] {
        FileManager fm;
        EXPECT_EQ(fm.folderDetails(u"/a/d").getSize(), FileManager::kMaxDepth);
      },
      tree);
}

TEST_F(FileManagerTest, FormatAnswersForEachStepThatFails) {
  RunOnDrive([&] {
    FileManager fm;
    EXPECT_EQ(fm.formatFileSystem(u"/e/"), -4);
    EXPECT_EQ(fm.formatFileSystem(u"/b/"), -1);  // nothing mounted there
    EXPECT_EQ(fm.isFileExist(u"/a/old.txt"), 0);
    // /d/'s device /dev/mmc2 does not exist: unmounted, then the format itself fails.
    ASSERT_EQ(qnv5_umount(u"/a/"), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/d/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
    EXPECT_EQ(fm.formatFileSystem(u"/d/"), -2);
    // The card on /b/: formatted and mounted again, empty.
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
    EXPECT_EQ(fm.formatFileSystem(u"/b/"), 0);
    EXPECT_EQ(fm.isFileExist(u"/b/old.txt"), -1);
    EXPECT_EQ(qnv5_umount(u"/b/"), 0);
  }, {"mcopy " + HostFile("old.txt", "old") + " ::old.txt"});
}

TEST(FileRecords, ListingsAndDetailsKeepTheirRules) {
  FileInfo f;
  EXPECT_EQ(f.setFileName(u"/a/x.mp3ab").getLength(), 11);
  EXPECT_EQ(f.getAttributes(), UNRESTRICTED);
  FolderManager list;
  list.addFile(f);
  list.addFile(FileInfo().setFileName(u"/a/y"));
  list.addFolder(FolderInfo().setName(u"/a/F"));
  FolderManager copy = list;
  copy.removeFile(u"/a/x.mp3ab");
  copy.removeFile(u"/a/none");
  ASSERT_EQ(copy.getFiles().size(), 1u);
  EXPECT_EQ(copy.getFiles()[0].getFileName(), u"/a/y");
  EXPECT_EQ(list.getFiles().size(), 2u);
  EXPECT_EQ(list.getFileInfo(u"/a/x.mp3ab").getLength(), 11);
  EXPECT_EQ(list.getFileInfo(u"/a/q").getLength(), 0);
  FileDetails d;
  d.setFileType(u"mpeg4");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(d.getFileType())), u"mpeg");
  EXPECT_EQ(d.getBitrate(), -1);
}

}  // namespace
