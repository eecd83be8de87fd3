// The data manager on a /c/ drive made by mkfs.fat: the emptying of a media folder.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "api_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using DataManagerDriveTest = qnv5test::ApiTest;

// The settings page empties the media player's folder: every file and sub-folder goes except
// the WMPInfo.xml directly in it; a folder that cannot be opened is reported, not asserted.
TEST_F(DataManagerDriveTest, EmptyingAMediaFolderKeepsOnlyTheTopWmpInfo) {
  MakeCard(16384, "-F 16 -s 2", {"mmd ::Media", "mmd ::Media/Sub", "mmd ::Media/Sub/Deeper"});
  for (const char* f : {"Media/WMPInfo.xml", "Media/a.mp3", "Media/Sub/WMPInfo.xml", "Media/Sub/b.mp3",
                        "Media/Sub/Deeper/c.mp3"}) {
    Mtools("mcopy " + HostFile("x", "x") + " ::" + f);
  }
  Run([&] {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr), 0);
    CDataManager dm;
    EXPECT_EQ(dm.MtpFunDirAllFormat(u"/c/Media"), 0);
    EXPECT_EQ(List(u"/c/Media"), (std::vector<std::string>{".", "..", "WMPInfo.xml"}));
    EXPECT_EQ(dm.MtpFunDirAllFormat(u"/c/Missing"), -1);
    EXPECT_EQ(qnv5_umount(u"/c/"), 0);
  });
}

}  // namespace
