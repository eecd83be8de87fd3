// The AK2443 codec driver against the codec model on its two-wire bus: the register sequences
// of start-up and of each route, start and stop as the bus carries them, the volume, power,
// rate and gain registers, and what happens when the chip refuses a write.

#include "drivers/audio/audio_driver_ak2443.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/DBGUTL/debug.h"
#include "drivers/I2C/basic_drv_init.h"
#include "tests/drivers/audio/audio_board.h"

namespace {

using audio_test::W;
using Trace = std::vector<std::string>;

class CodecDriverTest : public audio_test::AudioBoardTest {
 protected:
  // A configured codec and an empty bus trace.
  void Configured() {
    drv.Configure(nullptr);
    bus.clear_trace();
  }
  CAudioDriver_AK2443 drv;
};

// The register writes of the first Configure, before the board semaphores exist.
const Trace kConfigure = {
    W(AK2443_CLKCNT, 0x77),   W(AK2443_MCLKSET, 0x1B),  W(AK2443_DACIFCNT, 0x62),
    W(AK2443_DACGAIN, 0x00),  W(AK2443_DACTRL, 0x02),   W(AK2443_LEFTVOL, 0x00),
    W(AK2443_RIGHTVOL, 0x00), W(AK2443_POPMUTE, 0x40),  W(AK2443_VR2SET, 0x15),
    W(AK2443_VR6SET, 0x15),   W(AK2443_VR3SET, 0x1C),   W(AK2443_VR4SET, 0x1C),
    W(AK2443_RXATTSET, 0x08), W(AK2443_TXVRSET, 0x01),  W(AK2443_PDCNT2, 0x00),
    W(AK2443_RXPTHCNT1, 0),   W(AK2443_RXPTHCNT2, 0),   W(AK2443_RXPTHCNT3, 0),
    W(AK2443_RXPTHCNT4, 0),   W(AK2443_RXPTHCNT5, 0),
};

TEST_F(CodecDriverTest, StartUpConfiguresTheCodecBeforeTheSemaphoresExist) {
  with_semaphores = false;
  Run([&] {
    EXPECT_EQ(basic_drv_init(), 0);
    Trace expected = kConfigure;
    expected.push_back(W(AK2443_RXATTSET, 0x0A));  // the melody volume 3: 0x08 + gain 2
    EXPECT_EQ(Trace(bus.trace()), expected);
    EXPECT_TRUE(bSemaInited);
    EXPECT_FALSE(codec.in_reset());
    // Bus idle, master clock off, both amplifiers off.
    EXPECT_TRUE(Line(5));
    EXPECT_TRUE(Line(6));
    EXPECT_FALSE(codec.master_clock());
    EXPECT_FALSE(Line(18));
    EXPECT_FALSE(Line(22));
  });
}

TEST_F(CodecDriverTest, EachRouteWritesItsSetUpAndPathBits) {
  const Trace kDspSetUp = {W(AK2443_CLKCNT, 0x77), W(AK2443_MCLKSET, 0x1B),
                           W(AK2443_DACIFCNT, 0x62), W(AK2443_LEFTVOL, 0),
                           W(AK2443_RIGHTVOL, 0),   W(AK2443_PDCNT2, 0x81),
                           W(AK2443_PDCNT1, 0x04)};
  const Trace kPcmSetUp = {W(AK2443_CLKCNT, 0x77),   W(AK2443_CLKCNT2, 0x08),
                           W(AK2443_PCMIFCNT, 0x08), W(AK2443_CODECSET, 0x10),
                           W(AK2443_PDCNT2, 0x81),   W(AK2443_PDCNT1, 0x08),
                           W(AK2443_PDCNT3, 0x20)};
  auto path = [](unsigned a, unsigned b, unsigned c, unsigned d) {
    return Trace{W(AK2443_RXPTHCNT1, a), W(AK2443_RXPTHCNT2, b), W(AK2443_RXPTHCNT3, c),
                 W(AK2443_RXPTHCNT4, d)};
  };
  auto join = [](std::initializer_list<Trace> parts) {
    Trace all;
    for (const Trace& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* name;
    std::function<bool(CAudioDriver_AK2443&)> act;
    bool result;
    Trace trace;
  };
  const Case kCases[] = {
      {"DSP to the loudspeaker, then started",
       [](auto& d) { bool r = d.SetRoute(SOURCE_DM340_DSP, SINK_LOUD_SPK); d.Start(); return r; },
       true, join({kDspSetUp, path(0x0C, 0x0C, 0x04, 0x04), {W(AK2443_PDCNT2, 0x85)}})},
      {"DSP to both sinks makes only the loudspeaker route",
       [](auto& d) { return d.SetRoute(SOURCE_DM340_DSP, SOUND_SINK(SINK_LOUD_SPK | SINK_EP_SPK)); },
       true, join({kDspSetUp, path(0x0C, 0x0C, 0x04, 0x04)})},
      {"DSP to the ear speaker, then started",
       [](auto& d) { bool r = d.SetRoute(SOURCE_DM340_DSP, SINK_EP_SPK); d.Start(); return r; },
       true, join({kDspSetUp, path(0x04, 0x08, 0x10, 0x10), {W(AK2443_PDCNT2, 0xB5)}})},
      {"second DAC interface to the loudspeaker",
       [](auto& d) { return d.SetRoute(SOURCE_DACIF1, SINK_LOUD_SPK); }, true,
       join({{W(AK2443_MCLKSET, 0x5B), W(AK2443_DACIFCNT, 0x74), W(AK2443_LEFTVOL, 0),
              W(AK2443_RIGHTVOL, 0), W(AK2443_PDCNT2, 0x81)},
             path(0x0C, 0x0C, 0x04, 0x04)})},
      {"melody input to the loudspeaker", [](auto& d) { return d.SetRoute(SOURCE_MELODY_IN, SINK_LOUD_SPK); },
       true, path(0x50, 0x50, 0x04, 0x04)},
      {"melody input to the ear speaker", [](auto& d) { return d.SetRoute(SOURCE_MELODY_IN, SINK_EP_SPK); },
       true, path(0x10, 0x10, 0x10, 0x10)},
      {"PCM input to the loudspeaker: start rewrites the power unchanged",
       [](auto& d) { bool r = d.SetRoute(SOURCE_PCM_IN, SINK_LOUD_SPK); d.Start(); return r; },
       true, join({kPcmSetUp, path(0x20, 0x20, 0x04, 0x04), {W(AK2443_PDCNT2, 0x81)}})},
      {"PCM input to the ear speaker",
       [](auto& d) { bool r = d.SetRoute(SOURCE_PCM_IN, SINK_EP_SPK); d.Start(); return r; },
       true, join({kPcmSetUp, path(0x20, 0x20, 0x10, 0x10), {W(AK2443_PDCNT2, 0xB1)}})},
      {"camcorder microphone to the PCM output",
       [](auto& d) { bool r = d.SetRoute(SOURCE_CAM_MIC, SINK_PCM_OUT); d.Start(); return r; },
       true,
       {W(AK2443_CLKCNT, 0x77), W(AK2443_CLKCNT2, 0x08), W(AK2443_PCMIFCNT, 0x02),
        W(AK2443_CODECSET, 0x10), W(AK2443_ALCTIM, 0), W(AK2443_ALCTRL2, 0x37),
        W(AK2443_IPGACTRL, 0x10), W(AK2443_ALCTRL1, 0x61), W(AK2443_PDCNT3, 0x91),
        W(AK2443_PDCNT1, 0x08), W(AK2443_TXPTHCNT, 0x11), W(AK2443_PDCNT3, 0xB1)}},
      {"camcorder microphone to the loudspeaker is refused after its set-up",
       [](auto& d) { return d.SetRoute(SOURCE_CAM_MIC, SINK_LOUD_SPK); }, false,
       {W(AK2443_CLKCNT, 0x77), W(AK2443_CLKCNT2, 0x08), W(AK2443_PCMIFCNT, 0x02),
        W(AK2443_CODECSET, 0x10), W(AK2443_ALCTIM, 0), W(AK2443_ALCTRL2, 0x37),
        W(AK2443_IPGACTRL, 0x10), W(AK2443_ALCTRL1, 0x61), W(AK2443_PDCNT3, 0x91),
        W(AK2443_PDCNT1, 0x08)}},
      {"the current sound moved on to the ear speaker: path bits only",
       [](auto& d) {
         d.SetRoute(SOURCE_DM340_DSP, SINK_LOUD_SPK);
         d.Start();
         return d.SetRoute(SOURCE_NONE, SINK_EP_SPK);
       },
       true, join({kDspSetUp, path(0x0C, 0x0C, 0x04, 0x04), {W(AK2443_PDCNT2, 0x85)},
                   path(0x0C, 0x0C, 0x14, 0x14)})},
      {"moved: the loudspeaker's bits go in the shadow and leave with the ear route",
       [](auto& d) {
         d.SetRoute(SOURCE_DM340_DSP, SINK_LOUD_SPK);
         d.Start();
         d.RemoveRoute(SOURCE_NONE, SINK_LOUD_SPK);
         bool r = d.SetRoute(SOURCE_NONE, SINK_EP_SPK);
         d.Start();
         return r;
       },
       true, join({kDspSetUp, path(0x0C, 0x0C, 0x04, 0x04), {W(AK2443_PDCNT2, 0x85)},
                   path(0x04, 0x08, 0x10, 0x10), {W(AK2443_PDCNT2, 0xB5)}})},
      {"stop clears the paths and every power block",
       [](auto& d) {
         d.SetRoute(SOURCE_DM340_DSP, SINK_LOUD_SPK);
         d.Stop();
         return true;
       },
       true, join({kDspSetUp, path(0x0C, 0x0C, 0x04, 0x04),
                   {W(AK2443_RXPTHCNT4, 0), W(AK2443_RXPTHCNT3, 0), W(AK2443_RXPTHCNT2, 0),
                    W(AK2443_RXPTHCNT1, 0), W(AK2443_PDCNT3, 0), W(AK2443_PDCNT2, 0),
                    W(AK2443_PDCNT1, 0)}})},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      new (&drv) CAudioDriver_AK2443();
      Configured();
      EXPECT_EQ(c.act(drv), c.result);
      EXPECT_EQ(Trace(bus.trace()), c.trace);
    }
  });
}

