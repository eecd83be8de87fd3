// The documents application's window on the real tables and window system: its start refused
// while the running bit holds, the main menu told only of the application's own end, the page
// and zoom keys over a shown PDF, the option menu's rows, sending and its size limit, the lock
// and Bluetooth visibility commands (row, read-only attribute, message to the modem side), the
// memory-card question and its answers, the modem side's requests, hostile modem-side payloads
// into the running window, the screen capture's free-space limit on a drive filled by mtools, and
// the end of every application with another application's closing bit left set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "UIFramework/inc/task.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "Apps/Common/inc/LibraryListWndEbook.h"
#include "Apps/Common/inc/LibraryWndEbook.h"
#include "Apps/EBook/inc/EbookWnd.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "base/ipc_categories.h"
#include "MsgRouter/src/FileMgr/ipc_file_pass.h"
#include "base/base/superpage.h"
#include "base/base/platform.h"
#include "base/Settings/setting_manager.h"
#include "base/key.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "platform/dockit/kit_testing.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcd.h"
#include "drivers/power/power_manager.h"
#include "support/modem_link.h"
#include "tests/support/pcm_requests.h"
#include "tests/support/mutate.h"
#include "drivers/audio/audio_manager.h"
#include "VOZarod/src/movf.h"
#include "base/key_events.h"
#include "Apps/AppMgr/inc/app_modem_events.h"
#include <tuple>
#include "tests/Apps/Common/Settings/settings_board.h"

namespace {

using settings_test::SettingsBoard;
using tablestest::Q;

class EbookAppTest : public SettingsBoard {
 protected:
  void RunApp(const std::function<void()>& body) {
    RunPage([&] {
      // The viewer holds its clock in the power manager while a document is open.
      ThePlatform.Create();
      testsupport::TheModemLink().Start();
      InitPowerMode();
      // Closing a document ends the imaging programs under the DSP's locks.
      dsplock_init();
      // So does it keep the panel lit, as an exception the LCD control task registers.
      delete CBacklightManager::_instance;
      CBacklightManager::_instance = nullptr;
      CBacklightManager::getInstance()->registerException("UI_Documents", false);
      TheKey.Create();
      std::memset(&CLCD::SemaCLCD, 0, sizeof CLCD::SemaCLCD);
      CLCD::CreateSemaCLCD();
      gDialogManager = new CDialogManager();
      body();
      delete gDialogManager;
      gDialogManager = nullptr;
    });
    // The next machine starts its own manager.
    delete CPowerManager::_instance;
    CPowerManager::_instance = nullptr;
    delete CBacklightManager::_instance;
    CBacklightManager::_instance = nullptr;
  }
  std::string Mattrib(const std::string& path) {
    return qnv5test::run("MTOOLS_SKIP_CHECK=1 mattrib -i '" + card_path_ + "' '::" + path + "'");
  }
};

// The window as the task opens it, without the task's loop: commands go straight in.
class Window : public CEbookWnd {
 public:
  Window() {
    static NU_QUEUE queue;
    std::memset(&queue, 0, sizeof queue);
    CreateCommandProc(&queue, "QEbook");
    OpenPicsel();
    mIsAppStartComplete = TRUE;
  }
  void Send(UNSIGNED main, UNSIGNED sub, std::vector<UINT8> data) {
    CommandProc(main, sub, data.empty() ? nullptr : data.data(), static_cast<UINT>(data.size()));
  }
};

// A document on /c/ with its row in the documents table.
void AddDocument(const std::u16string& folder, const std::u16string& name) {
  const std::u16string path = folder + name;
  const t_int32 fd = qnv5_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(qnv5_write(fd, "%PDF-1.4\n", 9), 9);
  ASSERT_EQ(qnv5_close(fd), 0);
  FileViewer_t row{};
  tablestest::Put(row.FileName, name);
  tablestest::Put(row.Location, folder);
  row.FileSize = 9;
  row.FileType = 4;
  FileViewerDB db;
  ASSERT_EQ(db.AddFile(&row), 0);
}

std::vector<UINT8> Wide(const std::u16string& text) {
  std::vector<UINT8> out;
  for (char16_t c : text) {
    out.push_back(static_cast<UINT8>(c));
    out.push_back(static_cast<UINT8>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

TEST_F(EbookAppTest, AStartWhileTheRunningBitHoldsStartsNothingAndOnlyOwnEndsTellTheMenu) {
  RunApp([&] {
    NU_Set_Events(&evGrafixDefaultEvent, EV_EBOOK_LAUNCH, NU_OR);
    // Without the task factory a start would stop the test: none is attempted.
    CTaskFactory* factory = theTaskFactory;
    theTaskFactory = nullptr;
    CEbookWnd::AppInit_Ebook(TRUE);
    theTaskFactory = factory;
    EXPECT_EQ(eBook, nullptr);
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_EBOOK_LAUNCH, NU_AND);

    // The main menu window without its task.
    auto* menu = new CTatMainMenuWnd;
    static NU_QUEUE queue;
    menu->CreateCommandProc(&queue, "QMainMenu");
    gMainMenuWnd = menu;
    CAppInterface::SetAppMsgQueue(static_cast<UINT8>(EMainMenu), menu->GetAppQueue());
    const struct {
      UINT8 status;
      bool told;
    } kCases[] = {{EEndNormal, true}, {EEndExceptional, false}, {EEndNormal, true}};
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.status);
      {
        Window w;
        eBook = &w;
        gEbookEndStatus = c.status;
        CEbookWnd::AppInit_Ebook(FALSE);
        // Every end request starts the next one from a normal end.
        EXPECT_EQ(gEbookEndStatus, EEndNormal);
        eBook = nullptr;
      }
      // The opening may have stopped the menu's scene first: only the end's own word counts.
      bool told = false;
      UNSIGNED words[kCommandMessageWords] = {};
      UNSIGNED size = 0;
      while (NU_Receive_From_Queue(&queue, words, kCommandMessageWords, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
        if (words[1] != ECMD_APPTO_MAINMENU) continue;
        told = true;
        EXPECT_EQ(words[0], ECMD_MAIN_MAINMENU_UIEVNET);
        EXPECT_EQ(words[2] & 0xFF, static_cast<UNSIGNED>(EAppEbookViewer));
      }
      EXPECT_EQ(told, c.told);
    }
    CAppInterface::SetAppMsgQueue(static_cast<UINT8>(EMainMenu), nullptr);
    gMainMenuWnd = nullptr;
  });
}

TEST_F(EbookAppTest, LockAndVisibilityToggleTheRowTheAttributeAndTellTheModemSide) {
  RunApp([&] {
    AddDocument(u"/c/", u"doc.pdf");
    Window w;
    auto& link = testsupport::TheModemLink();
    const struct {
      UINT8 target;
      bool lock;
      const char* row;  // Locked|BTVisible after the toggle
      INT8 cpLocked;
      BOOL cpVisible;
    } kCases[] = {
        {TargetToDirectPlay, true, "1|0", 0, FALSE},
        {TargetToDirectPlay, false, "1|1", 0, FALSE},
        {TargetToDirectPlay, true, "0|1", 0, FALSE},
        {TargetToDirectPlay, true, "1|1", 0, FALSE},
        // A modem-side document's state is its own: the row stays.
        {TargetToRemotePlayInCpMemory, true, "1|1", 1, FALSE},
        {TargetToRemotePlayInCpMemory, false, "1|1", 1, TRUE},
    };
    w.mCPFileInfo.FilePath = u"/c/Their docs/doc.pdf";
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::to_string(c.target) + (c.lock ? " lock" : " visibility"));
      w.mFileOpenTarget = c.target;
      w.mFilePath = u"/c/doc.pdf";
      link.Clear();
      const bool wasOn = c.target == TargetToDirectPlay ? (c.lock ? Q("SELECT Locked FROM FileViewerFiles") == "1\n"
                                                                  : Q("SELECT BTVisible FROM FileViewerFiles") == "1\n")
                                                        : (c.lock ? w.mCPFileInfo.Locked != 0 : w.mCPFileInfo.BTVisibility);
      if (c.lock) {
        w.DoLockToggle();
      } else {
        w.DoBTVisibilityToggle();
      }
      EXPECT_TRUE(w.mIsDisplayDlg);
      w.HandleDialogWndEvent(EDlgWndAutoClose, 0, 0);
      gDialogManager->DeleteAllAppDialog();
      EXPECT_EQ(Q("SELECT Locked, BTVisible FROM FileViewerFiles"), std::string(c.row) + "\n");
      EXPECT_EQ(w.mCPFileInfo.Locked, c.cpLocked);
      EXPECT_EQ(w.mCPFileInfo.BTVisibility, c.cpVisible);
      // {type 3, the path, the new state}.
      const std::u16string path = c.target == TargetToDirectPlay ? w.mFilePath : w.mCPFileInfo.FilePath;
      std::vector<UINT8> payload{3};
      const std::vector<UINT8> wide = Wide(path);
      payload.insert(payload.end(), wide.begin(), wide.end());
      payload.push_back(wasOn ? 0 : 1);
      const auto& sent = link.Sent();
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].main, 4u);
      EXPECT_EQ(sent[0].sub, c.lock ? IPC_SEND_SUB_CMD_CHAGNE_PROTECTION_CP_FILE : IPC_SEND_SUB_CMD_CHANGE_BT_CP_FILE);
      EXPECT_EQ(std::vector<UINT8>(sent[0].payload.begin(), sent[0].payload.begin() + std::min(sent[0].payload.size(), payload.size())),
                payload);
    }
  });
  // The lock set, cleared and set again: the file is read-only on the drive.
  EXPECT_NE(Mattrib("/doc.pdf").find("R"), std::string::npos) << Mattrib("/doc.pdf");
}

TEST_F(EbookAppTest, AMemoryCardDocumentsVisibilityAsksFirstAndOnlyAYesChangesIt) {
  RunApp([&] {
    Window w;
    auto& link = testsupport::TheModemLink();
    w.mFilePath = u"/b/Other files/x.pdf";
    const struct {
      INT16 answer;
      const char* stored;
      bool told;
    } kCases[] = {{EIDNO, "0", false}, {EIDYES, "1", true}, {EIDNO, "1", false}, {EIDYES, "0", true}};
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.answer);
      link.Clear();
      const bool was = Q("SELECT BTVisibleForMMC FROM GSetting") == "1\n";
      w.DoBTVisibilityToggle();
      EXPECT_EQ(w.mBTEnableConfirmDlgOpened, was ? FALSE : TRUE);
      EXPECT_EQ(w.mBTDisableConfirmDlgOpened, was ? TRUE : FALSE);
      // Nothing changes until the answer.
      EXPECT_EQ(Q("SELECT BTVisibleForMMC FROM GSetting"), was ? "1\n" : "0\n");
      EXPECT_TRUE(link.Sent().empty());
      w.HandleDialogWndEvent(EDlgWndClose, c.answer, 0);
      gDialogManager->DeleteAllAppDialog();
      EXPECT_FALSE(w.mBTEnableConfirmDlgOpened || w.mBTDisableConfirmDlgOpened);
      EXPECT_EQ(Q("SELECT BTVisibleForMMC FROM GSetting"), std::string(c.stored) + "\n");
      EXPECT_EQ(w.mIsDisplayDlg, c.told ? TRUE : FALSE);
      const auto& sent = link.Sent();
      ASSERT_EQ(sent.size(), c.told ? 1u : 0u);
      if (c.told) {
        std::vector<UINT8> payload{3};
        const std::vector<UINT8> wide = Wide(u"/b/");
        payload.insert(payload.end(), wide.begin(), wide.end());
        payload.push_back(was ? 0 : 1);
        EXPECT_EQ(sent[0].sub, IPC_SEND_SUB_CMD_CHANGE_BT_CP_FILE);
        EXPECT_EQ(std::vector<UINT8>(sent[0].payload.begin(), sent[0].payload.begin() + payload.size()), payload);
      }
      w.HandleDialogWndEvent(EDlgWndAutoClose, 0, 0);
    }
  });
}

