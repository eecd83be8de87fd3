// The album's reading of the modem side's requests to show a picture: the fields of a direct
// play request, and requests too short for their fixed fields or whose path has no terminator
// inside them, which are dropped before anything is opened; and its answer with a kept
// picture's date, packed for the details, or dropped when short. Showing real pictures and
// their details for the modem side is the scenario album_modem_show's.

#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "base/ipc_categories.h"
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
        {"play: the terminator is the last byte's", IPC_SUB_CMD_PLAY_FILE,
         Cat(Cat({0, EImage, 0}, Utf16("/a/x.jpg", false)), {0})},
        {"direct: size cut", IPC_SUB_CMD_DIRECT_FILE_PLAY, {0, EImage, 1, 2}},
        {"direct: path without its terminator", IPC_SUB_CMD_DIRECT_FILE_PLAY,
         Cat(Cat({0, EImage, 0, 16, 0, 0}, Utf16("/x.jpg", false)), Bytes(8, 0))},
        {"direct: the trailer cut short", IPC_SUB_CMD_DIRECT_FILE_PLAY,
         Cat(Cat({0, EImage, 0, 16, 0, 0}, Utf16("/x.jpg", true)), Bytes(7, 0))},
    };
    for (const auto& r : kRequests) {
      SCOPED_TRACE(r.name);
      album.ShowFileForModem(r.sub, r.payload.empty() ? nullptr : r.payload.data(),
                             static_cast<UINT>(r.payload.size()));
      EXPECT_EQ(gAppCommand, EAppNoCmd);
      EXPECT_TRUE(album.mAppData.empty());
      EXPECT_EQ(album.mAlbumIVWnd, nullptr);
      EXPECT_EQ(album.State(), EAlbumNotRunning);
    }
  });
}

// The date of a picture the modem side keeps: six 16-bit values packed as FAT keeps them
// (date above time, two-second steps) into the record the detail window shows.
TEST_F(AlbumModemShowTest, TheKeptPicturesDateIsPackedForItsDetails) {
  RunAlbum([&] {
    TestAlbum album;
    album.mAlbumFilePlayMode = CP_FILE_IPC_TO_AP_PLAY;
    album.mAlbumIVWnd = new CAlbumIVWnd(&album, &album, nullptr);
    album.mAlbumIVWnd->InitWindow();
    // No size: nothing is read over the link here (the scenario reads a kept picture).
    album.mAlbumIVWnd->mImagePath = u"/their/kept.jpg";
    album.mAlbumIVWnd->mCPFileInfo.Locked = 1;
    CAlbumCommand* command = album.AlbumCommand();
    ASSERT_NE(command, nullptr);
    // Too short for six values: nothing is shown.
    const Bytes cut = {0xEA, 0x07, 12, 0, 15, 0, 10, 0, 30, 0, 20};
    album.OnModemFileDetail(cut.data(), static_cast<UINT>(cut.size()));
    EXPECT_EQ(command->mDetailWnd, nullptr);
    // 2026-12-15 10:30:21: (46 << 9 | 12 << 5 | 15) << 16 | (10 << 11 | 30 << 5 | 10).
    const Bytes date = {0xEA, 0x07, 12, 0, 15, 0, 10, 0, 30, 0, 21, 0};
    album.OnModemFileDetail(date.data(), static_cast<UINT>(date.size()));
    ASSERT_NE(command->mDetailWnd, nullptr);
    EXPECT_EQ(static_cast<UINT32>(command->tagDetail.CreatedDate),
              ((46u << 9 | 12u << 5 | 15u) << 16) | (10u << 11 | 30u << 5 | 10u));
    EXPECT_EQ(N(command->tagDetail.FileName), "kept.jpg");
    EXPECT_EQ(N(command->tagDetail.Location), "/their/");
    EXPECT_EQ(command->tagDetail.Locked, 1);
    EXPECT_TRUE(command->tagDetail.IsCPFile);
    EXPECT_EQ(N(S(command->tagDetail.Title)), "None");
    EXPECT_EQ(album.mDetailCreateTimeWaitingDlgID, 0);
    delete album.mAlbumCommand;
    album.mAlbumCommand = nullptr;
    delete album.mAlbumIVWnd;
    album.mAlbumIVWnd = nullptr;
  });
}

}  // namespace
}  // namespace album_test
