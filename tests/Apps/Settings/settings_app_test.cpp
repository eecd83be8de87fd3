// The settings application on the real settings table: the main page's tabs with their stored
// values, each value popup's focus and mark, what a saved value drives (the LCD control task's
// times, the brightness, the touch-pad light, the TV standard, the USB mode to the modem
// side), the applications' pages, the dialogs and the password (also never sent), the memory
// pages' figures, and the window's Bluetooth prompts, file notices and their hostile copies.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "UIFramework/inc/task.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "Apps/Settings/inc/settings_memory.h"
#include "Apps/Settings/inc/settings_memory_detail.h"
#include "Apps/Settings/inc/settings_memory_status.h"
#include "Apps/Settings/inc/settings_page.h"
#include "Apps/Settings/inc/settings_wnd.h"
#include "base/ipc_categories.h"
#include "base/base/platform.h"
#include "base/key.h"
#include "base/base/superpage.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "drivers/lcd/lcd.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/video/tvout.h"
#include "usb/ums_mtp.h"
#include "support/modem_link.h"
#include "tests/Apps/Common/Settings/settings_board.h"
#include "tests/support/mutate.h"

namespace {

using namespace settings_test;
using tablestest::Q;
using tablestest::Sql;

class Observer : public MSettingsPageObserver {
 public:
  void HandleSettingsPageEvent(rsEvent* pEvent, MainSettingPageEvent aEvent, INT32, INT32, INT32, UNICHAR*, UNICHAR*,
                               INT32, INT32) override {
    events.push_back({aEvent, pEvent != nullptr});
  }
  std::vector<std::pair<MainSettingPageEvent, bool>> events;
};

// The LCD control task's queue: each message's main event, sub event and 4-byte time.
struct LcdMessage {
  UINT32 main;
  UINT8 sub;
  UINT32 time;
  bool operator==(const LcdMessage&) const = default;
};
std::vector<LcdMessage> LcdMessages() {
  std::vector<LcdMessage> out;
  UNSIGNED words[6], size = 0;
  while (NU_Receive_From_Queue(LCDC_GetQueue(), words, 6, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
    PublishMessage m;
    std::memcpy(&m, words, sizeof m);
    UINT32 time = 0;
    if (m.getData() != nullptr) std::memcpy(&time, m.getData(), 4);
    m.deleteData();
    out.push_back({m.getMainEvent(), m.getSubEvent(), time});
  }
  return out;
}

class SettingsAppTest : public SettingsBoard {
 protected:
  void RunApp(const std::function<void()>& body) {
    RunPage([&] {
      testsupport::TheModemLink().Start();
      TheKey.Create();
      std::memset(&CLCD::SemaCLCD, 0, sizeof CLCD::SemaCLCD);
      CLCD::CreateSemaCLCD();
      gDialogManager = new CDialogManager();
      static NU_EVENT_GROUP* touch = &ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp;
      std::memset(touch, 0, sizeof *touch);
      NU_Create_Event_Group(touch, const_cast<CHAR*>("TOUCHKEY"));
      body();
      delete gDialogManager;
      gDialogManager = nullptr;
    });
  }
  void TearDown() override {
    delete[] gPhonePassword;
    gPhonePassword = nullptr;
    gUsbSettingsMode = LINKDESK_ASK;  // ask on connection
    SettingsBoard::TearDown();
  }
};

// A page as the settings window opens it, over an owner window.
struct Page {
  OwnerWnd owner;
  Observer observer;
  CSettingsPage page{&owner, &observer, nullptr};
  Page() {
    EXPECT_EQ(page.CreateSettingWnd(EAppSetting), 0);
    page.InitSettingsPage();
  }
  std::vector<std::u16string> Rows(UINT32 tab) {
    page.TabChanged(static_cast<INT32>(tab), true);
    std::vector<std::u16string> rows;
    CListBox* list = page.mSettingListBoxVector[tab];
    for (UINT32 i = 0; i < list->GetListBoxItemCount(); ++i) {
      const std::u16string second = Str(list->GetItemSubText(i));
      rows.push_back(Str(list->GetItemText(i)) + (second.empty() ? u"" : u"=" + second));
    }
    return rows;
  }
  // Chooses a row of a tab as the list reports it.
  void Select(UINT32 tab, UINT32 row) {
    page.TabChanged(static_cast<INT32>(tab), true);
    page.mSettingListBoxVector[tab]->SetFocus(row);
    page.ListBoxKeyClicked(EListBoxItemSelected, static_cast<INT32>(row), -1, nullptr, nullptr, 0, 0);
  }
};

TEST_F(SettingsAppTest, TheFirstStartShowsTheDefaultRowOnSevenTabs) {
  RunApp([&] {
    Page p;
    EXPECT_EQ(p.observer.events, (std::vector<std::pair<MainSettingPageEvent, bool>>{{EMainSettingWndOpened, false}}));
    EXPECT_EQ(p.page.mTabCount, 7u);
    std::vector<std::u16string> names;
    for (UINT32 t = 0; t < 7; ++t) names.push_back(Str(p.page.mTabTexts[t]));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Light", u"Display", u"Applications", u"Tutorial",
                                                  u"USB settings", u"Memory", u"PMP reset"}));
    const std::vector<std::vector<std::u16string>> tabs = {
        {u"Normal backlight=15 seconds", u"Dimmed backlight=5 seconds", u"Touchpad light=On"},
        {u"Brightness=100%", u"Event display=Show icons", u"TV out=PAL"},
        {u"Video", u"Music", u"Album", u"Documents", u"Camera", u"Camcorder"},
        {},
        {u"Set as=Ask on connection"},
        {u"Clear internal memory", u"Memory card details", u"Format memory card", u"Memory status"},
        {},
    };
    for (UINT32 t = 0; t < tabs.size(); ++t) {
      SCOPED_TRACE(t);
      EXPECT_EQ(p.Rows(t), tabs[t]);
      // The two text tabs show their text instead of a list.
      const bool text = t == 3 || t == 6;
      ASSERT_EQ(p.page.mTextSample != nullptr && (p.page.mTextSample->cAttrib & HIDEATTR) == 0, text);
    }
    p.page.TabChanged(3, true);
    EXPECT_EQ(Str(p.page.mPMPReset), u"The tutorial of the PMP side.\nTo execute, press OK");
    // A value outside its table shows the row alone.
    Sql("UPDATE GSetting SET TVoutMode=7");
    p.page.mListBoxRefreshFlag = true;
    EXPECT_EQ(p.Rows(1)[2], u"TV out");
    // Another application id builds nothing.
    CSettingsPage other(&p.owner, &p.observer, nullptr);
    EXPECT_EQ(other.CreateSettingWnd(EAppVideoPlayer), 1);
    EXPECT_EQ(other.GetWindowHandle(), nullptr);
  });
}

