// The key/value store: values of any size under text keys, absent keys, readers whose buffer
// is smaller or larger than the stored value.

#include <cstring>

#include <gtest/gtest.h>

#include "base/key.h"
#include "base/panic.h"
#include "support/firmware_fixture.h"

namespace {

using testsupport::Panics;

class KeyTest : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override {
    TheKey.Create();
    TheKey.Clear();
  }
};

TEST_F(KeyTest, ReadsBackWhatWasStoredWithinTheReadersCapacity) {
  Run([&] {
    struct Case {
      const char* name;
      UINT32 stored;    // bytes written (0x11, 0x22, ...)
      UINT32 capacity;  // the reader's buffer
      bool panics;
    };
    const Case kCases[] = {
        {"one byte read into four", 1, 4, false},
        {"four bytes read into four", 4, 4, false},
        {"no bytes at all", 0, 4, false},
        {"four bytes read into one", 4, 1, true},  // the reader's buffer is too small
        {"a long value", 64, 64, false},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      StartInTask();
      ThePanic.m_PanicMode = false;
      std::vector<UINT8> value(c.stored);
      for (UINT32 i = 0; i < c.stored; ++i) value[i] = static_cast<UINT8>(0x11 * (i + 1));
      EXPECT_TRUE(TheKey.SetValue("K", value.data(), c.stored));
      std::vector<UINT8> out(c.capacity, 0xEE);
      bool found = false;
      EXPECT_EQ(Panics([&] { found = TheKey.QueryValue("K", out.data(), c.capacity); }), c.panics);
      if (c.panics) {
        EXPECT_EQ(out, std::vector<UINT8>(c.capacity, 0xEE));  // nothing copied
        continue;
      }
      EXPECT_TRUE(found);
      for (UINT32 i = 0; i < c.capacity; ++i) {
        EXPECT_EQ(out[i], i < c.stored ? value[i] : 0xEE) << i;
      }
    }
  });
}

TEST_F(KeyTest, AnAbsentKeyAnswersFalseButGetDwordPanics) {
  Run([&] {
    bool flag = true;
    EXPECT_FALSE(TheKey.QueryBinaryValue("SEND_TOUCH_KEY", flag));
    EXPECT_TRUE(flag);  // untouched
    UINT32 out = 0xAABBCCDD;
    EXPECT_FALSE(TheKey.QueryValue("STREAM", &out, 4));
    EXPECT_EQ(out, 0xAABBCCDDu);
    EXPECT_TRUE(Panics([] { TheKey.GetDWORD("DATA_LOCK_KEY"); }));
  });
}

TEST_F(KeyTest, TypedValuesKeepTheirSizes) {
  Run([&] {
    TheKey.SetBinaryValue("STREAM", true);
    UINT32 wide = 0xAABBCCDD;
    EXPECT_TRUE(TheKey.QueryValue("STREAM", &wide, 4));
    EXPECT_EQ(wide, 0xAABBCC01u);  // only the stored byte changed

    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
    EXPECT_EQ(TheKey.GetDWORD("DATA_AP_ACTIVE"), 1u);
    bool b = false;
    EXPECT_TRUE(Panics([&] { TheKey.QueryBinaryValue("DATA_AP_ACTIVE", b); }));
  });
}

TEST_F(KeyTest, WritingAgainReplacesTheValueEvenWithAnotherSize) {
  Run([&] {
    TheKey.SetDWORDValue("MovScreenMode", 3);
    TheKey.SetBinaryValue("MovScreenMode", false);
    EXPECT_EQ(TheKey.m_mData.size(), 1u);
    bool b = true;
    EXPECT_TRUE(TheKey.QueryBinaryValue("MovScreenMode", b));
    EXPECT_FALSE(b);
  });
}

TEST_F(KeyTest, PrintKeyListsTheKeysInOrder) {
  Run([&] {
    TheKey.PrintKey();
    EXPECT_EQ(HistoryLines(), std::vector<std::string>{"[Key string list]"});
    ThePanic.m_pPanicMessage->Reset();
    TheKey.SetDWORDValue("STREAM", 0);
    TheKey.SetDWORDValue("DATA_LOCK_KEY", 0);
    TheKey.PrintKey();
    EXPECT_EQ(HistoryLines(),
              (std::vector<std::string>{"[Key string list]", "DATA_LOCK_KEY", "STREAM"}));
  });
}

}  // namespace
