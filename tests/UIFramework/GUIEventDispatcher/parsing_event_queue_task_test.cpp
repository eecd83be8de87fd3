// The modem-side key parser, fed through the router's stand-in as the modem side's keys
// arrive: short presses give their code at the release, holds become long presses that repeat
// every 100 ticks up to the viewfinder's limits, the side keys and remote keys, the LCD wake
// requests, the key store's hand-over of the keys, and messages too short for their fields.

#include "UIFramework/GUIEventDispatcher/parsing_event_queue_task.h"
#include "support/modem_link.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/UIFramework/GUIEventDispatcher/gui_board.h"
#include "Apps/AppMgr/inc/app_msg_task.h"

namespace {

using gui_test::GuiBoard;
using Strings = std::vector<std::string>;

constexpr UINT32 kInfo = 1;
constexpr UINT8 kKey = 1, kSideUp = 6, kSideDown = 7;
constexpr UINT32 kBluetooth = 0x100;
constexpr UINT8 kRemoteKey = 8;

struct Click {
  INT16 code;
  UNSIGNED tick;  // since the watch began
};

template <typename T>
std::vector<T> Sorted(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class ParserTest : public GuiBoard {
 protected:
  void StartParserUp() {
    StartToolkit();
    StartParser();
    // The modem side hands this processor the display at connect (its "active" report).
    if (theAppMsgTask != nullptr) theAppMsgTask->mLockStatus = 1;
    testsupport::StoredEvents().clear();
    DrainLcd();
  }

  // The keypad message for a button: its number, 16-bit little-endian.
  static void Button(UINT16 button) {
    testsupport::ModemLink::Publish(kInfo, kKey,
                     {static_cast<UINT8>(button & 0xFF), static_cast<UINT8>(button >> 8)});
  }

  // Lets `ticks` pass and returns the codes of the clicks stored meanwhile, with when.
  std::vector<Click> Watch(UNSIGNED ticks) {
    std::vector<Click> clicks;
    const UNSIGNED start = Ticks();
    size_t seen = testsupport::StoredEvents().size();
    while (Ticks() - start < ticks) {
      NU_Sleep(1);
      auto& stored = testsupport::StoredEvents();
      for (; seen < stored.size(); ++seen) {
        EXPECT_EQ(stored[seen].eventType, tkeyClick);
        clicks.push_back({stored[seen].eventButtons, Ticks() - start});
      }
    }
    return clicks;
  }
  static std::vector<INT16> Codes(const std::vector<Click>& clicks) {
    std::vector<INT16> codes;
    for (const Click& c : clicks) codes.push_back(c.code);
    return codes;
  }
};

TEST_F(ParserTest, RegistersAsTheKeyAgentAndSubscribesToTheKeysAndTheRemoteKey) {
  Run([&] {
    StartParserUp();
    std::vector<std::pair<UINT32, int>> subscribed;
    for (const auto& s : testsupport::ModemLink::Subscriptions()) {
      if (s.queue == &gMsgQueue) subscribed.push_back({s.main, s.sub});
    }
    const std::vector<std::pair<UINT32, int>> expected = {
        {0x80000000, 0}, {32, 18}, {1, 1}, {1, 6}, {1, 7}, {0x100, 8}};
    // The agent keeps whole families apart from single categories, not the order across them.
    std::sort(subscribed.begin(), subscribed.end());
    EXPECT_EQ(subscribed, Sorted(expected));
    EXPECT_TRUE(HistoryHas("[CParsingEventQueueTask]:[INIT]"));
    // The registration's own categories reach the queue and are ignored.
    testsupport::ModemLink::Publish(32, 18, {1, 0});
    testsupport::ModemLink::Publish(0x80000001, 3, {1, 0});
    EXPECT_TRUE(Watch(50).empty());
  });
}

TEST_F(ParserTest, EachKeyGivesItsCodeOnceAtTheRightMoment) {
  struct Case {
    const char* name;
    UINT16 press;
    UINT16 release;  // 0: the key has no release of its own
    std::vector<INT16> at_press;
    std::vector<INT16> at_release;
  };
  const Case kCases[] = {
      {"key 0", 1, 11, {}, {EKEYCP0}},
      {"#", 6, 16, {}, {EKEYCPPOUND}},
      {"3 (zoom down)", 3, 13, {}, {EKEYCPSIDEDOWN}},
      {"9 (zoom down)", 9, 19, {}, {EKEYCPSIDEDOWN}},
      {"4 (zoom up)", 4, 14, {}, {EKEYCPSIDEUP}},
      {"8 (zoom up)", 8, 18, {}, {EKEYCPSIDEUP}},
      {"1", 2, 0, {EKEYCP1}, {}},
      {"*", 7, 0, {EKEYCPSTAR}, {}},
      {"7", 5, 0, {EKEYCP7}, {}},
      {"release", 20, 0, {EKEYCPRelease}, {}},
      {"button 0", 0, 0, {}, {}},
      {"button 12", 12, 0, {}, {}},
      {"button 21", 21, 0, {}, {}},
      {"button 256 (bytes the other way round)", 0x100, 0, {}, {}},
  };
  Run([&] {
    StartParserUp();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Button(c.press);
      EXPECT_EQ(Codes(Watch(500)), c.at_press);
      if (c.release != 0) Button(c.release);
      EXPECT_EQ(Codes(Watch(300)), c.at_release);
    }
    EXPECT_TRUE(DrainLcd().empty()) << "the panel was on throughout";
  });
}

TEST_F(ParserTest, AHeldKeyRepeatsEveryHundredTicksAfterTheFirstThousandAndItsReleaseGivesNothing) {
  struct Case {
    const char* name;
    UINT16 press, release;
    INT16 code;
    bool zoom;
    const char* end_line;
  };
  const Case kCases[] = {
      {"3, zoom down", 3, 13, EKEYCP2, true, nullptr},
      {"key 0", 1, 11, EKEYCP0, false,
       "[CPKeyAgent]:[----- Long Pressed End~~Just Key Return!!!!!"},
  };
  Run([&] {
    StartParserUp();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Rearm();
      BrightZoomvalue = 5;  // mid-way: no limit is reached
      Button(c.press);
      const std::vector<Click> held = Watch(1350);
      ASSERT_EQ(held.size(), 4u);
      for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i].code, c.code);
        const UNSIGNED due = 1000 + 100 * static_cast<UNSIGNED>(i);
        EXPECT_GE(held[i].tick, due);
        EXPECT_LE(held[i].tick, due + 15);
      }
      EXPECT_EQ(gLongZoomON, c.zoom ? 1 : 0);
      EXPECT_TRUE(HistoryHas("[CPKeyAgent]:[----- Long Pressed~~~~~~+]"));
      const int stops = testsupport::PcmRequests::Stops();
      Button(c.release);
      EXPECT_TRUE(Watch(500).empty()) << "the release of a long press gives nothing";
      EXPECT_EQ(gLongZoomON, 0);
      EXPECT_EQ(gShotkeyPressed, 0);
      if (c.zoom) { EXPECT_EQ(testsupport::PcmRequests::Stops(), stops + 1); }
      if (c.end_line != nullptr) { EXPECT_TRUE(HistoryHas(c.end_line)); }
    }
  });
}