TEST_F(SettingsAppTest, ATabChangeFocusesRowZeroAndAListIsRebuiltOnlyAfterASave) {
  RunApp([&] {
    Page p;
    p.page.ListBoxKeyClicked(EListBoxFocusChanged, 2, -1, nullptr, nullptr, 0, 0);
    EXPECT_EQ(p.page.mCurrentIndex, 2u);
    p.page.TabChanged(1, true);
    EXPECT_EQ(p.page.mCurrentIndex, 0u);
    // A value changed behind the page's back stays unseen on the kept list...
    Sql("UPDATE GSetting SET BlightNormal=4");
    EXPECT_EQ(p.Rows(0)[0], u"Normal backlight=15 seconds");
    // ...until a saved value rebuilds it.
    p.Select(0, 1);
    p.page.HandlePopupWndEvent(EPopupSavedAndClosed, 0, nullptr);
    EXPECT_EQ(p.Rows(0), (std::vector<std::u16string>{u"Normal backlight=10 minutes", u"Dimmed backlight=Off",
                                                      u"Touchpad light=On"}));
  });
}

TEST_F(SettingsAppTest, EachPopupFocusesItsRowAndMarksTheStoredValue) {
  struct Case {
    UINT32 tab, row;
    const char* set;
    std::vector<std::u16string> rows;
    UINT32 focus, marked, perPage;
    ListScrollBarType scroll;
  };
  const std::vector<Case> cases = {
      {0, 0, "BlightNormal=3", {u"15 seconds", u"30 seconds", u"1 minute", u"3 minutes", u"10 minutes"}, 3, 3, 4,
       EScrollBarRight},
      {0, 1, "BlightDimmed=0", {u"Off", u"5 seconds", u"15 seconds", u"1 minute", u"3 minutes"}, 0, 0, 4,
       EScrollBarRight},
      // The touch-pad light offers the other value under the focus.
      {0, 2, "TouchpadLight=0", {u"On", u"Off"}, 1, 0, 2, EScrollBarRight},
      {0, 2, "TouchpadLight=1", {u"On", u"Off"}, 0, 1, 2, EScrollBarRight},
      {1, 1, "EventDisplay=1", {u"Show icons", u"No event"}, 1, 1, 2, EScrollBarRight},
      {1, 2, "TVoutMode=1", {u"PAL", u"NTSC"}, 1, 1, 2, EScrollBarRight},
      {4, 0, "MassStorage=2", {u"Ask on connection", u"Link Desk", u"Media player", u"Mass storage"}, 2, 2, 4,
       EScrollBarNone},
  };
  RunApp([&] {
    Page p;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.set);
      Sql(std::string("UPDATE GSetting SET ") + c.set);
      p.Select(c.tab, c.row);
      ASSERT_NE(p.page.mPopupListBox, nullptr);
      CListBox* list = p.page.mPopupListBox;
      std::vector<std::u16string> rows;
      for (UINT32 i = 0; i < list->GetListBoxItemCount(); ++i) rows.push_back(Str(list->GetItemText(i)));
      EXPECT_EQ(rows, c.rows);
      EXPECT_EQ(list->GetFocusedIndex(), c.focus);
      EXPECT_EQ(list->GetFrontSelectedItemIndexVector(), std::vector<UINT32>{c.marked});
      EXPECT_EQ(list->GetListBoxInfo().mNumberOfItemsPerPage, c.perPage);
      EXPECT_EQ(list->GetListBoxInfo().mScrollBarType, c.scroll);
      EXPECT_TRUE(p.page.mPopupWnd->HasTitleBar());
    }
    // The brightness opens its control, without a list.
    p.Select(1, 0);
    EXPECT_EQ(p.page.mPopupListBox, nullptr);
    EXPECT_NE(p.page.mSpinControl, nullptr);
  });
}

