// The data manager task "DB Insert" on its queue: each command and the replies it sends the
// application manager, the update flag it leaves, the card's 500-tick wait (re-armed by a
// second insertion, cancelled by a removal) and the start-up rebuild when the flag says the
// library may be behind.

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "base/app_notices.h"
#include "Apps/Common/inc/DataManagerTask.h"
#include "FSDB/MediaDB/MetaDB.h"
#include "FSDB/port/fsdb.h"
#include "FSDB/port/fsdb_task.h"
#include "base/ipc_categories.h"
#include "MsgRouter/src/FileMgr/ipc_file_control.h"
#include "QNV5/API/qnv5.h"
#include "api_fixture.h"
#include "fsdb_fixture.h"
#include "base/base/platform.h"
#include "base/base/task_entries.h"
#include "tests/support/standin_window.h"
#include "support/modem_link.h"
#include "tests/Apps/Common/Window/window_board.h"
#include "tests/support/music_engine_stop.h"

namespace {

using qnv5test::run;

class DataManagerTaskTest : public window_test::WindowBoard {
 protected:
  static constexpr uint32_t kC = 2048, kCSize = 65536, kA = kC + kCSize, kASize = 16384, kB = kA + kASize,
                            kBSize = 20480;

  // One image partitioned by sfdisk into /c/ (the database), /a/ and /b/, made by mkfs.fat.
  void SetUp() override {
    WindowBoard::SetUp();
    image_ = tmp_ / "drives.img";
    qnv5test::make_image(image_, uint64_t{kB + kBSize} * 512);
    run("printf 'label: dos\\nstart=" + std::to_string(kC) + ", size=" + std::to_string(kCSize) +
        ", type=6\\nstart=" + std::to_string(kA) + ", size=" + std::to_string(kASize) + ", type=6\\nstart=" +
        std::to_string(kB) + ", size=" + std::to_string(kBSize) + ", type=6\\n' | sfdisk -q '" + image_ + "'");
    run("mkfs.fat -F 16 -s 16 --offset " + std::to_string(kC) + " '" + image_ + "' " + std::to_string(kCSize / 2) +
        " >/dev/null && mkfs.fat -F 16 -s 2 --offset " + std::to_string(kA) + " '" + image_ + "' " +
        std::to_string(kASize / 2) + " >/dev/null && mkfs.fat -F 16 -s 2 --offset " + std::to_string(kB) + " '" +
        image_ + "' " + std::to_string(kBSize / 2) + " >/dev/null");
    run("MTOOLS_SKIP_CHECK=1 mmd -i '" + image_ + "@@" + std::to_string(uint64_t{kA} * 512) + "' ::/Sounds");
    card_ = std::make_unique<qnv5test::ImageDevice>(image_, u"/dev/sd", kB + kBSize);
  }
  void TearDown() override {
    testsupport::StopFileSystem();
    WindowBoard::TearDown();
  }

 public:
  NU_TASK* SpawnTask(const char* name, OPTION priority, std::function<void()> body) {
    return Spawn(name, priority, std::move(body));
  }

 protected:

  // The drives mounted, the database task started as the phone starts it, the modem link up,
  // the manager's queue the task answers on, and the task itself; then the body.
  void RunTask(std::function<void()> body) {
    Run([&] {
      ASSERT_EQ(qnv5_init(), 0);
      ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
      ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr), 0);
      ASSERT_EQ(qnv5_mount(u"/dev/sd1", u"/a/", u"ZUZARU", 0, nullptr), 0);
      ASSERT_EQ(qnv5_mount(u"/dev/sd2", u"/b/", u"ZUZARU", 0, nullptr), 0);
      fsdbtest::StartDatabaseTask(this, &queue_words_);
      ASSERT_EQ(FSDB_Startup("fsdb.db"), 0);
      MetaDB::Prepare();
      InitMusicEngine();
      testsupport::TheModemLink().Start();
      NU_Set_Events(&evGrafixDefaultEvent, EV_GRAFIX_STARTED, NU_OR);
      mMainTContainer = CAsyncTimerContainer::CreateContainer("MainTContainer");
      std::memset(&AppComQueue, 0, sizeof AppComQueue);
      ASSERT_EQ(NU_Create_Queue(&AppComQueue, const_cast<CHAR*>("AppQueue"), app_queue_, 64, NU_VARIABLE_SIZE, 8,
                                NU_FIFO),
                NU_SUCCESS);
      ASSERT_EQ(Application_Initialize_DBInsert(), NU_SUCCESS);
      body();
      // The database closes with the machine, as at power-off: the next case opens its own.
      FSDB_Shutdown("fsdb.db");
    });
  }

  static void Send(UINT32 main, UINT32 sub) {
    UNSIGNED record[2] = {main, sub};
    ASSERT_EQ(NU_Send_To_Queue(&QDataManager, record, 2, NU_SUSPEND), NU_SUCCESS);
  }
  // The replies within `ticks`, as "MAIN/SUB" with the family's last hex digit. The file
  // service's notices to the applications, which share the queue, are not replies: dropped.
  static std::vector<std::string> Replies(UNSIGNED ticks) {
    std::vector<std::string> got;
    for (;;) {
      UNSIGNED r[8] = {}, size = 0;
      if (NU_Receive_From_Queue(&AppComQueue, r, 8, &size, ticks) != NU_SUCCESS) break;
      if (r[0] == APP_DEFINED_EVENT && size == 5) {
        PublishMessage notice;
        std::memcpy(&notice, r, sizeof notice);
        notice.deleteData();
        continue;
      }
      got.push_back(std::to_string(r[0] & 0xF) + "/" + std::to_string(r[1]));
      ticks = 1;
    }
    return got;
  }
  static int Flag() {
    UINT8 flag = 9;
    CDataManager::GetUpdateFlag(&flag);
    return flag;
  }

  qnv5test::TempDir tmp_;
  qnv5test::ImageDevice flash_{qnv5test::codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1};
  std::string image_;
  std::unique_ptr<qnv5test::ImageDevice> card_;
  std::vector<std::vector<UNSIGNED>> queue_words_;
  UNSIGNED app_queue_[64] = {};
};

