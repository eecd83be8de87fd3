// The camera task: the modem side's video call (its replies, its controls, the encoder's
// output switched to the modem side's camera input and back), the ESD timer, the thumbnail
// request's checks, and random requests.

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/dm340_regs.h"
#include "drivers/lcd/lcd.h"
#include "drivers/video/osd.h"
#include "platform/dm340/bus.h"
#include "tests/BRISVEL/camera/camera_board.h"
#include "tests/support/history.h"

namespace camera_test {
namespace {

using testsupport::HistoryTexts;
using testsupport::TheModemLink;

const modem::Message kOk{64, 1, {0, 0, 0, 0}};
const modem::Message kFailed{64, 1, {1, 0, 0, 0}};

std::vector<uint8_t> Control(int32_t item, int32_t value) {
  std::vector<uint8_t> p(8);
  std::memcpy(p.data(), &item, 4);
  std::memcpy(p.data() + 4, &value, 4);
  return p;
}

size_t Count(const std::string& text) {
  size_t n = 0;
  for (const auto& l : HistoryTexts()) n += l.find(text) != std::string::npos;
  return n;
}

class CameraTaskTest : public CameraBoard {
 protected:
  // A request from the modem side and what the phone answered it.
  static std::vector<modem::Message> Ask(uint8_t sub, const std::vector<uint8_t>& payload = {},
                                         uint32_t main = 512) {
    TheModemLink().Clear();
    TheModemLink().Publish(main, sub, payload);
    NU_Sleep(2);
    for (int i = 0; i < 200 && TheModemLink().Sent().empty(); ++i) NU_Sleep(10);
    NU_Sleep(2);
    return TheModemLink().Sent();
  }
};

TEST_F(CameraTaskTest, AVideoCallGetsItsPictureAndEveryRequestOneAnswer) {
  Run([&] {
    StartCameraTask();
    // Windows as the LCD had them: bitmap 0 on, video 1 off, video 0 on a buffer of its own.
    H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 1);
    H_OSD_SetWinActiveDeactive(OSD_VID_WIN1, 0);
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, 0x01200000);
    const UINT16 div3 = REG16(CLKC_DIV3);
    REG16(VENC_VMOD) = 0x3011;  // the LCD raster, saved at the panel's standby
    CLCD::saveDM320LCDRegForPM();

    EXPECT_EQ(Ask(1), std::vector<modem::Message>{kOk});
    EXPECT_TRUE(TheSuperPage.Camera.isVTCallState);
    EXPECT_EQ(REG16(VENC_HVALID), 704);
    EXPECT_EQ(REG16(VENC_HINTVL), 753);
    EXPECT_EQ(REG16(VENC_VVALID), 288);
    EXPECT_EQ(REG16(VENC_VINTVL), 691);
    EXPECT_EQ(REG16(OSD_VIDWIN0OFST), 22);
    EXPECT_EQ(Chip().venc.output(), dm340::Venc::Output::kModemCamera);

    EXPECT_EQ(Ask(3), std::vector<modem::Message>{kOk});
    NU_Sleep(1000);
    unsigned w = 0, h = 0;
    EXPECT_FALSE(Chip().venc.camera_frame(&w, &h).empty());
    EXPECT_EQ(w * 1000 + h, 352u * 1000 + 288) << "the call's picture reaches the modem side";

    // Controls: effects 2 and 3 swapped; brightness 9 refused yet answered 0; a short payload
    // refused before it is read.
    EXPECT_EQ(Ask(6, Control(1, 2)), std::vector<modem::Message>{kOk});
    EXPECT_EQ(g_status.cam_settings.Effect, 3);
    EXPECT_EQ(Ask(6, Control(1, 3)), std::vector<modem::Message>{kOk});
    EXPECT_EQ(g_status.cam_settings.Effect, 2);
    const size_t refused = Count("Camera Setting IPC is unknown");
    EXPECT_EQ(Ask(6, Control(0, 9)), std::vector<modem::Message>{kOk});
    EXPECT_NE(g_status.cam_settings.Brightness, 9);
    EXPECT_EQ(Ask(6, {1, 0, 0}), std::vector<modem::Message>{kOk});
    EXPECT_EQ(Count("Camera Setting IPC is unknown"), refused + 2);
    EXPECT_EQ(Ask(6, Control(0, 6)), std::vector<modem::Message>{kOk});
    EXPECT_EQ(g_status.cam_settings.Brightness, 6);

    // A restart is not answered.
    TheModemLink().Clear();
    TheModemLink().Publish(512, 4);
    NU_Sleep(1500);
    EXPECT_TRUE(TheModemLink().Sent().empty());

    EXPECT_EQ(Ask(5), std::vector<modem::Message>{kOk});
    EXPECT_EQ(Ask(2), std::vector<modem::Message>{kOk});
    EXPECT_FALSE(TheSuperPage.Camera.isVTCallState);
    EXPECT_EQ(REG16(VENC_HVALID), 1920);
    EXPECT_EQ(REG16(CLKC_DIV3), div3) << "the encoder's divider as before";
    EXPECT_TRUE(H_OSD_GetWinActiveDeactive(OSD_BMP_WIN0));
    EXPECT_FALSE(H_OSD_GetWinActiveDeactive(OSD_VID_WIN1));
    EXPECT_EQ(H_OSD_GetWinBuffAddr(OSD_VID_WIN0), 0x01200000u);
    EXPECT_EQ(Chip().venc.output() == dm340::Venc::Output::kModemCamera, false);
  });
}