TEST_F(SettingsAppTest, ASavedValueIsStoredAndTakesEffectAtOnce) {
  struct Case {
    const char* name;
    UINT32 tab, row;
    INT32 item;
    const char* column;
    const char* stored;
    std::vector<LcdMessage> lcd;
    std::vector<uint8_t> modem;  // the 6-byte USB message's last byte, or empty
    INT32 tvMode;                // -1: not changed
    UNSIGNED touch;              // the touch-key task's event bits
  };
  const std::vector<Case> cases = {
      {"10 minutes", 0, 0, 4, "BlightNormal", "4", {{LCD_SETTING, LCD_SETTING_NORMAL, 600000}}, {}, -1, 0},
      {"15 seconds", 0, 0, 0, "BlightNormal", "0", {{LCD_SETTING, LCD_SETTING_NORMAL, 15000}}, {}, -1, 0},
      {"dimmed off", 0, 1, 0, "BlightDimmed", "0", {{LCD_SETTING, LCD_SETTING_DIMMED, 0}}, {}, -1, 0},
      {"dimmed 3 minutes", 0, 1, 4, "BlightDimmed", "4", {{LCD_SETTING, LCD_SETTING_DIMMED, 180000}}, {}, -1, 0},
      {"touch pad off", 0, 2, 1, "TouchpadLight", "1", {}, {}, -1, EV_TOUCHKEY_LED_ALL_OFF},
      {"touch pad on", 0, 2, 0, "TouchpadLight", "0", {}, {}, -1, EV_TOUCHKEY_LED_ALL_ON},
      {"no event", 1, 1, 1, "EventDisplay", "1", {}, {}, -1, 0},
      {"NTSC", 1, 2, 1, "TVoutMode", "1", {}, {}, NTSC, 0},
      {"PAL", 1, 2, 0, "TVoutMode", "0", {}, {}, PAL, 0},
      {"mass storage", 4, 0, 3, "MassStorage", "3", {}, {0x01, 0, 0, 0, 0x06, 0x02}, -1, 0},
      {"media player", 4, 0, 2, "MassStorage", "2", {}, {0x01, 0, 0, 0, 0x06, 0x01}, -1, 0},
      {"ask on connection", 4, 0, 0, "MassStorage", "0", {}, {0x01, 0, 0, 0, 0x06, 0x03}, -1, 0},
  };
  RunApp([&] {
    Page p;
    NU_EVENT_GROUP* touch = &ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      LcdMessages();
      testsupport::TheModemLink().Clear();
      NU_Set_Events(touch, 0, NU_AND);
      TheSuperPage.TVoutMode = 9;
      p.Select(c.tab, c.row);
      p.page.HandlePopupWndEvent(EPopupSavedAndClosed, c.item, nullptr);
      EXPECT_EQ(Q(std::string("SELECT ") + c.column + " FROM GSetting"), std::string(c.stored) + "\n");
      EXPECT_EQ(LcdMessages(), c.lcd);
      const auto& sent = testsupport::TheModemLink().Sent();
      if (c.modem.empty()) {
        EXPECT_TRUE(sent.empty());
      } else {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].main, 1u);
        EXPECT_EQ(sent[0].sub, 6u);
        EXPECT_EQ(sent[0].payload, std::vector<uint8_t>{c.modem[5]});
        EXPECT_EQ(static_cast<uint8_t>(gUsbSettingsMode), c.modem[5]);
      }
      EXPECT_EQ(TheSuperPage.TVoutMode, c.tvMode < 0 ? 9 : c.tvMode);
      UNSIGNED bits = 0;
      NU_Retrieve_Events(touch, 0xFFFFFFFF, NU_OR, &bits, NU_NO_SUSPEND);
      EXPECT_EQ(bits, c.touch);
      if (c.touch != 0) {
        EXPECT_EQ(TheSuperPage.Touchkey_Backlight, static_cast<UINT8>(c.item));
      }
    }
  });
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "'SELECT BlightNormal, BlightDimmed, MassStorage FROM GSetting'"), "0|4|0\n");
}

