// The modem side as a model: listening and reconnecting on the shared window, the doorbell and
// the host interrupt, its outbox, its console and the screen socket's frames. The application
// processor's part is played here with the wire format alone.

#include "platform/modem/modem_side.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dm340/chip.h"
#include "platform/dm340/gpio.h"
#include "platform/dm340/chip_fixture.h"
#include "platform/board/usb_switch.h"
#include "platform/modem/console_events.h"
#include "platform/pchost/pc_host.h"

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
  ModemSideTest() : ModemSideTest(ModemSide::Options{}) {}
  explicit ModemSideTest(ModemSide::Options options)
      : modem{events, chip.gpio, chip.intc, link.data(), screen.data(), options} {}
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
  ModemSide modem;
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

namespace {

// The alarm as the firmware reads it: UTF-16LE text in bytes 0..31, the snooze flag in byte 37.
std::vector<uint8_t> AlarmPayload(const std::u16string& text, uint8_t snooze) {
  std::vector<uint8_t> p(38, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    p[2 * i] = uint8_t(text[i]);
    p[2 * i + 1] = uint8_t(text[i] >> 8);
  }
  p[37] = snooze;
  return p;
}

// Each named console event sends the bytes of its message; bad arguments send nothing.
TEST_F(ModemSideTest, NamedConsoleEventsSendTheirMessages) {
  ApConnect();
  ApReceive();
  const struct {
    const char* line;
    std::vector<Message> sent;
  } kCases[] = {
      {"battery 16", {{1, 3, {16}}}},
      {"battery 255", {{1, 3, {255}}}},
      {"charger off", {{1, 2, {0}}}},
      {"language 5", {{16, 1, {5}}}},
      {"time 2008-02-29 12:00:00", {{1, 4, {0xD8, 0x07, 2, 0, 29, 0, 12, 0, 0, 0, 0, 0}}}},
      {"lock on", {{16, 4, {0x01, 0x10}}}},
      {"lock off", {{16, 4, {0x00, 0x11}}}},
      {"tv on pal", {{8, 3, {1}}, {8, 2, {17}}}},
      {"tv off", {{8, 2, {16}}}},
      {"alarm \"Wake up\" snooze", {{2, 5, AlarmPayload(u"Wake up", 1)}}},
      {"alarm Tea", {{2, 5, AlarmPayload(u"Tea", 0)}}},
      {"alarm \"Réveil à sept heures et demie\"", {{2, 5, AlarmPayload(u"Réveil à sept he", 0)}}},
      {"hangup", {{2, 3, {}}}},
      {"sms", {{2, 7, {}}}},
      {"bt status 0x1234", {{256, 1, {0x34, 0x12}}}},
      {"bt av on", {{256, 6, {1, 2}}}},
      {"bt hf off", {{256, 6, {2, 3}}}},
      {"touch sweep 7 3 -1", {{0x10000000, 2, {0, 0, 0, 0, 3, 0xFF, 7, 0, 0, 0}}}},
      {"debug 1", {{16, 13, {1}}}},
      {"audio-path 7", {{128, 3, {7}}}},
      // The path from byte 3 with its 0 unit inside the payload, one byte after it.
      {"play /a/x.PDF", {{32, 3, {0, 3, 0, '/', 0, 'a', 0, '/', 0, 'x', 0, '.', 0, 'P', 0, 'D', 0, 'F', 0, 0, 0, 0}}}},
      {"play /a/My song.mp3", {{32, 3, {0, 2, 0, '/', 0, 'a', 0, '/', 0, 'M', 0, 'y', 0, ' ', 0, 's', 0, 'o', 0,
                                         'n', 0, 'g', 0, '.', 0, 'm', 0, 'p', 0, '3', 0, 0, 0, 0}}}},
      // Size, path, then the lock byte at size - 8 and the visibility byte at size - 7.
      {"direct-play /c/d.txt 300000 bt",
       {{32, 19, {0, 3, 0xE0, 0x93, 0x04, 0, '/', 0, 'c', 0, '/', 0, 'd', 0, '.', 0, 't', 0, 'x', 0, 't', 0, 0, 0,
                  0, 1, 0, 0, 0, 0, 0, 0}}}},
      {"direct-play /c/a.jpg 7 lock", {{32, 19, {0, 0, 7, 0, 0, 0, '/', 0, 'c', 0, '/', 0, 'a', 0, '.', 0, 'j', 0,
                                                 'p', 0, 'g', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}}}},
      // The typed text with its terminator; none is the empty answer.
      {"input Trip", {{32, 14, {'T', 0, 'r', 0, 'i', 0, 'p', 0, 0, 0}}}},
      {"input \"A b\"", {{32, 14, {'A', 0, ' ', 0, 'b', 0, 0, 0}}}},
      {"input", {{32, 14, {0, 0}}}},
      {"input Été", {{32, 14, {0xC9, 0, 't', 0, 0xE9, 0, 0, 0}}}},
      {"memory-confirm 1", {{32, 18, {1}}}},
      {"memory-confirm 0", {{32, 18, {0}}}},
  };
  for (const auto& c : kCases) {
    modem.console_line(c.line);
    EXPECT_EQ(ApReceive(), c.sent) << c.line;
  }
  std::vector<uint8_t> call(87, 0);
  call[0] = 'A';
  call[1] = 'n';
  call[86] = 1;
  modem.console_line("call An video");
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{2, 1, call}}));

  for (const char* bad : {"battery 256", "charger maybe", "time 2008-13-01 00:00:00",
                          "tv on secam", "lock", "call", "bt status", "play",
                          "direct-play /c/d.txt", "direct-play /c/d.txt big", "memory-confirm 2",
                          "memory-confirm", "memory-confirm yes"}) {
    said.clear();
    modem.console_line(bad);
    ASSERT_EQ(said.size(), 1u) << bad;
    EXPECT_EQ(said[0].rfind("[modem] error: ", 0), 0u) << said[0];
    EXPECT_TRUE(ApReceive().empty()) << bad;
  }
  said.clear();
  modem.console_line("help");
  for (const modem::ConsoleEvent& e : modem::console_events()) {
    const std::string start = std::string("[modem] ") + e.name + " ";
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                            [&](const std::string& l) { return l.rfind(start, 0) == 0 && l.find(e.bytes) != std::string::npos; }))
        << e.name;
  }
}

