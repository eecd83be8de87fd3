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