TEST_F(CodecDriverTest, RoutesTurnTheMasterClockOnAndStopTurnsItOff) {
  Run([&] {
    Configured();
    EXPECT_FALSE(codec.master_clock());
    ASSERT_TRUE(drv.SetRoute(SOURCE_DM340_DSP, SINK_LOUD_SPK));
    EXPECT_TRUE(codec.master_clock());
    EXPECT_EQ(codec.dac_rate(), 44100u);
    EXPECT_TRUE(drv.IsRouteSet(SOURCE_DM340_DSP, SINK_LOUD_SPK));
    drv.Stop();
    EXPECT_FALSE(codec.master_clock());
    EXPECT_FALSE(Line(17));
    EXPECT_FALSE(drv.IsRouteSet(SOURCE_DM340_DSP, SINK_LOUD_SPK));
  });
}

TEST_F(CodecDriverTest, VolumeIndexesComeFromTheSinksTable) {
  Run([&] {
    Configured();
    ASSERT_TRUE(drv.SetRoute(SOURCE_DM340_DSP, SINK_LOUD_SPK));
    for (int i = 0; i <= 14; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(drv.SetVolume(i), i);
      EXPECT_EQ(codec.reg(AK2443_LEFTVOL), LoudMasterVol[i]);
      EXPECT_EQ(codec.reg(AK2443_RIGHTVOL), LoudMasterVol[i]);
    }
    EXPECT_EQ(drv.SetVolume(5), 5);
    EXPECT_EQ(codec.reg(AK2443_LEFTVOL), 0xD2);
    EXPECT_EQ(drv.SetVolume(15), 5) << "an invalid index answers the index in force";
    EXPECT_EQ(drv.SetVolume(-1), 5);

    ASSERT_TRUE(drv.SetRoute(SOURCE_NONE, SINK_EP_SPK));
    EXPECT_EQ(drv.SetVolume(7), 7);
    EXPECT_EQ(codec.reg(AK2443_LEFTVOL), EarMasterVol[7]);
    EXPECT_EQ(drv.SetVolume(15), -1) << "0xD0 is in no loudspeaker step";
  });
}

