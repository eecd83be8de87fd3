// The ASF and AVI play managers on a board, with clips ffmpeg made and hand-built ones on a
// card: the codecs they choose, what they refuse and say, every frame stored in the receive
// buffers as ffprobe lists it, seekability and the ASF key-frame table.

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/AsfParser/asfparser.h"
#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/src/asf_playmgr.h"
#include "VOZarod/src/localplay.h"
#include "base/superpage.h"
#include "movie_board.h"
#include "tests/VOZarod/movie/container_builders.h"

namespace {

using namespace movie_test;
using namespace container_test;

struct Packet {
  int stream;
  UINT32 pos, size, ms;
};

// ffprobe's packets: stream, offset, size, time in whole ms.
std::vector<Packet> Probe(const std::string& path) {
  std::istringstream lines(qnv5test::run("ffprobe -v error -show_entries packet=stream_index,pos,size,pts_time "
                                         "-of csv=p=0 '" + path + "'"));
  std::vector<Packet> out;
  for (std::string line; std::getline(lines, line);) {
    Packet p{};
    double t = 0;
    if (std::sscanf(line.c_str(), "%d,%lf,%u,%u", &p.stream, &t, &p.size, &p.pos) == 4) {
      p.ms = static_cast<UINT32>(t * 1000 + 0.5);
      out.push_back(p);
    }
  }
  return out;
}

std::vector<Packet> Stream(const std::vector<Packet>& all, int stream) {
  std::vector<Packet> out;
  for (const Packet& p : all) {
    if (p.stream == stream && p.size != 0) out.push_back(p);
  }
  return out;
}

// How many lines of the message history hold `text`.
size_t LogCount(const std::string& text) {
  size_t n = 0;
  for (const std::string& line : testsupport::HistoryTexts()) n += line.find(text) != std::string::npos;
  return n;
}

// The pumps' work is checked in the receive buffers, so the decode tasks stay quiet.
class AsfAviPlayTest : public MovieBoard {
 protected:
  AsfAviPlayTest() { quiet_streams_ = true; }
  bool PlayToEnd(const std::u16string& path, UNSIGNED ticks = 30000) {
    recorder.log.clear();
    Play(path);
    return WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, ticks);
  }
  // The audio frames stored, as they lie in the ring.
  static std::vector<std::string> AudioUnits() {
    std::vector<std::string> out;
    for (UINT32 i = 0; i < writeIndexA; ++i) {
      const A_BUFMGRTBL& e = AudioAu(i);
      out.emplace_back(reinterpret_cast<const char*>(MovPtr.ARxBuff + e.startbufptr), e.AuLength);
    }
    return out;
  }
};

// MPEG-4 and MP3 in AVI: every chunk of both streams stored with ffprobe's bytes and times; a
// picture of 150,000 pixels or more gives the video to the DivX decoder and the sound to the
// ARM.
TEST_F(AsfAviPlayTest, AviChunksAreStoredAsFfprobeListsThem) {
  const std::string clip = Clip("a.avi", "-f lavfi -i testsrc=size=480x320:rate=10 -f lavfi -i sine=sample_rate=22050 "
                                         "-t 1 -c:v libxvid -vtag XVID -c:a libmp3lame");
  const std::vector<Packet> packets = Probe(clip);
  const std::string bytes = testsupport::ReadFile(clip);
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::a.avi"});
  RunEngine([&] {
    Play(u"/b/a.avi");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 5000));
    EXPECT_EQ(recorder.Acks().front(), "start");
    EXPECT_EQ(g_cp.vidCodec, DIVX_CODEC);
    EXPECT_EQ(g_cp.audioCodec, ARM_MP3_CODEC);
    EXPECT_EQ(buffering_time, 10u);
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 30000));
    const std::vector<Packet> video = Stream(packets, 0), audio = Stream(packets, 1);
    ASSERT_EQ(writeIndex, video.size());
    ASSERT_EQ(writeIndexA, audio.size());
    for (size_t i = 0; i < video.size(); ++i) {
      const V_BUFMGRTBL& e = VideoAu(static_cast<UINT32>(i));
      // Stored from the picture on: the first chunk's configuration went to the VOL store.
      const std::string chunk = bytes.substr(video[i].pos, video[i].size);
      const size_t vop = chunk.find(std::string("\x00\x00\x01\xB6", 4));
      ASSERT_NE(vop, std::string::npos) << i;
      EXPECT_TRUE(std::string(reinterpret_cast<const char*>(MovPtr.VRxBuff + e.startbufptr), e.AuLength) ==
                  chunk.substr(vop))
          << i;
      EXPECT_EQ(e.DTS, video[i].ms) << i;
    }
    EXPECT_GT(Mov.par_info.volB_data[0], 0);
    const std::vector<std::string> units = AudioUnits();
    for (size_t i = 0; i < audio.size(); ++i) {
      EXPECT_TRUE(units[i] == bytes.substr(audio[i].pos, audio[i].size)) << i;
      EXPECT_NEAR(AudioAu(static_cast<UINT32>(i)).DTS, audio[i].ms, 1.0) << i;
    }
  });
}