TEST_F(SettingsAppTest, TheBrightnessFollowsOnlyASaveAndACancelRestoresIt) {
  RunApp([&] {
    Page p;
    p.page.mAppInterface->mLCDBrightness = -1;
    p.Select(1, 0);
    EXPECT_EQ(p.page.mBrightness, 5);
    // Three steps store each value, the screen stays.
    for (INT32 level : {4, 3, 2}) p.page.HandlePopupWndEvent(EPopupItemValueChanged, level, nullptr);
    EXPECT_EQ(Q("SELECT Brightness FROM GSetting"), "2\n");
    EXPECT_EQ(p.page.mAppInterface->mLCDBrightness, -1);
    p.page.HandlePopupWndEvent(EPopupCancelAndClosed, -1, nullptr);
    EXPECT_EQ(Q("SELECT Brightness FROM GSetting"), "5\n");
    EXPECT_EQ(p.page.mAppInterface->mLCDBrightness, 6);
    EXPECT_EQ(p.page.mBrightness, 0);
    // Saved level 1 drives the panel at level 2, as level 0 does.
    struct Level {
      INT32 saved, driven;
    };
    for (const Level l : {Level{1, 2}, Level{0, 2}, Level{3, 4}, Level{5, 6}}) {
      p.Select(1, 0);
      p.page.HandlePopupWndEvent(EPopupSavedAndClosed, l.saved, nullptr);
      EXPECT_EQ(p.page.mAppInterface->mLCDBrightness, l.driven) << l.saved;
      EXPECT_EQ(Q("SELECT Brightness FROM GSetting"), std::to_string(l.saved) + "\n");
    }
    // The down key closing the control restores as a cancel does.
    p.Select(1, 0);
    p.page.HandlePopupWndEvent(EPopupItemValueChanged, 1, nullptr);
    p.page.HandlePopupWndEvent(EPopupWndClosed, -1, nullptr);
    EXPECT_EQ(Q("SELECT Brightness FROM GSetting"), "5\n");
  });
}

TEST_F(SettingsAppTest, AnApplicationsPageIsBuiltOnceAndShownAgain) {
  RunApp([&] {
    // The camera's page hides itself only inside the running settings application.
    NU_Set_Events(&evGrafixDefaultEvent, EV_SETTINGS_LAUNCH, NU_OR);
    CAppInterface::SetCurrentApp(static_cast<UINT8>(EAppSetting));
    Page p;
    p.Select(2, 4);
    CSettingPage* camera = p.page.mCameraSettingPage;
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetCurrentAppId(), EAppCamera);
    rsEvent down = KeyEvent(tkeyClick, EKEYDOWN);
    p.page.GrafixWndProc(p.page.GetWindowHandle(), &down, 0);
    EXPECT_TRUE(camera->IsHidden());
    EXPECT_FALSE(p.page.IsHidden());
    p.Select(2, 4);
    EXPECT_EQ(p.page.mCameraSettingPage, camera);
    EXPECT_FALSE(camera->IsHidden());
    p.Select(2, 5);
    ASSERT_NE(p.page.mCamcoderSettingPage, nullptr);
    EXPECT_EQ(p.page.mCamcoderSettingPage->GetCurrentAppId(), EAppCamcorder);
  });
}

