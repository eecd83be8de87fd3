// The music-player node: for each line, what the port showed behind the music trace gate and
// what the trace levels, the force-print switch, the engine's switches and the equaliser table
// hold afterwards; the listener's lines; the help only with the music bit.

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Apps/MusicPlayer/AppEngine/MusicEngineInterface.h"
#include "SerialKeyServer/inc/PNMusicPlayer.h"
#include "base/base/panic.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

constexpr UINT32 kMusicMask = DEFAULT_DEBUG_MASK | KMUSIC;

class MusicNodeTest : public ShellTest {
 protected:
  // Runs `lines` through a parser holding the node, from trace levels `level`, under `mask`.
  // The engine is paused, so a selected preset is only recorded. Answers what the port showed.
  std::string Answer(const std::vector<std::string>& lines, UINT8 level = 1, UINT32 mask = kMusicMask) {
    StartFresh();
    Awake([&] {
      gLevelDbgFlag = level;
      gForcePrint = FALSE;
      CMusicPlayerEngine::CurrentMPEngineState = MPE_STATE_PAUSE;
      CMusicPlayerEngine::CurEQMode = 0;
      gDebugMask = mask;
      CSerialParser parser;
      CPNMusicPlayer node;
      parser.Bind(&node);
      for (const std::string& l : lines) parser.Parser(l.c_str());
      gDebugMask = DEFAULT_DEBUG_MASK;
      level_ = gLevelDbgFlag;
      force_ = gForcePrint;
      eq_ = CMusicPlayerEngine::CurEQMode;
      CMusicPlayerEngine::CurrentMPEngineState = MPE_STATE_IDLE;
    });
    gLevelDbgFlag = 1;
    return Uart0Text();
  }
  UINT8 level_ = 0, eq_ = 0;
  BOOL force_ = FALSE;
};

TEST_F(MusicNodeTest, LevelDebugChangesTheTraceLevelsAsItsTableSays) {
  struct Case {
    std::vector<std::string> lines;
    UINT8 from;
    std::string shown;
    UINT8 level;
    BOOL force;
  } const kCases[] = {
      {{"ldb +"}, 1,
       "CPNMusicPlayer::OnLevelDebug current debug level 0x1\r\n"
       "CPNMusicPlayer::OnLevelDebug modified debug level 0x3\r\n",
       3, FALSE},
      // Level 1 goes off: the closing line is not shown.
      {{"ldb -"}, 1, "CPNMusicPlayer::OnLevelDebug current debug level 0x1\r\n", 0, FALSE},
      {{"ldb 1"}, 1, "CPNMusicPlayer::OnLevelDebug current debug level 0x1\r\nLEVEL1 flag disable!\r\n", 0, FALSE},
      {{"ldb full", "ldb 0"}, 1,
       "CPNMusicPlayer::OnLevelDebug current debug level 0x1\r\nLevel debug full enable!\r\n"
       "CPNMusicPlayer::OnLevelDebug modified debug level 0xff\r\n"
       "CPNMusicPlayer::OnLevelDebug current debug level 0xff\r\nBe Level Debug Flag Initailized!\r\n"
       "CPNMusicPlayer::OnLevelDebug modified debug level 0x1\r\n",
       1, FALSE},
      {{"ldb 6"}, 1,
       "CPNMusicPlayer::OnLevelDebug current debug level 0x1\r\nLEVEL6 flag enable!\r\n"
       "CPNMusicPlayer::OnLevelDebug modified debug level 0x21\r\n",
       0x21, TRUE},
      {{"ldb 6", "ldb 6"}, 1,
       "CPNMusicPlayer::OnLevelDebug current debug level 0x1\r\nLEVEL6 flag enable!\r\n"
       "CPNMusicPlayer::OnLevelDebug modified debug level 0x21\r\n"
       "CPNMusicPlayer::OnLevelDebug current debug level 0x21\r\nLEVEL6 flag disable!\r\n"
       "CPNMusicPlayer::OnLevelDebug modified debug level 0x1\r\n",
       1, FALSE},
      {{"ldb 4"}, 1,
       "CPNMusicPlayer::OnLevelDebug current debug level 0x1\r\nLEVEL4 flag enable!\r\n"
       "CPNMusicPlayer::OnLevelDebug modified debug level 0x9\r\n",
       9, FALSE},
      {{"ldb ff"}, 1,
       "CPNMusicPlayer::OnLevelDebug current debug level 0x1\r\nUART force print enable!\r\n"
       "CPNMusicPlayer::OnLevelDebug modified debug level 0x1\r\n",
       1, TRUE},
      {{"ldb"}, 1,
       "CPNMusicPlayer::OnLevelDebug current debug level 0x1\r\n"
       "CPNMusicPlayer::OnLevelDebug modified debug level 0x1\r\n",
       1, FALSE},
      // Without the music bit nothing is shown, but the levels change all the same.
      {{"ldb +"}, 1, "", 3, FALSE},
  };
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.lines.back());
    const std::string shown = Answer(c.lines, c.from, i + 1 == std::size(kCases) ? DEFAULT_DEBUG_MASK : kMusicMask);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(level_, c.level);
    EXPECT_EQ(force_, c.force);
  }
}

