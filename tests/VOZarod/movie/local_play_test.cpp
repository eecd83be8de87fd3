// The movie file layer and the local play task on cards made by mkfs.fat and filled by mtools:
// container detection from the first bytes (and on mutated heads), the stream slots, the free
// space of a card larger than 32 bits count, a play of a file that cannot be opened or is no
// movie, first frames of such a file, and twenty plays of a 3GP with a timed-text track that
// is paused and resumed.

#include <random>

#include "QNV5/API/qnv5.h"
#include "base/superpage.h"
#include "movie_board.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/history.h"

namespace {

using namespace movie_test;

std::string Le32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

// An ASF header object claiming `objects` header objects.
std::string AsfHead(uint32_t objects) {
  const std::string guid("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
  return guid + Le32(30) + Le32(0) + Le32(objects) + std::string("\x01\x02", 2) + std::string(64, '\0');
}

std::string Box(const char* type) { return std::string("\0\0\0\x10", 4) + type + std::string(8, '\0'); }

struct Head {
  const char* name;
  std::string bytes;
  FILE_FORMAT format;
};
const std::vector<Head>& Heads() {
  static const std::vector<Head> heads = {
      {"ftyp.bin", Box("ftyp"), MP4_FILE},
      {"moov.bin", Box("moov"), MP4_FILE},
      {"mdat.bin", Box("mdat"), MP4_FILE},
      {"free.bin", Box("free"), UNRECOGNIZED_FILE},
      {"skip.bin", Box("skip"), UNRECOGNIZED_FILE},
      {"asf.bin", AsfHead(256), ASF_FILE},
      {"asf257.bin", AsfHead(257), UNRECOGNIZED_FILE},
      {"short.bin", std::string("\0\0\0\x08" "fty", 7), UNRECOGNIZED_FILE},
      {"wave.wav", "RIFF" + Le32(100) + "WAVEfmt " + std::string(88, '\0'), UNRECOGNIZED_FILE},
      {"riff.avi", "RIFF" + Le32(100) + "AVI LIST" + std::string(88, '\0'), AVI_FILE},
  };
  return heads;
}

class MovieFileTest : public MovieBoard {
 protected:
  std::vector<std::string> CopyHeads() {
    std::vector<std::string> script;
    for (const Head& h : Heads()) script.push_back("mcopy '" + HostFile(h.name, h.bytes) + "' ::" + h.name);
    return script;
  }
};

TEST_F(MovieFileTest, ContainersAreToldApartByTheirFirstBytes) {
  Card(4096, "-F 12", CopyHeads());
  RunEngine([] {
    for (const Head& h : Heads()) {
      SCOPED_TRACE(h.name);
      MOVF_init();
      const std::u16string path = u"/b/" + qnv5test::w(h.name);
      const INT32 fid = MOVF_open(reinterpret_cast<const UNICHAR*>(path.c_str()), 0, TRUE, 0, GENERAL, MOVF_VIDEO);
      ASSERT_GE(fid, 0);
      EXPECT_EQ(get_container_info(fid), h.format);
      EXPECT_EQ(MOVF_getCurPosition(), 0u) << "the checks seek back to the start";
      EXPECT_EQ(MOVF_close(fid), 0);
    }
  });
}

TEST(MovieFileHeads, MutatedHeadsAreJudgedWithinTheirBytes) {
  testsupport::GuardedBytes guard(64);
  std::mt19937 rng(51);
  for (int i = 0; i < 100000; ++i) {
    std::string head = Heads()[static_cast<size_t>(i) % Heads().size()].bytes;
    head.resize(rng() % 40);
    for (int n = static_cast<int>(rng() % 4); n > 0 && !head.empty(); --n) {
      head[rng() % head.size()] = static_cast<char>(rng());
    }
    const UINT8* p = guard.Place(head.data(), head.size());
    const FILE_FORMAT f = ContainerOfHead(p, static_cast<UINT32>(head.size()));
    ASSERT_TRUE(f == MP4_FILE || f == ASF_FILE || f == AVI_FILE || f == UNRECOGNIZED_FILE);
  }
}

TEST_F(MovieFileTest, AStreamSlotOpensOnceAndAClosedHandleClosesQuietly) {
  Card(4096, "-F 12", CopyHeads());
  RunEngine([] {
    MOVF_init();
    const UNICHAR* path = reinterpret_cast<const UNICHAR*>(u"/b/ftyp.bin");
    const INT32 video = MOVF_open(path, 0, TRUE, 0, GENERAL, MOVF_VIDEO);
    ASSERT_GE(video, 0);
    EXPECT_EQ(MOVF_open(path, 0, TRUE, 0, GENERAL, MOVF_VIDEO), -1) << "opened twice";
    const INT32 audio = MOVF_open(path, 0, TRUE, 0, GENERAL, MOVF_AUDIO);
    ASSERT_GE(audio, 0) << "another slot has its own handle";
    EXPECT_EQ(MOVF_open(path, 0, TRUE, 0, GENERAL, 7), -1) << "no such slot";
    EXPECT_EQ(MOVF_getFileSize(audio, 0), 16);
    EXPECT_EQ(MOVF_close(-1), 0);
    EXPECT_EQ(MOVF_close(audio), 0);
    EXPECT_EQ(MOVF_close(video), -1) << "the slot's handle was dropped by the second open";
  });
}

TEST_F(MovieFileTest, FreeSpaceOfALargeCardSaturates) {
  // A sparse 6 GiB card: more free bytes than 32 bits count.
  Card(12582912, "-F 32 -s 8");
  RunEngine([] {
    t_statfs st{};
    ASSERT_EQ(qnv5_statfs(u"/b/", &st), 0);
    const uint64_t product = uint64_t{st.f_bfree} * st.f_bsize;
    ASSERT_GT(product, 0xFFFFFFFFull);
    EXPECT_EQ(GetFreeMemSize_MMC(), std::min<uint64_t>(product, 0xFFFFFFFFu));
    EXPECT_EQ(GetFreeMemSize(), 0u) << "/a/ is not mounted here";
  });
}

class LocalPlayTest : public MovieBoard {};

TEST_F(LocalPlayTest, AFileThatCannotBeOpenedEndsThePlayWithoutAPlayManager) {
  Card(4096, "-F 12");
  RunEngine([this] {
    const UNSIGNED t0 = NU_Retrieve_Clock();
    Play(u"/b/none.mp4");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, 2000));
    EXPECT_LT(NU_Retrieve_Clock() - t0, 100u) << "the release found the task ended, without waiting for it";
    // The task's own report, then the error end's.
    EXPECT_EQ(recorder.Acks(), (std::vector<std::string>{"error 5", "error 5", "done"}));
    EXPECT_EQ(MovSts.localplayTask, MOVIE_TASK_END);
    EXPECT_FALSE(Logged("file format"));
    EXPECT_EQ(LOCK_MetaSemaphore, 0) << "the DSP is free again";
  });
}

