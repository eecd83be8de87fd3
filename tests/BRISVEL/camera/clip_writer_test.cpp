// The 3GP writer's movie box, read back by the tests' own box reader: the sizes nest, and the
// chunk, sync, duration and sample tables, the sample entries and the track headers say what
// the recording record holds; and each movie box byte for byte beside its fixture.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BRISVEL/camera/CamVClip.h"
#include "tests/BRISVEL/camera/clip_box_reader.h"

namespace {

using cliptest::Be16;
using cliptest::Be32;
using cliptest::Box;
using Rows = std::vector<std::vector<uint32_t>>;

struct Clip {
  std::vector<uint8_t> bytes;
  Box moov;
};

// A record of `frames` video samples of 1000 bytes and 533 ticks and `audio` AMR samples.
Clip Write(UINT32 frames, UINT32 audio, UINT8 format, UINT8 size) {
  auto rec = std::make_unique<_mp4>();
  for (UINT32 i = 0; i < 18; ++i) rec->VOL[i] = static_cast<UINT8>(0xA0 + i);
  for (UINT32 i = 0; i < frames; ++i) {
    rec->V_sample_size[i] = 1000 + i;
    rec->V_Sample_Duration[i] = 533;
    rec->Videotime += 533;
    rec->VideoData_size += 1000 + i;
  }
  for (UINT32 i = 0; i < (frames + 14) / 15; ++i) rec->V_ChunkOffset[i] = 44 + 100000 * i;
  for (UINT32 i = 0; i < audio; ++i) {
    rec->A_Sample_Duration[i] = i == 5 ? 900 : 960;
    rec->Audiotime += rec->A_Sample_Duration[i];
  }
  for (UINT32 i = 0; i < (audio + 11) / 12; ++i) rec->A_ChunkOffset[i] = 50000 + 100000 * i;
  rec->A_SampleNumber = audio;
  rec->AudioData_size = audio * 192;
  rec->V_frameNumber = frames;
  rec->VideoOnly = audio == 0;
  rec->AudioCodec = 4;
  save_format = format;
  save_size = size;
  frames_per_chunk = 15;
  Clip c;
  c.bytes.resize(200000);
  c.bytes.resize(CamFunc::Making_MP4Format(*rec, c.bytes.data()));
  std::vector<Box> top;
  std::string why;
  EXPECT_TRUE(cliptest::ReadBoxes(c.bytes.data(), 0, c.bytes.size(), top, why)) << why;
  EXPECT_EQ(top.size(), 1u);
  if (!top.empty()) c.moov = top[0];
  EXPECT_EQ(c.moov.type, "moov");
  EXPECT_EQ(c.moov.size, c.bytes.size());
  EXPECT_EQ(rec->VideoClipTotalTime, std::max(rec->Videotime, rec->Audiotime));
  return c;
}

const Box* Track(const Clip& c, const char* handler) {
  for (const Box& t : c.moov.kids) {
    const Box* h = t.find("mdia/hdlr");
    if (t.type == "trak" && h && std::string(reinterpret_cast<const char*>(&c.bytes[h->at + 16]), 4) == handler)
      return &t;
  }
  return nullptr;
}

Rows TableOf(const Clip& c, const Box* trak, const char* box, int columns) {
  const Box* b = trak ? trak->find(std::string("mdia/minf/stbl/") + box) : nullptr;
  return b ? cliptest::Table(c.bytes.data(), *b, columns) : Rows{{999}};
}

TEST(ClipWriter, ChunkSyncAndDurationTablesByFrameAndSampleCount) {
  struct Case {
    const char* name;
    UINT32 frames, audio;
    Rows stsc, stss, stts, audio_stsc, audio_stts;
  } const kCases[] = {
      {"14 frames, no sound", 14, 0, {{1, 14, 1}}, {{1}}, {{14, 533}}, {}, {}},
      {"15 frames and 12 blocks", 15, 12, {{1, 15, 1}}, {{1}}, {{15, 533}}, {{1, 12, 1}},
       {{5, 960}, {1, 900}, {6, 960}}},
      {"31 frames and 23 blocks", 31, 23, {{1, 15, 1}, {3, 1, 1}}, {{1}, {16}, {31}}, {{31, 533}},
       {{1, 12, 1}, {2, 11, 1}}, {{5, 960}, {1, 900}, {17, 960}}},
      {"30 frames", 30, 0, {{1, 15, 1}, {2, 15, 1}}, {{1}, {16}}, {{30, 533}}, {}, {}},
      {"one frame", 1, 0, {{1, 1, 1}}, {{1}}, {{1, 533}}, {}, {}},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    const Clip c = Write(k.frames, k.audio, 2, 1);
    const Box* v = Track(c, "vide");
    const Box* a = Track(c, "soun");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(TableOf(c, v, "stsc", 3), k.stsc);
    EXPECT_EQ(TableOf(c, v, "stss", 1), k.stss);
    EXPECT_EQ(TableOf(c, v, "stts", 2), k.stts);
    const Rows offsets = TableOf(c, v, "stco", 1);
    ASSERT_EQ(offsets.size(), (k.frames + 14) / 15);
    EXPECT_EQ(offsets[0][0], 44u);
    const Box* stsz = v->find("mdia/minf/stbl/stsz");
    ASSERT_NE(stsz, nullptr);
    EXPECT_EQ(Be32(&c.bytes[stsz->at + 16]), k.frames);
    EXPECT_EQ(Be32(&c.bytes[stsz->at + 20]), 1000u);
    const Box* mvhd = c.moov.find("mvhd");
    ASSERT_NE(mvhd, nullptr);
    EXPECT_EQ(Be32(&c.bytes[mvhd->at + 104]), k.audio ? 3u : 2u) << "next track ID";
    if (k.audio == 0) {
      EXPECT_EQ(a, nullptr);
      continue;
    }
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(TableOf(c, a, "stsc", 3), k.audio_stsc);
    EXPECT_EQ(TableOf(c, a, "stts", 2), k.audio_stts);
    EXPECT_EQ(TableOf(c, a, "stco", 1).size(), (k.audio + 11) / 12);
    const Box* asz = a->find("mdia/minf/stbl/stsz");
    ASSERT_NE(asz, nullptr);
    EXPECT_EQ(asz->size, 20 + 4 * k.audio);
    EXPECT_EQ(Be32(&c.bytes[asz->at + 20]), 192u);
    const Box* stsd = a->find("mdia/minf/stbl/stsd");
    ASSERT_NE(stsd, nullptr);
    EXPECT_EQ(stsd->size, 69u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c.bytes[stsd->at + 20]), 4), "samr");
    EXPECT_EQ(Be32(&c.bytes[stsd->at + 16 + 32]), 0x1F400000u) << "8000 Hz";
    EXPECT_EQ(Be16(&c.bytes[stsd->at + 16 + 36 + 13]), 0x0080u) << "12.2 kbit/s frames";
  }
}

