// The file class on a card image made by mkfs.fat and mounted as /a/: a copy in 512 KB pieces
// through the window with one confirm to the modem side per piece, folder and file details
// (and the file server's details replies built from them), the format of a drive with each of
// its failure codes, and the records' own rules.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "DBGUTL/debug.h"
#include "base/ipc_categories.h"
#include "VOZarod/ImageService/Image_Interface.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/src/vei.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "MsgRouter/src/FileMgr/ipc_file_control.h"
#include "base/base/platform.h"
#include "base/semaphore.h"
#include "tests/support/standin_window.h"
#include "api_fixture.h"
#include "support/firmware_fixture.h"
#include "support/modem_link.h"
#include "support/music_engine_stop.h"

namespace {

using qnv5test::run;
using testsupport::TheModemLink;

class FileManagerTest : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override { TheModemLink().Start(); }

  // The body runs with the card mounted on /a/.
  void RunOnDrive(std::function<void()> body, const std::vector<std::string>& mtools = {}) {
    card_path_ = tmp_ / "card.img";
    qnv5test::make_image(card_path_, uint64_t{kSectors} * 512);
    run("mkfs.fat -F 16 -s 2 '" + card_path_ + "' >/dev/null");
    for (const std::string& line : mtools) {
      const size_t space = line.find(' ');
      run("MTOOLS_SKIP_CHECK=1 " + line.substr(0, space) + " -i '" + card_path_ + "'" + line.substr(space));
    }
    card_ = std::make_unique<qnv5test::ImageDevice>(card_path_, u"/dev/sd", kSectors);
    Run([&] {
      ASSERT_EQ(qnv5_init(), 0);
      ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
      ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
      InitMusicEngine();
      ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/a/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      body();
      qnv5_umount(u"/a/");
      EXPECT_EQ(qnv5_terminate(), 0);
    });
  }

  std::string HostFile(const std::string& name, const std::string& bytes) {
    return tmp_.WriteFile(name, bytes);
  }

  static constexpr uint32_t kSectors = 16384;  // 8 MB
  testsupport::TempDir tmp_;
  qnv5test::ImageDevice flash_{qnv5test::codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1};
  std::string card_path_;
  std::unique_ptr<qnv5test::ImageDevice> card_;
};

