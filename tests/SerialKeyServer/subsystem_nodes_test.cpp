// The nodes that drive other subsystems, one command line each through the parser: what the
// port showed, and what reached the subsystem (registers, published messages, the GUI event
// ring, the device-state record, the sleep and backlight exceptions).

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "UIFramework/inc/grafix_system.h"
#include "base/ipc_categories.h"
#include "MsgRouter/src/CommMgr/se_agent.h"
#include "SerialKeyServer/inc/PNEventDispatcher.h"
#include "SerialKeyServer/inc/PNIPC.h"
#include "SerialKeyServer/inc/PNKey.h"
#include "SerialKeyServer/inc/PNLcd.h"
#include "SerialKeyServer/inc/PNMMC.h"
#include "SerialKeyServer/inc/PNMMU.h"
#include "SerialKeyServer/inc/PNPower.h"
#include "SerialKeyServer/inc/PNTVout.h"
#include "base/key.h"
#include "base/superpage.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/power/sleep_manager.h"
#include "platform/dm340/bus.h"
#include "shell_fixture.h"
#include "support/modem_link.h"

namespace {

using shelltest::ShellTest;

struct Published {
  UINT32 main;
  UINT8 sub;
  std::vector<UINT8> data;
  bool operator==(const Published&) const = default;
};

std::vector<UINT8> Range(int n) {
  std::vector<UINT8> v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<UINT8>(i);
  return v;
}

// A queue subscribed to every category the nodes publish under.
class Inbox {
 public:
  Inbox() {
    std::memset(&queue_, 0, sizeof queue_);
    NU_Create_Queue(&queue_, const_cast<CHAR*>("INBOX"), words_, 200, NU_VARIABLE_SIZE, 5, NU_FIFO);
    agent_.registerApp(&queue_);
    for (UINT32 main : {IPC_CMD_INFO, IPC_CMD_UI_EVENT, IPC_CMD_SYS_CONTROL, IPC_CMD_SETTING,
                        IPC_CMD_TOUCH_KEY}) {
      agent_.subscribe(main, 0);
    }
  }
  ~Inbox() {
    agent_.unRegisterApp(&queue_);
    NU_Delete_Queue(&queue_);
  }
  std::vector<Published> Take() {
    std::vector<Published> got;
    PublishMessage m;
    UNSIGNED size = 0;
    while (NU_Receive_From_Queue(&queue_, &m, 5, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      std::vector<UINT8> data;
      if (m.getData() != nullptr) data.assign(m.getData(), m.getData() + m.getSize());
      got.push_back({m.getMainEvent(), m.getSubEvent(), data});
      m.deleteData();
    }
    return got;
  }

 private:
  NU_QUEUE queue_;
  UNSIGNED words_[200];
  SEAgent agent_;
};

class SubsystemNodeTest : public ShellTest {
 protected:
  // Offers `line` to the nodes; `check` runs afterwards in the same task. Answers what the
  // port showed.
  std::string Answer(const std::string& line, std::function<void()> check = {},
                     UINT32 mask = DEFAULT_DEBUG_MASK, std::function<void()> before = {}) {
    StartFresh();
    Awake([&] {
      TheKey.Create();
      CSleepManager::getInstance()->registerException("SERIAL", false);
      if (before) before();
      gDebugMask = mask;
      CSerialParser parser;
      CPNPower power;
      CPNIPC ipc;
      CPNMMU mmu;
      CPNEventDispatcher events;
      CPNTVout tvout;
      CPNMMC mmc;
      CPNKey key;
      for (CParserNode* node : std::initializer_list<CParserNode*>{&power, &ipc, &mmu, &events,
                                                                   &tvout, &mmc, &key}) {
        parser.Bind(node);
      }
      parser.Parser(line.c_str());
      gDebugMask = DEFAULT_DEBUG_MASK;
      if (check) check();
    });
    return Uart0Text();
  }