TEST_F(SettingsAppTest, ThePasswordGuardsTheResetAndAMissingOneMatchesNothing) {
  struct Case {
    const char* name;
    const char* phone;  // null: the modem side never sent one
    const char* typed;
    NumCtrlEvent event;
    SettingsDialog dialog;
  };
  const Case cases[] = {
      {"right", "1234", "1234", CenterKeyClosed, ESettingsDlgPMPReset},
      {"wrong", "1234", "4321", CenterKeyClosed, ESettingsDlgFormatCompleted},
      {"longer", "1234", "12345", CenterKeyClosed, ESettingsDlgFormatCompleted},
      {"never sent", nullptr, "0000", CenterKeyClosed, ESettingsDlgFormatCompleted},
      {"never sent, nothing typed", nullptr, "", CenterKeyClosed, ESettingsDlgFormatCompleted},
      {"left key", "1234", "1234", LeftKeyClosed, ESettingsDlgFormatCompleted},
      {"down key", "1234", "1234", DownKeyClosed, ESettingsDlgFormatCompleted},
  };
  RunApp([&] {
    Page p;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      delete[] gPhonePassword;
      gPhonePassword = nullptr;
      if (c.phone != nullptr) {
        gPhonePassword = new char[16]();
        std::strcpy(gPhonePassword, c.phone);
      }
      p.page.dialogCmd = ESettingsDlgFormatCompleted;
      p.page.TabChanged(6, true);
      rsEvent ok = KeyEvent(tkeyClick, EKEYCENTER);
      p.page.GrafixWndProc(p.page.GetWindowHandle(), &ok, 0);
      ASSERT_NE(p.page.mNumberControl, nullptr);
      std::vector<char> typed(c.typed, c.typed + std::strlen(c.typed) + 1);
      p.page.NumberControlEvent(typed.data(), c.event);
      delete p.page.mNumberControl;
      EXPECT_EQ(p.page.dialogCmd, c.dialog);
      if (gDialogManager != nullptr) gDialogManager->DeleteAllAppDialog();
    }
    EXPECT_FALSE(SettingsPasswordMatches(nullptr));
  });
}

TEST_F(SettingsAppTest, NoCardFormatsNothingAndAfterTheResetOkTheScreenGoesBeforeTheRequest) {
  RunApp([&] {
    Page p;
    gTflashStatus = 0;
    p.page.dialogCmd = ESettingsDlgPMPResetting;
    p.Select(5, 2);
    // "Memory card not inserted" leaves the page's question as it was.
    EXPECT_EQ(p.page.dialogCmd, ESettingsDlgPMPResetting);
    p.page.HandleDialogWndEvent(EDlgWndClose, kSettingsEIDYES, 1);
    p.Select(5, 1);
    EXPECT_EQ(p.page.mSettingsMemoryDetail, nullptr);
    // A card the format cannot reach (none is mounted here) is not reported formatted: its
    // rows stay and "Completed" is not the answer.
    Sql("INSERT INTO MusicFiles (FileName, Location, Format) VALUES('s.mp3', '/b/', 'MP3')");
    gTflashStatus = 1;
    p.Select(5, 2);
    EXPECT_EQ(p.page.dialogCmd, ESettingsDlgFormat);
    const INT32 before = gAppDlgID;
    p.page.HandleDialogWndEvent(EDlgWndClose, kSettingsEIDYES, 1);
    EXPECT_EQ(Q("SELECT COUNT(*) FROM MusicFiles WHERE Location='/b/'"), "1\n");
    EXPECT_EQ(p.page.mFormatDlg, 0);
    EXPECT_GT(gAppDlgID, before);
    gTflashStatus = 0;
    gDialogManager->DeleteAllAppDialog();
    // Answers that belong to no question do nothing.
    LcdMessages();
    testsupport::TheModemLink().Clear();
    for (SettingsDialog d : {ESettingsDlgFormatting, ESettingsDlgFormatCompleted, ESettingsDlgPMPResetting}) {
      p.page.dialogCmd = d;
      for (INT16 op : {kSettingsEIDOK, kSettingsEIDYES, kSettingsEIDNO}) p.page.HandleDialogWndEvent(EDlgWndClose, op, 1);
    }
    p.page.dialogCmd = ESettingsDlgPMPReset;
    p.page.HandleDialogWndEvent(EDlgWndClose, kSettingsEIDNO, 1);
    EXPECT_TRUE(LcdMessages().empty());
    EXPECT_TRUE(testsupport::TheModemLink().Sent().empty());
    // "OK" on "Master reset completed": the screen goes dark, then the modem side restarts.
    p.page.dialogCmd = ESettingsDlgPMPResetComplete;
    p.page.HandleDialogWndEvent(EDlgWndClose, kSettingsEIDOK, 1);
    EXPECT_EQ(LcdMessages(), (std::vector<LcdMessage>{{LCD_OFF, 0, 0}}));
    const auto& sent = testsupport::TheModemLink().Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (modem::Message{1, 11, {0}}));
  });
}

