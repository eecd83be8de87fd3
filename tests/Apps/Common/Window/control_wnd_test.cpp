// The application window base: keys offered to the registered controls in registration order
// until one consumes them, control ids that step over the toolkit's own, and the agent's
// message to the modem side byte by byte.

#include "UIFramework/inc/control_grafix_wnd.h"

#include <string>
#include <vector>

#include "base/key_events.h"
#include "tests/Apps/Common/Grafix/toolkit_start.h"
#include "tests/Apps/Common/Window/window_board.h"
#include "tests/support/modem_link.h"

namespace {

using window_test::WindowBoard;

// A control that notes each offer in a shared log and consumes as it was told.
class Control : public MControlProc {
 public:
  Control(char name, KeyEventConsumed answer, std::string* log)
      : name_(name), answer_(answer), log_(log) {}
  KeyEventConsumed ControlProc(rsEvent*, INT32, INT32 aResult) override {
    *log_ += name_;
    EXPECT_EQ(aResult, 0) << "controls are offered a null result pointer";
    return answer_;
  }
  char name_;
  KeyEventConsumed answer_;
  std::string* log_;
};

class ControlWndTest : public WindowBoard {
 protected:
  void StartInTask() override {
    WindowBoard::StartInTask();
    grafix_test::StartToolkit();
  }
  void TearDown() override {
    grafix_test::StopToolkit();
    WindowBoard::TearDown();
  }
  static TK_WINDOW Open(CControlGrafixWnd& w) {
    return w.CreateWindow(nullptr, APPLICATION, nullptr, 0, 0, 320, 240, 0, 0);
  }
};

TEST_F(ControlWndTest, KeysGoToTheControlsInRegistrationOrderUntilOneConsumes) {
  constexpr KeyEventConsumed C = EKeyConsumed, N = EKeyNotConsumed;
  struct Case {
    const char* name;
    std::vector<KeyEventConsumed> answers;
    const char* offered;
    KeyEventConsumed result;
  } const cases[] = {
      {"no control", {}, "", N},
      {"nobody consumes", {N, N, N}, "abc", N},
      {"the second consumes", {N, C, N}, "ab", C},
      {"the first consumes", {C, N, N}, "a", C},
      {"the last consumes", {N, N, C}, "abc", C},
  };
  Run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      CControlGrafixWnd w(FALSE);
      TK_WINDOW handle = Open(w);
      std::string log;
      std::vector<Control> controls;
      controls.reserve(c.answers.size());
      for (size_t i = 0; i < c.answers.size(); ++i) {
        controls.emplace_back(static_cast<char>('a' + i), c.answers[i], &log);
      }
      for (Control& control : controls) {
        w.RegisterControl(static_cast<INT32>(w.GetCTLID(TRUE)), &control);
      }
      rsEvent event{};
      event.eventType = tkeyClick;
      event.eventButtons = EKEYCENTER;
      EXPECT_EQ(w.CallControlProc(&event, 0), c.result);
      EXPECT_EQ(log, c.offered);
      // Through the toolkit: the window's procedure asks the same controls once.
      log.clear();
      EXPECT_EQ(TK_Send_Message(handle, &event, 0), 0);
      EXPECT_EQ(log, c.offered);
    }
  });
}

TEST_F(ControlWndTest, TheRegistryReplacesRemovesAndFindsControlsById) {
  Run([&] {
    CControlGrafixWnd w(FALSE);
    Open(w);
    std::string log;
    Control a('a', EKeyNotConsumed, &log), b('b', EKeyNotConsumed, &log),
        c('c', EKeyNotConsumed, &log);
    w.RegisterControl(1, &a);
    w.RegisterControl(2, &b);
    w.RegisterControl(1, &c);  // replaces a, and now comes after b
    rsEvent event{};
    w.CallControlProc(&event, 0);
    EXPECT_EQ(log, "bc");
    EXPECT_EQ(w.GetControl(1), &c);
    EXPECT_EQ(w.GetControl(3), nullptr);
    w.DeRegisterControl(2);
    EXPECT_EQ(w.GetControl(2), nullptr);
    w.DeRegisterAllControls();
    log.clear();
    EXPECT_EQ(w.CallControlProc(&event, 0), EKeyNotConsumed);
    EXPECT_EQ(log, "");
  });
}

