// The USB controller driver and its board glue on the chip's models and the kernel, with the PC
// on the model's host port: enumeration through the interrupt task, endpoint 0's transfers and
// its edge cases, bulk transfers with their statuses, the charge notices, a test mode, cable
// removal on GIO 7, the session records' pool and the TV-out line.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "base/dm340_regs.h"
#include "drivers/video/tvout.h"
#include "usb/ums_mtp.h"
#include "platform/pchost/pc_host.h"
#include "tests/usb/usb_fixture.h"
#include "tests/support/temp_dir.h"
#include "usb/usb_int.h"
#include "usb/usbf_dm340.h"

namespace {

// The test device: a vendor interface with bulk OUT 1 and bulk IN 2, and a string of exactly
// one full packet (index 4).
const UINT8 kDevice[18] = {18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x34, 0x12, 0x78, 0x56, 0, 1, 1, 2, 0, 1};
const UINT8 kConfigHigh[32] = {9, 2, 32, 0, 1, 1, 0, 0xC0, 50, 9, 4, 0, 0, 2, 0xFF, 0, 0, 0,
                               7, 5, 0x01, 2, 0x00, 0x02, 0, 7, 5, 0x82, 2, 0x00, 0x02, 0};
const UINT8 kConfigFull[32] = {9, 2, 32, 0, 1, 1, 0, 0xC0, 50, 9, 4, 0, 0, 2, 0xFF, 0, 0, 0,
                               7, 5, 0x01, 2, 0x40, 0x00, 0, 7, 5, 0x82, 2, 0x40, 0x00, 0};
const UINT8 kLanguages[4] = {4, 3, 0x09, 0x04};
const UINT8 kMaker[10] = {10, 3, 'A', 0, 'C', 0, 'M', 0, 'E', 0};
const UINT8 kProduct[8] = {8, 3, 'K', 0, '4', 0, '1', 0};
UINT8 kFullPacketString[64];
const UINT8* const kStrings[5] = {kLanguages, kMaker, kProduct, nullptr, kFullPacketString};

// A class driver for interface 0 that records what reaches it.
struct TestDriver {
  NU_USB_DRVR drvr{};
  std::vector<NU_USB_SETUP_PKT> setups;
  std::vector<UINT32> events;
  int interfaces = 0;
  int new_transfers = 0;
};
TestDriver* g_driver = nullptr;

const NU_USB_DRVR_DISPATCH kDriverDispatch = {
    [](NU_USB_DRVR*, NU_USBF_STACK*, NU_USB_DEVICE*, UINT8) -> STATUS {
      ++g_driver->interfaces;
      return NU_SUCCESS;
    },
    [](NU_USB_DRVR*, NU_USBF_STACK*, NU_USB_DEVICE*, NU_USB_SETUP_PKT* s) -> STATUS {
      g_driver->setups.push_back(*s);
      return NU_SUCCESS;
    },
    [](NU_USB_DRVR*, NU_USBF_STACK*, NU_USB_DEVICE*, NU_USB_PIPE*) -> STATUS {
      ++g_driver->new_transfers;
      return NU_SUCCESS;
    },
    [](NU_USB_DRVR*, NU_USBF_STACK*, NU_USB_DEVICE*, UINT32 event) -> STATUS {
      g_driver->events.push_back(event);
      return NU_SUCCESS;
    },
    nullptr,
};

// What a completed IRP reported.
struct Completion {
  int count = 0;
  STATUS status = 1;
  UINT32 actual = 0;
};
Completion g_completion;
VOID Completed(NU_USB_PIPE*, NU_USB_IRP* irp) {
  ++g_completion.count;
  g_completion.status = irp->status;
  g_completion.actual = irp->actual_length;
}

class UsbControllerTest : public usb_test::UsbBoardTest {
 protected:
  // The test device with the recording driver on interface 0.
  void StartSession() {
    driver_ = TestDriver{};
    g_driver = &driver_;
    driver_.drvr.dispatch = &kDriverDispatch;
    driver_.drvr.interface_number = 0;
    std::memset(kFullPacketString, 'x', sizeof kFullPacketString);
    kFullPacketString[0] = 64;
    kFullPacketString[1] = 3;
    UsbBoardTest::StartSession(NU_USB_DEVICE{kDevice, kConfigHigh, kConfigFull, kStrings, 5},
                               {&driver_.drvr});
  }

