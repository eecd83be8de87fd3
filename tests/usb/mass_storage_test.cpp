// The mass-storage class over the controller driver, driven by the PC's bulk-only client: the
// SCSI answers of the media layer, blocks written and read back through the unit hooks in
// buffer-sized pieces, the range checks, the transport's cases where host and device disagree,
// a wrapper that makes no sense and the reset recovery after it, and the units' LUN order.

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pchost/bot_client.h"
#include "platform/usbstack/nu_usbf_ms.h"
#include "tests/support/temp_dir.h"
#include "tests/usb/usb_fixture.h"

namespace {

const UINT8 kDevice[18] = {18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x34, 0x12, 0x78, 0x56, 0, 1, 0, 0, 0, 1};
const UINT8 kConfigHigh[32] = {9, 2, 32, 0, 1, 1, 0, 0xC0, 50, 9, 4, 0, 0, 2, 0x08, 0x06, 0x50, 0,
                               7, 5, 0x01, 2, 0x00, 0x02, 0, 7, 5, 0x82, 2, 0x00, 0x02, 0};
const UINT8 kConfigFull[32] = {9, 2, 32, 0, 1, 1, 0, 0xC0, 50, 9, 4, 0, 0, 2, 0x08, 0x06, 0x50, 0,
                               7, 5, 0x01, 2, 0x40, 0x00, 0, 7, 5, 0x82, 2, 0x40, 0x00, 0};

// A unit over a disk in memory; the hooks refuse blocks past its end as a unit must.
struct RamUnit {
  NU_USBF_SCSI_MEDIA media;
  std::vector<uint8_t> disk;
};

RamUnit* unit_of(NU_USBF_SCSI_MEDIA* m) { return reinterpret_cast<RamUnit*>(m); }

STATUS RamRead(NU_USBF_SCSI_MEDIA* m, UINT32 block, UINT8* buffer, UINT32 count) {
  RamUnit* u = unit_of(m);
  if ((UINT64{block} + count) * 512 > u->disk.size()) return NU_USB_INVLD_ARG;
  std::memcpy(buffer, u->disk.data() + UINT64{block} * 512, count * 512);
  return NU_SUCCESS;
}
STATUS RamWrite(NU_USBF_SCSI_MEDIA* m, UINT32 block, UINT8* buffer, UINT32 count) {
  RamUnit* u = unit_of(m);
  if ((UINT64{block} + count) * 512 > u->disk.size()) return NU_USB_INVLD_ARG;
  std::memcpy(u->disk.data() + UINT64{block} * 512, buffer, count * 512);
  return NU_SUCCESS;
}

const NU_USBF_SCSI_MEDIA_DISPATCH kRamDispatch = {
    _NU_USBF_SCSI_MEDIA_Delete, _NU_USBF_SCSI_MEDIA_Get_Name, _NU_USBF_SCSI_MEDIA_Get_Object_Id,
    _NU_USBF_SCSI_MEDIA_Unit_Nothing, _NU_USBF_SCSI_MEDIA_Unit_Nothing,
    _NU_USBF_SCSI_MEDIA_Unit_Nothing, _NU_USBF_SCSI_MEDIA_Unit_Nothing,
    _NU_USBF_SCSI_MEDIA_Ready, _NU_USBF_SCSI_MEDIA_Sense, _NU_USBF_SCSI_MEDIA_Inquiry,
    _NU_USBF_SCSI_MEDIA_Mode_Sense_6, _NU_USBF_SCSI_MEDIA_Mode_Sense_10,
    _NU_USBF_SCSI_MEDIA_Refuse, _NU_USBF_SCSI_MEDIA_Refuse, _NU_USBF_SCSI_MEDIA_Refuse,
    _NU_USBF_SCSI_MEDIA_Refuse, _NU_USBF_SCSI_MEDIA_Refuse, _NU_USBF_SCSI_MEDIA_Refuse,
    _NU_USBF_SCSI_MEDIA_Capacity, _NU_USBF_SCSI_MEDIA_Verify,
    _NU_USBF_SCSI_MEDIA_Unknown_SCSI_Command, _NU_USBF_SCSI_MEDIA_Unit_Nothing, RamRead, RamWrite,
};

const UINT8 kInquiry[36] = {0, 0x80, 0, 1, 31, 0, 0, 0, 'D', 'I', 'S', 'K'};

std::vector<uint8_t> Cdb10(uint8_t op, uint32_t lba, uint16_t blocks) {
  return {op, 0, uint8_t(lba >> 24), uint8_t(lba >> 16), uint8_t(lba >> 8), uint8_t(lba), 0,
          uint8_t(blocks >> 8), uint8_t(blocks), 0};
}

class MassStorageTest : public usb_test::UsbBoardTest {
 protected:
  // A device with one unit per disk size, LUN 0 first, enumerated by the PC.
  bool Start(std::initializer_list<uint32_t> blocks) {
    units_.clear();
    NU_USBF_MS_Create(&ms_, "MS", 0);
    NU_USBF_USER_SCSI_Create(&user_, "SCSI", 2);
    NU_USB_DRVR_Register_User(&ms_.drvr, &user_.user);
    for (uint32_t n : blocks) {
      auto u = std::make_unique<RamUnit>();
      u->disk.assign(size_t{n} * 512, 0);
      for (size_t i = 0; i < u->disk.size(); ++i) u->disk[i] = static_cast<uint8_t>(i * 13 + n);
      const UINT8 capacity[8] = {uint8_t((n - 1) >> 24), uint8_t((n - 1) >> 16),
                                 uint8_t((n - 1) >> 8), uint8_t(n - 1), 0, 0, 2, 0};
      _NU_USBF_SCSI_MEDIA_Create(&u->media, "DISK", kInquiry, capacity, &kRamDispatch);
      NU_USBF_USER_SCSI_Reg_Media(&user_, &u->media);
      units_.push_back(std::move(u));
    }
    StartSession(NU_USB_DEVICE{kDevice, kConfigHigh, kConfigFull, nullptr, 0}, {&ms_.drvr});
    if (!PlugAndEnumerate()) return false;
    bot_ = std::make_unique<pchost::BotClient>(*pc_);
    return true;
  }