TEST_F(SettingsAppTest, TheMemoryPagesShowKilobytesIn64Bits) {
  struct Case {
    UINT64 bytes, status, card;
  };
  const Case cases[] = {
      {0, 0, 0},       {1023, 0, 0},    {1024, 1, 0},       {1025, 2, 1},
      {2047, 2, 1},    {2048, 2, 2},    {5ull << 30, 5ull << 20, 5ull << 20},
      {(4ull << 30) + 1, (4ull << 20) + 1, 4ull << 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MemoryStatusKilobytes(c.bytes), c.status) << c.bytes;
    EXPECT_EQ(MemoryCardKilobytes(c.bytes), c.card) << c.bytes;
  }
  RunApp([&] {
    UNICHAR text[CSettingsMemoryDetail::kValueChars] = {};
    CSettingsMemoryDetail::FileSize2String(text, 5ull << 30);
    EXPECT_EQ(Str(text), u"5242880 KB");
    CSettingsMemoryDetail::FileSize2String(text, 1024);
    EXPECT_EQ(Str(text), u"0 KB");
    EXPECT_TRUE(SettingsMemoryOnInternalDrive(u"/a/Sounds/x.mp3"));
    EXPECT_FALSE(SettingsMemoryOnInternalDrive(u"/b/Sounds/x.mp3"));
    EXPECT_FALSE(SettingsMemoryOnInternalDrive(u"/c/a/x.mp3"));
  });
}

// The window without its task: the modem side's messages as its queue would hand them on.
class Window : public CSettingsWnd {
 public:
  Window() {
    OpenSettings();
    mIsAppStartComplete = TRUE;
  }
  ~Window() override { gSettingEndStatus = endStatus; }
  UINT8 endStatus = 2;
  void Send(UNSIGNED main, UNSIGNED sub, std::vector<UINT8> data) {
    CommandProc(main, sub, data.empty() ? nullptr : data.data(), static_cast<UINT>(data.size()));
  }
};

TEST_F(SettingsAppTest, LeavingTellsTheMainMenuAndASwitchDoesNot) {
  struct Case {
    UINT8 status;
    bool told;
  };
  RunApp([&] {
    // The main menu window without its task; it ends with the machine.
    auto* menu = new CTatMainMenuWnd;
    static NU_QUEUE queue;
    menu->CreateCommandProc(&queue, "QMainMenu");
    gMainMenuWnd = menu;
    CAppInterface::SetAppMsgQueue(static_cast<UINT8>(EMainMenu), menu->GetAppQueue());
    for (const Case c : {Case{1, true}, Case{2, false}}) {
      SCOPED_TRACE(c.status);
      {
        Window w;
        w.endStatus = c.status;
      }
      UNSIGNED words[kCommandMessageWords] = {};
      UNSIGNED size = 0;
      const bool told = NU_Receive_From_Queue(&queue, words, kCommandMessageWords, &size, NU_NO_SUSPEND) == NU_SUCCESS;
      ASSERT_EQ(told, c.told);
      if (told) {
        EXPECT_EQ(words[0], ECMD_MAIN_MAINMENU_UIEVNET);
        EXPECT_EQ(words[1], ECMD_APPTO_MAINMENU);
        EXPECT_EQ(words[2] & 0xFF, static_cast<UNSIGNED>(EAppSetting));
      }
    }
    // The down key on the page ends the application as the user's own end.
    {
      Window w;
      gSettingEndStatus = 2;
      rsEvent down = KeyEvent(tkeyClick, EKEYDOWN);
      w.GrafixWndProc(w.GetWindowHandle(), &down, 0);
      EXPECT_TRUE(w.mSettingPage->IsHidden());
      EXPECT_EQ(gSettingEndStatus, 1);
      UNSIGNED bits = 0;
      EXPECT_EQ(NU_Retrieve_Events(&evGrafixDefaultEvent, EV_APPLICATION_EXIT, NU_OR, &bits, NU_NO_SUSPEND), NU_SUCCESS);
    }
    CAppInterface::SetAppMsgQueue(static_cast<UINT8>(EMainMenu), nullptr);
    gMainMenuWnd = nullptr;
  });
}

