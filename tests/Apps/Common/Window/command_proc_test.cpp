// Command queues: the message format as the receiver sees it, urgent sends, routed messages,
// and the end of the receive loop when the queue is deleted.

#include "UIFramework/inc/command_proc.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Apps/Common/inc/app_interface.h"
#include "tests/Apps/Common/Window/window_board.h"

namespace {

using window_test::WindowBoard;

// A window's task: its queue and receive loop, keeping what arrives.
class Receiver : public CTask, public MCommandProcA {
 public:
  struct Got {
    UNSIGNED main, sub;
    bool nullData;
    UINT size;
    std::vector<UINT8> bytes;
  };
  void Start(NU_QUEUE* queue) {
    CreateCommandProc(queue, "QTest");
    CreateTask("Receiver", 0, nullptr, 0x2000, 20, 10, NU_PREEMPT, NU_START);
  }
  void CommandProc(UNSIGNED main, UNSIGNED sub, void* data, UINT size) override {
    const auto* p = static_cast<const UINT8*>(data);
    got.push_back({main, sub, data == nullptr, size,
                   p != nullptr ? std::vector<UINT8>(p, p + size) : std::vector<UINT8>{}});
  }
  void TaskEntry(UNSIGNED, VOID*) override { ended = ReceiveCommandProc() == FALSE; }

  std::vector<Got> got;
  bool ended = false;
};

// Leaves a pattern on the stack below the caller, where the sender's message is built next.
[[gnu::noinline]] void DirtyStack() {
  volatile UINT8 junk[2048];
  for (auto& b : junk) b = 0xA5;
}

class CommandQueueTest : public WindowBoard {
 protected:
  NU_QUEUE queue_{};
};

TEST_F(CommandQueueTest, TheReceiverSeesMessagesInTheSharedFormat) {
  struct Case {
    const char* name;
    UNSIGNED main;
    UNSIGNED sub;
    UINT size;  // payload bytes sent (0x10 + i each)
    UNSIGNED seenSub;
    UINT seenSize;
    bool nullData;
  };
  const Case kCases[] = {
      {"no payload", 0x1001F001, 3, 0, 3, 0, true},
      {"five bytes arrive as two words", 0x1001F001, 4, 5, 4, 8, false},
      {"the largest payload", 0x1001F002, 5, 292, 5, 292, false},
      {"0x1000 is a command", 0x00001000, 0x1234, 6, 0x1234, 8, false},
      {"0x0FFF is routed: its sub is one byte, its size exact", 0x00000FFF, 0x1234, 6, 0x34, 6,
       false},
      {"a routed message without data", 0x00000800, 2, 0, 2, 0, true},
  };
  Run([&] {
    Receiver r;
    r.Start(&queue_);
    NU_Sleep(1);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      r.got.clear();
      std::vector<UINT8> payload(c.size);
      for (UINT i = 0; i < c.size; ++i) payload[i] = static_cast<UINT8>(0x10 + i);
      DirtyStack();
      r.SetCommand(c.main, c.sub, c.size > 0 ? payload.data() : nullptr, c.size,
                   CMODE_PRIORITY_BASE);
      NU_Sleep(5);
      ASSERT_EQ(r.got.size(), 1u);
      EXPECT_EQ(r.got[0].main, c.main);
      EXPECT_EQ(r.got[0].sub, c.seenSub);
      EXPECT_EQ(r.got[0].size, c.seenSize);
      EXPECT_EQ(r.got[0].nullData, c.nullData);
      ASSERT_GE(r.got[0].bytes.size(), payload.size());
      EXPECT_TRUE(std::equal(payload.begin(), payload.end(), r.got[0].bytes.begin()));
      // The rest of the last word is zero, never the sender's stack.
      EXPECT_TRUE(std::all_of(r.got[0].bytes.begin() + payload.size(), r.got[0].bytes.end(),
                              [](UINT8 b) { return b == 0; }));
    }
    r.DeleteCommandProc();
    NU_Sleep(5);  // the receiver leaves its loop before it goes out of scope
    EXPECT_TRUE(r.ended);
  });
}

