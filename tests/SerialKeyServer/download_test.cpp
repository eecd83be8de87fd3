// The serial download against a host played by the test, onto a FAT image mounted as the
// internal drive: the answers the host gets, and the file mtools finds afterwards.

#include "SerialKeyServer/inc/Ul.h"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api_fixture.h"

namespace {

constexpr int kSilence = -1;

std::vector<int> Bytes(const std::string& s) {
  std::vector<int> out;
  for (char c : s) out.push_back(static_cast<UINT8>(c));
  return out;
}

std::vector<int> U32(UINT32 v) {
  return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
          static_cast<int>((v >> 16) & 0xFF), static_cast<int>(v >> 24)};
}

// The host: the bytes it sends, with silences between them, and the answers it got.
class ScriptedHost : public CSerialDownloader {
 public:
  void Send(const std::vector<int>& bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }
  void Request(UINT32 block, UINT32 count, UINT32 total) {
    Send({0x06, 101});
    for (UINT32 v : {block, count, total}) Send(U32(v));
  }
  // One block and its CRC; `damage` flips a data bit after the CRC is taken.
  void Block(const std::string& data, bool damage = false) {
    std::string sent = data;
    CCrc crc;
    crc.Init();
    const UINT32 sum = crc.Get_CRC(reinterpret_cast<const UINT8*>(data.data()), data.size());
    if (damage) sent[0] = static_cast<char>(sent[0] ^ 1);
    Send(Bytes(sent));
    Send(U32(sum));
  }

  int HWSerialGetch(UNSIGNED) override {
    if (input.empty()) return kSilence;  // the host has gone
    const int c = input.front();
    input.pop_front();
    return c;
  }
  void HWSerialPuts(const char* text) override {
    for (const char* p = text; *p != '\0'; ++p) {
      if (static_cast<UINT8>(*p) != 0x06) answers.push_back(static_cast<UINT8>(*p));
    }
  }

  std::deque<int> input;
  std::vector<int> answers;
};

class DownloadTest : public qnv5test::ApiTest {
 protected:
  void SetUp() override { MakeCard(8192, "-F 12"); }

  // The body runs with the card mounted as the internal drive /a/.
  void RunOnA(std::function<void()> body) {
    Run([&] {
      Mount();
      ASSERT_EQ(qnv5_umount2(u"/b/", 2), 0);
      ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/a/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      body();
      qnv5_umount2(u"/a/", 2);
    });
  }

  std::string Stored(const std::string& name) {
    return Mtools("mtype ::/down/" + name);
  }
  bool Exists(const std::string& name) {
    return Mtools("mdir -b ::/down").find(name) != std::string::npos;
  }
};

TEST_F(DownloadTest, BlocksAreAnsweredBatchedAndTrimmedToTheTotal) {
  const std::string data = qnv5test::Pattern(3 * 1024, 7);
  ScriptedHost host;
  RunOnA([&] {
    host.Create();
    host.Send({0x55, 0x06, 0x33});  // stray bytes and an unknown id are dropped
    host.Send({0x06, 100, 1, 2, 3, 4, 5, 6, 7, 8});
    host.Request(1024, 3, 2500);
    for (int i = 0; i < 3; ++i) host.Block(data.substr(i * 1024, 1024));
    host.Parse();
  });
  EXPECT_EQ(host.answers, (std::vector<int>{100, 101, 103, 103, 104, 105, 102}));
  EXPECT_EQ(Stored("uldown.bin"), data.substr(0, 2500));
  EXPECT_FALSE(Exists("uldown.tmp"));
}

TEST_F(DownloadTest, ABadOrShortBlockIsRefusedAndTakenAgain) {
  const std::string data = qnv5test::Pattern(2 * 512, 9);
  struct Case {
    const char* name;
    bool short_block;
  };
  for (const Case c : {Case{"bad CRC", false}, Case{"short block", true}}) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    RunOnA([&] {
      host.Create();
      host.Request(512, 2, 1024);
      host.Block(data.substr(0, 512));
      if (c.short_block) {
        // The rest comes after the phone gave up on it, and is dropped.
        host.Send(Bytes(data.substr(512, 100)));
        host.Send({kSilence});
        host.Send(Bytes(data.substr(612, 50)));
      } else {
        host.Block(data.substr(512, 512), true);
      }
      host.Send({kSilence});  // the host waits for the phone's answer
      host.Block(data.substr(512, 512));
      host.Parse();
    });
    EXPECT_EQ(host.answers, (std::vector<int>{101, 103, 106, 104, 105, 102}));
    EXPECT_EQ(Stored("uldown.bin"), data);
  }
}

TEST_F(DownloadTest, ACutOffTransferLeavesThePreviousFileAndNoPart) {
  const std::string old = "the file of the last download";
  const std::string data = qnv5test::Pattern(4 * 256, 3);
  ScriptedHost host;
  RunOnA([&] {
    host.Create();
    host.Request(256, 1, static_cast<UINT32>(old.size()));
    host.Block((old + std::string(256, '\0')).substr(0, 256));
    host.Parse();
    host.Request(256, 4, 1024);
    host.Block(data.substr(0, 256));
    host.Block(data.substr(256, 256));  // and then the host is gone
    host.Parse();
  });
  EXPECT_TRUE(host.m_CutOff);
  EXPECT_EQ(Stored("uldown.bin"), old);
  EXPECT_FALSE(Exists("uldown.tmp"));
}

TEST_F(DownloadTest, ABlockSizeTheBatchCannotHoldIsRefused) {
  ScriptedHost host;
  RunOnA([&] {
    host.Create();
    host.Request(1000, 2000, 2000000);  // 1000 does not divide the 1 MiB batch
    host.Request(16, 0, 0);             // an empty file is fine
    host.Parse();
  });
  EXPECT_EQ(host.answers, (std::vector<int>{107, 101, 102}));
  EXPECT_TRUE(Exists("uldown.bin"));
  EXPECT_EQ(Stored("uldown.bin"), "");
}

TEST(Crc, IsTheCrc32OfZlib) {
  CCrc crc;
  crc.Init();
  const std::string check = "123456789";
  EXPECT_EQ(crc.Get_CRC(reinterpret_cast<const UINT8*>(check.data()), check.size()), 0xCBF43926u);
}

}  // namespace