// Hand-built AVI headers: the picture limit, the frame count that makes a clip seekable.
TEST_F(AsfAviPlayTest, AviPictureLimitsAndSeekability) {
  const auto avi = [](UINT32 w, UINT32 h, UINT32 frames, bool audio) {
    std::string hdrl = Avih(frames, w, h) + Strl(Strh("vids", "XVID", 1, 10, frames) + StrfVideo(w, h, "XVID"));
    if (audio) hdrl += Strl(Strh("auds", "", 1152, 44100, frames) + StrfAudio(0x55, 1, 44100, 16000, 1152));
    std::string movi, idx;
    UINT32 at = 4;
    for (UINT32 i = 0; i < frames; ++i) {
      const std::string vop = std::string("\x00\x00\x01\xB6", 4) + std::string(1, i == 0 ? 0 : 0x40) + "pic";
      const std::string v = i == 0 ? std::string("\x00\x00\x01\x00", 4) + std::string("\x00\x00\x01\x20", 4) + vop : vop;
      movi += Chunk("00dc", v);
      idx += Idx("00dc", i == 0 ? 0x10 : 0, at, static_cast<UINT32>(v.size()));
      at += 8 + static_cast<UINT32>(v.size());
      if (audio) {
        movi += Chunk("01wb", "mp3!");
        idx += Idx("01wb", 0, at, 4);
        at += 12;
      }
    }
    return Riff(List("hdrl", hdrl) + List("movi", movi) + Chunk("idx1", idx));
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool plays;
    BOOL seekable;
  } const kCases[] = {
      {"576.avi", avi(720, 576, 10, false), false, FALSE},
      {"480.avi", avi(720, 480, 10, false), true, FALSE},
      {"49.avi", avi(64, 48, 49, false), true, FALSE},
      {"50.avi", avi(64, 48, 50, false), true, TRUE},
      {"49a.avi", avi(64, 48, 49, true), true, TRUE},
  };
  std::vector<std::string> script;
  for (const Case& c : kCases) script.push_back("mcopy '" + HostFile(c.name, c.bytes) + "' ::" + c.name);
  Card(16384, "-F 16 -s 2", script);
  RunEngine([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const size_t before = LogCount("Video size over error!!");
      ASSERT_TRUE(PlayToEnd(u"/b/" + std::u16string(c.name, c.name + std::strlen(c.name))));
      EXPECT_EQ(LogCount("Video size over error!!") > before, !c.plays);
      if (!c.plays) continue;
      EXPECT_EQ(MovCtrl.seekable, c.seekable);
      EXPECT_EQ(writeIndex, std::string(c.name).rfind("49", 0) == 0 ? 49u : (std::string(c.name) == "50.avi" ? 50u : 10u));
    }
  });
}