TEST_F(EbookAppTest, ModemSideRequestsSetTheOriginAndChangeTheCopysState) {
  RunApp([&] {
    Window w;
    // Where the manager found a played file decides how the application ends.
    const struct {
      INT32 managerTarget;
      UINT8 target;
    } kPlays[] = {{3, TargetToEmailTemp}, {2, TargetToMMSTemp}, {1, TargetToRemotePlayInMemoryCard},
                  {0, TargetToRemotePlayInApMemory}, {7, TargetToRemotePlayInApMemory}};
    std::vector<UINT8> play{0, 3, 0};
    for (UINT8 b : Wide(u"/c/none.pdf")) play.push_back(b);
    play.push_back(0);
    for (const auto& c : kPlays) {
      CAppInterface::SetTargetToPlayFile(c.managerTarget);
      w.mFileOpenTarget = TargetToDirectPlay;
      w.Send(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, play);
      EXPECT_EQ(w.mFileOpenTarget, c.target) << c.managerTarget;
      gDialogManager->DeleteAllAppDialog();
    }
    CAppInterface::SetTargetToPlayFile(0);

    // The modem side's changes to its shown file: lock, visibility, and its removal, which takes
    // the local copy and its row with it.
    AddDocument(u"/c/", u"copy.pdf");
    w.mFileOpenTarget = TargetToRemotePlayInCpMemory;
    w.mFilePath = u"/c/copy.pdf";
    w.mCPFileInfo.FilePath = u"/c/Their docs/copy.pdf";
    const struct {
      UINT8 code;
      INT8 locked;
      BOOL visible;
    } kChanges[] = {{1, 1, FALSE}, {17, 1, TRUE}, {0, 0, TRUE}, {16, 0, FALSE}};
    for (const auto& c : kChanges) {
      std::vector<UINT8> change{3, c.code};
      for (UINT8 b : Wide(w.mCPFileInfo.FilePath)) change.push_back(b);
      w.Send(IPC_CMD_FILE, IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE, change);
      EXPECT_EQ(w.mCPFileInfo.Locked, c.locked) << int(c.code);
      EXPECT_EQ(w.mCPFileInfo.BTVisibility, c.visible) << int(c.code);
    }
    // Another file's change, or one while no copy is shown, changes nothing.
    std::vector<UINT8> other{3, 1};
    for (UINT8 b : Wide(u"/c/Their docs/other.pdf")) other.push_back(b);
    w.Send(IPC_CMD_FILE, IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE, other);
    EXPECT_EQ(w.mCPFileInfo.Locked, 0);
    std::vector<UINT8> removed{3, 32};
    for (UINT8 b : Wide(w.mCPFileInfo.FilePath)) removed.push_back(b);
    w.mFileOpenTarget = TargetToRemotePlayInApMemory;
    w.Send(IPC_CMD_FILE, IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE, removed);
    t_stat st{};
    EXPECT_EQ(qnv5_stat(u"/c/copy.pdf", &st), 0);
    w.mFileOpenTarget = TargetToRemotePlayInCpMemory;
    w.Send(IPC_CMD_FILE, IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE, removed);
    EXPECT_NE(qnv5_stat(u"/c/copy.pdf", &st), 0);
    EXPECT_EQ(Q("SELECT COUNT(*) FROM FileViewerFiles"), "0\n");
    EXPECT_TRUE(w.mShowWelcome);

    // The screen passes to the modem side while a message's temporary document is shown: the
    // application ends as the user's own end.
    w.mFileOpenTarget = TargetToMMSTemp;
    w.Send(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, {0, 16});
    EXPECT_EQ(w.mEndStatus, EEndNormal);
    UNSIGNED bits = 0;
    EXPECT_EQ(NU_Retrieve_Events(&evGrafixDefaultEvent, 0x20000, NU_OR, &bits, NU_NO_SUSPEND), NU_SUCCESS);
    NU_Set_Events(&evGrafixDefaultEvent, ~UNSIGNED{0x20000}, NU_AND);
  });
}

// A three-page PDF on /c/, for the kit to show; its pages are twice the screen's width, so that
// the kit's own zoom limit lies beyond the viewer's fourteen levels.
void AddPdf(const std::u16string& path) {
  const std::string pdf =
      "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n2 0 obj <</Type/Pages/Kids[3 0 R 4 0 R 5 0 R]"
      "/Count 3>> endobj\n3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 640 480]/Contents 6 0 R>> endobj\n"
      "4 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 640 480]/Contents 6 0 R>> endobj\n5 0 obj <</Type/Page"
      "/Parent 2 0 R/MediaBox[0 0 640 480]/Contents 6 0 R>> endobj\n6 0 obj <</Length 25>> stream\n"
      "1 0 0 rg 0 0 640 480 re f\nendstream endobj\ntrailer <</Size 7/Root 1 0 R>>\n%%EOF\n";
  const t_int32 fd = qnv5_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(qnv5_write(fd, pdf.data(), pdf.size()), static_cast<t_int32>(pdf.size()));
  ASSERT_EQ(qnv5_close(fd), 0);
}

// The option menu's rows: each row's command, or its sub-items' commands in brackets.
std::string MenuRows(CListBox* list) {
  std::string out;
  for (UINT32 i = 0; list != nullptr && i < list->GetListBoxItemCount(); ++i) {
    const CListBoxItem* row = list->GetListBoxItem(i);
    if (!out.empty()) out += " ";
    if ((row->mListBoxItemType & ESubListBox) == 0) {
      out += std::to_string(row->mListBoxItemCmd);
      continue;
    }
    CListBox* sub = row->mListBoxSubItem.mSubListBox;
    out += "[";
    for (UINT32 k = 0; sub != nullptr && k < sub->GetListBoxItemCount(); ++k) {
      out += (k == 0 ? "" : ",") + std::to_string(sub->GetListBoxItem(k)->mListBoxItemCmd);
    }
    out += "]";
  }
  return out;
}

TEST_F(EbookAppTest, TheOptionMenuFollowsTheOriginTheZoomAndReflow) {
  RunApp([&] {
    AddPdf(u"/c/rgb.pdf");
    // The kit runs its slices in the timer task under the UI lock: the window is used and
    // ended under it too, as the application's task does.
    MGrafixProc::ObtainUILock();
    auto* window = new Window;
    Window& w = *window;
    // Without a document the menu has no list.
    w.PopOptionWnd();
    EXPECT_EQ(w.mOptionListBox, nullptr);
    std::vector<UINT8> play{0, 3, 0};
    for (UINT8 b : Wide(u"/c/rgb.pdf")) play.push_back(b);
    play.push_back(0);
    w.Send(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, play);
    const bool shown = PicselAgent != nullptr && PicselAgent->IsPicselActive();
    EXPECT_TRUE(shown);
    const struct {
      UINT8 target;
      UINT8 zoom;
      BOOL reflow;
      INT8 cpLocked;
      const char* rows;
    } kCases[] = {
        {TargetToDirectPlay, 0, FALSE, 0, "[62] [64,65] 67 [68,69,70,71] 73 [48,49,50] 57 76 61 78"},
        {TargetToDirectPlay, 14, FALSE, 0, "[63] [64,65] 67 [68,69,70,71] 73 [48,49,50] 57 76 61 78"},
        {TargetToDirectPlay, 7, FALSE, 0, "[62,63] [64,65] 67 [68,69,70,71] 73 [48,49,50] 57 76 61 78"},
        // Reflow in force: no "Fit to", and the rows after it move up.
        {TargetToDirectPlay, 0, TRUE, 0, "[62] 67 [68,69,70,71] 73 [48,49,50] 57 76 61 78"},
        {TargetToMMSTemp, 0, FALSE, 0, "[62] [64,65] 67 [68,69,70,71]"},
        {TargetToEmailTemp, 3, FALSE, 0, "[62,63] [64,65] 67 [68,69,70,71]"},
        {TargetToRemotePlayInApMemory, 0, FALSE, 0, "[62] [64,65] 67 [68,69,70,71] 73 [48,49,50] 57 76 61"},
        {TargetToRemotePlayInCpMemory, 0, FALSE, 1, "[62] [64,65] 67 [68,69,70,71] 73 [48,49,50] 57 76 61"},
    };
    for (const auto& c : kCases) {
      if (!shown) break;
      SCOPED_TRACE(std::to_string(c.target) + " zoom " + std::to_string(c.zoom));
      w.mFileOpenTarget = c.target;
      w.mZoomLevel = c.zoom;
      w.mFileTypeforReflow = c.reflow;
      w.mCPFileInfo.Locked = c.cpLocked;
      w.PopOptionWnd();
      EXPECT_EQ(MenuRows(w.mOptionListBox), c.rows);
      // The lock row reads "Unlock" for a locked modem-side document.
      if (c.target == TargetToRemotePlayInCpMemory) {
        CListBox* list = w.mOptionListBox;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(list->GetItemText(list->GetListBoxItemCount() - 2))),
                  u"Unlock");
      }
    }
    w.mFileOpenTarget = TargetToDirectPlay;
    w.mFileTypeforReflow = FALSE;
    delete window;
    MGrafixProc::ReleaseUILock();
  });
}

