// The file detail record is a value: copies own their texts, and Clear leaves nothing behind.

#include <gtest/gtest.h>

#include "FSDB/MediaDB/MetaDBCommonDef.h"

namespace {

TEST(TagDetailRecord, CopiesOwnTheirTextsAndClearLeavesNothing) {
  TagDetail a;
  a.FilePath = u"/a/Music/x.mp3";
  a.Title[0] = u'T';
  a.FileSize = 1234;
  a.Locked = 1;
  TagDetail b(a);
  b.Clear();
  EXPECT_EQ(a.FilePath, u"/a/Music/x.mp3");
  EXPECT_EQ(a.Title[0], u'T');
  EXPECT_EQ(b.FilePath, u"");
  EXPECT_EQ(b.Title[0], 0);
  EXPECT_EQ(b.Format[0], 0);
  EXPECT_EQ(b.Duration[0], 0);
  EXPECT_EQ(b.FileSize, 0u);
  EXPECT_EQ(b.Locked, 0);
  b = a;
  EXPECT_EQ(b.FileSize, 1234u);
}

}  // namespace
