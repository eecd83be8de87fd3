// The audio manager on the board: which amplifiers and codec blocks each output path powers,
// what a person hears of a test tone on the DSP's port at each volume, mute and the silent
// profile, the ear jack, TV-out and Bluetooth headset moves, the melody channel, and the
// headset messages to the modem side.

#include "drivers/audio/audio_manager.h"
#include "support/modem_link.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/DBGUTL/debug.h"
#include "base/platform.h"
#include "drivers/audio/audio_driver_ak2443.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "tests/drivers/audio/audio_board.h"

namespace {

using audio_test::Db;
using Bytes = std::vector<UINT8>;

constexpr unsigned kSpeakerAmp = 18, kEarAmp = 22;
constexpr double kTone = 16384;

// The level a person hears of the tone through the DAC at `volume` and an output gain code.
double Heard(UINT8 volume, UINT8 gain) {
  return kTone * Db((volume - 255) * 0.5) * Db((gain - 21) * 0.5);
}

class AudioManagerTest : public audio_test::AudioBoardTest {
 protected:
  void StartInTask() override {
    AudioBoardTest::StartInTask();
    InitAudio();
    CMusicPlayerEngine::GetFileDes()->Bfileinfo.Channel = 2;
    CMusicPlayerEngine::GetFileDes()->Bfileinfo.SampleRate = 44100;
  }

  // A new manager and device state, as after power-on, with the codec configured again.
  void Fresh() {
    am.~CAudioManager();
    new (&am) CAudioManager();
    ResetSuperPage();
    InitAudio();
    testsupport::TheModemLink().Clear();
  }

  void ExpectNear(int got, double want) { EXPECT_NEAR(got, want, want * 0.02 + 2); }

  std::vector<Bytes> HeadsetMessages() const {
    std::vector<Bytes> out;
    for (const auto& m : testsupport::TheModemLink().Sent())
      if (m.main == 32 && m.sub == 1) out.push_back(m.payload);
    return out;
  }

  CAudioManager& am = TheAudioManager;
};

TEST_F(AudioManagerTest, EachOutputPathPowersItsAmplifiersAndCodecBlocks) {
  struct Case {
    const char* name;
    AUDIO_PATH path;
    bool ear_jack, tv_out, headset;
    bool speaker_line, ear_line;
    UINT8 status;
    bool codec_ear_amp;  // PDCNT2 0x30
    UINT8 outputs;       // RXPTHCNT3: 0x04 loudspeaker, 0x10 ear
    bool audible;
  };
  const Case kCases[] = {
      {"loudspeaker", NORMAL_PATH, false, false, false, true, false, 0x01, false, 0x04, true},
      {"ear jack", NORMAL_PATH, true, false, false, false, true, 0x10, true, 0x10, true},
      {"TV-out", NORMAL_PATH, false, true, false, false, true, 0x10, true, 0x10, true},
      {"Bluetooth headset", NORMAL_PATH, false, false, true, false, false, 0x80, true, 0x10, false},
      {"headset wins over the ear jack", NORMAL_PATH, true, false, true, false, false, 0x80, true,
       0x10, false},
      {"forced loudspeaker, ear jack in", TO_SPEAKER, true, false, false, true, false, 0x01, false,
       0x04, true},
      {"forced ear", TO_EARJACK, false, false, false, false, true, 0x10, true, 0x10, true},
      {"forced loudspeaker and ear", TO_SPK_AND_EAR, false, false, false, true, true, 0x11, true,
       0x14, true},
      {"mute mode", MUTE_MODE, false, false, false, false, false, 0x00, false, 0x04, false},
      {"mute mode, ear jack in", MUTE_MODE, true, false, false, false, false, 0x00, true, 0x10,
       false},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Fresh();
      TheSuperPage.AudioPath = c.path;
      TheSuperPage.EarJack = c.ear_jack;
      TheSuperPage.TVoutPath = c.tv_out;
      TheSuperPage.BtAVAudioPath = c.headset;
      ASSERT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
      EXPECT_FALSE(Line(kSpeakerAmp)) << "playing alone powers no amplifier";
      am.AmpPowerOn();
      EXPECT_EQ(Line(kSpeakerAmp), c.speaker_line);
      EXPECT_EQ(Line(kEarAmp), c.ear_line);
      EXPECT_EQ(am.m_cAmpStatus, c.status);
      EXPECT_EQ((codec.reg(AK2443_PDCNT2) & 0x30) == 0x30, c.codec_ear_amp);
      EXPECT_EQ(codec.reg(AK2443_RXPTHCNT3), c.outputs);
      EXPECT_EQ(Listen(50).peak(0) > 100, c.audible);
      const std::vector<Bytes> on = {{1, 2, 0x44, 0xAC, 0, 0}};
      EXPECT_EQ(HeadsetMessages(), c.headset ? on : std::vector<Bytes>{});

      am.Stop();
      EXPECT_FALSE(Line(kSpeakerAmp));
      EXPECT_FALSE(Line(kEarAmp));
      EXPECT_EQ(am.m_cAmpStatus, 0);
      EXPECT_EQ(codec.reg(AK2443_PDCNT2), 0);
      EXPECT_FALSE(codec.master_clock());
      EXPECT_EQ(TheSuperPage.AudioPath, NORMAL_PATH) << "a forced path lasts until the stop";
      if (c.headset) { EXPECT_EQ(HeadsetMessages().back(), (Bytes{0})); }
      EXPECT_EQ(Listen(30).peak(0), 0);
    }
  });
}

