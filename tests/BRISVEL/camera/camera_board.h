// The board the frame service and the camera task run on: the chip with its interrupt layer
// and tick, the image sensor on the codec's two-wire bus sending its frames into the camera
// input, the DSP behind the host port (the self portrait is turned by its imaging library), the
// platform's task table, the board semaphores and the modem link.

#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BRISVEL/camera/CI_Camera.h"
#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CMR_VD_Service.h"
#include "BRISVEL/camera/Camera_Task.h"
#include "VOZarod/DspAlgs/preview_resize.h"
#include "VOZarod/DspAlgs/hdi.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "base/gc_engine.h"
#include "base/key.h"
#include "base/state.h"
#include "base/system_label.h"
#include "drivers/GIO/gio.h"
#include "drivers/I2C/i2c.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "base/semaphore.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "tests/support/standin_window.h"
#include "BRISVEL/camera/CamVClip.h"
#include "platform/board/ak2443.h"
#include "platform/board/image_sensor.h"
#include "platform/board/two_wire.h"
#include "platform/dm340/camera_input.h"
#include "platform/dm340/hpi.h"
#include "platform/dm340/resizer.h"
#include "platform/dsp/dsp.h"
#include "support/modem_link.h"
#include "tests/base/board_fixture.h"
#include "tests/base/board_services.h"
#include "tests/VOZarod/engine_services.h"

namespace camera_test {

// What a host tool prints (ImageMagick's measures, say); its exit status is the caller's to
// judge from what it printed.
inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
  pclose(p);
  return out;
}

class CameraBoard : public boot_test::BoardTest {
 protected:
  void SetUp() override {
    boot_test::BoardTest::SetUp();
    bus_ = std::make_unique<board::TwoWireBus>(Chip().gpio, board::Ak2443::kScl,
                                               board::Ak2443::kSda, 1);
    sensor_ = std::make_unique<board::ImageSensor>(sim::events(), Chip().gpio);
    bus_->add(sensor_.get());
    camera_in_ = std::make_unique<dm340::CameraInput>(
        [this] { Chip().intc.pulse(dm340::CameraInput::kIrqVd0); });
    resizer_ = std::make_unique<dm340::Resizer>(sim::events());
    camera_in_->attach();
    resizer_->attach();
    hpi_ = std::make_unique<dm340::Hpi>(Chip().intc);
    hpi_->attach();
    dsp_ = std::make_unique<dsp::Dsp>(sim::events(), *hpi_);
    sensor_->set_sink([this](const std::vector<uint8_t>& f, unsigned w, unsigned h) {
      camera_in_->frame(f, w, h);
    });
  }
  void TearDown() override {
    boot_test::BoardTest::TearDown();
    dsp_.reset();
    if (hpi_) hpi_->detach();
    hpi_.reset();
    if (resizer_) resizer_->detach();
    if (camera_in_) camera_in_->detach();
    resizer_.reset();
    camera_in_.reset();
    sensor_.reset();
    bus_.reset();
  }

  // Runs `body` as a task with the driver's services up and the frame service running.
  void Run(std::function<void()> body, sim::Nanos limit = 120 * sim::kSecond) {
    RunBoardTask(
        [] { boot_test::BoardMemoryUp(); },
        [body = std::move(body)] {
          boot_test::BoardServicesUp();
          bSemaInited = FALSE;
          Semaphore_Init();
          DM320_I2C_Init(eDM320_I2C_SPEED_400KHZ);
          TheKey.Create();
          TheKey.Clear();
          TheState.Init();
          dsp_test::CodecStateUp();
          HDI_init();
          HDI_initFlags();
          IG_InitCodec();
          testsupport::TheModemLink().Start();
          std::memset(&AppComQueue, 0, sizeof AppComQueue);
          standin::CreateAppComQueue();  // the thumbnail's exit request; nobody answers it
          g_status = {};
          g_VDISRInstall = FALSE;
          g_VD0_Hisr = tHISRInfo{};
          g_VDHandleComplete = FALSE;
          g_capturebuffer = CAPTURE_ADDR;
          g_bUsingTFlashSettingFile = FALSE;
          gDebugMask |= KCOMMON | KCAM;
          ThePlatform.CreateTask(T_VDSVC, 1);
          body();
        },
        10, limit);
  }

  // The camera task with its queue, subscribed.
  static void StartCameraTask() {
    ThePlatform.CreateTask(T_CAMERA, 1);
    NU_Sleep(1);
  }

  // Lets `n` frames of the sensor pass.
  static void Frames(unsigned n) { NU_Sleep(n * 1000 / 15 + 1); }

  board::ImageSensor& Sensor() { return *sensor_; }
  board::TwoWireBus& Bus() { return *bus_; }
  dm340::CameraInput& CameraIn() { return *camera_in_; }
  dm340::Resizer& Isp() { return *resizer_; }

 private:
  std::unique_ptr<board::TwoWireBus> bus_;
  std::unique_ptr<board::ImageSensor> sensor_;
  std::unique_ptr<dm340::CameraInput> camera_in_;
  std::unique_ptr<dm340::Resizer> resizer_;
  std::unique_ptr<dm340::Hpi> hpi_;
  std::unique_ptr<dsp::Dsp> dsp_;
};

}  // namespace camera_test
