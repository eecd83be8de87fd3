// Files kept on the modem side, read through the remote-file requests and the cache of 192 KB
// blocks, against the modem side's own file service (platform/modem) serving a host folder
// through the real link: what the cache delivers must be the file, however it is read.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "DBGUTL/debug.h"
#include "VOZarod/src/movf.h"
#include "VOZarod/src/vei.h"
#include "MsgRouter/inc/msgrouter.h"
#include "MsgRouter/src/DataCache/ipc_file_manager.h"
#include "MsgRouter/src/FileMgr/ipc_file_pass.h"
#include "base/base/platform.h"
#include "base/base/task_entries.h"
#include "platform/port/sdram.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/mp4parser/mp4trackinfo.h"
#include "platform/modem/file_client.h"
#include "support/firmware_fixture.h"
#include "support/modem_link.h"

namespace {

using testsupport::ModemLink;
using testsupport::TheModemLink;

constexpr UINT32 kFileSize = 1500000;  // eight blocks and a part

class RemoteFileTest : public testsupport::FirmwareTest {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("remote-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::mt19937 random(126);
    file_.resize(kFileSize);
    for (auto& b : file_) b = static_cast<uint8_t>(random());
    std::ofstream(dir_ / "clip.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(file_.data()), static_cast<std::streamsize>(file_.size()));
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    FirmwareTest::TearDown();
  }

  // The link, the transfer tasks, and the modem side serving the folder: a task above the
  // others hands it what the phone sent and the phone what it answers.
  void StartInTask() override {
    TheModemLink().Start();
    static NU_SEMAPHORE ipc_tran;
    std::memset(&ipc_tran, 0, sizeof ipc_tran);
    NU_Create_Semaphore(&ipc_tran, const_cast<CHAR*>("IPCTran"), 1, NU_FIFO);
    IPCFilePass::IPCFileCtrl = &ipc_tran;
    QUEINFO* q = GetQueueInfoPtr(Q_SYNCQUEUE);
    queue_words_.assign(q->queue_size, 0);
    std::memset(&q->queue, 0, sizeof q->queue);
    NU_Create_Queue(&q->queue, q->qname, queue_words_.data(), q->queue_size, q->message_type,
                    q->message_size, q->suspend_type);
    for (UINT32 t : {T_IPCSYNC, T_IPCTRAN}) {
      SYSINFO* info = GetSysInfoPtr(t);
      std::memset(&info->evGrp, 0, sizeof info->evGrp);
      NU_Create_Event_Group(&info->evGrp, info->name);
    }
    Spawn("T_IPCSYN", 110, [] { IPCFileTransferSync(0, nullptr); });
    Spawn("T_IPCTRA", 100, [] { IPCFileTransfer(0, nullptr); });
    peer_ = std::make_unique<modem::FileClient>(
        [](const modem::Message& m) { ModemLink::Publish(m.main, m.sub, m.payload); },
        [](const std::string&) {});
    peer_->set_window(dm340::sdram_ptr(modem::FileClient::kWindowBase, modem::FileClient::kWindowSize));
    peer_->command("serve", {dir_.string()});
    seen_ = 0;
    stop_ = false;
    Spawn("PEER", 3, [this] {
      while (!stop_) {
        const auto& sent = TheModemLink().Sent();
        while (seen_ < sent.size()) peer_->on_message(sent[seen_++]);
        NU_Sleep(1);
      }
    });
    NU_Sleep(5);  // the transfer task's subscriptions are in
  }

  std::vector<uint8_t> Read(INT32 handle, UINT32 size) {
    std::vector<uint8_t> out(size);
    out.resize(static_cast<size_t>(std::max(0, ReadIPCFile(handle, out.data(), size))));
    return out;
  }
  std::vector<uint8_t> Slice(UINT32 at, UINT32 size) const {
    const UINT32 end = std::min<UINT32>(kFileSize, at + size);
    return {file_.begin() + at, file_.begin() + end};
  }

  std::filesystem::path dir_;
  std::vector<uint8_t> file_;
  std::unique_ptr<modem::FileClient> peer_;
  std::vector<UNSIGNED> queue_words_;
  size_t seen_ = 0;
  volatile bool stop_ = false;
};

TEST_F(RemoteFileTest, SequentialReadsWithTheirSeeksDeliverTheWholeFile) {
  Run([this] {
    const INT32 h = OpenFile(u"clip.bin", kFileSize, SEQUENCE_READ);
    ASSERT_GE(h, 0);
    std::vector<uint8_t> got;
    const UINT32 sizes[] = {4096, 7000, 65536, 1, 200000, 333};
    for (UINT32 i = 0; got.size() < kFileSize; ++i) {
      const std::vector<uint8_t> part = Read(h, sizes[i % 6]);
      ASSERT_FALSE(part.empty()) << "at " << got.size();
      got.insert(got.end(), part.begin(), part.end());
      SeekFile(h, static_cast<INT32>(got.size()), 0);
    }
    EXPECT_TRUE(got == file_);
    EXPECT_TRUE(Read(h, 10).empty());  // at the end
    EXPECT_EQ(CloseFile(h), 0);
    stop_ = true;
  });
}

TEST_F(RemoteFileTest, RandomAndRelativeSeeksThenReadsDeliverTheBytesThere) {
  Run([this] {
    const INT32 h = OpenFile(u"clip.bin", kFileSize, RANDOM_READ);
    ASSERT_GE(h, 0);
    std::mt19937 random(5);
    for (int i = 0; i < 40; ++i) {
      const UINT32 at = random() % kFileSize, size = 1 + random() % 250000;
      SeekFile(h, static_cast<INT32>(at), 0);
      EXPECT_TRUE(Read(h, size) == Slice(at, size)) << at << " " << size;
    }
    // From the current position, and from the end.
    SeekFile(h, 1000, 0);
    SeekFile(h, 300000, 1);
    EXPECT_TRUE(Read(h, 5000) == Slice(301000, 5000));
    SeekFile(h, -4096, 1);
    EXPECT_TRUE(Read(h, 5000) == Slice(296904, 5000));
    SeekFile(h, -100, 2);
    EXPECT_TRUE(Read(h, 500) == Slice(kFileSize - 100, 100));
    EXPECT_EQ(CloseFile(h), 0);
    stop_ = true;
  });
}

TEST_F(RemoteFileTest, AFullReadMovesOnByItselfAcrossEveryBlock) {
  Run([this] {
    const INT32 h = OpenFile(u"clip.bin", kFileSize, FULL_READ);
    ASSERT_GE(h, 0);
    std::vector<uint8_t> got = Read(h, 300 * 1024);
    const std::vector<uint8_t> rest = Read(h, kFileSize);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_TRUE(got == file_);
    EXPECT_EQ(CloseFile(h), 0);
    stop_ = true;
  });
}

// The file server writes its lists and pieces into the same window: blocks it overwrote are
// read again before they are handed out.
TEST_F(RemoteFileTest, TheFileServersUseOfTheWindowDoesNotLeakIntoReads) {
  Run([this] {
    const INT32 h = OpenFile(u"clip.bin", kFileSize, RANDOM_READ);
    ASSERT_GE(h, 0);
    SeekFile(h, 100000, 0);
    EXPECT_TRUE(Read(h, 50000) == Slice(100000, 50000));
    IPCFileWindow::Take();
    IPCFileWindow::NoteServerUse();
    std::memset(U32_TO_PTR(void*, IPC_FILE_BASE), 0xEE, IPC_FILE_SIZE);
    IPCFileWindow::Give();
    EXPECT_TRUE(Read(h, 150000) == Slice(100000, 150000));
    EXPECT_EQ(CloseFile(h), 0);
    stop_ = true;
  });
}

TEST_F(RemoteFileTest, AFileTheModemSideDoesNotHaveIsRefusedAndAWriteIsNotSent) {
  Run([this] {
    EXPECT_LT(OpenFile(u"none.bin", 10, SEQUENCE_READ), 0);
    const size_t before = TheModemLink().Sent().size();
    EXPECT_EQ(IPCFilePass::fileWrite(1, "x", 1), -1);
    EXPECT_EQ(TheModemLink().Sent().size(), before);
    stop_ = true;
  });
}

// An MP4 clip made by ffmpeg, kept on the modem side: its movie box through the header path,
// then the sound and the picture read as the engine reads them (a seek of the track to each
// sample, then the read), interleaved, each track in caches of its own.
TEST_F(RemoteFileTest, TheTracksOfAnMp4ClipReadTheirOwnPartsOfTheFile) {
  const std::string clip = (dir_ / "clip.mp4").string();
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
                         "sine=frequency=440:sample_rate=44100 -t 4 -c:v mpeg4 -q:v 1 -c:a aac -b:a 128k " +
                         clip).c_str()),
            0);
  std::ifstream in(clip, std::ios::binary);
  const std::vector<uint8_t> mp4((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(mp4.size(), 3 * IPCFileManager::kBlock);
  // Where the movie box is: the engine's part, done here from the top-level boxes.
  UINT32 moov_at = 0, moov_size = 0;
  for (UINT32 at = 0; at + 8 <= mp4.size();) {
    const UINT32 size = static_cast<UINT32>(mp4[at]) << 24 | mp4[at + 1] << 16 | mp4[at + 2] << 8 | mp4[at + 3];
    if (std::memcmp(&mp4[at + 4], "moov", 4) == 0) moov_at = at, moov_size = size;
    if (size < 8) break;
    at += size;
  }
  ASSERT_GT(moov_size, 0u);
  Run([&] {
    IPCFileManager* cache = IPCFileManager::Instance();
    const UINT32 size = static_cast<UINT32>(mp4.size());
    const INT32 h = OpenFile(u"clip.mp4", size, RANDOM_READ);
    ASSERT_GE(h, 0);
    std::vector<uint8_t> header(moov_size);
    cache->readMP4Header(h, header.data(), moov_at, moov_size);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), mp4.begin() + moov_at));
    std::vector<uint8_t> odd(10);
    cache->readRamfileHeader(h, odd.data(), 7, 10);
    EXPECT_TRUE(std::equal(odd.begin(), odd.end(), mp4.begin() + 7));
    ASSERT_EQ(mp4parser_main(header.data(), moov_size), 0);  // the play manager's parse
    MP4TrackInfo parsed;
    parsed.init();
    ASSERT_EQ(parsed.getTrackCount(), 2u);
    const UINT32 trackKinds[2] = {parsed.getMediaType(0), parsed.getMediaType(1)};
    EXPECT_EQ(trackKinds[0] ^ trackKinds[1], 0x76696465u ^ 0x736F756Eu);  // the picture and the sound
    EXPECT_EQ(cache->readDoneMP4Header(h, trackKinds, 2), 1);
    auto track = [&](UINT32 at, UINT32 n, UINT8 type) {
      std::vector<uint8_t> got(n);
      cache->seekFile(h, at, 0, type);
      got.resize(static_cast<size_t>(std::max(0, cache->readFile(h, got.data(), n, type))));
      const UINT32 end = std::min<UINT32>(size, at + n);
      return got.size() == end - at && std::equal(got.begin(), got.end(), mp4.begin() + at);
    };
    std::mt19937 random(127);
    UINT32 sound = 0, picture = 0;
    while (picture < size) {
      const UINT32 frame = 2000 + random() % 30000;
      EXPECT_TRUE(track(picture, frame, IPCFileManager::kVideo)) << "picture at " << picture;
      picture += frame;
      for (int i = 0; i < 3 && sound < size; ++i) {
        const UINT32 sample = 300 + random() % 700;
        EXPECT_TRUE(track(sound, sample, IPCFileManager::kAudio)) << "sound at " << sound;
        sound += sample + random() % 3000;
      }
    }
    // A jump back and a jump ahead of the picture, the sound where it was.
    EXPECT_TRUE(track(100000, 5000, IPCFileManager::kVideo));
    EXPECT_TRUE(track(size - 3000, 3000, IPCFileManager::kVideo));
    EXPECT_TRUE(track(sound % size, 500, IPCFileManager::kAudio));
    EXPECT_EQ(CloseFile(h), 0);
    stop_ = true;
  });
}

