// The MP4/3GP parser: hand-built movie boxes for the walk's edge cases, every sample of clips
// ffmpeg made against ffprobe's packet list, the modem-side cache's track view, and mutations
// of real movie boxes in guarded bytes.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/mp4parser/iod.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/mp4parser/mp4trackinfo.h"
#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/mp4_playmgr.h"
#include "base/superpage.h"
#include "image_device.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using qnv5test::run;

// ---- Hand-built boxes ----

std::string U32(UINT32 v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string U16(UINT32 v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string Box(const std::string& type, const std::string& body) {
  return U32(static_cast<UINT32>(8 + body.size())) + type + body;
}
std::string Full(const std::string& type, UINT32 version, const std::string& body) {
  return Box(type, U32(version << 24) + body);
}
std::string Table(const std::string& type, const std::vector<UINT32>& words, UINT32 per_entry) {
  std::string body = U32(static_cast<UINT32>(words.size() / per_entry));
  for (UINT32 w : words) body += U32(w);
  return Full(type, 0, body);
}
std::string Mvhd() { return Full("mvhd", 0, U32(0) + U32(0) + U32(1000) + U32(2000) + std::string(80, '\0')); }
std::string Mdhd(UINT32 scale, UINT32 version = 0) {
  const std::string time = version == 1 ? U32(0) + U32(7) : U32(7);
  const std::string duration = version == 1 ? U32(0) + U32(600) : U32(600);
  return Full("mdhd", version, time + time + U32(scale) + duration + U16(0) + U16(0));
}
std::string Hdlr(const std::string& kind) { return Full("hdlr", 0, U32(0) + kind + std::string(12, '\0') + "name"); }
// Six samples in three chunks of two (one sample-to-chunk entry), 100 units apart.
std::string Stbl(const std::string& stsd = Full("stsd", 0, U32(0)),
                 const std::string& stsz = Full("stsz", 0, U32(0) + U32(6) + U32(10) + U32(11) + U32(12) + U32(13) +
                                                         U32(14) + U32(15))) {
  return Box("stbl", stsd + Table("stts", {6, 100}, 2) + Table("stsc", {1, 2, 1}, 3) + stsz +
                         Table("stco", {1000, 2000, 3000}, 1));
}
std::string Trak(const std::string& kind, const std::string& extra = "", const std::string& stbl = Stbl(),
                 UINT32 mdhd_version = 0) {
  return Box("trak", Full("tkhd", 0, std::string(80, '\0')) + extra +
                         Box("mdia", Mdhd(1000, mdhd_version) + Hdlr(kind) + Box("minf", stbl)));
}
std::string Moov(const std::string& body) { return Box("moov", Mvhd() + body); }

// An 'mp4a' entry whose ES descriptor carries the given AudioSpecificConfig; `padded` writes
// every descriptor size in the four-byte form.
std::string Mp4a(const std::string& asc, bool padded) {
  auto size = [&](size_t n) { return padded ? std::string("\x80\x80\x80", 3) + static_cast<char>(n) : std::string(1, static_cast<char>(n)); };
  const std::string dsi = std::string(1, 5) + size(asc.size()) + asc;
  const std::string dcd_body = std::string(1, 0x40) + U32(0x15000000 | 1536) + U32(64000) + U32(64000) + dsi;
  const std::string dcd = std::string(1, 4) + size(dcd_body.size()) + dcd_body;
  const std::string sl = std::string(1, 6) + size(1) + std::string(1, 2);
  const std::string es_body = U16(1) + std::string(1, 0) + dcd + sl;
  const std::string es = std::string(1, 3) + size(es_body.size()) + es_body;
  const std::string entry = std::string(6, '\0') + U16(1) + std::string(8, '\0') + U16(1) + U16(16) + U32(0) +
                            U16(16000) + U16(0) + Full("esds", 0, es);
  return Full("stsd", 0, U32(1) + Box("mp4a", entry));
}

class Mp4ParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // What the engine's per-file initialisation leaves for the parser.
    audioType = 0;
    mp4_Clear_videoType();
  }
  int Parse(const std::string& moov) {
    buffer_.assign(moov.begin(), moov.end());
    return mp4parser_main(buffer_.data(), static_cast<UINT32>(buffer_.size()));
  }
  std::vector<UINT8> buffer_;
};

