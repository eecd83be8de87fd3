// The image-sensor driver against the sensor model on the board's two-wire bus: the power
// sequence, the retries and the alive check, each setter's writes as the bus saw them, the
// size switch chosen by the sensor's gain, and the card's tuning tables.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CMR_VELMAR_Tables.h"
#include "base/base/superpage.h"
#include "drivers/GIO/board_lines.h"
#include "platform/board/image_sensor.h"
#include "tests/drivers/audio/audio_board.h"

namespace {

using Trace = std::vector<std::string>;

std::string W(unsigned reg, unsigned value) {
  char s[24];
  std::snprintf(s, sizeof s, "W 2D: %02X %02X", reg, value);
  return s;
}

Trace Writes(const CmrTable& t) {
  Trace out;
  for (UINT32 i = 0; i < t.count; ++i) out.push_back(W(t.pairs[2 * i], t.pairs[2 * i + 1]));
  return out;
}

class SensorDriverTest : public audio_test::AudioBoardTest {
 protected:
  void SetUp() override {
    AudioBoardTest::SetUp();
    bus.add(&sensor);
  }
  void StartInTask() override {
    AudioBoardTest::StartInTask();
    g_status = {};
    g_bUsingTFlashSettingFile = FALSE;
    TheSuperPage.Camera = {};
  }
  // Powered with the defaults, the trace cleared.
  void PowerOn(CMR_INITSETTING_MODE mode = CMR_INITSETTING_CAMERA) {
    ASSERT_EQ(CMR_PowerOn(mode), CMR_POWER_ON);
    bus.clear_trace();
  }
  // The register writes of the trace (reads and their selections left out).
  Trace WritesSeen() const {
    Trace out;
    const Trace& t = bus.trace();
    for (size_t i = 0; i < t.size(); ++i) {
      if (i + 1 < t.size() && t[i + 1].rfind("R 2D", 0) == 0) continue;
      if (t[i].rfind("W 2D: ", 0) == 0 && t[i].size() == 11) out.push_back(t[i]);
    }
    return out;
  }