std::string ReadAll(const t_char* path) {
  const t_int32 fd = qnv5_open(path, O_RDONLY);
  if (fd < 0) return "(missing)";
  std::string out;
  char buf[4096];
  for (t_int32 n; (n = qnv5_read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  qnv5_close(fd);
  return out;
}

size_t Confirms() {
  size_t n = 0;
  for (const auto& m : TheModemLink().Sent()) {
    if (m.main == IPC_SEND_CMD_FILE && m.sub == IPC_SEND_SUB_CMD_CONFIRM) ++n;
  }
  return n;
}

TEST_F(FileManagerTest, ACopySendsOneConfirmPerPieceAndGivesIdenticalBytes) {
  const std::string big = qnv5test::Pattern(1572864, 7), small = qnv5test::Pattern(1000, 8);
  const std::string old = qnv5test::Pattern(4000, 9);
  RunOnDrive(
      [&] {
        struct Case {
          const char16_t* from;
          const char16_t* to;
          const std::string* bytes;
          size_t confirms;
        } const kCases[] = {{u"/a/big.bin", u"/a/big2.bin", &big, 3},
                            {u"/a/small.bin", u"/a/old.bin", &small, 1}};  // over a longer file
        for (const Case& c : kCases) {
          TheModemLink().Clear();
          FileManager fm;
          EXPECT_EQ(fm.copyFile(c.from, c.to), 0);
          EXPECT_EQ(Confirms(), c.confirms);
          EXPECT_TRUE(ReadAll(c.to) == *c.bytes);
        }
      },
      {"mcopy " + HostFile("big.bin", big) + " ::big.bin", "mcopy " + HostFile("small.bin", small) + " ::small.bin",
       "mcopy " + HostFile("old.bin", old) + " ::old.bin"});
}

TEST_F(FileManagerTest, FolderAndFileDetailsPerKind) {
  // A 3x2 PNG and a 5x4 JPEG made by ImageMagick, a 65-second clip and song made by ffmpeg; a
  // text file of no media kind.
  const std::string png = tmp_ / "p.png", jpg = tmp_ / "j.jpg", avi = tmp_ / "v.avi", mp3 = tmp_ / "s.mp3";
  run("convert -size 3x2 xc:red '" + png + "'");
  run("convert -size 5x4 xc:blue '" + jpg + "'");
  run("ffmpeg -nostdin -loglevel error -f lavfi -i color=size=32x16:rate=1 -t 65 -c:v mpeg4 -vtag XVID '" + avi + "'");
  run("ffmpeg -nostdin -loglevel error -f lavfi -i anullsrc=r=8000:cl=mono -t 65 -c:a libmp3lame -b:a 8k '" + mp3 + "'");
  RunOnDrive(
      [&] {
        FileManager fm;
        // Without the engines' readers a file's details are its size and date alone.
        FileManager_InstallDetailReaders({});
        const FileDetails bare = fm.fileDetails(DETAIL_MUSIC, u"/a/s.mp3");
        EXPECT_EQ(bare.getSize(), fm.getFileSize(u"/a/s.mp3"));
        EXPECT_NE(bare.getDate(), 0u);
        EXPECT_EQ(bare.getLength()[0], -1);
        FileManager_InstallDetailReaders({&FileDetailsOfImage, &FileDetailsOfVideo, &FileDetailsOfMusic});
        for (int i = 0; i < 2; ++i) {  // a second request reports the same
          const FolderDetails d = fm.folderDetails(u"/a/Pics");
          EXPECT_EQ(d.getSize(), 100u + 7u);
          EXPECT_EQ(d.getSubFolderCount(), 1);
          EXPECT_EQ(d.getSubFileCount(), 2);
          EXPECT_NE(d.getDate(), 0u);
        }
        struct Case {
          UINT8 kind;
          const char16_t* path;
          std::u16string type;
          INT16 w, h;
          INT32 quality;
          INT16 minutes = -1, seconds = -1;
          bool bitrate = false;
        } const kCases[] = {
            {DETAIL_IMAGE, u"/a/p.png", u"PNG", 3, 2, EQUALITY_UNKNOWN},
            {DETAIL_IMAGE, u"/a/j.jpg", u"JPG", 5, 4, EQUALITY_UNKNOWN},
            {DETAIL_IMAGE, u"/a/Pics/a.txt", u"", -1, -1, -1},
            {9, u"/a/Pics/a.txt", u"", -1, -1, -1},
            {DETAIL_VIDEO, u"/a/v.avi", u"avi", 32, 16, -1, 1, 5, true},
            {DETAIL_VIDEO, u"/a/Pics/a.txt", u"", -1, -1, -1},
            {DETAIL_MUSIC, u"/a/s.mp3", u"mp3 ", -1, -1, -1, 1, 5, true},
            {DETAIL_MUSIC, u"/a/Pics/a.txt", u"", -1, -1, -1},
        };
        for (const Case& c : kCases) {
          const FileDetails d = fm.fileDetails(c.kind, c.path);
          EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(d.getFileType())), c.type);
          EXPECT_EQ(d.getResolution()[0], c.w);
          EXPECT_EQ(d.getResolution()[1], c.h);
          EXPECT_EQ(d.getQuality(), c.quality);
          EXPECT_EQ(d.getSize(), fm.getFileSize(c.path));
          EXPECT_EQ(d.getLength()[0], c.minutes);
          EXPECT_EQ(d.getLength()[1], c.seconds);
          EXPECT_EQ(d.getBitrate() > 0, c.bitrate);
        }
        EXPECT_EQ(fm.createFolder(u"/a/Pics"), 0);
        EXPECT_EQ(fm.folderDetails(u"/a/Pics").getSubFileCount(), 2);
      },
      {"mmd ::Pics", "mmd ::Pics/Sub", "mcopy " + HostFile("a.txt", std::string(100, 'x')) + " ::Pics/a.txt",
       "mcopy " + HostFile("b.txt", "1234") + " ::Pics/b.txt",
       "mcopy " + HostFile("c.txt", "123") + " ::Pics/Sub/c.txt", "mcopy " + png + " ::p.png",
       "mcopy " + jpg + " ::j.jpg", "mcopy " + avi + " ::v.avi", "mcopy " + mp3 + " ::s.mp3"});
}

