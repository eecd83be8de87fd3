// The requests to the modem side, byte for byte, and the refusal of paths that do not fit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Common/inc/app_interface.h"
#include "base/ipc_categories.h"

namespace {

std::vector<UINT8> Bytes(const UINT8* m, UINT32 n) { return std::vector<UINT8>(m, m + n); }

TEST(AppRequests, LayoutsAreByteExact) {
  UINT8 m[kRequestBytes];
  const UNICHAR* p = u"/a/x";
  const std::vector<UINT8> path = {'/', 0, 'a', 0, '/', 0, 'x', 0, 0, 0};
  auto with = [](std::vector<UINT8> head, const std::vector<UINT8>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // The delete of "/a/x" is 16 bytes: category, sub 0x17, type, four units and the 0 unit.
  EXPECT_EQ(Bytes(m, BuildFileRequest(m, IPC_SEND_SUB_CMD_DELETE_CP_FILE, 2, p)),
            with({4, 0, 0, 0, 0x17, 2}, path));
  EXPECT_EQ(Bytes(m, BuildFileFlagRequest(m, IPC_SEND_SUB_CMD_BROWSING_CP_FILE, 0, true, p)),
            with(with({4, 0, 0, 0, 28, 0}, path), {1}));
  EXPECT_EQ(Bytes(m, BuildSendViaRequest(m, 7, 0x01020304, 1, p)),
            with({4, 0, 0, 0, 8, 7, 4, 3, 2, 1, 1}, path));
  EXPECT_EQ(Bytes(m, BuildRenameConfirmRequest(m, u"/a", u"/b")),
            (std::vector<UINT8>{4, 0, 0, 0, 33, 6, 0, '/', 0, 'a', 0, 0, 0, 6, 0, '/', 0, 'b',
                                0, 0, 0}));
}

TEST(AppRequests, PathsThatDoNotFitAreRefused) {
  UINT8 m[kRequestBytes];
  // Delete, save, detail: 512 units at most; the flag requests 511; send via 509 (its
  // 11-byte header leaves room for no more in 1032 bytes); the two paths of a rename 1023
  // bytes together.
  const struct {
    UINT32 (*build)(UINT8*, size_t);
    size_t most;
    UINT32 bytes;
  } cases[] = {
      {[](UINT8* m, size_t n) {
         return BuildFileRequest(m, IPC_SEND_SUB_CMD_DELETE_CP_FILE, 0,
                                 std::u16string(n, u'a').c_str());
       },
       512, 1032},
      {[](UINT8* m, size_t n) {
         return BuildFileFlagRequest(m, IPC_SEND_SUB_CMD_CHANGE_BT_CP_FILE, 0, true,
                                     std::u16string(n, u'a').c_str());
       },
       511, 1031},
      {[](UINT8* m, size_t n) {
         return BuildSendViaRequest(m, 5, 1, 0, std::u16string(n, u'a').c_str());
       },
       509, 1031},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.build(m, c.most), c.bytes) << c.most;
    EXPECT_EQ(c.build(m, c.most + 1), 0u) << c.most;
    EXPECT_EQ(c.build(m, 5000), 0u) << c.most;
  }
  const std::u16string half(254, u'a'), big(256, u'a');
  EXPECT_EQ(BuildRenameConfirmRequest(m, half.c_str(), half.c_str()), 9u + 510u + 510u);
  EXPECT_EQ(BuildRenameConfirmRequest(m, big.c_str(), half.c_str()), 0u);
}

// The opened file's path fits its 512-unit buffer with the terminator, or is refused whole:
// the buffer then holds no path at all, neither a cut one nor the one before.
TEST(AppInterface, OpenedFilePathsThatDoNotFitAreRefused) {
  CAppInterface app;
  const struct {
    size_t units;
    bool kept;
  } cases[] = {{0, true}, {1, true}, {511, true}, {512, false}, {513, false}, {4000, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(app.SetOpenedFilePath(u"/a/before.mp3"));
    const std::u16string path(c.units, u'p');
    EXPECT_EQ(app.SetOpenedFilePath(path.c_str()), c.kept) << c.units;
    EXPECT_EQ(std::u16string(app.GetOpenedFilePath()), c.kept ? path : u"") << c.units;
  }
  EXPECT_FALSE(app.SetOpenedFilePath(nullptr));
}

}  // namespace