  board::ImageSensor sensor{sim::events(), chip.gpio};
};

TEST_F(SensorDriverTest, PowerSequenceBringsTheSensorUpStreamingAndAlive) {
  Run([&] {
    const UNSIGNED start = NU_Retrieve_Clock();
    ASSERT_EQ(CMR_PowerOn(CMR_INITSETTING_CAMERA), CMR_POWER_ON);
    EXPECT_GE(NU_Retrieve_Clock() - start, 1u + 1 + 7 + 150 + 200);
    EXPECT_TRUE(Line(DM340_GIO_CAM_EN));
    EXPECT_TRUE(Line(DM340_GIO_CAM_RESET));
    EXPECT_NE(chip.gpio.function(DM340_GIO_CAM_MCLK), 0u);
    EXPECT_TRUE(sensor.streaming());
    EXPECT_EQ(sensor.width(), 800u) << "left in the preview readout";
    const Trace t = bus.trace();
    ASSERT_GE(t.size(), 891u);
    const Trace opening(t.begin(), t.begin() + 7);
    EXPECT_EQ(opening, (Trace{W(0xFC, 0), W(0x62, 0x0A), W(0x75, 0x04), W(0xFC, 0x07),
                              W(0x66, 0x01), W(0xFC, 0), W(0x00, 0xAA)}));
    EXPECT_EQ(g_status.cam_settings.Brightness, 4);
    EXPECT_EQ(g_status.cam_settings.ISO, 3);

    // Powered and alive: a second power-on writes nothing.
    bus.clear_trace();
    EXPECT_EQ(CMR_PowerOn(CMR_INITSETTING_CAMERA), CMR_POWER_ON);
    for (const std::string& line : bus.trace()) EXPECT_EQ(line.find(": 00 AA"), std::string::npos);
    for (const std::string& line : WritesSeen()) EXPECT_EQ(line.rfind("W 2D: FC", 0), 0u) << line;

    CMR_PowerOff(CMR_INITSETTING_CAMERA);
    EXPECT_FALSE(Line(DM340_GIO_CAM_EN));
    EXPECT_FALSE(Line(DM340_GIO_CAM_RESET));
    EXPECT_FALSE(sensor.answering());
  });
}

TEST_F(SensorDriverTest, RetriesTenTimesAndTheAliveCheckReadsBothPages) {
  Run([&] {
    PowerOn();
    const UINT8 reg = 0x40, value = 0x12;
    bus.refuse_next(9);
    EXPECT_TRUE(CMR_VELMAR_I2C_Write(&reg, 1, &value, 1)) << "the tenth try answers";
    bus.refuse_next(10);
    EXPECT_FALSE(CMR_VELMAR_I2C_Write(&reg, 1, &value, 1));

    EXPECT_TRUE(CMR_VELMAR_Power_State());
    struct Case { const char* name; UINT8 id; bool discharge; bool alive; };
    const Case kCases[] = {
        {"0xAB is another chip", 0xAB, false, false},
        {"identity restored", 0xAA, false, true},
        {"knocked out", 0xAA, true, false},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      sensor.set_discharge(false);
      CMR_SelectPage(0);
      const UINT8 r = 0x00;
      CMR_VELMAR_I2C_Write(&r, 1, &c.id, 1);
      if (c.discharge) {
        sensor.set_discharge(true);
        sensor.set_discharge(false);
      }
      EXPECT_EQ(CMR_VELMAR_Power_State(), c.alive);
    }
  });
}

TEST_F(SensorDriverTest, EachSetterWritesItsTable) {
  Run([&] {
    PowerOn();
    EXPECT_TRUE(CMR_VELMAR_Set_Bright(12, FALSE));
    EXPECT_EQ(WritesSeen(), (Trace{W(0xFC, 0), W(0x29, 0x06), W(0x2A, 0x80)}));
    EXPECT_EQ(g_status.cam_settings.Brightness, 8);
    bus.clear_trace();
    EXPECT_TRUE(CMR_VELMAR_Set_Bright(8, FALSE));
    EXPECT_TRUE(bus.trace().empty()) << "an unchanged value writes nothing";
    EXPECT_TRUE(CMR_VELMAR_Set_Bright(8, TRUE));
    EXPECT_EQ(WritesSeen().size(), 3u) << "an absolute one writes again";

    struct Case { const char* name; std::function<BOOL()> set; const CmrTable* table; };
    const Case kCases[] = {
        {"cloudy", [] { return CMR_VELMAR_Set_AWB(1, FALSE); }, &R4M2TQLX_WB_Cloudy},
        {"incandescent", [] { return CMR_VELMAR_Set_AWB(3, FALSE); }, &R4M2TQLX_WB_A28},
        {"sepia", [] { return CMR_VELMAR_Set_Color_Effect(2, FALSE); }, &R4M2TQLX_EFFECT_SEPIA},
        {"ISO 400", [] { return CMR_VELMAR_ISO(2, FALSE); }, &R4M2TQLX_ISO_400},
        {"night", [] { return CMR_VELMAR_NightMode(TRUE, FALSE); }, &R4M2TQLX_NIGHT_ON},
        {"spot", [] { return CMR_VELMAR_Set_Spot_Value(1, FALSE); }, &R4M2TQLX_METERING_SPOT},
        {"mirror", [] { CMR_VELMAR_Flip(2, FALSE); return TRUE; }, &R4M2TQLX_FLIP_MIRROR_ONLY},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      bus.clear_trace();
      EXPECT_TRUE(c.set());
      EXPECT_EQ(WritesSeen(), Writes(*c.table));
    }
    EXPECT_EQ(sensor.reg(0, 0x25), 0x01) << "the sensor took the sepia effect";
    EXPECT_EQ(g_status.cam_settings.Flip, 2);

    // Night mode has no meaning for the camcorder's start-up set.
    CMR_VELMAR_ModeChangeSetting(CMR_INITSETTING_CAMCORDER);
    bus.clear_trace();
    EXPECT_TRUE(CMR_VELMAR_NightMode(FALSE, TRUE));
    EXPECT_TRUE(bus.trace().empty());
  });
}

TEST_F(SensorDriverTest, ModeChangeWritesTheSettingsBackInOrder) {
  Run([&] {
    PowerOn();
    CMR_VELMAR_Set_Bright(6, FALSE);
    CMR_VELMAR_Set_AWB(2, FALSE);
    bus.clear_trace();
    CMR_VELMAR_ModeChangeSetting(CMR_INITSETTING_CAMCORDER);
    Trace expect = Writes(R4M2TQLX_mpeg_init_data);
    for (const CmrTable* t : {&R4M2TQLX_BRIGHT[6], &R4M2TQLX_FLIP_NONE, &R4M2TQLX_EFFECT_OFF,
                              &R4M2TQLX_METERING_FRAME, &R4M2TQLX_WB_D65, &R4M2TQLX_ISO_AUTO}) {
      const Trace w = Writes(*t);
      expect.insert(expect.end(), w.begin(), w.end());
    }
    EXPECT_EQ(WritesSeen(), expect) << "night mode is not written for the camcorder";
    EXPECT_EQ(g_status.cam_settings.Mode, CMR_INITSETTING_CAMCORDER);
  });
}

TEST_F(SensorDriverTest, SizeSwitchPicksTheTableByTheGain) {
  Run([&] {
    PowerOn();
    struct Case { const char* name; unsigned light; bool night; UINT8 code;
                  const CmrTable* table; UNSIGNED wait; unsigned width; };
    const Case kCases[] = {
        {"full, bright", 100, false, 1, &R4M2TQLX_still_data, 500, 1600},
        {"full, dim", 30, false, 0, &R4M2TQLX_still_data, 500, 1600},
        {"full, dark", 10, false, 1, &R4M2TQLX_lowstill_data, 600, 1600},
        {"full, dark, night", 10, true, 1, &R4M2TQLX_lowStill_data_for_NightMode, 800, 1600},
        {"preview, bright", 100, false, 4, &R4M2TQLX_preview_data, 100, 800},
        {"preview, dim", 50, false, 4, &R4M2TQLX_preview_data, 300, 800},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      CMR_VELMAR_NightMode(c.night, FALSE);
      sensor.set_light(c.light);
      bus.clear_trace();
      const UNSIGNED start = NU_Retrieve_Clock();
      EXPECT_TRUE(CMR_VELMAR_SetImageSize(c.code));
      const UNSIGNED took = NU_Retrieve_Clock() - start;
      EXPECT_GE(took, c.wait);
      EXPECT_LT(took, c.wait + 20);
      Trace expect{W(0xFC, 0)};  // the page of the gain it reads first
      const Trace table = Writes(*c.table);
      expect.insert(expect.end(), table.begin(), table.end());
      EXPECT_EQ(WritesSeen(), expect);
      EXPECT_EQ(sensor.width(), c.width);
    }
    EXPECT_EQ(R4M2TQLX_lowStill_data_for_NightMode.count, 65u);
  });
}

TEST_F(SensorDriverTest, CardCopiesReplaceTablesOnlyWhereTheCardGaveThem) {
  Run([&] {
    PowerOn();
    // The camera's start-up file was on the card, the cloudy one was not: the built-in cloudy
    // table is written rather than nothing.
    g_bUsingTFlashSettingFile = TRUE;
    TheSuperPage.Camera.R4M2TQLX_tflash_size_jpeg1 = 1;
    EXPECT_TRUE(CMR_VELMAR_Set_AWB(1, FALSE));
    EXPECT_EQ(WritesSeen(), Writes(R4M2TQLX_WB_Cloudy));
    EXPECT_EQ(g_status.cam_settings.WhiteBalance, 1);

    const UINT8 card[] = {0xFC, 0x22, 0x7A, 0x05};
    std::memcpy(TheSuperPage.Camera.R4M2TQLX_tflash_value_wb_daylight, card, sizeof card);
    TheSuperPage.Camera.R4M2TQLX_tflash_size_wb_daylight = 2;
    bus.clear_trace();
    EXPECT_TRUE(CMR_VELMAR_Set_AWB(2, FALSE));
    EXPECT_EQ(WritesSeen(), (Trace{W(0xFC, 0x22), W(0x7A, 0x05)}));
  });
}

TEST(TuningFileParser, ReadsEntryLinesAndIgnoresTheRest) {
  struct Case { const char* name; std::string text; std::vector<UINT8> pairs; };
  const Case kCases[] = {
      {"leading spaces", "  {0x29,0x01}\n", {0x29, 0x01}},
      {"tab, semicolon, slash", "\t{0x29,0x01}\n;{0x29,0x01}\n//{0x29,0x01}\n", {}},
      {"one pair a line", "{0x12, 0x34}, {0x56, 0x78}\n", {0x12, 0x34}},
      {"case of digits", "{0xaB,0xcD}\n{0xAb,0xCd}\n", {0xAB, 0xCD, 0xAB, 0xCD}},
      {"G and blank read 0", "{0xG1,0x 2}\n", {0x01, 0x02}},
      {"one-digit register", "{0x5,0x07}\n", {0x50, 0x07}},
      {"empty line between", "{0x01,0x02}\n\n{0x03,0x04}\r\n", {0x01, 0x02, 0x03, 0x04}},
      {"entry cut off at the end", "{0x01,0x02}\n{0x03,0x0", {0x01, 0x02}},
      {"no value at all", "{0x11,xxxx", {}},
      {"brace alone at the end", "{0x01,0x02}\n   {", {0x01, 0x02}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<UINT8> out(64, 0xEE);
    const UINT32 n = parsing_camera_setting_file(
        reinterpret_cast<const UCHAR*>(c.text.data()), static_cast<UINT32>(c.text.size()),
        out.data(), 32);
    ASSERT_EQ(n * 2, c.pairs.size());
    EXPECT_EQ(std::vector<UINT8>(out.begin(), out.begin() + 2 * n), c.pairs);
    EXPECT_EQ(out[2 * n], 0xEE);
  }
}

TEST(TuningFileParser, StoresNoMoreThanTheCopyHolds) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "{0x10,0x20}\n";
  std::vector<UINT8> out(2 * 50 + 4, 0xEE);
  EXPECT_EQ(parsing_camera_setting_file(reinterpret_cast<const UCHAR*>(text.data()),
                                        static_cast<UINT32>(text.size()), out.data(), 50),
            50u);
  EXPECT_EQ(out[100], 0xEE);
  EXPECT_EQ(parsing_camera_setting_file(nullptr, 0, out.data(), 50), 0u);
}

TEST(TuningFileParser, RandomFilesStayInsideTheirBuffers) {
  // Files made of the characters that steer the parser, cut at random lengths: every read and
  // store must stay inside the data and the copy (the sanitiser build checks the reads).
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  const char kAlphabet[] = "{0x }\n\r,aF9G\t;";
  for (int round = 0; round < 100000; ++round) {
    const size_t size = next() % 48;
    std::vector<UCHAR> data(size);
    for (auto& ch : data) ch = static_cast<UCHAR>(kAlphabet[next() % (sizeof kAlphabet - 1)]);
    std::vector<UINT8> out(2 * 4 + 2, 0xEE);
    const UINT32 n = parsing_camera_setting_file(data.data(), static_cast<UINT32>(size),
                                                 out.data(), 4);
    ASSERT_LE(n, 4u);
    ASSERT_EQ(out[8], 0xEE);
  }
}

}  // namespace