TEST_F(MusicNodeTest, EqStoresTheBandAndSelectsThePreset) {
  const INT16 before = CMusicPlayerEngine::EQvalues[1][2];
  const std::string shown = Answer({"eq 1 2 -7"});
  EXPECT_NE(shown.find("CPNMusicPlayer::OnEQCmd EQ ROCK EQ 2, value -7\r\n"), std::string::npos) << shown;
  EXPECT_EQ(CMusicPlayerEngine::EQvalues[1][2], -7);
  EXPECT_EQ(eq_, 1);
  CMusicPlayerEngine::EQvalues[1][2] = before;
  // A preset outside the table stores and selects nothing.
  INT16 table[8][5];
  std::memcpy(table, CMusicPlayerEngine::EQvalues, sizeof table);
  EXPECT_EQ(Answer({"eq 8 0 5"}), "CPNMusicPlayer::OnEQCmd Unknwon Command 8\r\n");
  EXPECT_EQ(std::memcmp(table, CMusicPlayerEngine::EQvalues, sizeof table), 0);
  EXPECT_EQ(eq_, 0);
  EXPECT_NE(Answer({"eq 3"}).find("CPNMusicPlayer::OnEQCmd EQ CLASSIC\r\n"), std::string::npos);
  EXPECT_EQ(eq_, 3);
}

TEST_F(MusicNodeTest, SwitchesAndCommandsWithoutTheirFileWord) {
  const UINT8 dfd = gEnableDummyFrameDecoder;
  struct Case {
    std::vector<std::string> lines;
    std::string shown;
  } const kCases[] = {
      {{"dfd", "dfd"}, "CPNMusicPlayer::OnFuncCmd Dummy Frame Decoder => 0x" + std::to_string(dfd ? 0 : 1) +
                           "\r\nCPNMusicPlayer::OnFuncCmd Dummy Frame Decoder => 0x" + std::to_string(dfd) + "\r\n"},
      {{"armcd", "armcd"},
       "CPNMusicPlayer::OnFuncCmd Enable ARM codec 1\r\nCPNMusicPlayer::OnFuncCmd Disable ARM codec 0\r\n"},
      // No file word: nothing reaches the engine.
      {{"mp 1", "mp 10"}, "CPNMusicPlayer::Parser PlayStart\r\n"},
      {{"mp 9"}, "CPNMusicPlayer::Parser File Info\r\n"},
      {{"mp 12"}, "CPNMusicPlayer::OnMusicCmd Unknwon Command 12\r\n"},
      {{"mp"}, "CPNMusicPlayer::OnMusicCmd Unknwon Command 0\r\n"},
      {{"xyz 1 2", "img"}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lines.front());
    EXPECT_EQ(Answer(c.lines), c.shown);
  }
  EXPECT_EQ(gEnableDummyFrameDecoder, dfd);
  EXPECT_EQ(gUseARMCodec, 0);
}

TEST_F(MusicNodeTest, TheListenerPrintsEachEventAndTheHelpNeedsTheMusicBit) {
  StartFresh();
  Awake([] {
    gDebugMask = kMusicMask;
    MUInterface* ui = &theMPEDummyInterface;
    ui->MUI_DisplayS2V();
    ui->MUI_SendCurrentTime(3000);
    ui->MUI_SendPlayStart();
    ui->MUI_SendDecodeDone();
    ui->MUI_SendPauseAck();
    ui->MUI_SendResumeAck();
    ui->MUI_SendFastMoveAck();
    ui->MUI_SendFastResumeAck();
    ui->MUI_SetError(16);
    ui->MUI_SendFirstFrameAck();
    theMPEDummyInterface.MUI_SendReturn(2);
    gDebugMask = DEFAULT_DEBUG_MASK;
    CPNMusicPlayer node;
    node.PrintCmd();  // nothing without the music bit
    gDebugMask = kMusicMask;
    node.PrintCmd();
    gDebugMask = DEFAULT_DEBUG_MASK;
  });
  const std::string out = Uart0Text();
  const std::string events =
      "MUI_SendCurrentTime 3000\r\nMUI_SendPlayStart\r\nMUI_SendDecodeDone\r\nMUI_SendPauseAck\r\n"
      "MUI_SendResumeAck\r\nMUI_SendFastMoveAck\r\nMUI_SendFastResumeAck\r\nMUI_SetError 16\r\nMUI_SendReturn 2\r\n";
  ASSERT_EQ(out.substr(0, events.size()), events);
  const std::string help = out.substr(events.size());
  EXPECT_EQ(help.rfind("\t[========== Music Player Node ==========]\r\n\t mp 1 \"filename\"", 0), 0u) << help;
  EXPECT_NE(help.find("\t eq [0|1|2|3|5|6|7|8] : eq mode setting - 0 : normal, 1 : classic, 2 : jazz, 3 : rock\r\n"),
            std::string::npos);
  EXPECT_EQ(help.find("[========", 10), std::string::npos);  // shown once
}

}  // namespace