TEST_F(SettingsAppTest, TheWindowsBluetoothPromptsAndTheLockKeyAnswer) {
  RunApp([&] {
    Window w;
    // A pairing request: one system dialog, however many arrive.
    w.Send(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_PAIRING, {3, 'a', 'b', 'c'});
    EXPECT_TRUE(w.mIsDisplayDlg);
    const INT32 first = w.mSysDlgID;
    w.Send(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_PAIRING, {3, 'x', 'y', 'z'});
    EXPECT_EQ(w.mSysDlgID, first);
    // The screen goes to the modem side: the prompt goes.
    w.Send(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, {0, 16});
    EXPECT_FALSE(w.mIsDisplayDlg);
    // A confirmation with no text asks the default question; the lock key answers no.
    testsupport::TheModemLink().Clear();
    w.Send(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_CONFIRM, {10, 0});
    EXPECT_GT(w.mBtConfirmDlgID, 0);
    w.Send(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, {0, 17});
    EXPECT_EQ(w.mBtConfirmDlgID, 0);
    const auto& sent = testsupport::TheModemLink().Sent();
    // The Bluetooth manager's answer: confirm (6), refused (0).
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), (modem::Message{32, 6, {0}}));
    // Short messages are dropped: a length beyond the message opens nothing.
    gDialogManager->DeleteAllAppDialog();
    w.Send(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_CONFIRM, {10, 5, 'a', 0});
    EXPECT_EQ(w.mBtConfirmDlgID, 0);
    w.Send(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_PAIRING, {20, 'a'});
    EXPECT_FALSE(w.mIsDisplayDlg);
    w.Send(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_INFORM_MSG, {4, 'a', 0});
    EXPECT_EQ(gAppDlgOpencnt, 0);
  });
}

TEST_F(SettingsAppTest, ADeleteNoticeRefreshesTheMemoryPagesAndARenameDoesNot) {
  struct Case {
    UINT8 sub;
    bool refreshed;
  };
  const Case cases[] = {{APP_FILE_DELETE_INFO, true},  {APP_FILE_RENAME_INFO, false}, {APP_FILE_COPY_INFO, true},
                        {APP_FILE_MOVE_INFO, true},    {APP_FOLDER_CREATE_INFO, true}, {APP_FOLDER_DELETE_INFO, true},
                        {APP_CHANGE_LOCK_INFO, false}};
  RunApp([&] {
    Window w;
    CSettingsPage* page = w.mSettingPage;
    ASSERT_NE(page, nullptr);
    page->TabChanged(5, true);
    page->mSettingListBoxVector[5]->SetFocus(3);
    page->ListBoxKeyClicked(EListBoxItemSelected, 3, -1, nullptr, nullptr, 0, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.sub);
      const CSettingsMemoryStatus* before = page->mSettingsMemoryStatus;
      ASSERT_NE(before, nullptr);
      // A marker the rebuilt page does not carry.
      page->mSettingsMemoryStatus->mCurrentIndex = 77;
      w.Send(APP_DEFINED_EVENT, c.sub, {});
      EXPECT_EQ(page->mSettingsMemoryStatus->mCurrentIndex != 77, c.refreshed);
    }
    // A hidden status page is not refreshed.
    rsEvent down = KeyEvent(tkeyClick, EKEYDOWN);
    page->GrafixWndProc(page->GetWindowHandle(), &down, 0);
    EXPECT_TRUE(page->mSettingsMemoryStatus->IsHidden());
    page->mSettingsMemoryStatus->mCurrentIndex = 77;
    w.Send(APP_DEFINED_EVENT, APP_FILE_DELETE_INFO, {});
    EXPECT_EQ(page->mSettingsMemoryStatus->mCurrentIndex, 77u);
  });
}