// ASF: WMA sound alone, and WMA beside a video the engine does not decode, play their sound
// with ffprobe's frames; hand-built WMV3 video goes to its ring whole, and its picture limit.
TEST_F(AsfAviPlayTest, AsfFramesAndCodecs) {
  const std::string wma = Clip("a.wma", "-f lavfi -i sine=sample_rate=22050 -t 1 -c:a wmav2 -f asf");
  const std::string wmv = Clip("v.wmv", "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=sample_rate=22050 "
                                        "-t 1 -c:v wmv2 -c:a wmav2");
  const std::vector<Packet> wma_packets = Stream(Probe(wma), 0), wmv_packets = Stream(Probe(wmv), 1);
  const std::string object = "key-picture-bytes";
  const std::vector<std::string> packets = {
      AsfPacket({Payload(1, true, 1, 0, static_cast<UINT32>(object.size()), 100, object),
                 Payload(2, false, 1, 0, 4, 100, "snd1")}, 256),
      AsfPacket({Payload(1, false, 2, 0, 3, 200, "pic"), Payload(2, false, 2, 0, 4, 200, "snd2")}, 256)};
  AsfLayout ok, big;
  ok.width = 480;
  ok.height = 270;
  ok.duration_ms = 1000;
  big = ok;
  big.height = 272;
  Card(16384, "-F 16 -s 2", {"mcopy '" + wma + "' ::a.wma", "mcopy '" + wmv + "' ::v.wmv",
                             "mcopy '" + HostFile("ok.asf", Asf(ok, packets)) + "' ::ok.asf",
                             "mcopy '" + HostFile("big.asf", Asf(big, packets)) + "' ::big.asf"});
  RunEngine([&] {
    const struct {
      const char16_t* path;
      const std::vector<Packet>* packets;
      const std::string* host;
    } kSound[] = {{u"/b/a.wma", &wma_packets, &wma}, {u"/b/v.wmv", &wmv_packets, &wmv}};
    for (const auto& c : kSound) {
      SCOPED_TRACE(std::string(c.host->begin() + c.host->rfind('/'), c.host->end()));
      recorder.log.clear();
      Play(c.path);
      ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 5000));
      EXPECT_EQ(g_cp.audioCodec, ARM_WMA_CODEC);
      EXPECT_EQ(g_cp.vidCodec, NO_VIDEO);
      EXPECT_EQ(TheSuperPage.streamMode, STREAM_AUDIO);
      EXPECT_EQ(MovPowerMode, POWER_MPEG4_ARM_MORE);
      ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 30000));
      EXPECT_TRUE(Logged("<<LOC_ASF>> NO Video frame"));
      EXPECT_EQ(buffering_time, 5u);
      EXPECT_EQ(writeIndex, 0u);
      ASSERT_EQ(writeIndexA, c.packets->size());
      const std::string bytes = testsupport::ReadFile(*c.host);
      const std::vector<std::string> units = AudioUnits();
      for (size_t i = 0; i < units.size(); ++i) {
        EXPECT_EQ(units[i].size(), (*c.packets)[i].size) << i;
        EXPECT_EQ(AudioAu(static_cast<UINT32>(i)).DTS, (*c.packets)[i].ms) << i;
      }
    }
    recorder.log.clear();
    Play(u"/b/ok.asf");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 5000));
    EXPECT_EQ(g_cp.vidCodec, WMV9_CODEC);
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 30000));
    ASSERT_EQ(writeIndex, 2u);
    const V_BUFMGRTBL& first = VideoAu(0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(MovPtr.VRxBuff + first.startbufptr), first.AuLength), object);
    EXPECT_EQ(first.randomAccessFlag, TRUE);
    EXPECT_EQ(first.DTS, 100u);
    EXPECT_EQ(VideoAu(1).randomAccessFlag, FALSE);
    EXPECT_EQ(AudioUnits(), (std::vector<std::string>{"snd1", "snd2"}));
    ASSERT_TRUE(PlayToEnd(u"/b/big.asf"));
    EXPECT_TRUE(Logged("Not support dimension (480*272)"));
  });
}