class BehavingModemTest : public ModemSideTest {
 protected:
  static ModemSide::Options Behaving() {
    ModemSide::Options o;
    o.behave = true;
    o.time = "2009-06-15 10:20:30";
    o.language = 4;
    return o;
  }
  BehavingModemTest() : ModemSideTest(Behaving()) {}
};

// On connecting it hands over the display, sends its time, the phone's identity number and its
// language, asks for the version and reports its database; it consents to sleep, and before it sends to a sleeping processor
// it pulls the wake-up line and waits for it to come back.
TEST_F(BehavingModemTest, StartsTheLinkAnswersSleepAndWakesTheProcessor) {
  ApConnect();
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{16, 4, {0x00, 0x11}},
                                                {1, 4, {0xD9, 0x07, 6, 0, 15, 0, 10, 0, 20, 0, 30, 0}},
                                                {1, 8, {15, '3', '5', '0', '0', '0', '0', '0', '0', '0',
                                                        '0', '0', '0', '0', '1', '7'}},
                                                {16, 1, {4}},
                                                {8, 5, {}},
                                                {2048, 4, {}}}));
  ApSend({1, 1, {8, 0, 'V', 0, '1', 0, '.', 0, 0, 0}});
  EXPECT_TRUE(Said("application processor version V1."));

  std::vector<bool> wake_line;
  chip.gpio.on_change(ModemSide::kWakeLine, [&](bool level) { wake_line.push_back(level); });
  ApSend({2, 1, {}});
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{4, 1, {}}}));
  modem.console_line("battery 0");
  EXPECT_EQ(wake_line, (std::vector<bool>{false}));
  EXPECT_TRUE(ApReceive().empty()) << "held until the processor is back";
  events.advance(ModemSide::kWakeDelay);
  EXPECT_EQ(wake_line, (std::vector<bool>{false, true}));
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{1, 3, {0}}}));
  modem.console_line("battery 1");
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{1, 3, {1}}})) << "awake: at once";
  EXPECT_EQ(wake_line.size(), 2u);
}

// The processor clears whatever is pending as it goes down, so a doorbell that crossed its
// sleep request is lost there. While its awake line (GIO 37) is low, a message it has not read
// pulls the wake-up line; once it is up again it reads it.
TEST_F(BehavingModemTest, AProcessorThatSleptOverAMessageIsWoken) {
  ApConnect();
  ApReceive();
  std::vector<bool> wake_line;
  chip.gpio.on_change(ModemSide::kWakeLine, [&](bool level) { wake_line.push_back(level); });
  constexpr uint32_t kGpioDir2 = dm340::Gpio::kBase + 0x04;
  const auto down = [&](bool is_down) { chip.gpio.write16(kGpioDir2, is_down ? 0xFFDF : 0xFFFF); };

  modem.console_line("sms");  // rung for, and then the processor asks to sleep
  ApSend({2, 1, {}});
  down(true);
  events.advance(3 * ModemSide::kPoll);
  EXPECT_EQ(wake_line, (std::vector<bool>{false, true})) << "an unread message";
  down(false);
  events.advance(ModemSide::kWakeDelay + 3 * ModemSide::kPoll);
  EXPECT_EQ(ApReceive().size(), 2u);  // the message and the consent
}

