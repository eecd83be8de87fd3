// The camcorder's recording interface: the requests it refuses (bad paths and types, a drive
// without room, a repeat of the last command) queue nothing; the accepted ones queue their
// word for the movie control task.

#include <gtest/gtest.h>

#include "BRISVEL/camera/Cam_Interface.h"
#include "tests/VOZarod/movie/movie_board.h"

namespace movie_test {
namespace {

using Observer = QuietCameraObserver;

using ClipInterfaceTest = MovieBoard;

std::vector<UINT32> Queued() {
  std::vector<UINT32> got;
  UNSIGNED words[8], size = 0;
  while (NU_Receive_From_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, words, GetQueueInfoPtr(Q_MOVCTRL)->message_size,
                               &size, NU_NO_SUSPEND) == NU_SUCCESS) {
    got.push_back(words[0]);
  }
  return got;
}

// Leaves `free` bytes (a whole number of 512-byte clusters) free on /b/.
void LeaveFree(UINT32 free) {
  qnv5_unlink(u"/b/fill");
  const UINT32 now = GetFreeMemSize_MMC();
  ASSERT_GE(now, free);
  const t_int32 fd = qnv5_open(u"/b/fill", O_RDWR | O_CREAT | O_TRUNC);
  ASSERT_GE(fd, 0);
  std::vector<UINT8> block(4096, 0);
  for (UINT32 left = now - free; left > 0;) {
    const UINT32 n = left < block.size() ? left : static_cast<UINT32>(block.size());
    ASSERT_EQ(qnv5_write(fd, block.data(), n), static_cast<t_int32>(n));
    left -= n;
  }
  qnv5_close(fd);
  ASSERT_EQ(GetFreeMemSize_MMC(), free);
}

TEST_F(ClipInterfaceTest, RefusalsQueueNothingAndAcceptedCommandsQueueTheirWord) {
  Card(16384, "-F 16 -s 1");  // 512-byte clusters: the free space steps by 512
  Observer ui;
  RunInterface([&] {
    Cam_ResetState();
    serial_start = FALSE;
    struct Case {
      const char* name;
      const UNICHAR* path;
      UINT32 video, audio;
      UINT32 free;  // bytes left free on /b/ first (0: as it is)
      INT32 result;
      std::vector<UINT32> queued;
    } const kCases[] = {
        {"a drive without clips", u"/c/clip.3gp", 0, 1, 0, -1, {}},
        {"no name", u"", 0, 1, 0, -1, {}},
        {"a path without its slash", u"b/clip.3gp", 0, 1, 0, -1, {}},
        {"an unknown video type", u"/b/clip.3gp", 2, 1, 0, -1, {}},
        {"an unknown audio type", u"/b/clip.3gp", 0, 2, 0, -1, {}},
        {"under 2,000,000 bytes free", u"/b/clip.3gp", 0, 1, 3906 * 512, -11, {}},
        {"over 2,000,000 bytes free", u"/b/clip.3gp", 1, 0, 3907 * 512, 0, {0}},
        {"a second start", u"/b/clip.3gp", 0, 1, 0, -1, {}},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      if (c.free != 0) LeaveFree(c.free);
      EXPECT_EQ(Cam_Start(c.path, c.video, c.audio, &ui), c.result);
      EXPECT_EQ(Queued(), c.queued);
    }
    EXPECT_EQ(std::u16string(Mov.FName), u"/b/clip.3gp");
    EXPECT_EQ(Mov.VideoType, 1u);
    EXPECT_EQ(Mov.AudioType, 0u);
    EXPECT_EQ(CamUIPtr, &ui);

    // Only a repeat of the same command is refused.
    struct Step {
      INT32 (*call)();
      INT32 result;
      INT32 state;
    } const kSteps[] = {{Cam_Pause, 0, 2},  {Cam_Pause, -1, 2}, {Cam_Resume, 0, 3}, {Cam_Resume, -1, 3},
                        {Cam_Pause, 0, 2},  {Cam_Stop, 0, 1},   {Cam_Stop, -1, 1},  {Cam_Resume, 0, 3}};
    std::vector<UINT32> words;
    for (const Step& s : kSteps) {
      EXPECT_EQ(s.call(), s.result);
      EXPECT_EQ(Cam_State(), s.state);
    }
    EXPECT_EQ(Queued(), (std::vector<UINT32>{2, 3, 2, 1, 3}));

    // The serial shell records without a window: no observer, and a start after a start.
    serial_start = TRUE;
    EXPECT_EQ(Cam_Start(u"/b/a.mp4", 0, 1, nullptr), 0);
    EXPECT_EQ(Cam_Start(u"/b/a.mp4", 0, 1, nullptr), 0);
    EXPECT_EQ(Queued(), (std::vector<UINT32>{0, 0}));
    serial_start = FALSE;
    Cam_ResetState();
  });
}

}  // namespace
}  // namespace movie_test
