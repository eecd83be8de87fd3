// The card-watch task on the storage bench: the real card layer, block calls and file system
// over the SD host model with the embedded flash and the micro-SD slot, in simulated time. The
// modem side's reports reach the task through the router's stand-in, as the link's handler
// hands them on; what the task tells the USB mode manager, the application manager and the
// modem side is read back from their recording stand-ins. mtools and fsck.fat judge the card.

#include "MsgRouter/src/FileMgr/watch_card.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/UNICODE/qnv5_codepage_layout.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"
#include "Startup/startup.h"
#include "QNV5/PIL/nand.h"
#include "QNV5/image_device.h"
#include "tests/support/standin_window.h"
#include "MsgRouter/inc/msgrouter.h"
#include "support/modem_link.h"
#include "usb/ums_mtp.h"
#include "tests/drivers/NAND/storage_fixture.h"

namespace {

using namespace storage_test;

constexpr UINT32 kSlot = 8, kFormat = 0x20000000;
constexpr UINT8 kSlotSub = 6, kFormatSub = 5;

// Everything the task told the others since the last look.
struct Told {
  std::vector<UNSIGNED> usb;   // events on UMS_MTP_Queue
  std::vector<UNSIGNED> app;   // subs of {CMD_TFLASH_EVENT, sub} on AppComQueue
  std::vector<int> modem;      // status bytes of {1, 2, status}
  bool operator==(const Told&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Told& t) {
  auto list = [&os](const char* name, const auto& v) {
    os << name << " {";
    for (auto x : v) os << " " << x;
    os << " } ";
  };
  list("usb", t.usb);
  list("app", t.app);
  list("modem", t.modem);
  return os;
}

class WatchCardTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    // The flash as the factory leaves it: the code-page area in its place.
    std::ifstream in(QNV5_CODEPAGE_AREA, std::ios::binary);
    const std::vector<uint8_t> area{std::istreambuf_iterator<char>(in), {}};
    PutFileBytes("flash.img", 0x3C00000 + uint64_t{QNV5_CP_AREA_START} * 512, area);
  }

