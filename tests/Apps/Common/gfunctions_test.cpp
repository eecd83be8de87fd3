// The path and text helpers: names split at either separator, bytes widened and narrowed.

#include <string>

#include <gtest/gtest.h>

#include "Apps/Common/inc/GFunctions.h"

namespace {

TEST(TextAndPaths, SplitWidenAndNarrow) {
  EXPECT_EQ(GetOnlyFileName(u"/a/b/c.d.mp3"), u"c.d");
  EXPECT_EQ(GetFileName(u"a\\Music\\x.mp3"), u"x.mp3");
  EXPECT_EQ(GetFilePath(u"x.mp3"), u"x.mp3");
  EXPECT_EQ(GetFilePath(u"/a/Music/x.mp3"), u"/a/Music/");
  EXPECT_EQ(GetOnlyFileName(u"/a/noext"), u"noext");
  unsigned short wide[300];
  const std::string bytes(255, 'q');
  EXPECT_EQ(charN2wchar(bytes.data(), wide, 255), 0);
  EXPECT_EQ(wide[254], u'q');
  EXPECT_EQ(wide[255], 0);
  char narrow[16];
  const unsigned short name[] = {u'a', 0x4E2D, u'b', 0};
  tchar2char(name, narrow);
  EXPECT_STREQ(narrow, "a b");
  char2wchar("/c/M_FSDB/00001", wide);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wide)), u"/c/M_FSDB/00001");
}

}  // namespace
