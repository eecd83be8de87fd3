// The ASF and AVI parsers: hand-built headers, packets and indexes for their edge cases, and
// clips ffmpeg made, read through the movie file layer from a card, against ffprobe's packets.

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/AsfParser/asfparser.h"
#include "VOZarod/Aviparser/aviparser.h"
#include "VOZarod/src/avi_playmgr.h"
#include "VOZarod/src/movf.h"
#include "base/base/memory_pool.h"
#include "movie_board.h"
#include "tests/VOZarod/movie/container_builders.h"

namespace {

using namespace movie_test;
using namespace container_test;

// ---- AVI headers ----

class AviParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mov = {};
    audioType = 0;
  }
  // An index of entries held in memory as the play manager loads it.
  void Index(const std::string& entries, UINT32 file_size = 1u << 30) {
    index_.assign(entries.begin(), entries.end());
    Mov.AVI.idx1DataPtr = index_.data();
    Mov.AVI.maxIdxCount = static_cast<UINT32>(index_.size() / 16);
    Mov.AVI.idx1ChunkCount = Mov.AVI.maxIdxCount;
    Mov.AVI.idx1DataVMPtr = nullptr;
    Mov.par_info.parsingFileSize = file_size;
    movi_chunk_start_offset = 1000;
    init_AVI_SampleCount_forFastSeek();
  }
  std::vector<UINT8> index_;
};

TEST_F(AviParserTest, HeaderListCodes) {
  const std::string video = Strl(Strh("vids", "XVID", 1, 25, 50) + StrfVideo(64, 48, "XVID"));
  const std::string audio = Strl(Strh("auds", "", 1152, 44100, 50) + StrfAudio(0x55, 1, 44100, 8000, 1152));
  struct Case {
    const char* name;
    std::string body;
    int code;
  } const kCases[] = {
      {"video and audio", Avih() + video + audio, 0},
      {"a JUNK chunk ends the list", Avih() + video + Chunk("JUNK", std::string(12, '\0')), 0},
      {"an odml list is passed over", Avih() + video + List("odml", Chunk("dmlh", std::string(248, 0))), 0},
      {"no avih first", video + Avih(), 3},
      {"avih short", Chunk("avih", std::string(40, 0)) + video, 2},
      {"an unknown chunk", Avih() + Chunk("abcd", "xx") + video, 1},
      {"strh short", Avih() + Strl(Chunk("strh", "vids" + std::string(36, 0))), 5},
      {"a text stream", Avih() + Strl(Strh("txts", "", 1, 1, 1)), 7},
      {"strf without strh", Avih() + Strl(StrfVideo(64, 48, "XVID")), 10},
      {"strf short for its video", Avih() + Strl(Strh("vids", "XVID", 1, 25, 1) + Chunk("strf", std::string(30, 0))), 11},
      {"strf short for its audio", Avih() + Strl(Strh("auds", "", 1, 1, 1) + Chunk("strf", std::string(12, 0))), 11},
      {"strl chunk longer than its list", Avih() + List("strl", Chunk("strh", std::string(56, 0)).substr(0, 40)), 13},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<UINT8> b(c.body.begin(), c.body.end());
    EXPECT_EQ(AVI_hdrl_parser(b.data(), static_cast<UINT32>(b.size())), c.code);
  }
  // A second video stream is ignored and noted.
  const std::string second = Strl(Strh("vids", "DIV3", 1, 10, 7) + StrfVideo(32, 32, "DIV3"));
  std::vector<UINT8> b;
  const std::string body = Avih() + video + second + audio;
  b.assign(body.begin(), body.end());
  ASSERT_EQ(AVI_hdrl_parser(b.data(), static_cast<UINT32>(b.size())), 0);
  EXPECT_TRUE(bPluralStreamCnt);
  EXPECT_STREQ(AVIVideoStreamInfo.fccHandler, "XVID");
  EXPECT_EQ(AVIBitmapInfoHeader.biWidth, 64);
  EXPECT_EQ(AVIWaveFormInfo.nBlockAlign, 1152);
}

