// The system message processor against the independent modem side's records: one row per
// common event checking what the phone does with it, then every kind with a payload cut short.

#include "MsgRouter/system_board.h"

namespace {

using system_test::SystemBoard;
using system_test::Stored;
using system_test::U16s;
using testsupport::ModemLink;
using MsgProcessorTest = SystemBoard;

struct Row {
  const char* what;
  uint32_t main;
  uint8_t sub;
  std::vector<uint8_t> payload;
  std::function<void()> before;
  std::function<void(MsgProcessorTest&)> check;
};

TEST_F(MsgProcessorTest, EachCommonEventHasItsEffect) {
  using T = MsgProcessorTest;
  const std::vector<Row> rows = {
      {"lock key 0x1100: keys ours, display ours", IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY,
       {0x00, 0x11}, [] {},
       [](T&) {
         EXPECT_EQ(T::Key("DATA_LOCK_KEY"), 1u);
         EXPECT_EQ(T::Key("DATA_AP_ACTIVE"), 1u);
         EXPECT_EQ(T::Events(), (std::vector<std::string>{"91:4352/0/0", "91:4352/0/0"}));
         EXPECT_EQ(T::DrainLcd(), (std::vector<UNSIGNED>{LCD_ON, LCD_ON}));
       }},
      {"lock key 0x1100 with TV-out on: one LCD_ON", IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY,
       {0x00, 0x11}, [] { TheSuperPage.TVout = 1; },
       [](T&) {
         EXPECT_EQ(T::Events().size(), 2u);
         EXPECT_EQ(T::DrainLcd(), (std::vector<UNSIGNED>{LCD_ON}));
       }},
      {"lock key 0x1001: keys locked, display the modem side's", IPC_CMD_SETTING,
       IPC_SUB_CMD_LOCK_KEY, {0x01, 0x10}, [] {},
       [](T&) {
         EXPECT_EQ(T::Key("DATA_LOCK_KEY"), 0u);
         EXPECT_EQ(T::Key("DATA_AP_ACTIVE"), 0u);
         EXPECT_EQ(T::Events(), (std::vector<std::string>{"91:4097/0/0", "91:4097/0/0"}));
         EXPECT_EQ(T::DrainLcd(), (std::vector<UNSIGNED>{LCD_DIM, LCD_OFF}));
       }},
      {"cover closed with the 3x4 keys", IPC_CMD_SETTING, IPC_SUB_CMD_HALL_SENSING, {1},
       [] { TheSuperPage.Available3_4key = 1; },
       [](T&) {
         EXPECT_EQ(TheSuperPage.HallSensing, 1);
         EXPECT_EQ(TheSuperPage.APKeyDisable, 1);
         EXPECT_EQ(T::Events(), (std::vector<std::string>{"80:41/0/0"}));
       }},
      {"language: Thai", IPC_CMD_SETTING, IPC_SUB_CMD_LANGUAGE, {5}, [] {},
       [](T&) {
         EXPECT_EQ(TheSetting.GetData(DATA_LANGUAGE), LANGUAGE_THAI);
         const auto commands = T::AppCommands();
         ASSERT_EQ(commands.size(), 1u);
         EXPECT_EQ(commands[0].first, CMD_UMS_EVENT);
       }},
      {"debug level 3", IPC_CMD_SETTING, IPC_SUB_CMD_DEBUG_LEVEL, {3},
       [] { gDebugLevel = 0; },
       [](T&) {
         EXPECT_EQ(gDebugMask, RESET_DEBUG_MASK);
         EXPECT_EQ(gDebugLevel, 1);
         gDebugMask = DEFAULT_DEBUG_MASK | KCOMMON | KERROR;
       }},
      {"debug level 5 changes nothing", IPC_CMD_SETTING, IPC_SUB_CMD_DEBUG_LEVEL, {5},
       [] { gDebugMask = 0x1234; },
       [](T&) {
         EXPECT_EQ(gDebugMask, 0x1234u);
         gDebugMask = DEFAULT_DEBUG_MASK | KCOMMON | KERROR;
       }},
      {"TV cable in: counter 255 -> 1", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, {17},
       [] { g_status.tvout_state_counter = 255; },
       [](T&) {
         EXPECT_EQ(TheSuperPage.TVout, 1);
         EXPECT_EQ(g_status.tvout_state, 1);
         EXPECT_EQ(g_status.tvout_state_counter, 1);
       }},
      {"TV cable in twice: the counter advances once", IPC_CMD_SYS_CONTROL,
       IPC_SUB_CMD_EXTERNAL_EVENT, {17}, [] { TheSuperPage.TVout = 1; g_status.tvout_state_counter = 4; },
       [](T& t) {
         EXPECT_EQ(g_status.tvout_state_counter, 4);
         EXPECT_TRUE(t.Logged("[IPC] TV-OUT ON -> But already TV-OUT was inserted."));
       }},
      {"ear-jack key 1 with the panel on", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT,
       {2, 1}, [] { LcdStatus = LCD_ON; },
       [](T&) { EXPECT_EQ(T::Events(), (std::vector<std::string>{"80:51/0/0"})); }},
      {"USB mode CANCEL_ASK", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_SEL, {CANCEL_ASK}, [] {},
       [](T&) {
         EXPECT_EQ(gUsbMode, CANCEL_ASK);
         EXPECT_EQ(USB_CABLE_CONNECTED, 1);
         EXPECT_FALSE(T::Exception("USB"));
         EXPECT_TRUE(T::AppCommands().empty());
       }},
      {"USB mode MTP", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_SEL, {MTP_DEFAULT}, [] {},
       [](T&) {
         EXPECT_TRUE(T::Exception("USB"));
         EXPECT_EQ(T::UsbEvents(), std::vector<UNSIGNED>{EV_USB_MTP_SELECTED});
         EXPECT_TRUE(CPowerManager::getInstance()->getCurrentModeState(POWER_USB));
       }},
      {"USB mode Link Desk", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_SEL, {LINKDESK_ASK}, [] {},
       [](T&) {
         EXPECT_EQ(T::AppCommands(), (std::vector<std::pair<UNSIGNED, UNSIGNED>>{
                                         {CMD_LINKDESK_EVENT, SUB_CMD_LINKDESK_CONNECT}}));
       }},
      {"USB setting", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_SETTINGS_CHANGE, {2}, [] {},
       [](T&) { EXPECT_EQ(gUsbSettingsMode, UMS_DEFAULT); }},
      {"USB cable out", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_DISCONNECTED, {},
       [] {
         gUsbMode = UMS_DEFAULT;
         CSleepManager::getInstance()->setExceptionState("USB", true);
       },
       [](T&) { EXPECT_FALSE(T::Exception("USB")); }},
      {"PC companion connected", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_LINKDESK_CON, {1}, [] {},
       [](T&) {
         EXPECT_EQ(T::AppCommands(), (std::vector<std::pair<UNSIGNED, UNSIGNED>>{
                                         {CMD_LINKDESK_EVENT, SUB_CMD_LINKDESK_START}}));
       }},
      {"Bluetooth serial port closed", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_BT_SPP_EVENT, {0},
       [] { gIsBtSppConnected = 1; },
       [](T&) {
         EXPECT_EQ(gIsBtSppConnected, 0);
         EXPECT_EQ(T::AppCommands(), (std::vector<std::pair<UNSIGNED, UNSIGNED>>{
                                         {CMD_CP_EVENT, SUB_CMD_BT_SPP_END}}));
       }},
      {"version request, nine characters", IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_REQUEST_AP_VER, {},
       [] { VersionInfo::version = u"V1.2.3456"; },
       [](T&) {
         const auto& sent = testsupport::TheModemLink().Sent();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(modem::record_of(sent[0]).size(), 27u);
         EXPECT_EQ(sent[0].main, IPC_SEND_CMD_SYS_CONTROL);
         EXPECT_EQ(sent[0].sub, IPC_SEND_SUB_CMD_RESPONSE_AP_VER);
         std::vector<uint8_t> want = {20, 0};
         for (char16_t c : std::u16string(u"V1.2.3456")) want.insert(want.end(), {uint8_t(c), 0});
         want.insert(want.end(), {0, 0});
         EXPECT_EQ(sent[0].payload, want);
       }},
      {"a version text too long for the modem side's buffer is cut to 21 characters",
       IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_REQUEST_AP_VER, {},
       [] { VersionInfo::version = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"; },
       [](T&) {
         const auto& sent = testsupport::TheModemLink().Sent();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(modem::record_of(sent[0]).size(), 7u + 44u);
         EXPECT_EQ(sent[0].payload[0], 44);
         EXPECT_EQ(sent[0].payload[2 + 2 * 20], 'U');
       }},
      {"time 2008-02-29 12:00:00", IPC_CMD_INFO, IPC_SUB_CMD_TIME,
       U16s({2008, 2, 29, 12, 0, 0}), [] {},
       [](T&) {
         struct tm want = {};
         want.tm_year = 108;
         want.tm_mon = 1;
         want.tm_mday = 29;
         want.tm_hour = 12;
         EXPECT_EQ(TheSystemTime.getCurrentTime(), timegm(&want));
         NU_Sleep(2000);
         EXPECT_EQ(TheSystemTime.getCurrentTime(), timegm(&want) + 2);
       }},
      {"file transfer holds sleep", IPC_CMD_POWER, IPC_SUB_CMD_SLEEP_CONTROL, {1}, [] {},
       [](T&) { EXPECT_TRUE(T::Exception("FILE_TRANS")); }},
      {"sleep consent", IPC_CMD_POWER, IPC_SUB_CMD_SLEEP_RESPONSE, {}, [] {},
       [](T&) { EXPECT_EQ(T::Group(T_SLEEP), EV_SLEEP_RESPONSE); }},
      {"amplifiers used by the modem side", IPC_CMD_AUDIO, IPC_SUB_CMD_CP_USE_AMP, {17}, [] {},
       [](T&) { EXPECT_EQ(TheSuperPage.AudioAmpUsed, 17); }},
      {"audio path speaker", IPC_CMD_AUDIO, IPC_SUB_CMD_AUDIO_PATH, {1}, [] {},
       [](T&) { EXPECT_EQ(TheSuperPage.AudioPath, TO_SPEAKER); }},
      {"audio path 7: the stored path applied again", IPC_CMD_AUDIO, IPC_SUB_CMD_AUDIO_PATH, {7},
       [] { TheSuperPage.AudioPath = TO_EARJACK; },
       [](T& t) {
         EXPECT_EQ(TheSuperPage.AudioPath, TO_EARJACK);
         EXPECT_TRUE(t.Logged("[AUDIO] CAudioManager::SetOutput(2)"));
       }},
      {"modem screen on", IPC_CMD_CP_STREAM, IPC_SUB_CMD_START_CP_LCD, {}, [] {},
       [](T&) { EXPECT_EQ(TheState.GetCurrent(), SYSTEM_CP_SCREEN_ON); }},
      {"modem screen off", IPC_CMD_CP_STREAM, IPC_SUB_CMD_END_CP_LCD, {}, [] {},
       [](T&) { EXPECT_EQ(TheState.GetCurrent(), SYSTEM_CP_SCREEN_OFF); }},
      {"screen back", IPC_CMD_CP_STREAM, IPC_SUB_CMD_AP_LCD, {}, [] {},
       [](T&) { EXPECT_EQ(TheState.GetCurrent(), SYSTEM_AP_SCREEN); }},
      {"stream sleep start", IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_SLEEP_START, {}, [] {},
       [](T&) { EXPECT_EQ(TheState.GetCurrent(), SYSTEM_STREAM_SLEEP_START); }},
      {"stream sleep end", IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_SLEEP_END, {}, [] {},
       [](T&) { EXPECT_EQ(TheState.GetCurrent(), SYSTEM_STREAM_SLEEP_END); }},
      {"touch LEDs off", IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_TOUCH_LED_OFF, {}, [] {},
       [](T&) { EXPECT_EQ(T::Group(T_TOUCHKEY), EV_TOUCHKEY_LED_ALL_OFF); }},
      {"touch LEDs on", IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_TOUCH_LED_ON, {}, [] {},
       [](T&) { EXPECT_EQ(T::Group(T_TOUCHKEY), EV_TOUCHKEY_LED_ALL_ON); }},
      {"Bluetooth status", IPC_CMD_BLUETOOTH, IPC_SUB_CMD_BT_STATUS, {0x34, 0x12}, [] {},
       [](T&) { EXPECT_EQ(TheBluetooth.m_nCpStatus, 0x1234); }},
      {"stereo headset connected", IPC_CMD_BLUETOOTH, IPC_SUB_CMD_NOTIFY_EVENT, {1, 2},
       [] { TheBluetooth.m_nApStatus = 0; },
       [](T&) { EXPECT_NE(TheBluetooth.m_nApStatus, 0); }},
      {"touch sweep", IPC_CMD_TOUCH_KEY, IPC_SUB_CMD_SWEEP,
       {9, 9, 9, 9, 3, 0xFF, 7, 0, 1, 0}, [] {},
       [](T&) {
         EXPECT_EQ(T::Events(), (std::vector<std::string>{"81:7/3/-1"}));
         EXPECT_EQ(T::Group(T_TOUCHKEY), EV_TOUCHKEY_EVENT_START);
         EXPECT_EQ(T::DrainLcd(), (std::vector<UNSIGNED>{LCD_ON}));
       }},
      {"touch click", IPC_CMD_TOUCH_KEY, IPC_SUB_CMD_CLICK, {0, 0, 0, 0, 1, 0, 5, 0, 0, 0},
       [] {}, [](T&) { EXPECT_EQ(T::Events(), (std::vector<std::string>{"80:5/1/0"})); }},
  };
  Run([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      Reset();
      row.before();
      ModemLink::Publish(row.main, row.sub, row.payload);
      NU_Sleep(2);  // a power-mode change lets the clocks settle for a tick
      row.check(*this);
    }
  });
}

TEST_F(MsgProcessorTest, TheHookTakesOtherCommonEventsAndAPanicOnDuressPanics) {
  Run([&] {
    static int calls;
    calls = 0;
    MsgProcessor::Instance()->setFunctionPtr([] { ++calls; });
    ModemLink::Publish(IPC_CMD_AP_CONTROL, IPC_SUB_CMD_SLEEP, {1});
    EXPECT_EQ(calls, 1);
    MsgProcessor::Instance()->resetFunctionPtr();
    ModemLink::Publish(IPC_CMD_AP_CONTROL, IPC_SUB_CMD_SLEEP, {1});
    EXPECT_EQ(calls, 1);

    EXPECT_TRUE(testsupport::Panics([] {
      MsgProcessor::Instance()->handleEvent(IPC_CMD_AP_CONTROL, IPC_SUB_CMD_PANIC, nullptr, 0);
    }));
    EXPECT_TRUE(HistoryHas("===> PANIC  on duress!!!"));
  });
}

// While the camera loads, the TV cable's handling waits in steps with "EHLOCK" given back, and
// goes on when the camera is done or, at the latest, after the bound.
TEST_F(MsgProcessorTest, TheTvCableWaitsForTheCameraBoundedAndWithoutTheDeliveryLock) {
  Run([&] {
    for (bool camera_finishes : {true, false}) {
      SCOPED_TRACE(camera_finishes ? "the camera finishes" : "the camera never finishes");
      Reset();
      NU_Set_Events(&evGrafixDefaultEvent, EV_CAMERA_WAIT_EVT, NU_OR);
      ModemLink::Publish(IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, {17});
      EXPECT_EQ(TheSuperPage.TVout, 0) << "still waiting";
      ASSERT_EQ(NU_Obtain_Semaphore(EventHandler::eventHandlerSema, NU_NO_SUSPEND), NU_SUCCESS)
          << "the delivery lock is free while it waits";
      NU_Release_Semaphore(EventHandler::eventHandlerSema);
      if (camera_finishes) {
        NU_Set_Events(&evGrafixDefaultEvent, ~EV_CAMERA_WAIT_EVT, NU_AND);
        NU_Sleep(MsgProcessor::kCameraPollTicks + 1);
        EXPECT_EQ(TheSuperPage.TVout, 1);
        EXPECT_FALSE(HistoryHas("[IPC] TV-OUT: the camera is still loading; going on"));
      } else {
        NU_Sleep(MsgProcessor::kCameraPollTicks * MsgProcessor::kCameraPolls + 1);
        EXPECT_EQ(TheSuperPage.TVout, 1);
        EXPECT_TRUE(HistoryHas("[IPC] TV-OUT: the camera is still loading; going on"));
        NU_Set_Events(&evGrafixDefaultEvent, ~EV_CAMERA_WAIT_EVT, NU_AND);
      }
    }
  });
}

// The bytes each kind's handling reads, from the wire formats.
struct Need {
  uint32_t main;
  uint8_t sub;
  size_t bytes;
};
const Need kNeeds[] = {
    {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, 2},          {IPC_CMD_SETTING, IPC_SUB_CMD_HALL_SENSING, 1},
    {IPC_CMD_SETTING, IPC_SUB_CMD_LANGUAGE, 1},          {IPC_CMD_SETTING, IPC_SUB_CMD_DEBUG_LEVEL, 1},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, 1}, {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_SEL, 1},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_SETTINGS_CHANGE, 1},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_LINKDESK_CON, 1},  {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_BT_SPP_EVENT, 1},
    {IPC_CMD_INFO, IPC_SUB_CMD_TIME, 12},                {IPC_CMD_POWER, IPC_SUB_CMD_SLEEP_CONTROL, 1},
    {IPC_CMD_AUDIO, IPC_SUB_CMD_CP_USE_AMP, 1},          {IPC_CMD_AUDIO, IPC_SUB_CMD_REQ_AMP_POWER_OFF, 1},
    {IPC_CMD_AUDIO, IPC_SUB_CMD_AUDIO_PATH, 1},          {IPC_CMD_AUDIO, IPC_SUB_CMD_CHANGE_MIDI_VOL, 1},
    {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_BT_STATUS, 2},       {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_NOTIFY_EVENT, 2},
    {IPC_CMD_TOUCH_KEY, IPC_SUB_CMD_CLICK, 10},          {IPC_CMD_TOUCH_KEY, IPC_SUB_CMD_SWEEP, 10},
};