  // The body runs with the file system up as start-up leaves it (its flash device and start-up
  // code page; the internal drives play no part) and the task started at its table priority.
  void RunWithTask(std::function<void()> body) {
    Run([&] {
      ThePanic.m_PanicMode = FALSE;  // armed, as after start-up's arming
      gDebugMask |= KCOMMON | KSERIAL;
      SystemMemory_Init();
      ASSERT_EQ(qnv5_init(), 0);
      t_physical_device_op op{};
      ASSERT_EQ(qnv5_pdev_mmc_heronp_get_op(&op), 0);
      ASSERT_GE(qnv5_pdev_reg(&op, QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
      InstallHooks();  // as the start-up does: the card's notices reach the USB side
      testsupport::TheModemLink().Start();
      standin::CreateAppComQueue();
      Init_UMS();
      CreateUmsMtpQueues();
      Spawn("T_WATCH", 15, [] { watch_card_Task(0, nullptr); });
      Settle();
      body();
      EXPECT_EQ(qnv5_terminate(), 0);
    });
  }

  // A modem-side message as the router hands it on; returns once the task has dealt with it.
  static void Deliver(UINT32 main, UINT8 sub, std::vector<UINT8> payload) {
    testsupport::ModemLink::Publish(main, sub, payload);
    Settle();
  }
  // The shell's test input goes straight to the task's queue.
  static void ShellTestInput() {
    UNSIGNED word = 20;
    ASSERT_EQ(NU_Send_To_Queue(WatchCard_GetQueue(), &word, 1, NU_NO_SUSPEND), NU_SUCCESS);
    Settle();
  }

  // Until the task waits on an empty queue again.
  static void Settle() {
    for (int i = 0; i < 1000; ++i) {
      NU_Sleep(10);
      CHAR name[NU_MAX_NAME];
      VOID* start = nullptr;
      UNSIGNED size = 0, available = 0, messages = 0, message_size = 0, waiting = 0;
      OPTION type = 0, suspend = 0;
      NU_TASK* first = nullptr;
      if (NU_Queue_Information(WatchCard_GetQueue(), name, &start, &size, &available, &messages, &type,
                               &message_size, &suspend, &waiting, &first) == NU_SUCCESS &&
          messages == 0 && waiting == 1) {
        return;
      }
    }
    ADD_FAILURE() << "the card-watch task did not come back to its queue";
  }

  static Told TakeTold() {
    Told t;
    UNSIGNED words[6];
    UNSIGNED size = 0;
    while (NU_Receive_From_Queue(&UMS_MTP_Queue, words, 6, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      EXPECT_EQ(size, 1u);
      t.usb.push_back(words[0]);
    }
    while (NU_Receive_From_Queue(&AppComQueue, words, 6, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      EXPECT_EQ(size, 2u);
      EXPECT_EQ(words[0], CMD_TFLASH_EVENT);
      t.app.push_back(words[1]);
    }
    for (const auto& m : testsupport::TheModemLink().Sent()) {
      EXPECT_EQ(m.main, 1u);
      EXPECT_EQ(m.sub, 2u);
      EXPECT_EQ(m.payload.size(), 1u);
      if (!m.payload.empty()) t.modem.push_back(m.payload[0]);
    }
    testsupport::TheModemLink().Clear();
    return t;
  }

  static bool Printed(const std::string& line) {
    for (const std::string& t : printed()) {
      if (t == line + "\r\n") return true;
    }
    return false;
  }
  static bool IsFolder(const char16_t* path) {
    t_stat st{};
    return qnv5_stat(path, &st) == 0 && (st.st_mode & 0x10) != 0;  // the FAT directory attribute
  }

  // A 32 MB card formatted by mkfs.fat as FAT16 with one file: over the whole card, or in the
  // one partition of a table sfdisk writes, as cards usually come.
  void InsertFormattedCard(bool partitioned = false) {
    const std::string p = path("card.img");
    std::string volume = p;
    if (partitioned) {
      qnv5test::run("truncate -s 32M '" + p + "' && echo 'start=2048, type=6' | sfdisk -q '" + p +
                    "' && mkfs.fat -F 16 --offset 2048 '" + p + "' 31744");
      volume += "@@1M";
    } else {
      qnv5test::run("mkfs.fat -C -F 16 '" + p + "' 32768");
    }
    const std::string note = path("note.txt");
    std::ofstream(note) << "a note on the card";
    qnv5test::run("MTOOLS_SKIP_CHECK=1 mcopy -i '" + volume + "' '" + note + "' ::/NOTE.TXT");
    std::string error;
    auto image = board::CardImage::open(p, &error);
    ASSERT_NE(image, nullptr) << error;
    card.insert(std::move(image));
  }
  std::string CardListing() {
    return qnv5test::run("MTOOLS_SKIP_CHECK=1 mdir -i '" + path("card.img") + "' ::/");
  }
};

TEST_F(WatchCardTest, AnInsertedCardIsMountedWithItsFoldersAndReportedOnce) {
  InsertFormattedCard();
  RunWithTask([&] {
    std::vector<std::pair<UINT32, UINT8>> subscribed;
    for (const auto& s : testsupport::ModemLink::Subscriptions()) {
      EXPECT_EQ(s.queue, WatchCard_GetQueue());
      subscribed.push_back({s.main, s.sub});
    }
    EXPECT_EQ(subscribed, (std::vector<std::pair<UINT32, UINT8>>{{8, 6}, {0x20000000, 5}}));

    Deliver(kSlot, kSlotSub, {1});
    EXPECT_EQ(SD_Inserted, 1u);
    EXPECT_TRUE(IsFolder(u"/b/My photos"));
    EXPECT_TRUE(IsFolder(u"/b/My video clips"));
    EXPECT_EQ(TakeTold(), (Told{{EV_USB_TFLASH_INSERTED}, {SUB_CMD_TFLASH_CONNECT}, {1}}));

    // A second report brings nothing up again: the bus stays quiet and nobody hears of it.
    const size_t commands = host.trace().size();
    Deliver(kSlot, kSlotSub, {1});
    EXPECT_TRUE(Printed("SD card is already inserted"));
    EXPECT_EQ(host.trace().size(), commands);
    EXPECT_EQ(TakeTold(), Told{});

    // Neither does a report of another value, or of another category.
    Deliver(kSlot, kSlotSub, {7});
    EXPECT_TRUE(Printed("[WCARD task] wrong event message from MSM"));
    Deliver(kSlot, 2, {0});
    EXPECT_EQ(TakeTold(), Told{});
    EXPECT_EQ(SD_Inserted, 1u);
  });
  const std::string listing = CardListing();
  EXPECT_NE(listing.find("My photos"), std::string::npos) << listing;
  EXPECT_NE(listing.find("My video clips"), std::string::npos) << listing;
  EXPECT_NE(listing.find("NOTE"), std::string::npos) << listing;
  qnv5test::run("fsck.fat -n '" + path("card.img") + "'");
}

TEST_F(WatchCardTest, APulledCardIsUnmountedByForceAndItsOpenFileReportsEjected) {
  InsertFormattedCard();
  RunWithTask([&] {
    Deliver(kSlot, kSlotSub, {1});
    TakeTold();
    const t_int32 fd = qnv5_open(u"/b/NOTE.TXT", O_RDONLY);
    ASSERT_GE(fd, 0);
    char text[4];
    ASSERT_EQ(qnv5_read(fd, text, sizeof text), 4);

    card.remove();
    Deliver(kSlot, kSlotSub, {0});
    EXPECT_TRUE(Printed("SD card is removed"));
    EXPECT_EQ(SD_Inserted, 0u);
    EXPECT_EQ(qnv5_read(fd, text, sizeof text), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EEJECT);
    EXPECT_EQ(qnv5_close(fd), 0);
    t_statfs s{};
    EXPECT_NE(qnv5_statfs(u"/b/", &s), 0) << "/b/ is gone";
    EXPECT_EQ(TakeTold(), (Told{{EV_USB_TFLASH_REMOVED}, {SUB_CMD_TFLASH_DISCONNECT}, {}}));

    // A removal report with no card changes nothing and tells nobody.
    Deliver(kSlot, kSlotSub, {0});
    EXPECT_TRUE(Printed("SD card is already removed"));
    EXPECT_EQ(TakeTold(), Told{});

    // Flash I/O goes on: the card layer freed the bus from the card that went.
    alignas(4) UINT8 sector[512];
    EXPECT_EQ(Flash_Read_Data(sector, 0x3C00000, sizeof sector), 0);
  });
}

TEST_F(WatchCardTest, AnUnformattedCardAsksForAFormatThatBringsItUp) {
  InsertCard(16ull << 20);
  RunWithTask([&] {
    Deliver(kSlot, kSlotSub, {1});
    EXPECT_TRUE(Printed("SD card need a format."));
    EXPECT_EQ(SD_Inserted, 1u) << "so that the format can reach it";
    EXPECT_EQ(TakeTold(), (Told{{}, {SUB_CMD_TFLASH_NEED_FORMAT}, {2}}));

    // Only the byte 1 asks for a format.
    const size_t commands = host.trace().size();
    Deliver(kFormat, kFormatSub, {0});
    Deliver(kFormat, kFormatSub, {2});
    EXPECT_EQ(host.trace().size(), commands);
    EXPECT_EQ(TakeTold(), Told{});

    Deliver(kFormat, kFormatSub, {1});
    EXPECT_TRUE(Printed("[success] format SD"));
    EXPECT_EQ(TakeTold(), (Told{{EV_USB_TFLASH_INSERTED}, {SUB_CMD_TFLASH_CONNECT}, {1}}));
    t_statfs s{};
    ASSERT_EQ(qnv5_statfs(u"/b/", &s), 0);
    EXPECT_EQ(s.f_type, 0x16u) << "16 MB is FAT16, as its size calls for";
  });
  qnv5test::run("fsck.fat -n '" + path("card.img") + "'");
}

// The format request erased the card's first sectors before anything else: a mounted card lost
// its partition table under the mounted volume, and the format then failed on the registered
// device. Now the whole card becomes the new volume once the old one is let go.
TEST_F(WatchCardTest, AMountedCardIsFormattedOnceLetGoAndNeverUnderAnOpenFile) {
  InsertFormattedCard(true);
  RunWithTask([&] {
    Deliver(kSlot, kSlotSub, {1});
    TakeTold();
    const std::vector<uint8_t> boot = FileBytes("card.img", 0, 1024);

    const t_int32 fd = qnv5_open(u"/b/NOTE.TXT", O_RDONLY);
    ASSERT_GE(fd, 0);
    Deliver(kFormat, kFormatSub, {1});
    EXPECT_EQ(TakeTold(), (Told{{}, {}, {0}})) << "refused while a file is open";
    EXPECT_EQ(FileBytes("card.img", 0, 1024), boot) << "the card is untouched";
    char text[4];
    EXPECT_EQ(qnv5_read(fd, text, sizeof text), 4);
    EXPECT_EQ(qnv5_close(fd), 0);

    Deliver(kFormat, kFormatSub, {1});
    EXPECT_EQ(TakeTold(), (Told{{EV_USB_TFLASH_INSERTED}, {SUB_CMD_TFLASH_CONNECT}, {1}}));
    t_stat st{};
    EXPECT_NE(qnv5_stat(u"/b/NOTE.TXT", &st), 0) << "a new, empty volume";
    EXPECT_FALSE(IsFolder(u"/b/My photos"));
    t_statfs s{};
    EXPECT_EQ(qnv5_statfs(u"/b/", &s), 0);
  });
  qnv5test::run("fsck.fat -n '" + path("card.img") + "'");
  EXPECT_EQ(CardListing().find("NOTE"), std::string::npos);
}

TEST_F(WatchCardTest, ACardThatFailsIdentificationIsUnrecognisedAndLeftAlone) {
  // Above 2 GB the card is high capacity and never powers up for this host.
  InsertCard(3ull << 30);
  RunWithTask([&] {
    Deliver(kSlot, kSlotSub, {1});
    EXPECT_TRUE(Printed("Error in watch_card_Task] sdif_bus_share : 3"));
    EXPECT_TRUE(Printed("SD card is not recognized."));
    EXPECT_EQ(SD_Inserted, 0u);
    EXPECT_EQ(TakeTold(), (Told{{}, {SUB_CMD_TFLASH_UNRECOGNIZED}, {0}}));

    // With no card a format request writes nothing and fails.
    const size_t commands = host.trace().size();
    Deliver(kFormat, kFormatSub, {1});
    EXPECT_EQ(host.trace().size(), commands);
    EXPECT_EQ(TakeTold(), (Told{{}, {}, {0}}));

    // The serial shell's test input reports an unrecognised card whatever is in the slot.
    ShellTestInput();
    EXPECT_EQ(TakeTold(), (Told{{}, {SUB_CMD_TFLASH_UNRECOGNIZED}, {0}}));
  });
}

}  // namespace
