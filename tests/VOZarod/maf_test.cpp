// The mailbox messages as words on the wire, the audio senders' replies, the rate control,
// the DSP serial ports' register lists and the audio services beside the images.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/maf.h"
#include "VOZarod/DspMcBSP/mcbsp.h"
#include "VOZarod/src/movie_engine.h"
#include "tests/VOZarod/dsp_board.h"

namespace dsp_test {
namespace {

using Words = std::vector<uint16_t>;

// A program that keeps every command it is given and answers from a script (by command
// word), or as every program does.
struct Script {
  std::vector<Words> commands;
  std::map<uint16_t, dsp::Program::Answer> answers;
};
Script& script() {
  static Script s;
  return s;
}

class Recorder : public dsp::Program {
 public:
  using Program::Program;
  Answer handle(dsp::Dsp& d, const dsp::Message& m) override {
    script().commands.emplace_back(m.begin(), m.end());
    auto it = script().answers.find(m[0]);
    if (it != script().answers.end()) return it->second;
    const Answer common = Program::handle(d, m);
    const bool registers = m[0] == dsp::kCmdRegisterWrite || m[0] == dsp::kCmdRegisterRead;
    if (registers || (common.words[0] & 0xF000) != DSP_CMD_INVALID_CMD) return common;
    return done(m);
  }
};

class MailboxTest : public DspBoard {
 protected:
  void SetUp() override {
    DspBoard::SetUp();
    dsp::register_program("RECORDER", [](const dsp::IdRecord& id) {
      return std::make_unique<Recorder>(id);
    });
    script() = {};
  }
  void RunRecorder(std::function<void()> body, uint16_t caps = dsp::kCapRegisterCommands) {
    RunDsp([this, body, caps] {
      TestImage image("RECORDER", caps);
      Load(image.get());
      g_cp = CodecParams{};
      g_cp.videoKBitrate = 128;
      g_cp.audBytesPerSec = 16000;
      g_cp.audSampleRate = 44100;
      g_cp.audNumChannels = 2;
      g_cp.wmaBlockAlign = 0x1234;
      g_cp.wmaEncodeOpt = 0x5678;
      g_cp.vidCodec = NO_VIDEO;
      Mov.par_info.streamWidth = 176;
      Mov.par_info.streamHeight = 144;
      MovPtr.vidScratchBuf = U32_TO_PTR(UINT8*, 0x01A00000);
      body();
    });
  }
  // Fills DSPCR with a marker, so that a dump shows how many words a message wrote.
  void Mark() {
    for (uint16_t i = 0; i < 32; ++i) dsp->word(DSPCR + i) = 0xEEEE;
  }
  // The last command the DSP saw, cut to `n` words; the word after must still be the marker.
  Words Last(size_t n) {
    EXPECT_FALSE(script().commands.empty());
    if (script().commands.empty()) return {};
    const Words& w = script().commands.back();
    if (n < 32) {
      EXPECT_EQ(w[n], 0xEEEE) << "a message of " << n << " words wrote more";
    }
    return Words(w.begin(), w.begin() + static_cast<long>(n));
  }
};

TEST_F(MailboxTest, EveryMessageAsWordsOnTheWire) {
  struct Case {
    const char* name;
    std::function<void()> send;
    Words words;
  };
  RunRecorder([&] {
    MAF_JPEGEncodeOutput jpeg{};
    MAF_ImgProcOutput proc{};
    UINT16 w = 0, h = 0;
    const std::vector<Case> kCases = {
        {"encoder set-up", [] { MAF_Video_EncodeInit(320, 240, 176, 144, 30, 1); },
         {0x0900, 0, 320, 240, 176, 144, 0, 30, 1, 0, 0, 0, 0x0001, 0xD4C0, 0x0003, 0xE800, 40,
          0}},
        {"encode: frame addresses unchanged",
         [] {
           MAF_Video_Encode(0x100000, 0x200000, 0x300000, 0x400000, 0x12345678, 64, 15, 0x2800,
                            0x7000, 1, 0x500000, 3, 0x600000);
         },
         {0x0901, 0, 0x10, 0, 0x20, 0, 0x30, 0, 0x1234, 0x5678, 0x40, 0, 0, 64, 30, 0x2800,
          0x7000, 1, 0, 0, 0x50, 0, 0x60, 0, 3, 0}},
        {"decoder set-up: the scratch buffer less 0x900000",
         [] { MAF_Video_DecodeInit(320, 240, 2); },
         {0x0902, 0, 320, 240, 176, 144, 0x0110, 0x0000, 2, 0}},
        {"decode",
         [] {
           MAF_Video_Decode(0x100000, 0x200000, 0x300000, 0x1234, 0x400000, 0x500000, 0x600000,
                            0x700000, 4, 0x800000, 1, 0x900000, 1);
         },
         {0x0903, 0, 0x10, 0, 0x20, 0, 0x30, 0, 0, 0x1234, 0x40, 0, 0x50, 0, 0x60, 0, 0x70, 0,
          0x80, 0, 4, 1, 0x90, 0, 0xFFFF, 0xFFFF, 1, 0}},
        {"audio encoder start",
         [] { MAF_AudStartEnc(GSMAMR_CODEC, 0x01000000, 0x01010000, 0x2000, 0x01020000, 0x3000, 2); },
         {0x0911, 0, 11, 0, 0x70, 0, 0x71, 0, 0, 0x2000, 0x72, 0, 0, 0x3000, 128, 44100, 2, 7, 1,
          0, 0, 2}},
        {"audio encoder stop", [] { MAF_AudioStopEnc(); }, {0x0912}},
        {"audio decoder load: DSP codec",
         [] { MAF_AudLoadDec(MP3_CODEC, 0x01000000, 0x01010000, 0x800, 0x01020000, 0x1000); },
         {0x0913, 0, 7, 0, 0x70, 0, 0x71, 0, 0, 0x800, 0x72, 0, 0, 0x1000, 0, 44100, 0, 16000, 2,
          0x1234, 0x5678, 0}},
        {"audio decoder load: ARM codec as PCM, 2 channels, rate x 4",
         [] {
           g_cp.audNumChannels = 1;
           MAF_AudLoadDec(ARM_AAC_CODEC, 0x01000000, 0x01010000, 0x800, 0x01020000, 0x1000);
         },
         {0x0913, 0, 6, 0, 0x70, 0, 0x71, 0, 0, 0x800, 0x72, 0, 0, 0x1000, 0, 44100, 0x0002,
          0xB110, 2, 0x1234, 0x5678, 0}},
        {"audio decoder start", [] { MAF_AudioStartDec(1); }, {0x0914, 0, 1}},
        {"audio decoder stop", [] { MAF_AudioStopDec(); }, {0x0915}},
        {"overlay table less 0x900000", [] { MAF_SetOvlyAddr(0xB27000, 0x8000); },
         {0x0932, 0, 0x0022, 0x7000, 0, 0x8000}},
        {"JPEG encode",
         [&] {
           MAF_JPEGEnc(0x100000, 0x200000, 0x10000, 320, 240, 320, 1, 80, 1, 0, 1, &jpeg);
         },
         {0x0920, 0, 0x10, 0, 0x20, 0, 1, 0, 320, 240, 320, 1, 80, 1, 0, 1, 0, 0}},
        {"JPEG decode", [] { MAF_ImgDec(0x100000, 0x200000, 320, 240, 1, 0, JPG_FILE); },
         {0x0921, 0, 0x10, 0, 0x20, 0, 320, 240, 1, 0}},
        {"PNG decode: 0x0921 + type", [] { MAF_ImgDec(0x100000, 0x200000, 320, 240, 1, 0, PNG_FILE); },
         {0x0925, 0, 0x10, 0, 0x20, 0, 320, 240, 1, 0}},
        {"PNG header", [&] { MAF_ImgGetHeaderInfo(0x100000, &w, &h, PNG_FILE); },
         {0x092B, 0, 0x10, 0}},
        {"resize",
         [&] { MAF_ImgResize(0x100000, 0x200000, 640, 480, 640, 320, 2, 2, 1, &proc); },
         {0x092D, 0, 0x10, 0, 0x20, 0, 640, 480, 640, 0, 0, 320, 0, 0, 2, 2, 1, 0}},
        {"rotate", [&] { MAF_ImgRotate(0x100000, 0x200000, 640, 480, 640, 480, DSP_ROTATE90, &proc); },
         {0x092E, 0, 0x10, 0, 0x20, 0, 640, 480, 640, 0, 0, 480, 3, 0, 0, 0, 0, 0}},
        {"echo", [] { MAF_Echo(); }, {0x0940}},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Mark();
      c.send();
      EXPECT_EQ(Last(c.words.size()), c.words);
      NU_Sleep(1);  // an asynchronous command's reply lands before the next
      HDI_initFlags();
    }
  });
}

TEST_F(MailboxTest, AudioDecoderRepliesAndRetries) {
  struct Case {
    const char* name;
    AUDIO_CODEC codec;
    UINT32 expected_rate;
  } const kLoads[] = {{"AAC adopts the DSP's rate", AAC_CODEC, 24000},
                      {"MP3 keeps the container's", MP3_CODEC, 44100}};
  RunRecorder([&] {
    for (const Case& c : kLoads) {
      SCOPED_TRACE(c.name);
      script().answers[MAF_CMD_AUDIODECLOAD] = {{0x4913, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 24000}};
      g_cp.audSampleRate = 44100;
      EXPECT_TRUE(MAF_AudLoadDec(c.codec, 0x01000000, 0x01010000, 0x800, 0x01020000, 0x1000));
      EXPECT_EQ(g_cp.audSampleRate, c.expected_rate);
    }
    script().answers[MAF_CMD_AUDIODECLOAD] = {{0x2913}};
    EXPECT_FALSE(MAF_AudLoadDec(MP3_CODEC, 0x01000000, 0x01010000, 0x800, 0x01020000, 0x1000));
    EXPECT_EQ(g_cp.audSampleRate, 44100u);
    // A DSP that never answers the load: FALSE after the bounded wait, nothing outstanding.
    dsp->hang(true);
    const UNSIGNED start = NU_Retrieve_Clock();
    EXPECT_FALSE(MAF_AudLoadDec(AAC_CODEC, 0x01000000, 0x01010000, 0x800, 0x01020000, 0x1000));
    EXPECT_LE(NU_Retrieve_Clock() - start, 3005u);
    EXPECT_EQ(g_cp.audSampleRate, 44100u);
    EXPECT_EQ(HDI_waitingForResponse, 0u);
    dsp->hang(false);

    struct Start {
      const char* name;
      sim::Nanos delay;
      BOOL ok;
    } const kStarts[] = {{"answered at once", 20 * sim::kMicro, TRUE},
                         {"answered on the second read", 4 * sim::kSecond, TRUE},
                         {"never answered in time", 7 * sim::kSecond, FALSE}};
    for (const Start& s : kStarts) {
      SCOPED_TRACE(s.name);
      MovSts.CodecStatus = 0;
      dsp::Program::Answer a{{0x4914}};
      a.cost = s.delay;
      script().answers[MAF_CMD_AUDIODECSTART] = a;
      EXPECT_EQ(MAF_AudioStartDec(1), s.ok);
      EXPECT_EQ(MovSts.CodecStatus, s.ok ? 1u : 0u);
      NU_Sleep(2000);  // a late reply lands and is dropped
      HDI_initFlags();
    }
  });
}

TEST_F(MailboxTest, TheInterruptTimeGettersTakeOnlyTheirOwnReplies) {
  RunRecorder([&] {
    script().answers[MAF_CMD_MPG4DEC] = {{0x4903, 16, 0, 1, 0, 176, 144}};
    script().answers[MAF_CMD_PNGDEC] = {{0x4925, 0, 64, 48, 1, 2, 3, 0}};
    MAF_MPG4DecodeOutput dec{};
    MAF_MPG4EncodeOutput enc{};
    MAF_ImgDecodeOutput img{};
    MAF_Video_Decode(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    NU_Sleep(1);
    EXPECT_EQ(MAF_Video_EncodeGetRsp(&enc), 2) << "another command's reply stays";
    EXPECT_EQ(MAF_ImgDecGetRsp(&img), 2);
    EXPECT_EQ(HDI_peekRspFromDSP(), 0x4903);
    EXPECT_EQ(MAF_Video_DecodeGetRsp(&dec), 0);
    EXPECT_EQ(dec.streamWidth, 176);
    EXPECT_EQ(HDI_peekRspFromDSP(), 0);
    EXPECT_EQ(HDI_waitingForResponse, 0u);
    MAF_ImgDec(0x100000, 0x200000, 64, 48, 1, 0, PNG_FILE);
    NU_Sleep(1);
    EXPECT_EQ(MAF_ImgDecGetRsp(&img), 0);
    EXPECT_EQ(img.decodedWidth, 64);
    EXPECT_EQ(img.decodedHeight, 48);
  });
}

TEST_F(MailboxTest, StopAudioDecSendsOneStopAndEchoes) {
  RunRecorder([&] {
    g_cp.audioCodec = MP3_CODEC;
    StopAudioDec();
    StopAudioDec();
    Words sent;
    for (const Words& w : script().commands) sent.push_back(w[0]);
    EXPECT_EQ(sent, (Words{MAF_CMD_AUDIODECSTOP, MAF_CMD_ECHO}));
    EXPECT_EQ(g_cp.audioCodec, NO_AUDIO);
    EXPECT_EQ(HDI_waitingForResponse, 0u);
  });
}

TEST_F(MailboxTest, TheSerialPortListsAsRegisterWrites) {
  using Writes = std::vector<std::pair<uint16_t, uint16_t>>;
  const Writes normal = {{14, 0x0E0F}, {0, 0x4000}, {1, 0x0000}, {6, 0x0F07}, {7, 0x101F},
                         {2, 0x00A0}, {3, 0x0001}, {4, 0x00A0}, {5, 0x0001}, {8, 0}, {9, 0},
                         {1, 0x00C0}};
  Writes slow = normal;
  slow[3].second = 0x0F0F;
  const Writes record = {{0, 0}, {1, 0}, {6, 0x000F}, {7, 0x100F}, {2, 0x0040}, {3, 0x0040},
                         {4, 0}, {5, 0}, {8, 0}, {9, 0}, {1, 0x00C0}, {0, 0x0001}, {14, 0x0501}};
  struct Case {
    const char* name;
    std::function<void()> run;
    const Writes* expected;
  };
  const std::vector<Case> kCases = {
      {"12000 Hz: slow", [] { McBSP_init(McBSP1, 12000); }, &slow},
      {"16000 Hz: normal", [] { McBSP_init(McBSP1, 16000); }, &normal},
      {"ARM MP3 at 11025: normal", [] { McBSP_initForMovie(ARM_MP3_CODEC, McBSP1, 2, 11025); }, &normal},
      {"ARM MP3 at 8000: slow", [] { McBSP_initForMovie(ARM_MP3_CODEC, McBSP1, 2, 8000); }, &slow},
      {"mono AMR: slow", [] { McBSP_initForMovie(GSMAMR_CODEC, McBSP1, 1, 44100); }, &slow},
      {"AAC 11025 without video: slow", [] { McBSP_initForMovie(AAC_CODEC, McBSP1, 2, 11025); }, &slow},
      {"AAC 11025 with video: normal",
       [] {
         g_cp.vidCodec = MPEG4_CODEC;
         McBSP_initForMovie(AAC_CODEC, McBSP1, 2, 11025);
         g_cp.vidCodec = NO_VIDEO;
       },
       &normal},
      {"recording", [] { McBSP_init2(McBSP2, 8000); }, &record},
  };
  RunRecorder([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      script().commands.clear();
      c.run();
      Writes got;
      for (const Words& w : script().commands) {
        EXPECT_EQ(w[0], MAF_CMD_MCBSPWRITE);
        got.emplace_back(w[3], w[4]);
      }
      EXPECT_EQ(got, *c.expected);
    }
    // The DSP's port registers hold the last list.
    EXPECT_EQ(dsp->program()->port_register(McBSP2, 14), 0x0501);
  });
}

TEST_F(MailboxTest, ARegisterDumpOnAProgramWithoutTheCommands) {
  RunRecorder(
      [&] {
        gDebugMask |= KMUSIC;
        McBSP_init(McBSP0, 16000);
        McBSP_print(McBSP0);
        int unimplemented = 0;
        bool warned = false;
        for (const std::string& t : boot_test::HistoryTexts()) {
          unimplemented += t.find("MCBSP RD cmd unimplemented") != std::string::npos;
          warned |= t.find("Warning: DSP code does not support McBSP write cmds 0x1918") !=
                    std::string::npos;
        }
        EXPECT_EQ(unimplemented, 15);
        EXPECT_TRUE(warned);
        EXPECT_EQ(script().commands.size(), 12u + 15u) << "the whole list was still sent";
      },
      0);
}

TEST_F(MailboxTest, RateControl) {
  RunRecorder([&] {
    INT16 minQ = 0, maxQ = 0;
    RC_Init(128, &minQ, &maxQ);
    EXPECT_EQ(minQ, 0x2800);
    EXPECT_EQ(maxQ, 0x7000);
    // The first 200 ticks: only the upper bound follows the configured rate.
    RC_CalcRateAdjustment(1000000, &minQ, &maxQ);
    EXPECT_EQ(minQ, 0x2800);
    EXPECT_EQ(maxQ, 0x5000);
    // A burst far over its budget, on fresh statistics: three frames at the low setting (the limit for 128 kbit/s
    // and a 176-wide stream, 0x3000 + 0x400 + 0x800), then the normal bound again.
    RC_Init(128, &minQ, &maxQ);
    NU_Sleep(300);
    const INT16 kLow = 0x3C00;
    std::vector<INT16> maxes;
    RC_CalcRateAdjustment(100000, &minQ, &maxQ);
    maxes.push_back(maxQ);
    EXPECT_EQ(minQ, 0x0300);
    for (int i = 0; i < 3; ++i) {
      NU_Sleep(10000);
      RC_CalcRateAdjustment(1, &minQ, &maxQ);
      maxes.push_back(maxQ);
    }
    EXPECT_EQ(maxes, (std::vector<INT16>{kLow, kLow, kLow, 0x5000}));
    // The statistics restart once the allowed byte count reaches 2^31.
    RC_Init(0xFFFFFFF8, &minQ, &maxQ);
    NU_Sleep(1);
    RC_CalcRateAdjustment(0xF0000000, &minQ, &maxQ);
    EXPECT_TRUE(RC_CheckIfBufferFull());
    NU_Sleep(4);
    RC_CalcRateAdjustment(1, &minQ, &maxQ);
    EXPECT_FALSE(RC_CheckIfBufferFull());
  });
}

TEST_F(MailboxTest, TheEncodersHandOut) {
  RunRecorder([&] {
    std::vector<UINT16> words(95);
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<UINT16>(0xA500 + i);
    UINT8 out[200];
    struct Case {
      const char* name;
      UINT8 format;
      AUDIO_CODEC codec;
      size_t written;
    } const kCases[] = {
        {"AMR: two whole frames, 64 bytes", RAW_FILE, GSMAMR_CODEC, 64},
        {"another codec: the words as they are", RAW_FILE, AAC_CODEC, 190},
        {"not a raw recording: nothing", 3, GSMAMR_CODEC, 0},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      std::memset(out, 0xCC, sizeof out);
      Mov.fileFormat = c.format;
      SetAudioCodecVariable(c.codec);
      EXPECT_EQ(GetAudBuffer(words.data(), 95, 0, out), 95);
      size_t written = 0;
      while (written < sizeof out && out[written] != 0xCC) ++written;
      EXPECT_EQ(written, c.written);
      if (c.codec == GSMAMR_CODEC && c.written) {
        EXPECT_EQ(out[0], 0x00);
        EXPECT_EQ(out[63], 63);
      }
    }
    // The hand-out buffer keeps what fits and refuses the rest.
    std::vector<UINT16> buffer(100);
    audioPtrE = buffer.data();
    audioPtrEEnd = buffer.data() + buffer.size();
    Mov.fileFormat = RAW_FILE;
    EXPECT_EQ(GetAudBuffer(words.data(), 95, 0, nullptr), 95);
    EXPECT_EQ(SaveAudBuffer(words.data(), 6, 0), -1);
    EXPECT_EQ(audioPtrE, buffer.data() + 95);
    audioPtrE = audioPtrEEnd = nullptr;
  });
}

}  // namespace
}  // namespace dsp_test