// Messages carry documents below 300 KiB; Bluetooth carries any. The request is {main 4, sub
// 8, way, size, type 3, the path}: 49 bytes for a path of 18 characters.
TEST_F(EbookAppTest, MessagesCarryDocumentsBelow300KiBAndBluetoothAnySize) {
  RunApp([&] {
    for (const auto& [name, bytes] : {std::pair{u"/c/Docs/letter.pdf", 307199u}, std::pair{u"/c/Docs/larger.pdf", 307200u}}) {
      if (qnv5_stat(u"/c/Docs", nullptr) != 0) qnv5_mkdir(u"/c/Docs", 0);
      const t_int32 fd = qnv5_open(name, O_WRONLY | O_CREAT | O_TRUNC);
      ASSERT_GE(fd, 0);
      const std::vector<char> zeros(bytes, 0);
      ASSERT_EQ(qnv5_write(fd, zeros.data(), bytes), static_cast<t_int32>(bytes));
      ASSERT_EQ(qnv5_close(fd), 0);
    }
    Window w;
    auto& link = testsupport::TheModemLink();
    const struct {
      const char16_t* path;
      INT32 command;
      UINT8 way;
      bool sent;
    } kCases[] = {
        {u"/c/Docs/letter.pdf", 48, 5, true}, {u"/c/Docs/letter.pdf", 49, 6, true}, {u"/c/Docs/letter.pdf", 50, 7, true},
        {u"/c/Docs/larger.pdf", 48, 5, false}, {u"/c/Docs/larger.pdf", 49, 6, false}, {u"/c/Docs/larger.pdf", 50, 7, true},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.command);
      link.Clear();
      w.mFilePath = c.path;
      w.HandleOptionWndEvent(EOptionItemSelected, 0, 0, nullptr, nullptr, c.command);
      gDialogManager->DeleteAllAppDialog();
      const auto& sent = link.Sent();
      ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
      if (!c.sent) continue;
      EXPECT_EQ(sent[0].main, 4u);
      EXPECT_EQ(sent[0].sub, 8u);
      // The whole request less its 5-byte head.
      ASSERT_EQ(sent[0].payload.size(), 49u - 5u);
      const UINT32 size = c.path == std::u16string(u"/c/Docs/letter.pdf") ? 307199u : 307200u;
      std::vector<UINT8> expected{c.way, UINT8(size), UINT8(size >> 8), UINT8(size >> 16), UINT8(size >> 24), 3};
      for (UINT8 b : Wide(c.path)) expected.push_back(b);
      EXPECT_EQ(sent[0].payload, expected);
    }
  });
}

// The viewer's keys as the application's task takes them from its queue, each followed by the
// kit's slices that draw the page and report it.
void Key(Window& w, INT16 button) {
  rsEvent event = window_test::KeyEvent(tkeyClick, button);
  w.CommandProc(ECMD_MAIN_EBOOK_UIEVENT, ECMD_EBOOK_KEY_OPERATION, &event, sizeof event);
  NU_Sleep(300);
}

TEST_F(EbookAppTest, PagesTurnAndWrapZoomStopsAtItsLimitsWithTheInactiveSoundAndTheViewTurns) {
  RunApp([&] {
    testsupport::PcmRequests::Start();
    // Every sound may play: unlocked, no call, alarm or headset.
    gProfileSet = 0;
    gLockStatus = 1;
    gCallStatus = 0;
    gAlarmstatus = 0;
    TheAudioManager.m_nMidiVolume = 5;
    AddPdf(u"/c/rgb.pdf");
    auto* window = new Window;
    Window& w = *window;
    std::vector<UINT8> play{0, 3, 0};
    for (UINT8 b : Wide(u"/c/rgb.pdf")) play.push_back(b);
    play.push_back(0);
    w.Send(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, play);
    for (int i = 0; i < 50 && w.mPages != 3; ++i) NU_Sleep(100);
    ASSERT_EQ(w.mPages, 3u);
    ASSERT_EQ(w.mPage, 1u);
    // Left and right turn pages in the normal view, wrapping at both ends.
    const struct {
      INT16 key;
      UINT32 page;
    } kTurns[] = {{EKEYRIGHT, 2}, {EKEYRIGHT, 3}, {EKEYRIGHT, 1}, {EKEYLEFT, 3}, {EKEYLEFT, 2}, {EKEYLEFT, 1}};
    for (const auto& t : kTurns) {
      Key(w, t.key);
      EXPECT_EQ(w.mPage, t.page) << (t.key == EKEYRIGHT ? "right" : "left");
    }
    // The centre key enters zoom mode, where left zooms in and right out, one level a key, 0 to
    // 14; a key beyond a limit changes nothing and plays the inactive sound.
    Key(w, EKEYCENTER);
    ASSERT_TRUE(PicselAgent->GetZoomMode());
    for (const auto& [key, sound, step] : {std::tuple{EKEYLEFT, BIN_SOUND_CAMERA_0_5S_ZOOM_IN, 1},
                                            std::tuple{EKEYRIGHT, BIN_SOUND_CAMERA_0_5S_ZOOM_OUT, -1}}) {
      for (int i = 0; i < 15; ++i) {
        const UINT8 before = w.mZoomLevel;
        testsupport::PcmRequests::Clear();
        Key(w, key);
        const bool limit = (step > 0 && before == MAXZOOMLEVEL) || (step < 0 && before == MINZOOMLEVEL);
        EXPECT_EQ(w.mZoomLevel, limit ? before : before + step) << i;
        ASSERT_FALSE(testsupport::PcmRequests::Played().empty()) << i;
        EXPECT_EQ(testsupport::PcmRequests::Played().back(), limit ? BIN_SOUND_COMMON_INACTIVE : sound) << i;
      }
      EXPECT_EQ(w.mZoomLevel, step > 0 ? MAXZOOMLEVEL : MINZOOMLEVEL);
    }
    // The page stays while zooming; the centre key leaves zoom mode, and the pages turn again.
    EXPECT_EQ(w.mPage, 1u);
    Key(w, EKEYCENTER);
    EXPECT_FALSE(PicselAgent->GetZoomMode());
    Key(w, EKEYLEFT);
    EXPECT_EQ(w.mPage, 3u);
    // Quarter turns: four clockwise come back to 0, one anticlockwise from 0 is 270.
    const PicselAgentRotation kClockwise[] = {EPicselRotation90, EPicselRotation180, EPicselRotation270,
                                              EPicselRotation0};
    for (const PicselAgentRotation angle : kClockwise) {
      EXPECT_NE(PicselAgent->SetPicselRotation(EPicselRotationClockwise), 0);
      EXPECT_EQ(PicselAgent->GetRotation(), angle);
    }
    EXPECT_NE(PicselAgent->SetPicselRotation(EPicselRotationAntiClockwise), 0);
    EXPECT_EQ(PicselAgent->GetRotation(), EPicselRotation270);
    MGrafixProc::ObtainUILock();
    delete window;
    MGrafixProc::ReleaseUILock();
  });
}

// A row in the documents table for a file already on the drive.
void AddRow(const std::u16string& folder, const std::u16string& name) {
  FileViewer_t row{};
  tablestest::Put(row.FileName, name);
  tablestest::Put(row.Location, folder);
  row.FileType = 4;
  FileViewerDB db;
  ASSERT_EQ(db.AddFile(&row), 0);
}

// The library's rows: text, second line and document type of each, in the list's order.
std::string LibraryRows(CLibraryWndEbook& aLib) {
  std::string out;
  CListBox* list = aLib.CurrentListBox();
  for (UINT32 i = 0; list != nullptr && i < list->GetListBoxItemCount(); ++i) {
    const CListBoxItem* row = list->GetListBoxItem(i);
    auto narrow = [](const UNICHAR* t) {
      std::string n;
      for (; t != nullptr && *t != 0; ++t) n += static_cast<char>(*t);
      return n;
    };
    out += narrow(row->mListBoxItemText) + " " + narrow(row->mListBoxSubItem.mSubItemText) + " " +
           std::to_string(row->mListBoxItemCmd) + ((row->mListBoxItemType & EListLockImage) != 0 ? " L" : "") +
           ((row->mListBoxItemType & EListBTVisibility) != 0 ? " B" : "") + "\n";
  }
  return out;
}

// The option menu's rows over the focused row, sub-rows in brackets.
std::string OptionRows(CLibraryWndEbook& aLib) {
  aLib.DoOpenOptionWnd();
  std::string out;
  CListBox* list = aLib.mListBox;
  for (UINT32 i = 0; list != nullptr && i < list->GetListBoxItemCount(); ++i) {
    const CListBoxItem* row = list->GetListBoxItem(i);
    out += std::to_string(row->mListBoxItemCmd) + (i + 1 < list->GetListBoxItemCount() ? "," : "");
  }
  aLib.mOptionWnd->HideWindow();
  return out;
}

void Focus(CLibraryWndEbook& aLib, UINT32 aRow) { aLib.CurrentListBox()->SetFocus(aRow); }

void Choose(CLibraryWndEbook& aLib, INT32 aCmd) {
  aLib.DoHandleOptionWndEvent(EOptionItemSelected, 0, 0, nullptr, nullptr, aCmd);
}

void AddSizedDocument(const std::u16string& folder, const std::u16string& name, size_t bytes, UINT8 type) {
  const std::u16string path = folder + name;
  const t_int32 fd = qnv5_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(fd, 0);
  const std::string body(bytes, 'x');
  ASSERT_EQ(qnv5_write(fd, body.data(), body.size()), static_cast<t_int32>(body.size()));
  ASSERT_EQ(qnv5_close(fd), 0);
  FileViewer_t row{};
  tablestest::Put(row.FileName, name);
  tablestest::Put(row.Location, folder);
  row.FileSize = static_cast<UINT32>(bytes);
  row.FileType = type;
  FileViewerDB db;
  ASSERT_EQ(db.AddFile(&row), 0);
}

