// The kit's dataset helpers: what is packed is unpacked the same, and an unpack given fewer
// bytes than a value, a string, an array or a container claims fails without reading past them
// (the bytes end at an inaccessible page).

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/mtpkit/mtp_dataset.h"
#include "tests/support/guarded_bytes.h"

namespace {

using mtpkit::Container;
using mtpkit::DatasetReader;
using mtpkit::DatasetWriter;

// A dataset of every kind, as a StorageInfo or ObjectInfo mixes them.
std::vector<uint8_t> Sample() {
  DatasetWriter w;
  w.u8(0xA5);
  w.u16(0x3001);
  w.u32(0x00010001);
  w.u64(0x0000000123456789ull);
  w.u128(0x1122334455667788ull, 0x99AABBCCDDEEFF00ull);
  w.string(u"PMP");
  w.string(u"");
  w.array16({0x1001, 0x1002, 0x9805});
  w.array32({});
  w.array32({7, 8});
  return w.take();
}

bool ReadSample(DatasetReader& r) {
  uint8_t a = 0;
  uint16_t b = 0;
  uint32_t c = 0;
  uint64_t d = 0, lo = 0, hi = 0;
  std::u16string s1, s2;
  std::vector<uint16_t> codes;
  std::vector<uint32_t> none, two;
  const bool ok = r.u8(&a) && r.u16(&b) && r.u32(&c) && r.u64(&d) && r.u128(&lo, &hi) &&
                  r.string(&s1) && r.string(&s2) && r.array16(&codes) && r.array32(&none) &&
                  r.array32(&two);
  if (!ok) return false;
  EXPECT_EQ(a, 0xA5);
  EXPECT_EQ(b, 0x3001);
  EXPECT_EQ(c, 0x00010001u);
  EXPECT_EQ(d, 0x0000000123456789ull);
  EXPECT_EQ(lo, 0x1122334455667788ull);
  EXPECT_EQ(hi, 0x99AABBCCDDEEFF00ull);
  EXPECT_EQ(s1, u"PMP");
  EXPECT_EQ(s2, u"");
  EXPECT_EQ(codes, (std::vector<uint16_t>{0x1001, 0x1002, 0x9805}));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(two, (std::vector<uint32_t>{7, 8}));
  return true;
}

TEST(MtpDataset, EveryKindRoundTripsAndEveryCutFailsInsideTheBytes) {
  const std::vector<uint8_t> bytes = Sample();
  // The wire form of the string: count 4, "PMP", terminator.
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 31, bytes.begin() + 40)),
            (std::vector<uint8_t>{4, 'P', 0, 'M', 0, 'P', 0, 0, 0}));
  testsupport::GuardedBytes g(bytes.size());
  DatasetReader whole(g.Place(bytes.data(), bytes.size()), bytes.size());
  EXPECT_TRUE(ReadSample(whole));
  EXPECT_EQ(whole.left(), 0u);
  for (size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    DatasetReader cut(g.Place(bytes.data(), n), n);
    EXPECT_FALSE(ReadSample(cut));
    EXPECT_TRUE(cut.failed());
  }
}

TEST(MtpDataset, StringsAndArraysThatClaimTooMuchAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool array;
  };
  const Case kCases[] = {
      {"string count past the bytes", {5, 'a', 0, 'b', 0, 0, 0}, false},
      {"string without its terminator", {2, 'a', 0, 'b', 0}, false},
      {"array count past the bytes", {3, 0, 0, 0, 1, 0, 2, 0}, true},
      {"array count of four thousand million", {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}, true},
  };
  testsupport::GuardedBytes g(64);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DatasetReader r(g.Place(c.bytes.data(), c.bytes.size()), c.bytes.size());
    std::u16string s;
    std::vector<uint32_t> a;
    EXPECT_FALSE(c.array ? r.array32(&a) : r.string(&s));
    EXPECT_TRUE(r.failed());
    uint8_t more = 0;
    EXPECT_FALSE(r.u8(&more)) << "a failed reader stays failed";
  }
  // A text longer than the count byte holds is cut to 254 units and its terminator.
  DatasetWriter w;
  w.string(std::u16string(300, u'x'));
  EXPECT_EQ(w.bytes().size(), 1u + 255 * 2);
  EXPECT_EQ(w.bytes()[0], 255);
}

TEST(MtpDataset, ContainersAreTakenOnlyWhenTheirLengthFitsWhatCame) {
  const std::vector<uint8_t> five =
      mtpkit::pack_container(mtpkit::kContainerCommand, 0x1002, 7, {1, 2, 3, 4, 5});
  Container c;
  ASSERT_TRUE(mtpkit::parse_container(five.data(), five.size(), &c));
  EXPECT_EQ(c.length, 32u);
  EXPECT_EQ(c.type, 1);
  EXPECT_EQ(c.code, 0x1002);
  EXPECT_EQ(c.transaction, 7u);
  EXPECT_EQ(c.num_params, 5);
  EXPECT_EQ(c.params[4], 5u);
  struct Case {
    const char* name;
    uint32_t length;
    size_t received;
    bool ok;
  };
  const Case kCases[] = {
      {"no parameters", 12, 12, true},          {"two parameters, more bytes came", 20, 32, true},
      {"shorter than the header", 11, 32, false}, {"longer than what came", 32, 31, false},
      {"a parameter cut in half", 18, 32, false}, {"six parameters", 36, 36, false},
      {"less than a header came", 12, 8, false},
  };
  testsupport::GuardedBytes g(64);
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    std::vector<uint8_t> b(std::max<size_t>(k.received, 36), 0);
    DatasetWriter w;
    w.u32(k.length);
    w.u16(1);
    w.u16(0x1001);
    w.u32(1);
    std::copy(w.bytes().begin(), w.bytes().end(), b.begin());
    EXPECT_EQ(mtpkit::parse_container(g.Place(b.data(), k.received), k.received, &c), k.ok);
  }
  // A data phase beyond the length field's reach says 0xFFFFFFFF.
  EXPECT_EQ(mtpkit::pack_data_header(0x1009, 3, 5)[0], 17);
  const std::vector<uint8_t> huge = mtpkit::pack_data_header(0x1009, 3, 0x100000000ull);
  EXPECT_EQ((std::vector<uint8_t>(huge.begin(), huge.begin() + 6)),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 2, 0}));
}

// Random bytes through every reader call: none reads past what it was given.
TEST(MtpDataset, RandomBytesNeverLeadAReaderOutOfThem) {
  std::mt19937 rng(82);
  testsupport::GuardedBytes g(256);
  std::vector<uint8_t> b(256);
  for (int round = 0; round < 20000; ++round) {
    const size_t n = rng() % 257;
    for (auto& x : b) x = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : rng() % 8);
    DatasetReader r(g.Place(b.data(), n), n);
    while (!r.failed()) {
      std::u16string s;
      std::vector<uint16_t> a16;
      std::vector<uint32_t> a32;
      uint64_t v = 0, w = 0;
      switch (rng() % 4) {
        case 0: r.string(&s); break;
        case 1: r.array16(&a16); break;
        case 2: r.array32(&a32); break;
        default: r.u128(&v, &w); break;
      }
    }
    Container c;
    mtpkit::parse_container(g.Place(b.data(), n), n, &c);
  }
}

}  // namespace
