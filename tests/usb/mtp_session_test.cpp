// The MTP session as the mode manager starts it, seen from the PC: the MTP descriptors with the
// IMEI as serial number and the "MTP" compatible ID, DeviceInfo and StorageInfo as the
// configuration gives them, the device properties, and the end of the session.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pchost/mtp_client.h"
#include "platform/pchost/mtp_datasets.h"
#include "tests/usb/usb_fixture.h"
#include "usb/mtp_config.h"
#include "usb/mtp_paths.h"
#include "usb/mtp_start.h"

namespace {

class MtpSessionTest : public usb_test::UsbBoardTest {
 protected:
  UNSIGNED NextNotice(UNSIGNED ticks = 3000) {
    UNSIGNED event = 0, size = 0;
    if (NU_Receive_From_Queue(&UMS_MTP_Queue, &event, 1, &size, ticks) != NU_SUCCESS) return 0;
    return event;
  }
  std::vector<std::string> Console(const std::string& words, size_t lines) {
    std::vector<std::string> out;
    console_->command(words);
    EXPECT_TRUE(WaitFor([&] { return said_.size() >= lines; }, 20000)) << words;
    out.swap(said_);
    return out;
  }
  std::unique_ptr<pchost::MtpConsole> console_;
  std::unique_ptr<pchost::MtpClient> client_;
  std::vector<std::string> said_;
};

TEST_F(MtpSessionTest, ThePcSeesTheConfiguredDevice) {
  RunSession([&] {
    std::strcpy(gMtpImei, "350000000000017");
    Init_MTP();
    ASSERT_EQ(mtp_demo(), 1);
    ASSERT_NE(NU_USB_MTP_Driver, nullptr);
    NU_USB_Turn_On();
    ASSERT_TRUE(PlugAndEnumerate());
    EXPECT_EQ(NextNotice(), NU_MTPF_EV_CONN_SUCCESS);
    const pchost::DeviceInfo& dev = pc_->device();
    EXPECT_EQ(dev.vendor(), 0xF055);
    EXPECT_EQ(dev.product_id(), 0x4B41);
    EXPECT_EQ(dev.manufacturer, "TALVORA ELECTRONICS");
    EXPECT_EQ(dev.product, "TKX-K410");
    EXPECT_EQ(dev.serial, "350000000000017");
    EXPECT_EQ(dev.config.size(), 39u);
    const usb_test::PcResult os = Control({0x80, USB_GET_DESCRIPTOR, 0x03EE, 0, 18});
    ASSERT_EQ(os.data.size(), 18u);
    EXPECT_EQ(os.data[16], 0x6F);
    const usb_test::PcResult compat = Control({0xC0, 0x6F, 0, 4, 40});
    ASSERT_EQ(compat.data.size(), 40u);
    EXPECT_EQ(std::string(compat.data.begin() + 18, compat.data.begin() + 21), "MTP");

    // The dataset's lists in code order.
    client_ = std::make_unique<pchost::MtpClient>(*pc_);
    pchost::MtpReply info;
    bool done = false;
    client_->transaction(0x1001, {}, {}, false, [&](pchost::MtpReply r) {
      info = std::move(r);
      done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    pchost::mtp::DeviceInfo d;
    ASSERT_TRUE(pchost::mtp::decode_device_info(info.data, &d));
    EXPECT_EQ(d.playback_formats, (std::vector<uint16_t>{0x3000, 0x3001, 0x3004, 0x3005, 0x3008, 0x3009,
                                                         0x300C, 0x3801, 0x3804, 0x3807, 0xB215, 0xB802,
                                                         0xB901, 0xB902, 0xB981, 0xBA03, 0xBA04, 0xBA05}));
    EXPECT_EQ(d.capture_formats, std::vector<uint16_t>{0x3801});
    EXPECT_EQ(d.device_properties, (std::vector<uint16_t>{0x5001, 0xD401, 0xD402}));
    ASSERT_EQ(d.events.size(), 18u);
    EXPECT_EQ(d.events.front(), 0x4001);
    EXPECT_EQ(d.events.back(), 0xB804);
    client_.reset();

    console_ = std::make_unique<pchost::MtpConsole>(*pc_, [&](const std::string& l) { said_.push_back(l); });
    EXPECT_EQ(Console("info", 2)[0],
              "mtp info: manufacturer \"TALVORA\" model \"TKX-K410\" version \"VERSION 1.0\" serial "
              "\"350000000000017\" extension \"microsoft.com: 1.0; microsoft.com/WMPPD: 10.0\"");
    EXPECT_EQ(Console("open 1", 1), std::vector<std::string>{"mtp open: 0x2001"});
    const std::vector<std::string> stores = Console("storages", 1);
    ASSERT_EQ(stores.size(), 1u);  // no card
    EXPECT_EQ(stores[0].rfind("mtp storage 0x00010001: \"PMP\" label \"3500000000000171\"", 0), 0u) << stores[0];

    // The device properties, the battery's range holding its value.
    NU_MTPF_PROP_DESC* battery = NU_MTPF_PROP_Find_Dev(NU_USB_MTP_Driver, 0x5001);
    ASSERT_NE(battery, nullptr);
    EXPECT_EQ(battery->min, 0u);
    EXPECT_EQ(battery->max, 100u);
    EXPECT_EQ(battery->step, 10u);
    EXPECT_EQ(battery->curr.lo, 100u);
    EXPECT_EQ((battery->curr.lo - battery->min) % battery->step, 0u);
    EXPECT_EQ(std::u16string(NU_MTPF_PROP_Find_Dev(NU_USB_MTP_Driver, 0xD402)->curr.str.str), u"TKX-K410");
    EXPECT_EQ(std::u16string(NU_MTPF_PROP_Find_Dev(NU_USB_MTP_Driver, 0xD401)->curr.str.str), u"TKX-K410");

    // The firmware's end bit ends the task, which says so once; the session then goes.
    mtp_signal_reset();
    EXPECT_EQ(NextNotice(), NU_MTPF_EV_DISCONNECTED);
    console_.reset();
    NU_USB_Turn_Off();
    mtp_delete_session();
    UMS_Delete_Hisrs();
    EXPECT_EQ(NU_USB_MTP_Driver, nullptr);
  });
}

}  // namespace