TEST_F(ParserTest, AHoldStopsRepeatingAtTheViewfindersLimitAndItsReleaseGivesTheCodeOnceMore) {
  struct Case {
    const char* name;
    UINT16 press, release;
    INT32 step;
    INT16 held, released;
  };
  const Case kCases[] = {
      {"4 at the highest step", 4, 14, 12, EKEYCP3, EKEYCPSIDEUP},
      {"8 at the highest step", 8, 18, 12, EKEYCP3, EKEYCPSIDEUP},
      {"3 at the lowest step", 3, 13, 0, EKEYCP2, EKEYCPSIDEDOWN},
      {"key 0 at the lowest step", 1, 11, 0, EKEYCP0, EKEYCP0},
      {"# at step 8", 6, 16, 8, EKEYCPPOUND, EKEYCPPOUND},
  };
  Run([&] {
    StartParserUp();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      BrightZoomvalue = c.step;
      const int stops = testsupport::PcmRequests::Stops();
      Button(c.press);
      const std::vector<Click> held = Watch(1500);
      ASSERT_EQ(Codes(held), std::vector<INT16>{c.held});
      EXPECT_LE(held[0].tick, 1015u);
      EXPECT_EQ(gLongZoomON, 0) << "the repeat has stopped";
      EXPECT_EQ(gShotkeyPressed, 0);
      EXPECT_EQ(testsupport::PcmRequests::Stops(), stops + 1);
      Button(c.release);
      EXPECT_EQ(Codes(Watch(300)), std::vector<INT16>{c.released});
    }
  });
}

