// The frame-audio buffers and the movie audio task's arithmetic: the circular buffer across its
// wrap, frames queued as word counts, the transfer-buffer refills at the end of a file, the
// pre-buffering targets, the frame times, the ARM decoders' byte-level input across units and
// the ring's wrap, the throttled play-time reports, the ARM AAC road's ADTS frames and the Ogg
// pull.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/DspAlgs/ig_frameaudio.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/audiomgr.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/rx_buffers.h"
#include "platform/nucleus/nucleus.h"

namespace {

class FrameAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = MovPtr;
    audio_.assign(0x15700 + 0x100, 0xEE);
    rx_.assign(0x100000, 0);
    table_.assign(kAudioAuEntries, {});
    MovPtr.audioBuff = audio_.data();
    MovPtr.audioBuffSize = 0x15700;
    MovPtr.audScratchBufSize = 0;
    MovPtr.ARxBuff = rx_.data();
    MovPtr.ARxBuffSize = 0x100000;
    MovPtr.ARxBufMgrTbl = table_.data();
    ResetRxBuffers();
    MovCtrl = {};
    MovSts = {};
    gFAI = {};
    Mov.AFrameCtrl = {};
    Mov.lastCommand[0] = MOVCTRL_DEC_START;
    aTimeScale = 1000;
    total_asamplecount = 0;
  }
  void TearDown() override { MovPtr = saved_; }

  void Use(UINT8 codec) {
    g_cp.audioCodec = codec;
    FAI_InitBuffer(codec);
  }
  void QueueFrames(int n, UINT16 len) {
    std::vector<UINT8> f(len);
    for (int i = 0; i < n; ++i) {
      std::memset(f.data(), 0x10 + i, len);
      ASSERT_TRUE(FAI_PushBuffer(f.data(), len, TRUE));
    }
  }
  void StoreUnit(const std::vector<UINT8>& bytes) {
    tAUHeader au{};
    au.mType = MEDIA_AUDIO;
    au.u32Size = static_cast<UINT32>(bytes.size());
    compose_audioAU_fromFile(&au, bytes.data());
  }

  s_MOV_MemPool saved_;
  std::vector<UINT8> audio_, rx_;
  std::vector<A_BUFMGRTBL> table_;
};