TEST_F(Mp4ParserTest, WalkCases) {
  struct Case {
    const char* name;
    std::string moov;
    UINT8 tracks;
    std::vector<UINT32> kinds;
  };
  const std::string v = "vide", s = "soun";
  const Case kCases[] = {
      {"a 12-byte iods holds no descriptor", Moov(Full("iods", 0, "") + Trak(v)), 1, {Mp4Type("vide")}},
      {"a hint track gives its slot to the next", Moov(Trak("hint") + Trak(v) + Trak("odsm") + Trak(s)), 2,
       {Mp4Type("vide"), Mp4Type("soun")}},
      {"a tref other than 20 bytes is skipped whole",
       Moov(Trak(v, Box("tref", Box("dpnd", U32(1) + U32(2))))), 1, {Mp4Type("vide")}},
      {"a version-1 mdhd", Moov(Trak(s, "", Stbl(), 1)), 1, {Mp4Type("soun")}},
      {"a fifth track is read past", Moov(Trak(v) + Trak(s) + Trak(v) + Trak("text") + Trak(s)), 4,
       {Mp4Type("vide"), Mp4Type("soun"), Mp4Type("vide"), Mp4Type("text")}},
      {"a uuid box and an unknown box between tracks",
       Moov(Box("uuid", std::string(16, 'u') + "xx") + Trak(v) + Box("free", "abc") + Trak(s)), 2,
       {Mp4Type("vide"), Mp4Type("soun")}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Parse(c.moov), 0);
    ASSERT_EQ(MP4GetMovieTrackCount(g_Moov), c.tracks);
    for (UINT8 i = 0; i < c.tracks; ++i) EXPECT_EQ(MP4GetMediaType(g_Moov, i), c.kinds[i]) << int(i);
    EXPECT_EQ(MP4GetMediaType(g_Moov, c.tracks), 0u);
    EXPECT_EQ(g_Moov->trak[0].mdia.mdhd.timeScale, 1000u);
    EXPECT_EQ(g_Moov->trak[0].mdia.mdhd.duration, 600u);
  }
  // A 20-byte tref names the layer this track depends on.
  ASSERT_EQ(Parse(Moov(Trak(v) + Trak(v, Box("tref", Box("dpnd", U32(1)))))), 0);
  EXPECT_EQ(MP4IsEnhanceLayerTrack(g_Moov, 0), 0);
  EXPECT_EQ(MP4IsEnhanceLayerTrack(g_Moov, 1), 1);
  EXPECT_EQ(g_Moov->trak[1].tref.type.u32TrackID, 1u);
  EXPECT_EQ(TheSuperPage.streamMode, STREAM_VIDEO | STREAM_VIDEO_E);
}

TEST_F(Mp4ParserTest, RefusedMovies) {
  const std::string kCases[] = {
      "",
      Box("free", "x"),                        // no movie box
      Moov(""),                                // no track
      Moov(Trak("hint")),                      // no track the engine plays
      Moov(Trak("vide")).substr(0, 40),        // cut inside its header box
  };
  for (const std::string& moov : kCases) EXPECT_EQ(Parse(moov), -1) << moov.size();
}