  // What one line published through the event agent, as a subscriber receives it.
  std::vector<Published> Publishes(const std::string& line) {
    std::vector<Published> got;
    StartFresh();
    Awake([&] {
      TheKey.Create();
      testsupport::TheModemLink().Start();
      Inbox inbox;
      CSerialParser parser;
      CPNPower power;
      CPNEventDispatcher events;
      parser.Bind(&power);
      parser.Bind(&events);
      parser.Parser(line.c_str());
      got = inbox.Take();
    });
    return got;
  }
};

TEST_F(SubsystemNodeTest, EventsAndBatteryReportsArePublishedAsTheModemSideWould) {
  std::vector<UINT8> offering(87, 0);
  std::memcpy(offering.data(), "0123456789", 10);
  offering[84] = '1';
  offering[85] = 'x';
  offering[86] = 1;
  std::vector<UINT8> message = Range(126);
  message[0] = 3;
  message[1] = 1;
  std::memset(message.data() + 2, 0, 124);
  std::memcpy(message.data() + 2, "Kim", 3);
  std::memcpy(message.data() + 42, "hello", 5);
  struct Case {
    std::string line;
    std::vector<Published> published;
  };
  const Case kCases[] = {
      {"event 01", {{2, 1, Range(87)}}},
      {"event 01 0123456789 1x", {{2, 1, offering}}},
      {"event 04 3 1 Kim hello", {{2, 4, message}}},
      {"event 06 4", {{2, 6, {4}}}},
      {"event 07", {}},
      {"event 01 onlyone", {}},  // a word of its layout is missing
      {"event", {}},
      {"touch 01", {{0x10000000, 1, {0, 0, 0, 0, 0, 0, 4, 0, 0, 0}}}},
      {"touch 02", {{0x10000000, 2, {1, 0, 0, 0, 1, 1, 6, 0, 0, 0}}}},
      {"touch 02 -1 3", {{0x10000000, 2, {1, 0, 0, 0, 1, 0xFF, 3, 0, 0, 0}}}},
      {"touch 03", {}},
      {"ext on", {{1, 12, {1}}}},
      {"rotate off", {{16, 5, {0}}}},
      {"tvout onoff", {{8, 2, {0x11}}, {8, 2, {0x10}}}},
      {"tvout on", {{8, 2, {0x11}}}},
      {"appkill", {{8, 12, {}}}},
      {"bat 64", {{1, 3, {0x64}}}},
      {"bat 1FF", {{1, 3, {0xFF}}}},
      {"extbatlevel 2", {{1, 13, {2}}}},
      {"extbat 1", {{1, 12, {1}}}},
      {"bat", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Publishes(c.line), c.published);
  }
}

TEST_F(SubsystemNodeTest, PowerCommandsWriteTheClockControllerAndTheExceptions) {
  struct Case {
    std::string line;
    UINT32 reg;
    UINT16 before;
    UINT16 after;
    std::string line_out;  // printed with the common bit
  };
  const Case kCases[] = {
      {"div 0 any 0", 0x3088A, 0x0011, 0x0100, "DIV0[9:8]_AHB [4:0]_ARM ===> 0x100"},
      {"div 1 axl 3", 0x3088C, 0x0005, 0x0300, "DIV1[12:8]_AXL [4:0]_SDR ===> 0x300"},
      {"div 1 sdr 3", 0x3088C, 0x0300, 0x0003, "DIV1[12:8]_AXL [4:0]_SDR ===> 0x3"},
      {"div 1 xyz 3", 0x3088C, 0x0300, 0x0300, "DIV1[12:8]_AXL [4:0]_SDR ===> 0x300"},
      {"mod 1 0x3FFF", 0x3089A, 0x0000, 0x3FFF, "MOD1 ===> 0x3fff"},
      {"mod 1 0x3FFF extra", 0x3089A, 0x1234, 0x1234, ""},  // another word count: nothing
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    UINT16 after = 0;
    const std::string out = Answer(
        c.line, [&] { after = REG16(c.reg); }, DEFAULT_DEBUG_MASK | KCOMMON,
        [&] { REG16(c.reg) = c.before; });
    EXPECT_EQ(after, c.after);
    if (!c.line_out.empty()) {
      EXPECT_NE(out.find(c.line_out + "\r\n"), std::string::npos) << out;
    }
  }
  bool sleep_on = false;
  bool light_on = false;
  auto exceptions = [&] {
    sleep_on = CSleepManager::getInstance()->isException();
    light_on = CBacklightManager::getInstance()->getExceptionState("SERIAL");
  };
  // The LCD control task registers the backlight's exceptions at its start.
  auto lcd_task = [] { CBacklightManager::getInstance()->registerException("SERIAL", false); };
  Answer("pm 6", exceptions, DEFAULT_DEBUG_MASK, lcd_task);
  EXPECT_TRUE(sleep_on);
  EXPECT_TRUE(light_on);
  Answer("pm 7", [&] {
    CSerialParser parser;
    CPNPower power;
    parser.Bind(&power);
    parser.Parser("pm 6");
    parser.Parser("pm 7");
    exceptions();
  }, DEFAULT_DEBUG_MASK, lcd_task);
  EXPECT_FALSE(sleep_on);
  EXPECT_FALSE(light_on);
}

TEST_F(SubsystemNodeTest, CardProtectionTvAndIpcCommandsAnswerOnThePort) {
  struct Case {
    std::string line;
    std::string answer;
  };
  const Case kCases[] = {
      {"cmd1", ""},
      {"cmd0 extra", "CMD0 is sended \r\n"},
      {"cmd7", ""},
      {"cmd3 2", ""},
      {"mmu 0x0", ""},
      {"mmu::chp 0x0 0x1000", ""},
      {"mmu::chcb 0x0 0x1000 true maybe", "[MMU] error: invalide c/b\r\n"},
      {"mmu::chp 0x3D00000 0x1000 ro", "[MMU] start:0x3d00000 size:0x1000 OK!\r\n"},
      {"mmu::chcb 0x3D00000 0x1000 false true", "[MMU] start:0x3d00000 size:0x1000 OK!\r\n"},
      {"ps", "<<<TVOut>>> Portrait mode start!! TheSuperPage.TVoutPortrait = 1\r\n"},
      {"pe", "<<<TVOut>>> Portrait mode End!! TheSuperPage.TVoutPortrait = 0\r\n"},
      {"tv 2", ""},
      {"ipct2", "[IPCT2]  Sending...\r\n[IPCT2] Send Error!\r\n"},  // not connected
      {"click", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Answer(c.line), c.answer);
  }
  // The card interface's answers: the address as the 16 bits it keeps, the response lines
  // after the command whatever its result.
  const std::string rca = Answer("cmd7 70000");
  EXPECT_EQ(rca.rfind("rca :4464 \r\n", 0), 0u) << rca;
  const std::string cid = Answer("cmd10 1");
  EXPECT_EQ(cid.rfind("rca :1 \r\n", 0), 0u) << cid;
  EXPECT_NE(cid.find("\r\n CID [135..120] = 0x"), std::string::npos) << cid;
  EXPECT_NE(cid.find("\r\n CID [023..008] = 0x"), std::string::npos) << cid;
  const std::string info = Answer("mmcinfo");
  EXPECT_NE(info.find("info1 : 0x"), std::string::npos);
  EXPECT_NE(info.find("sts2 :  0x"), std::string::npos);
  // "tv" selects the TV output in the device state; without the display it starts nothing.
  INT32 tv = -1;
  Answer("tv", [&] { tv = TheSuperPage.TVout; });
  EXPECT_EQ(tv, 1);
  Answer("lcd", [&] { tv = TheSuperPage.TVout; });
  EXPECT_EQ(tv, 0);
}

TEST_F(SubsystemNodeTest, TheIpcNodesSocketConnectsOverTheWindowAndSendsTheSample) {
  std::vector<modem::Message> sent;
  const std::string out = Answer("ipct1", [&] {
    // The system's link stays down: the node's own socket takes the window.
    testsupport::TheModemLink().Start(false);
    testsupport::ModemLink::Listen();
    CSerialParser parser;
    CPNIPC ipc;
    parser.Bind(&ipc);
    parser.Parser("ipct1");
    parser.Parser("ipct2");
    sent = testsupport::TheModemLink().Sent();
  });
  EXPECT_NE(out.find("[IPCT1] Connect OK!\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[IPCT2] Send OK!\r\n"), std::string::npos) << out;
  // The modem side reads the 37 bytes as a record: the first five as its header.
  ASSERT_EQ(sent.size(), 1u);
  const std::string sample = "0123456789abcdefghijklmnopqrstuvwxyz";
  EXPECT_EQ(sent[0].payload, std::vector<uint8_t>(sample.begin() + 5, sample.end() + 1));
}

TEST_F(SubsystemNodeTest, KeyCommandsStoreOneToolkitEventEach) {
  struct Case {
    std::string line;
    int type;  // -1: nothing stored
    int buttons;
    int direction;
  };
  const Case kCases[] = {
      {"click ok", 0x80, 4, 0},     {"click left", 0x80, 1, 0},   {"click OK", -1, 0, 0},
      {"sweep hur", 0x81, 6, -1},   {"sweep vld", 0x81, 8, 2},    {"sweep hdl", 0x81, 7, 1},
      {"sweep", -1, 0, 0},          {"press ok", -1, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    rsEvent got = {};
    int stored = 0;
    const std::string out = Answer(c.line, [&] {
      rsEvent e;
      while (EVENTH_KeyEvent(0, &e)) {
        got = e;
        ++stored;
      }
    }, DEFAULT_DEBUG_MASK, [] { TK_Config(); });
    EXPECT_EQ(out, "") << "the key node prints nothing";
    EXPECT_EQ(stored, c.type < 0 ? 0 : 1);
    if (c.type < 0) continue;
    EXPECT_EQ(got.eventType, c.type);
    EXPECT_EQ(got.eventButtons, c.buttons);
    EXPECT_EQ(got.eventUser[0], 0);
    EXPECT_EQ(got.eventUser[1], c.direction);
  }
}

}  // namespace