TEST_F(EbookAppTest, TheLibraryListsOpensLocksAndDeletesDocuments) {
  RunApp([&] {
    MGrafixProc::ObtainUILock();
    auto* window = new Window;
    Window& w = *window;
    // An empty table: one "Empty" row, a menu without rows, and choosing it does nothing.
    w.OpenLibrary();
    ASSERT_TRUE(w.LibraryShown());
    CLibraryWndEbook& lib = *w.LibraryWnd();
    EXPECT_EQ(LibraryRows(lib), "Empty  -1\n");
    EXPECT_EQ(OptionRows(lib), "");
    lib.DoListBoxKeyClicked(EListBoxItemSelected, 0, -1, nullptr, nullptr, -1, 0);
    EXPECT_TRUE(w.LibraryShown());
    // The down key closes it.
    rsEvent down = window_test::KeyEvent(tkeyClick, EKEYDOWN);
    w.GrafixWndProc(nullptr, &down, 0);
    EXPECT_FALSE(w.LibraryShown());

    // Sizes in KB rounded up, documents of no known type left out, names in order.
    AddPdf(u"/c/a.pdf");
    AddSizedDocument(u"/c/", u"b.txt", 1025, 1);
    AddSizedDocument(u"/c/", u"c.html", 1024, 6);
    AddSizedDocument(u"/c/", u"d.bin", 10, 0);
    AddRow(u"/c/", u"a.pdf");
    w.OpenLibrary();
    ASSERT_TRUE(w.LibraryShown());
    EXPECT_EQ(LibraryRows(lib), "a.pdf [0KB] 4\nb.txt [2KB] 1\nc.html [1KB] 6\n");
    // "View", then send, delete, visibility, lock and details over a document.
    Focus(lib, 1);
    EXPECT_EQ(OptionRows(lib), "170,-1,-1,-1,76,61");

    // Lock and visibility from the menu: the row, the marks and the modem side.
    auto& link = testsupport::TheModemLink();
    link.Clear();
    Choose(lib, 76);
    Focus(lib, 1);
    Choose(lib, 57);
    gDialogManager->DeleteAllAppDialog();
    EXPECT_EQ(LibraryRows(lib), "a.pdf [0KB] 4\nb.txt [2KB] 1 L B\nc.html [1KB] 6\n");
    EXPECT_EQ(Q("SELECT Locked, BTVisible FROM FileViewerFiles WHERE FileName='b.txt'"), "1|1\n");
    ASSERT_EQ(link.Sent().size(), 2u);
    EXPECT_EQ(link.Sent()[0].sub, IPC_SEND_SUB_CMD_CHAGNE_PROTECTION_CP_FILE);
    EXPECT_EQ(link.Sent()[1].sub, IPC_SEND_SUB_CMD_CHANGE_BT_CP_FILE);
    Focus(lib, 1);
    EXPECT_EQ(OptionRows(lib), "170,-1,-1,-1,76,61");

    // A locked document is not deleted alone.
    Choose(lib, 52);
    EXPECT_FALSE(lib.mDeleteConfirmDlgOpened);
    gDialogManager->DeleteAllAppDialog();

    // Choosing opens the document at zoom 0 and makes it the last one shown.
    w.mZoomLevel = 5;
    w.mFileOpenTarget = TargetToRemotePlayInApMemory;
    Focus(lib, 0);
    Choose(lib, 170);
    EXPECT_FALSE(w.LibraryShown());
    EXPECT_EQ(w.mZoomLevel, 0);
    EXPECT_EQ(w.GetFilePath(), u"/c/a.pdf");
    EXPECT_EQ(w.mFileOpenTarget, TargetToDirectPlay);
    EXPECT_TRUE(PicselAgent->IsPicselActive());
    EXPECT_EQ(Q("SELECT LastOpenedFullPathName, AgentType FROM FileViewerSetting"), "/c/a.pdf|4\n");

    // A TV focus names the shown document's row once.
    w.OpenLibrary();
    Focus(lib, 2);
    lib.SetFocusedFileID(w.mEbookOptionCommand->GetFileID(u"/c/b.txt"));
    lib.RefreshLibrary(TRUE);
    EXPECT_EQ(lib.CurrentListBox()->GetCurrentItemIndex(), 1u);
    Focus(lib, 2);
    lib.RefreshLibrary(TRUE);
    EXPECT_EQ(lib.CurrentListBox()->GetCurrentItemIndex(), 2u);

    // Deleting the shown document after its question shuts the viewer down; the library's close
    // shows the welcome text, and the next close does not again.
    link.Clear();
    w.mShowWelcome = FALSE;
    Focus(lib, 0);
    Choose(lib, 52);
    ASSERT_TRUE(lib.mDeleteConfirmDlgOpened);
    lib.DoHandleDialogWndEvent(EDlgWndClose, EIDYES, 0);
    gDialogManager->DeleteAllAppDialog();
    EXPECT_FALSE(PicselAgent->IsPicselActive());
    t_stat st{};
    EXPECT_NE(qnv5_stat(u"/c/a.pdf", &st), 0);
    EXPECT_EQ(LibraryRows(lib), "b.txt [2KB] 1 L B\nc.html [1KB] 6\n");
    ASSERT_EQ(link.Sent().size(), 1u);
    EXPECT_EQ(link.Sent()[0].sub, IPC_SEND_SUB_CMD_DELETE_CP_FILE);
    EXPECT_FALSE(w.mShowWelcome);
    lib.CloseLibrary();
    EXPECT_TRUE(w.mShowWelcome);
    w.mShowWelcome = FALSE;
    w.OpenLibrary();
    lib.CloseLibrary();
    EXPECT_FALSE(w.mShowWelcome);

    // Delete all with "Locked items" unticked keeps the locked one; with it ticked nothing stays.
    for (const UINT32 ticks : {0u, 1u}) {
      SCOPED_TRACE(ticks);
      w.OpenLibrary();
      Choose(lib, 173);
      ASSERT_TRUE(lib.mDeleteAllConfirmPopupOpened);
      UINT32 checks = ticks;
      lib.DoHandlePopupWndEvent(EPopupSavedAndClosed, 0, &checks);
      ASSERT_TRUE(lib.mDeleteAllConfirmDlgOpened);
      lib.DoHandleDialogWndEvent(EDlgWndClose, EIDYES, 0);
      w.Send(ECMD_MAIN_EBOOK_UIEVENT, ECMD_MULTIPLE_OPERATION, {173});
      gDialogManager->DeleteAllAppDialog();
      EXPECT_FALSE(lib.GetMultipleListOperation());
      EXPECT_EQ(LibraryRows(lib), ticks == 0 ? "b.txt [2KB] 1 L B\n" : "Empty  -1\n");
      lib.CloseLibrary();
    }
    EXPECT_EQ(Q("SELECT COUNT(*) FROM FileViewerFiles WHERE FileType != 0"), "0\n");
    // An operation while the library is closed, or an unknown one, is dropped.
    w.Send(ECMD_MAIN_EBOOK_UIEVENT, ECMD_MULTIPLE_OPERATION, {173});
    w.Send(ECMD_MAIN_EBOOK_UIEVENT, ECMD_MULTIPLE_OPERATION, {});
    delete window;
    MGrafixProc::ReleaseUILock();
  });
}

TEST_F(EbookAppTest, ErrorDialogsAndBluetoothPromptsEndAsTheyShould) {
  RunApp([&] {
    AddPdf(u"/c/rgb.pdf");
    MGrafixProc::ObtainUILock();
    auto* window = new Window;
    Window& w = *window;
    auto& link = testsupport::TheModemLink();
    const struct {
      INT32 code;
      bool closes;
    } kErrors[] = {{PicselError_OutOfMemory, false}, {PicselDocumentError_DocumentPasswordProtected, true}};
    for (const auto& e : kErrors) {
      SCOPED_TRACE(e.code);
      w.mFileOpenTarget = TargetToDirectPlay;
      w.SetFilePath(u"/c/rgb.pdf");
      PicselAgent->OpenDocuments(u"/c/rgb.pdf", 4);
      ASSERT_TRUE(PicselAgent->IsPicselActive());
      w.mShowWelcome = FALSE;
      w.DocumentInformationPopup(e.code);
      EXPECT_TRUE(w.mIsDisplayDlg);
      // A closing error forgets the last document at once, in the table too.
      EXPECT_EQ(Q("SELECT LastOpenedFullPathName FROM FileViewerSetting"), e.closes ? "\n" : "/c/rgb.pdf\n");
      w.HandleDialogWndEvent(EDlgWndAutoClose, 0, 0);
      gDialogManager->DeleteAllAppDialog();
      EXPECT_FALSE(w.mIsDisplayDlg);
      EXPECT_EQ(PicselAgent->IsPicselActive(), e.closes ? FALSE : TRUE);
      EXPECT_EQ(w.mShowWelcome, e.closes ? TRUE : FALSE);
    }

    // A confirmation that runs out of time answers no; one answered yes answers yes.
    for (const auto& [event, answer, said] : {std::tuple{EDlgWndAutoClose, INT16{0}, UINT8{0}},
                                              std::tuple{EDlgWndClose, INT16{EIDYES}, UINT8{1}}}) {
      link.Clear();
      w.Send(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_CONFIRM, {10, 0});
      const INT32 id = w.mBtConfirmDlgID;
      ASSERT_GT(id, 0);
      w.HandleDialogWndEvent(event, answer, id);
      gDialogManager->DeleteAllAppDialog();
      EXPECT_EQ(w.mBtConfirmDlgID, 0);
      // The Bluetooth manager's answer {32, 6, yes}.
      const auto& sent = link.Sent();
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.back(), (modem::Message{32, 6, {said}}));
    }
    // A pairing request asks to switch screens; one while a dialog is up is dropped.
    w.mIsDisplayDlg = FALSE;
    w.dialogID = 0;
    w.Send(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_PAIRING, {3, 'P', 'C', '1'});
    EXPECT_TRUE(w.mIsDisplayDlg);
    const INT32 first = w.dialogID;
    EXPECT_NE(first, 0);
    w.Send(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_REQ_PAIRING, {3, 'P', 'C', '2'});
    EXPECT_EQ(w.dialogID, first);
    CAppInterface::RequestSysDlgDelete(first);
    delete window;
    MGrafixProc::ReleaseUILock();
  });
}

// The modem side's answers: to a send (it takes over and the screens switch, or its memory is
// low) and to a details request of its document (its date, shown in the detail window).
// While on, a task answers every file request of the firmware with a refusal, once a tick.
bool gRefuseFiles = false;
NU_TASK gRefuseTask;
UINT8 gRefuseStack[16 * 1024];

void RefuseModemFiles(bool aOn) {
  gRefuseFiles = aOn;
  if (!aOn) {
    NU_Sleep(2);
    NU_Terminate_Task(&gRefuseTask);
    NU_Delete_Task(&gRefuseTask);
    return;
  }
  // The answers' event group, which the link's file task makes on the phone.
  NU_EVENT_GROUP* answers = &ThePlatform.GetSysInfoPtr(T_IPCSYNC)->evGrp;
  std::memset(answers, 0, sizeof *answers);
  ASSERT_EQ(NU_Create_Event_Group(answers, const_cast<CHAR*>("IPCSYNC")), NU_SUCCESS);
  std::memset(&gRefuseTask, 0, sizeof gRefuseTask);
  ASSERT_EQ(NU_Create_Task(&gRefuseTask, const_cast<CHAR*>("CPFILES"),
                           [](UNSIGNED, VOID*) {
                             while (gRefuseFiles) {
                               // As the link's file task hands on the modem side's answer.
                               IPCFilePass::fileAnswer(-1, -1);
                               NU_Sleep(1);
                             }
                           },
                           0, nullptr, gRefuseStack, sizeof gRefuseStack, 5, 0, NU_PREEMPT, NU_START),
            NU_SUCCESS);
}