  pchost::ScsiReply Scsi(uint8_t lun, std::vector<uint8_t> cdb, uint32_t in_length,
                         std::vector<uint8_t> out = {}) {
    pchost::ScsiReply reply;
    bool done = false;
    bot_->command(lun, cdb, in_length, std::move(out), [&](pchost::ScsiReply r) {
      reply = std::move(r);
      done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; }, 20000));
    return reply;
  }

  std::vector<uint8_t> Sense(uint8_t lun = 0) {
    return Scsi(lun, {0x03, 0, 0, 0, 18, 0}, 18).data;
  }

  NU_USBF_MS ms_;
  NU_USBF_USER_SCSI user_;
  std::vector<std::unique_ptr<RamUnit>> units_;
  std::unique_ptr<pchost::BotClient> bot_;
};

TEST_F(MassStorageTest, TheMediaLayerAnswersTheHostsCommands) {
  RunSession([&] {
    ASSERT_TRUE(Start({600}));
    struct Case {
      const char* name;
      std::vector<uint8_t> cdb;
      uint32_t in_length;
      uint8_t status;
      std::vector<uint8_t> data;
    };
    const std::vector<Case> kCases = {
        {"INQUIRY", {0x12, 0, 0, 0, 36, 0}, 36, 0, std::vector<uint8_t>(kInquiry, kInquiry + 36)},
        {"READ CAPACITY", {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, 0, {0, 0, 2, 0x57, 0, 0, 2, 0}},
        {"TEST UNIT READY", {0x00, 0, 0, 0, 0, 0}, 0, 0, {}},
        {"MODE SENSE(6)", {0x1A, 0, 0x3F, 0, 192, 0}, 192, 0, {3, 0, 0, 0}},
        {"READ FORMAT CAPACITIES", {0x23, 0, 0, 0, 0, 0, 0, 0, 252, 0}, 252, 0,
         {0, 0, 0, 8, 0, 0, 2, 0x58, 2, 0, 2, 0}},
        {"PREVENT ALLOW MEDIUM REMOVAL", {0x1E, 0, 0, 0, 1, 0}, 0, 0, {}},
        {"VERIFY past the end", {0x2F, 0, 0, 0, 2, 0x57, 0, 0, 2, 0}, 0, 1, {}},
        {"an unknown operation", {0xEE, 0, 0, 0, 0, 0}, 0, 1, {}},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const pchost::ScsiReply r = Scsi(0, c.cdb, c.in_length);
      EXPECT_EQ(r.transport, 0);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.data, c.data);
    }
    // The last failure's sense, once: ILLEGAL REQUEST, INVALID COMMAND OPERATION CODE.
    const std::vector<uint8_t> sense = Sense();
    ASSERT_EQ(sense.size(), 18u);
    EXPECT_EQ(sense[0], 0x70);
    EXPECT_EQ(sense[2], 0x05);
    EXPECT_EQ(sense[12], 0x20);
    EXPECT_EQ(Sense()[2], 0x00);
    EndSession();
  });
}