// A modem side that answers too late: the request gives up after 10,000 ticks and reports the
// modem side's fault, which stops the phone.
TEST_F(RemoteFileTest, AnAnswerLaterThanTenThousandTicksIsAModemSideFault) {
  Run([this] {
    peer_->hold_answers(true);
    const UNSIGNED start = NU_Retrieve_Clock();
    INT32 result = 0;
    EXPECT_TRUE(testsupport::Panics([&] { result = IPCFilePass::fileOpen(u"clip.bin"); }));
    EXPECT_GE(NU_Retrieve_Clock() - start, IPC_FILE_ANSWER_TICKS);
    EXPECT_TRUE(HistoryHas("FATAL ERROR :: CP FAULT"));
    stop_ = true;
  });
}

// The movie file layer over a modem-side file: header reads at the layer's own position, a
// header seek past the size given at open refused, fast-move reads by direct request, stream
// reads through the caches.
TEST_F(RemoteFileTest, TheMovieFileLayerReadsAModemSideFile) {
  Run([this] {
    MOVF_init();
    const INT32 fid = MOVF_open(reinterpret_cast<const UNICHAR*>(u"clip.bin"), 0, FALSE, kFileSize, GENERAL, MOVF_VIDEO);
    ASSERT_GE(fid, 0);
    std::vector<uint8_t> buf(5000);
    auto read = [&](INT32 at, UINT32 n, BOOL fast, UINT32 stream) {
      buf.assign(n, 0);
      if (MOVF_seek(fid, at, 0, fast, stream) != 0) return false;
      return MOVF_read(fid, buf.data(), n, fast, stream) == static_cast<INT32>(n) && buf == Slice(at, n) &&
             MOVF_getCurPosition() == at + n;
    };
    MOVF_setHeaderMode();
    EXPECT_TRUE(read(0, 8, FALSE, MOVF_AUDIO));
    EXPECT_TRUE(read(123457, 4000, FALSE, MOVF_AUDIO));
    EXPECT_EQ(MOVF_seek(fid, 10, 1, FALSE, MOVF_AUDIO), 0) << "from the layer's position";
    EXPECT_EQ(MOVF_getCurPosition(), 127467u);
    EXPECT_EQ(MOVF_seek(fid, static_cast<INT32>(kFileSize) + 1, 0, FALSE, MOVF_AUDIO), -1);
    EXPECT_EQ(MOVF_getFileSize(fid, kFileSize), static_cast<INT32>(kFileSize));
    MOVF_resetHeaderMode();
    EXPECT_TRUE(read(700001, 5000, TRUE, MOVF_VIDEO));
    EXPECT_TRUE(read(300000, 4096, FALSE, MOVF_VIDEO));
    EXPECT_EQ(MOVF_seek(fid, static_cast<INT32>(kFileSize) + 1, 0, TRUE, MOVF_VIDEO), -1);
    EXPECT_EQ(MOVF_close(fid), 0);
    stop_ = true;
  });
}