TEST_F(CommandQueueTest, UrgentCommandsOvertakeAndArriveInReverse) {
  Run([&] {
    Receiver r;
    r.Start(&queue_);
    // The receiver runs below this task: everything is queued before it reads.
    r.SetCommand(0x1001F001, 1, nullptr, 0, CMODE_PRIORITY_BASE);
    r.SetCommand(0x1001F001, 2, nullptr, 0, CMODE_PRIORITY_BASE);
    r.SetCommand(0x1001F001, 3, nullptr, 0, CMODE_PRIORITY_URGENT);
    r.SetCommand(0x1001F001, 4, nullptr, 0, CMODE_PRIORITY_URGENT | CMODE_NO_SUSPEND);
    NU_Sleep(20);
    std::vector<UNSIGNED> subs;
    for (const auto& g : r.got) subs.push_back(g.sub);
    EXPECT_EQ(subs, (std::vector<UNSIGNED>{4, 3, 1, 2}));
    r.DeleteCommandProc();
    NU_Sleep(5);  // the receiver leaves its loop before it goes out of scope
    EXPECT_TRUE(r.ended);
  });
}

TEST_F(CommandQueueTest, DeletingTheQueueEndsTheReceiveLoop) {
  Run([&] {
    Receiver r;
    r.SetCurrentAppID(EAppAlbum);
    r.Start(&queue_);
    CAppInterface::SetAppMsgQueue(EAppAlbum, r.GetAppQueue());
    NU_Sleep(5);  // the receiver waits in the queue
    EXPECT_FALSE(r.ended);
    r.DeleteCommandProc();
    NU_Sleep(2);
    EXPECT_TRUE(r.ended);
    EXPECT_TRUE(HistoryHas("[Command Procedure] ReceiveCommandProc stops command listening"));
    EXPECT_EQ(CAppInterface::GetAppMsgQueue(EAppAlbum), nullptr);
    EXPECT_EQ(CAppInterface::GetCurrentApp(), EMainMenu);

    // Sends to the deleted queue: reported, except timer events.
    UNSIGNED id = 1056;
    r.SetCommand(ECMD_MAIN_TIMER_EVENT, 0, &id, sizeof id, CMODE_NO_SUSPEND);
    EXPECT_FALSE(HistoryHas("Queue object was deleted already"));
    r.SetCommand(0x1001F001, 1, nullptr, 0, CMODE_PRIORITY_BASE);
    EXPECT_TRUE(
        HistoryHas("[ComandProcA] Queue object was deleted already: MCmd(0x1001f001), SCmd(1)"));
  });
}

TEST_F(CommandQueueTest, TheMainMenusQueueStaysInTheTableWhenItsProcedureGoes) {
  Run([&] {
    MCommandProcA menu;
    menu.SetCurrentAppID(EMainMenu);
    menu.CreateCommandProc(&queue_, "QMenu");
    CAppInterface::SetAppMsgQueue(EMainMenu, menu.GetAppQueue());
    CQueue* registered = menu.GetAppQueue();
    menu.DeleteCommandProc();
    EXPECT_EQ(CAppInterface::GetAppMsgQueue(EMainMenu), registered);
    EXPECT_EQ(menu.GetCommandProc(), nullptr);
  });
}

TEST(CommandStack, ANewPathIsNoLongerTheCurrentCommand) {
  CCommandStack s;
  EXPECT_EQ(s.Clip(), nullptr);
  EXPECT_TRUE(s.IsNewStack());
  s.SetSub(2);
  EXPECT_TRUE(s.IsStacked());
  s.SetData(u"/a/Music/one.mp3", 10, GENERAL);
  s.SetCurrentStack();
  s.SetData(u"/a/Music/one.mp3", 10, GENERAL);
  EXPECT_FALSE(s.IsNewStack()) << "the same path";
  s.SetData(u"/a/Music/two.mp3", 10, GENERAL);
  EXPECT_TRUE(s.IsNewStack()) << "another path";
  EXPECT_EQ(std::u16string_view(s.Clip()), u"/a/Music/two.mp3");
  s.SetPlayMode(CP_FILE_IPC_TO_AP_PLAY);
  s.ResetStack(TRUE);
  EXPECT_EQ(s.Clip(), nullptr);
  EXPECT_FALSE(s.IsStacked());
  EXPECT_EQ(s.PlayMode(), CP_FILE_IPC_TO_AP_PLAY) << "the play mode stays";
}

}  // namespace