TEST_F(LocalPlayTest, APlayGivesUpOnADspHeldElsewhere) {
  Card(4096, "-F 12", {"mcopy '" + HostFile("ftyp.bin", Heads()[0].bytes) + "' ::ftyp.bin"});
  RunEngine([this] {
    ASSERT_EQ(dsplock_obtain(NU_SUSPEND, "music", 1), NU_SUCCESS);  // as the music engine holds it
    const UNSIGNED t0 = NU_Retrieve_Clock();
    Play(u"/b/ftyp.bin");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, 8000));
    const UNSIGNED took = NU_Retrieve_Clock() - t0;
    EXPECT_GE(took, kLocalPlayDspWait);
    EXPECT_LT(took, kLocalPlayDspWait + 200);
    EXPECT_EQ(recorder.Acks(), (std::vector<std::string>{"error 5", "error 5", "done"}));
    EXPECT_EQ(LOCK_MetaSemaphore, 1) << "the release gave back nothing it did not take";
    dsplock_release("music", 2);
  });
}

TEST_F(LocalPlayTest, ARiffFileThatIsNotAviIsAnUnknownFormat) {
  Card(4096, "-F 12", {"mcopy '" + HostFile("wave.wav", Heads()[8].bytes) + "' ::wave.wav"});
  RunEngine([this] {
    Play(u"/b/wave.wav");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, 2000));
    EXPECT_EQ(recorder.Acks().front(), "error 4");
    EXPECT_TRUE(Logged("<<LOC_LOCALPLAY_ERR>> Unknown File Format!!"));
    // A second play is taken at once.
    recorder.log.clear();
    Play(u"/b/wave.wav");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, 2000));
    EXPECT_EQ(recorder.Acks().front(), "error 4");
  });
}

TEST_F(LocalPlayTest, TheFirstFrameOfAnUnknownFileIsRefusedAndAcknowledged) {
  Card(4096, "-F 12", {"mcopy '" + HostFile("wave.wav", Heads()[8].bytes) + "' ::wave.wav"});
  RunEngine([this] {
    UINT8 picture[44 * 44 * 2];
    ASSERT_EQ(VEI_getFirstFrame(reinterpret_cast<const UNICHAR*>(u"/b/wave.wav"), 0, TRUE, GENERAL, 0, 0, picture),
              VEI_ERR_OK);
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().size() >= 2; }, 1000));
    EXPECT_EQ(recorder.Acks(), (std::vector<std::string>{"error 4", "first"}));
    EXPECT_EQ(Status(), MOV_STATUS_GET_FIRST_FRAMEC);
    EXPECT_EQ(Mov.par_info.dispWidth, 44);
  });
}

TEST_F(LocalPlayTest, TwentyPausedPlaysOfAClipWithTimedTextNeverBlock) {
  const std::string clip = Clip("t.3gp",
                                "-f lavfi -i testsrc=size=176x144:rate=10 -f srt -i '" +
                                    HostFile("t.srt", "1\n00:00:00,000 --> 00:00:00,500\nhello\n\n2\n00:00:00,500 --> "
                                                      "00:00:01,000\nthere\n\n") +
                                    "' -map 0 -map 1 -t 2 -c:v h263 -c:s mov_text");
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::t.3gp"});
  RunEngine([this] {
    for (int play = 0; play < 20; ++play) {
      SCOPED_TRACE(play);
      recorder.log.clear();
      Play(u"/b/t.3gp");
      ASSERT_TRUE(WaitFor([this] { return recorder.Acks() == std::vector<std::string>{"start"}; }, 1000));
      EXPECT_EQ(TheSuperPage.streamMode, STREAM_VIDEO | STREAM_TEXT);
      // Each pause and resume also goes to the text stream: more than its queue holds in a play.
      for (int i = 0; i < 10; ++i) {
        Command(7);
        ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "pause"; }, 1000));
        Command(8);
        ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "resume"; }, 1000));
      }
      ASSERT_EQ(VEI_playStop(0), VEI_ERR_OK);
      ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 3000));
      EXPECT_FALSE(MovQueueExists(Q_SYS2TXT)) << "the text queue goes with the play";
      EXPECT_FALSE(MovTaskExists(T_LOCALPLAY));
    }
  });
}

}  // namespace