using V = std::vector<std::string>;

TEST_F(DataManagerTaskTest, EachCommandAnswersItsReplyAndLeavesTheUpdateFlag) {
  RunTask([&] {
    gTflashStatus = 0;
    T_FLASHUPdateStatus = 0;
    // "4/..." is CMD_UMS_EVENT, "5/..." CMD_MTP_EVENT, "7/..." CMD_TFLASH_EVENT.
    const struct {
      const char* name;
      UINT32 main, sub;
      V replies;
      int flag;
    } kCases[] = {
        {"mass storage opens", CMD_UMS_EVENT, SUB_CMD_UMS_CONNECT, {}, 1},
        {"mass storage ends: the drives rebuilt", CMD_UMS_EVENT, SUB_CMD_UMS_DISCONNECT, {"4/3"}, 0},
        {"media player opens", CMD_MTP_EVENT, SUB_CMD_MTP_CONNECT, {}, 1},
        {"media player ends", CMD_MTP_EVENT, SUB_CMD_MTP_DISCONNECT, {"5/4"}, 0},
        {"a reply's own code is no command", CMD_UMS_EVENT, SUB_CMD_UMS_DB_INIT_COMPLETE, {}, 0},
        {"nor is the media player's init", CMD_MTP_EVENT, SUB_CMD_MTP_INIT_COMPLETE, {}, 0},
        {"the language update", CMD_UMS_EVENT, SUB_CMD_DB_UPDATE_START, {"4/10"}, 0},
        {"a damaged table's rebuild", CMD_UMS_EVENT, SUB_CMD_ERRDB_UPDATE_START, {"4/12"}, 0},
        {"the card's rebuild without a card", CMD_TFLASH_EVENT, SUB_CMD_TFLASH_CONNECT, {"7/5"}, 0},
        {"start-up with the library in step", CMD_CP_EVENT, SUB_CMD_DB_INIT_DONE, {"4/7"}, 0},
        {"mass storage opens again", CMD_UMS_EVENT, SUB_CMD_UMS_CONNECT, {}, 1},
        {"start-up after it: the library rebuilt", CMD_CP_EVENT, SUB_CMD_DB_INIT_DONE, {"4/4", "4/6"}, 0},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      testsupport::TheModemLink().Clear();
      Send(c.main, c.sub);
      EXPECT_EQ(Replies(200), c.replies);
      EXPECT_EQ(Flag(), c.flag);
      // Start-up acknowledges the modem side's database first: {512, 9}, no payload.
      const auto& sent = testsupport::TheModemLink().Sent();
      if (c.main == CMD_CP_EVENT) {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].main, 512u);
        EXPECT_EQ(sent[0].sub, 9u);
        EXPECT_TRUE(sent[0].payload.empty());
      } else {
        EXPECT_TRUE(sent.empty());
      }
    }
    // The language update is skipped while the flag is set; the stop request is cleared.
    CDataManager::SetUpdateFlag(1);
    gLangDBUpdateStop = 1;
    Send(CMD_UMS_EVENT, SUB_CMD_DB_UPDATE_START);
    EXPECT_EQ(Replies(200), V{"4/10"});
    EXPECT_EQ(gLangDBUpdateStop, 0);
  });
}