TEST_F(EbookAppTest, TheModemSidesMemoryAndDetailAnswers) {
  RunApp([&] {
    Window w;
    w.Send(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM, {1});
    EXPECT_TRUE(w.mIsDisplayDlg);
    EXPECT_GT(w.dialogID, 0);
    EXPECT_EQ(gAppDlgOpencnt, 0);
    CAppInterface::RequestSysDlgDelete(w.dialogID);
    w.mIsDisplayDlg = FALSE;
    w.Send(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM, {0});
    EXPECT_TRUE(w.mIsDisplayDlg);
    EXPECT_EQ(gAppDlgOpencnt, 1);
    gDialogManager->DeleteAllAppDialog();
    w.mIsDisplayDlg = FALSE;
    // Another answer, or none, shows nothing.
    w.Send(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM, {2});
    w.Send(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM, {});
    EXPECT_FALSE(w.mIsDisplayDlg);

    w.mFileOpenTarget = TargetToRemotePlayInCpMemory;
    w.mCPFileInfo.FilePath = u"/c/Their docs/memo.txt";
    w.mCPFileInfo.FileName = u"memo.txt";
    w.mCPFileInfo.Location = u"/c/Their docs/";
    w.mCPFileInfo.AgentType = 1;
    w.mCPFileInfo.FileSize = 1234;
    w.HandleOptionCmd(61);
    EXPECT_GT(w.mDlgId, 0);
    // 2008-05-17 14:30:59; a short answer changes nothing.
    w.Send(IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL, {0xD8, 0x07, 5, 0, 17, 0, 14, 0, 30, 0, 59});
    EXPECT_EQ(w.mCPFileInfo.CreatedDate, 0u);
    w.HandleOptionCmd(61);
    // The details read the document for a thumbnail: the modem side refuses the opening.
    RefuseModemFiles(true);
    w.Send(IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL, {0xD8, 0x07, 5, 0, 17, 0, 14, 0, 30, 0, 59, 0});
    RefuseModemFiles(false);
    EXPECT_EQ(w.mCPFileInfo.CreatedDate >> 16, 0x38B1u);
    EXPECT_EQ(w.mCPFileInfo.CreatedDate & 0xFFFF, 0x73DDu);
    EXPECT_EQ(w.mDlgId, 0);
    EXPECT_TRUE(w.mIsDisplayDlg);
    EXPECT_EQ(w.mDetailInfo.FileName, u"memo.txt");
    EXPECT_EQ(w.mDetailInfo.FileSize, 1234u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(w.mDetailInfo.Format)), u"txt");
    EXPECT_FALSE(w.mEbookOptionCommand->IsDetailWndHidden());
    // Any key ends the details and the dialog rule with them.
    rsEvent key = window_test::KeyEvent(tkeyClick, EKEYDOWN);
    w.GrafixWndProc(w.GetWindowHandle(), &key, 0);
    EXPECT_TRUE(w.mEbookOptionCommand->IsDetailWndHidden());
    EXPECT_FALSE(w.mIsDisplayDlg);
    gDialogManager->DeleteAllAppDialog();
  });
}

// The TV cable closes a shown document with its notice and opens the library; with nothing
// shown there is no notice.
TEST_F(EbookAppTest, TheTvCableClosesTheShownDocumentWithItsNoticeAndOpensTheLibrary) {
  RunApp([&] {
    AddPdf(u"/c/rgb.pdf");
    MGrafixProc::ObtainUILock();
    auto* window = new Window;
    Window& w = *window;
    const struct {
      UINT8 cable;
      bool shown;
    } kCases[] = {{17, true}, {16, true}, {17, false}, {16, false}};
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::to_string(c.cable) + (c.shown ? " shown" : " none"));
      if (c.shown) {
        PicselAgent->OpenDocuments(u"/c/rgb.pdf", 4);
        ASSERT_TRUE(PicselAgent->IsPicselActive());
      }
      w.mIsDisplayDlg = FALSE;
      w.mShowWelcome = FALSE;
      w.Send(IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, {c.cable});
      EXPECT_FALSE(PicselAgent->IsPicselActive());
      EXPECT_EQ(w.mIsDisplayDlg, c.shown ? TRUE : FALSE);
      EXPECT_EQ(w.mShowWelcome, c.shown ? TRUE : FALSE);
      EXPECT_TRUE(w.LibraryShown());
      w.LibraryWnd()->CloseLibrary();
      gDialogManager->DeleteAllAppDialog();
    }
    // Other values change nothing.
    w.Send(IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, {18});
    EXPECT_FALSE(w.LibraryShown());
    delete window;
    MGrafixProc::ReleaseUILock();
  });
}

