// The frame service on the board: the sensor's frames through the camera input, VD0, the HISR
// and "T_VDSVC" into the display buffers; the shot handshake, TV-out, the clip's warm-up; the
// capture interface's setting table; and the ESD check's recovery.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "MsgRouter/src/IPCL/screen_socket.h"
#include "VOZarod/DspAlgs/ig_encode.h"
#include "base/base/memory_map.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/UTIL/interrupt.h"
#include "drivers/video/osd.h"
#include "platform/dm340/osd.h"
#include "platform/port/sdram.h"
#include "tests/BRISVEL/camera/camera_board.h"
#include "tests/support/history.h"

namespace camera_test {
namespace {

using testsupport::HistoryTexts;

UINT8* At(UINT32 a) { return dm340::sdram_ptr(a); }

double PsnrY(const uint8_t* a, const uint8_t* b, size_t pixels) {
  double se = 0;
  for (size_t i = 0; i < pixels; ++i) {
    const double d = double(a[2 * i + 1]) - b[2 * i + 1];
    se += d * d;
  }
  return se == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * pixels / se);
}

size_t Count(const std::vector<std::string>& lines, const std::string& text) {
  size_t n = 0;
  for (const auto& l : lines) n += l.find(text) != std::string::npos;
  return n;
}

using FrameServiceTest = CameraBoard;

TEST_F(FrameServiceTest, APreviewShowsItsSixthFrameScaledAndTurned) {
  Run([&] {
    ASSERT_EQ(CI_PowerOn(CMR_INITSETTING_CAMERA), UICAM_OK);
    const uint64_t first = CameraIn().vd0_count();
    ASSERT_EQ(CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, FALSE), UICAM_OK);
    unsigned frames = 0;
    while (!TheSuperPage.Camera.camPreviewReady && frames < 20) {
      const uint64_t seen = CameraIn().vd0_count();
      while (CameraIn().vd0_count() == seen) NU_Sleep(1);
      NU_Sleep(40);  // the service's work for that frame, the DSP's turn included
      frames = static_cast<unsigned>(CameraIn().vd0_count() - first);
    }
    EXPECT_EQ(frames, 6u) << "frames 1 to 5 are not shown";

    // The shown pair: the scaled frame and its turned copy in the video window.
    const UINT16 i = g_status.current_circular_buffer;
    EXPECT_EQ(H_OSD_GetWinBuffAddr(OSD_VID_WIN0), g_status.circular_buffer[i + 1]);
    std::vector<uint8_t> now;
    Sensor().render(&now);
    std::vector<uint8_t> want(320 * 240 * 2);
    dm340::Resizer::scale(now.data(), 800, 600, 1600, want.data(), 320, 240, 640);
    EXPECT_GE(PsnrY(At(g_status.circular_buffer[i]), want.data(), 320 * 240), 25.0);
    // Turned by 90 degrees: the scaled frame's bottom-left pixel is the turned one's top-left.
    const UINT8* scaled = At(g_status.circular_buffer[i]);
    const UINT8* turned = At(g_status.circular_buffer[i + 1]);
    EXPECT_NEAR(turned[1], scaled[(239 * 320) * 2 + 1], 2);

    // TV-out shows the scaled frame itself.
    TheSuperPage.TVout = 1;
    CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, TRUE);
    Frames(8);
    EXPECT_EQ(H_OSD_GetWinBuffAddr(OSD_VID_WIN0),
              g_status.circular_buffer[g_status.current_circular_buffer]);
    TheSuperPage.TVout = 0;

    // A start with the camera off leaves the interrupt as it was.
    CI_PowerOff();
    const bool enabled = Chip().intc.enabled(eDM320_Interrupt_CCDC_VD0);
    EXPECT_EQ(CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, FALSE), UICAM_POWER_ERR);
    EXPECT_EQ(Chip().intc.enabled(eDM320_Interrupt_CCDC_VD0), enabled);
  });
}

TEST_F(FrameServiceTest, AShotTakesTwoServiceCallsAndAClipWarmsUpThreeFrames) {
  Run([&] {
    ASSERT_EQ(CI_PowerOn(CMR_INITSETTING_CAMERA), UICAM_OK);
    CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, TRUE);
    std::memset(At(CAPTURE_RESIZE_ADDR), 0, 320 * 240 * 2);
    g_capturedImageSize = SAVE_SVGA;
    g_status.operation_mode = CMR_OP_NORMAL_SHOT;
    vd_wCount = 160;
    const uint64_t at = CameraIn().vd0_count();
    while (vd_wCount < 162) NU_Sleep(1);
    EXPECT_EQ(CameraIn().vd0_count() - at, 2u);
    NU_Sleep(20);
    EXPECT_EQ(vd_wCount, 162);
    EXPECT_FALSE(Chip().intc.enabled(eDM320_Interrupt_CCDC_VD0)) << "the stream stops after a shot";
    size_t lit = 0;
    for (size_t k = 1; k < 320 * 240 * 2; k += 2) lit += At(CAPTURE_RESIZE_ADDR)[k] != 0;
    EXPECT_GT(lit, 320u * 240 / 2) << "the screen-size copy of the shot";

    // A clip: the first three frames only start the clock.
    CI_ReStartPreview(0, 0, 4);
    gEncInfo = {};
    gEncInfo.resizeBuf = PREVIEWENGINE_RESIZE_TMP2_ADDR;
    ASSERT_TRUE(CMR_Start_Movie(TRUE));
    gEncInfo.init_encoder = 1;
    CMR_VD_LISR_Enable(TRUE);
    gnFailCount = 0;
    Frames(20);
    EXPECT_EQ(vd_wCount, 3);
    EXPECT_GT(gnFailCount, 0) << "frames reach the encoder's hand-over (no encoder task here)";
    EXPECT_GT(gEncInfo.captureTime, gEncInfo.timeStarted);
    CMR_Start_Movie(FALSE);
    CI_PowerOff();
  });
}

