// A board for the USB tests: the chip's models and the kernel, the interrupt task T_UMSINT,
// the mode manager's queue, "UMS_MemPool", and the PC on the controller model's host port. A
// test builds a session presenting its device with its class drivers, plugs the cable and
// drives the PC from its task.

#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/GIO/board_lines.h"
#include "base/dm340_regs.h"
#include "usb/ums_mtp.h"
#include "platform/pchost/pc_host.h"
#include "tests/base/board_fixture.h"
#include "usb/usb_int.h"

namespace usb_test {

struct PcResult {
  bool done = false;
  int status = 0;
  std::vector<uint8_t> data;
};

class UsbBoardTest : public boot_test::BoardTest {
 protected:
  // Runs body as a task of a board with the interrupt task, the mode manager's queue, the
  // session pool and a PC on the port (high or full speed).
  void RunSession(std::function<void()> body, bool high_speed = true) {
    RunBoardTask(
        [] {
          OpenDebugPort();
          TheGCEngine.Create();
          ThePlatform.Create();
        },
        [&] {
          if (manager_task_) {
            // The mode manager makes its pool, units and queues itself.
            Spawn("T_UMS_MTP", 5, [] { ums_mtp_demo(0, nullptr); });
            NU_Sleep(1);
          } else {
            ASSERT_TRUE(Init_UMS());
            ASSERT_TRUE(CreateUmsMtpQueues());
          }
          NU_Create_Event_Group(&GetSysInfoPtr(T_UMSINT)->evGrp, const_cast<CHAR*>("T_UMSINT"));
          Spawn("T_UMSINT", 5, [] { UMSINT_task(0, nullptr); });
          pc_ = std::make_unique<pchost::Pc>(sim::events(), Chip().usb);
          pc_->set_high_speed(high_speed);
          pc_->set_output([this](const std::string& l) { pc_lines_.push_back(l); });
          body();
          pc_.reset();
        },
        10, 120 * sim::kSecond);
  }

  // A session presenting `device` with these class drivers, attached and switched on.
  void StartSession(const NU_USB_DEVICE& device, std::initializer_list<NU_USB_DRVR*> drivers) {
    m_UsbCharge_Checkduplication = 0;  // its load value: a new run
    device_ = device;
    NU_USBF_Create(&usbf_, "USBF", &UMS_MemPool);
    NU_USBF_STACK_Create(&stack_, &usbf_, "STACK");
    for (NU_USB_DRVR* d : drivers) NU_USB_STACK_Register_Drvr(&stack_, d);
    ASSERT_TRUE(UMS_Create_Hisr(UMS_HISR_PRIORITY_UMS));
    ASSERT_EQ(function_demo_add_hw(&stack_, &device_, &UMS_MemPool), NU_SUCCESS);
    NU_USB_Turn_On();
  }

  void EndSession() {
    _NU_USBF_STACK_Delete(&stack_);
    NU_USB_Turn_Off();
    UMS_Delete_Hisrs();
    NU_USBF_Delete(&usbf_);
  }

  void Plug(bool in) {
    Chip().gpio.drive_input(DM340_GIO_USB_DET, !in, 5);
    if (in) pc_->plug();
    else pc_->unplug();
  }

  static bool WaitFor(const std::function<bool()>& cond, UNSIGNED ticks = 3000) {
    for (UNSIGNED i = 0; i < ticks; ++i) {
      if (cond()) return true;
      NU_Sleep(1);
    }
    return cond();
  }

  bool PlugAndEnumerate() {
    Plug(true);
    return WaitFor([this] { return pc_->configured(); });
  }

  PcResult Control(pchost::SetupPacket s, std::vector<uint8_t> out = {}) {
    PcResult r;
    pc_->control(s, std::move(out), [&r](int st, std::vector<uint8_t> d) {
      r.done = true;
      r.status = st;
      r.data = std::move(d);
    });
    EXPECT_TRUE(WaitFor([&r] { return r.done; }));
    return r;
  }
  PcResult BulkOut(std::vector<uint8_t> data) {
    PcResult r;
    pc_->bulk_out(1, std::move(data), [&r](int st, std::vector<uint8_t>) {
      r.done = true;
      r.status = st;
    });
    EXPECT_TRUE(WaitFor([&r] { return r.done; }));
    return r;
  }

  static int HistoryCount(const std::string& text) {
    const auto lines = boot_test::HistoryTexts();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(text) != std::string::npos;
    }));
  }

  NU_USB_PIPE* Pipe(UINT8 ep) { return NU_USBF_STACK_Get_Pipe(&stack_, ep); }

  NU_MEMORY_POOL& pool_ = UMS_MemPool;
  bool manager_task_ = false;  // RunSession starts the mode manager's task
  NU_USBF usbf_{};
  NU_USBF_STACK stack_{};
  NU_USB_DEVICE device_{};
  std::unique_ptr<pchost::Pc> pc_;
  std::vector<std::string> pc_lines_;
};

}  // namespace usb_test