TEST_F(AudioManagerTest, ToneAtVolumeSevenIsHeardAtTheRegistersLevelAndMutedIsSilent) {
  Run([&] {
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    am.AmpPowerOn();
    EXPECT_EQ(codec.reg(AK2443_LEFTVOL), LoudMasterVol[7]);
    ExpectNear(Listen(100).peak(0), Heard(0xDC, 0x15));

    am.SetMute(true);
    EXPECT_TRUE(codec.reg(AK2443_DACTRL) & 0x80);
    EXPECT_FALSE(Line(kSpeakerAmp));
    EXPECT_EQ(Listen(100).peak(0), 0);
    am.SetMute(false);
    ExpectNear(Listen(100).peak(0), Heard(0xDC, 0x15));

    // Volume 0 switches the amplifiers off; a volume above 0 brings them back.
    EXPECT_EQ(am.SetVolume(0, AUDIO_CONTENT_MUSIC), 0);
    EXPECT_FALSE(Line(kSpeakerAmp));
    EXPECT_EQ(Listen(50).peak(0), 0);
    EXPECT_EQ(am.SetVolume(5, AUDIO_CONTENT_MUSIC), 5);
    EXPECT_TRUE(Line(kSpeakerAmp));
    ExpectNear(Listen(100).peak(0), Heard(0xD2, 0x15));

    // An index the tables do not have: the manager falls back to 7.
    EXPECT_EQ(am.SetVolume(20, AUDIO_CONTENT_MUSIC), 5) << "the driver answers the one in force";
    EXPECT_EQ(am.SetVolume(3, AUDIO_CONTENT_NONE), 3) << "none means the content playing";
    EXPECT_EQ(am.GetVolume(AUDIO_CONTENT_MUSIC), 3);
    EXPECT_EQ(am.GetVolume(AUDIO_CONTENT_DMB), 7);
    am.Stop();
    EXPECT_EQ(am.SetVolume(3, AUDIO_CONTENT_NONE), -1) << "no content";
  });
}

TEST_F(AudioManagerTest, AnOutputPathOutOfRangeFailsAnAssertion) {
  Run([&] {
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    TheSuperPage.AudioPath = static_cast<AUDIO_PATH>(5);
    EXPECT_TRUE(testsupport::Panics([&] { am.AmpPowerOn(); }));
    EXPECT_FALSE(Line(kSpeakerAmp));
    EXPECT_FALSE(Line(kEarAmp));
  });
}

TEST_F(AudioManagerTest, AMovieTakesItsOwnLoudspeakerGainAndGivesItBack) {
  Run([&] {
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MOVIE), AUDIO_ERR_None);
    am.AmpPowerOn();
    EXPECT_EQ(codec.reg(AK2443_VR2SET), LoudGainMovie);
    ExpectNear(Listen(100).peak(0), Heard(0xDC, LoudGainMovie));
    am.Stop();
    EXPECT_EQ(codec.reg(AK2443_VR2SET), LoudGainNormal);
  });
}