TEST_F(FrameServiceTest, CaptureInterfaceSettingTable) {
  Run([&] {
    ASSERT_EQ(CI_PowerOn(CMR_INITSETTING_CAMERA), UICAM_OK);
    const CMR_CAM_SETTINGS before = g_status.cam_settings;
    CI_Control(1, 5);
    CI_Control(13, 5);
    EXPECT_EQ(std::memcmp(&before, &g_status.cam_settings, sizeof before), 0)
        << "indexes 1 and 13 change nothing";
    CI_Control(CMR_CONF_MIRROR, 2);
    EXPECT_EQ(g_status.cam_settings.Flip, 2) << "mirror is the flip";
    struct Case { UINT16 quality; UINT16 code; };
    for (const Case c : {Case{0, 5}, Case{1, 8}, Case{2, 11}, Case{3, 16}, Case{7, 8}}) {
      CI_Control(CMR_CONF_QUALITY, c.quality);
      EXPECT_EQ(g_status.cam_settings.Quality, c.code) << c.quality;
    }
    CI_Control(CMR_CONF_SIZE, 4);
    EXPECT_EQ(g_status.capture_mode.mode, SAVE_VGA);
    CI_Control(CMR_CONF_CAMMODE, CMR_INITSETTING_CAMCORDER);
    CI_Control(CMR_CONF_SIZE, 1);
    EXPECT_EQ(g_status.movie_mode.mode, SAVE_QCIF);
    EXPECT_EQ(CI_GetImageSize(0, 3), SAVE_SVGA);
    EXPECT_EQ(CI_GetImageSize(0, 9), SAVE_SVGA);
    EXPECT_EQ(CI_GetImageSize(1, 0), SAVE_FRAME);
    EXPECT_EQ(CI_GetImageSize(3, 7), SAVE_QVGA);
    UINT16 w = 0, h = 0;
    CI_Get_Size(SAVE_MOBILE, &w, &h);
    EXPECT_EQ(w * 1000 + h, 240 * 1000 + 320);
    CI_Get_Size(13, &w, &h);
    EXPECT_EQ(w * 1000 + h, 320 * 1000 + 240);

    // A stored flip of 3 still starts the preview unflipped.
    CamSetting_t s{0, 0, 3, 3, 3, 0, 0, 4, 0, 0, 1, 3, 0};
    EXPECT_EQ(CI_StartPreview(s), UICAM_OK);
    EXPECT_EQ(g_status.cam_settings.Flip, 0);
    EXPECT_EQ(TheSuperPage.Camera.bESDTimerEnable, 1u);
    CI_PreviewStop();
    EXPECT_EQ(TheSuperPage.Camera.bESDTimerEnable, 0u);
    CI_PowerOff();
    EXPECT_TRUE(TheSuperPage.Camera.bCamStopOpp);
    EXPECT_FALSE(g_status.camera_power);
  });
}