TEST(ClipWriter, SampleEntriesAndPictureSizesByCodec) {
  struct Case {
    const char* name;
    UINT8 format, size;
    const char* entry;
    UINT32 stsd_size;
    UINT16 w, h;
  } const kCases[] = {
      {"MPEG-4 QVGA", 2, 1, "mp4v", 179, 320, 240}, {"MPEG-4 VGA", 2, 6, "mp4v", 179, 640, 480},
      {"MPEG-4 CIF", 2, 0, "mp4v", 179, 352, 288},  {"H.263 SQCIF", 4, 5, "s263", 117, 128, 96},
      {"H.263 QCIF", 4, 2, "s263", 117, 176, 144},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    const Clip c = Write(31, 23, k.format, k.size);
    const Box* v = Track(c, "vide");
    ASSERT_NE(v, nullptr);
    const Box* tkhd = v->find("tkhd");
    ASSERT_NE(tkhd, nullptr);
    EXPECT_EQ(Be32(&c.bytes[tkhd->at + 84]), UINT32{k.w} << 16);
    EXPECT_EQ(Be32(&c.bytes[tkhd->at + 88]), UINT32{k.h} << 16);
    const Box* stsd = v->find("mdia/minf/stbl/stsd");
    ASSERT_NE(stsd, nullptr);
    EXPECT_EQ(stsd->size, k.stsd_size);
    const uint8_t* e = &c.bytes[stsd->at + 16];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 4), 4), k.entry);
    EXPECT_EQ(Be16(e + 32), k.w);
    EXPECT_EQ(Be16(e + 34), k.h);
    if (k.format == 4) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 90), 4), "d263");
      EXPECT_EQ(e[99], 10) << "level";
      continue;
    }
    const uint8_t* esds = e + 86;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(esds + 4), 4), "esds");
    EXPECT_EQ(esds[25], 0x20);
    // 31 samples of 1000..1030 bytes over 31 x 533 ticks: 31,465 bytes in 2.065 s, taken over
    // whole eighths of a second (16): 15,732 bytes a second.
    const UINT32 bytes_per_second = 31465 * 8 / 16;
    EXPECT_EQ(Be32(esds + 34), bytes_per_second * 8) << "average rate in bits per second";
    EXPECT_EQ(UINT32{esds[27]} << 16 | UINT32{esds[28]} << 8 | esds[29], bytes_per_second * 5 / 8);
    EXPECT_EQ(Be32(esds + 30), 157240u);
    EXPECT_EQ(Be32(esds + 43), 0x000001B0u);
    EXPECT_EQ(esds[53], 0xA0) << "the VOL follows the visual object";
    EXPECT_EQ(esds[70], 0xA0 + 17);
  }
}

// The bytes as lines of 32 in lowercase hex (as `xxd -p -c 32` prints them).
std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char b[3];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, "%02x", bytes[i]);
    out += b;
    if (i % 32 == 31 || i + 1 == bytes.size()) out += '\n';
  }
  return out;
}

// Whole movie boxes beside fixtures written once the table and entry tests above passed on the
// same records; a change of any byte shows here with its place. CLIP_FIXTURES_WRITE=1 writes
// them anew (then read the difference before keeping it).
TEST(ClipWriter, MovieBoxesMatchTheirFixturesByteForByte) {
  struct Case {
    const char* file;
    UINT32 frames, audio;
    UINT8 format, size;
  } const kCases[] = {
      {"moov-14-frames.hex", 14, 0, 2, 1},          {"moov-15-frames-12-blocks.hex", 15, 12, 2, 1},
      {"moov-31-frames-23-blocks.hex", 31, 23, 2, 1}, {"moov-h263-sqcif.hex", 31, 23, 4, 5},
      {"moov-h263-qcif.hex", 31, 23, 4, 2},
  };
  const bool write = std::getenv("CLIP_FIXTURES_WRITE") != nullptr;
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.file);
    const std::string got = Hex(Write(k.frames, k.audio, k.format, k.size).bytes);
    const std::string path = std::string(FIXTURE_DIR) + "/clip/" + k.file;
    if (write) std::ofstream(path) << got;
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream want;
    want << in.rdbuf();
    std::istringstream a(got), b(want.str());
    std::string la, lb;
    for (int line = 1; std::getline(b, lb); ++line) {
      ASSERT_TRUE(std::getline(a, la)) << "short after line " << line - 1;
      ASSERT_EQ(la, lb) << "line " << line << " (bytes from " << (line - 1) * 32 << ")";
    }
    EXPECT_FALSE(std::getline(a, la)) << "longer than the fixture";
  }
}

}  // namespace
