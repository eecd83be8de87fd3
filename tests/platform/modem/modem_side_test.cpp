// The modem side as a model: listening and reconnecting on the shared window, the doorbell and
// the host interrupt, its outbox, its console and the screen socket's frames. The application
// processor's part is played here with the wire format alone.

#include "platform/modem/modem_side.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dm340/chip.h"
#include "platform/dm340/gpio.h"
#include "platform/dm340/chip_fixture.h"

namespace {

using modem::Message;
using modem::ModemSide;
using modem::Pipe;

constexpr uint32_t kPipe = 0x4000;
constexpr uint32_t kGpioDir0 = dm340::Gpio::kBase + 0x00;
constexpr uint32_t kGpioSet0 = dm340::Gpio::kBase + 0x0C;
constexpr uint32_t kGpioClr0 = dm340::Gpio::kBase + 0x12;

class ModemSideTest : public dm340_test::ChipTest {
 protected:
  void SetUp() override {
    ChipTest::SetUp();
    chip.gpio.write16(kGpioDir0, 0xFFFD);  // the doorbell line is an output
    modem.set_output([this](const std::string& line) { said.push_back(line); });
    modem.start();
  }
  // The application processor's view: it writes the first pipe and reads the second.
  Pipe ApWrite() { return Pipe(link.data(), kPipe); }
  Pipe ApRead() { return Pipe(link.data() + 32 * kPipe, kPipe); }
  void ApConnect() {
    Pipe w = ApWrite(), r = ApRead();
    w.set_magic(modem::kConnect);
    r.set_magic(modem::kConnect);
    events.advance(ModemSide::kPoll);
  }
  void ApSend(const Message& m) {
    const auto cells = modem::cells_of(modem::record_of(m));
    ASSERT_TRUE(ApWrite().write(cells.data(), static_cast<uint32_t>(cells.size() / 32)));
    chip.gpio.write16(kGpioSet0, 0x2);
    chip.gpio.write16(kGpioClr0, 0x2);
    events.advance(sim::kMilli);
  }
  std::vector<Message> ApReceive() {
    modem::LinkPeer reader(link.data() + 32 * kPipe, kPipe, kPipe);  // its read pipe is ApRead
    std::vector<Message> out;
    for (const auto& r : reader.receive()) {
      Message m;
      if (modem::message_of(r, &m)) out.push_back(m);
    }
    return out;
  }
  bool Said(const std::string& line) const {
    for (const auto& s : said) {
      if (s == "[modem] " + line) return true;
    }
    return false;
  }

  std::vector<uint8_t> link = std::vector<uint8_t>(0x100000);
  std::vector<uint8_t> screen = std::vector<uint8_t>(0x64000);
  ModemSide modem{events, chip.gpio, chip.intc, link.data(), screen.data()};
  std::vector<std::string> said;
};

TEST_F(ModemSideTest, ListensAgainWhenTheWindowIsWipedAndHandsOverTheDisplayOnConnect) {
  EXPECT_TRUE(ApWrite().ready());
  EXPECT_TRUE(ApRead().ready());
  std::fill(link.begin(), link.end(), 0);  // the application processor's start clears it
  events.advance(ModemSide::kPoll);
  EXPECT_TRUE(ApWrite().ready());
  EXPECT_FALSE(modem.connected());
  ApConnect();
  EXPECT_TRUE(modem.connected());
  EXPECT_TRUE(Said("connected"));
  EXPECT_TRUE(chip.intc.pending(ModemSide::kHostInterrupt));
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{16, 4, {0x00, 0x11}}}));
}

TEST_F(ModemSideTest, TheDoorbellHasItReadEveryWholeMessage) {
  ApConnect();
  ApSend({1, 15, {}});
  ApSend({1, 2, {0x01}});
  EXPECT_EQ(modem.received(), (std::vector<Message>{{1, 15, {}}, {1, 2, {0x01}}}));
  EXPECT_TRUE(Said("<- 1 15"));
  EXPECT_TRUE(Said("<- 1 2 01"));
}

TEST_F(ModemSideTest, MessagesWaitWhileThePipeIsFullAndLeaveInOrder) {
  const std::vector<uint8_t> big(2043, 0x42);
  modem.send({8, 6, {0x01}});  // before the connection: held
  ApConnect();
  ApReceive();
  for (int i = 0; i < 300; ++i) modem.send({32, static_cast<uint8_t>(i), big});
  EXPECT_GT(modem.outbox(), 0u);
  std::vector<Message> got;
  while (got.size() < 300) {
    for (auto& m : ApReceive()) got.push_back(m);
    events.advance(ModemSide::kRetry);
  }
  for (int i = 0; i < 300; ++i) EXPECT_EQ(got[i].sub, static_cast<uint8_t>(i));
  EXPECT_EQ(modem.outbox(), 0u);
}

TEST_F(ModemSideTest, TheConsoleSendsExpectsAndLogs) {
  ApConnect();
  ApReceive();
  modem.console_line("send 0x20000000 5 01");
  EXPECT_TRUE(Said("-> 536870912 5 01"));
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{0x20000000, 5, {0x01}}}));
  ApSend({1, 2, {0x02}});
  ApSend({1, 2, {0x01}});
  modem.console_line("expect 1 2 01");
  EXPECT_TRUE(Said("ok 1 2 01"));
  modem.console_line("expect 1 2");  // the first one was passed over
  EXPECT_TRUE(Said("fail: not received 1 2"));
  modem.console_line("log off");
  said.clear();
  ApSend({1, 7, {0x00}});
  modem.console_line("send 8 6 00");
  EXPECT_TRUE(said.empty());
  const struct {
    const char* line;
    const char* answer;
  } kErrors[] = {
      {"send 8", "error: MAIN and SUB are needed"},
      {"send 8 256", "error: MAIN is a 32-bit and SUB an 8-bit number"},
      {"send 8 6 0g", "error: the payload is pairs of hexadecimal digits: 0g"},
      {"reboot", "error: unknown command reboot (help lists them)"},
  };
  for (const auto& e : kErrors) {
    modem.console_line(e.line);
    EXPECT_TRUE(Said(e.answer)) << e.line;
  }
}

TEST_F(ModemSideTest, TheScreenSocketsLastFrameIsKept) {
  Pipe camera(screen.data(), ModemSide::kFrameBursts * ModemSide::kFrames + 2);
  EXPECT_TRUE(camera.ready());
  std::vector<uint8_t> frame;
  EXPECT_FALSE(modem.last_frame(&frame));
  camera.set_magic(modem::kConnect);
  std::vector<uint8_t> picture(32 * ModemSide::kFrameBursts, 0x11);
  ASSERT_TRUE(camera.write(picture.data(), ModemSide::kFrameBursts));
  picture[0] = 0x22;
  ASSERT_TRUE(camera.write(picture.data(), ModemSide::kFrameBursts));
  EXPECT_FALSE(camera.write(picture.data(), ModemSide::kFrameBursts)) << "two frames wait at most";
  events.advance(ModemSide::kPoll);
  ASSERT_TRUE(modem.last_frame(&frame));
  EXPECT_EQ(frame, picture);
  EXPECT_EQ(modem.frames(), 2u);
}

}  // namespace