TEST_F(AudioManagerTest, ContentRecordingAndMelodyExcludeEachOther) {
  Run([&] {
    EXPECT_EQ(am.IsAvailable(), AUDIO_Available);
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    bus.clear_trace();
    EXPECT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_MusicPlaying);
    EXPECT_TRUE(bus.trace().empty()) << "a second play of the same content changes nothing";
    EXPECT_EQ(am.Play(static_cast<AUDIO_CONTENT>(5)), AUDIO_ERR_NotSurpported);
    EXPECT_EQ(am.m_eContent, AUDIO_CONTENT_MUSIC);

    EXPECT_EQ(am.Record(), 0);
    EXPECT_EQ(am.IsAvailable(), AUDIO_ERR_Recording);
    EXPECT_EQ(codec.reg(AK2443_TXPTHCNT), 0x11);
    EXPECT_EQ(codec.reg(AK2443_RXPTHCNT3), 0) << "recording stopped the music";
    EXPECT_EQ(am.MidiPlay(), AUDIO_ERR_Recording);
    EXPECT_EQ(am.MidiStop(), AUDIO_ERR_Recording);

    // A movie stops the recording and plays.
    EXPECT_EQ(am.Play(AUDIO_CONTENT_MOVIE), AUDIO_ERR_None);
    EXPECT_FALSE(am.m_bRecording);
    EXPECT_EQ(codec.reg(AK2443_TXPTHCNT), 0);
    EXPECT_EQ(am.IsAvailable(), AUDIO_ERR_MoviePlaying);
    am.Stop();
    EXPECT_EQ(am.Play(AUDIO_CONTENT_DMB), AUDIO_ERR_None);
    EXPECT_EQ(am.IsAvailable(), AUDIO_ERR_DVBHPlaying);
    EXPECT_TRUE(codec.reg(AK2443_MCLKSET) & 0x40) << "the second DAC interface";
    am.Stop();
  });
}

TEST_F(AudioManagerTest, ARefusedCodecWriteIsADriverProblemAndNothingPlays) {
  Run([&] {
    bus.refuse_next(1);
    EXPECT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_DriverProblem);
    EXPECT_EQ(am.m_eContent, AUDIO_CONTENT_NONE);
    EXPECT_EQ(am.IsAvailable(), AUDIO_Available);
    EXPECT_FALSE(reports().empty());
    EXPECT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None) << "the next try goes through";
  });
}

TEST_F(AudioManagerTest, TheEarJackMovesTheSoundUnlessTheOutputIsForced) {
  Run([&] {
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    am.AmpPowerOn();
    bus.clear_trace();
    am.SetEarjack(true);
    using audio_test::W;
    EXPECT_EQ(std::vector<std::string>(bus.trace()),
              (std::vector<std::string>{
                  // the amplifier switched off under a muted DAC: the jack is in now
                  W(AK2443_DACTRL, 0x82), W(AK2443_DACTRL, 0x02),
                  // the loudspeaker's path bits cleared in the shadow, the ear's written
                  W(AK2443_RXPTHCNT1, 0x04), W(AK2443_RXPTHCNT2, 0x08), W(AK2443_RXPTHCNT3, 0x10),
                  W(AK2443_RXPTHCNT4, 0x10),
                  // the ear table's volume 7, the DAC and ear amplifier started
                  W(AK2443_LEFTVOL, 0xD0), W(AK2443_RIGHTVOL, 0xD0), W(AK2443_PDCNT2, 0xB5),
                  // the ear amplifier's codec block powered with the board's
                  W(AK2443_PDCNT1, 0x04), W(AK2443_PDCNT2, 0xB5), W(AK2443_PDCNT3, 0x00),
                  // key sounds quieter in the ear: the melody volume 3 with the ear-jack gain
                  W(AK2443_RXATTSET, 0x1B)}));
    EXPECT_TRUE(TheSuperPage.EarJack);
    EXPECT_FALSE(Line(kSpeakerAmp));
    EXPECT_TRUE(Line(kEarAmp));
    EXPECT_EQ(codec.reg(AK2443_RXPTHCNT3), 0x10);
    EXPECT_EQ(codec.reg(AK2443_LEFTVOL), EarMasterVol[7]);
    EXPECT_EQ(codec.reg(AK2443_RXATTSET), PcmRxVol[3] + PcmRxGainEarjack);
    ExpectNear(Listen(100).peak(0), Heard(EarMasterVol[7], EpGainNormal));
    EXPECT_EQ(heard.peak(0), heard.peak(1));

    am.SetEarjack(false);
    EXPECT_TRUE(Line(kSpeakerAmp));
    EXPECT_FALSE(Line(kEarAmp));
    EXPECT_EQ(codec.reg(AK2443_RXPTHCNT3), 0x04);
    EXPECT_EQ(codec.reg(AK2443_RXATTSET), PcmRxVol[3] + PcmRxGainNormal);
    ExpectNear(Listen(100).peak(0), Heard(0xDC, 0x15));

    gDebugMask |= KAUDIO;
    TheSuperPage.AudioPath = TO_SPEAKER;
    am.SetEarjack(true);
    EXPECT_TRUE(HistoryHas("[AUDIO] It can't change the audio path to earjack because of BT or "
                           "SPK output by force."));
    EXPECT_TRUE(Line(kSpeakerAmp));
    EXPECT_FALSE(Line(kEarAmp));
  });
}