// A folder tree deeper than the file class follows is summed down to its limit and the rest
// skipped, instead of running the stack or the path buffers out.
TEST_F(FileManagerTest, FolderSizesStopAtTheDepthLimit) {
  std::vector<std::string> tree;
  std::string path = "::";
  for (UINT32 i = 0; i < FileManager::kMaxDepth + 3; ++i) {
    path += (i ? "/" : "") + std::string("d");
    tree.push_back("mmd " + path);
    tree.push_back("mcopy " + HostFile("f" + std::to_string(i), "x") + " " + path + "/f");
  }
  RunOnDrive(
      [&] {
        FileManager fm;
        EXPECT_EQ(fm.folderDetails(u"/a/d").getSize(), FileManager::kMaxDepth);
      },
      tree);
}

TEST_F(FileManagerTest, FormatAnswersForEachStepThatFails) {
  RunOnDrive([&] {
    FileManager fm;
    EXPECT_EQ(fm.formatFileSystem(u"/e/"), -4);
    EXPECT_EQ(fm.formatFileSystem(u"/b/"), -1);  // nothing mounted there
    EXPECT_EQ(fm.isFileExist(u"/a/old.txt"), 0);
    // /d/'s device /dev/mmc2 does not exist: unmounted, then the format itself fails.
    ASSERT_EQ(qnv5_umount(u"/a/"), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/d/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
    EXPECT_EQ(fm.formatFileSystem(u"/d/"), -2);
    // The card on /b/: formatted and mounted again, empty.
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
    EXPECT_EQ(fm.formatFileSystem(u"/b/"), 0);
    EXPECT_EQ(fm.isFileExist(u"/b/old.txt"), -1);
    EXPECT_EQ(qnv5_umount(u"/b/"), 0);
  }, {"mcopy " + HostFile("old.txt", "old") + " ::old.txt"});
}

TEST(FileRecords, ListingsAndDetailsKeepTheirRules) {
  FileInfo f;
  EXPECT_EQ(f.setFileName(u"/a/x.mp3ab").getLength(), 11);
  EXPECT_EQ(f.getAttributes(), UNRESTRICTED);
  FolderManager list;
  list.addFile(f);
  list.addFile(FileInfo().setFileName(u"/a/y"));
  list.addFolder(FolderInfo().setName(u"/a/F"));
  FolderManager copy = list;
  copy.removeFile(u"/a/x.mp3ab");
  copy.removeFile(u"/a/none");
  ASSERT_EQ(copy.getFiles().size(), 1u);
  EXPECT_EQ(copy.getFiles()[0].getFileName(), u"/a/y");
  EXPECT_EQ(list.getFiles().size(), 2u);
  EXPECT_EQ(list.getFileInfo(u"/a/x.mp3ab").getLength(), 11);
  EXPECT_EQ(list.getFileInfo(u"/a/q").getLength(), 0);
  FileDetails d;
  d.setFileType(u"mpeg4");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(d.getFileType())), u"mpeg");
  EXPECT_EQ(d.getBitrate(), -1);
}