TEST_F(MassStorageTest, BlocksWrittenAreReadBackAndTheEndIsKept) {
  RunSession([&] {
    ASSERT_TRUE(Start({600}));
    std::vector<uint8_t> data(300 * 512);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    // More blocks than the layer's buffer: three pieces each way.
    EXPECT_EQ(Scsi(0, Cdb10(0x2A, 10, 300), 0, data).status, 0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), units_[0]->disk.begin() + 10 * 512));
    const pchost::ScsiReply back = Scsi(0, Cdb10(0x28, 10, 300), 300 * 512);
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.data, data);
    EXPECT_EQ(back.residue, 0u);

    const std::vector<uint8_t> before = units_[0]->disk;
    struct Case {
      const char* name;
      uint32_t lba;
      uint16_t blocks;
      bool write;
      uint8_t status;
    };
    const Case kCases[] = {
        {"the last block reads", 599, 1, false, 0},
        {"a read across the end is refused", 599, 2, false, 1},
        {"a read past the end is refused", 600, 1, false, 1},
        {"a write across the end is refused whole", 598, 4, true, 1},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const uint32_t bytes = c.blocks * 512u;
      const pchost::ScsiReply r =
          c.write ? Scsi(0, Cdb10(0x2A, c.lba, c.blocks), 0, std::vector<uint8_t>(bytes, 0xEE))
                  : Scsi(0, Cdb10(0x28, c.lba, c.blocks), bytes);
      EXPECT_EQ(r.transport, 0);
      EXPECT_EQ(r.status, c.status);
      if (c.status == 1) {
        EXPECT_EQ(r.residue, bytes);
        const std::vector<uint8_t> sense = Sense();
        EXPECT_EQ(sense[2], 0x05);
        EXPECT_EQ(sense[12], 0x21);  // LOGICAL BLOCK ADDRESS OUT OF RANGE
      }
    }
    EXPECT_EQ(units_[0]->disk, before);
    EndSession();
  });
}

TEST_F(MassStorageTest, DisagreementsAboutTheDataPhaseAndABrokenWrapper) {
  RunSession([&] {
    ASSERT_TRUE(Start({600}));
    // The device releases a wrapper's packet before it reads the command; a host that asks
    // again within a few microseconds has its first data packet in the FIFO by the time the
    // device halts the endpoint, never sees the STALL and meets it at its next wrapper. These
    // cases are about what the device answers, so the host waits the 50 us a slower one would.
    pc_->set_nak_retry(50 * sim::kMicro);
    struct Case {
      const char* name;
      std::vector<uint8_t> cdb;
      uint32_t in_length;
      std::vector<uint8_t> out;
      uint8_t status;
      uint32_t residue;
      size_t data;
    };
    const std::vector<Case> kCases = {
        {"the host expects nothing, the device would send", Cdb10(0x28, 0, 1), 0, {}, 2, 0, 0},
        {"the host expects more than the device has", {0x12, 0, 0, 0, 36, 0}, 512, {}, 0, 476, 36},
        {"the host sends where the device would send", Cdb10(0x28, 0, 1), 0,
         std::vector<uint8_t>(512, 1), 2, 512, 0},
        {"the host expects fewer blocks than the command", Cdb10(0x28, 0, 2), 512, {}, 2, 512, 0},
        {"the host sends data the device does not take", {0x00, 0, 0, 0, 0, 0}, 0,
         std::vector<uint8_t>(512, 1), 0, 512, 0},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const pchost::ScsiReply r = Scsi(0, c.cdb, c.in_length, c.out);
      EXPECT_EQ(r.transport, 0);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.residue, c.residue);
      EXPECT_EQ(r.data.size(), c.data);
    }
    // A wrapper with a wrong signature halts both endpoints until the class's reset.
    bool sent = false;
    std::vector<uint8_t> bad = pchost::BotClient::wrapper(7, 0, true, 0, {0x00, 0, 0, 0, 0, 0});
    bad[0] = 'X';
    bot_->send_raw_wrapper(bad, [&](int) { sent = true; });
    ASSERT_TRUE(WaitFor([&] { return sent; }));
    EXPECT_EQ(Scsi(0, {0x00, 0, 0, 0, 0, 0}, 0).transport, pchost::kStalled);
    // Clearing a halt is not enough; the reset recovery is.
    EXPECT_EQ(Control({0x02, 1, 0, 0x01, 0}).status, 0);
    EXPECT_EQ(Scsi(0, {0x00, 0, 0, 0, 0, 0}, 0).transport, pchost::kStalled);
    int reset = 1;
    bot_->reset_recovery([&](int st) { reset = st; });
    ASSERT_TRUE(WaitFor([&] { return reset != 1; }));
    EXPECT_EQ(reset, 0);
    const pchost::ScsiReply after = Scsi(0, {0x12, 0, 0, 0, 36, 0}, 36);
    EXPECT_EQ(after.transport, 0);
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(after.data.size(), 36u);
    EndSession();
  });
}