TEST_F(CodecDriverTest, PowerBlocksAreSetAndClearedInAllThreeRegisters) {
  Run([&] {
    Configured();
    ASSERT_TRUE(drv.SetRoute(SOURCE_DM340_DSP, SINK_EP_SPK));
    drv.Start();  // PDCNT1 0x04, PDCNT2 0xB5, PDCNT3 0x00
    bus.clear_trace();
    drv.SetPower(false, CODEC_POWER_EP_AMP);
    EXPECT_EQ(Trace(bus.trace()),
              (Trace{W(AK2443_PDCNT1, 0x04), W(AK2443_PDCNT2, 0x85), W(AK2443_PDCNT3, 0x00)}));
    bus.clear_trace();
    drv.SetPower(true, CODEC_POWER_CODEC | CODEC_POWER_PLL2 | CODEC_POWER_MIC_AMP2);
    EXPECT_EQ(Trace(bus.trace()),
              (Trace{W(AK2443_PDCNT1, 0x0C), W(AK2443_PDCNT2, 0x85), W(AK2443_PDCNT3, 0x2A)}));
    drv.SetPower(false, CODEC_POWER_MST_CLK);
    EXPECT_FALSE(codec.master_clock());
    drv.SetPower(true, CODEC_POWER_MST_CLK);
    EXPECT_TRUE(codec.master_clock());
  });
}