// Samples through the chunk and sample walk: one sample-to-chunk entry serves every chunk, a
// constant size table ends only on the totals.
TEST_F(Mp4ParserTest, SampleWalk) {
  struct Case {
    const char* name;
    std::string stsz;
    std::vector<UINT32> offsets, sizes;
  };
  const Case kCases[] = {
      {"sizes from the table", Full("stsz", 0, U32(0) + U32(6) + U32(10) + U32(11) + U32(12) + U32(13) + U32(14) + U32(15)),
       {1000, 1010, 2000, 2012, 3000, 3014}, {10, 11, 12, 13, 14, 15}},
      {"one constant size", Full("stsz", 0, U32(50) + U32(6)), {1000, 1050, 2000, 2050, 3000, 3050}, {50, 50, 50, 50, 50, 50}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Parse(Moov(Trak("vide", "", Stbl(Full("stsd", 0, U32(0)), c.stsz)))), 0);
    for (size_t i = 0; i < 6; ++i) {
      tAUHeader au{};
      Get_AUInfo(MEDIA_VIDEO, &au);
      EXPECT_EQ(au.pData, c.offsets[i]) << i;
      EXPECT_EQ(au.u32Size, c.sizes[i]) << i;
      EXPECT_EQ(au.u32TimeStamp, 100 * i) << i;
    }
    EXPECT_EQ(total_vsamplecount, 6u);
    EXPECT_EQ(current_vsamplecount, 6u);
    EXPECT_EQ(SecondV_DTS, 500u + 5000);  // the last sample's time and the tail
  }
  // The frame rate from the smallest delta, as eight bits: 1000 / 3 = 333 keeps 77.
  ASSERT_EQ(Parse(Moov(Trak("vide", "", Box("stbl", Table("stts", {2, 40, 1, 3}, 2))))), 0);
  EXPECT_EQ(MP4GetFPS(g_Moov, 0), 77);
  char name[5];
  MP4TypeToString(Mp4Type("moov"), name);
  EXPECT_STREQ(name, "moov");
  MP4TypeToString(0x0001FF41, name);
  EXPECT_STREQ(name, "...A");
}

// The AudioSpecificConfig's object type decides the codec: AAC Main plays as LC, parametric
// stereo as SBR, what the decoder lacks as nothing; the descriptor's size form does not matter.
TEST_F(Mp4ParserTest, AudioObjectTypes) {
  struct Case {
    UINT8 object_type;
    bool padded;
    UINT8 codec;
  };
  const Case kCases[] = {{2, false, 2}, {2, true, 2}, {1, true, 2}, {29, false, 5}, {4, false, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(int(c.object_type) * 10 + c.padded);
    audioType = 0;
    // 16 kHz (index 8), mono.
    const std::string asc = {static_cast<char>(c.object_type << 3 | 8 >> 1), static_cast<char>((8 & 1) << 7 | 1 << 3)};
    ASSERT_EQ(Parse(Moov(Trak("soun", "", Stbl(Mp4a(asc, c.padded))))), 0);
    EXPECT_EQ(audioType, c.codec);
    EXPECT_EQ(audioESD.samplingFrequency, 16000u);
    EXPECT_EQ(audioESD.channelConfiguration, 1);
    EXPECT_EQ(audioESD.avgBitrate, 64000u);
    EXPECT_EQ(TheSuperPage.streamMode, STREAM_AUDIO);
    EXPECT_EQ(g_MMBuffer.AudioSpecificInfo[0], static_cast<UINT8>(asc[0]));
  }
}

// ---- Initial object descriptors ----

// An ES descriptor of a stream type (4 visual, 5 audio) with its decoder information.
std::string EsDescriptor(UINT8 stream, const std::string& info) {
  const std::string dcd = std::string(1, stream == 4 ? 0x20 : 0x40) + static_cast<char>(stream << 2 | 1) +
                          std::string("\x00\x10\x00", 3) + U32(128000) + U32(64000) + std::string(1, 5) +
                          static_cast<char>(info.size()) + info;
  const std::string body = U16(7) + std::string(1, 3) + std::string(1, 4) + static_cast<char>(dcd.size()) + dcd +
                           std::string("\x06\x01\x02", 3);
  return std::string(1, 3) + static_cast<char>(body.size()) + body;
}
std::string Iod(const std::string& descriptors) {
  const std::string body = U16(1 << 6 | 0xF) + std::string("\x01\x02\x03\x04\x05", 5) + descriptors;
  return std::string(1, 2) + static_cast<char>(body.size()) + body;
}

TEST_F(Mp4ParserTest, InitialObjectDescriptors) {
  std::string vol(20, '\0');
  for (size_t i = 0; i < vol.size(); ++i) vol[i] = static_cast<char>(0xA0 + i);
  const std::string aac = {0x12, 0x10};                   // AAC LC, 44.1 kHz, stereo
  const std::string sbr("\x2B\x92\x08\x00\x00", 5);  // with an SBR extension after it
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    UINT8 mode;
  };
  const Case kCases[] = {
      {"not an initial object descriptor", "\x03" + Iod(EsDescriptor(4, vol)).substr(1), 1, 0},
      {"a visual stream with 20 bytes of information", Iod(EsDescriptor(4, vol)), 0, STREAM_VIDEO},
      {"visual and audio", Iod(EsDescriptor(4, vol) + EsDescriptor(5, aac)), 0, STREAM_VIDEO | STREAM_AUDIO},
      {"a long audio configuration puts the next tag inside it", Iod(EsDescriptor(5, sbr)), 1, STREAM_AUDIO},
      {"an unknown stream type", Iod(EsDescriptor(6, aac)), 1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    visualESD.esID = audioESD.esID = 99;
    Mov.par_info.volB_data[0] = 0;
    TheSuperPage.streamMode = 0;
    EXPECT_EQ(parsingIOD(reinterpret_cast<const UINT8*>(c.bytes.data()), static_cast<UINT16>(c.bytes.size())), c.result);
    EXPECT_EQ(TheSuperPage.streamMode, c.mode);
    if (c.mode == 0) {
      EXPECT_EQ(visualESD.esID, 0) << "the records start cleared";
      EXPECT_EQ(audioESD.esID, 0);
    }
    if (c.mode & STREAM_VIDEO) {
      EXPECT_EQ(initialOD.ObjectDescriptorID, 1);
      EXPECT_EQ(initialOD.visualProfileLevelIndication, 4);
      EXPECT_EQ(visualESD.esID, 7);
      EXPECT_EQ(visualESD.avgBitrate, 64000u);
      ASSERT_EQ(Mov.par_info.volB_data[0], 20);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(Mov.par_info.volB_data + 1), 20), vol);
    }
    if (c.result == 0 && (c.mode & STREAM_AUDIO)) {
      EXPECT_EQ(audioType, 2);
      EXPECT_EQ(audioESD.samplingFrequency, 44100u);
      EXPECT_EQ(audioESD.channelConfiguration, 2);
    }
  }
  // Mutations, each in bytes that end at a guard page.
  const std::string seeds[] = {Iod(EsDescriptor(4, vol) + EsDescriptor(5, aac)), Iod(EsDescriptor(5, sbr))};
  testsupport::GuardedBytes guarded(4096);
  std::mt19937 random(133);
  for (int round = 0; round < 100000; ++round) {
    std::string m = seeds[round % 2];
    for (int e = 1 + static_cast<int>(random() % 4); e > 0 && !m.empty(); --e) {
      const size_t at = random() % m.size();
      if (random() % 5 == 0) {
        m.resize(at);
      } else {
        m[at] = static_cast<char>(random());
      }
    }
    parsingIOD(guarded.Place(m), static_cast<UINT16>(m.size()));
  }
}