TEST_F(FrameServiceTest, TheEsdCheckRestartsAKnockedOutSensorWithItsSettings) {
  Run([&] {
    ASSERT_EQ(CI_PowerOn(CMR_INITSETTING_CAMERA), UICAM_OK);
    CI_Control(CMR_CONF_BRIGHTNESS, 6);
    CI_Control(CMR_CONF_EFFECT, 2);
    CMR_Start_Preview(CMR_OP_PREVIEW, TRUE, FALSE, TRUE);
    TheSuperPage.Camera.bESDTimerEnable = 1;
    H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);

    // One check that fails and a second that passes: no restart.
    Bus().refuse_next(10);
    EXPECT_TRUE(ESDCheckAndRecovery_VELMAR());
    EXPECT_EQ(Count(HistoryTexts(), "ESD ERROR"), 0u);

    // A discharge that passed: the fault stays until a power cycle; one restart brings the
    // sensor back with its settings written in their order and the preview running.
    Sensor().set_discharge(true);
    Sensor().set_discharge(false);
    EXPECT_FALSE(CMR_VELMAR_Power_State());
    const size_t before = HistoryTexts().size();
    EXPECT_TRUE(ESDCheckAndRecovery_VELMAR());
    const std::vector<std::string> all = HistoryTexts();
    std::vector<std::string> after(all.begin() + before, all.end());
    std::vector<std::string> order;
    for (const char* name : {"CMR_VELMAR_Set_Bright", "CMR_VELMAR_Flip", "CMR_VELMAR_Set_Color_Effect",
                             "CMR_VELMAR_Set_Spot_Value", "CMR_VELMAR_Set_AWB", "CMR_VELMAR_ISO",
                             "CMR_VELMAR_NightMode"}) {
      for (size_t k = 0; k < after.size(); ++k)
        if (after[k].find(name) != std::string::npos) {
          order.push_back(std::to_string(k));
          break;
        }
    }
    ASSERT_EQ(order.size(), 7u) << "every setting written back";
    for (size_t k = 1; k < order.size(); ++k) EXPECT_LT(std::stoul(order[k - 1]), std::stoul(order[k]));
    EXPECT_EQ(Sensor().reg(0, 0x25), 0x01) << "sepia again";
    EXPECT_TRUE(CMR_VELMAR_Power_State());
    EXPECT_EQ(g_status.operation_mode, CMR_OP_PREVIEW);
    EXPECT_TRUE(H_OSD_GetWinActiveDeactive(OSD_VID_WIN0));

    // A sensor that stays out: five power cycles 10 ticks apart, then 0 with the window on.
    Sensor().set_discharge(true);
    const size_t mark = HistoryTexts().size();
    EXPECT_FALSE(ESDCheckAndRecovery_VELMAR());
    const std::vector<std::string> all2 = HistoryTexts();
    std::vector<std::string> tail(all2.begin() + mark, all2.end());
    EXPECT_EQ(Count(tail, "Camera Module is out"), 5u);
    EXPECT_TRUE(H_OSD_GetWinActiveDeactive(OSD_VID_WIN0));

    // A power-off ends a recovery at its next step.
    TheSuperPage.Camera.bCamStopOpp = true;
    const size_t mark2 = HistoryTexts().size();
    EXPECT_FALSE(ESDCheckAndRecovery_VELMAR());
    const std::vector<std::string> all3 = HistoryTexts();
    std::vector<std::string> stopped(all3.begin() + mark2, all3.end());
    EXPECT_EQ(Count(stopped, "Camera Module is out"), 0u);
    Sensor().set_discharge(false);
  });
}

}  // namespace
}  // namespace camera_test

namespace camera_test {
namespace {

// The self portrait: the zoomed 448 x 600 middle of each frame, turned, at 220 x 176, through
// the self-shot screen socket to the modem side.
TEST_F(FrameServiceTest, SelfPortraitFramesReachTheScreenSocket) {
  Run([&] {
    static CScreenSocket modem_end;
    static bool listening = false;
    Spawn("MODEM", 20, [] {
      listening = modem_end.Listen(IPC_SELF_CAM_BASE, IPC_SELF_CAM_FRAME_BURSTS,
                                   IPC_SELF_CAM_FRAMES);
    });
    NU_Sleep(1);
    ASSERT_TRUE(g_SelfshotScreenSocket.Connect(IPC_SELF_CAM_BASE, IPC_SELF_CAM_FRAME_BURSTS,
                                               IPC_SELF_CAM_FRAMES));
    NU_Sleep(10);
    ASSERT_TRUE(listening);
    ASSERT_EQ(CI_PowerOn(CMR_INITSETTING_CAMERA), UICAM_OK);
    EXPECT_EQ(CI_SelfStartPreview(0, 4), UICAM_OK);
    Frames(4);
    std::vector<uint8_t> frame(IPC_SELF_CAM_FRAME_BURSTS * 32);
    ASSERT_EQ(frame.size(), 220u * 176 * 2);
    ASSERT_TRUE(modem_end.Recv(frame.data()));
    // The turned picture: the scene's middle, top to bottom, now runs right to left.
    std::vector<uint8_t> scene;
    Sensor().render(&scene);
    std::vector<uint8_t> middle(448 * 600 * 2), small(176 * 220 * 2);
    for (unsigned y = 0; y < 600; ++y)
      std::memcpy(&middle[y * 448 * 2], &scene[(y * 800 + 176) * 2], 448 * 2);
    dm340::Resizer::scale(middle.data(), 448, 600, 896, small.data(), 176, 220, 352);
    double se = 0;
    for (unsigned y = 0; y < 176; ++y)
      for (unsigned x = 0; x < 220; ++x) {
        const double a = frame[(y * 220 + x) * 2 + 1];
        const double b = small[((219 - x) * 176 + y) * 2 + 1];  // turned by 90 degrees
        se += (a - b) * (a - b);
      }
    EXPECT_GE(10 * std::log10(255.0 * 255.0 * 220 * 176 / std::max(se, 1.0)), 22.0);
    CI_PowerOff();
    modem_end.Close();
    g_SelfshotScreenSocket.Close();
  });
}

}  // namespace
}  // namespace camera_test