// Every common event with a payload appears above; each cut to 0, 1 and one byte short is
// dropped with a line and changes nothing the rows above check.
TEST_F(MsgProcessorTest, ShortPayloadsAreDroppedWithALine) {
  Run([&] {
    SEAgent::registerAllCommonEvents();
    size_t with_payload = 0;
    for (const auto& [main, sub] : SEAgent::commonEvents) {
      const bool listed = std::any_of(std::begin(kNeeds), std::end(kNeeds),
                                      [&](const Need& n) { return n.main == main && n.sub == sub; });
      with_payload += listed;
    }
    EXPECT_EQ(with_payload, std::size(kNeeds)) << "a common event with a payload is not listed";
    for (const Need& n : kNeeds) {
      for (size_t size : {size_t{0}, size_t{1}, n.bytes - 1}) {
        if (size >= n.bytes) continue;
        SCOPED_TRACE(std::to_string(n.main) + "/" + std::to_string(n.sub) + " with " +
                     std::to_string(size));
        Reset();
        TheKey.SetDWORDValue("DATA_LOCK_KEY", 7);
        const SuperPage before = TheSuperPage;
        ModemLink::Publish(n.main, n.sub, std::vector<uint8_t>(size, 0x11));
        char line[96];
        std::snprintf(line, sizeof line, "[IPC] 0x%x/%d: payload of %zu bytes, %zu needed; dropped",
                      static_cast<unsigned>(n.main), n.sub, size, n.bytes);
        EXPECT_TRUE(HistoryHas(line)) << line;
        EXPECT_EQ(std::memcmp(&before, &TheSuperPage, sizeof before), 0);
        EXPECT_EQ(Key("DATA_LOCK_KEY"), 7u);
        EXPECT_TRUE(Stored().empty());
        EXPECT_TRUE(DrainLcd().empty());
        EXPECT_TRUE(AppCommands().empty());
        EXPECT_TRUE(testsupport::TheModemLink().Sent().empty());
      }
    }
  });
}

// The identity message keeps the first whole count and digits; a count past the payload, an
// empty one, and every later message leave it.
TEST_F(MsgProcessorTest, TheFirstWholeIdentityIsKept) {
  Run([&] {
    SEAgent::registerAllCommonEvents();
    gIMEILength = 0;
    std::memset(gIMEI, 0, sizeof gIMEI);
    struct Case {
      const char* name;
      std::vector<uint8_t> payload;
      std::string kept;
    };
    const Case kCases[] = {
        {"a count past the digits", {15, '1', '2', '3'}, ""},
        {"an empty count", {0}, ""},
        {"nothing at all", {}, ""},
        {"fifteen digits", {15, '3', '5', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '1', '7'},
         "350000000000017"},
        {"a later one", {3, '9', '9', '9'}, "350000000000017"},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      ModemLink::Publish(IPC_CMD_INFO, IPC_SUB_CMD_IMEI, c.payload);
      EXPECT_EQ(std::string(gIMEI), c.kept);
      EXPECT_EQ(gIMEILength, c.kept.size());
    }
  });
}

}  // namespace