// The key-frame table from the simple index: consecutive entries naming one packet give one
// record; and the key frame fetched from a packet.
TEST_F(AsfAviPlayTest, AsfKeyFrameTable) {
  std::vector<std::string> packets;
  for (int i = 0; i < 8; ++i) {
    const std::string pic = "picture" + std::to_string(i);
    packets.push_back(AsfPacket({Payload(1, i % 2 == 0, i + 1, 0, static_cast<UINT32>(pic.size()), 1000 * i, pic)}, 256));
  }
  AsfLayout layout;
  layout.audio = false;
  layout.duration_ms = 8000;
  layout.index_entries = 8;  // packets 0..7, one per second
  std::string file = Asf(layout, packets);
  // Entries 2 and 3 both name packet 2.
  const size_t entries = file.size() - 8 * 6;
  file.replace(entries + 3 * 6, 4, L32(2));
  Card(16384, "-F 16 -s 2", {"mcopy '" + HostFile("k.asf", file) + "' ::k.asf"});
  RunEngine([&] {
    MOVF_init();
    Mov.bLocalFile = TRUE;
    Mov.vfid = MOVF_open(reinterpret_cast<const UNICHAR*>(u"/b/k.asf"), 0, TRUE, 0, GENERAL, MOVF_VIDEO);
    ASSERT_GE(Mov.vfid, 0);
    ASFP_MemQuery(MAX_PARSER_PKT_SIZE);
    ASF_ParserInit(nullptr, nullptr, nullptr);
    ASF_VideoInfo v{};
    ASF_AudioInfo a{};
    UINT32 total = 0, interval = 0;
    ASSERT_EQ(ASF_ParseHdrSection(&v, &a, &total, &interval), ASF_SUCCESS);
    EXPECT_EQ(interval, 1000u);
    Mov.play_totaltime = total;
    ASSERT_EQ(ASF_Get_Iframe_info(), 0);
    ASSERT_EQ(Mov.Iframe_TotalCount, 7u);
    std::vector<UINT32> frames;
    for (UINT32 i = 1; i <= Mov.Iframe_TotalCount; ++i) frames.push_back(Iframe_Info[i].FrameNum);
    EXPECT_EQ(frames, (std::vector<UINT32>{0, 1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(Iframe_Info[4].DTStime, 4000u) << "the entry's own interval, after the skipped one";
    EXPECT_EQ(Iframe_Info[3].Addr, gp->dataStartPos + 2 * 256);
    EXPECT_EQ(Iframe_Info[Mov.Iframe_TotalCount + 1].DTStime, total);
    std::vector<UINT8> packet(gp->pktSize + 160);
    gp->pktBuf = packet.data();
    UINT32 size = 0, dts = 0;
    // From packet 3 the next key frame lies in packet 4: two packets scanned.
    EXPECT_EQ(ASF_getKeyFrame(MovPtr.AU_DumpBuff, &size, gp->dataStartPos + 3 * 256, 10, &dts), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(MovPtr.AU_DumpBuff), size), "picture4");
    EXPECT_EQ(dts, 4000u);
    EXPECT_EQ(ASF_getKeyFrame(MovPtr.AU_DumpBuff, &size, gp->dataStartPos + 3 * 256, 1, &dts), 0u);
    Free_Iframe_info();
    gp->pktBuf = nullptr;
    MOVF_close(Mov.vfid);
  });
}

// AC-3 sound alone and beside DivX 5 video: the ARM's AC-3 decoder, every chunk stored.
TEST_F(AsfAviPlayTest, AviAc3Sound) {
  const std::string sound = Clip("s.avi", "-f lavfi -i sine=sample_rate=48000 -t 1 -c:a ac3");
  const std::string both = Clip("b.avi", "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=sample_rate=48000 "
                                         "-t 1 -c:v mpeg4 -vtag DX50 -c:a ac3");
  const std::vector<Packet> sound_packets = Stream(Probe(sound), 0), both_packets = Stream(Probe(both), 1);
  Card(16384, "-F 16 -s 2", {"mcopy '" + sound + "' ::s.avi", "mcopy '" + both + "' ::b.avi"});
  RunEngine([&] {
    const struct {
      const char16_t* path;
      const std::string* host;
      const std::vector<Packet>* packets;
      UINT8 video;
    } kCases[] = {{u"/b/s.avi", &sound, &sound_packets, NO_VIDEO}, {u"/b/b.avi", &both, &both_packets, DIVX_CODEC}};
    for (const auto& c : kCases) {
      SCOPED_TRACE(static_cast<int>(c.video));
      recorder.log.clear();
      Play(c.path);
      ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 5000));
      EXPECT_EQ(g_cp.audioCodec, ARM_AC3_CODEC);
      EXPECT_EQ(g_cp.vidCodec, c.video);
      ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 30000));
      const std::string bytes = testsupport::ReadFile(*c.host);
      const std::vector<std::string> units = AudioUnits();
      ASSERT_EQ(units.size(), c.packets->size());
      for (size_t i = 0; i < units.size(); ++i) {
        EXPECT_TRUE(units[i] == bytes.substr((*c.packets)[i].pos, (*c.packets)[i].size)) << i;
      }
    }
  });
}

}  // namespace
