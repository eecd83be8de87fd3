// The file-system node's card boot-record erase on the storage bench: the card driver is told
// of a card only for the write, so the slot's state the card-watch task keeps is never changed
// by it, whether the write reaches a card or finds none.

#include <gtest/gtest.h>

#include "SerialKeyServer/inc/PNQnv5.h"
#include "tests/drivers/NAND/storage_fixture.h"

namespace {

class EraseTest : public storage_test::StorageTest {};

TEST_F(EraseTest, TheCardEraseWritesThePatternAndLeavesTheSlotsStateAsItWas) {
  struct Case {
    const char* name;
    bool card;
  };
  const Case kCases[] = {{"a card the watch task has not taken", true}, {"an empty slot", false}};
  std::vector<uint8_t> pattern;
  for (int i = 0; i < 2560; ++i) pattern.insert(pattern.end(), {0x55, 0xAA});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.card) InsertCard();
    UINT32 after = 99;
    Run([&] {
      BringUpFlash();
      if (c.card) {
        ASSERT_EQ(BringUpCard(), 0);
        SD_Inserted = 0;  // known to the bus, not (yet) to the card-watch task
      }
      CPNQnv5 node;
      node.Parser({u"erase", u"sd", u"br"});
      after = SD_Inserted;
    });
    EXPECT_EQ(after, 0u);
    if (c.card) {
      EXPECT_EQ(FileBytes("card.img", 0, pattern.size()), pattern);
    }
  }
}

}  // namespace