TEST_F(AudioManagerTest, TvOutTakesTheEarSideLikeTheEarJack) {
  Run([&] {
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MOVIE), AUDIO_ERR_None);
    am.AmpPowerOn();
    am.SetTVout(true);
    EXPECT_TRUE(TheSuperPage.TVoutPath);
    EXPECT_TRUE(Line(kEarAmp));
    EXPECT_FALSE(Line(kSpeakerAmp));
    am.SetEarjack(true);  // the TV keeps the sound where it is
    EXPECT_TRUE(Line(kEarAmp));
    am.SetTVout(false);
    EXPECT_TRUE(Line(kEarAmp)) << "the ear jack still holds the ear side";
    am.SetEarjack(false);
    EXPECT_TRUE(Line(kSpeakerAmp));
  });
}

TEST_F(AudioManagerTest, OnlyTheFirstEarAmplifierPowerOnWaitsForIt) {
  Run([&] {
    TheSuperPage.EarJack = true;
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    UNSIGNED before = Ticks();
    am.AmpPowerOn();
    EXPECT_GE(Ticks() - before, 100u);
    am.AmpPowerOff();
    before = Ticks();
    am.AmpPowerOn();
    EXPECT_LT(Ticks() - before, 10u);
  });
}

TEST_F(AudioManagerTest, TheSilentProfileKeepsTheLoudspeakerOffUnlessPlayingIsAllowed) {
  Run([&] {
    gDebugMask |= KAUDIO;
    am.SetSilentModeMute(true);
    EXPECT_EQ(am.GetSilentPlayMode(), SILENT_MODE);
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    am.AmpPowerOn();
    EXPECT_TRUE(HistoryHas("[AUDIO] AMP cannot Power ON : Silent Mode"));
    EXPECT_FALSE(Line(kSpeakerAmp));
    EXPECT_EQ(Listen(50).peak(0), 0);

    am.SetPlayInSilent(true);
    EXPECT_EQ(am.GetSilentPlayMode(), PLAY_IN_SILENT_MODE);
    EXPECT_TRUE(Line(kSpeakerAmp));
    EXPECT_GT(Listen(50).peak(0), 1000);
    am.SetPlayInSilent(false);
    EXPECT_EQ(am.GetSilentPlayMode(), SILENT_MODE);

    // The ear jack makes the silent profile playable; taking it out makes it silent again.
    am.SetEarjack(true);
    EXPECT_EQ(am.GetSilentPlayMode(), PLAY_WITH_EARJACK);
    EXPECT_TRUE(Line(kEarAmp));
    am.SetEarjack(false);
    EXPECT_EQ(am.GetSilentPlayMode(), SILENT_MODE);
    am.SetSilentModeMute(false);
    EXPECT_EQ(am.GetSilentPlayMode(), NORMAL_MODE);
    EXPECT_TRUE(Line(kSpeakerAmp));
  });
}

