// The logical units' own checks, below the transport: runs of blocks against each unit's end,
// block 0 kept in RAM, the status of a run that starts at block 0, and the card unit's answers
// once the card is gone, through a PC. No storage is up here: a run that passes the unit's
// checks reaches the flash or card driver, which refuses it with its own code.

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/PIL/nand.h"
#include "platform/pchost/bot_client.h"
#include "tests/usb/usb_fixture.h"
#include "usb/scsi_ram.h"
#include "usb/ums_mtp.h"

namespace {

class LogicalUnitsTest : public usb_test::UsbBoardTest {};

// A unit of 10 blocks past block 0: a run must end at block 10, wherever it starts.
TEST_F(LogicalUnitsTest, RunsAreCheckedWholeAgainstTheUnitsEnd) {
  RunSession([&] {
    gTflashInserted = 1;
    scsi_nand_init(scsi_nand_disk);  // no file system: a unit of block 0 alone
    relative_start[1] = relative_start[0] + 10;
    scsi_tflash_disk->num_blocks = 10;  // the card's size stays when its partition cannot be read
    ASSERT_EQ(scsi_tflash_init(scsi_tflash_disk), NU_SUCCESS);
    struct Case {
      UINT32 block, count;
      bool inside;
    };
    const Case kCases[] = {
        {1, 10, true},  {10, 1, true},  {9, 2, true},   {10, 2, false},
        {8, 5, false},  {11, 1, false}, {1, 128, false}, {0xFFFFFFFF, 2, false},
    };
    std::vector<UINT8> buffer(128 * 512);
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << "blocks " << c.block << " + " << c.count);
      for (bool write : {false, true}) {
        const STATUS nand = write ? scsi_USBNand_write(nullptr, c.block, buffer.data(), c.count)
                                  : scsi_USBNand_read(nullptr, c.block, buffer.data(), c.count);
        const STATUS card = write ? scsi_USBTFlash_write(nullptr, c.block, buffer.data(), c.count)
                                  : scsi_USBTFlash_read(nullptr, c.block, buffer.data(), c.count);
        // Inside, the drivers answer for themselves: no flash here, no card in the slot.
        EXPECT_EQ(nand, c.inside ? kNandNotSelected : NU_USB_INVLD_ARG);
        EXPECT_EQ(card, c.inside ? kNandNoCard : NU_USB_INVLD_ARG);
      }
    }
    gTflashInserted = 0;
  });
}

// Block 0 is the boot record in RAM: a PC's write to it is read back and reaches no medium;
// the blocks after it in the same run move as usual and the run answers their status.
TEST_F(LogicalUnitsTest, BlockZeroIsTheBootRecordInRam) {
  RunSession([&] {
    scsi_nand_init(scsi_nand_disk);
    relative_start[1] = relative_start[0] + 10;
    std::vector<UINT8> block(2 * 512, 0);
    ASSERT_EQ(scsi_USBNand_read(nullptr, 0, block.data(), 1), NU_SUCCESS);
    EXPECT_EQ((std::vector<UINT8>(block.begin() + 437, block.begin() + 446)),
              (std::vector<UINT8>{0x2C, 0x44, 0x63, 0x63, 0x9A, 0x6E, 0xA5, 0, 0}));
    EXPECT_EQ(block[510], 0x55);
    EXPECT_EQ(block[511], 0xAA);
    // No volume here: entry 1 says only where a partition would start.
    EXPECT_EQ(block[454], 1);
    EXPECT_EQ(std::count(block.begin() + 446, block.begin() + 510, 0), 63);
    for (size_t i = 0; i < 512; ++i) block[i] = static_cast<UINT8>(i * 7);
    EXPECT_EQ(scsi_USBNand_write(nullptr, 0, block.data(), 1), NU_SUCCESS);
    std::vector<UINT8> back(512);
    EXPECT_EQ(scsi_USBNand_read(nullptr, 0, back.data(), 1), NU_SUCCESS);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), block.begin()));
    // Two blocks from 0: the second is the flash's, which refuses; the run says so.
    EXPECT_EQ(scsi_USBNand_read(nullptr, 0, block.data(), 2), kNandNotSelected);
    EXPECT_EQ(scsi_USBNand_write(nullptr, 0, block.data(), 2), kNandNotSelected);
    // Preparing the unit again rewrites only the partition entries.
    scsi_nand_init(scsi_nand_disk);
    EXPECT_EQ(scsi_USBNand_read(nullptr, 0, back.data(), 1), NU_SUCCESS);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 446, block.begin()));
  });
}

// A card in at the session's start takes LUN 0; pulled during the session, its unit fails
// TEST UNIT READY, READ CAPACITY and reads and reports a missing medium, while INQUIRY still
// answers and the phone's own storage on LUN 1 goes on.
TEST_F(LogicalUnitsTest, APulledCardAnswersMediumNotPresent) {
  manager_task_ = true;
  gTflashInserted = 1;
  RunSession([&] {
    gUsbMode = UMS_ASK;
    SelectUMS();
    NU_Sleep(20);
    ASSERT_EQ(umsStatus, 1);
    ASSERT_TRUE(PlugAndEnumerate());
    pchost::BotClient bot(*pc_);
    const auto scsi = [&](uint8_t lun, std::vector<uint8_t> cdb, uint32_t in) {
      pchost::ScsiReply reply;
      bool done = false;
      bot.command(lun, cdb, in, {}, [&](pchost::ScsiReply r) {
        reply = std::move(r);
        done = true;
      });
      EXPECT_TRUE(WaitFor([&] { return done; }));
      return reply;
    };
    int max_lun = -1;
    bot.get_max_lun([&](int st, uint8_t m) { max_lun = st == 0 ? m : -2; });
    ASSERT_TRUE(WaitFor([&] { return max_lun != -1; }));
    EXPECT_EQ(max_lun, 1);
    EXPECT_EQ(scsi(0, {0, 0, 0, 0, 0, 0}, 0).status, 0);
    UNSIGNED removed = EV_USB_TFLASH_REMOVED;
    NU_Send_To_Queue(&UMS_MTP_Queue, &removed, 1, NU_NO_SUSPEND);
    NU_Sleep(5);
    struct Case {
      const char* name;
      std::vector<uint8_t> cdb;
      uint32_t in;
      uint8_t status;
    };
    const Case kCases[] = {
        {"TEST UNIT READY", {0x00, 0, 0, 0, 0, 0}, 0, 1},
        {"READ CAPACITY", {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, 1},
        {"READ(10) of block 0", {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 512, 1},
        {"INQUIRY", {0x12, 0, 0, 0, 36, 0}, 36, 0},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(scsi(0, c.cdb, c.in).status, c.status);
      const pchost::ScsiReply sense = scsi(0, {0x03, 0, 0, 0, 18, 0}, 18);
      ASSERT_EQ(sense.data.size(), 18u);
      EXPECT_EQ(sense.data[0], 0x70);
      EXPECT_EQ(sense.data[2], 0x02);
      EXPECT_EQ(sense.data[12], 0x3A);
      EXPECT_EQ(sense.data[13], 0x00);
    }
    EXPECT_EQ(scsi(1, {0x00, 0, 0, 0, 0, 0}, 0).status, 0);
    Plug(false);
    NU_Sleep(100);
  });
  gTflashInserted = 0;
}

}  // namespace