TEST_F(CodecDriverTest, SampleRatesProgramTheClockRegisters) {
  struct Case { int hz; unsigned dactrl, clkcnt, mclkset, model_hz; };
  const Case kCases[] = {
      {8000, 0x03, 0x76, 0x12, 8000},   {11025, 0x02, 0x71, 0x24, 11025},
      {12000, 0x02, 0x72, 0x24, 12000}, {16000, 0x02, 0x73, 0x1B, 16000},
      {22050, 0x02, 0x74, 0x1B, 22050}, {24000, 0x02, 0x75, 0x1B, 24000},
      {32000, 0x02, 0x76, 0x1B, 32000}, {44100, 0x02, 0x77, 0x1B, 44100},
      {48000, 0x02, 0x78, 0x1B, 48000}, {96000, 0x02, 0x77, 0x1B, 44100},
  };
  Run([&] {
    Configured();
    ASSERT_TRUE(drv.SetRoute(SOURCE_DM340_DSP, SINK_LOUD_SPK));
    drv.SetMute(true);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.hz);
      bus.clear_trace();
      drv.SetSampleFreq(c.hz);
      EXPECT_EQ(Trace(bus.trace()),
                (Trace{W(AK2443_DACTRL, 0x80 | c.dactrl), W(AK2443_CLKCNT, c.clkcnt),
                       W(AK2443_MCLKSET, c.mclkset)}))
          << "the mute bit is kept";
      EXPECT_EQ(codec.dac_rate(), c.model_hz);
    }
  });
}

TEST_F(CodecDriverTest, GainsAndBassBoostStayInTheirRanges) {
  Run([&] {
    Configured();
    struct Case { SOUND_SINK sink; int gain; int result; Trace trace; };
    const Case kCases[] = {
        {SINK_EP_SPK, 40, 40, {W(AK2443_VR3SET, 40), W(AK2443_VR4SET, 40)}},
        {SINK_EP_SPK, 41, -1, {}},
        {SINK_LOUD_SPK, 0, 0, {W(AK2443_VR2SET, 0), W(AK2443_VR6SET, 0)}},
        {SINK_LOUD_SPK, -1, -1, {}},
        {SINK_PCM_OUT, 15, 15, {W(AK2443_TXVRSET, 15)}},
        {SINK_PCM_OUT, 16, -1, {}},
        {SINK_HF_SPK, 1, -1, {}},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.gain);
      bus.clear_trace();
      EXPECT_EQ(drv.SetSinkGain(c.sink, c.gain), c.result);
      EXPECT_EQ(Trace(bus.trace()), c.trace);
    }
    EXPECT_EQ(drv.SetSourceGain(SOURCE_PCM_IN, 20), -1);
    EXPECT_EQ(drv.SetSourceGain(SOURCE_DM340_DSP, 1), -1);
    EXPECT_EQ(drv.SetSourceGain(SOURCE_MIC, 1), -1);
    EXPECT_EQ(drv.SetBassBoost(2), 2);
    EXPECT_EQ(codec.reg(AK2443_DACGAIN), 4);
    EXPECT_EQ(drv.SetBassBoost(4), 2) << "an invalid index answers the index in force";
    EXPECT_EQ(drv.SetTreble(1), -1);
  });
}

// The equaliser's extra gain of -2 on the loudest melody setting once wrapped the register to
// its quietest value; the attenuation now stays within 0..31.
TEST_F(CodecDriverTest, PcmAttenuationWithExtraGainIsClampedNotWrapped) {
  struct Case {
    const char* name;
    int extra;
    int volume_index;
    int source_gain;  // -1: leave the normal gain
    unsigned rxatt;
  };
  const Case kCases[] = {
      {"loudest, equaliser -2", -2, 8, -1, 0x00},
      {"level 7 + gain 2, equaliser -9", -9, 7, -1, 0x00},
      {"level 7 + gain 2, equaliser -1", -1, 7, -1, 0x01},
      {"level 1 + ear-jack gain, equaliser +5", 5, 1, 0x13, 0x1F},
      {"level 4 + gain 2, equaliser +3", 3, 4, -1, 0x0B},
      {"level 0 stays silent whatever the equaliser asks", -9, 0, -1, 0x1F},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      new (&drv) CAudioDriver_AK2443();
      Configured();
      if (c.source_gain >= 0) { ASSERT_EQ(drv.SetSourceGain(SOURCE_PCM_IN, c.source_gain), c.source_gain); }
      int extra = c.extra, index = c.volume_index;
      ASSERT_TRUE(drv.InvokeCodecAdvanceFunction(CODEC_SET_EXTRA_GAIN, &extra, nullptr));
      ASSERT_TRUE(drv.InvokeCodecAdvanceFunction(CODEC_SET_PCMRX_VOL, &index, nullptr));
      EXPECT_EQ(codec.reg(AK2443_RXATTSET), c.rxatt);
    }
  });
}

