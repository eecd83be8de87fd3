// Many senders into one window at once, in simulated time: tasks send commands while
// command-bound timers post their timer events from the kernel's timer context and container
// timers send from their container, and a churn task deletes and recreates timers throughout.
// Every message must arrive whole and in its sender's order, and no expiry may reach a timer
// that has been deleted.

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/command_proc.h"
#include "tests/Apps/Common/Window/window_board.h"

namespace {

using window_test::WindowBoard;

constexpr UNSIGNED kSenderCmd = 0x1001F001;
constexpr UNSIGNED kContainerCmd = 0x1001F002;
constexpr int kSenders = 3;
constexpr int kMessagesEach = 600;
constexpr int kPayloadWords = 12;
constexpr int kCommandTimers = 6;
constexpr int kContainerTimers = 10;

// The words a sender's message carries: whoever reads them can tell a torn message.
void Fill(UNSIGNED* words, UNSIGNED sender, UNSIGNED seq) {
  for (int k = 0; k < kPayloadWords; ++k) words[k] = sender * 0x01000000u + seq * 0x100u + k;
}

std::set<const void*> liveCommandTimers;
int problems = 0;

class Window;

class CommandTimer : public CAsyncTimer {
 public:
  explicit CommandTimer(MCommandProcA* owner) : CAsyncTimer(owner) {
    liveCommandTimers.insert(this);
  }
  ~CommandTimer() override { liveCommandTimers.erase(this); }
  // Kernel context: only the post, without waiting.
  void TimerExpirationRoutineA(UNSIGNED aId) override {
    mAsyncCmd->SetCommand(ECMD_MAIN_TIMER_EVENT, 7, &aId, sizeof aId, CMODE_NO_SUSPEND);
  }
  void TimerEventHandler(UNSIGNED aSub) override;
  int handled = 0;
};

int commandExpiries = 0;

void CommandTimer::TimerEventHandler(UNSIGNED aSub) {
  if (liveCommandTimers.count(this) == 0 || aSub != 7) ++problems;
  ++handled;
  ++commandExpiries;
}

class Window : public CTask, public MCommandProcA {
 public:
  void CommandProc(UNSIGNED main, UNSIGNED sub, void* data, UINT size) override {
    MGrafixProc::ObtainUILock();
    const auto* words = static_cast<const UNSIGNED*>(data);
    if (main == ECMD_MAIN_TIMER_EVENT) {
      MCommandProcA::CommandProc(main, sub, data, size);
    } else if (main == kSenderCmd || main == kContainerCmd) {
      const UNSIGNED sender = sub;
      const UNSIGNED seq = size == kPayloadWords * 4 ? words[0] >> 8 & 0xFFFF : 0;
      UNSIGNED expected[kPayloadWords];
      Fill(expected, sender, seq);
      if (size != kPayloadWords * 4 || std::memcmp(words, expected, sizeof expected) != 0) {
        ++problems;
      }
      if (main == kSenderCmd) {
        if (seq != next[sender]) ++problems;
        next[sender] = seq + 1;
      }
      ++messages;
    } else {
      ++problems;
    }
    MGrafixProc::ReleaseUILock();
  }
  void TaskEntry(UNSIGNED, VOID*) override { ReceiveCommandProc(); }

  UNSIGNED next[kSenders + kContainerTimers] = {};
  int messages = 0;
};

class Sender : public CTask {
 public:
  Sender(Window* w, UNSIGNED id) : window_(w), id_(id) {}
  void TaskEntry(UNSIGNED, VOID*) override {
    UNSIGNED words[kPayloadWords];
    for (UNSIGNED seq = 0; seq < kMessagesEach; ++seq) {
      Fill(words, id_, seq);
      window_->SetCommand(window_->GetAppQueue(), kSenderCmd, id_, words, sizeof words,
                          CMODE_PRIORITY_BASE);
      NU_Sleep(8 + (seq + id_) % 5);
    }
  }