TEST_F(AviParserTest, CodecCodesAndPlayTimes) {
  struct Case {
    const char* handler;
    UINT8 type;
    UINT8 divx3;
  } const kCases[] = {{"XVID", 20, 0}, {"xvid", 20, 0}, {"DX50", 40, 0}, {"DIV3", 40, 1}, {"div4", 40, 1},
                      {"dxm4", 40, 0}, {"WMV3", 50, 0}, {"H264", 0, 0}, {"FMP4", 0, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.handler);
    const std::string body = Avih() + Strl(Strh("vids", c.handler, 1, 25, 50) + StrfVideo(64, 48, c.handler));
    std::vector<UINT8> b(body.begin(), body.end());
    ASSERT_EQ(AVI_hdrl_parser(b.data(), static_cast<UINT32>(b.size())), 0);
    UINT8 type = 99;
    VISUAL_ESD esd;
    set_visualESD_forAVI(&type, &esd, 100000, 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(Mov.AVI.Divx_version_3xx, c.divx3);
  }
  struct Time {
    UINT32 audio_ms;
    UINT32 play;
  } const kTimes[] = {{66000, 60000}, {64000, 64000}, {59000, 60000}, {65000, 65000}};
  for (const Time& t : kTimes) {
    SCOPED_TRACE(t.audio_ms);
    const std::string body = Avih() + Strl(Strh("vids", "XVID", 1, 25, 1500) + StrfVideo(64, 48, "XVID")) +
                             Strl(Strh("auds", "", 1, 1000, t.audio_ms) + StrfAudio(0x2000, 2, 48000, 24000, 768));
    std::vector<UINT8> b(body.begin(), body.end());
    ASSERT_EQ(AVI_hdrl_parser(b.data(), static_cast<UINT32>(b.size())), 0);
    EXPECT_EQ(get_AVIPlaytime(3), t.play);
    EXPECT_EQ(get_AVIPlaytime(2), 60000u);
    UINT8 type = 0;
    set_audioESD_forAVI(&type, &audioESD);
    EXPECT_EQ(type, 59);
    EXPECT_EQ(audioESD.avgBitrate, 192000u);
  }
}

// Unit times of the video walk by the stream's rate, other streams' entries passed one a call.
TEST_F(AviParserTest, VideoWalkTimes) {
  struct Case {
    UINT32 scale, rate;
    std::vector<UINT32> times;
  } const kCases[] = {{1, 25, {0, 40, 80}}, {1001, 30000, {0, 33, 66}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.rate);
    const std::string body = Avih() + Strl(Strh("vids", "XVID", c.scale, c.rate, 3) + StrfVideo(64, 48, "XVID"));
    std::vector<UINT8> b(body.begin(), body.end());
    ASSERT_EQ(AVI_hdrl_parser(b.data(), static_cast<UINT32>(b.size())), 0);
    Index(Idx("00dc", 0x10, 4, 100) + Idx("01wb", 0, 112, 50) + Idx("00dc", 0, 170, 60) + Idx("00dc", 0, 238, 70));
    std::vector<UINT32> times;
    tAUHeader au{};
    int calls = 0;
    while (AVI_VIDEO_Get_AUInfo(&au) == 0) {
      ++calls;
      if (au.mType == MEDIA_VIDEO) times.push_back(au.u32TimeStamp);
    }
    EXPECT_EQ(times, c.times);
    EXPECT_EQ(calls, 4);
  }
  // Data past the file ends the walk and leaves the marker on the entry.
  Index(Idx("00dc", 0x10, 4, 100) + Idx("00dc", 0, 5000, 100), 2000);
  tAUHeader au{};
  ASSERT_EQ(AVI_VIDEO_Get_AUInfo(&au), 0);
  EXPECT_EQ(au.pData, 1000u + 4 + 8);
  EXPECT_EQ(au.randomAccessFlag, 1);
  EXPECT_EQ(AVI_VIDEO_Get_AUInfo(&au), 1);
  EXPECT_EQ(Mov.AVI.idxMarkerV, 1u);
}

// MP3 frames per chunk by the block size: one frame per 1152-byte block, or per byte, the
// times following the stream header's rate.
TEST_F(AviParserTest, Mp3AudioTimes) {
  struct Case {
    UINT16 block_align;
    UINT32 scale, rate;
    std::vector<UINT32> times;
  } const kCases[] = {{1152, 1152, 44100, {0, 26, 52}}, {1, 1, 16000, {0, 26, 52}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.block_align);
    const std::string body =
        Avih() + Strl(Strh("auds", "", c.scale, c.rate, 3) + StrfAudio(0x55, 1, 44100, 16000, c.block_align));
    std::vector<UINT8> b(body.begin(), body.end());
    ASSERT_EQ(AVI_hdrl_parser(b.data(), static_cast<UINT32>(b.size())), 0);
    set_audioESD_forAVI(&audioType, &audioESD);
    ASSERT_EQ(audioType, 32);
    // Sound alone is stream 00; a stray video entry is passed over.
    Index(Idx("00wb", 0, 4, 417) + Idx("01dc", 0, 430, 5) + Idx("00wb", 0, 440, 417) + Idx("00wb", 0, 870, 417));
    std::vector<UINT32> times;
    tAUHeader au{};
    while (AVI_AUDIO_Get_AUInfo(&au) == 0) {
      if (au.mType == MEDIA_AUDIO) times.push_back(au.u32TimeStamp);
    }
    EXPECT_EQ(times, c.times);
  }
}

// ---- ASF packets ----

TEST(AsfPacketTest, CompressedAndOverfullPayloads) {
  // Three sub-payloads of 5, 6 and 7 bytes at 1000 ms, 40 ms apart.
  const std::string subs = std::string(1, 5) + std::string(5, 'a') + std::string(1, 6) + std::string(6, 'b') +
                           std::string(1, 7) + std::string(7, 'c');
  const std::string packet = AsfPacket({Compressed(2, true, 9, 1000, 40, subs)}, 200);
  std::vector<UINT8> b(packet.begin(), packet.end());
  PACKET pkt{};
  ASSERT_EQ(ASF_ParsePacket(b.data(), 200, &pkt), 0);
  ASSERT_EQ(pkt.cPayload, 3u);
  for (UINT32 i = 0; i < 3; ++i) {
    EXPECT_EQ(pkt.rgPayload[i].PresentationTime, 1000 + 40 * i);
    EXPECT_EQ(pkt.rgPayload[i].ObjectId, 9 + i);
    EXPECT_EQ(pkt.rgPayload[i].cbData, 5 + i);
    EXPECT_EQ(pkt.rgPayload[i].cbObjectSize, 5 + i);
    EXPECT_EQ(pkt.rgPayload[i].StreamNum, 2);
    EXPECT_EQ(pkt.rgPayload[i].fKeyFrame, 1u);
    EXPECT_EQ(pkt.rgPayload[i].pData[0], "abc"[i]);
  }
  // Two payloads of 40 sub-payloads each: the table keeps its 64 and drops the rest.
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += std::string(1, 1) + "x";
  const std::string full = AsfPacket({Compressed(1, false, 0, 0, 1, forty), Compressed(1, false, 40, 40, 1, forty)}, 400);
  b.assign(full.begin(), full.end());
  ASSERT_EQ(ASF_ParsePacket(b.data(), 400, &pkt), 0);
  EXPECT_EQ(pkt.cPayload, 64u);
  EXPECT_EQ(pkt.rgPayload[63].ObjectId, 63);
}

// ---- Files on a card ----

class ContainerFileTest : public MovieBoard {
 protected:
  // Opens a card file through the file layer as the engine does.
  static INT32 Open(const std::u16string& path) {
    MOVF_init();
    Mov.bLocalFile = TRUE;
    Mov.fsize = 0;
    Mov.vfid = MOVF_open(reinterpret_cast<const UNICHAR*>(path.c_str()), 0, TRUE, 0, GENERAL, MOVF_VIDEO);
    return Mov.vfid;
  }
  static void Close() { MOVF_close(Mov.vfid); }

  // Parses an ASF file's header section with the packet buffer a play manager gives it.
  static ASF_STATUS AsfOpen(ASF_VideoInfo* v, ASF_AudioInfo* a, std::vector<UINT8>* packet) {
    ASFP_MemQuery(MAX_PARSER_PKT_SIZE);
    ASF_ParserInit(nullptr, nullptr, nullptr);
    UINT32 total = 0, interval = 0;
    const ASF_STATUS s = ASF_ParseHdrSection(v, a, &total, &interval);
    packet->assign(gp->pktSize + 160, 0);
    gp->pktBuf = packet->data();
    MOVF_seek(Mov.vfid, static_cast<INT32>(gp->dataStartPos), 0, FALSE, MOVF_VIDEO);
    return s;
  }

  struct Frame {
    ASF_FRAME_TYPE type;
    UINT32 size, time, key;
    std::string bytes;
  };
  static std::vector<Frame> AsfFrames(size_t limit = 100000) {
    std::vector<Frame> out;
    std::vector<UINT8> buf(MovPtr.AU_DumpBuffSize);
    for (size_t i = 0; i < limit; ++i) {
      Frame f{};
      const ASF_STATUS s = ASF_GetFrame(buf.data(), static_cast<UINT32>(buf.size()), &f.size, &f.time, &f.key, &f.type, FALSE);
      if (s != ASF_SUCCESS) break;
      f.bytes.assign(reinterpret_cast<const char*>(buf.data()), f.size);
      out.push_back(f);
    }
    return out;
  }
};

TEST_F(ContainerFileTest, AsfHeadersAndFrames) {
  const std::string object(30, 'v');
  // Video object 5 over three payloads in two packets, audio behind it; then audio alone.
  const std::string p1 = AsfPacket({Payload(1, true, 5, 0, 30, 1200, object.substr(0, 10)),
                                    Payload(1, true, 5, 10, 30, 1200, object.substr(10, 10))}, 256);
  const std::string p2 = AsfPacket({Payload(1, false, 5, 20, 30, 1200, object.substr(20)),
                                    Payload(2, false, 1, 0, 4, 1300, "wxyz")}, 256);
  const std::string p3 = AsfPacket({Payload(2, false, 2, 0, 3, 1400, "abc")}, 256);
  AsfLayout both;
  both.video = true;
  both.audio = true;
  both.preroll = 1000;
  both.title = std::string(300, 't');
  both.index_entries = 3;
  AsfLayout audio_only = both;
  audio_only.video = false;
  audio_only.title = "";
  AsfLayout broadcast = both;
  broadcast.flags = 1;
  AsfLayout two = both;
  two.index_entries = 2;
  AsfLayout vol30 = both;
  vol30.codec_data = std::string(30, 'c');
  AsfLayout vol31 = both;
  vol31.codec_data = std::string(31, 'c');
  const std::vector<std::string> packets = {p1, p2, p3};
  Card(16384, "-F 16 -s 2", {"mcopy '" + HostFile("both.asf", Asf(both, packets)) + "' ::both.asf",
                       "mcopy '" + HostFile("aonly.asf", Asf(audio_only, packets)) + "' ::aonly.asf",
                       "mcopy '" + HostFile("bcast.asf", Asf(broadcast, packets)) + "' ::bcast.asf",
                       "mcopy '" + HostFile("two.asf", Asf(two, packets)) + "' ::two.asf",
                       "mcopy '" + HostFile("vol30.asf", Asf(vol30, packets)) + "' ::vol30.asf",
                       "mcopy '" + HostFile("vol31.asf", Asf(vol31, packets)) + "' ::vol31.asf"});
  RunEngine([&] {
    ASF_VideoInfo v{};
    ASF_AudioInfo a{};
    std::vector<UINT8> packet;
    ASSERT_GE(Open(u"/b/both.asf"), 0);
    ASSERT_EQ(AsfOpen(&v, &a, &packet), ASF_SUCCESS);
    EXPECT_EQ(v.videoCodec, ASF_WMV9);
    EXPECT_EQ(a.audioCodec, ASF_WMA_V2_AUDIO);
    EXPECT_EQ(gp->numIndexEntries, 3u);
    EXPECT_EQ(gp->fileInfo.titleLen, 300);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gp->fileInfo.title), 254), std::string(254, 't'));
    EXPECT_EQ(gp->fileInfo.title[254], 0);
    EXPECT_EQ(gp->fileInfo.title[255], 0);
    std::vector<Frame> frames = AsfFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].type, ASF_VIDEO_FRAME);
    EXPECT_EQ(frames[0].bytes, object);
    EXPECT_EQ(frames[0].time, 200u);
    EXPECT_EQ(frames[0].key, 1u);
    EXPECT_EQ(frames[1].type, ASF_AUDIO_FRAME);
    EXPECT_EQ(frames[1].bytes, "wxyz");
    EXPECT_EQ(frames[2].time, 400u);
    Close();

    ASSERT_GE(Open(u"/b/aonly.asf"), 0);
    ASSERT_EQ(AsfOpen(&v, &a, &packet), ASF_SUCCESS);
    EXPECT_EQ(v.videoCodec, ASF_NO_VIDEO);
    frames = AsfFrames();
    ASSERT_EQ(frames.size(), 2u);
    for (const Frame& f : frames) EXPECT_EQ(f.type, ASF_AUDIO_FRAME);
    // Positioning without an index stops at the first object start of the packet.
    UINT32 t = 0;
    EXPECT_EQ(ASF_ParserSetFilePos(1, &t, 2), ASF_SUCCESS);
    EXPECT_EQ(t, 300u);
    Close();

    for (const char16_t* p : {u"/b/bcast.asf", u"/b/two.asf"}) {
      SCOPED_TRACE(testing::PrintToString(std::u16string(p).size()));
      ASSERT_GE(Open(p), 0);
      EXPECT_EQ(AsfOpen(&v, &a, &packet), ASF_NO_INDEX_SECTION);
      EXPECT_EQ(gp->numIndexEntries, 0u);
      Close();
    }
    ASSERT_GE(Open(u"/b/vol30.asf"), 0);
    EXPECT_EQ(AsfOpen(&v, &a, &packet), ASF_SUCCESS);
    EXPECT_EQ(v.volLength, 30u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.volHeader), 30), std::string(30, 'c'));
    Close();
    ASSERT_GE(Open(u"/b/vol31.asf"), 0);
    EXPECT_EQ(AsfOpen(&v, &a, &packet) & ASF_ERROR, ASF_ERROR);
    EXPECT_EQ(v.volLength, 0u);
    Close();
  });
}