TEST_F(AudioManagerTest, TheHeadsetCarriesTheSoundWithItsOwnVolume) {
  Run([&] {
    CMusicPlayerEngine::GetFileDes()->Bfileinfo.Channel = 1;
    CMusicPlayerEngine::GetFileDes()->Bfileinfo.SampleRate = 22050;
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    am.AmpPowerOn();
    ASSERT_TRUE(Line(kSpeakerAmp));
    am.SetBluetooth(true);
    EXPECT_TRUE(TheSuperPage.BtAVAudioPath);
    EXPECT_FALSE(Line(kSpeakerAmp));
    EXPECT_EQ(am.m_cAmpStatus, AMP_STATUS_AV_HEADSET);
    EXPECT_EQ(codec.reg(AK2443_RXPTHCNT3), 0x10);
    EXPECT_EQ(codec.reg(AK2443_LEFTVOL), EarMasterVol[BtMasterVol]);
    EXPECT_EQ(codec.reg(AK2443_VR3SET), EpGainBT);
    EXPECT_EQ(HeadsetMessages(), (std::vector<Bytes>{{1, 1, 0x22, 0x56, 0, 0}}));

    // The phone's volume is only remembered while the headset has the sound.
    EXPECT_EQ(am.SetVolume(4, AUDIO_CONTENT_MUSIC), 4);
    EXPECT_EQ(am.SetVolume(20, AUDIO_CONTENT_MUSIC), 4);
    EXPECT_EQ(codec.reg(AK2443_LEFTVOL), EarMasterVol[BtMasterVol]);

    am.SetBluetooth(false);
    EXPECT_EQ(HeadsetMessages().back(), (Bytes{0}));
    EXPECT_TRUE(Line(kSpeakerAmp));
    EXPECT_EQ(codec.reg(AK2443_LEFTVOL), LoudMasterVol[4]);
    EXPECT_EQ(codec.reg(AK2443_VR3SET), EpGainNormal);
    am.Stop();

    // A movie's headset message carries the movie's own channels and rate.
    g_cp.audNumChannels = 0x102;
    g_cp.audSampleRate = 48000;
    testsupport::TheModemLink().Clear();
    TheSuperPage.BtAVAudioPath = true;
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MOVIE), AUDIO_ERR_None);
    am.AmpPowerOn();
    EXPECT_EQ(HeadsetMessages(), (std::vector<Bytes>{{1, 2, 0x80, 0xBB, 0, 0}}));
    g_cp.audNumChannels = 2;
    g_cp.audSampleRate = 44100;
  });
}

TEST_F(AudioManagerTest, TheMelodyChannelPlaysThroughThePcmInput) {
  board::TestTone melody{500, 20000, 20000};
  Run([&] {
    codec.connect(board::Ak2443::Input::kPcm, &melody);
    EXPECT_EQ(am.MidiPlay(), 0);
    EXPECT_EQ(am.IsAvailable(), AUDIO_ERR_MidiPlaying);
    EXPECT_TRUE(Line(kSpeakerAmp));
    EXPECT_EQ(codec.reg(AK2443_RXPTHCNT1), 0x20);
    // Melody volume 3: PcmRxVol 0x08 + gain 2 = 10 steps of 1.5 dB.
    ExpectNear(Listen(100).peak(0), 20000 * Db(-15));

    EXPECT_EQ(am.SetMidiVolume(8), 3) << "the maximum keeps the stored index";
    EXPECT_EQ(codec.reg(AK2443_RXATTSET), 0);
    EXPECT_EQ(am.SetMidiVolume(9), -1);
    EXPECT_EQ(am.GetMidiVolume(), 3);

    // The equaliser's -2 on the maximum once wrapped it to silence; it is the loudest now.
    am.SetGainForEQ(-2);
    EXPECT_EQ(am.SetMidiVolume(8), 3);
    EXPECT_EQ(codec.reg(AK2443_RXATTSET), 0);
    ExpectNear(Listen(100).peak(0), 20000 * Db(-1));  // the equaliser's loudspeaker gain

    EXPECT_EQ(am.MidiStop(), 0);
    EXPECT_EQ(codec.reg(AK2443_RXATTSET), PcmRxVol[3] + PcmRxGainNormal - 2)
        << "the stored volume comes back after the maximum";
    EXPECT_FALSE(Line(kSpeakerAmp));
    EXPECT_EQ(am.MidiStop(), 0);
  });
}

TEST_F(AudioManagerTest, AMelodyOverContentLeavesTheContentPlaying) {
  Run([&] {
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    am.AmpPowerOn();
    EXPECT_EQ(am.MidiPlay(), 0);
    EXPECT_EQ(codec.reg(AK2443_RXPTHCNT1), 0x2C) << "PCM and DAC in the same mixer";
    EXPECT_TRUE(Line(kSpeakerAmp));
    EXPECT_EQ(am.MidiStop(), 0);
    EXPECT_TRUE(Line(kSpeakerAmp));
    EXPECT_TRUE(am.m_bIsNeedModuleOff) << "the melody's blocks go with the next power-off";
    ExpectNear(Listen(100).peak(0), Heard(0xDC, 0x15));
    am.Stop();
    EXPECT_FALSE(am.m_bIsNeedModuleOff);
  });
}

