// The card's drive manager on a card made by mkfs.fat and filled by mtools: a folder listing
// holds at most 300 files in directory order and leaves out what the modem side cannot show
// (hidden files, file names over 76 characters, folder names over 56), and the memory status
// gives the volume's sizes and every root folder's total.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MsgRouter/src/FileMgr/drive_managers.h"
#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/image_device.h"
#include "api_fixture.h"
#include "support/file_system_stop.h"
#include "support/firmware_fixture.h"

namespace {

class DriveManagersTest : public testsupport::FirmwareTest {
 protected:
  void TearDown() override {
    testsupport::StopFileSystem();
    FirmwareTest::TearDown();
  }
};

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST_F(DriveManagersTest, ListingsAndMemoryStatusOfTheCard) {
  qnv5test::TempDir tmp;
  const std::string image = tmp / "card.img", files = tmp / "f";
  qnv5test::make_image(image, 32768 * 512);
  const std::string n76(72, 'n'), n77(73, 'n'), d56(56, 'd'), d57(57, 'd');
  qnv5test::run("mkfs.fat -F 16 '" + image + "' >/dev/null && mkdir -p '" + files + "' && cd '" + files +
                "' && for i in $(seq -w 1 350); do printf 0123456789 > f$i.txt; done && : > '" + n76 +
                ".txt' && : > '" + n77 + ".txt' && : > hidden.txt && : > seen.txt");
  const std::string m = "MTOOLS_SKIP_CHECK=1 ";
  qnv5test::run(m + "mmd -i '" + image + "' ::/Many ::/Some '::/Some/" + d56 + "' '::/Some/" + d57 + "' && " + m +
                "mcopy -i '" + image + "' '" + files + "'/f*.txt ::/Many/ && " + m + "mcopy -i '" + image + "' '" +
                files + "/" + n76 + ".txt' '" + files + "/" + n77 + ".txt' '" + files + "/hidden.txt' '" + files +
                "/seen.txt' ::/Some/ && " + m + "mattrib -i '" + image + "' +h ::/Some/hidden.txt");
  qnv5test::ImageDevice card(image, u"/dev/sd", 32768);
  qnv5test::ImageDevice flash(qnv5test::codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1);
  Run([&] {
    ASSERT_EQ(qnv5_init(), 0);
    ASSERT_GE(qnv5_pdev_reg(&flash.op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
    ASSERT_GE(qnv5_pdev_reg(&card.op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
    ExternalFileMgr drive;
    std::vector<IPCListEntry> list;
    ASSERT_TRUE(drive.initFolderInfo(u"/b/Many", &list));
    ASSERT_EQ(list.size(), 300u);
    EXPECT_EQ(Narrow(list.front().path), "/b/Many/f001.txt");
    EXPECT_EQ(Narrow(list.back().path), "/b/Many/f300.txt");
    ASSERT_TRUE(drive.initFolderInfo(u"/b/Some/", &list));
    std::vector<std::string> names;
    for (const IPCListEntry& e : list) names.push_back((e.folder ? "d " : "f ") + Narrow(e.path).substr(8));
    EXPECT_EQ(names, (std::vector<std::string>{"d " + d56, "f " + n76 + ".txt", "f seen.txt"}));
    EXPECT_FALSE(drive.initFolderInfo(u"/b/None", &list));

    const std::vector<IPCFolderSize> status = drive.memoryStatus();
    ASSERT_EQ(status.size(), 4u);
    t_statfs fs{};
    ASSERT_EQ(qnv5_statfs(u"/b/", &fs), 0);
    EXPECT_EQ(status[0].size, fs.f_blocks * fs.f_bsize);
    EXPECT_EQ(status[1].size, fs.f_bfree * fs.f_bsize);
    EXPECT_LT(status[1].size, status[0].size);
    EXPECT_EQ(Narrow(status[2].name) + " " + std::to_string(status[2].size), "Many 3500");
    EXPECT_EQ(Narrow(status[3].name) + " " + std::to_string(status[3].size), "Some 0");
    EXPECT_EQ(qnv5_umount(u"/b/"), 0);
  });
}

}  // namespace