// The phone's USB mode: the mode chosen on its screen is started (8 4 MODE), a cancelled or
// missing choice starts nothing; the setting it reports is kept and confirmed (8 7 SETTING),
// and the next cable starts a stored media-player or mass-storage mode instead of reporting
// the cable (8 8) for the question.
TEST_F(BehavingModemTest, StartsTheUsbModeThePhoneChoseOrStored) {
  ApConnect();
  ApReceive();
  struct Case {
    const char* name;
    Message from_phone;
    std::vector<Message> answer;
  };
  const Case kCases[] = {
      {"mass storage chosen", {1, 9, {5}}, {{8, 4, {5}}}},
      {"media player chosen", {1, 9, {4}}, {{8, 4, {4}}}},
      {"the question cancelled", {1, 9, {6}}, {}},
      {"no choice", {1, 9, {7}}, {}},
      {"mass storage stored", {1, 6, {2}}, {{8, 7, {2}}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ApSend(c.from_phone);
    EXPECT_EQ(ApReceive(), c.answer);
  }
  modem.usb_cable(true);
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{8, 4, {2}}}));
  modem.usb_cable(false);
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{8, 10, {}}}));
  ApSend({1, 6, {3}});
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{8, 7, {3}}}));
  modem.usb_cable(true);
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{8, 8, {}}}));
}

// The PC on the cable, whose data lines the board's switch gives to the phone's controller
// (never connected here) or to this side's own device, as this side sets it.
class CompanionTest : public BehavingModemTest {
 protected:
  void SetUp() override {
    BehavingModemTest::SetUp();
    modem.set_usb_route([this](bool to_modem) { lines.route_to_modem(to_modem); });
    pc.set_cable_hook([this](bool in) { modem.usb_cable(in); });
    ApConnect();
    ApReceive();
  }
  board::UsbSwitch lines{chip.usb, modem.usb_device()};
  pchost::Pc pc{events, lines};
};

// The companion mode's USB device is this side's own: starting mode 0 or 3 gives it the
// cable's data lines, and the PC (an independent host) enumerates and names it; any other
// mode, or the cable's going, gives the lines back to the phone's controller, so the PC then
// sees nothing. The PC opening the serial port is the companion connecting (8 13 01), closing
// it or pulling the cable its leaving (8 13 00), and the port answers command lines as a modem.
TEST_F(CompanionTest, TheCompanionModeShowsThePcThisSidesSerialPort) {
  std::vector<std::string> pc_said;
  pc.set_output([&](const std::string& line) { pc_said.push_back(line); });
  const std::string kSerialPort =
      "Bus 001 Device 00%d: ID f055:4b50 TALVORA ELECTRONICS TKX-K410 Link Desk (full speed)";
  auto lsusb = [&] {
    events.advance(sim::kSecond);
    return pc.lsusb();
  };
  auto device = [&](int n) {
    std::string s = kSerialPort;
    s.replace(s.find("%d"), 2, std::to_string(n));
    return s;
  };
  auto pc_line = [&](const std::string& line) {
    pc_said.clear();
    pc.console_line(line);
    events.advance(sim::kSecond);
    return pc_said;
  };

  ApSend({1, 6, {0}});  // the setting: Link Desk at every connection
  ApReceive();
  pc.plug();
  EXPECT_EQ(lsusb(), device(1));
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{8, 4, {0}}})) << "no connection before the port opens";
  EXPECT_EQ(pc_line("serial open"), (std::vector<std::string>{"[PC] serial port open"}));
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{8, 13, {1}}}));
  struct Line {
    std::string sent;
    const char* answer;
  };
  const Line kLines[] = {{"AT", "OK"}, {"at", "OK"}, {"ATZ", "ERROR"}, {std::string(300, 'A'), "ERROR"}};
  for (const Line& l : kLines) {
    SCOPED_TRACE(l.sent);
    EXPECT_EQ(pc_line("serial send " + l.sent), (std::vector<std::string>{std::string("[PC] serial < ") + l.answer}));
  }
  EXPECT_EQ(pc_line("serial close"), (std::vector<std::string>{"[PC] serial port closed"}));
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{8, 13, {0}}}));
  pc_line("serial open");
  pc.unplug();
  events.advance(sim::kSecond);
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{8, 13, {1}}, {8, 13, {0}}, {8, 10, {}}}));
  EXPECT_EQ(pc.lsusb(), "no device");

  // The phone's own modes take the lines back; the question's Link Desk answer gives them.
  pc.plug();
  EXPECT_EQ(lsusb(), device(2));
  ApSend({1, 9, {4}});
  EXPECT_EQ(lsusb(), "no device") << "media player: the phone's controller has the lines";
  ApSend({1, 6, {3}});
  pc.unplug();
  pc.plug();
  EXPECT_EQ(lsusb(), "no device") << "the question: nothing chosen yet";
  ApSend({1, 9, {3}});
  EXPECT_EQ(lsusb(), device(3));
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{8, 4, {0}}, {8, 4, {4}}, {8, 7, {3}}, {8, 10, {}}, {8, 8, {}}, {8, 4, {3}}}));
}