// ---- Clips ffmpeg made, against ffprobe ----

struct Packet {
  int stream;
  UINT32 pos, size;
  long long dts;
  bool key;
  bool operator==(const Packet&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Packet& p) {
  return o << "{" << p.stream << " @" << p.pos << " " << p.size << " dts " << p.dts << (p.key ? " K}" : "}");
}

std::vector<Packet> Probe(const std::string& path, bool editlist) {
  std::istringstream lines(run(std::string("ffprobe -v error ") + (editlist ? "" : "-ignore_editlist 1 ") +
                               "-show_entries packet=stream_index,pos,size,dts,flags -of csv=p=0 '" + path + "'"));
  std::vector<Packet> out;
  for (std::string line; std::getline(lines, line);) {
    Packet p{};
    char flags[8] = {};
    if (std::sscanf(line.c_str(), "%d,%lld,%u,%u,%7s", &p.stream, &p.dts, &p.size, &p.pos, flags) == 5) {
      p.key = flags[0] == 'K';
      out.push_back(p);
    }
  }
  return out;
}

// The top-level movie box of a file.
std::string MoovOf(const std::string& file) {
  for (size_t at = 0; at + 8 <= file.size();) {
    UINT32 size = 0;
    read32AndConvertToLittleEndian(&size, reinterpret_cast<const UINT8*>(file.data() + at));
    if (file.compare(at + 4, 4, "moov") == 0) return file.substr(at, size);
    if (size < 8) break;
    at += size;
  }
  ADD_FAILURE() << "no movie box";
  return "";
}

bool IsSync(UINT8 track, UINT32 number) {
  const tSyncSampleAtom& stss = g_Moov->trak[track].mdia.minf.stbl.stss;
  if (stss.u32EntryCount == 0 && stss.u32SampleNumber == nullptr) return true;  // every sample
  for (UINT32 i = 0; i < stss.u32EntryCount; ++i) {
    UINT32 n = 0;
    read32AndConvertToLittleEndian(&n, stss.u32SampleNumber + 4 * i);
    if (n == number) return true;
  }
  return false;
}

// Every sample of the played kinds in decoding order, ours, as ffprobe lists them (by stream).
std::vector<Packet> Walk() {
  std::vector<Packet> out;
  const struct {
    MediaType kind;
    UINT8 track;
    UINT32* total;
    UINT32* current;
  } kinds[] = {{MEDIA_VIDEO, g_MMBuffer.u8VideoBTrackNo, &total_vsamplecount, &current_vsamplecount},
               {MEDIA_AUDIO, g_MMBuffer.u8AudioTrackNo, &total_asamplecount, &current_asamplecount},
               {MEDIA_TEXT, g_MMBuffer.u8TextTrackNo, &total_Tsamplecount, &current_Tsamplecount}};
  for (const auto& k : kinds) {
    if (k.track == kNoTrack) continue;
    for (UINT32 n = 1;; ++n) {
      tAUHeader au{};
      Get_AUInfo(k.kind, &au);
      out.push_back({k.track, au.pData, au.u32Size, au.u32TimeStamp, IsSync(k.track, n)});
      if (*k.current == *k.total) break;
    }
  }
  return out;
}

std::vector<Packet> ByStream(std::vector<Packet> p) {
  std::stable_sort(p.begin(), p.end(), [](const Packet& a, const Packet& b) { return a.stream < b.stream; });
  return p;
}

struct Clip {
  const char* name;
  std::string file;
  std::string args;  // ffmpeg's, between the inputs and the output
  bool editlist;     // ffprobe applies the file's edit lists (an empty edit delays a track)
  UINT8 video, audio;
  UINT8 streams;
  bool chunked;  // the video track's first stsc entry runs over several chunks of several samples
};

const char* const kPicture = "-f lavfi -i testsrc=size=64x48:rate=10 ";
const char* const kSound = "-f lavfi -i sine=frequency=440:sample_rate=16000 ";

std::vector<Clip> Clips(const testsupport::TempDir& dir) {
  // AMR for the 3GP clips comes from sox; ffmpeg stores it as it is.
  run("sox -n -r 8000 -c 1 -t amr-nb '" + dir / "s.amr" + "' synth 1 sine 440");
  run(std::string("ffmpeg -v error -y ") + kPicture + "-t 1 -pix_fmt yuv420p -c:v libx264 -profile:v baseline -g 4 '" +
      dir / "v.mp4" + "'");
  return {
      {"H.264 baseline and AAC", "a.mp4",
       std::string(kPicture) + kSound + "-t 1 -pix_fmt yuv420p -c:v libx264 -profile:v baseline -g 4 -c:a aac", false, 30, 2, 2, false},
      {"H.264 baseline and MP3", "b.mp4",
       std::string(kPicture) + kSound + "-t 1 -pix_fmt yuv420p -c:v libx264 -profile:v baseline -g 5 -c:a libmp3lame", false,
       30, 0, 2, false},
      {"MPEG-4 simple profile and AAC", "c.mp4", std::string(kPicture) + kSound + "-t 1 -c:v mpeg4 -g 5 -c:a aac", false, 20,
       2, 2},
      {"MPEG-4 with B-frames and AAC", "d.mp4", std::string(kPicture) + kSound + "-t 1 -c:v mpeg4 -bf 1 -g 6 -c:a aac", false,
       20, 2, 2, false},
      {"H.263 and AMR in 3GP", "e.3gp",
       "-f lavfi -i testsrc=size=128x96:rate=10 -i '" + dir / "s.amr" + "' -t 1 -c:v h263 -c:a copy", true, 10, 53, 2, false},
      {"H.264 behind an empty edit", "f.mp4", "-itsoffset 0.5 -i '" + dir / "v.mp4" + "' -c copy", true, 30, 0, 1, false},
      {"MPEG-4 and AAC in half-second chunks", "g.mp4",
       std::string(kPicture) + kSound + "-t 3 -c:v mpeg4 -g 5 -c:a aac -chunk_duration 500000", false, 20, 2, 2, true},
  };
}

TEST_F(Mp4ParserTest, EverySampleOfGeneratedClipsAsFfprobeListsIt) {
  testsupport::TempDir dir;
  for (const Clip& c : Clips(dir)) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.file;
    run("ffmpeg -v error -y " + c.args + " '" + path + "'");
    audioType = 0;
    mp4_Clear_videoType();
    const std::string moov = MoovOf(testsupport::ReadFile(path));
    ASSERT_EQ(Parse(moov), 0);
    EXPECT_EQ(mp4_Get_videoType(), c.video);
    EXPECT_EQ(audioType, c.audio);
    EXPECT_EQ(MP4GetMovieTrackCount(g_Moov), c.streams);
    if (c.chunked) {
      const tSampleToChunkAtom& stsc = g_Moov->trak[g_MMBuffer.u8VideoBTrackNo].mdia.minf.stbl.stsc;
      ASSERT_GE(stsc.u32EntryCount, 2u);
      UINT32 perChunk = 0, nextFirst = 0;
      read32AndConvertToLittleEndian(&perChunk, stsc.u32FirstChunk + 4);
      read32AndConvertToLittleEndian(&nextFirst, stsc.u32FirstChunk + 12);
      EXPECT_GT(perChunk, 1u);
      EXPECT_GT(nextFirst, 3u) << "the first entry covers chunks 1 to " << nextFirst - 1;
    }
    const std::vector<Packet> expected = ByStream(Probe(path, c.editlist));
    const std::vector<Packet> got = Walk();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << i;
    // The time scales the receive buffers turn times into milliseconds with.
    EXPECT_EQ(get_mp4timescale(STREAM_VIDEO), GetVideoTimescale());
    if (c.streams > 1) {
      EXPECT_EQ(get_mp4timescale(STREAM_AUDIO), GetAudioTimescale());
    }
    // A seek from the start walks the same samples again.
    init_AVSampleCount_forFastSeek();
    EXPECT_EQ(Walk(), got);
  }
}