TEST_F(ParserTest, TheAlbumAndTheDocumentsKeepKeysThreeAndFourToThemselves) {
  struct Case {
    AppId app;
    UINT16 press, release;
    std::vector<INT16> codes;
  };
  const Case kCases[] = {
      {EAppAlbum, 3, 13, {}},
      {EAppAlbum, 4, 14, {}},
      {EAppAlbum, 9, 19, {EKEYCPSIDEDOWN}},
      {EAppAlbum, 8, 18, {EKEYCPSIDEUP}},
      {EAppEbookViewer, 3, 13, {}},
      {EAppEbookViewer, 4, 14, {}},
      {EAppCamera, 3, 13, {EKEYCPSIDEDOWN}},
  };
  Run([&] {
    StartParserUp();
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << "app " << c.app << ", button " << c.press);
      CAppInterface::SetCurrentApp(static_cast<UINT8>(c.app));
      Button(c.press);
      Watch(300);
      EXPECT_EQ(gShotkeyPressed, c.codes.empty() ? 0 : 1);
      Button(c.release);
      EXPECT_EQ(Codes(Watch(300)), c.codes);
    }
  });
}

TEST_F(ParserTest, AKeyWhileThePanelIsNotOnAsksForItAndSideKeysFollowTheirOwnRule) {
  Run([&] {
    StartParserUp();
    // Off: keys 1 and * only wake the panel.
    LcdStatus = LCD_OFF;
    Button(2);
    Button(7);
    EXPECT_TRUE(Watch(50).empty());
    EXPECT_EQ(DrainLcd(), (std::vector<UNSIGNED>{LCD_ON, LCD_ON}));

    // Other keys ask for the panel and are delivered as well; unknown buttons only ask.
    LcdStatus = LCD_DIM;
    Button(5);
    Button(15);
    EXPECT_EQ(Codes(Watch(50)), std::vector<INT16>{EKEYCP7});
    EXPECT_EQ(DrainLcd(), (std::vector<UNSIGNED>{LCD_ON, LCD_ON}));

    // A side key not to be acted on does nothing at all.
    testsupport::ModemLink::Publish(kInfo, kSideUp, {1});
    testsupport::ModemLink::Publish(kInfo, kSideDown, {2});
    EXPECT_TRUE(Watch(50).empty());
    EXPECT_TRUE(DrainLcd().empty());

    // A side key while the panel is off only lights it.
    LcdStatus = LCD_OFF;
    testsupport::ModemLink::Publish(kInfo, kSideUp, {0});
    EXPECT_TRUE(Watch(50).empty());
    EXPECT_EQ(DrainLcd(), std::vector<UNSIGNED>{LCD_ON});

    // With the panel on it is delivered at once, after the same wake request.
    LcdStatus = LCD_ON;
    testsupport::ModemLink::Publish(kInfo, kSideUp, {0});
    testsupport::ModemLink::Publish(kInfo, kSideDown, {0});
    EXPECT_EQ(Codes(Watch(50)), (std::vector<INT16>{EKEYCPSIDEUP, EKEYCPSIDEDOWN}));
    EXPECT_EQ(DrainLcd(), (std::vector<UNSIGNED>{LCD_ON, LCD_ON}));
  });
}