  bool Enumerate() {
    StartSession();
    return PlugAndEnumerate();
  }

  uint16_t ModelReg(unsigned ep, uint32_t offset, bool wide) {
    REG8(USB_INDEX) = static_cast<UINT8>(ep);
    const uint32_t a = DM340_USB_START_ADDR + offset;
    return wide ? REG16(a).read() : REG8(a).read();
  }

  TestDriver driver_;
};

TEST_F(UsbControllerTest, ThePcEnumeratesThePhoneThroughTheInterruptTask) {
  struct Case {
    const char* name;
    bool high;
    UINT8 code;
    UINT16 maxp;
  };
  const Case kCases[] = {{"high speed", true, 6, 512}, {"full speed", false, 3, 64}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    RunSession(
        [&] {
          gDebugMask |= KCOMMON;
          ASSERT_TRUE(Enumerate());
          EXPECT_EQ(pc_->device().vendor(), 0x1234);
          EXPECT_EQ(pc_->device().manufacturer, "ACME");
          EXPECT_EQ(pc_->device().product, "K41");
          EXPECT_EQ(pc_->device().high_speed, c.high);
          EXPECT_EQ(device_.active_config, 1);
          EXPECT_EQ(device_.speed, c.high ? USB_SPEED_HIGH : USB_SPEED_FULL);
          EXPECT_EQ(driver_.interfaces, 1);
          // The first reset is the connection: CONNECT once, then RESET.
          ASSERT_GE(driver_.events.size(), 2u);
          EXPECT_EQ(driver_.events[0], USBF_EVENT_CONNECT);
          EXPECT_EQ(driver_.events[1], USBF_EVENT_RESET);
          EXPECT_EQ(std::count(driver_.events.begin(), driver_.events.end(), USBF_EVENT_CONNECT), 1);
          EXPECT_EQ(USB_CABLE_CONNECTED, 1);
          // The FIFO plan of the reset at this speed (endpoint 1's packet raised at its open).
          const UINT16 m = c.maxp;
          EXPECT_EQ(ModelReg(1, 0x63, false), c.code);
          EXPECT_EQ(ModelReg(1, 0x66, true), 64);
          EXPECT_EQ(ModelReg(2, 0x62, false), c.code);
          EXPECT_EQ(ModelReg(2, 0x64, true), 64 + m);
          EXPECT_EQ(ModelReg(2, 0x10, true), m);
          EXPECT_EQ(ModelReg(3, 0x66, true), 64 + 2 * m);
          EXPECT_EQ(ModelReg(4, 0x64, true), 64 + 3 * m);
          EXPECT_EQ(ModelReg(4, 0x10, true), m);
          // One charge notice for the whole enumeration.
          EXPECT_EQ(HistoryCount("send Chargemode_IPC to CP"), 1);
          EXPECT_EQ(m_UsbCharge_Checkduplication, 1u);
          EndSession();
        },
        c.high);
  }
}

TEST_F(UsbControllerTest, EndpointZeroTransfersAndTheirEdges) {
  RunSession([&] {
    gDebugMask |= KCOMMON;
    ASSERT_TRUE(Enumerate());
    const UINT8 a = pc_->device().address;
    auto packets_in = [&] {
      int n = 0;
      for (const auto& l : Chip().usb.trace()) {
        if (l.rfind("IN " + std::to_string(a) + ".0", 0) == 0 && l.ends_with("ACK")) ++n;
      }
      return n;
    };
    struct Case {
      const char* name;
      UINT16 wLength;
      int packets;  // data packets and the status packet the host reads
    };
    const Case kCases[] = {
        {"a reply shorter than asked and a whole packet ends with a zero-length packet", 255, 2},
        {"a reply of exactly the length asked ends with its last full packet", 64, 1},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Chip().usb.clear_trace();
      const usb_test::PcResult r = Control({0x80, USB_GET_DESCRIPTOR, 0x0304, 0x0409, c.wLength});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.data.size(), 64u);
      EXPECT_EQ(packets_in(), c.packets);
    }

    // A request without data: served with ServicedRxPktRdy | DataEnd, the host's IN gets the
    // zero-length status.
    Chip().usb.clear_trace();
    EXPECT_EQ(Control({0x01, USB_SET_INTERFACE, 0, 0, 0}).status, 0);
    EXPECT_EQ(packets_in(), 1);

    // A class request reaches the interface's driver through New_Setup.
    EXPECT_EQ(Control({0x21, 0x22, 1, 0, 0}).status, 0);
    ASSERT_FALSE(driver_.setups.empty());
    EXPECT_EQ(driver_.setups.back().bRequest, 0x22);
    // Anything the stack does not know is stalled.
    EXPECT_EQ(Control({0x80, USB_GET_DESCRIPTOR, 0x0900, 0, 9}).status, pchost::kStalled);

    // GET_CONFIGURATION while configured: the discharge notice, the value, and the charge
    // notice again at the next endpoint 0 interrupt.
    const int charges = HistoryCount("send Chargemode_IPC to CP");
    const usb_test::PcResult conf = Control({0x80, USB_GET_CONFIGURATION, 0, 0, 1});
    EXPECT_EQ(conf.data, std::vector<uint8_t>{1});
    EXPECT_EQ(HistoryCount("Measure_UnConfig]send Dischargemode_IPC to CP"), 1);
    EXPECT_EQ(HistoryCount("send Chargemode_IPC to CP"), charges + 1);

    // Unconfigured, it answers 0 and sends no discharge notice.
    EXPECT_EQ(Control({0x00, USB_SET_CONFIGURATION, 0, 0, 0}).status, 0);
    EXPECT_EQ(Control({0x80, USB_GET_CONFIGURATION, 0, 0, 1}).data, std::vector<uint8_t>{0});
    EXPECT_EQ(HistoryCount("Measure_UnConfig]send Dischargemode_IPC to CP"), 1);

    // Request 0x6F to the device chooses configuration 1 and goes on to interface 0.
    driver_.setups.clear();
    EXPECT_EQ(Control({0x40, 0x6F, 0, 0, 0}).status, 0);
    EXPECT_EQ(device_.active_config, 1);
    ASSERT_EQ(driver_.setups.size(), 1u);
    EXPECT_EQ(driver_.setups[0].bRequest, 0x6F);
    EndSession();
  });
}