// The modem-side cache's view: track kinds in ffprobe's stream order, and each track's samples
// (offset, size) in file order as ffprobe lists them.
TEST_F(Mp4ParserTest, CacheTrackView) {
  testsupport::TempDir dir;
  const std::string path = dir / "t.mp4";
  run(std::string("ffmpeg -v error -y ") + kPicture + kSound + "-t 1 -c:v mpeg4 -g 5 -c:a aac '" + path + "'");
  ASSERT_EQ(Parse(MoovOf(testsupport::ReadFile(path))), 0);
  MP4TrackInfo tracks;
  tracks.init();
  ASSERT_EQ(tracks.getTrackCount(), 2);
  EXPECT_EQ(tracks.getMediaType(0), Mp4Type("vide"));
  EXPECT_EQ(tracks.getMediaType(1), Mp4Type("soun"));
  EXPECT_EQ(tracks.getMediaType(2), 0u);
  std::vector<Packet> got;
  for (UINT32 t = 0; t < 2; ++t) {
    UINT32 offset = 0, size = 0;
    while (tracks.getNextSampleInfo(t, &offset, &size) > 0) got.push_back({static_cast<int>(t), offset, size, 0, false});
  }
  std::vector<Packet> expected = ByStream(Probe(path, false));
  for (Packet& p : expected) p.dts = 0, p.key = false;
  EXPECT_EQ(got, expected);
}