TEST_F(AudioManagerTest, AForcedOutputPathMovesTheSoundUntilTheStop) {
  Run([&] {
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    am.AmpPowerOn();
    TheSuperPage.AudioPath = TO_EARJACK;
    am.SetOutput(TO_EARJACK);
    EXPECT_TRUE(Line(kEarAmp));
    EXPECT_FALSE(Line(kSpeakerAmp));
    EXPECT_EQ(codec.reg(AK2443_RXPTHCNT3), 0x10);

    TheSuperPage.AudioPath = TO_SPK_AND_EAR;
    am.SetOutput(TO_SPK_AND_EAR);
    EXPECT_TRUE(Line(kEarAmp));
    EXPECT_TRUE(Line(kSpeakerAmp));
    EXPECT_EQ(codec.reg(AK2443_RXPTHCNT3), 0x14);

    TheSuperPage.AudioPath = MUTE_MODE;
    am.SetOutput(MUTE_MODE);
    EXPECT_FALSE(Line(kEarAmp));
    EXPECT_FALSE(Line(kSpeakerAmp));
    EXPECT_TRUE(codec.reg(AK2443_DACTRL) & 0x80);
    EXPECT_EQ(Listen(50).peak(0), 0);

    am.Stop();
    EXPECT_EQ(TheSuperPage.AudioPath, NORMAL_PATH);
    EXPECT_FALSE(codec.reg(AK2443_DACTRL) & 0x80) << "the stop ends the forced mute";
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    am.AmpPowerOn();
    ExpectNear(Listen(100).peak(0), Heard(0xDC, 0x15));
  });
}

TEST_F(AudioManagerTest, SampleRateIndexesAndTheFadeIn) {
  Run([&] {
    ASSERT_EQ(am.Play(AUDIO_CONTENT_MUSIC), AUDIO_ERR_None);
    struct Case { int index; unsigned hz; };
    for (const Case& c : {Case{3, 48000}, Case{4, 44100}, Case{5, 32000}, Case{6, 24000},
                          Case{7, 22050}, Case{8, 16000}, Case{9, 12000}, Case{10, 11025},
                          Case{11, 8000}, Case{0, 44100}}) {
      SCOPED_TRACE(c.index);
      am.SetSampleFreqIndex(c.index);
      EXPECT_EQ(codec.dac_rate(), c.hz);
    }

    // The fade-in: the music engine's task takes each timer event and steps the volume up.
    NU_EVENT_GROUP* engine = &GetSysInfoPtr(T_MUSICENGINE)->evGrp;
    ASSERT_EQ(NU_Create_Event_Group(engine, const_cast<CHAR*>("T_MUSICE")), NU_SUCCESS);
    am.AmpPowerOn();
    am.SetFadeIn();
    am.SetMute(true);
    am.SetMute(false);  // starts the fade from level 0
    EXPECT_EQ(codec.reg(AK2443_LEFTVOL), LoudMasterVol[1]);
    const UNSIGNED start = Ticks();
    for (int level = 2; level <= 7; ++level) {
      UNSIGNED got = 0;
      ASSERT_EQ(NU_Retrieve_Events(engine, 0x1000, NU_OR_CONSUME, &got, 1000), NU_SUCCESS);
      am.FadeInTimerEvent();
      EXPECT_EQ(codec.reg(AK2443_LEFTVOL), LoudMasterVol[level]);
    }
    EXPECT_GE(Ticks() - start, 6 * 140u);
    UNSIGNED got = 0;
    ASSERT_EQ(NU_Retrieve_Events(engine, 0x1000, NU_OR_CONSUME, &got, 1000), NU_SUCCESS);
    am.FadeInTimerEvent();
    EXPECT_FALSE(am.m_bFadeIn);
    EXPECT_EQ(NU_Retrieve_Events(engine, 0x1000, NU_OR_CONSUME, &got, 500), NU_TIMEOUT);
    NU_Delete_Event_Group(engine);
  });
}

}  // namespace