 private:
  Window* window_;
  UNSIGNED id_;
};

class ContainerTimer : public CAsyncTimer {
 public:
  ContainerTimer(CAsyncTimerContainer* c, Window* w, UNSIGNED id)
      : CAsyncTimer(c), window_(w), id_(id) {}
  void TimerExpirationRoutineA(UNSIGNED) override {
    if (deleted) ++problems;
    ++handled;
    UNSIGNED words[kPayloadWords];
    Fill(words, id_, seq_++ & 0xFFFF);
    window_->SetCommand(window_->GetAppQueue(), kContainerCmd, id_, words, sizeof words,
                        CMODE_NO_SUSPEND);
  }
  bool deleted = false;
  int handled = 0;

 private:
  Window* window_;
  UNSIGNED id_;
  UNSIGNED seq_ = 0;
};

class StressTest : public WindowBoard {};

TEST_F(StressTest, ManySendersAndTimersIntoOneWindowLoseNothing) {
  Run(
      [&] {
        problems = 0;
        commandExpiries = 0;
        liveCommandTimers.clear();
        NU_QUEUE queue{};
        Window window;
        window.CreateCommandProc(&queue, "QStress");
        window.CreateTask("Window", 0, nullptr, 0x4000, 50, 10, NU_PREEMPT, NU_START);
        CAsyncTimerContainer* container = CAsyncTimerContainer::CreateContainer("StressC");

        std::vector<std::unique_ptr<CommandTimer>> commandTimers;
        auto newCommandTimer = [&](int i) {
          auto t = std::make_unique<CommandTimer>(&window);
          t->CreateTimer("Cmd", 5 + i, 16, NU_ENABLE_TIMER);
          return t;
        };
        for (int i = 0; i < kCommandTimers; ++i) commandTimers.push_back(newCommandTimer(i));
        std::vector<std::unique_ptr<ContainerTimer>> containerTimers;
        for (int i = 0; i < kContainerTimers; ++i) {
          containerTimers.push_back(
              std::make_unique<ContainerTimer>(container, &window, kSenders + i));
          containerTimers.back()->CreateTimer("Con", 3 + i, 30 + i, NU_ENABLE_TIMER);
        }
        std::vector<std::unique_ptr<Sender>> senders;
        for (UNSIGNED s = 0; s < kSenders; ++s) {
          senders.push_back(std::make_unique<Sender>(&window, s));
          senders.back()->CreateTask("Sender", 0, nullptr, 0x2000, 60, 10, NU_PREEMPT, NU_START);
        }

        // Churn: timers deleted and made again while their expiries are on their way.
        int deletedTimers = 0;
        for (int round = 0; round < 600; ++round) {
          NU_Sleep(11);
          const int i = round % kCommandTimers;
          commandTimers[i].reset();  // its queued timer events must find nothing
          commandTimers[i] = newCommandTimer(i);
          ContainerTimer& c = *containerTimers[round % kContainerTimers];
          c.DeleteTimer();
          c.deleted = true;
          NU_Sleep(1 + round % 3);
          c.deleted = false;
          c.CreateTimer("Con", 3, 30, NU_ENABLE_TIMER);
          deletedTimers += 2;
        }
        NU_Sleep(200);  // the senders are done
        for (auto& t : commandTimers) t.reset();
        for (auto& t : containerTimers) {
          t->DeleteTimer();
          t->deleted = true;
        }
        NU_Sleep(300);  // the queue drains

        int containerExpiries = 0;
        for (auto& t : containerTimers) containerExpiries += t->handled;
        EXPECT_EQ(problems, 0);
        for (UNSIGNED s = 0; s < kSenders; ++s) EXPECT_EQ(window.next[s], UNSIGNED{kMessagesEach});
        EXPECT_GT(commandExpiries + containerExpiries, 3000);
        EXPECT_GT(containerExpiries, 500);
        EXPECT_EQ(deletedTimers, 1200);
        EXPECT_EQ(window.messages, kSenders * kMessagesEach + containerExpiries);

        window.DeleteCommandProc();
        NU_Sleep(5);
      },
      120 * sim::kSecond);
}

}  // namespace