// A seek whose point lies past the last sound sample ends the sound; the picture is positioned
// at the key frame the seek names.
TEST_F(Mp4ParserTest, ASeekPastTheLastSoundEndsTheSound) {
  testsupport::TempDir dir;
  const std::string path = dir / "h.mp4";
  run(std::string("ffmpeg -v error -y ") + kPicture +
      "-f lavfi -i sine=sample_rate=16000:duration=1 -t 3 -c:v mpeg4 -g 5 -c:a aac '" + path + "'");
  const std::string moov = MoovOf(testsupport::ReadFile(path));
  ASSERT_EQ(Parse(moov), 0);
  ASSERT_EQ(Get_Iframe_info(), 0);
  ASSERT_EQ(Mov.Iframe_TotalCount, 6u);
  const s_MOV_Status status = MovSts;
  const UINT8 power = MovCtrl.pmpPower;
  ResetRxBuffers();
  MovCtrl.pmpPower = 1;
  MovSts.availAFrameInFile = MovSts.availVFrameInFile = 1;
  Mov.Iframe_count = 5;
  ASSERT_EQ(Iframe_Info[5].DTStime, 2000u);
  // As the seek leaves them: the walk from the start, totals open until the tables give them.
  init_AVSampleCount_forFastSeek();
  total_vsamplecount = total_asamplecount = total_Tsamplecount = 0x0FFFFFFF;
  tAUHeader audio{}, video{}, text{};
  UINT32 layers = 0;
  EXPECT_EQ(seek_move_point(255, 2000, &audio, &video, &text, &layers), 0);
  EXPECT_EQ(MovSts.availAFrameInFile, 0) << "no sound left";
  EXPECT_EQ(MovSts.availVFrameInFile, 1);
  EXPECT_EQ(current_vsamplecount, 21u) << "the fifth key frame";
  EXPECT_EQ(video.u32TimeStamp * 1000 / GetVideoTimescale(), 2000u);
  Free_Iframe_info();
  MovSts = status;
  MovCtrl.pmpPower = power;
}