// The video engine interface's file information of modem-side files: an MP4 is described, an
// AVI is refused (3) and, like the MP4, leaves no file of the modem side open.
TEST_F(RemoteFileTest, TheEngineDescribesAModemSideMp4AndRefusesAnAvi) {
  const std::string clip = "-f lavfi -i testsrc=size=64x48:rate=10 -t 1 -c:v mpeg4 ";
  for (const char* name : {"clip.mp4", "clip.avi"}) {
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y " + clip + "'" + (dir_ / name).string() + "'").c_str()), 0);
  }
  const auto size = [this](const char* name) { return static_cast<UINT32>(std::filesystem::file_size(dir_ / name)); };
  Run([&] {
    auto nothing_open = [] {
      for (INT32 handle = -1; handle < 64; ++handle) {
        if (IPCFileManager::Instance()->cacheMap.findKeyIndex(handle) >= 0) return false;
      }
      return true;
    };
    VEI_File_INFO info{};
    EXPECT_EQ(VEI_GetFileInfo(reinterpret_cast<const UNICHAR*>(u"clip.mp4"), size("clip.mp4"), FALSE, GENERAL, &info),
              VEI_ERR_OK);
    EXPECT_EQ(info.FileFormat, VEI_MP4_FILE);
    EXPECT_EQ(info.Width, 64u);
    EXPECT_TRUE(nothing_open());
    EXPECT_EQ(VEI_GetFileInfo(reinterpret_cast<const UNICHAR*>(u"clip.avi"), size("clip.avi"), FALSE, GENERAL, &info),
              VEI_ERR_FILE_READERR);
    EXPECT_TRUE(nothing_open());
    stop_ = true;
  });
}

}  // namespace