TEST_F(DataManagerTaskTest, TheCardIsRebuiltFiveHundredTicksAfterItsLastInsertion) {
  RunTask([&] {
    Send(CMD_TFLASH_EVENT, SUB_CMD_TFLASH_DB_UPDATE_READY);
    EXPECT_EQ(Replies(300), V{});
    Send(CMD_TFLASH_EVENT, SUB_CMD_TFLASH_DB_UPDATE_READY);  // re-armed from the full time
    EXPECT_EQ(Replies(kCardSettleTicks - 20), V{});
    EXPECT_EQ(Replies(60), V{"7/4"});
    EXPECT_EQ(Replies(1000), V{});  // once
    Send(CMD_TFLASH_EVENT, SUB_CMD_TFLASH_DB_UPDATE_READY);
    EXPECT_EQ(Replies(100), V{});
    Send(CMD_TFLASH_EVENT, SUB_CMD_TFLASH_DISCONNECT);  // the card went: no answer at all
    EXPECT_EQ(Replies(1000), V{});
  });
}

// The card pulled during the rebuild at the end of a mass-storage connection: the failure
// reply, and the flag stays set; at the next start the library is rebuilt, and the flag is
// cleared only once that rebuild went through.
TEST_F(DataManagerTaskTest, AFailedRebuildKeepsTheFlagUntilARebuildGoesThrough) {
  RunTask([&] {
    gTflashStatus = 1;
    T_FLASHUPdateStatus = 3;
    Send(CMD_UMS_EVENT, SUB_CMD_UMS_CONNECT);
    card_->fail_from(kB);
    Send(CMD_UMS_EVENT, SUB_CMD_UMS_DISCONNECT);
    EXPECT_EQ(Replies(500), V{"4/5"});
    EXPECT_EQ(Flag(), 1);
    Send(CMD_CP_EVENT, SUB_CMD_DB_INIT_DONE);
    EXPECT_EQ(Replies(500), (V{"4/4", "4/6"}));
    EXPECT_EQ(Flag(), 1);
    Send(CMD_TFLASH_EVENT, SUB_CMD_TFLASH_CONNECT);
    EXPECT_EQ(Replies(500), V{"7/7"});
    card_->fail_from(UINT32_MAX);
    Send(CMD_CP_EVENT, SUB_CMD_DB_INIT_DONE);
    EXPECT_EQ(Replies(500), (V{"4/4", "4/6"}));
    EXPECT_EQ(Flag(), 0);
    gTflashStatus = 0;
    T_FLASHUPdateStatus = 0;
  });
}

// The file service's deletes tell the library for their time; a rebuild owed before one (here
// a mass-storage connection that was never followed by its rebuild) is still owed afterwards
// and runs at the next start. With nothing owed the flag is clear again after each delete.
TEST_F(DataManagerTaskTest, AnOwedRebuildSurvivesTheFileServicesDeletesAndRunsAtTheNextStart) {
  RunTask([&] {
    auto wide = [](const std::u16string& path) {
      std::vector<UINT8> p;
      for (char16_t c : path) p.insert(p.end(), {static_cast<UINT8>(c & 0xFF), static_cast<UINT8>(c >> 8)});
      p.insert(p.end(), {0, 0});
      return p;
    };
    // A first start leaves the library in step with the drives.
    Send(CMD_CP_EVENT, SUB_CMD_DB_INIT_DONE);
    Replies(500);
    ASSERT_EQ(Flag(), 0);
    IPCFileControl server;
    for (const bool owed : {false, true}) {
      SCOPED_TRACE(owed ? "a rebuild owed" : "nothing owed");
      if (owed) Send(CMD_UMS_EVENT, SUB_CMD_UMS_CONNECT);
      EXPECT_EQ(Replies(200), V{});
      ASSERT_EQ(Flag(), owed ? 1 : 0);
      ASSERT_EQ(qnv5_mkdir(u"/a/Old", 0), 0);
      for (const char16_t* file : {u"/a/Sounds/x.mp3", u"/a/Old/y.txt"}) {
        const t_int32 fd = qnv5_open(file, O_WRONLY | O_CREAT);
        ASSERT_GE(fd, 0);
        qnv5_close(fd);
      }
      const struct {
        UINT8 sub;
        const char16_t* path;
      } kDeletes[] = {{IPC_SUB_CMD_DELETE_FILE, u"/a/Sounds/x.mp3"}, {IPC_SUB_CMD_DELETE_FOLDER, u"/a/Old"}};
      for (const auto& d : kDeletes) {
        testsupport::TheModemLink().Clear();
        const std::vector<UINT8> payload = wide(d.path);
        server.command(d.sub, payload.data(), static_cast<UINT32>(payload.size()));
        const auto& sent = testsupport::TheModemLink().Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().payload, (std::vector<uint8_t>{0, 0, 0, 0})) << "deleted";
        EXPECT_EQ(Flag(), owed ? 1 : 0);
      }
    }
    Send(CMD_CP_EVENT, SUB_CMD_DB_INIT_DONE);
    EXPECT_EQ(Replies(500), (V{"4/4", "4/6"})) << "the start-up rebuild ran";
    EXPECT_EQ(Flag(), 0);
  });
}

}  // namespace