// Mutated Bluetooth payloads of every length up to 256 bytes into the running window: none may
// crash, hang or read beyond the message.
TEST_F(SettingsAppTest, MutatedBluetoothPayloadsAreHandledOrDropped) {
  RunApp([&] {
    Window w;
    std::mt19937 random(static_cast<uint32_t>(testsupport::FuzzSeed(79)));
    const UINT8 subs[] = {IPC_SUB_CMD_REQ_PAIRING, IPC_SUB_CMD_REQ_CONFIRM, IPC_SUB_CMD_INFORM_MSG};
    gDebugMask = DEFAULT_DEBUG_MASK;
    const int rounds = testsupport::FuzzRounds(10000, 2000);
    for (int i = 0; i < rounds; ++i) {
      std::vector<UINT8> payload(random() % 257);
      for (UINT8& b : payload) b = static_cast<UINT8>(random());
      if (!payload.empty() && random() % 2 == 0) payload[0] = static_cast<UINT8>(random() % 40);
      if (payload.size() > 1 && random() % 2 == 0) payload[1] = static_cast<UINT8>(random() % 130);
      // Exactly the size the payload's lengths ask for, one byte short, or one byte over.
      w.Send(IPC_CMD_BLUETOOTH, subs[random() % 3], payload);
      if (i % 64 == 0) {
        gDialogManager->DeleteAllAppDialog();
        w.RequestWaitingSysDlgDelete(-1);
        w.mBtConfirmDlgID = 0;
      }
    }
    gDialogManager->DeleteAllAppDialog();
    w.RequestWaitingSysDlgDelete(-1);
  });
}

// The application as the manager starts and ends it: its own task "SettingUI", its queue, its
// running bit until 50 ticks after the task has gone.
TEST_F(SettingsAppTest, TheApplicationRunsInItsTaskUntilTheManagerEndsIt) {
  RunApp([&] {
    theTaskFactory = new CTaskFactory();
    CSettingsWnd::AppInit_Settings(TRUE);
    NU_Sleep(100);
    CSettingsWnd* running = CSettingsWnd::Instance();
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(running->mIsAppStartComplete);
    ASSERT_NE(running->mSettingPage, nullptr);
    EXPECT_FALSE(running->mSettingPage->IsHidden());
    UNSIGNED bits = 0;
    EXPECT_EQ(NU_Retrieve_Events(&evGrafixDefaultEvent, EV_SETTINGS_LAUNCH, NU_OR, &bits, NU_NO_SUSPEND), NU_SUCCESS);
    // A second start while it runs starts nothing.
    CSettingsWnd::AppInit_Settings(TRUE);
    NU_Sleep(100);
    EXPECT_EQ(CSettingsWnd::Instance(), running);
    // The manager's end (a switch: no word to the main menu).
    gSettingEndStatus = 2;
    CSettingsWnd::AppInit_Settings(FALSE);
    NU_Sleep(20);
    EXPECT_EQ(CSettingsWnd::Instance(), nullptr);
    EXPECT_EQ(NU_Retrieve_Events(&evGrafixDefaultEvent, EV_SETTINGS_LAUNCH, NU_OR, &bits, NU_NO_SUSPEND), NU_SUCCESS);
    NU_Sleep(100);
    EXPECT_EQ(NU_Retrieve_Events(&evGrafixDefaultEvent, EV_SETTINGS_LAUNCH, NU_OR, &bits, NU_NO_SUSPEND),
              NU_NOT_PRESENT);
  });
}

TEST_F(SettingsAppTest, ASecondStartWhileTheRunningBitHoldsStartsNothing) {
  RunApp([&] {
    NU_Set_Events(&evGrafixDefaultEvent, EV_SETTINGS_LAUNCH, NU_OR);
    // Without the task factory a start would stop the test: none is attempted.
    CTaskFactory* factory = theTaskFactory;
    theTaskFactory = nullptr;
    CSettingsWnd::AppInit_Settings(TRUE);
    theTaskFactory = factory;
    EXPECT_EQ(CSettingsWnd::Instance(), nullptr);
    // Closing with nothing running does nothing either.
    CSettingsWnd::AppInit_Settings(FALSE);
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_SETTINGS_LAUNCH, NU_AND);
  });
}

}  // namespace
