// The serial shell's sensor register command against the sensor model: camwrite selects the
// page through the sensor's page register, then writes the register, as the model's bus trace
// shows. (A factory command.)

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "SerialKeyServer/inc/PNTest.h"
#include "base/superpage.h"
#include "platform/board/image_sensor.h"
#include "tests/drivers/audio/audio_board.h"

namespace {

class ShellSensorTest : public audio_test::AudioBoardTest {
 protected:
  void SetUp() override {
    AudioBoardTest::SetUp();
    bus.add(&sensor);
  }
  board::ImageSensor sensor{sim::events(), chip.gpio};
};

TEST_F(ShellSensorTest, CamwriteSelectsThePageThenWritesTheRegister) {
  std::vector<std::string> writes;
  Run([&] {
    g_status = {};
    TheSuperPage.Camera = {};
    ASSERT_EQ(CMR_PowerOn(CMR_INITSETTING_CAMERA), CMR_POWER_ON);
    bus.clear_trace();
    gDebugMask = 0;  // the node's lines are not wanted here
    CPNTest node;
    node.Parser({u"camwrite", u"7", u"0x3a", u"0x05"});
    node.Parser({u"camwrite", u"7", u"0x3", u"0x05"});  // a short register word: nothing is written
    gDebugMask = DEFAULT_DEBUG_MASK;
    writes = bus.trace();
  });
  EXPECT_EQ(writes, (std::vector<std::string>{"W 2D: FC 07", "W 2D: 3A 05"}));
}

}  // namespace
