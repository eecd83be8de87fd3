// The music-player node: for each line, what the port showed behind the music trace gate and
// what the trace levels, the force-print switch, the engine's switches and the equaliser table
// hold afterwards; the listener's lines; the help only with the music bit.

#include <cstring>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "SerialKeyServer/inc/PNMusicPlayer.h"
#include "api_fixture.h"
#include "base/base/panic.h"
#include "base/base/platform.h"
#include "drivers/power/power_manager.h"
#include "platform/dm340/bus.h"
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
      // No file word: nothing reaches the engine, and the line says the file could not be read.
      {{"mp 1", "mp 10"}, "MEI_GetFileInfo Error\r\nCPNMusicPlayer::Parser PlayStart\r\nMEI_StartPlay Error\r\n"},
      {{"mp 9"}, "CPNMusicPlayer::Parser File Info\r\nMEI_GetFileInfo Error\r\n"},
      {{"mp 12"}, "CPNMusicPlayer::OnMusicCmd Unknwon Command 12\r\n"},
      {{"mp"}, "CPNMusicPlayer::OnMusicCmd Unknwon Command 0\r\n"},
      {{"mp 11"}, "CPNMusicPlayer::Parser Read APIC Data\r\nMEI_GetFileInfo Error\r\n"},
      {{"mp 99"}, "CPNMusicPlayer::Parser Music Engine Test Routine\r\n"},
      {{"xyz 1 2", "img", "img png", "img xyz /a/p.png"}, ""},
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

// ct runs the codec's clock set on and at once off again on a board with the platform and the
// power modes start-up gives the phone: the clock controller ends in the idle set and the
// shell goes on. (A board without the platform cannot create the power manager: its clock
// routine is made under the platform's lock.)
TEST_F(MusicNodeTest, CodecTestSwitchesTheClockSetOnAndOff) {
  UINT16 after[3] = {};
  BOOL on_after = TRUE;
  StartFresh();
  Awake([&] {
    ThePlatform.Create();
    InitPowerMode();
    gDebugMask = kMusicMask | KCOMMON;
    CSerialParser parser;
    CPNMusicPlayer node;
    parser.Bind(&node);
    parser.Parser("ct mp3 /a/t.mp3 7");
    gDebugMask = DEFAULT_DEBUG_MASK;
    for (int i = 0; i < 3; ++i) after[i] = REG16(0x00030898 + 2 * i);
    on_after = CPowerManager::getInstance()->getCurrentModeState(POWER_MP3Dec_ARMDSP_MORE);
  });
  const std::string out = Uart0Text();
  EXPECT_NE(out.find("CPNMusicPlayer::OnCodecTestCmd codecTest, EQnum 7\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[PM]MP3_ARMDSP_MORE ON\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[PM]MP3_ARMDSP_MORE OFF\r\n"), std::string::npos) << out;
  EXPECT_FALSE(on_after);
  EXPECT_EQ(std::vector<UINT16>(after, after + 3), std::vector<UINT16>({0x0677, 0x0038, 0x4AA2}));
}