// Mutations of real movie boxes: the walk, then every kind's samples to their end (or a bound,
// for a constant size claiming billions), and the cache's view, never read past the box.
TEST_F(Mp4ParserTest, MutatedMovieBoxesStayInside) {
  testsupport::TempDir dir;
  std::vector<std::string> seeds;
  for (const Clip& c : Clips(dir)) {
    run("ffmpeg -v error -y " + c.args + " '" + dir / c.file + "'");
    seeds.push_back(MoovOf(testsupport::ReadFile(dir / c.file)));
  }
  testsupport::GuardedBytes guarded(64 * 1024);
  std::mt19937 random(52);
  for (int round = 0; round < 100000; ++round) {
    std::string m = seeds[round % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !m.empty(); ++e) {
      const size_t at = random() % m.size();
      switch (random() % 4) {
        case 0: m[at] = static_cast<char>(random()); break;
        case 1: m[at] = static_cast<char>(m[at] ^ (1 << (random() % 8))); break;
        case 2: m.resize(at); break;
        default: m[at] = static_cast<char>(random() % 2 ? 0xFF : 0); break;
      }
    }
    audioType = 0;
    mp4_Clear_videoType();
    UINT8* p = guarded.Place(m);
    if (mp4parser_main(p, static_cast<UINT32>(m.size())) != 0) continue;
    for (MediaType k : {MEDIA_VIDEO, MEDIA_AUDIO, MEDIA_TEXT, MEDIA_VIDEO_E}) {
      for (int n = 0; n < 3000; ++n) {
        tAUHeader au{};
        Get_AUInfo(k, &au);
        const UINT32 total = k == MEDIA_VIDEO ? total_vsamplecount : k == MEDIA_AUDIO ? total_asamplecount
                             : k == MEDIA_TEXT ? total_Tsamplecount : total_Evsamplecount;
        const UINT32 current = k == MEDIA_VIDEO ? current_vsamplecount : k == MEDIA_AUDIO ? current_asamplecount
                               : k == MEDIA_TEXT ? current_Tsamplecount : current_Evsamplecount;
        if (current >= total) break;
      }
    }
    for (UINT8 t = 0; t < MP4GetMovieTrackCount(g_Moov); ++t) {
      MP4GetFPS(g_Moov, t);
      MP4GetSampleiFrame(g_Moov, t);
    }
    MP4TrackInfo tracks;
    tracks.init();
    for (UINT32 t = 0; t < tracks.getTrackCount(); ++t) {
      UINT32 offset = 0, size = 0;
      for (int n = 0; n < 3000 && tracks.getNextSampleInfo(t, &offset, &size) > 0; ++n) {
      }
    }
  }
}

}  // namespace
