// The rename notice the documents application reads: two counted UCS-2 paths, each with its
// terminator inside its count; counts that run past the notice are refused.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/EBook/inc/EbookWnd.h"

namespace {

std::vector<UINT8> Counted(const std::u16string& path, UINT16 count) {
  std::vector<UINT8> out{static_cast<UINT8>(count), static_cast<UINT8>(count >> 8)};
  for (char16_t c : path) {
    out.push_back(static_cast<UINT8>(c));
    out.push_back(static_cast<UINT8>(c >> 8));
  }
  return out;
}

TEST(EbookRenameNotice, CountsAndTerminatorsAreCheckedAgainstTheNoticesSize) {
  const std::u16string before(u"/a/old.pdf\0", 11), after(u"/a/new.pdf\0", 11);
  std::vector<UINT8> good = Counted(before, 11);
  const std::vector<UINT8> second = Counted(after, 11);
  good.insert(good.end(), second.begin(), second.end());

  const struct {
    const char* name;
    std::vector<UINT8> notice;
    bool ok;
  } kCases[] = {
      {"whole", good, true},
      {"cut in the second path", std::vector<UINT8>(good.begin(), good.end() - 2), false},
      {"cut in the second count", std::vector<UINT8>(good.begin(), good.begin() + 23), false},
      {"only a count", {0x05, 0x00}, false},
      {"first count past the end", Counted(before, 0xFFFF), false},
      {"empty", {}, false},
      {"no terminator in the first path", [&] {
         std::vector<UINT8> n = Counted(u"/a/old.pdf", 10);
         n.insert(n.end(), second.begin(), second.end());
         return n;
       }(), false},
      {"zero counts", {0, 0, 0, 0}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::u16string old_path, new_path;
    EXPECT_EQ(EbookParseRenameNotice(c.notice.data(), static_cast<UINT>(c.notice.size()), &old_path, &new_path),
              c.ok);
    if (c.ok) {
      EXPECT_EQ(old_path, u"/a/old.pdf");
      EXPECT_EQ(new_path, u"/a/new.pdf");
    }
  }
}

}  // namespace
