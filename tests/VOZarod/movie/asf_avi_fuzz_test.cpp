// Damaged ASF and AVI files must never crash, hang or read past their buffers. The header list
// and packet parsers take 100,000 mutations each in guarded bytes; whole damaged files go
// through the file layer (information, the RIFF walk, the index walks, frame delivery and
// positioning) and through the engine's interface: its information and its first picture,
// which must answer and give back the DSP, its lock and the power mode.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/API/qnv5.h"
#include "VOZarod/AsfParser/asfparser.h"
#include "VOZarod/Aviparser/aviparser.h"
#include "VOZarod/DspAlgs/ig_video.h"
#include "VOZarod/src/avi_playmgr.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/movie_info.h"
#include "base/base/memory_pool.h"
#include "movie_board.h"
#include "platform/dm340/resizer.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/mutate.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace movie_test;

std::vector<uint8_t> Bytes(const std::string& path) {
  const std::string s = testsupport::ReadFile(path);
  return {s.begin(), s.end()};
}

UINT32 Le32(const uint8_t* p) {
  return static_cast<UINT32>(p[0]) | static_cast<UINT32>(p[1]) << 8 | static_cast<UINT32>(p[2]) << 16 |
         static_cast<UINT32>(p[3]) << 24;
}

class ContainerFuzzTest : public ThumbnailBoard {
 protected:

  std::string AviClip() {
    return Clip("seed.avi", "-f lavfi -i testsrc=size=32x32:rate=10 -f lavfi -i sine=sample_rate=8000 -t 1 "
                            "-c:v libxvid -vtag XVID -c:a libmp3lame");
  }
  std::string AsfClip() {
    return Clip("seed.wmv", "-f lavfi -i testsrc=size=32x32:rate=10 -f lavfi -i sine=sample_rate=8000 -t 1 "
                            "-c:v wmv2 -c:a wmav2 -packetsize 512");
  }

  // Everything the engine does with a file it has not played yet, on a damaged copy.
  static void ThroughTheEngine(const std::u16string& path, bool avi) {
    MOVF_init();
    Mov.bLocalFile = TRUE;
    Mov.fsize = 0;
    Mov.vfid = MOVF_open(reinterpret_cast<const UNICHAR*>(path.c_str()), 0, TRUE, 0, GENERAL, MOVF_VIDEO);
    ASSERT_GE(Mov.vfid, 0);
    MOV_File_INFO_t info{};
    if (avi) {
      Avi_get_fileinfo(Mov.vfid, &info);
      if (AVI_Parsing(Mov.vfid, AVI_PARSE_PLAY) == 0) {
        UINT8 type = 0;
        set_audioESD_forAVI(&audioType, &audioESD);
        set_visualESD_forAVI(&type, &visualESD, movi_chunk_size, audioESD.avgBitrate);
        get_AVIPlaytime(3);
        tAUHeader au{};
        get_AVIFirstIFrame(MEDIA_VIDEO, &au);
        while (AVI_VIDEO_Get_AUInfo(&au) == 0) {
        }
        while (AVI_AUDIO_Get_AUInfo(&au) == 0) {
        }
        AVI_Get_Previous_AUInfo();
        if (Mov.AVI.idx1DataVMPtr != nullptr) {
          VirtualFree(Mov.AVI.idx1DataVMPtr);
          Mov.AVI.idx1DataVMPtr = nullptr;
        }
      }
    } else {
      Asf_get_fileinfo(Mov.vfid, &info);
      ASFP_MemQuery(MAX_PARSER_PKT_SIZE);
      ASF_ParserInit(nullptr, nullptr, nullptr);
      ASF_VideoInfo v{};
      ASF_AudioInfo a{};
      UINT32 total = 0, interval = 0;
      const ASF_STATUS s = ASF_ParseHdrSection(&v, &a, &total, &interval);
      if ((s & ~ASF_NO_INDEX_SECTION) == 0 && gp->pktSize <= MAX_PARSER_PKT_SIZE) {
        std::vector<UINT8> packet(gp->pktSize + 160);
        gp->pktBuf = packet.data();
        MOVF_seek(Mov.vfid, static_cast<INT32>(gp->dataStartPos), 0, FALSE, MOVF_VIDEO);
        // A frame buffer that ends at a guard page.
        static testsupport::GuardedBytes frame(64 * 1024);
        UINT8* buf = frame.End() - 64 * 1024;
        for (int i = 0; i < 2000; ++i) {
          UINT32 size = 0, time = 0, key = 0;
          ASF_FRAME_TYPE type{};
          const ASF_STATUS r = ASF_GetFrame(buf, 64 * 1024, &size, &time, &key, &type, FALSE);
          if ((r & ~ASF_FRAME_TOO_BIG) != 0) break;
          ASSERT_LE(size, 64u * 1024);
        }
        UINT32 p = 0, t = 0;
        if (ASF_ParserFindTimePos(500, &p) == ASF_SUCCESS) ASF_ParserSetFilePos(p, &t, 1);
        ASF_ParserSetFilePos(0, &t, 2);
        gp->pktBuf = nullptr;
      }
    }
    MOVF_close(Mov.vfid);
  }

};