// mp 99 on a drive: what the port shows and what the dump area holds.
class MusicDumpTest : public MusicNodeTest {
 protected:
  void SetUp() override {
    MusicNodeTest::SetUp();
    card_path_ = tmp_ / "card.img";
    qnv5test::run("mkfs.fat -C -F 12 '" + card_path_ + "' 4096 >/dev/null");
    const std::string small = tmp_.WriteFile("small.bin", "ABCDEFGHIJKLMNOPQRST");
    const std::string big = tmp_.WriteFile("big.bin", std::string(kShellFileAreaSize + 1, 'b'));
    const std::string exact = tmp_.WriteFile("exact.bin", std::string(kShellFileAreaSize, 'e'));
    qnv5test::run("MTOOLS_SKIP_CHECK=1 mcopy -i '" + card_path_ + "' '" + small + "' '" + big + "' '" + exact + "' ::/");
    card_ = std::make_unique<qnv5test::ImageDevice>(card_path_, u"/dev/sd", 8192);
  }
  // The lines' output with the drive mounted as /a/; `area` gets the dump area's first bytes
  // and the byte just past it.
  std::string Dump(const std::vector<std::string>& lines, std::string* area) {
    StartFresh();
    Awake([&] {
      ASSERT_EQ(qnv5_init(), 0);
      ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
      ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/a/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      UINT8* dump = U32_TO_PTR(UINT8*, kShellDumpArea);
      std::memset(dump, 0, kShellFileAreaSize + 1);
      gDebugMask = kMusicMask;
      CSerialParser parser;
      CPNMusicPlayer node;
      parser.Bind(&node);
      for (const std::string& l : lines) parser.Parser(l.c_str());
      gDebugMask = DEFAULT_DEBUG_MASK;
      area->assign(reinterpret_cast<const char*>(dump), 20);
      area->push_back(static_cast<char>(dump[kShellFileAreaSize]));
    });
    return Uart0Text();
  }
  qnv5test::TempDir tmp_;
  qnv5test::ImageDevice flash_{qnv5test::codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1};
  std::string card_path_;
  std::unique_ptr<qnv5test::ImageDevice> card_;
};

TEST_F(MusicDumpTest, TheDumpLoadsAWholeFileWithinItsAreaAndPrintsWholeLines) {
  const std::string routine = "CPNMusicPlayer::Parser Music Engine Test Routine\r\n";
  const std::string save_head = "d.save.b G:\\MusicClips\\0x";
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> shown;  // in this order
    std::string absent;
    std::string area;
  } const kCases[] = {
      {{"mp 99 /a/small.bin 1"},
       {routine + "codecTestDumpRes file '/a/small.bin', size 20, prt 1 +\r\ncodecTestDumpRes complete!\r\n" + save_head,
        " 0x2300000++0x14\r\n[0x0] : 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 : ABCDEFGHIJKLMNOP\r\n"
        "fileBufferTest file '/a/small.bin', size 20, prt 1 -\r\n"},
       "[0x10]", std::string("ABCDEFGHIJKLMNOPQRST") + '\0'},
      // A fifth word: loaded, not dumped.
      {{"mp 99 /a/small.bin 1 x"},
       {"codecTestDumpRes file '/a/small.bin', size 20, prt 0 +\r\n", "fileBufferTest file '/a/small.bin', size 20, prt 0 -\r\n"},
       "[0x0]", std::string("ABCDEFGHIJKLMNOPQRST") + '\0'},
      // Exactly the area fits; one byte more is refused and nothing is read.
      {{"mp 99 /a/exact.bin"}, {"codecTestDumpRes file '/a/exact.bin', size 1048576, prt 0 +\r\ncodecTestDumpRes complete!\r\n"},
       "Err", std::string(20, 'e') + '\0'},
      {{"mp 99 /a/big.bin 1"},
       {"codecTestDumpRes file '/a/big.bin', size 1048577, prt 1 +\r\n"
        "Err codecTestDumpRes '/a/big.bin' file larger than the dump area (0x100001 > 0x100000)\r\n"},
       "complete", std::string(21, '\0')},
      {{"mp 99 /a/none.bin"}, {routine + "Err codecTestDumpRes '/a/none.bin' fstat error 0x"}, "codecTestDumpRes file",
       std::string(21, '\0')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lines.front());
    std::string area;
    const std::string out = Dump(c.lines, &area);
    size_t at = 0;
    for (const std::string& part : c.shown) {
      const size_t found = out.find(part, at);
      ASSERT_NE(found, std::string::npos) << part << " in " << out;
      at = found + part.size();
    }
    EXPECT_EQ(out.find(c.absent), std::string::npos) << out;
    EXPECT_EQ(area, c.area);
  }
}

}  // namespace