TEST_F(ControlWndTest, ControlIdsStartAt281AndStepOverIdsTheToolkitHolds) {
  Run([&] {
    CControlGrafixWnd w(FALSE);
    TK_WINDOW handle = Open(w);
    EXPECT_EQ(w.GetCTLID(FALSE), 280u) << "nothing handed out yet";
    TK_Create_Control(handle, PICTURE_BOX, nullptr, 0, 0, 10, 10, nullptr, 0, 281);
    TK_Create_Control(handle, PICTURE_BOX, nullptr, 0, 0, 10, 10, nullptr, 0, 284);
    EXPECT_EQ(w.GetCTLID(TRUE), 282u);
    EXPECT_EQ(w.GetCTLID(FALSE), 282u);
    EXPECT_EQ(w.GetCTLID(TRUE), 283u);
    EXPECT_EQ(w.GetCTLID(TRUE), 285u);
    int duplicates = 0;
    for (const std::string& line : HistoryLines()) {
      if (line.find("[ControlGrafixWnd] Control ID was duplicated. IT's incremented by one: "
                    "[Dup ID:") != std::string::npos) {
        ++duplicates;
      }
    }
    EXPECT_EQ(duplicates, 2);
    EXPECT_TRUE(HistoryHas("[Dup ID: 281]"));
    EXPECT_TRUE(HistoryHas("[Dup ID: 284]"));
  });
}

TEST_F(ControlWndTest, DeletingTheWindowObjectClosesItsWindowAndSaysSo) {
  Run([&] {
    auto* w = new CControlGrafixWnd(FALSE);
    TK_WINDOW handle = Open(*w);
    std::string log;
    Control a('a', EKeyConsumed, &log);
    w->RegisterControl(static_cast<INT32>(w->GetCTLID(TRUE)), &a);
    delete w;
    EXPECT_TRUE(HistoryHas("[ControlGrafixWnd] ControlGrafixWnd object now deleted."));
    EXPECT_NE(TK_Current_Window(), handle);
    EXPECT_EQ(DeskTop.wStart, nullptr) << "its toolkit window is gone";
  });
}

// The record the modem side receives: main (4 bytes, little-endian), sub, then the data.
TEST_F(ControlWndTest, TheAgentsMessageIsMainSubAndTheDataUpTo1019Bytes) {
  Run([&] {
    testsupport::TheModemLink().Start();
    MSEAgent agent;
    const std::vector<uint8_t> data = {0x11, 0x22, 0x33};
    const std::vector<uint8_t> full(1019, 0x5A);
    struct Case {
      const char* name;
      const void* data;
      UINT size;
      bool sent;
      std::vector<uint8_t> payload;
    } const cases[] = {
        {"three bytes", data.data(), 3, true, data},
        {"no data: zero bytes of the given size", nullptr, 4, true, {0, 0, 0, 0}},
        {"the largest", full.data(), 1019, true, full},
        {"one byte too many is refused", full.data(), 1020, false, {}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      testsupport::TheModemLink().Clear();
      const INT32 result = agent.SendMessage(0x00010002, 0x34, c.data, c.size);
      const auto& sent = testsupport::TheModemLink().Sent();
      if (!c.sent) {
        EXPECT_LT(result, 0);
        EXPECT_TRUE(sent.empty());
        continue;
      }
      EXPECT_GE(result, 0);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].main, 0x00010002u);
      EXPECT_EQ(sent[0].sub, 0x34);
      EXPECT_EQ(sent[0].payload, c.payload);
    }
  });
}

}  // namespace