TEST_F(CameraTaskTest, AKnockedOutSensorIsFoundByTheTimerAndAPlugOutLogged) {
  Run([&] {
    StartCameraTask();
    ASSERT_EQ(Ask(1), std::vector<modem::Message>{kOk});
    ASSERT_EQ(Ask(3), std::vector<modem::Message>{kOk});
    // The first check after 1500 ticks, then every 800: a sensor knocked out for good is
    // power-cycled five times, then the timer stops with the plug-out lines.
    Sensor().set_discharge(true);
    const UNSIGNED start = NU_Retrieve_Clock();
    while (Count("[CAM] ERROR : Camera Plug Out.") == 0 && NU_Retrieve_Clock() - start < 600000)
      NU_Sleep(100);
    EXPECT_EQ(Count("Camera Module is out"), 5u);
    EXPECT_EQ(Count("[CAM] ERROR : Camera Plug Out."), 1u);
    EXPECT_EQ(Count("[CAM] message send to UI. (Camera Plug Out.)"), 1u);
    NU_Sleep(3000);
    EXPECT_EQ(Count("[CAM] ERROR : Camera Plug Out."), 1u) << "the timer stays stopped";

    // The discharge over, the camera switched off and on again streams again.
    Sensor().set_discharge(false);
    EXPECT_EQ(Ask(2), std::vector<modem::Message>{kOk});
    EXPECT_EQ(Ask(1), std::vector<modem::Message>{kOk});
    EXPECT_EQ(Ask(3), std::vector<modem::Message>{kOk});
    const uint64_t frames = CameraIn().frames_written();
    NU_Sleep(2000);
    EXPECT_GT(CameraIn().frames_written(), frames);
    EXPECT_EQ(Ask(2), std::vector<modem::Message>{kOk});
  });
}

TEST_F(CameraTaskTest, AThumbnailPathMustEndInsideItsPayload) {
  Run([&] {
    StartCameraTask();
    EXPECT_EQ(Ask(2, {'a', 0, 'b', 0}, 32), std::vector<modem::Message>{kFailed});
    EXPECT_EQ(Count("[thumbnail] ERROR : the path is not terminated"), 1u);
    EXPECT_EQ(Ask(2, {'a'}, 32), std::vector<modem::Message>{kFailed});
    EXPECT_EQ(Count("[thumbnail] ERROR : the path is not terminated"), 2u);
  });
}

// Random requests of the camera's category and thumbnail requests: none may crash, hang or
// read outside its payload; the task keeps answering.
TEST_F(CameraTaskTest, RandomRequestsLeaveTheTaskAnswering) {
  Run([&] {
    StartCameraTask();
    gDebugMask = 0;
    std::mt19937 rng(68);
    // The power and preview requests (subs 1 to 5) take no payload and cost a sensor power
    // cycle each; the other subs and the thumbnail requests are the ones that read payloads.
    const int kMessages = 100000;
    int controls = 0;
    TheModemLink().Clear();
    for (int i = 0; i < kMessages; ++i) {
      std::vector<uint8_t> payload(rng() % 12);
      for (auto& b : payload) b = static_cast<uint8_t>(rng());
      if (rng() % 2) {
        TheModemLink().Publish(32, 2, payload);
      } else {
        uint8_t sub = static_cast<uint8_t>(rng() % 3 ? 6 : rng());
        if (sub >= 1 && sub <= 5) sub = 6;
        controls += sub == 6;
        TheModemLink().Publish(512, sub, payload);
      }
      if (i % 16 == 0) NU_Sleep(1);
    }
    NU_Sleep(5000);
    // The control requests were handled and answered, whatever their payloads (the link
    // carries as many answers as the modem side takes in the time).
    size_t answers = 0;
    for (const auto& m : TheModemLink().Sent()) answers += m.main == 64;
    EXPECT_GT(controls, 30000);
    EXPECT_GT(answers, 10000u);
    EXPECT_EQ(Ask(2), std::vector<modem::Message>{kOk}) << "still answering";
  }, 7200 * sim::kSecond);
}

}  // namespace
}  // namespace camera_test