TEST_F(MassStorageTest, UnitsTakeLunsInTheirOrder) {
  RunSession([&] {
    ASSERT_TRUE(Start({600, 100}));
    int status = 1;
    uint8_t max_lun = 0;
    bot_->get_max_lun([&](int st, uint8_t m) {
      status = st;
      max_lun = m;
    });
    ASSERT_TRUE(WaitFor([&] { return status != 1; }));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(max_lun, 1);
    for (uint8_t lun : {0, 1}) {
      SCOPED_TRACE(lun);
      const pchost::ScsiReply cap = Scsi(lun, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8);
      const uint32_t last = lun == 0 ? 599 : 99;
      EXPECT_EQ(cap.data, (std::vector<uint8_t>{0, 0, uint8_t(last >> 8), uint8_t(last), 0, 0, 2, 0}));
      const pchost::ScsiReply block = Scsi(lun, Cdb10(0x28, 3, 1), 512);
      EXPECT_TRUE(std::equal(block.data.begin(), block.data.end(),
                             units_[lun]->disk.begin() + 3 * 512));
    }
    // A LUN past the units is a wrapper that makes no sense.
    EXPECT_EQ(Scsi(2, {0x00, 0, 0, 0, 0, 0}, 0).transport, pchost::kStalled);
    EndSession();
  });
}

TEST_F(MassStorageTest, ThePcsConsoleListsTheUnitsAndMovesBlocksThroughFiles) {
  testsupport::TempDir dir;
  const std::string in = dir / "in.bin", out = dir / "out.bin";
  std::vector<uint8_t> data(200 * 512);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 5);
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  RunSession([&] {
    ASSERT_TRUE(Start({600, 100}));
    auto said = [&](const std::string& line) {
      return WaitFor([&] {
        return std::find(pc_lines_.begin(), pc_lines_.end(), line) != pc_lines_.end();
      }, 20000);
    };
    pc_->console_line("disk");
    EXPECT_TRUE(said("[PC] disk LUN 0: 'DISK', 600 blocks of 512 bytes"));
    EXPECT_TRUE(said("[PC] disk LUN 1: 'DISK', 100 blocks of 512 bytes"));
    pc_->console_line("write 1 0 200 " + in);
    EXPECT_TRUE(said("[PC] write failed at block 0 (status 1, transport 0)"));  // past LUN 1's end
    pc_->console_line("write 0 300 200 " + in);
    EXPECT_TRUE(said("[PC] wrote 200 blocks at 300 of LUN 0"));
    pc_->console_line("read 0 300 200 " + out);
    EXPECT_TRUE(said("[PC] read 200 blocks at 300 of LUN 0"));
    EndSession();
  });
  std::ifstream back(out, std::ios::binary);
  const std::vector<uint8_t> got((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, data);
}

}  // namespace
