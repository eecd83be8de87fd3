// The data manager's classification of files by extension, its document type codes and path
// helpers, and the common file helper on a card image made by mkfs.fat, mounted as /c/.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "api_fixture.h"

namespace {

using qnv5test::run;

TEST(DataManagerFormats, ExtensionsClassifyAsTheListsSay) {
  CDataManager dm;
  struct Case {
    const char16_t* name;
    UINT32 ext;
  } const kCases[] = {
      {u"/a/Music/Track.MP3", EXT_SOUND},   {u"x.JPEG", EXT_IMAGE},         {u"clip.3gp", EXT_VIDEO},
      {u"noext", EXT_UNKNOWN},              {u"a.abcdefghijk", EXT_UNKNOWN}, {u"/a/my.dir/file", EXT_UNKNOWN},
      {u"a.wbmp", EXT_IMAGE},               {u"a.pvx", EXT_VIDEO},          {u"a.pmd", EXT_SOUND},
      {u"a.midi", EXT_SOUND},               {u"a.exe", EXT_FILEVIEWER},      {u"a.mhtml", EXT_FILEVIEWER},
      {u"a.rm", EXT_FILEVIEWER},            {u"a.tm", EXT_UNKNOWN},          {u"a.", EXT_UNKNOWN},
      {u"a.divx", EXT_VIDEO},               {u"a.Tif", EXT_IMAGE},           {u"a.xml", EXT_UNKNOWN},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(dm.GetFormatByExtension(c.name), c.ext) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
  }
  struct Word {
    UINT16 app;
    const char16_t* name;
    const char16_t* word;
  } const kWords[] = {
      {1, u"a.mp4", u"Unknown"}, {2, u"a.MP4", u"MP4"}, {3, u"a.mp3", u"Unknown"}, {1, u"a.Wma", u"WMA"},
      {2, u"a.3gpp", u"3GPP"},   {2, u"a.k3g", u"K3G"}, {1, u"a", u"Unknown"},     {2, u"a.mpeg", u"Unknown"},
  };
  for (const Word& w : kWords) {
    EXPECT_EQ(std::u16string(dm.GetFormatByFileName(w.app, w.name)), w.word);
    EXPECT_EQ(std::u16string(dm.GetDetailFormatByFileName(w.app, w.name)), w.word);
  }
  struct Doc {
    const char16_t* name;
    UINT8 type;
  } const kDocs[] = {{u"a.TXT", 1}, {u"a.html", 6}, {u"a.mhtml", 9}, {u"a.tm", 5}, {u"a", 0},
                     {u"a.ppt", 2}, {u"a.pdf", 4},  {u"a.xls", 7},   {u"a.zip", 0}, {u"a.l", 6}};
  for (const Doc& d : kDocs) EXPECT_EQ(dm.GetFileType(d.name), d.type);
}

TEST(DataManagerFormats, PathHelpersSplitAtTheLastSlash) {
  CDataManager dm;
  struct Case {
    const char16_t* in;
    const char16_t* path;
    const char16_t* name;
  } const kCases[] = {{u"/a/Music/x.mp3", u"/a/Music/", u"x.mp3"}, {u"x.mp3", u"", u"x.mp3"}, {u"/", u"/", u""}};
  for (const Case& c : kCases) {
    t_char* p = dm.GetFilepath(c.in);
    t_char* n = dm.GetFilename(c.in);
    EXPECT_EQ(std::u16string(p), c.path);
    EXPECT_EQ(std::u16string(n), c.name);
    std::free(p);
    std::free(n);
  }
}

class CommonFileManagerTest : public qnv5test::ApiTest {
 protected:
  void OnC(std::function<void()> body) {
    Run([&] {
      ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      body();
      EXPECT_EQ(qnv5_umount(u"/c/"), 0);
    });
  }
};

TEST_F(CommonFileManagerTest, WriteReplacesTheWholeFileAndTheHelpersAnswerAsTheDriveSays) {
  MakeCard(16384, "-F 16 -s 2", {"mmd ::Images", "mmd ::My.folder"});
  const std::string old(100, 'o');
  Mtools("mcopy " + HostFile("old.bin", old) + " ::old.bin");
  OnC([&] {
    CFileManager fm;
    EXPECT_EQ(fm.WriteFile(u"/c/old.bin", "0123456789", 10), 0u);
    EXPECT_EQ(ReadAll(u"/c/old.bin"), "0123456789");
    EXPECT_EQ(fm.GetFileSize(u"/c/old.bin"), 10u);
    EXPECT_EQ(fm.WriteFile(u"/c/none/x.bin", "1", 1), 1u);
    EXPECT_TRUE(fm.IsExistFile(u"/c/Images"));
    EXPECT_FALSE(fm.IsExistFile(u"/c/My.folder"));
    EXPECT_TRUE(fm.IsExistFile(u"/c/old.bin"));
    EXPECT_FALSE(fm.IsExistFile(u"/c/Nothing"));
    EXPECT_EQ(fm.RenameFile(u"/c/missing.bin", u"/c/y.bin"), -1);
    EXPECT_TRUE(fm.GetFileList(nullptr).empty());
    t_stat st{};
    ASSERT_EQ(qnv5_stat(u"/c/old.bin", &st), 0);
    EXPECT_EQ(fm.GetCreatedTime(u"/c/old.bin"), static_cast<std::time_t>(st.st_mtime));
    EXPECT_EQ(fm.GetFileSize(u"/c/missing.bin"), 0u);
    INT32 error = 1;
    EXPECT_GT(GetRootFreeMemSize(&error), 0u);
    EXPECT_EQ(error, 0);
  });
}

// More than 4 GB free on /c/ saturates instead of wrapping to a small size; a drive that
// cannot answer gives 0 and its error instead of an assertion.
TEST_F(CommonFileManagerTest, FreeSpaceIsSixtyFourBitAndReportsItsError) {
  MakeCard(uint32_t{10} * 1024 * 1024 * 2, "-F 32 -s 64");  // 10 GB, sparse
  OnC([&] {
    INT32 error = 1;
    EXPECT_EQ(GetRootFreeMemSize(&error), 0xFFFFFFFFu);
    EXPECT_EQ(error, 0);
  });
  Run([&] {
    INT32 error = 0;
    EXPECT_EQ(GetRootFreeMemSize(&error), 0u);
    EXPECT_LT(error, 0);
  });
}

}  // namespace
