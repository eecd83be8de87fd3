// The video and test nodes, one line at a time through the parser: the trace each command
// prints and the call it makes (the movie control queue's word, the camcorder's recording
// calls, the windows' registers, the registers a test reads and writes, what reaches the
// modem side and the subscribers), and the quarter turn beside ImageMagick's.

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/ipc_categories.h"
#include "MsgRouter/src/CommMgr/se_agent.h"
#include "SerialKeyServer/inc/PNTest.h"
#include "SerialKeyServer/inc/PNVideo.h"
#include "VOZarod/src/movie_engine.h"
#include "base/key.h"
#include "base/platform.h"
#include "base/state.h"
#include "BRISVEL/camera/Cam_Interface.h"
#include "platform/dm340/bus.h"
#include "shell_fixture.h"
#include "support/modem_link.h"
#include "support/temp_dir.h"

extern BOOL serial_start;

namespace {

using shelltest::ShellTest;

constexpr UINT32 kVidWinMd = 0x00030682, kBmpWin0Md = 0x00030684, kBmpWin1Md = 0x00030686;

class VideoTestNodes : public ShellTest {
 protected:
  // Offers the lines to a parser holding both nodes, with the movie control queue in place and
  // the engine playing; `check` runs afterwards in the same task. Answers what the port showed.
  std::string Answer(const std::vector<std::string>& lines, std::function<void()> check = {},
                     std::function<void()> before = {}) {
    StartFresh();
    Awake([&] {
      ThePlatform.Create();
      TheKey.Create();
      ThePlatform.CreateQueue(Q_MOVCTRL);
      MovPlayerStatus(MOV_STATUS_DEC_STARTC, nullptr);
      gDebugMask = DEFAULT_DEBUG_MASK;
      if (before) before();
      CSerialParser parser;
      CPNTest test;
      CPNVideo video;
      parser.Bind(&test);
      parser.Bind(&video);
      for (const std::string& l : lines) parser.Parser(l.c_str());
      if (check) check();
    });
    return Uart0Text();
  }
  // The first byte of each command the lines queued for the movie control task.
  static std::vector<int> MovieCommands() {
    std::vector<int> got;
    UNSIGNED words[4];
    UNSIGNED size = 0;
    while (NU_Receive_From_Queue(&GetQueueInfoPtr(Q_MOVCTRL)->queue, words, GetQueueInfoPtr(Q_MOVCTRL)->message_size,
                                 &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      got.push_back(static_cast<int>(words[0] & 0xFF));
    }
    return got;
  }
};

TEST_F(VideoTestNodes, EachVideoCommandPrintsItsTraceAndMakesItsCall) {
  struct Case {
    const char* line;
    std::string trace;
    std::vector<int> movie;  // the words queued for the movie control task
  } const kCases[] = {
      {"sto", "wcscmp Stop\r\n", {MOVCTRL_DEC_STOP}},   {"pa", "wcscmp Pause\r\n", {MOVCTRL_DEC_PAUSE}},
      {"re", "wcscmp Resume\r\n", {MOVCTRL_DEC_RESUME}}, {"ff", "wcscmp FF\r\n", {MOVCTRL_FF_START}},
      {"ffx", "wcscmp stop FF \r\n", {MOVCTRL_FF_RESUME}}, {"rew", "wcscmp REW\r\n", {MOVCTRL_REW_START}},
      {"rewx", "wcscmp stop REW\r\n", {MOVCTRL_REW_RESUME}},
      {"fir", "wcscmp First\r\n", {}},  // shown again at once, without the control task
      {"STO", "", {}},                  // case-sensitive
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    std::vector<int> movie;
    const std::string out = Answer({c.line}, [&] { movie = MovieCommands(); });
    EXPECT_EQ(out.substr(0, c.trace.size()), c.trace);
    EXPECT_EQ(movie, c.movie);
  }
}

TEST_F(VideoTestNodes, RecordingCallsReachTheCamcorderFromTheShell) {
  bool policy = true;
  BOOL started = FALSE;
  std::vector<int> words;
  std::u16string path;
  UINT32 video = 9, audio = 9;
  const std::string out = Answer(
      {"csta", "csta", "cpa", "cre", "csto"},
      [&] {
        words = MovieCommands();
        path = Mov.FName;
        video = Mov.VideoType;
        audio = Mov.AudioType;
        policy = TheState.m_bCheckPolicy;
        started = serial_start;
      },
      [] { Cam_ResetState(); });
  EXPECT_EQ(out.find("Start Cam\r\n"), 0u) << out;
  EXPECT_NE(out.find("Pause Cam\r\n"), std::string::npos);
  EXPECT_NE(out.find("Resume Cam\r\n"), std::string::npos);
  EXPECT_NE(out.find("Stop Cam\r\n"), std::string::npos);
  // This board has no drive /a/: no room, so the starts queue nothing; the rest do.
  EXPECT_EQ(words, (std::vector<int>{MOVCTRL_CLIP_PAUSE, MOVCTRL_CLIP_RESUME, MOVCTRL_CLIP_STOP}));
  EXPECT_EQ(path, u"/a/a.mp4");
  EXPECT_EQ(video, 0u);
  EXPECT_EQ(audio, 1u);
  EXPECT_EQ(CamUIPtr, nullptr);
  EXPECT_FALSE(policy);
  EXPECT_TRUE(started);
  serial_start = FALSE;
  Cam_ResetState();
}

TEST_F(VideoTestNodes, WindowSwitchesTouchOnlyTheirWindowAndScreenModesAreBounded) {
  struct Case {
    const char* line;
    UINT16 vid, bmp0, bmp1;  // the mode registers' active bits afterwards, from all off
  } const kWindows[] = {
      {"on", 0x000, 1, 0}, {"on1", 0x000, 0, 1}, {"von", 0x001, 0, 0}, {"von1", 0x100, 0, 0},
  };
  for (const Case& c : kWindows) {
    SCOPED_TRACE(c.line);
    UINT16 vid = 0, b0 = 0, b1 = 0;
    auto read = [&] {
      vid = REG16(kVidWinMd) & 0x101;
      b0 = REG16(kBmpWin0Md) & 1;
      b1 = REG16(kBmpWin1Md) & 1;
    };
    auto all_off = [] {
      REG16(kVidWinMd) = 0;
      REG16(kBmpWin0Md) = 0;
      REG16(kBmpWin1Md) = 0;
    };
    Answer({c.line}, read, all_off);
    EXPECT_EQ(vid, c.vid);
    EXPECT_EQ(b0, c.bmp0);
    EXPECT_EQ(b1, c.bmp1);
    // Its "off" form turns the same window off again and leaves the others on.
    const std::string off = std::string(c.line).replace(std::string(c.line).find("on"), 2, "off");
    Answer({off}, read, [] {
      REG16(kVidWinMd) = 0x101;
      REG16(kBmpWin0Md) = 1;
      REG16(kBmpWin1Md) = 1;
    });
    EXPECT_EQ(vid, 0x101 & ~c.vid);
    EXPECT_EQ(b0, 1 - c.bmp0);
    EXPECT_EQ(b1, 1 - c.bmp1);
  }

  struct Mode {
    const char* line;
    const char* shown;
    UINT32 stored;  // the engine's screen mode afterwards, from 2
  } const kModes[] = {
      {"sdm 3", " Display ratio is changed to mode 3 \r\n", 3},
      {"sdm 0", " Display ratio is changed to mode 0 \r\n", 0},
      {"sdm 4", " Display ratio is changed to mode 4 \r\n", 2},  // printed, refused by the engine
      {"sdm 5", " Err Unsupported Screen Mode  \r\n", 2},
      {"sdm -1", " Err Unsupported Screen Mode  \r\n", 2},
      {"sdm", "", 2},  // no number: nothing
  };
  for (const Mode& m : kModes) {
    SCOPED_TRACE(m.line);
    UINT32 stored = 0;
    const std::string out = Answer({m.line}, [&] { TheKey.QueryValue("MovScreenMode", &stored, sizeof stored); },
                                   [] { TheKey.SetDWORDValue("MovScreenMode", 2); });
    EXPECT_EQ(out, m.shown);
    EXPECT_EQ(stored, m.stored);
  }
}

TEST_F(VideoTestNodes, RegistersAreReadAndWrittenAsTyped) {
  struct Case {
    std::vector<std::string> lines;
    UINT32 mask;
    std::string shown;
    UINT16 after;  // at 0x30686, from 0x1234
  } const kCases[] = {
      {{"regwrite 0x30686 0x2021", "regread 0x30686"}, DEFAULT_DEBUG_MASK,
       "[REGWRITE : 0x30686] <= 0x2021\r\n[REGREAD : 0x30686] = 0x2021\r\n", 0x2021},
      {{"REGREAD 0x30686"}, DEFAULT_DEBUG_MASK, "[REGREAD : 0x30686] = 0x1234\r\n", 0x1234},
      // Without the serial bit a read is not even made; a write is.
      {{"regread 0x30686", "regwrite 0x30686 0x0007"}, 0x04000000, "", 0x0007},
      {{"regread 0x3068"}, DEFAULT_DEBUG_MASK, "===> Usage :  regread [reg addr]  (ex: regread 0x30682)\r\n", 0x1234},
      {{"regwrite 0x30686 0x20"}, DEFAULT_DEBUG_MASK,
       "===> Usage :  regwrite [reg addr] [value] (ex: regwrite 0x30682 0x2021)\r\n", 0x1234},
      {{"regwrite 0x30686"}, DEFAULT_DEBUG_MASK,
       "===> Usage :  regwrite [reg addr] [value] (ex: regwrite 0x30682 0x2021)\r\n", 0x1234},
      // Digits beyond the five are not read; a letter that is no digit counts 0.
      {{"regwrite 0x306869 0x2g21"}, DEFAULT_DEBUG_MASK, "[REGWRITE : 0x30686] <= 0x2021\r\n", 0x2021},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lines.front());
    UINT16 after = 0;
    const std::string out = Answer(
        c.lines, [&] { after = REG16(0x00030686); },
        [&] {
          REG16(0x00030686) = 0x1234;
          gDebugMask = c.mask;
        });
    EXPECT_EQ(out, c.shown);
    EXPECT_EQ(after, c.after);
  }
}

TEST_F(VideoTestNodes, StateReportsReadTheClockGatesAndWindows) {
  const std::string out = Answer({"qcam", "osdstate"}, {}, [] {
    REG16(0x0003089A) = 0x0008;  // OSD on, VENC off
    REG16(0x0003068C) = 20;      // video window 0: 20 x 32 bytes a line
    REG16(kVidWinMd) = 0x0100;
    REG16(0x000306B0) = 4 * 176;
    REG16(0x000306B2) = 144;
    REG16(kBmpWin0Md) = 0;
    REG16(kBmpWin1Md) = 1;
  });
  EXPECT_NE(out.find("[QCAM Test Value]\r\n\tVENC OFF => AP->CP Sending Fail !!\r\n"
                     "\tOSD ON => AP->CP Sending Success !!\r\n\tVideo Window Width : 320\r\n"
                     "\tVideo Window0 is disable.\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\tVideo Window1\t=> Width:176, Height:144, State:ENABLE\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\tOSD Window0\t=> Width:"), std::string::npos) << out;
  EXPECT_NE(out.find("State:DISABLE\r\n\tOSD Window1\t=> Width:"), std::string::npos) << out;
}

TEST_F(VideoTestNodes, UsbModesAndCameraParametersFollowTheirWords) {
  struct Case {
    const char* line;
    std::string shown;
  } const kCases[] = {
      {"usbt 0", "[OnTestUSB] ++\r\nsetted Test_SE0_NAK test\r\n[OnTestUSB] --\r\n"},
      {"USBT 3", "[OnTestUSB] ++\r\nsetted Test_Packet test mode\r\n[OnTestUSB] --\r\n"},
      {"usbt 4", "[OnTestUSB] ++\r\n[OnTestUSB] --\r\n"},
      {"usbt", ""},
      {"image", ""},
      {"ci_control test 123x", "\ttest Value = 123\r\n"},
      {"ci_control TEST x1", "\ttest Value = 0\r\n"},
      {"ci_control zoom 3", "[TEST_CI_Control] Complete : CI_Control(zoom, 3)\r\n"},
      {"ci_control zoom 12", "[TEST_CI_Control] Complete : CI_Control(zoom, 1)\r\n"},
      {"ci_control realsize 2", "[TEST_CI_Control] Complete : Size Change(2)\r\n"},
      {"ci_control tint 2",
       "===> Usage : ci_control [index] [value] (ex> ci_control 0 0)\r\n\tindex string: cammode / zoom / brightness / "
       "flip / effect / quality\r\n\tsize / metering / wb / iso / night / realsize / test\r\n"},
      {"camread 7", "===> Usage :  camread [page] [reg]  (ex> camread 7 0x3a)\r\n"},
      {"image agif2", "Usage : image agif2 filename.gif  (/a/Images/Downloads/filename.gif)\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Answer({c.line}), c.shown);
  }
}

// The screen hand-over messages reach a subscriber as the modem side's would.
TEST_F(VideoTestNodes, StreamCommandsPublishTheirSubEvents) {
  struct Case {
    const char* line;
    int sub;
  } const kCases[] = {{"stream_on", 1}, {"stream_off", 2}, {"stream_pre", 3}, {"stream_ap", 4},
                      {"stream_s1", 5}, {"stream_s2", 6},  {"stream_led_off", 7}, {"stream_led_on", 8}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    std::vector<std::pair<UINT32, int>> got;
    NU_QUEUE queue{};
    UNSIGNED words[50];
    SEAgent* agent = nullptr;
    Answer({c.line},
           [&] {
             PublishMessage m;
             UNSIGNED size = 0;
             while (NU_Receive_From_Queue(&queue, &m, 5, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
               got.push_back({m.getMainEvent(), m.getSubEvent()});
               m.deleteData();
             }
             agent->unRegisterApp(&queue);
             delete agent;
             NU_Delete_Queue(&queue);
           },
           [&] {
             TheState.Init();  // the agent's own task acts on the hand-over first
             testsupport::TheModemLink().Start();
             NU_Create_Queue(&queue, const_cast<CHAR*>("INBOX"), words, 50, NU_VARIABLE_SIZE, 5, NU_FIFO);
             agent = new SEAgent;
             agent->registerApp(&queue);
             agent->subscribe(IPC_CMD_CP_STREAM, 0);
           });
    EXPECT_EQ(got, (std::vector<std::pair<UINT32, int>>{{IPC_CMD_CP_STREAM, c.sub}}));
  }
}

// The turn of any size up to a screen, beside ImageMagick's -rotate 90 of the same pixels.
TEST(TestNodeTurn, PicturesOfEvenAndOddSizesTurnAsImageMagickTurnsThem) {
  testsupport::TempDir tmp;
  struct Size {
    UINT16 w, h;
  } const kSizes[] = {{4, 2}, {5, 3}, {7, 7}, {320, 240}, {239, 1}};
  for (const Size& s : kSizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    const size_t n = size_t{s.w} * s.h;
    std::vector<UINT16> src(n), dst(n + 2, 0xBEEF);
    std::vector<unsigned char> rgb;
    unsigned x = 12345;
    for (UINT16& p : src) {
      x = x * 1103515245u + 12345u;
      p = static_cast<UINT16>(x >> 8);
      // The RGB565 pixel widened to 8 bits a channel, for ImageMagick.
      rgb.push_back(static_cast<unsigned char>((p >> 11) << 3));
      rgb.push_back(static_cast<unsigned char>(((p >> 5) & 63) << 2));
      rgb.push_back(static_cast<unsigned char>((p & 31) << 3));
    }
    std::ofstream(tmp / "in.rgb", std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    const std::string cmd = "/usr/bin/convert -size " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                            " -depth 8 rgb:" + (tmp / "in.rgb") + " -rotate 90 rgb:" + (tmp / "out.rgb");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(tmp / "out.rgb", std::ios::binary);
    const std::vector<unsigned char> ref((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(ref.size(), n * 3);
    fn_RGBRotate90(reinterpret_cast<const UINT32*>(src.data()), reinterpret_cast<UINT32*>(dst.data()), s.w, s.h);
    for (size_t i = 0; i < n; ++i) {
      const UINT16 p = dst[i];
      ASSERT_EQ(ref[3 * i], (p >> 11) << 3) << i;
      ASSERT_EQ(ref[3 * i + 1], ((p >> 5) & 63) << 2) << i;
      ASSERT_EQ(ref[3 * i + 2], (p & 31) << 3) << i;
    }
    EXPECT_EQ(dst[n], 0xBEEF);  // nothing past the picture
  }
  // Larger than a screen: left alone.
  std::vector<UINT16> big(321 * 240, 1), out(321 * 240, 0);
  fn_RGBRotate90(reinterpret_cast<const UINT32*>(big.data()), reinterpret_cast<UINT32*>(out.data()), 321, 240);
  EXPECT_EQ(out[0], 0);
}

}  // namespace