TEST_F(FrameAudioTest, CircularBufferKeepsBytesInOrderAcrossItsWrap) {
  std::vector<UINT8> store(10, 0);
  CircularBuffer cb;
  CB_InitBuffer(&cb, PTR_TO_U32(store.data()), 10);
  const UINT8 a[7] = {1, 2, 3, 4, 5, 6, 7}, b[6] = {8, 9, 10, 11, 12, 13};
  UINT8 out[10] = {};
  ASSERT_TRUE(CB_PushBuffer(&cb, a, 7));
  ASSERT_TRUE(CB_PopBuffer(&cb, out, 5, FALSE));
  ASSERT_TRUE(CB_PushBuffer(&cb, b, 6));  // 3 to the end, 3 from the start
  EXPECT_EQ(cb.u32WriteIndex, 3u);
  EXPECT_FALSE(CB_PushBuffer(&cb, a, 3));  // two free bytes: nothing written
  EXPECT_EQ(CB_GetEmptySize(&cb), 2u);
  EXPECT_FALSE(CB_PopBuffer(&cb, out, 9, FALSE));
  ASSERT_TRUE(CB_PopBuffer(&cb, out, 8, FALSE));
  EXPECT_EQ(std::vector<UINT8>(out, out + 8), (std::vector<UINT8>{6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(cb.u32ReadIndex, 3u);
  // A word count whose low byte is the buffer's last byte has its high byte at the start.
  CB_InitBuffer(&cb, PTR_TO_U32(store.data()), 10);
  const UINT8 fill[9] = {};
  CB_PushBuffer(&cb, fill, 9);
  CB_PopBuffer(&cb, out, 9, FALSE);
  const UINT8 count[2] = {0x34, 0x12};
  CB_PushBuffer(&cb, count, 2);
  EXPECT_EQ(GetPacketSizeFromCB(&cb), 0x1234u);
}

TEST_F(FrameAudioTest, FramesAreQueuedAsWordCounts) {
  Use(AAC_CODEC);
  const UINT32 free = CB_GetEmptySize(&gFAI.cb);
  const UINT8 odd[5] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(FAI_PushBuffer(odd, 5, TRUE));
  EXPECT_EQ(GetPacketSizeFromCB(&gFAI.cb), 3u);  // (5 + 1) / 2 words
  EXPECT_EQ(free - CB_GetEmptySize(&gFAI.cb), 8u);
  EXPECT_EQ(gFAI.nBufferedPacket, 1u);
  UINT8 out[16] = {};
  UINT16 len = 0;
  ASSERT_TRUE(FAI_PopBuffer(out, &len, TRUE));
  EXPECT_EQ(len, 6u);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(std::memcmp(out + 2, odd, 5), 0);
}

TEST_F(FrameAudioTest, TransferBuffersAreRefilledWithFourFramesOrTheLastOnesAndSilence) {
  struct Row {
    int queued;
    UINT8 moreInFile;
    bool filled;
    UINT32 left;
  };
  for (const Row& r : {Row{4, 1, true, 0}, Row{3, 1, false, 3}, Row{3, 0, true, 0}, Row{0, 0, true, 0}}) {
    SCOPED_TRACE(r.queued);
    Use(AAC_CODEC);
    MovSts.availAFrameInFile = r.moreInFile;
    QueueFrames(r.queued, 100);
    UINT8* b1 = U32_TO_PTR(UINT8*, gFAI.u32CommBufAddr[1]);
    std::memset(b1, 0xEE, gFAI.CommBufLen);
    EXPECT_EQ(FAI_FillTransferBuffer(1, TRUE) != FALSE, r.filled);
    EXPECT_EQ(gFAI.nBufferedPacket, r.left);
    if (!r.filled) continue;
    EXPECT_FALSE(gFAI.bBuffEmpty[1]);
    // The records one after the other, then zeros at the end of the file.
    for (int i = 0; i < r.queued; ++i) {
      EXPECT_EQ(b1[102 * i], 50);
      EXPECT_EQ(b1[102 * i + 2], 0x10 + i);
    }
    if (r.moreInFile == 0) {
      EXPECT_EQ(b1[gFAI.CommBufLen - 1], 0);
    }
  }
  // No refill of the buffer the DSP reads.
  Use(AAC_CODEC);
  QueueFrames(8, 100);
  gFAI.bPcmStart = TRUE;
  EXPECT_FALSE(FAI_FillTransferBuffer(0, TRUE));
  EXPECT_EQ(gFAI.nBufferedPacket, 8u);
}

TEST_F(FrameAudioTest, AmrFramesGoToSlotsSpreadOverWords) {
  Use(GSMAMR_CODEC);
  MovSts.availAFrameInFile = 1;
  std::vector<UINT8> frame(32);
  for (int i = 0; i < 32; ++i) frame[i] = static_cast<UINT8>(0x3C + i);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(FAI_PushBuffer(frame.data(), 32, TRUE));
  ASSERT_TRUE(FAI_FillTransferBuffer(0, TRUE));
  const UINT8* slot = U32_TO_PTR(UINT8*, gFAI.u32CommBufAddr[0]) + 64;
  EXPECT_EQ(slot[0], frame[0]);
  for (int i = 1; i < 32; ++i) {
    EXPECT_EQ(slot[2 * i - 1], frame[i]) << i;
    EXPECT_EQ(slot[2 * i], frame[i]) << i;
  }
}

TEST_F(FrameAudioTest, PreBufferingTargetsAndFrameTimes) {
  struct Row {
    UINT8 codec;
    UINT32 samples, framesPerSample;
    UINT32 needed;
  };
  for (const Row& r : {Row{AAC_CODEC, 0, 1, 20}, Row{AAC_CODEC, 25, 1, 20}, Row{MP3_CODEC, 7, 1, 7},
                       Row{GSMAMR_CODEC, 3, 4, 12}}) {
    SCOPED_TRACE(r.needed);
    Use(r.codec);
    total_asamplecount = r.samples;
    audioESD.framesPerSample = static_cast<UINT8>(r.framesPerSample);
    QueueFrames(static_cast<int>(r.needed) - 1, 20);
    EXPECT_EQ(checkPreBuffering(), 0);
    QueueFrames(1, 20);
    EXPECT_EQ(checkPreBuffering(), 1);
  }
  struct Time {
    UINT8 codec;
    UINT32 rate, type, ms;
  };
  for (const Time& t : {Time{MP3_CODEC, 24000, 0x21, 24}, Time{MP3_CODEC, 44100, 0x20, 26}, Time{AAC_CODEC, 44100, 0, 23},
                        Time{GSMAMR_CODEC, 8000, 0, 20}, Time{ARM_AAC_CODEC, 48000, 0, 21}, Time{WMA_CODEC, 44100, 0, 0}}) {
    EXPECT_EQ(AudioFrameDuration(t.codec, t.rate, t.type), t.ms) << int(t.codec) << " " << t.rate;
  }
  g_cp.audioCodec = ARM_MP2_CODEC;
  EXPECT_EQ(isFrameBasedAudio(), 1);  // reported, and taken as frames
}

// The byte-level input: units of 4 bytes, the second at the ring's start when `wrap`.
TEST_F(FrameAudioTest, PeekAcrossAUnitAndTheRingsWrapThenReadTheSame) {
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    ResetRxBuffers();
    Mov.AFrameCtrl = {};
    if (wrap) awriteptr = areadptr = 0x100000 - 4;
    StoreUnit({1, 2, 3, 4});
    StoreUnit({5, 6, 7, 8});
    StoreUnit({9, 10, 11, 12});
    if (wrap) {
      EXPECT_EQ(AudioAu(1).startbufptr, 0u);
    }
    UINT8 b[8] = {};
    EXPECT_EQ(getAudioData(b, 3), 3);
    EXPECT_EQ(showAudioData(b, 3), 3);
    EXPECT_EQ(std::vector<UINT8>(b, b + 3), (std::vector<UINT8>{4, 5, 6}));
    std::memset(b, 0, sizeof b);
    EXPECT_EQ(getAudioData(b, 3), 3);
    EXPECT_EQ(std::vector<UINT8>(b, b + 3), (std::vector<UINT8>{4, 5, 6}));
    // A read past the last unit written stops there.
    EXPECT_EQ(getAudioData(b, 8), 6);
    EXPECT_EQ(b[5], 12);
  }
}

TEST_F(FrameAudioTest, WmaPullReadsWholeWordsAndCarriesTheOddByte) {
  StoreUnit({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  UINT8* p = nullptr;
  EXPECT_EQ(GetBitStreamData(0, 5, &p), 5u);
  EXPECT_EQ(std::vector<UINT8>(p, p + 5), (std::vector<UINT8>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Mov.AFrameCtrl.residLen, 1u);
  EXPECT_EQ(Mov.AFrameCtrl.residSamps, 6u);  // 6 read
  EXPECT_EQ(GetBitStreamData(0, 4, &p), 4u);
  EXPECT_EQ(std::vector<UINT8>(p, p + 4), (std::vector<UINT8>{6, 7, 8, 9}));
  EXPECT_EQ(Mov.AFrameCtrl.residLen, 1u);
  EXPECT_EQ(Mov.AFrameCtrl.residSamps, 2u);  // 4 more read
}

TEST_F(FrameAudioTest, PlayTimeReportsAtMostEveryHalfSecond) {
  g_cp.audioCodec = AAC_CODEC;
  MovCtrl.audDecoder = VDEC_PLAY;
  MovSts.pcmStart = TRUE;
  readIndexA = 2;
  Mov.audio_dts_offset = 0;
  Mov.prevDTS = 1000;
  const UINT32 now = NU_Retrieve_Clock();
  Mov.OCRbase = now - 1400;
  aTimeUpdateToCP(0, TRUE);
  EXPECT_EQ(Mov.prevDTS, 1000u);
  Mov.OCRbase = now - 1600;
  aTimeUpdateToCP(0, TRUE);
  EXPECT_EQ(Mov.prevDTS, 1600u);
  Mov.OCRbase = now - 900;  // never backwards
  aTimeUpdateToCP(0, TRUE);
  EXPECT_EQ(Mov.prevDTS, 1600u);
  aTimeUpdateToCP(4000, FALSE);
  EXPECT_EQ(Mov.prevDTS, 4000u);
}

}  // namespace

namespace {

// The ARM AAC road's frames: a unit of more than six bytes gets the ADTS header with its frame
// length; units up to 1,535 bytes (with the header past 1,536) are taken whole, 1,536 and more,
// and six bytes or less, give no frame.
TEST_F(FrameAudioTest, AacUnitsGetTheirAdtsHeader) {
  g_cp.audSampleRate = 44100;
  g_cp.audNumChannels = 2;
  AACAdts_InitFrameHeader();
  for (UINT32 size : {6u, 7u, 1529u, 1535u, 1536u}) {
    SCOPED_TRACE(size);
    ResetRxBuffers();
    std::vector<UINT8> unit(size);
    for (UINT32 i = 0; i < size; ++i) unit[i] = static_cast<UINT8>(i * 7 + 1);
    StoreUnit(unit);
    std::vector<UINT8> frame(1536 + 7 + 16, 0xA5);
    const UINT32 len = AAC_GetWholeFrame(frame.data());
    for (size_t i = 1536 + 7; i < frame.size(); ++i) ASSERT_EQ(frame[i], 0xA5) << i;
    if (size <= 6 || size >= 1536) {
      EXPECT_EQ(len, 0u);
      continue;
    }
    ASSERT_EQ(len, size + 7);
    // Sync, MPEG-4 LC, 44.1 kHz (index 4), two channels, the frame length, full buffer.
    EXPECT_EQ(frame[0], 0xFF);
    EXPECT_EQ(frame[1], 0xF1);
    EXPECT_EQ(frame[2], 0x50);
    const UINT32 f = (frame[3] & 3u) << 11 | frame[4] << 3 | frame[5] >> 5;
    EXPECT_EQ(f, size + 7);
    EXPECT_EQ(frame[3] >> 6, 2);
    EXPECT_EQ(std::vector<UINT8>(frame.begin() + 7, frame.begin() + 7 + size), unit);
  }
}

// The Ogg pull gives the words the stream holds: an odd last byte of what is buffered waits for
// the next read, and only the stream's very last byte is given with a zero behind it.
TEST_F(FrameAudioTest, OggPullGivesOnlyWhatTheStreamHolds) {
  StoreUnit({0x4F, 0x67, 0x67});
  UINT16 w[4] = {};
  MovSts.availAFrameInFile = 1;
  EXPECT_EQ(DECODER__oggRead(w, 4), 1u);
  EXPECT_EQ(w[0], 0x4F67);
  StoreUnit({0x53, 0x00});
  EXPECT_EQ(DECODER__oggRead(w, 4), 1u);
  EXPECT_EQ(w[0], 0x6753);
  StoreUnit({0x02, 0x03});
  MovSts.availAFrameInFile = 0;
  EXPECT_EQ(DECODER__oggRead(w, 4), 2u);
  EXPECT_EQ(w[0], 0x0002);
  EXPECT_EQ(w[1], 0x0300);
  EXPECT_EQ(DECODER__oggRead(w, 4), 0u);
}

}  // namespace

#include <algorithm>
#include <cstdlib>

#include "tests/support/guarded_bytes.h"
#include "tests/support/mutate.h"
#include "tests/support/ogg_pages.h"
#include "tests/support/temp_dir.h"

namespace {

using Units = std::vector<std::vector<UINT8>>;

std::vector<UINT8> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A file cut into units of `size` bytes, as a container hands over a stream without frames.
Units Chunks(const std::vector<UINT8>& f, size_t size) {
  Units u;
  for (size_t at = 0; at < f.size(); at += size) {
    u.emplace_back(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(std::min(f.size(), at + size)));
  }
  return u;
}

// ADTS frames without their 7-byte headers: the raw access units an MP4 holds.
Units RawAacUnits(const std::vector<UINT8>& f) {
  Units u;
  for (size_t at = 0; at + 7 <= f.size();) {
    const size_t len = (f[at + 3] & 3u) << 11 | f[at + 4] << 3 | f[at + 5] >> 5;
    if (f[at] != 0xFF || len <= 7 || at + len > f.size()) break;
    u.emplace_back(f.begin() + static_cast<long>(at + 7), f.begin() + static_cast<long>(at + len));
    at += len;
  }
  return u;
}

// MPEG audio frames by their headers (Layer III, no padding games beyond the padding bit).
Units Mp3Frames(const std::vector<UINT8>& f) {
  static const UINT32 kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const UINT32 kRates[4] = {44100, 48000, 32000, 0};
  Units u;
  for (size_t at = 0; at + 4 <= f.size();) {
    const UINT32 kbps = kKbps[f[at + 2] >> 4], rate = kRates[(f[at + 2] >> 2) & 3];
    if (f[at] != 0xFF || (f[at + 1] & 0xE0) != 0xE0 || kbps == 0 || rate == 0) break;
    const size_t len = 144000 * kbps / rate + ((f[at + 2] >> 1) & 1);
    u.emplace_back(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(std::min(f.size(), at + len)));
    at += len;
  }
  return u;
}

// The WMA stream's block alignment, bytes per second and encoder options from the ASF stream
// properties (its WAVEFORMATEX, found by format tag 0x0161, two channels and the rate).
bool AsfWma(const std::vector<UINT8>& f, UINT32 rate, UINT32* align, UINT32* bps, UINT32* opt) {
  const UINT8 want[8] = {0x61, 0x01, 2, 0, static_cast<UINT8>(rate), static_cast<UINT8>(rate >> 8),
                         static_cast<UINT8>(rate >> 16), 0};
  for (size_t i = 0; i + 28 <= f.size(); ++i) {
    if (std::memcmp(f.data() + i, want, sizeof want) != 0) continue;
    *bps = f[i + 8] | f[i + 9] << 8 | f[i + 10] << 16 | UINT32{f[i + 11]} << 24;
    *align = f[i + 12] | f[i + 13] << 8;
    *opt = f[i + 22] | f[i + 23] << 8;
    return true;
  }
  return false;
}

struct FuzzCase {
  const char* name;
  UINT8 codec;
};

class FrameAudioFuzz : public FrameAudioTest, public ::testing::WithParamInterface<FuzzCase> {
 protected:
  // The units of two seconds of a 440 Hz tone in the case's coding (the Ogg stream's pages).
  Units Seed(UINT8 codec) {
    // A little noise keeps the encoders near their rates: a pure tone makes an Ogg stream of
    // a handful of pages.
    const std::string ff = "ffmpeg -nostdin -v error -y -f lavfi -i 'aevalsrc=0.3*sin(2*PI*440*t)+0.05*(random(0)*2-1):"
                           "s=44100:d=2' -ac 2 ";
    auto make = [&](const std::string& args, const char* name) {
      const std::string path = tmp_ / name;
      EXPECT_EQ(std::system((ff + args + " '" + path + "'").c_str()), 0) << args;
      return Bytes(testsupport::ReadFile(path));
    };
    switch (codec) {
      case AAC_CODEC:
      case ARM_AAC_CODEC: return RawAacUnits(make("-c:a aac -b:a 128k -f adts", "a.aac"));
      case ARM_MP3_CODEC: return Mp3Frames(make("-c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0", "a.mp3"));
      case ARM_AC3_CODEC: return Chunks(make("-c:a ac3 -ar 48000 -f ac3", "a.ac3"), 1792);
      case ARM_OGG_CODEC: return testsupport::OggPages(make("-c:a libvorbis -page_duration 50000 -f ogg", "a.ogg"));
      default: {
        const std::vector<UINT8> asf = make("-c:a wmav2 -f asf", "a.asf");
        UINT32 align = 0, bps = 0, opt = 0;
        EXPECT_TRUE(AsfWma(asf, 44100, &align, &bps, &opt));
        g_cp.wmaBlockAlign = align;
        g_cp.audBytesPerSec = bps;
        g_cp.wmaEncodeOpt = opt;
        const std::string data = tmp_ / "a.wma";
        EXPECT_EQ(std::system(("ffmpeg -nostdin -v error -y -i '" + tmp_ / "a.asf" + "' -map 0:a -c copy -f data '" +
                               data + "'").c_str()),
                  0);
        return Chunks(Bytes(testsupport::ReadFile(data)), align == 0 ? 1 : align);
      }
    }
  }

  // A fresh decoder of the case's codec over emptied buffers.
  void Start(UINT8 codec) {
    ResetRxBuffers();
    Mov.AFrameCtrl = {};
    Use(codec);
    switch (codec) {
      case ARM_AAC_CODEC: IG_FrameAudioDecodeforAACInit(); break;
      case ARM_MP3_CODEC: IG_FrameAudioDecodeforMP3Init(); break;
      case ARM_AC3_CODEC: IG_FrameAudioDecodeforAC3Init(); break;
      case ARM_OGG_CODEC: IG_FrameAudioDecodeforOGGInit(); break;
      case ARM_WMA_CODEC: IG_FrameAudioDecodeforWMAInit(); break;
      default: break;
    }
  }

  // One unit through the case's decode steps until its bytes are taken (a few steps at most:
  // a pulling decoder may ask for less than a unit).
  void Step(UINT8 codec, const std::vector<UINT8>& unit) {
    StoreUnit(unit);
    for (int steps = 0; steps < 8 && (readIndexA < writeIndexA || Mov.AFrameCtrl.residSamps > 0); ++steps) {
      switch (codec) {
        case AAC_CODEC: {
          UINT8* data = nullptr;
          UINT32 len = 0, at = 0;
          get_audioAU_fromARxBuff(&data, &len, &at);
          if (data != nullptr) IG_FrameAudioDecodeforDSP(data, len, 1, TRUE);
          break;
        }
        case ARM_AAC_CODEC: IG_FrameAudioDecodeforAAC(nullptr, 0, 1, FALSE); break;
        case ARM_MP3_CODEC: IG_FrameAudioDecodeforMP3(nullptr, 0, 1, FALSE); break;
        case ARM_AC3_CODEC: IG_FrameAudioDecodeforAC3(nullptr, 0, 1, FALSE, 0); break;
        case ARM_OGG_CODEC: IG_FrameAudioDecodeforOGG(nullptr, 0, 1, FALSE); break;
        default: IG_FrameAudioDecodeforWMA(nullptr, 0, 1, FALSE); break;
      }
    }
  }

  // The DSP takes a transfer buffer when the queue holds one: the queue never stays full.
  void Drain(UINT8 codec) {
    const BOOL frames = codec == AAC_CODEC;
    for (UINT16 b = 0; b < 2; ++b) {
      gFAI.bBuffEmpty[b] = TRUE;
      gFAI.BufferingIndex = b;
      gFAI.ReadingIndex = static_cast<UINT16>(1 - b);
      const UINT32 held = gFAI.nBufferedPacket;
      if (!FAI_FillTransferBuffer(b, frames) || !frames) continue;
      // Records one after the other, each inside the buffer, then a zero count or the end.
      const UINT8* p = U32_TO_PTR(UINT8*, gFAI.u32CommBufAddr[b]);
      UINT32 at = 0, records = 0;
      while (at + 2 <= gFAI.CommBufLen && records < held - gFAI.nBufferedPacket) {
        const UINT32 words = p[at] | p[at + 1] << 8;
        ASSERT_LE(at + 2 + 2 * words, gFAI.CommBufLen);
        at += 2 + 2 * words;
        ++records;
      }
    }
  }

  testsupport::TempDir tmp_;
};

// Damaged units of real streams into each road of the frame-audio path: every step returns
// without a fault, nothing is written past the decoder's output or the audio buffer, the queue
// holds whole stereo pairs (or whole records on the DSP road), and the decoder still decodes
// the clean stream afterwards. PHONE_FUZZ_ROUNDS=100000 runs the long session.
TEST_P(FrameAudioFuzz, DamagedUnitsGiveWholeSamplesOrNone) {
  const UINT8 codec = GetParam().codec;
  g_cp.audSampleRate = codec == ARM_AC3_CODEC ? 48000 : 44100;
  g_cp.audNumChannels = 2;
  audioESD.samplingFrequency = g_cp.audSampleRate;
  MovSts.availAFrameInFile = 1;
  AudioDecodingTaskEventGroup = nullptr;  // no DSP to wait for: a full queue drops at once
  const Units seed = Seed(codec);
  ASSERT_GE(seed.size(), 10u);
  // The engine's plan: the output behind a guard page, the ARM road's queue over the scratch.
  testsupport::GuardedBytes pcm(MovPtr.decodeOutputPCMSize = 0x4800);
  MovPtr.decodeOutputPCM = pcm.End() - 0x4800;
  const UINT32 plan = 0x15700 + 0x3D020;
  audio_.assign(plan + 0x100, 0xEE);
  MovPtr.audioBuff = audio_.data();
  MovPtr.audScratchBufSize = 0x3D020;
  const std::vector<UINT8> tail(audio_.begin() + plan, audio_.end());

  Start(codec);
  testsupport::Rng rng{testsupport::FuzzSeed(0xA0D10u + codec)};
  const int rounds = testsupport::FuzzRounds(10000, 1000);
  int giving = 0;  // rounds that queued something
  for (int i = 0; i < rounds; ++i) {
    // Each pass over the stream from its start with a fresh decoder, so that headers and sync
    // are looked for again.
    const size_t at = static_cast<size_t>(i) % seed.size();
    if (at == 0) Start(codec);
    // The Vorbis headers (the first two pages) stay whole in three passes of four: a damaged
    // codebook ends the stream for the whole pass.
    const bool keep = codec == ARM_OGG_CODEC && at < 2 && (i / seed.size()) % 4 != 0;
    std::vector<UINT8> unit = keep ? seed[at] : testsupport::Mutate(seed[at], rng);
    if (codec == ARM_OGG_CODEC) testsupport::SealOggPage(unit);
    const UINT32 written = gFAI.cb.u32WriteIndex;
    Step(codec, unit);
    if (gFAI.cb.u32WriteIndex != written) ++giving;
    // Transfer buffers take whole multiples of four bytes, so what is left holds whole pairs.
    if (codec != AAC_CODEC) {
      ASSERT_EQ(gFAI.cb.u32BufferedSize % 4, 0u) << "round " << i;
    }
    ASSERT_LE(gFAI.cb.u32BufferedSize, gFAI.cb.u32BufferSize);
    Drain(codec);
    if (HasFatalFailure()) return;
    if (readIndexA == writeIndexA && Mov.AFrameCtrl.residSamps == 0 && i % 50 == 49) {
      ResetRxBuffers();  // the ring starts over between units, as at a seek
    }
  }
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), audio_.begin() + plan));
  // Damaged units still decode: the decoders were reached, not refused at the door.
  EXPECT_GT(giving, rounds / 10);

  // The clean stream after the damaged ones decodes enough for the output to start.
  Start(codec);
  for (const auto& unit : seed) {
    Step(codec, unit);
    if (gFAI.bPcmStart) Drain(codec);
  }
  // The Vorbis decoder reads ahead of what it gives: its steps go on after the last unit.
  MovSts.availAFrameInFile = 0;
  for (int k = 0; k < 4000 && IG_FrameAudioDecoderHasMore(); ++k) IG_FrameAudioDecodeforOGG(nullptr, 0, 1, FALSE);
  EXPECT_TRUE(gFAI.bPcmStart);
}

INSTANTIATE_TEST_SUITE_P(Roads, FrameAudioFuzz,
                         ::testing::Values(FuzzCase{"dsp_aac", AAC_CODEC}, FuzzCase{"aac", ARM_AAC_CODEC},
                                           FuzzCase{"mp3", ARM_MP3_CODEC}, FuzzCase{"ac3", ARM_AC3_CODEC},
                                           FuzzCase{"wma", ARM_WMA_CODEC}, FuzzCase{"vorbis", ARM_OGG_CODEC}),
                         [](const ::testing::TestParamInfo<FuzzCase>& i) { return std::string(i.param.name); });

}  // namespace