std::vector<UINT8> DetailsRequest(UINT8 is_file, UINT8 kind, const std::u16string& path) {
  std::vector<UINT8> p = {is_file, kind};
  for (char16_t c : path) p.insert(p.end(), {static_cast<UINT8>(c & 0xFF), static_cast<UINT8>(c >> 8)});
  p.insert(p.end(), {0, 0});
  return p;
}

INT32 Le(const std::vector<uint8_t>& b, size_t at, size_t width) {
  UINT32 v = 0;
  for (size_t i = 0; i < width; ++i) v |= static_cast<UINT32>(b[at + i]) << (8 * i);
  return width == 2 ? static_cast<INT16>(v) : static_cast<INT32>(v);
}

// The modem side's details request answered with the 45-byte file form (type, picture size,
// length, quality, bit rate, -1 where the kind has none) or the 25-byte folder form; the values
// agree with ffprobe's and ImageMagick's reading of the same files. A missing file and a path
// outside the user's drives are refused. Only a picture's details end the running application
// first: the request goes to the front of the manager's queue with the exit bit up, and the
// manager's confirmation (or its time-out) comes before the reply.
TEST_F(FileManagerTest, TheDetailsReplyPerKindAgreesWithFfprobeAndImageMagick) {
  const std::string jpg = tmp_ / "p.jpg", mp3 = tmp_ / "s.mp3", mp4 = tmp_ / "v.mp4", txt = tmp_ / "d.txt";
  run("convert -size 40x30 xc:green '" + jpg + "'");
  run("ffmpeg -nostdin -loglevel error -f lavfi -i sine=frequency=440:sample_rate=22050 -t 75.5 -c:a libmp3lame "
      "-b:a 64k -metadata title=Tagged -metadata artist=Someone '" + mp3 + "'");
  run("ffmpeg -nostdin -loglevel error -f lavfi -i color=size=48x32:rate=2 -t 62.5 -c:v mpeg4 '" + mp4 + "'");
  tmp_.WriteFile("d.txt", "a document of no media kind");
  auto probe = [](const std::string& file, const std::string& entry) {
    return run("ffprobe -v error -select_streams 0 -show_entries " + entry + " -of default=nw=1:nk=1 '" + file + "'");
  };
  auto seconds = [&](const std::string& file) {
    return static_cast<INT32>(std::floor(std::stod(probe(file, "format=duration"))));
  };
  const std::string wh = run("identify -format '%w %h' '" + jpg + "'");
  const INT32 jpg_w = std::stoi(wh), jpg_h = std::stoi(wh.substr(wh.find(' ')));
  const INT32 mp4_w = std::stoi(probe(mp4, "stream=width")), mp4_h = std::stoi(probe(mp4, "stream=height"));
  const INT32 mp3_s = seconds(mp3), mp4_s = seconds(mp4);
  const INT32 mp3_bps = std::stoi(probe(mp3, "stream=bit_rate"));  // the music engine says bit/s
  const INT32 mp4_kbps = std::stoi(probe(mp4, "format=bit_rate")) / 1000;
  auto host_size = [](const std::string& f) { return static_cast<INT32>(std::filesystem::file_size(f)); };
  struct Case {
    const char* name;
    UINT8 is_file, kind;
    std::u16string path;
    size_t length;         // of the payload after main and sub; 4: a confirm
    INT32 size;            // file size, or the confirm's value
    std::u16string type;   // four characters as sent
    INT32 w, h, minutes, secs, quality, rate;  // music in bit/s, video in kbit/s
    bool asks_exit;
  };
  const std::vector<Case> cases = {
      {"tagged mp3", 1, DETAIL_MUSIC, u"/a/s.mp3", 40, host_size(mp3), std::u16string(u"mp3 ", 4), -1, -1,
       mp3_s / 60, mp3_s % 60, -1, mp3_bps, false},
      {"mp4 clip", 1, DETAIL_VIDEO, u"/a/v.mp4", 40, host_size(mp4), std::u16string(u"mp4\0", 4), mp4_w, mp4_h,
       mp4_s / 60, mp4_s % 60, -1, mp4_kbps, false},
      {"jpeg", 1, DETAIL_IMAGE, u"/a/p.jpg", 40, host_size(jpg), std::u16string(u"JPG\0", 4), jpg_w, jpg_h, -1, -1,
       EQUALITY_UNKNOWN, -1, true},
      {"document", 1, 3, u"/a/d.txt", 40, host_size(txt), std::u16string(4, u'\0'), -1, -1, -1, -1, -1, -1, false},
      {"missing", 1, DETAIL_MUSIC, u"/a/none.mp3", 4, QNV5_ENOENT, {}, 0, 0, 0, 0, 0, 0, false},
      {"outside the drives", 1, DETAIL_MUSIC, u"/c/fsdb.db", 4, -1, {}, 0, 0, 0, 0, 0, 0, false},
  };
  RunOnDrive(
      [&] {
        Semaphore_Init();
        std::memset(&evGrafixDefaultEvent, 0, sizeof evGrafixDefaultEvent);
        ASSERT_EQ(NU_Create_Event_Group(&evGrafixDefaultEvent, const_cast<CHAR*>("EV_GRAFIX")), NU_SUCCESS);
        NU_EVENT_GROUP* camera = &GetSysInfoPtr(T_CAMERA)->evGrp;
        std::memset(camera, 0, sizeof *camera);
        ASSERT_EQ(NU_Create_Event_Group(camera, const_cast<CHAR*>("T_CAMERA")), NU_SUCCESS);
        static UNSIGNED words[16];
        std::memset(&AppComQueue, 0, sizeof AppComQueue);
        ASSERT_EQ(NU_Create_Queue(&AppComQueue, const_cast<CHAR*>("AppQueue"), words, 16, NU_VARIABLE_SIZE, 8, NU_FIFO),
                  NU_SUCCESS);
        gDebugMask |= KCOMMON;
        IPCFileControl server;
        for (const Case& c : cases) {
          SCOPED_TRACE(c.name);
          // A request already waiting in the manager's queue; the manager confirms at once.
          UNSIGNED waiting[2] = {CMD_APP_EVENT, 1};
          ASSERT_EQ(NU_Send_To_Queue(&AppComQueue, waiting, 2, NU_NO_SUSPEND), NU_SUCCESS);
          NU_Set_Events(camera, 0x4, NU_OR);
          NU_Set_Events(&evGrafixDefaultEvent, 0, NU_AND);
          const size_t lines = HistoryLines().size();
          TheModemLink().Clear();
          const std::vector<UINT8> request = DetailsRequest(c.is_file, c.kind, c.path);
          server.command(IPC_SUB_CMD_SHOW_DETAIL, request.data(), static_cast<UINT32>(request.size()));
          ASSERT_EQ(TheModemLink().Sent().size(), 1u);
          const auto& m = TheModemLink().Sent()[0];
          EXPECT_EQ(m.sub, c.length == 4 ? IPC_SEND_SUB_CMD_CONFIRM : IPC_SEND_SUB_CMD_FILE_DETAILS);
          ASSERT_EQ(m.payload.size(), c.length);
          UNSIGNED r[2] = {}, got = 0;
          ASSERT_EQ(NU_Receive_From_Queue(&AppComQueue, r, 2, &got, NU_NO_SUSPEND), NU_SUCCESS);
          UNSIGNED bits = 0;
          const bool exit_bit = NU_Retrieve_Events(&evGrafixDefaultEvent, 0x2000, NU_OR, &bits, NU_NO_SUSPEND) == NU_SUCCESS;
          EXPECT_EQ(exit_bit, c.asks_exit);
          if (c.asks_exit) {
            EXPECT_EQ(r[0], 8u);  // at the front, before the waiting request
            EXPECT_EQ(r[1], 16u);
            ASSERT_EQ(NU_Receive_From_Queue(&AppComQueue, r, 2, &got, NU_NO_SUSPEND), NU_SUCCESS);
            const std::vector<std::string> all = HistoryLines();
            const std::vector<std::string> said(all.begin() + static_cast<long>(lines), all.end());
            ASSERT_GE(said.size(), 2u);
            EXPECT_NE(said[0].find("[IPCFileControl] APP Exit++"), std::string::npos);
            EXPECT_NE(said[1].find("[IPCFileControl] SUCCESS : APP Exit--"), std::string::npos);
          }
          EXPECT_EQ(r[0], CMD_APP_EVENT);
          EXPECT_NE(NU_Receive_From_Queue(&AppComQueue, r, 2, &got, NU_NO_SUSPEND), NU_SUCCESS);
          if (c.length == 4) {
            EXPECT_EQ(Le(m.payload, 0, 4), c.size);
            continue;
          }
          const auto& b = m.payload;
          EXPECT_EQ(Le(b, 0, 4), c.size);
          EXPECT_GE(Le(b, 4, 2), 1980);  // the year of the 12-byte date
          std::u16string type;
          for (size_t i = 0; i < 4; ++i) type.push_back(static_cast<char16_t>(Le(b, 16 + 2 * i, 2)));
          EXPECT_EQ(type, c.type);
          EXPECT_EQ(Le(b, 24, 2), c.w);
          EXPECT_EQ(Le(b, 26, 2), c.h);
          EXPECT_EQ(Le(b, 28, 2), c.minutes);
          EXPECT_EQ(Le(b, 30, 2), c.secs);
          EXPECT_EQ(Le(b, 32, 4), c.quality);
          EXPECT_EQ(Le(b, 36, 4), c.rate);
        }
        // The folder form: the tree's bytes, its sub-folders and files.
        TheModemLink().Clear();
        const std::vector<UINT8> folder = DetailsRequest(0, 0, u"/a/Pics");
        server.command(IPC_SUB_CMD_SHOW_DETAIL, folder.data(), static_cast<UINT32>(folder.size()));
        ASSERT_EQ(TheModemLink().Sent().size(), 1u);
        const auto& f = TheModemLink().Sent()[0].payload;
        ASSERT_EQ(f.size(), 20u);
        EXPECT_EQ(Le(f, 0, 4), 100 + 3);
        EXPECT_EQ(Le(f, 16, 2), 1);
        EXPECT_EQ(Le(f, 18, 2), 1);
        // A manager that never confirms: the picture's details still come, after its time.
        UNSIGNED left = 0;
        NU_Retrieve_Events(camera, 0x4, NU_OR_CONSUME, &left, NU_NO_SUSPEND);
        TheModemLink().Clear();
        const std::vector<UINT8> picture = DetailsRequest(1, DETAIL_IMAGE, u"/a/p.jpg");
        const UNSIGNED t0 = NU_Retrieve_Clock();
        server.command(IPC_SUB_CMD_SHOW_DETAIL, picture.data(), static_cast<UINT32>(picture.size()));
        EXPECT_GE(NU_Retrieve_Clock() - t0, 10000u);
        ASSERT_EQ(TheModemLink().Sent().size(), 1u);
        EXPECT_EQ(TheModemLink().Sent()[0].payload.size(), 40u);
        bool timed_out = false;
        for (const std::string& line : HistoryLines()) {
          timed_out |= line.find("[IPCFileControl] ERROR : APP Exit-- ( Timeout !!!! )") != std::string::npos;
        }
        EXPECT_TRUE(timed_out);
      },
      {"mmd ::Pics", "mmd ::Pics/Sub", "mcopy " + HostFile("a.txt", std::string(100, 'x')) + " ::Pics/a.txt",
       "mcopy " + HostFile("c.txt", "123") + " ::Pics/Sub/c.txt", "mcopy " + jpg + " ::p.jpg",
       "mcopy " + mp3 + " ::s.mp3", "mcopy " + mp4 + " ::v.mp4", "mcopy " + txt + " ::d.txt"});
}

}  // namespace