// A write the chip does not acknowledge leaves the shadow as the chip is, is reported, and
// makes the operation answer failure instead of success.
TEST_F(CodecDriverTest, RefusedWritesAreReportedAndNotTakenIntoTheShadow) {
  Run([&] {
    gDebugMask |= KERROR;
    Configured();
    ASSERT_TRUE(drv.SetRoute(SOURCE_DM340_DSP, SINK_LOUD_SPK));
    ASSERT_EQ(drv.SetVolume(7), 7);
    reports().clear();

    bus.refuse_next(1);  // LEFTVOL refused, RIGHTVOL taken
    EXPECT_EQ(drv.SetVolume(9), 7) << "the index still in force";
    EXPECT_EQ(drv.m_cRegVal[AK2443_LEFTVOL], codec.reg(AK2443_LEFTVOL));
    EXPECT_EQ(codec.reg(AK2443_LEFTVOL), LoudMasterVol[7]);
    EXPECT_EQ(drv.m_cRegVal[AK2443_RIGHTVOL], LoudMasterVol[9]);
    EXPECT_TRUE(HistoryHas("[ERROR] I2C write fail!"));
    EXPECT_EQ(reports().size(), 1u);

    bus.refuse_next(1);  // the melody route's first path write
    EXPECT_FALSE(drv.SetRoute(SOURCE_MELODY_IN, SINK_LOUD_SPK));
    EXPECT_EQ(codec.reg(AK2443_RXPTHCNT1), 0x0C);
    EXPECT_EQ(codec.reg(AK2443_RXPTHCNT2), 0x5C);
    EXPECT_FALSE(drv.IsRouteSet(SOURCE_MELODY_IN, SINK_LOUD_SPK));
    for (UINT8 r = AK2443_PDCNT1; r < AK2443_NUM_OF_REG; ++r)
      EXPECT_EQ(drv.m_cRegVal[r], codec.reg(r)) << "register " << int(r);

    bus.refuse_next(1);
    EXPECT_EQ(drv.SetSinkGain(SINK_PCM_OUT, 3), -1);
    bus.refuse_next(1);
    int index = 5;
    EXPECT_FALSE(drv.InvokeCodecAdvanceFunction(CODEC_SET_PCMRX_VOL, &index, nullptr));
  });
}

TEST_F(CodecDriverTest, RegisterAccessOfTheAdvanceFunctions) {
  Run([&] {
    Configured();
    UINT8 reg = AK2443_REVNUM, value = 0;
    EXPECT_TRUE(drv.InvokeCodecAdvanceFunction(CODEC_GET_REG, &reg, &value));
    EXPECT_EQ(value, board::Ak2443::kRevision);
    reg = AK2443_DACGAIN;
    value = 6;
    EXPECT_TRUE(drv.InvokeCodecAdvanceFunction(CODEC_SET_REG, &reg, &value));
    EXPECT_EQ(codec.reg(AK2443_DACGAIN), 6);
    reg = AK2443_NUM_OF_REG;  // past the shadow: refused before the bus
    bus.clear_trace();
    EXPECT_FALSE(drv.InvokeCodecAdvanceFunction(CODEC_SET_REG, &reg, &value));
    EXPECT_FALSE(drv.InvokeCodecAdvanceFunction(CODEC_GET_REG, &reg, &value));
    EXPECT_TRUE(bus.trace().empty());
    EXPECT_FALSE(drv.InvokeCodecAdvanceFunction(CODEC_SET_REG, nullptr, &value));
    EXPECT_FALSE(drv.InvokeCodecAdvanceFunction(CODEC_FUNC_BASE_END, nullptr, nullptr));

    gDebugMask |= KCOMMON;
    EXPECT_TRUE(drv.InvokeCodecAdvanceFunction(CODEC_DUMP_REG, nullptr, nullptr));
    EXPECT_TRUE(HistoryHas("AK2443[0x1a] :\t0x06\t0x06"));
    EXPECT_TRUE(HistoryHas("AK2443[0x02] :\t0x01\t0x00"));
  });
}

}  // namespace