// What a host may ask of the companion's port beyond opening it: requests the port does not
// have, or that name another interface or a wrong length, are stalled and change nothing (the
// port stays closed); the line coding set is the one read back; a configuration of 0 closes
// an open port and takes the data pipes away until the next configuration.
TEST_F(CompanionTest, TheCompanionsPortStallsWhatItDoesNotHave) {
  ApSend({1, 6, {0}});
  pc.plug();
  events.advance(sim::kSecond);
  ASSERT_TRUE(pc.configured());
  ApReceive();
  auto control = [&](pchost::SetupPacket setup, std::vector<uint8_t> out = {}) {
    int status = 1;
    std::vector<uint8_t> in;
    pc.control(setup, std::move(out), [&](int st, std::vector<uint8_t> data) {
      status = st;
      in = std::move(data);
    });
    events.advance(100 * sim::kMilli);
    return std::make_pair(status, in);
  };
  const std::vector<uint8_t> k9600_7E1{0x80, 0x25, 0, 0, 0, 2, 7};
  struct Case {
    const char* name;
    pchost::SetupPacket setup;
    std::vector<uint8_t> out;
    int status;
  };
  const Case kCases[] = {
      {"DTR to the data interface", {0x21, 0x22, 1, 1, 0}, {}, pchost::kStalled},
      {"line coding of six bytes", {0x21, 0x20, 0, 0, 6}, {0x80, 0x25, 0, 0, 0, 2}, pchost::kStalled},
      {"a vendor request", {0x41, 0x22, 1, 0, 0}, {}, pchost::kStalled},
      {"the device qualifier", {0x80, 6, 0x0600, 0, 10}, {}, pchost::kStalled},
      {"a string it has not", {0x80, 6, 0x0303, 0x0409, 255}, {}, pchost::kStalled},
      {"configuration 2", {0x00, 9, 2, 0, 0}, {}, pchost::kStalled},
      {"alternate setting 1", {0x01, 11, 1, 1, 0}, {}, pchost::kStalled},
      {"line coding 9600 7E1", {0x21, 0x20, 0, 0, 7}, k9600_7E1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(control(c.setup, c.out).first, c.status);
    EXPECT_FALSE(static_cast<modem::CompanionPort&>(modem.usb_device()).open());
  }
  EXPECT_TRUE(ApReceive().empty());
  EXPECT_EQ(control({0xA1, 0x21, 0, 0, 7}), std::make_pair(0, k9600_7E1));
  EXPECT_EQ(control({0x80, 8, 0, 0, 1}), std::make_pair(0, std::vector<uint8_t>{1}));

  EXPECT_EQ(control({0x21, 0x22, 3, 0, 0}).first, 0);
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{8, 13, {1}}}));
  EXPECT_EQ(control({0x00, 9, 0, 0, 0}).first, 0);
  EXPECT_EQ(ApReceive(), (std::vector<Message>{{8, 13, {0}}})) << "unconfigured: the port is gone";
  int written = 1;
  pc.bulk_out(0x01, {'A', 'T', '\r'}, [&](int st, std::vector<uint8_t>) { written = st; });
  events.advance(100 * sim::kMilli);
  EXPECT_EQ(written, pchost::kStalled);
  EXPECT_EQ(control({0x21, 0x22, 1, 0, 0}).first, 0);
  EXPECT_TRUE(ApReceive().empty()) << "DTR without a configuration opens nothing";
}

// A doorbell the processor did not answer (it slept through it) is rung again a poll later.
TEST_F(ModemSideTest, AnUnreadMessageIsRungForAgain) {
  ApConnect();
  ApReceive();
  // The source stays pending until written clear, as the firmware's interrupt layer does.
  auto rung = [&] {
    const bool was = chip.intc.pending(ModemSide::kHostInterrupt);
    chip.intc.write16(dm340::Intc::kBase + 0x08, 1u << ModemSide::kHostInterrupt);
    return was;
  };
  rung();
  modem.console_line("sms");
  EXPECT_TRUE(rung());
  events.advance(2 * ModemSide::kPoll);
  EXPECT_TRUE(rung()) << "unread: rung again";
  ApReceive();
  events.advance(3 * ModemSide::kPoll);
  EXPECT_FALSE(rung()) << "read: quiet";
}

}  // namespace
