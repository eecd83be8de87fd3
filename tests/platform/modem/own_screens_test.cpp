// The modem side's own screens on a manual clock: each hand-over from the application processor
// is taken after the switch delay, shown, answered on a key or by itself, and given back; the
// console's answers cut it short or drop it; switched off, this side answers nothing.

#include "platform/modem/own_screens.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/manual_clock.h"

namespace {

using modem::Message;
using modem::OwnScreens;
using Key = OwnScreens::Key;

const Message kTake{16, 4, {0x01, 0x10}};
const Message kGiveBack{16, 4, {0x00, 0x11}};

// "ab" as the phone's UTF-16LE, ended.
std::vector<uint8_t> Wide(const std::string& s) {
  std::vector<uint8_t> out;
  for (char c : s) {
    out.push_back(uint8_t(c));
    out.push_back(0);
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

Message TextEntry(uint8_t app, uint8_t kind, const std::string& name) {
  Message m{4, 10, {app, kind}};
  for (uint8_t b : Wide(name)) m.payload.push_back(b);
  return m;
}

class OwnScreensTest : public ::testing::Test {
 protected:
  // What this side sent since the last look.
  std::vector<Message> Sent() { return std::exchange(sent, {}); }
  // The requests that start each kind; the self shot also asks for the screen at once.
  void HandOver(const std::vector<Message>& request) {
    for (const Message& m : request) screens.from_phone(m);
  }
  bool Blank() {
    testsupport::ManualClock idle;
    return screens.picture() == OwnScreens(idle, {}).picture();
  }

  testsupport::ManualClock clock;
  std::vector<Message> sent;
  OwnScreens screens{clock, {[this](const Message& m) { sent.push_back(m); }, [](const std::string&) {}, {}}};
};

struct Case {
  const char* what;
  std::vector<Message> request;
  sim::Nanos taken_after;           // from the request to the lock key
  std::vector<Message> on_take;     // besides the lock key
  Key key;                          // pressed once the screen is held
  std::vector<Message> answer;      // at once on the key
  sim::Nanos then;                  // and what follows in this time
  std::vector<Message> later;       // (the lock key that gives the screen back last)
};

TEST_F(OwnScreensTest, EachHandOverIsTakenShownAnsweredOnAKeyAndGivenBack) {
  const std::vector<Case> cases = {
      {"headset, back while searching", {{32, 3, {1}}}, OwnScreens::kSwitchDelay, {}, Key::kBack,
       {{256, 3, {0, 0}}, kGiveBack}, 0, {}},
      {"self shot, OK shoots before the count ends", {{64, 3, {}}, {256, 3, {}}}, 0, {{512, 7, {}}},
       Key::kOk, {{512, 14, {}}}, OwnScreens::kShowTaken, {{512, 8, {}}, kGiveBack}},
      {"self shot, back cancels without a picture", {{64, 3, {}}, {256, 3, {}}}, 0, {{512, 7, {}}},
       Key::kBack, {{512, 8, {}}, kGiveBack}, 0, {}},
      {"text entry, OK sends the proposed name", {TextEntry(2, 18, "Fav")}, OwnScreens::kSwitchDelay,
       {}, Key::kOk, {{32, 14, Wide("Fav")}, kGiveBack}, 0, {}},
      {"text entry, back gives up with no word", {TextEntry(2, 18, "Fav")}, OwnScreens::kSwitchDelay,
       {}, Key::kBack, {kGiveBack}, 0, {}},
      {"camera's entry, back answers an empty name", {TextEntry(1, 3, "Photo")},
       OwnScreens::kSwitchDelay, {}, Key::kBack, {{32, 14, {0, 0}}, kGiveBack}, 0, {}},
      {"a new name is checked first", {TextEntry(2, 20, "New")}, OwnScreens::kSwitchDelay, {},
       Key::kOk, {{32, 39, Wide("New")}}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandOver(c.request);
    if (c.taken_after > 0) {
      clock.advance(c.taken_after - sim::kMilli);
      EXPECT_TRUE(Sent().empty()) << "the person has a moment to switch screens";
      EXPECT_FALSE(screens.holds_screen());
      clock.advance(sim::kMilli);
    }
    std::vector<Message> take = {kTake};
    take.insert(take.end(), c.on_take.begin(), c.on_take.end());
    EXPECT_EQ(Sent(), take);
    EXPECT_TRUE(screens.holds_screen());
    EXPECT_FALSE(Blank()) << "its own screen shows";
    screens.key(Key::kOther);
    EXPECT_TRUE(Sent().empty()) << "other keys do nothing";
    screens.key(c.key);
    EXPECT_EQ(Sent(), c.answer);
    clock.advance(c.then);
    EXPECT_EQ(Sent(), c.later);
    if (screens.holds_screen()) {
      // Only the name check is left: the phone says the name is free.
      screens.from_phone({4, 30, {1}});
      EXPECT_EQ(Sent(), (std::vector<Message>{{32, 14, Wide("New")}, kGiveBack}));
    }
    EXPECT_FALSE(screens.holds_screen());
    clock.advance(100 * sim::kSecond);
    EXPECT_TRUE(Sent().empty()) << "nothing is left running";
  }
}

TEST_F(OwnScreensTest, UntouchedEachScreenEndsByItself) {
  struct Untouched {
    const char* what;
    std::vector<Message> request;
    std::vector<Message> all;  // everything it sends, in order
    sim::Nanos within;
  };
  const std::vector<Untouched> cases = {
      {"headset: searched, not found, given back", {{32, 3, {1}}},
       {kTake, {256, 3, {0, 0}}, kGiveBack},
       OwnScreens::kSwitchDelay + OwnScreens::kSearch + OwnScreens::kShowResult},
      {"self shot: counted down, shot, given back", {{64, 3, {}}, {256, 3, {}}},
       {kTake, {512, 7, {}}, {512, 14, {}}, {512, 8, {}}, kGiveBack},
       OwnScreens::kCountdown * sim::kSecond + OwnScreens::kShowTaken},
      {"text entry: cancelled after its time-out", {TextEntry(2, 18, "Fav")}, {kTake, kGiveBack},
       OwnScreens::kSwitchDelay + OwnScreens::kEntryTimeout},
  };
  for (const Untouched& c : cases) {
    SCOPED_TRACE(c.what);
    HandOver(c.request);
    clock.advance(c.within - sim::kMilli);
    EXPECT_TRUE(screens.holds_screen()) << "not before its time";
    clock.advance(sim::kMilli);
    EXPECT_EQ(Sent(), c.all);
    EXPECT_FALSE(screens.holds_screen());
  }
}

TEST_F(OwnScreensTest, TheConsoleAnswersBeforeOrAfterTheTake) {
  // Before the take: this side's screen is dropped, the console's answer stands alone.
  HandOver({{32, 3, {1}}});
  screens.from_console({256, 3, {1, 1}});
  clock.advance(60 * sim::kSecond);
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(screens.holds_screen());

  // After it: the console's answer to the screen on show ends it and the screen goes back,
  // without this side's own answer.
  struct After {
    const char* what;
    std::vector<Message> request;
    Message console;
    std::vector<Message> then;
  };
  const std::vector<After> cases = {
      {"headset", {{32, 3, {1}}}, {256, 3, {1, 1}}, {kGiveBack}},
      {"self shot", {{64, 3, {}}, {256, 3, {}}}, {512, 8, {}}, {kGiveBack}},
      {"text entry", {TextEntry(2, 18, "Fav")}, {32, 14, Wide("Typed")}, {kGiveBack}},
      {"the console gives the screen back itself", {{32, 3, {1}}}, kGiveBack, {}},
      {"a message that answers nothing here", {{32, 3, {1}}}, {1, 3, {50}}, {}},
  };
  for (const After& c : cases) {
    SCOPED_TRACE(c.what);
    HandOver(c.request);
    clock.advance(OwnScreens::kSwitchDelay);
    ASSERT_TRUE(screens.holds_screen());
    Sent();
    screens.from_console(c.console);
    EXPECT_EQ(Sent(), c.then);
    if (screens.holds_screen()) {  // still its own: it runs its course
      clock.advance(60 * sim::kSecond);
      Sent();
    }
    EXPECT_FALSE(screens.holds_screen());
    EXPECT_TRUE(Blank());
  }

  // A name the console types for the check replaces the proposed one.
  HandOver({TextEntry(2, 20, "New")});
  clock.advance(OwnScreens::kSwitchDelay);
  Sent();
  screens.from_console({32, 39, Wide("Mine")});
  screens.from_phone({4, 30, {1}});
  EXPECT_EQ(Sent(), (std::vector<Message>{{32, 14, Wide("Mine")}, kGiveBack}));
}

TEST_F(OwnScreensTest, SwitchedOffItAnswersNoHandOverButFinishesTheOneUnderWay) {
  HandOver({TextEntry(2, 18, "Fav")});
  screens.set_enabled(false);
  clock.advance(OwnScreens::kSwitchDelay);
  screens.key(Key::kOk);
  EXPECT_EQ(Sent(), (std::vector<Message>{kTake, {32, 14, Wide("Fav")}, kGiveBack}));

  for (const auto& request : std::vector<std::vector<Message>>{
           {{32, 3, {1}}}, {{64, 3, {}}, {256, 3, {}}}, {TextEntry(2, 20, "New")}}) {
    HandOver(request);
    clock.advance(100 * sim::kSecond);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(screens.holds_screen());
  }
  screens.set_enabled(true);
  HandOver({{32, 3, {1}}});
  clock.advance(OwnScreens::kSwitchDelay);
  EXPECT_EQ(Sent(), std::vector<Message>{kTake});
}

}  // namespace
