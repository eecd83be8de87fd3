// The documents application's window on the real tables and window system: its start refused
// while the running bit holds, the main menu told only of the application's own end, the lock
// and Bluetooth visibility commands (row, read-only attribute, message to the modem side), the
// memory-card question and its answers, and hostile modem-side payloads into the running
// window.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/task.h"
#include "Apps/DB/FileViewerDBMgr.h"
#include "Apps/EBook/inc/EbookWnd.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "MsgRouter/inc/ipc_categories.h"
#include "base/base/superpage.h"
#include "base/base/platform.h"
#include "base/key.h"
#include "drivers/UTIL/dsplock.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/power/power_manager.h"
#include "support/modem_link.h"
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
    for (int i = 0; i < 100000; ++i) {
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

}  // namespace