TEST_F(ParserTest, WhileTheModemSideHasTheKeysOnlyTheRemoteKeysPass) {
  Run([&] {
    StartParserUp();
    TheKey.SetDWORDValue("DATA_LOCK_KEY", 0);
    Button(5);
    testsupport::ModemLink::Publish(kInfo, kSideUp, {0});
    testsupport::ModemLink::Publish(kBluetooth, kRemoteKey, {0x05});
    testsupport::ModemLink::Publish(kBluetooth, kRemoteKey, {0xFF});  // the id is a signed byte
    NU_Sleep(50);
    const auto& stored = testsupport::StoredEvents();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(Text(stored[0]), "C0:5");
    EXPECT_EQ(Text(stored[1]), "C0:-1");
    EXPECT_TRUE(HistoryHas("[IPC] AVRCP Key : ff"));
    EXPECT_TRUE(DrainLcd().empty());

    TheKey.SetDWORDValue("DATA_LOCK_KEY", 1);
    Button(5);
    NU_Sleep(50);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(Text(stored[2]), "80:27");
  });
}

TEST_F(ParserTest, AMessageShorterThanItsFieldsIsRefusedAndTheNextOneWorks) {
  struct Case {
    UINT32 main;
    UINT8 sub;
    std::vector<UINT8> payload;
  };
  const Case kCases[] = {
      {kInfo, kKey, {}},
      {kInfo, kKey, {0x05}},  // half a button number
      {kInfo, kSideUp, {}},
      {kInfo, kSideDown, {}},
      {kBluetooth, kRemoteKey, {}},
  };
  Run([&] {
    gDebugMask |= KERROR;
    StartParserUp();
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.main << "/" << int(c.sub) << " of "
                                      << c.payload.size());
      Rearm();
      testsupport::ModemLink::Publish(c.main, c.sub, c.payload);
      EXPECT_TRUE(Watch(30).empty());
      EXPECT_TRUE(DrainLcd().empty());
      EXPECT_TRUE(HistoryHas("[CP-ParsingAgent] Message (")) << "the refusal is logged";
    }
    // Longer than needed is fine: the fields are at the start.
    testsupport::ModemLink::Publish(kInfo, kKey, {0x05, 0x00, 0xAA, 0xBB});
    EXPECT_EQ(Codes(Watch(30)), std::vector<INT16>{EKEYCP7});
  });
}

TEST_F(ParserTest, TheDeviceStateRecordsTheHeldKeyForTheHallSensor) {
  Run([&] {
    gDebugMask |= KCAM;
    StartParserUp();
    Button(3);
    NU_Sleep(20);
    EXPECT_TRUE(TheSuperPage.IsPressKey);
    EXPECT_EQ(TheSuperPage.CurrentPressKey, 3);
    EXPECT_TRUE(HistoryHas("[CPKEY] Receive Message [buttonNum:3, eventButton:0, T:"));
    Button(13);
    NU_Sleep(20);
    EXPECT_FALSE(TheSuperPage.IsPressKey);
    EXPECT_EQ(TheSuperPage.CurrentPressKey, 0);
    EXPECT_TRUE(HistoryHas("[CPKEY] Receive Message [buttonNum:13, eventButton:34, T:"));
  });
}

TEST_F(ParserTest, AHoldCutByTheModemSidesReleaseEndsAndTheNextShortPressIsNotLost) {
  Run([&] {
    StartParserUp();
    BrightZoomvalue = 5;
    Button(3);
    EXPECT_EQ(Codes(Watch(1050)), std::vector<INT16>{EKEYCP2});
    // The hall sensor closes: the modem side releases whatever is held.
    Button(20);
    EXPECT_EQ(Codes(Watch(500)), std::vector<INT16>{EKEYCPRelease}) << "the repeat stops";
    Button(1);
    Watch(200);
    Button(11);
    EXPECT_EQ(Codes(Watch(100)), std::vector<INT16>{EKEYCP0});
  });
}

TEST_F(ParserTest, ModemSideKeysReachTheFocusedWindowThroughTheDispatcher) {
  Run([&] {
    StartDispatcher();
    StartParser();
    Button(5);
    testsupport::ModemLink::Publish(kBluetooth, kRemoteKey, {0x44});
    NU_Sleep(300);
    EXPECT_EQ(Received(), (Strings{"80:27", "C0:68"}));
    for (const auto& r : window_.received) EXPECT_TRUE(r.underUILock);
  });
}

}  // namespace