TEST_F(UsbControllerTest, BulkOutTransfersAndTheirStatuses) {
  RunSession([&] {
    ASSERT_TRUE(Enumerate());
    NU_USB_PIPE* out = Pipe(0x01);
    ASSERT_NE(out, nullptr);
    alignas(4) static UINT8 buffer[2048];
    NU_USB_IRP irp{}, second{};

    // A packet before any IRP waits, counted, and is delivered when the IRP comes; the
    // interrupt work in between leaves the task's INDEX as it was.
    REG8(USB_INDEX) = 3;
    EXPECT_EQ(BulkOut(std::vector<uint8_t>(100, 0x5A)).status, 0);
    EXPECT_EQ(driver_.new_transfers, 1);
    EXPECT_EQ(dm340_fc->endp[1][DM340_OUT].new_trans, 1);
    EXPECT_EQ(REG8(USB_INDEX).read(), 3);
    g_completion = {};
    NU_USB_IRP_Create(&irp, 512, buffer, 0, Completed, nullptr);
    ASSERT_EQ(NU_USB_PIPE_Submit_IRP(out, &irp), NU_SUCCESS);
    EXPECT_EQ(g_completion.count, 1);
    EXPECT_EQ(g_completion.status, NU_SUCCESS);
    EXPECT_EQ(g_completion.actual, 100u);
    EXPECT_EQ(buffer[99], 0x5A);

    // One IRP per direction; a flush cancels it.
    NU_USB_IRP_Create(&irp, 512, buffer, 0, Completed, nullptr);
    ASSERT_EQ(NU_USB_PIPE_Submit_IRP(out, &irp), NU_SUCCESS);
    NU_USB_IRP_Create(&second, 512, buffer, 0, Completed, nullptr);
    EXPECT_EQ(NU_USB_PIPE_Submit_IRP(out, &second), NU_USB_INVLD_ARG);
    g_completion = {};
    EXPECT_EQ(NU_USB_PIPE_Flush(out), NU_SUCCESS);
    EXPECT_EQ(g_completion.status, NU_USB_IRP_CANCELLED);

    struct Case {
      const char* name;
      UINT32 length;
      UINT32 flags;
      size_t sent;
      STATUS status;
      UINT32 actual;
    };
    const Case kCases[] = {
        {"a packet larger than expected overruns", 10, 0, 512, NU_USB_DATA_OVERRUN, 0},
        {"a short packet under SHORT_NOT_OK underruns", 1024, USB_SHORT_NOT_OK, 100,
         NU_USB_DATA_UNDERRUN, 100},
        {"a short packet otherwise ends the transfer", 1024, 0, 100, NU_SUCCESS, 100},
        {"whole packets fill it", 1024, 0, 1024, NU_SUCCESS, 1024},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      g_completion = {};
      NU_USB_IRP_Create(&irp, c.length, buffer, c.flags, Completed, nullptr);
      ASSERT_EQ(NU_USB_PIPE_Submit_IRP(out, &irp), NU_SUCCESS);
      BulkOut(std::vector<uint8_t>(c.sent, 1));
      EXPECT_TRUE(WaitFor([] { return g_completion.count > 0; }, 100));
      EXPECT_EQ(g_completion.status, c.status);
      EXPECT_EQ(g_completion.actual, c.actual);
      if (g_completion.count == 0) NU_USB_PIPE_Flush(out);
    }

    // A GET_STATUS in the middle of a transfer leaves it whole.
    g_completion = {};
    NU_USB_IRP_Create(&irp, 1024, buffer, 0, Completed, nullptr);
    ASSERT_EQ(NU_USB_PIPE_Submit_IRP(out, &irp), NU_SUCCESS);
    BulkOut(std::vector<uint8_t>(512, 2));
    EXPECT_EQ(Control({0x80, USB_GET_STATUS, 0, 0, 2}).data, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(g_completion.count, 0);
    BulkOut(std::vector<uint8_t>(512, 3));
    EXPECT_TRUE(WaitFor([] { return g_completion.count > 0; }, 100));
    EXPECT_EQ(g_completion.actual, 1024u);
    EXPECT_EQ(buffer[1023], 3);
    EndSession();
  });
}

// An endpoint that answers NAK is asked again every 5 us. The PC skips the rounds in which
// nothing on the device has changed, so what the firmware makes ready must still be taken at
// the first round after it, a transfer queued meanwhile must go at the next round, and one
// nobody serves must still end after the bulk time-out.
TEST_F(UsbControllerTest, ATransferHeldOffByNakGoesOnAtTheFirstRetryAfterTheDevice) {
  RunSession([&] {
    ASSERT_TRUE(Enumerate());
    constexpr sim::Nanos kRetry = 5 * sim::kMicro;
    struct Ended {
      bool done = false;
      int status = 0;
      sim::Nanos at = 0;
      std::vector<uint8_t> data;
    };
    auto record = [](Ended* e) {
      return [e](int st, std::vector<uint8_t> d) { *e = {true, st, sim::events().now(), std::move(d)}; };
    };

    Ended in, out;
    pc_->bulk_in(2, 512, record(&in));
    NU_Sleep(10);
    EXPECT_FALSE(in.done);
    // A packet for the other endpoint, which takes it at once (counted until an IRP comes).
    const sim::Nanos queued = sim::events().now();
    pc_->bulk_out(1, std::vector<uint8_t>(100, 0x5A), record(&out));
    EXPECT_TRUE(WaitFor([&] { return out.done; }, 10));
    EXPECT_EQ(out.status, 0);
    EXPECT_LE(out.at - queued, kRetry + 2 * sim::kMicro);  // the next round and the packet's time
    EXPECT_FALSE(in.done);

    // The firmware's packet for the waiting IN transfer.
    alignas(4) static UINT8 packet[100];
    std::memset(packet, 0x33, sizeof packet);
    NU_USB_IRP irp{};
    NU_USB_IRP_Create(&irp, sizeof packet, packet, 0, Completed, nullptr);
    const sim::Nanos submitted = sim::events().now();
    ASSERT_EQ(NU_USB_PIPE_Submit_IRP(Pipe(0x82), &irp), NU_SUCCESS);  // loads the FIFO at once
    const sim::Nanos loaded = sim::events().now();
    EXPECT_TRUE(WaitFor([&] { return in.done; }, 10));
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(in.data, std::vector<uint8_t>(100, 0x33));
    EXPECT_GT(in.at, submitted);
    EXPECT_LE(in.at, loaded + kRetry);

    // Nobody serves this one: it ends 30 s after its last answer, on a round.
    Ended lost;
    const sim::Nanos asked = sim::events().now();
    pc_->bulk_in(2, 512, record(&lost));
    EXPECT_TRUE(WaitFor([&] { return lost.done; }, 31000));
    EXPECT_EQ(lost.status, pchost::kNoAnswer);
    EXPECT_GE(lost.at - asked, 30 * sim::kSecond);
    EXPECT_LE(lost.at - asked, 30 * sim::kSecond + kRetry);
    NU_USB_PIPE_Flush(Pipe(0x01));
    dm340_fc->endp[1][DM340_OUT].new_trans = 0;
    EndSession();
  });
}

// A PC that asks again within a microsecond of a NAK sends a long stream into IRPs of one
// piece each, which the class task submits one after another as each completes: every byte
// lands once, in order, whether the packet came before its IRP, while the last one's DMA copy
// ran, or while the interrupt task was busy with the one before.
NU_EVENT_GROUP g_piece_done;
VOID PieceCompleted(NU_USB_PIPE* pipe, NU_USB_IRP* irp) {
  Completed(pipe, irp);
  NU_Set_Events(&g_piece_done, 1, NU_OR);
}

TEST_F(UsbControllerTest, AFastHostStreamsIntoPieceAfterPieceWithNothingLost) {
  struct Case {
    const char* name;
    sim::Nanos retry;
    UINT32 piece;
  };
  const Case kCases[] = {
      {"asked again after 1 us, 64 KB pieces", 1 * sim::kMicro, 64 * 1024},
      {"asked again after 1 us, pieces of two packets", 1 * sim::kMicro, 1024},
      {"asked again at once, 64 KB pieces", 1, 64 * 1024},
      {"asked again after 50 us, 64 KB pieces", 50 * sim::kMicro, 64 * 1024},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    RunSession([&] {
      ASSERT_TRUE(Enumerate());
      pc_->set_nak_retry(c.retry);
      NU_Create_Event_Group(&g_piece_done, const_cast<CHAR*>("PIECE"));
      constexpr UINT32 kTotal = 1 << 20;
      std::vector<uint8_t> sent(kTotal);
      for (UINT32 i = 0; i < kTotal; ++i) sent[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
      usb_test::PcResult pc;
      pc_->bulk_out(1, sent, [&pc](int st, std::vector<uint8_t>) {
        pc.done = true;
        pc.status = st;
      });
      std::vector<uint8_t> got;
      alignas(4) static UINT8 buffer[64 * 1024];
      NU_USB_IRP irp{};
      while (got.size() < kTotal) {
        g_completion = {};
        NU_USB_IRP_Create(&irp, c.piece, buffer, 0, PieceCompleted, nullptr);
        ASSERT_EQ(NU_USB_PIPE_Submit_IRP(Pipe(0x01), &irp), NU_SUCCESS);
        UNSIGNED events = 0;
        ASSERT_EQ(NU_Retrieve_Events(&g_piece_done, 1, NU_OR_CONSUME, &events, 2000), NU_SUCCESS)
            << "piece " << got.size() / c.piece << " stuck after "
            << c.piece - dm340_fc->endp[1][DM340_OUT].transfer.remaining_length << " bytes";
        ASSERT_EQ(g_completion.status, NU_SUCCESS);
        ASSERT_EQ(g_completion.actual, std::min<UINT32>(c.piece, kTotal - got.size()));
        got.insert(got.end(), buffer, buffer + g_completion.actual);
      }
      EXPECT_TRUE(WaitFor([&pc] { return pc.done; }, 100));
      EXPECT_EQ(pc.status, 0);
      EXPECT_TRUE(got == sent) << "the stream came through changed";
      NU_Delete_Event_Group(&g_piece_done);
      EndSession();
    });
  }
}

TEST_F(UsbControllerTest, ARefusedDmaCopyLeavesThePacketToProgrammedIo) {
  RunSession([&] {
    ASSERT_TRUE(Enumerate());
    alignas(4) static UINT8 buffer[1024];
    USBF_DM340_ENDPOINT& ep = dm340_fc->endp[1][DM340_OUT];
    struct Case {
      const char* name;
      UINT32 offset;
      UINT32 length;
      bool channels_busy;
    };
    const Case kCases[] = {
        {"an unaligned buffer", 1, 512, false},
        {"longer than the endpoint's packet", 0, 513, false},
        {"no free channel", 0, 512, true},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      ASSERT_EQ(BulkOut(std::vector<uint8_t>(512, 7)).status, 0);  // waits: no IRP yet
      for (UINT32& ch : NU_EP_Used_Channel) ch = c.channels_busy ? 3 : 0;
      ep.transfer.remaining_length = c.length;
      EXPECT_EQ(DMA_Mode0_Start(dm340_fc, 1, DM340_OUT, buffer + c.offset, c.length, 512, 0), -1);
      EXPECT_EQ(ep.transfer.remaining_length, c.length);
      for (UINT32& ch : NU_EP_Used_Channel) ch = 0;
      // The packet is still there for the IRP that comes.
      g_completion = {};
      NU_USB_IRP irp{};
      NU_USB_IRP_Create(&irp, 512, buffer + c.offset, 0, Completed, nullptr);
      ASSERT_EQ(NU_USB_PIPE_Submit_IRP(Pipe(0x01), &irp), NU_SUCCESS);
      EXPECT_EQ(g_completion.actual, 512u);
      EXPECT_EQ(buffer[c.offset + 511], 7);
    }
    // Taken: the waiting packet lands in the buffer through a channel, which is free again.
    ASSERT_EQ(BulkOut(std::vector<uint8_t>(512, 9)).status, 0);
    ep.transfer.remaining_length = 512;
    EXPECT_EQ(DMA_Mode0_Start(dm340_fc, 1, DM340_OUT, buffer, 512, 512, 0), 0);
    EXPECT_EQ(ep.transfer.remaining_length, 0u);
    EXPECT_EQ(buffer[511], 9);
    EXPECT_EQ(NU_EP_Used_Channel[0], 0u);
    ep.new_trans = 0;
    EndSession();
  });
}

TEST_F(UsbControllerTest, TestModeFourSendsTheTestPacket) {
  RunSession([&] {
    gDebugMask |= KCOMMON;
    ASSERT_TRUE(Enumerate());
    EXPECT_EQ(Control({0x00, USB_SET_FEATURE, 2, 0x0400, 0}).status, 0);
    EXPECT_TRUE(WaitFor([&] { return Chip().usb.testmode() != 0; }, 100));
    EXPECT_EQ(Chip().usb.testmode(), 0x08);
    EXPECT_EQ(Chip().usb.fifo0_tx(), std::vector<uint8_t>(USBtestPattern, USBtestPattern + 53));
    EXPECT_EQ(HistoryCount("TestMode]send Dischargemode_IPC to CP"), 1);
    EXPECT_EQ(m_UsbCharge_Checkduplication, 0u);
    EndSession();
  });
}

TEST_F(UsbControllerTest, PullingTheCableReachesTheFirmwareThroughGio7) {
  RunSession([&] {
    gDebugMask |= KCOMMON;
    ASSERT_TRUE(Enumerate());
    UNSIGNED word = 0, size = 0;
    while (NU_Receive_From_Queue(&UMS_MTP_Queue, &word, 1, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
    }
    Plug(false);
    NU_Sleep(10);
    std::vector<UNSIGNED> events;
    while (NU_Receive_From_Queue(&UMS_MTP_Queue, &word, 1, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      events.push_back(word);
    }
    EXPECT_EQ(events, std::vector<UNSIGNED>{EV_USB_CABLE_DISCONNECTED});
    EXPECT_EQ(USB_CABLE_CONNECTED, 0);
    EXPECT_EQ(dm340_fc->reset_received, 0);
    EXPECT_EQ(device_.active_config, 0);
    EXPECT_NE(std::find(driver_.events.begin(), driver_.events.end(), USBF_EVENT_DISCONNECT),
              driver_.events.end());
    // The cable back in is a new connection, whose host hears the charge notice again.
    Plug(true);
    EXPECT_TRUE(WaitFor([this] { return pc_->configured(); }));
    EXPECT_EQ(USB_CABLE_CONNECTED, 1);
    EXPECT_EQ(HistoryCount("send Chargemode_IPC to CP"), 2);
    EndSession();
  });
}

TEST_F(UsbControllerTest, SessionsReuseTheirRecordsAndLeaveTheTvLineAlone) {
  RunSession([&] {
    UNSIGNED before = 0;
    for (int i = 0; i < 10; ++i) {
      StartSession();
      EndSession();
      if (i == 0) before = pool_.dm_available;
    }
    EXPECT_EQ(pool_.dm_available, before);

    // A running TV output keeps its enable line through a session.
    gTVoutSet = 1;
    DM320_GIO_SetMode(DM340_GIO_TV_ON, eDM320_GIO_MODE_GENERAL_OUTPUT);
    DM320_GIO_BitSet(DM340_GIO_TV_ON);
    StartSession();
    EndSession();
    EXPECT_TRUE(Chip().gpio.latch(DM340_GIO_TV_ON));
    gTVoutSet = 0;
    // Without TV output the session drives it and leaves it low.
    StartSession();
    EXPECT_TRUE(Chip().gpio.latch(DM340_GIO_TV_ON));
    EndSession();
    EXPECT_FALSE(Chip().gpio.latch(DM340_GIO_TV_ON));
  });
}

}  // namespace

namespace {

std::string Output(const std::string& command) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 256> buf;
  while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  pclose(p);
  return out;
}

TEST_F(UsbControllerTest, TsharkDecodesThePcsCaptureOfAnEnumeration) {
  testsupport::TempDir dir;
  const std::string capture = dir / "enumeration.pcap";
  RunSession([&] {
    std::string why;
    ASSERT_TRUE(pc_->open_capture(capture, &why)) << why;
    ASSERT_TRUE(Enumerate());
    EndSession();
  });
  const std::string tshark = "tshark -r " + capture + " -T fields ";
  // The device descriptor twice (its first read and the whole one at the new address), the
  // whole configuration once, the strings.
  EXPECT_EQ(Output(tshark + "-Y 'usb.idVendor' -e usb.idVendor -e usb.idProduct "
                            "-e usb.bMaxPacketSize0 2>/dev/null"),
            "0x1234\t0x5678\t64\n0x1234\t0x5678\t64\n");
  EXPECT_EQ(Output(tshark + "-Y 'usb.bEndpointAddress' -e usb.bConfigurationValue "
                            "-e usb.bEndpointAddress -e usb.wMaxPacketSize 2>/dev/null"),
            "1\t0x01,0x82\t512,512\n");
  EXPECT_NE(Output(tshark + "-e usb.bString 2>/dev/null").find("ACME"), std::string::npos);
}

}  // namespace