// A kit that never accepts its shut-down (a context it does not know) is given up after about a
// second: the arena and the context are released as a normal end releases them.
// The kit is configured in one order on every start: the scripts' fonts, PDF languages and
// encodings, the UI language's locale, the settings, single-page loading for a PDF only, and
// the pan amounts of the Panning setting last.
TEST_F(EbookAppTest, TheKitIsConfiguredInItsOrderWithSinglePageLoadingForAPdfOnly) {
  RunApp([&] {
    TheSetting.SetData(DATA_LANGUAGE, 1);
    AddPdf(u"/c/rgb.pdf");
    const t_int32 fd = qnv5_open(u"/c/page.htm", O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(qnv5_write(fd, "<p>x</p>", 8), 8);
    ASSERT_EQ(qnv5_close(fd), 0);
    const std::vector<std::string> kHead = {
        "Picsel_Font_Register_zhcn", "Picsel_Font_Register_zhtw", "Picsel_Font_Register_thth",
        "Picsel_Font_Register_vivn", "Picsel_PdfLanguage_Register_zhcn", "Picsel_PdfLanguage_Register_zhtw",
        "Picsel_Encoding_Register_zhcn", "Picsel_Encoding_Register_zhtw", "PicselLocale_set de-de",
        "PicselConfig_setInt FV_rotatedScreens 7", "PicselConfig_setInt FV_bgColour 0",
        "PicselConfig_setInt FV_RendererCostLimit 32768", "PicselConfig_setInt FV_panToPageEnable 1",
        "PicselConfig_setInt FV_panBorderWidth 0", "PicselConfig_setInt FV_ZoomLimitMin 10",
        "PicselConfig_setInt FV_ZoomLimitMax 1000", "PicselConfig_setInt FV_zoomInAmount 120",
        "PicselConfig_setInt FV_zoomOutAmount 80", "PicselConfig_setInt FV_zoomInRepeatAmount 120",
        "PicselConfig_setInt FV_zoomOutRepeatAmount 80"};
    const std::vector<std::string> kPans = {
        "PicselConfig_setInt FV_panUpAmount -30", "PicselConfig_setInt FV_panDownAmount 30",
        "PicselConfig_setInt FV_panLeftAmount 30", "PicselConfig_setInt FV_panRightAmount -30"};
    for (const auto& [path, single] : {std::pair{u"/c/rgb.pdf", true}, std::pair{u"/c/page.htm", false}}) {
      std::vector<std::string> calls;
      dockit::FollowConfigCalls(&calls);
      auto* window = new Window;
      std::vector<UINT8> play{0, 3, 0};
      for (UINT8 b : Wide(path)) play.push_back(b);
      play.push_back(0);
      window->Send(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, play);
      for (int i = 0; i < 50 && calls.size() < kHead.size() + kPans.size(); ++i) NU_Sleep(100);
      std::vector<std::string> expected = kHead;
      if (single) expected.push_back("PicselConfig_setInt FV_singlePageLoad 1");
      expected.insert(expected.end(), kPans.begin(), kPans.end());
      // Later calls (the map, the view) belong to the document, not to the configuration.
      if (calls.size() > expected.size()) calls.resize(expected.size());
      EXPECT_EQ(calls, expected) << (single ? "pdf" : "htm");
      dockit::FollowConfigCalls(nullptr);
      MGrafixProc::ObtainUILock();
      delete window;
      MGrafixProc::ReleaseUILock();
    }
    TheSetting.SetData(DATA_LANGUAGE, 0);
  });
}

// The capture on a real drive: /c/ (the database) and /a/ (the pictures) are partitions of one
// card image made by sfdisk and mkfs.fat, /a/ with 512-byte clusters, filled by mtools to the
// free space a case wants while the phone has it unmounted; mtools and sqlite3 judge the drives
// after. Free space comes in whole clusters: 71,680 bytes is the limit itself, and 71,168 the
// most a drive of 512-byte clusters can have below it (71,679 cannot be made).
class EbookCaptureTest : public EbookAppTest {
 protected:
  static constexpr uint32_t kC = 2048, kCSize = 65536, kA = kC + kCSize, kASize = 8192;

  void SetUp() override {
    EbookAppTest::SetUp();
    card_path_ = tmp_ / "drives.img";
    qnv5test::make_image(card_path_, uint64_t{kA + kASize} * 512);
    qnv5test::run("printf 'label: dos\\nstart=" + std::to_string(kC) + ", size=" + std::to_string(kCSize) +
                  ", type=6\\nstart=" + std::to_string(kA) + ", size=" + std::to_string(kASize) +
                  ", type=6\\n' | sfdisk -q '" + card_path_ + "'");
    qnv5test::run("mkfs.fat -F 16 -s 16 --offset " + std::to_string(kC) + " '" + card_path_ + "' " +
                  std::to_string(kCSize / 2) + " >/dev/null");
    qnv5test::run("mkfs.fat -F 16 -s 1 --offset " + std::to_string(kA) + " '" + card_path_ + "' " +
                  std::to_string(kASize / 2) + " >/dev/null");
    card_ = std::make_unique<qnv5test::ImageDevice>(card_path_, u"/dev/sd", kA + kASize);
  }
  // The drives are judged once the machine is gone: the host's own allocations must not come
  // before the kernel has let go of what the run left in memory.
  void TearDown() override {
    EbookAppTest::TearDown();
    if (judge_) judge_();
  }
  std::function<void()> judge_;

  // One mtools command on drive 'a' or 'c' ("mdir -b ::/", "mcopy -n ::/x.jpg x.jpg").
  std::string On(char drive, const std::string& line) {
    const size_t space = line.find(' ');
    const uint64_t offset = uint64_t{drive == 'a' ? kA : kC} * 512;
    return qnv5test::run("MTOOLS_SKIP_CHECK=1 " + line.substr(0, space) + " -i '" + card_path_ + "@@" +
                         std::to_string(offset) + "'" + (space == std::string::npos ? "" : line.substr(space)));
  }
  // mtools' count of the free bytes on /a/.
  uint64_t MtoolsFreeOnA() {
    const std::string dir = On('a', "mdir ::/");
    const size_t at = dir.rfind(" bytes free");
    if (at == std::string::npos) return 0;
    const size_t from = dir.rfind('\n', at);
    std::string digits;
    for (size_t i = from == std::string::npos ? 0 : from + 1; i < at; ++i) {
      if (dir[i] >= '0' && dir[i] <= '9') digits += dir[i];
    }
    return digits.empty() ? 0 : std::stoull(digits);
  }
  // /a/ filled with one file by mtools, while the phone has it unmounted, until the phone sees
  // exactly `free` bytes free once it is mounted again (the file system keeps a few clusters of
  // its own while the drive is mounted, which mtools counts as free).
  void LeaveFreeOnA(uint32_t free) {
    const uint64_t mounted = GetFreeMemSize();
    ASSERT_EQ(qnv5_umount(u"/a/"), 0);
    const uint64_t now = MtoolsFreeOnA();
    ASSERT_GE(now, mounted);
    ASSERT_GT(mounted, free);
    const std::string filler = tmp_ / "filler.bin";
    qnv5test::run("head -c " + std::to_string(mounted - free) + " /dev/zero > '" + filler + "'");
    On('a', "mcopy '" + filler + "' ::/filler.bin");
    ASSERT_EQ(MtoolsFreeOnA(), now - (mounted - free));
    ASSERT_EQ(qnv5_mount(u"/dev/sd1", u"/a/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
    ASSERT_EQ(GetFreeMemSize(), free);
  }
  // The database's page files off /c/, joined in page order into one file sqlite3 opens.
  std::string Database() {
    const std::string dir = tmp_ / "pages";
    qnv5test::run("mkdir -p '" + dir + "'");
    On('c', "mcopy -n ::M_FSDB/* '" + dir + "/'");
    const std::string db = tmp_ / "joined.db";
    qnv5test::run("cat $(ls -d '" + dir + "'/* | sort) > '" + db + "'");
    return db;
  }
  // The body with /a/ mounted beside /c/, `free` bytes free on it, and a three-page PDF on /c/.
  void RunWithA(uint32_t free, const std::function<void()>& body) {
    RunApp([&] {
      ASSERT_EQ(qnv5_mount(u"/dev/sd1", u"/a/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      // The pictures' folder the phone's drive always has.
      ASSERT_EQ(qnv5_mkdir(u"/a/Images", 0), 0);
      LeaveFreeOnA(free);
      AddPdf(u"/c/rgb.pdf");
      body();
      EXPECT_EQ(qnv5_umount(u"/a/"), 0);
    });
  }
  // The capture of a shown page, as the option menu's "Screen capture" asks for it.
  static UINT8 CaptureShownPage() {
    MGrafixProc::ObtainUILock();
    auto* window = new Window;
    std::vector<UINT8> play{0, 3, 0};
    for (UINT8 b : Wide(u"/c/rgb.pdf")) play.push_back(b);
    play.push_back(0);
    window->Send(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, play);
    // The kit draws the page in the timer task, under the UI lock.
    MGrafixProc::ReleaseUILock();
    NU_Sleep(1000);
    MGrafixProc::ObtainUILock();
    const UINT8 result = PicselAgent->ShotScreenCapture();
    delete window;
    MGrafixProc::ReleaseUILock();
    return result;
  }
};

// A cluster short of 70 KiB on a drive of 512-byte clusters (the largest free space below the
// limit it can have) refuses the capture as memory full: no folder, no file, no album row.
TEST_F(EbookCaptureTest, ADriveJustShortOf70KiBTakesNoCaptureAndWritesNothing) {
  RunWithA(kCaptureMinFreeBytes - 512, [&] {
    testsupport::TheModemLink().Clear();
    EXPECT_EQ(CaptureShownPage(), CAPTURE_MEMORY_FULL);
    for (const auto& m : testsupport::TheModemLink().Sent()) EXPECT_FALSE(m.main == 4 && m.sub == 22);
  });
  judge_ = [this] {
    EXPECT_EQ(On('a', "mdir -/ -b ::/"), "::/Images/\n::/filler.bin\n");
    EXPECT_EQ(qnv5test::run("sqlite3 '" + Database() + "' \"SELECT COUNT(*) FROM VNIFiles WHERE FileName LIKE 'DOC-%'\""),
              "0\n");
  };
}

// At exactly 70 KiB the capture passes the free-space check and goes on to the screen and the
// encoder; this board has no DSP to encode with, so the encoder's failure ends it, and that too
// leaves no file, no album row and no notice behind. (The whole capture, file and row, is the
// documents_capture scenario's.)
TEST_F(EbookCaptureTest, AtTheLimitTheCaptureGoesOnAndAFailedEncodeWritesNothing) {
  RunWithA(kCaptureMinFreeBytes, [&] {
    testsupport::TheModemLink().Clear();
    EXPECT_EQ(CaptureShownPage(), CAPTURE_JPEG_FAIL);
    for (const auto& m : testsupport::TheModemLink().Sent()) EXPECT_FALSE(m.main == 4 && m.sub == 22);
  });
  judge_ = [this] {
    EXPECT_EQ(On('a', "mdir -/ -b ::/"), "::/Images/\n::/filler.bin\n");
    EXPECT_EQ(qnv5test::run("sqlite3 '" + Database() + "' \"SELECT COUNT(*) FROM VNIFiles WHERE FileName LIKE 'DOC-%'\""),
              "0\n");
  };
}

TEST_F(EbookAppTest, AShutDownTheKitNeverAcceptsIsGivenUpAfterASecond) {
  RunApp([&] {
    Window w;
    size_t size = 0;
    ASSERT_NE(PicselAgent->PicselMemory_malloc(&size), nullptr);
    UINT8 unknown[64] = {};
    picselContext = reinterpret_cast<Picsel_Context*>(unknown);
    const UNSIGNED before = NU_Retrieve_Clock();
    PicselAgent->ShutdownPicsel();
    const UNSIGNED took = NU_Retrieve_Clock() - before;
    EXPECT_EQ(picselContext, nullptr);
    EXPECT_FALSE(PicselAgent->IsPicselActive());
    EXPECT_GE(took, 900u);
    EXPECT_LE(took, 1500u);
    // The arena is free again.
    size_t again = 0;
    void* arena = PicselAgent->PicselMemory_malloc(&again);
    EXPECT_NE(arena, nullptr);
    PicselAgent->PicselMemory_free(arena);
  });
}

// Mutated payloads of the modem side's file and Bluetooth messages and the rename notice into
// the running window: none may crash, hang or read beyond the message. An attribute change's
// code stays among the known ones: any other is the modem side's fault, reported as such.
TEST_F(EbookAppTest, MutatedModemPayloadsAreHandledOrDropped) {
  RunApp([&] {
    Window w;
    std::mt19937 random(78);
    const struct {
      UNSIGNED main;
      UINT8 sub;
    } kMessages[] = {{IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE},   {IPC_CMD_FILE, IPC_SUB_CMD_DIRECT_FILE_PLAY},
                     {IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL}, {IPC_CMD_FILE, IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE},
                     {IPC_CMD_BLUETOOTH, 9},                  {IPC_CMD_BLUETOOTH, 10},
                     {IPC_CMD_BLUETOOTH, 12},                 {APP_DEFINED_EVENT, 5}};
    const UINT8 kCodes[] = {0, 1, 16, 17, 32};
    // Well-formed starts, so that mutations reach past the first checks.
    std::vector<UINT8> play{0, 3, 0};
    for (UINT8 b : Wide(u"/c/x.pdf")) play.push_back(b);
    play.push_back(0);
    std::vector<UINT8> direct{0, 3, 9, 0, 0, 0};
    for (UINT8 b : Wide(u"/c/My docs/x.pdf")) direct.push_back(b);
    direct.insert(direct.end(), 8, 0);
    std::vector<UINT8> rename{9, 0};
    for (UINT8 b : Wide(u"/c/x.pdf")) rename.push_back(b);
    rename.push_back(9);
    rename.push_back(0);
    for (UINT8 b : Wide(u"/c/y.pdf")) rename.push_back(b);
    const int rounds = testsupport::FuzzRounds(20000, 2000);
    for (int i = 0; i < rounds; ++i) {
      const auto& m = kMessages[random() % 8];
      std::vector<UINT8> payload;
      if (random() % 2 == 0) {
        payload = m.sub == IPC_SUB_CMD_PLAY_FILE ? play : m.sub == IPC_SUB_CMD_DIRECT_FILE_PLAY ? direct
                  : m.main == APP_DEFINED_EVENT   ? rename
                                                  : std::vector<UINT8>(12, 1);
        const int flips = 1 + random() % 3;
        for (int f = 0; f < flips && !payload.empty(); ++f) payload[random() % payload.size()] = static_cast<UINT8>(random());
        if (random() % 3 == 0) payload.resize(random() % (payload.size() + 1));
      } else {
        payload.resize(random() % 80);
        for (UINT8& b : payload) b = static_cast<UINT8>(random());
        if (!payload.empty() && random() % 2 == 0) payload[0] = static_cast<UINT8>(random() % 40);
      }
      if (m.sub == IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE && m.main == IPC_CMD_FILE && payload.size() > 1) {
        payload[1] = kCodes[random() % 5];
      }
      w.Send(m.main, m.sub, payload);
      if (i % 64 == 0) {
        gDialogManager->DeleteAllAppDialog();
        w.mIsDisplayDlg = FALSE;
        w.mBtConfirmDlgID = 0;
      }
    }
    gDialogManager->DeleteAllAppDialog();
  });
}

// ---- Operations over several documents in the library ----

// The Stop key of a running operation's waiting dialog, pressed from a second task. That task
// gets the UI lock only while the operation gives it away between documents; it presses Stop
// in the first such pause in which the operation has got as far as the test wants, and the
// test then finds the work as it was at that moment.
struct StopKey {
  std::function<bool()> ready;  // the operation runs and has got far enough
  std::function<void()> press;
  bool done = false;
};
StopKey gStop;
NU_TASK gStopTask;
UINT8 gStopStack[16384];

VOID StopKeyTask(UNSIGNED, VOID*) {
  for (;;) {
    MGrafixProc::ObtainUILock();
    if (gStop.done) break;
    if (gStop.ready()) {
      gStop.press();
      break;
    }
    MGrafixProc::ReleaseUILock();
    NU_Sleep(1);
  }
  MGrafixProc::ReleaseUILock();
}

void PressStopWhen(std::function<bool()> aReady, std::function<void()> aPress) {
  gStop = StopKey{std::move(aReady), std::move(aPress), false};
  std::memset(&gStopTask, 0, sizeof gStopTask);
  ASSERT_EQ(NU_Create_Task(&gStopTask, const_cast<CHAR*>("STOPKEY"), StopKeyTask, 0, nullptr, gStopStack,
                           sizeof gStopStack, 5, 0, NU_PREEMPT, NU_START),
            NU_SUCCESS);
}

void EndStopKey() {
  gStop.done = true;
  MGrafixProc::UpdateUILock();
  NU_Terminate_Task(&gStopTask);
  EXPECT_EQ(NU_Delete_Task(&gStopTask), NU_SUCCESS);
}

std::string Narrow(const UNICHAR* t) {
  std::string n;
  for (; t != nullptr && *t != 0; ++t) n += static_cast<char>(*t);
  return n;
}

// The application dialogs registered now, oldest first, and the kind of the one with a Stop key.
std::vector<std::string> Dialogs() {
  std::vector<std::string> out;
  CNode* n = gDialogManager->mAppDlgNodeMgr.GetFirstNode();
  for (bool more = n != nullptr; more; more = gDialogManager->mAppDlgNodeMgr.GetNextNode(n)) {
    out.push_back(Narrow(static_cast<CDlgNode*>(n->mInstance)->AppDlg->mDlgStruct.mDlgText));
  }
  return out;
}
INT32 StopDialogType() {
  CNode* n = gDialogManager->mAppDlgNodeMgr.GetFirstNode();
  for (bool more = n != nullptr; more; more = gDialogManager->mAppDlgNodeMgr.GetNextNode(n)) {
    const CDlgStruct& d = static_cast<CDlgNode*>(n->mInstance)->AppDlg->mDlgStruct;
    if (d.mCmdType == ECmdStopOnlyR) return d.DialogType;
  }
  return -1;
}
std::string LastDialog() {
  const std::vector<std::string> all = Dialogs();
  return all.empty() ? "" : all.back();
}

// What the modem side heard of one kind, in order: "path" or, with its flag, "path=state".
std::string Notices(UINT8 aSub) {
  std::string out;
  for (const auto& m : testsupport::TheModemLink().Sent()) {
    if (m.main != 4 || m.sub != aSub || m.payload.size() < 3 || m.payload[0] != 3) continue;
    size_t at = 1;
    std::string path;
    for (; at + 1 < m.payload.size() && (m.payload[at] | m.payload[at + 1]) != 0; at += 2) {
      path += static_cast<char>(m.payload[at]);
    }
    at += 2;
    if (!out.empty()) out += " ";
    out += path;
    if (aSub == IPC_SEND_SUB_CMD_CHANGE_BT_CP_FILE && at < m.payload.size()) out += "=" + std::to_string(m.payload[at]);
  }
  return out;
}

// The documents a..e on /c/ that are missing are made again; c is locked.
void FiveDocuments(CEbookWnd& aWnd) {
  for (char f : std::string("abcde")) {
    const std::u16string name = std::u16string(1, static_cast<char16_t>(f)) + u".txt";
    t_stat st{};
    if (qnv5_stat((u"/c/" + name).c_str(), &st) == 0) continue;
    AddSizedDocument(u"/c/", name, 100, 1);
    if (f == 'c') {
      FileViewerDB db;
      db.SetFileLock(aWnd.mEbookOptionCommand->GetFileID(u"/c/c.txt"), 1);
    }
  }
}

std::string DocumentsLeft() {
  std::string left;
  for (char f : std::string("abcde")) {
    t_stat st{};
    if (qnv5_stat((u"/c/" + std::u16string(1, static_cast<char16_t>(f)) + u".txt").c_str(), &st) == 0) left += f;
  }
  return left;
}

// Deleting all documents or the marked ones: the waiting dialog keeps its Stop key until the
// operation ends, Stop keeps the documents not yet reached, locked documents stay unless
// "Locked items" is left ticked, a document that cannot go stays and is not counted, the modem
// side hears of each document deleted and of no other, and the closing text says what was done.
TEST_F(EbookAppTest, DeletingSeveralDocumentsCountsWhatWasDoneAndStopKeepsTheRest) {
  RunApp([&] {
    MGrafixProc::ObtainUILock();
    auto* window = new Window;
    Window& w = *window;
    const struct {
      const char* name;
      UINT8 op;
      UINT32 ticks;      // the popup's "Locked items"
      bool stop;         // Stop once a document has gone
      const char* held;  // documents held open, which cannot be deleted
      const char* left;  // without Stop
      const char* told;
      const char* last;
    } kCases[] = {
        {"all, locked kept", 173, 0, false, "", "c", "/c/a.txt /c/b.txt /c/d.txt /c/e.txt", "Deleted"},
        {"all, stopped", 173, 1, true, "", nullptr, nullptr, "Cancel"},
        {"all, one cannot go", 173, 1, false, "b", "b", "/c/a.txt /c/c.txt /c/d.txt /c/e.txt", "Deleted"},
        {"all, none can go", 173, 0, false, "abde", "abcde", "", "Fail"},
        {"marked, stopped", 53, 1, true, "", nullptr, nullptr, "Cancel"},
        {"marked, locked kept", 53, 0, false, "", "c", "/c/a.txt /c/b.txt /c/d.txt /c/e.txt", "Deleted"},
    };
    CLibraryWndEbook* lib = nullptr;
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      FiveDocuments(w);
      ASSERT_EQ(DocumentsLeft(), "abcde");
      w.OpenLibrary();
      lib = w.LibraryWnd();
      ASSERT_NE(lib, nullptr);
      gDialogManager->DeleteAllAppDialog();
      testsupport::TheModemLink().Clear();
      Choose(*lib, c.op);
      if (c.op == 53) {
        // Every document comes marked; the Left key asks.
        ASSERT_TRUE(lib->mSelectMode);
        rsEvent left = window_test::KeyEvent(tkeyClick, EKEYLEFT);
        lib->GrafixWndProc(nullptr, &left, 0);
      }
      ASSERT_TRUE(c.op == 173 ? lib->mDeleteAllConfirmPopupOpened : lib->mDeleteMultipleConfirmPopupOpened);
      // The popup closes and reports its "Locked items" tick.
      lib->mPopupWnd->HideWindow();
      UINT32 ticks = c.ticks;
      lib->DoHandlePopupWndEvent(EPopupSavedAndClosed, 0, &ticks);
      lib->HandleDialogWndEvent(EDlgWndClose, EIDYES, 0);
      std::vector<t_int32> held;
      for (const char* f = c.held; *f != 0; ++f) {
        held.push_back(qnv5_open((u"/c/" + std::u16string(1, static_cast<char16_t>(*f)) + u".txt").c_str(), O_RDONLY));
        ASSERT_GE(held.back(), 0);
      }
      INT32 stopDialog = -1;
      std::string atStop;
      if (c.stop) {
        PressStopWhen([&] { return lib->mMultipleListOperationDlgOpened && DocumentsLeft() != "abcde"; },
                      [&] {
                        stopDialog = StopDialogType();
                        atStop = DocumentsLeft();
                        lib->HandleDialogWndEvent(EDlgWndClose, EIDSTOP, 0);
                      });
      }
      // As in the application's task, the command procedure takes the UI lock itself.
      MGrafixProc::ReleaseUILock();
      w.Send(ECMD_MAIN_EBOOK_UIEVENT, ECMD_MULTIPLE_OPERATION, {c.op});
      MGrafixProc::ObtainUILock();
      std::string left = c.left != nullptr ? c.left : "";
      std::string told = c.told != nullptr ? c.told : "";
      if (c.stop) {
        EndStopKey();
        // A waiting dialog: it stays for as long as the operation runs.
        EXPECT_EQ(stopDialog, EDlgWaiting);
        // Nothing more went after Stop, and what went was told.
        ASSERT_LT(atStop.size(), 5u);
        left = atStop;
        for (char f : std::string("abcde")) {
          if (left.find(f) != std::string::npos) continue;
          told += std::string(told.empty() ? "" : " ") + "/c/" + f + ".txt";
        }
      }
      for (t_int32 fd : held) qnv5_close(fd);
      EXPECT_EQ(DocumentsLeft(), left);
      std::string rows;
      for (char f : left) rows += std::string(1, f) + ".txt\n";
      EXPECT_EQ(Q("SELECT FileName FROM FileViewerFiles WHERE FileType != 0 ORDER BY FileName"), rows);
      EXPECT_EQ(Notices(IPC_SEND_SUB_CMD_DELETE_CP_FILE), told);
      EXPECT_EQ(LastDialog(), c.last);
      EXPECT_FALSE(lib->GetMultipleListOperation());
      EXPECT_FALSE(lib->mMultipleListOperationStop);
      EXPECT_FALSE(lib->mSelectMode);
      // The list shows what is left.
      const std::string shown = LibraryRows(*lib);
      EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), std::max<std::ptrdiff_t>(1, left.size()));
      gDialogManager->DeleteAllAppDialog();
      lib->CloseLibrary();
    }
    delete window;
    MGrafixProc::ReleaseUILock();
  });
}

// The Bluetooth multi-select list: rows come marked by their visibility, a mark changes with
// the check key, and Left sets every listed document as marked; the modem side hears of each
// document whose visibility changed, with its new state, and of no other. Stop keeps the rest.
TEST_F(EbookAppTest, TheBluetoothMultiSelectSetsEachDocumentAsMarkedAndTellsEachChange) {
  RunApp([&] {
    MGrafixProc::ObtainUILock();
    auto* window = new Window;
    Window& w = *window;
    FiveDocuments(w);
    // b and d visible to begin with.
    Q("UPDATE FileViewerFiles SET BTVisible = (FileName IN ('b.txt', 'd.txt'))");
    auto readVisible = [&] {
      std::string out;
      for (char f : Q("SELECT substr(FileName, 1, 1) FROM FileViewerFiles WHERE BTVisible != 0 ORDER BY FileName")) {
        if (f != '\n') out += f;
      }
      return out;
    };
    const struct {
      const char* name;
      const char* toggle;  // rows whose mark changes, by document
      bool stop;           // Stop once b has changed
      const char* visible;  // the visible documents after, without Stop
      const char* told;
      const char* last;
    } kCases[] = {
        {"marks as they are", "", false, "bd", "", "Done"},
        {"a on, d off", "ad", false, "ab", "/c/a.txt=1 /c/d.txt=0", "Done"},
        {"stopped", "bcde", true, nullptr, nullptr, "Cancel"},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      const std::string before = readVisible();
      w.OpenLibrary();
      CLibraryWndEbook& lib = *w.LibraryWnd();
      gDialogManager->DeleteAllAppDialog();
      testsupport::TheModemLink().Clear();
      Choose(lib, 58);
      ASSERT_TRUE(lib.mSelectMode);
      ASSERT_EQ(lib.mSelectListBox, lib.CurrentListBox());
      CListBox& list = *lib.mSelectListBox;
      // "All" first, then a..e.
      ASSERT_EQ(list.GetListBoxItemCount(), 6u);
      EXPECT_EQ(Narrow(list.GetItemText(0)), "All");
      for (const char* f = c.toggle; *f != 0; ++f) {
        const UINT32 row = static_cast<UINT32>(*f - 'a' + 1);
        list.SetFocus(row);
        lib.DoListBoxKeyClicked(EListBoxItemChecked, static_cast<INT32>(row), -1, list.GetItemText(row),
                                list.GetListBoxItem(row)->mListBoxAdditionalText, -1, 0);
      }
      rsEvent left = window_test::KeyEvent(tkeyClick, EKEYLEFT);
      lib.GrafixWndProc(nullptr, &left, 0);
      INT32 stopDialog = -1;
      std::string atStop;
      if (c.stop) {
        PressStopWhen([&] { return lib.mMultipleListOperationDlgOpened && readVisible().find('b') == std::string::npos; },
                      [&] {
                        stopDialog = StopDialogType();
                        atStop = readVisible();
                        lib.HandleDialogWndEvent(EDlgWndClose, EIDSTOP, 0);
                      });
      }
      // As in the application's task, the command procedure takes the UI lock itself.
      MGrafixProc::ReleaseUILock();
      w.Send(ECMD_MAIN_EBOOK_UIEVENT, ECMD_MULTIPLE_OPERATION, {58});
      MGrafixProc::ObtainUILock();
      std::string expected = c.visible != nullptr ? c.visible : "";
      std::string told = c.told != nullptr ? c.told : "";
      if (c.stop) {
        EndStopKey();
        EXPECT_EQ(stopDialog, EDlgWaiting);
        // What changed up to Stop stays changed, each change told with its state; the rest is
        // as it was.
        expected = atStop;
        for (char f : std::string("abcde")) {
          const bool was = before.find(f) != std::string::npos, now = atStop.find(f) != std::string::npos;
          if (was == now) continue;
          told += std::string(told.empty() ? "" : " ") + "/c/" + f + ".txt=" + (now ? "1" : "0");
        }
      }
      EXPECT_EQ(readVisible(), expected);
      EXPECT_EQ(Notices(IPC_SEND_SUB_CMD_CHANGE_BT_CP_FILE), told);
      EXPECT_EQ(LastDialog(), c.last);
      EXPECT_FALSE(lib.mSelectMode);
      EXPECT_FALSE(lib.GetMultipleListOperation());
      gDialogManager->DeleteAllAppDialog();
      lib.CloseLibrary();
    }

    // Memory-card documents share one mark: changing one asks first; No leaves every mark, Yes
    // marks every card row, and the card-wide setting is set once, "/b/" told once.
    gTflashStatus = 1;
    AddRow(u"/b/Other files/", u"y.pdf");
    AddRow(u"/b/Other files/", u"z.pdf");
    Q("UPDATE GSetting SET BTVisibleForMMC = 0");
    w.OpenLibrary();
    CLibraryWndEbook& lib = *w.LibraryWnd();
    gDialogManager->DeleteAllAppDialog();
    testsupport::TheModemLink().Clear();
    Choose(lib, 58);
    ASSERT_TRUE(lib.mSelectMode);
    EXPECT_TRUE(lib.mIsExistMMCFile);
    CListBox& list = *lib.mSelectListBox;
    ASSERT_EQ(list.GetListBoxItemCount(), 8u);
    ASSERT_EQ(Narrow(list.GetItemText(7)), "z.pdf");
    for (const INT16 answer : {EIDNO, EIDYES}) {
      SCOPED_TRACE(answer);
      list.SetFocus(7);
      lib.DoListBoxKeyClicked(EListBoxItemChecked, 7, -1, list.GetItemText(7), list.GetListBoxItem(7)->mListBoxAdditionalText,
                              -1, 0);
      ASSERT_TRUE(lib.mBTEnableConfirmMultiple);
      EXPECT_EQ(LastDialog(), "Bluetooth visibility of all memory\ncard data will be enabled.\nContinue?");
      lib.HandleDialogWndEvent(EDlgWndClose, answer, 0);
      EXPECT_FALSE(lib.mBTEnableConfirmMultiple);
      EXPECT_EQ(list.IsItemChecked(6), answer == EIDYES);
      EXPECT_EQ(list.IsItemChecked(7), answer == EIDYES);
      EXPECT_EQ(Q("SELECT BTVisibleForMMC FROM GSetting"), "0\n") << "nothing changes before Left";
    }
    rsEvent left = window_test::KeyEvent(tkeyClick, EKEYLEFT);
    lib.GrafixWndProc(nullptr, &left, 0);
    w.Send(ECMD_MAIN_EBOOK_UIEVENT, ECMD_MULTIPLE_OPERATION, {58});
    EXPECT_EQ(Q("SELECT BTVisibleForMMC FROM GSetting"), "1\n");
    EXPECT_EQ(Notices(IPC_SEND_SUB_CMD_CHANGE_BT_CP_FILE), "/b/=1");
    EXPECT_EQ(LastDialog(), "Done");
    gDialogManager->DeleteAllAppDialog();
    lib.CloseLibrary();
    gTflashStatus = 0;
    delete window;
    MGrafixProc::ReleaseUILock();
  });
}

// The library's second-level window: while it shows, it takes the keys the library would take
// (Down does not close the library), Right sends it back, and it hides with the library.
TEST_F(EbookAppTest, TheSecondLevelWindowTakesTheKeysAndHidesWithTheLibrary) {
  RunApp([&] {
    MGrafixProc::ObtainUILock();
    auto* window = new Window;
    Window& w = *window;
    w.OpenLibrary();
    CLibraryWndEbook& lib = *w.LibraryWnd();
    auto* second = new CLibraryListWndEbook(&lib, &lib);
    lib.mLibraryListWndEbook = second;
    ASSERT_EQ(second->CreateLibraryListWnd(), 0);
    EXPECT_TRUE(second->IsHidden());
    rsEvent down = window_test::KeyEvent(tkeyClick, EKEYDOWN);
    rsEvent right = window_test::KeyEvent(tkeyClick, EKEYRIGHT);
    second->ShowWindow();
    lib.GrafixWndProc(nullptr, &down, 0);
    EXPECT_TRUE(w.LibraryShown());
    EXPECT_FALSE(second->IsHidden());
    lib.GrafixWndProc(nullptr, &right, 0);
    EXPECT_TRUE(second->IsHidden());
    EXPECT_TRUE(w.LibraryShown());
    // Hidden, it takes nothing: Down closes the library.
    lib.GrafixWndProc(nullptr, &down, 0);
    EXPECT_FALSE(w.LibraryShown());
    // Shown over a shown library, it goes with it.
    w.OpenLibrary();
    second->ShowWindow();
    lib.mWndHiddenByListWnd = false;
    lib.CloseLibrary();
    EXPECT_TRUE(second->IsHidden());
    EXPECT_TRUE(lib.mWndHiddenByListWnd);
    EXPECT_FALSE(w.LibraryShown());
    delete window;
    MGrafixProc::ReleaseUILock();
  });
}

// "View" leads the option menu only for the document types the viewer knows, 1 to 9; a row of
// any other listed type offers the rest. Deleting all while a document shows closes it first.
TEST_F(EbookAppTest, ViewIsOfferedForTypesOneToNineAndDeletingAllClosesTheShownDocument) {
  RunApp([&] {
    MGrafixProc::ObtainUILock();
    auto* window = new Window;
    Window& w = *window;
    const struct {
      UINT8 type;
      bool view;
    } kTypes[] = {{1, true}, {9, true}, {10, false}, {255, false}};
    for (const auto& t : kTypes) {
      const std::u16string name = u"t" + std::u16string(1, static_cast<char16_t>(u'a' + t.type % 26)) + u".doc";
      AddSizedDocument(u"/c/", name, 10, t.type);
    }
    w.OpenLibrary();
    CLibraryWndEbook& lib = *w.LibraryWnd();
    for (UINT32 i = 0; i < 4; ++i) {
      Focus(lib, i);
      const CListBoxItem* row = lib.CurrentListBox()->GetListBoxItem(i);
      SCOPED_TRACE(row->mListBoxItemCmd);
      const bool view = row->mListBoxItemCmd >= 1 && row->mListBoxItemCmd <= 9;
      EXPECT_EQ(OptionRows(lib), view ? "170,-1,-1,-1,76,61" : "-1,-1,-1,76,61");
    }
    lib.CloseLibrary();

    // The shown document goes with the others: the viewer is shut before its file is deleted.
    AddPdf(u"/c/shown.pdf");
    AddRow(u"/c/", u"shown.pdf");
    w.OpenLibrary();
    Focus(lib, 0);
    ASSERT_EQ(Narrow(lib.CurrentListBox()->GetCurrentItemText()), "shown.pdf");
    Choose(lib, 170);
    ASSERT_TRUE(PicselAgent->IsPicselActive());
    w.OpenLibrary();
    Choose(lib, 173);
    UINT32 ticks = 1;
    lib.DoHandlePopupWndEvent(EPopupSavedAndClosed, 0, &ticks);
    lib.HandleDialogWndEvent(EDlgWndClose, EIDYES, 0);
    w.Send(ECMD_MAIN_EBOOK_UIEVENT, ECMD_MULTIPLE_OPERATION, {173});
    EXPECT_FALSE(PicselAgent->IsPicselActive());
    EXPECT_EQ(LibraryRows(lib), "Empty  -1\n");
    EXPECT_EQ(LastDialog(), "Deleted");
    gDialogManager->DeleteAllAppDialog();
    delete window;
    MGrafixProc::ReleaseUILock();
  });
}

// A rename notice of the shown document shows it under its new name; one of another file, or
// one whose counts run past the notice, changes nothing.
TEST_F(EbookAppTest, ARenameOfTheShownDocumentShowsItUnderItsNewName) {
  RunApp([&] {
    AddPdf(u"/c/rgb.pdf");
    MGrafixProc::ObtainUILock();
    auto* window = new Window;
    Window& w = *window;
    std::vector<UINT8> play{0, 3, 0};
    for (UINT8 b : Wide(u"/c/rgb.pdf")) play.push_back(b);
    play.push_back(0);
    w.Send(IPC_CMD_FILE, IPC_SUB_CMD_PLAY_FILE, play);
    ASSERT_TRUE(PicselAgent != nullptr && PicselAgent->IsPicselActive());
    auto notice = [](const std::u16string& from, const std::u16string& to, UINT8 toCount) {
      std::vector<UINT8> n{static_cast<UINT8>(from.size() + 1), 0};
      for (UINT8 b : Wide(from)) n.push_back(b);
      n.push_back(toCount);
      n.push_back(0);
      for (UINT8 b : Wide(to)) n.push_back(b);
      return n;
    };
    const struct {
      const char16_t* from;
      const char16_t* to;
      int countPast;  // added to the new name's count
      const char16_t* shown;
    } kCases[] = {
        {u"/c/other.pdf", u"/c/x.pdf", 0, u"/c/rgb.pdf"},
        {u"/c/rgb.pdf", u"/c/long name.pdf", 1, u"/c/rgb.pdf"},
        {u"/c/rgb.pdf", u"/c/new.pdf", 0, u"/c/new.pdf"},
    };
    for (const auto& c : kCases) {
      const std::u16string to = c.to;
      w.Send(APP_DEFINED_EVENT, 5, notice(c.from, to, static_cast<UINT8>(to.size() + 1 + c.countPast)));
      EXPECT_EQ(w.GetFilePath(), c.shown);
    }
    delete window;
    MGrafixProc::ReleaseUILock();
  });
}

// Ending every application tells the documents application to close even with the window
// system's closing bit set: every application sets that bit as it closes (the album, ended
// first, leaves it set), and the documents application, taken for one already closing, was
// never told and was waited for for good.
TEST_F(EbookAppTest, EndingEveryApplicationClosesItWhateverTheSharedClosingBitSays) {
  RunApp([&] {
    Window w;
    eBook = &w;
    NU_Set_Events(&evGrafixDefaultEvent, EV_EBOOK_LAUNCH | EV_APPLICATION_EXIT, NU_OR);
    EXPECT_FALSE(CEbookWnd::Closing());
    // As the application's task does once it closes: the running bit goes.
    PressStopWhen([] { return CEbookWnd::Closing(); },
                  [] { NU_Set_Events(&evGrafixDefaultEvent, ~EV_EBOOK_LAUNCH, NU_AND); });
    MGrafixProc::ObtainUILock();
    CAppMsgTask manager;
    EXPECT_EQ(manager.HandleCPCmdAppEnd(), EAppEbookViewer);
    EndStopKey();
    MGrafixProc::ReleaseUILock();
    EXPECT_TRUE(CEbookWnd::Closing());
    eBook = nullptr;
  });
}

}  // namespace
