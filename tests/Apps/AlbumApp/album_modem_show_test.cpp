// The album's reading of the modem side's requests to show a picture: the fields of a direct
// play request, and requests too short for their fixed fields or whose path has no terminator
// inside them, which are dropped before anything is opened. Showing real pictures for the
// modem side is the scenario album_modem_show's.

#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "Apps/AppMgr/inc/ipc_file_type.h"
#include "MsgRouter/inc/ipc_categories.h"
#include "album_board.h"
#include "gtest/gtest.h"

namespace album_test {
namespace {

using Bytes = std::vector<UINT8>;

Bytes Utf16(const std::string& aText, bool aTerminated) {
  Bytes out;
  for (char c : aText) out.insert(out.end(), {static_cast<UINT8>(c), 0});
  if (aTerminated) out.insert(out.end(), {0, 0});
  return out;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class AlbumModemShowTest : public AlbumBoard {};

// The fields of a direct play request; a clip is not the album's to show: no viewer, and the
// album ends.
TEST_F(AlbumModemShowTest, ADirectPlayRequestGivesSizeLockAndVisibility) {
  RunAlbum([&] {
    TestAlbum album;
    // A clip of 0x01020304 bytes, the path, locked, visible, six unused.
    const Bytes request = Cat(Cat({0, EVideo, 4, 3, 2, 1}, Utf16("/x.mp4", true)), {1, 1, 0, 0, 0, 0, 0, 0});
    album.ShowFileForModem(IPC_SUB_CMD_DIRECT_FILE_PLAY, request.data(), static_cast<UINT>(request.size()));
    EXPECT_EQ(gAppCommand, EAppStart);
    EXPECT_EQ(N(album.mAppData), "/x.mp4");
    EXPECT_EQ(album.mAlbumFilePlayMode, CP_FILE_IPC_TO_AP_PLAY);
    EXPECT_EQ(N(album.mCPFileInfo.FilePath), "/x.mp4");
    EXPECT_EQ(album.mCPFileInfo.FileSize, 0x01020304u);
    EXPECT_EQ(album.mCPFileInfo.Locked, 1);
    EXPECT_TRUE(album.mCPFileInfo.BTVisibility);
    EXPECT_TRUE(album.mCPFileInfo.IsCPFile);
    EXPECT_FALSE(album.mCPFileInfo.IsDefaultCPFile);
    EXPECT_EQ(album.mAlbumIVWnd, nullptr);
    EXPECT_EQ(album.mEndStatus, 1);
  });
}

TEST_F(AlbumModemShowTest, RequestsWithoutTheirFieldsOrATerminatedPathAreDropped) {
  RunAlbum([&] {
    TestAlbum album;
    const struct {
      const char* name;
      UNSIGNED sub;
      Bytes payload;
    } kRequests[] = {
        {"play: nothing", IPC_SUB_CMD_PLAY_FILE, {}},
        {"play: type only", IPC_SUB_CMD_PLAY_FILE, {0, EImage, 0}},
        {"play: path without its terminator", IPC_SUB_CMD_PLAY_FILE, Cat({0, EImage, 0}, Utf16("/a/x.jpg", false))},
        {"play: the terminator is the last byte's", IPC_SUB_CMD_PLAY_FILE, Cat(Cat({0, EImage, 0}, Utf16("/a/x.jpg", false)), {0})},
        {"direct: size cut", IPC_SUB_CMD_DIRECT_FILE_PLAY, {0, EImage, 1, 2}},
        {"direct: path without its terminator", IPC_SUB_CMD_DIRECT_FILE_PLAY,
         Cat(Cat({0, EImage, 0, 16, 0, 0}, Utf16("/x.jpg", false)), Bytes(8, 0))},
        {"direct: the trailer cut short", IPC_SUB_CMD_DIRECT_FILE_PLAY,
         Cat(Cat({0, EImage, 0, 16, 0, 0}, Utf16("/x.jpg", true)), Bytes(7, 0))},
    };
    for (const auto& r : kRequests) {
      SCOPED_TRACE(r.name);
      album.ShowFileForModem(r.sub, r.payload.empty() ? nullptr : r.payload.data(), static_cast<UINT>(r.payload.size()));
      EXPECT_EQ(gAppCommand, EAppNoCmd);
      EXPECT_TRUE(album.mAppData.empty());
      EXPECT_EQ(album.mAlbumIVWnd, nullptr);
      EXPECT_EQ(album.State(), EAlbumNotRunning);
    }
  });
}

}  // namespace
}  // namespace album_test