// The RIFF walk over files on a card: relative and absolute index offsets, a header list the
// heap cannot hold, the first-frame window of a long index, and an index too large for the
// resident buffer walked to its end through the paged window.
TEST_F(ContainerFileTest, AviFileWalk) {
  const std::string hdrl = List("hdrl", Avih() + Strl(Strh("vids", "XVID", 1, 25, 3) + StrfVideo(64, 48, "XVID")));
  const auto file = [&](bool absolute) {
    const std::string head = "RIFF" + std::string(4, '\0') + "AVI " + hdrl;
    const UINT32 movi = static_cast<UINT32>(head.size()) + 8;  // the list's type field
    const std::string chunks = Chunk("00dc", "abcd") + Chunk("01wb", "xy") + Chunk("00dc", "efgh");
    const UINT32 base = absolute ? movi : 0;
    const std::string idx = Idx("00dc", 0x10, base + 4, 4) + Idx("01wb", 0, base + 16, 2) + Idx("00dc", 0, base + 26, 4);
    return Riff(hdrl + List("movi", chunks) + Chunk("idx1", idx));
  };
  std::string long_index;
  for (UINT32 i = 0; i < 2000; ++i) long_index += Idx("00dc", 0x10, 4, 4);
  const std::string long_file = Riff(hdrl + List("movi", Chunk("00dc", "abcd")) + Chunk("idx1", long_index));
  const std::string fat = Riff(List("hdrl", Avih() + Chunk("JUNK", std::string(40000, '\0'))) +
                               List("movi", Chunk("00dc", "abcd")) + Chunk("idx1", Idx("00dc", 0x10, 4, 4)));
  // 320,000 four-byte chunks, each holding its number.
  constexpr UINT32 kBig = 320000;
  std::string movi, big_index;
  movi.reserve(kBig * 12);
  big_index.reserve(kBig * 16);
  for (UINT32 i = 0; i < kBig; ++i) {
    movi += Chunk("00dc", L32(i));
    big_index += Idx("00dc", i % 50 == 0 ? 0x10 : 0, 4 + 12 * i, 4);
  }
  const std::string big = Riff(hdrl + List("movi", movi) + Chunk("idx1", big_index));
  Card(32768, "-F 16", {"mcopy '" + HostFile("rel.avi", file(false)) + "' ::rel.avi",
                        "mcopy '" + HostFile("abs.avi", file(true)) + "' ::abs.avi",
                        "mcopy '" + HostFile("long.avi", long_file) + "' ::long.avi",
                        "mcopy '" + HostFile("fat.avi", fat) + "' ::fat.avi",
                        "mcopy '" + HostFile("big.avi", big) + "' ::big.avi"});
  RunEngine([&] {
    for (const char16_t* name : {u"/b/rel.avi", u"/b/abs.avi"}) {
      const bool absolute = std::u16string(name) == u"/b/abs.avi";
      SCOPED_TRACE(absolute ? "absolute" : "relative");
      ASSERT_GE(Open(name), 0);
      ASSERT_EQ(AVI_Parsing(Mov.vfid, AVI_PARSE_PLAY), 0);
      EXPECT_EQ(Mov.AVI.idx1ChunkCount, 3u);
      EXPECT_EQ(movi_chunk_start_offset == 0, absolute);
      std::string data;
      tAUHeader au{};
      while (AVI_VIDEO_Get_AUInfo(&au) == 0) {
        if (au.mType != MEDIA_VIDEO) continue;
        char bytes[4];
        ASSERT_EQ(MOVF_seek(Mov.vfid, static_cast<INT32>(au.pData), 0, FALSE, MOVF_VIDEO), 0);
        ASSERT_EQ(MOVF_read(Mov.vfid, bytes, 4, FALSE, MOVF_VIDEO), 4);
        data.append(bytes, 4);
      }
      EXPECT_EQ(data, "abcdefgh");
      tAUHeader first{};
      EXPECT_EQ(get_AVIFirstIFrame(MEDIA_VIDEO, &first), 1);
      EXPECT_EQ(first.u32Size, 4u);
      Close();
    }
    ASSERT_GE(Open(u"/b/long.avi"), 0);
    EXPECT_EQ(AVI_Parsing(Mov.vfid, AVI_PARSE_FIRST_INDEX), 0);
    EXPECT_EQ(Mov.AVI.idx1ChunkCount, 16384u / 16);
    EXPECT_EQ(AVI_Parsing(Mov.vfid, AVI_PARSE_HEADERS), 0);
    Close();
    ASSERT_GE(Open(u"/b/fat.avi"), 0);
    EXPECT_EQ(AVI_Parsing(Mov.vfid, AVI_PARSE_HEADERS), -1) << "a header list above the heap is refused";
    Close();

    ASSERT_GE(Open(u"/b/big.avi"), 0);
    ASSERT_EQ(AVI_Parsing(Mov.vfid, AVI_PARSE_PLAY), 0);
    EXPECT_EQ(Mov.AVI.idx1ChunkCount, kBig);
    EXPECT_LT(Mov.AVI.maxIdxCount, kBig);
    ASSERT_NE(Mov.AVI.idx1DataVMPtr, nullptr);
    UINT32 n = 0;
    bool all = true;
    tAUHeader au{};
    while (AVI_VIDEO_Get_AUInfo(&au) == 0) {
      // Every 5000th unit and the last ones read back their own number.
      if (n % 5000 == 0 || n + 3 >= kBig) {
        UINT8 bytes[4];
        MOVF_seek(Mov.vfid, static_cast<INT32>(au.pData), 0, FALSE, MOVF_VIDEO);
        MOVF_read(Mov.vfid, bytes, 4, FALSE, MOVF_VIDEO);
        all = all && (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<UINT32>(bytes[3]) << 24) == n;
      }
      ++n;
    }
    EXPECT_EQ(n, kBig);
    EXPECT_TRUE(all);
    EXPECT_EQ(au.u32TimeStamp, (kBig - 1) * 40);
    VirtualFree(Mov.AVI.idx1DataVMPtr);
    Mov.AVI.idx1DataVMPtr = nullptr;
    Close();
  });
}

}  // namespace