// The header list of a real clip, and a packet of a real clip, each damaged 100,000 times.
TEST_F(ContainerFuzzTest, HeaderListsAndPacketsStayInside) {
  const std::vector<uint8_t> avi = Bytes(AviClip());
  const std::vector<uint8_t> asf = Bytes(AsfClip());
  // The hdrl body: the first LIST after the RIFF head.
  ASSERT_EQ(std::string(avi.begin() + 12, avi.begin() + 16), "LIST");
  const std::vector<uint8_t> hdrl(avi.begin() + 24, avi.begin() + 24 + Le32(&avi[16]) - 4);
  // The first data packet: behind the header object and the 50-byte data object head.
  const UINT32 header = Le32(&asf[16]);
  const std::vector<uint8_t> packet(asf.begin() + header + 50, asf.begin() + header + 50 + 512);
  testsupport::GuardedBytes guarded(64 * 1024);
  testsupport::Rng rng{testsupport::FuzzSeed(0x5EEDF00D)};
  int parsed = 0, payloads = 0;
  for (int i = 0; i < 100000; ++i) {
    const std::vector<uint8_t> m = testsupport::Mutate(hdrl, rng);
    const UINT8* b = guarded.Place(m.data(), m.size());
    if (AVI_hdrl_parser(b, static_cast<UINT32>(m.size())) == 0) {
      ++parsed;
      UINT8 type = 0;
      set_audioESD_forAVI(&type, &audioESD);
      set_visualESD_forAVI(&type, &visualESD, 100000, audioESD.avgBitrate);
      get_AVIPlaytime(3);
    }
  }
  for (int i = 0; i < 100000; ++i) {
    const std::vector<uint8_t> m = testsupport::Mutate(packet, rng);
    const UINT8* b = guarded.Place(m.data(), m.size());
    PACKET pkt{};
    if (ASF_ParsePacket(b, static_cast<UINT32>(m.size()), &pkt) != 0) continue;
    ASSERT_LE(pkt.cPayload, MAX_PAYLOADS);
    for (UINT32 k = 0; k < pkt.cPayload; ++k) {
      const PAYLOAD& p = pkt.rgPayload[k];
      ASSERT_GE(p.pData, b);
      ASSERT_LE(p.pData + p.cbData, b + m.size());
      ++payloads;
    }
  }
  EXPECT_GT(parsed, 1000) << "the mutations reach past the first check";
  EXPECT_GT(payloads, 1000);
}

// Whole damaged files through the file layer.
TEST_F(ContainerFuzzTest, DamagedFilesThroughTheEngine) {
  const std::vector<uint8_t> avi = Bytes(AviClip());
  const std::vector<uint8_t> asf = Bytes(AsfClip());
  Card(16384, "-F 16 -s 2");
  const int rounds = testsupport::FuzzRounds(3000, 300);
  std::vector<UINT8> thumb(64 * 48 * 2);
  RunEngine([&] {
    testsupport::Rng rng{testsupport::FuzzSeed(0xA51A)};
    for (int i = 0; i < rounds; ++i) {
      const bool is_avi = i % 2 == 0;
      const std::vector<uint8_t> m = testsupport::Mutate(is_avi ? avi : asf, rng);
      const t_int32 fd = qnv5_open(u"/b/m.bin", O_WRONLY | O_CREAT | O_TRUNC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(qnv5_write(fd, m.data(), static_cast<t_uint32>(m.size())), static_cast<t_int32>(m.size()));
      qnv5_close(fd);
      ThroughTheEngine(u"/b/m.bin", is_avi);
      if (HasFatalFailure()) return;
      // Every third file (AVI and ASF in turn) also through the interface, which is slower.
      if (i % 3 != 0) continue;
      const auto* path = reinterpret_cast<const UNICHAR*>(u"/b/m.bin");
      MOV_File_INFO_t info{};
      VEI_GetFileInfo(path, 0, TRUE, GENERAL, &info);
      recorder.log.clear();
      if (VEI_getFirstFrame(path, 0, TRUE, GENERAL, 64, 48, thumb.data()) == VEI_ERR_OK) {
        ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 6000)) << "the first picture never answered";
        // A refusal is reported before the request is over.
        ASSERT_TRUE(WaitFor([] { return MovPlayerStatus(MOV_STATUS_GET_FIRST_FRAMEC); }, 1000))
            << "the first picture's request never ended";
      }
      ASSERT_TRUE(WaitFor([] { return DSPLockType == NOCODE && !gMovDspLocked; }, 1000)) << "the DSP is kept";
      ASSERT_EQ(LOCK_Semaphore, 0) << "the DSP command lock is kept";
      ASSERT_EQ(MovPowerMode, POWER_Idle) << "the power mode is kept";
    }
  }, (60 + rounds / 10) * sim::kSecond);  // each round's card writes take simulated time
}

}  // namespace
