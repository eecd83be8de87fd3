// The music engine's detection and description of files: the format by magic or by three
// chained frame headers within the scanned span, the MP3 description (frame size, duration,
// time step, Xing and VBRI play times) against ffprobe and hand-built headers, and the tags
// against mutagen-inspect. Files are bytes in memory read through the engine's file tool, or
// made by ffmpeg and mutagen on the host.

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MPEMp3Format.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "api_fixture.h"
#include "tests/VOZarod/MusicEngine/music_file_board.h"
#include "tests/support/temp_dir.h"
#include "tests/support/music_engine_stop.h"

namespace {

using qnv5test::run;

std::string Be(uint64_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
  return s;
}
std::string Syncsafe(uint32_t v) {
  return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F), static_cast<char>((v >> 7) & 0x7F),
          static_cast<char>(v & 0x7F)};
}

// `count` frames of one header, the frame's length each, silence after the header.
std::string Frames(const std::string& header, size_t length, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += header + std::string(length - header.size(), '\0');
  return s;
}
const std::string kMpeg1("\xFF\xFB\x90\x00", 4);  // 128 kbit/s, 44100 Hz, stereo: 417 bytes
const std::string kMpeg2("\xFF\xF3\x80\xC0", 4);  // 64 kbit/s, 22050 Hz, mono: 208 bytes
const std::string kMpeg25("\xFF\xE3\x40\x00", 4);  // 32 kbit/s, 11025 Hz: 208 bytes

std::string Id3(const std::string& body, int version = 3) {
  return std::string("ID3") + static_cast<char>(version) + std::string(2, '\0') +
         Syncsafe(static_cast<uint32_t>(body.size())) + body;
}
std::string Id3Frame(const char* id, const std::string& body, int version = 3) {
  const auto n = static_cast<uint32_t>(body.size());
  return std::string(id, 4) + (version == 4 ? Syncsafe(n) : Be(n, 4)) + std::string(2, '\0') + body;
}
// An ADTS header of a frame of `length` bytes.
std::string Adts(size_t length) {
  return {'\xFF', '\xF1', '\x50', static_cast<char>(0x80 | ((length >> 11) & 3)), static_cast<char>(length >> 3),
          static_cast<char>(((length & 7) << 5) | 0x1F), '\xFC'};
}

class MusicDescriptionTest : public musictest::MusicFileTest {
 protected:
  MusicDescriptionTest() : MusicFileTest(u"/a/x.mp3") {}
  static std::string Bytes(const std::string& path) { return testsupport::ReadFile(path); }
  static std::u16string Text(const TAG_ELEMENT& e) {
    UNICHAR out[200] = {};
    MEI_GetTextFromID3Tag(out, e, 200);
    return reinterpret_cast<const char16_t*>(out);
  }
  void Release(MHINFO* info) { MEI_ReleaseID3Buffer(&info->ID3Info); }
};

TEST_F(MusicDescriptionTest, FormatsAreRecognisedByMagicOrByThreeChainedHeaders) {
  const std::string asf = std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
  const std::string adts = Adts(200) + std::string(193, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    MFFORMAT format;
    UINT32 first_frame;
  } const kCases[] = {
      {"MPEG-1 after junk", std::string(100, 'j') + Frames(kMpeg1, 417, 4), MF_MPEG1_LAYER3, 100},
      {"MPEG-2 mono", Frames(kMpeg2, 208, 4), MF_MPEG1_LAYER3, 0},
      {"MPEG-2.5", Frames(kMpeg25, 208, 4), MF_MPEG1_LAYER3, 0},
      {"ADTS, three headers", adts + adts + adts + std::string(200, '\0'), MF_AAC_ADTS, 0},
      {"ADTS, only two headers", adts + adts + std::string(400, '\0'), UNKOWN_FORMAT, 0},
      {"ADIF", "ADIF" + std::string(400, '\0'), MF_AAC_ADIF, 0},
      {"Ogg after an ID3v2 tag", Id3(std::string(90, '\0')) + "OggS" + std::string(400, '\0'), MF_OGG, 0},
      {"M4A", Be(24, 4) + "ftypM4A " + std::string(400, '\0'), MF_M4A, 0},
      {"WMA", asf + std::string(8, '\0') + "\x05" + std::string(400, '\0'), MF_WMA, 0},
      {"ASF header claiming 300 objects", asf + std::string(8, '\0') + "\x2C\x01" + std::string(400, '\0'), UNKOWN_FORMAT, 0},
      {"two MPEG frames only", Frames(kMpeg1, 417, 2), UNKOWN_FORMAT, 0},
      {"no frames", std::string(5000, 'x'), UNKOWN_FORMAT, 0},
  };
  Run([&] {
    DescribeEach(kCases, [&](const Case& c, MHINFO& info, BFDES& des) {
      EXPECT_EQ(info.FileFormat, c.format);
      if (c.format != UNKOWN_FORMAT) { EXPECT_EQ(des.FirstFramePtr, c.first_frame); }
      Release(&info);
    });
  });
}

TEST_F(MusicDescriptionTest, TheFrameScanStopsAtAFifthOfTheAudioAfterTheLeadingTag) {
  // 1,000,000 bytes, a 10,000-byte leading tag: the scan ends at 208,000. Its last window of
  // 8192 bytes starts at 206,608 and ends at 214,800, so three frames from 213,900 are still
  // found there and three from 214,500 no more.
  Run([&] {
    InitMusicEngine();
    for (const auto& [at, found] : {std::pair{213900, true}, std::pair{214500, false}}) {
      SCOPED_TRACE(at);
      std::string bytes = Id3(std::string(9990, '\0'));
      bytes += std::string(at - bytes.size(), 'j');
      bytes += Frames(kMpeg1, 417, 8);
      bytes += std::string(1000000 - bytes.size(), '\0');
      BFDES des;
      MHINFO info = Describe(bytes, &des);
      EXPECT_EQ(des.ID3Size, 10000);
      EXPECT_EQ(info.FileFormat, found ? MF_MPEG1_LAYER3 : UNKOWN_FORMAT);
      Release(&info);
    }
  });
}

std::string Vbri(uint32_t frames, uint16_t entries, uint16_t entry_bytes, uint16_t entry_frames) {
  std::string v = "VBRI" + Be(1, 2) + Be(0, 2) + Be(75, 2) + Be(100000, 4) + Be(frames, 4) + Be(entries, 2) +
                  Be(1, 2) + Be(entry_bytes, 2) + Be(entry_frames, 2);
  for (uint32_t i = 0; i < entries; ++i) v += Be(400, entry_bytes);
  return v;
}

// Hand-built variable-rate headers in the first of 21 frames.
std::string WithHeader(const std::string& header, size_t at, const std::string& frame = kMpeg1, size_t length = 417) {
  std::string first = frame + std::string(at - frame.size(), '\0') + header;
  first.resize(length, '\0');
  return first + Frames(frame, length, 20);
}
// A VBRI table longer than the file: the frame headers the detection chains lie in its entries.
std::string VbriPastTheEnd() {
  std::string b = WithHeader("", 36).substr(0, 36) + Vbri(10000, 512, 4, 100);
  b.resize(2000, '\0');
  b.replace(417, 4, kMpeg1);
  b.replace(834, 4, kMpeg1);
  return b;
}

TEST_F(MusicDescriptionTest, Mp3HeadersGiveFrameTimingAndVariableRatePlayTimes) {
  std::string toc;
  for (int i = 0; i < 100; ++i) toc += static_cast<char>(i * 255 / 100);
  const std::string xing10000 = "Xing" + Be(0x7, 4) + Be(10000, 4) + Be(4000000, 4) + toc;
  struct Case {
    const char* name;
    std::string bytes;
    UINT8 pres, channel, cvbr;
    UINT32 frame_size, play_time;
  } const kCases[] = {
      {"CBR", Frames(kMpeg1, 417, 21), 1, 2, MPE_CBR, 417, 21 * 417 * 8 / 128},
      {"CBR, padded first frame", std::string("\xFF\xFB\x92\x00", 4) + std::string(414, '\0') + Frames(kMpeg1, 417, 20), 1, 2, MPE_CBR,
       418, (418 + 20 * 417) * 8 / 128},
      {"Xing, 10,000 frames: whole seconds", WithHeader(xing10000, 36), 1, 2, MPE_VBR, 417, 261000},
      {"Info is constant rate", WithHeader("Info" + Be(0x7, 4) + Be(10000, 4) + Be(1, 4) + toc, 36), 1, 2, MPE_CBR, 417,
       21 * 417 * 8 / 128},
      {"Info in a 64 kbit/s frame: the stream's rate is the next frame's",
       WithHeader("Info" + Be(0x7, 4) + Be(20, 4) + Be(1, 4) + toc, 36, std::string("\xFF\xFB\x50\x00", 4), 208)
           .substr(0, 208) + Frames(kMpeg1, 417, 20),
       1, 2, MPE_CBR, 417, (208 + 20 * 417) * 8 / 128},
      {"Xing without its frame count", WithHeader("Xing" + Be(0x6, 4) + Be(1, 4) + toc, 36), 1, 2, MPE_CBR, 417,
       21 * 417 * 8 / 128},
      {"Xing of a mono MPEG-2 stream at 13", WithHeader("Xing" + Be(0x1, 4) + Be(1000, 4), 13, kMpeg2, 208), 1, 1, MPE_VBR,
       208, 26000},
      {"VBRI", WithHeader(Vbri(10000, 100, 2, 100), 36), 1, 2, MPE_VBRI, 417, 261224},
      {"VBRI of 600 entries", WithHeader(Vbri(10000, 600, 0, 100), 36), 0, 2, MPE_CBR, 0, 0},
      {"VBRI entries of 5 bytes", WithHeader(Vbri(10000, 10, 5, 100), 36), 0, 2, MPE_CBR, 0, 0},
      {"VBRI table past the bytes read", VbriPastTheEnd(), 0, 2, MPE_CBR, 0, 0},
      {"VBRI spans under 1 ms: constant rate", WithHeader(Vbri(3, 100, 2, 1), 36), 1, 2, MPE_CBR, 417,
       21 * 417 * 8 / 128},
  };
  Run([&] {
    DescribeEach(kCases, [&](const Case& c, MHINFO& info, BFDES& des) {
      ASSERT_EQ(info.FileFormat, MF_MPEG1_LAYER3);
      EXPECT_EQ(info.PRes, c.pres);
      if (c.pres == 0) return;
      EXPECT_EQ(info.Channel, c.channel);
      EXPECT_EQ(des.CVBRFlag, c.cvbr);
      EXPECT_EQ(des.BFrameSize, c.frame_size);
      EXPECT_EQ(info.TotalPlayTime, c.play_time);
      EXPECT_EQ(info.Layer, 1);
      if (c.channel == 2) {
        EXPECT_EQ(info.Bitrate, 128000u);
        EXPECT_EQ(info.SampleRate, 44100u);
        EXPECT_EQ(des.BFrameDuration, 26u);
        EXPECT_EQ(des.BFrameDefaultDTSus, 2612u);
      }
      if (c.cvbr == MPE_VBRI) { EXPECT_EQ(des.VBRITableSize, 100u); }
      if (c.cvbr == MPE_VBR) { EXPECT_EQ(std::memcmp(des.TOC, c.bytes.data() + 36 + 16, c.channel == 2 ? 100 : 0), 0); }
    });
  });
}

TEST_F(MusicDescriptionTest, EncodedFilesAgreeWithFfprobe) {
  struct Case {
    const char* name;
    const char* args;
    UINT32 rate;
    UINT8 channels, cvbr;
  } const kCases[] = {
      {"cbr.mp3", "-f lavfi -i sine=f=440:r=44100 -ac 2 -b:a 128k", 44100, 2, MPE_CBR},
      {"mono.mp3", "-f lavfi -i sine=f=440:r=22050 -ac 1 -b:a 32k", 22050, 1, MPE_CBR},
      {"low.mp3", "-f lavfi -i sine=f=440:r=8000 -ac 1 -b:a 16k", 8000, 1, MPE_CBR},
      {"vbr.mp3", "-f lavfi -i sine=f=440:r=48000 -ac 2 -q:a 5", 48000, 2, MPE_VBR},
  };
  Run([&] {
    InitMusicEngine();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const std::string host = tmp_ / c.name;
      run(std::string("ffmpeg -nostdin -loglevel error -y ") + c.args + " -c:a libmp3lame -t 7 '" + host + "'");
      const double probed = std::atof(
          run("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + host + "'").c_str());
      BFDES des;
      MHINFO info = Describe(Bytes(host), &des);
      ASSERT_EQ(info.PRes, 1u);
      EXPECT_EQ(info.SampleRate, c.rate);
      EXPECT_EQ(info.Channel, c.channels);
      EXPECT_EQ(des.CVBRFlag, c.cvbr);
      // Xing play times are whole seconds; constant-rate ones are the audio bytes' length.
      EXPECT_NEAR(info.TotalPlayTime, probed * 1000, c.cvbr == MPE_VBR ? 1000 : 200);
      Release(&info);
    }
  });
}

// Tags written by mutagen (and hand-built where mutagen will not write the case) against what
// mutagen-inspect reads back.
TEST_F(MusicDescriptionTest, TagsAgreeWithMutagen) {
  const std::string audio = Frames(kMpeg1, 417, 6);
  auto v1 = [](bool track) {
    std::string t = "TAG" + std::string("Title1") + std::string(24, '\0') + "Artist1" + std::string(23, '\0') + "Album1" +
                    std::string(24, '\0') + "1999" + std::string(28, 'c');
    t += track ? std::string("\0\x07", 2) : std::string("cc");
    return t + "\x11";
  };
  auto ape = [](uint32_t version, uint32_t size) {
    auto le = [](uint32_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                                                  static_cast<char>(v >> 24)}; };
    return "APETAGEX" + le(version) + le(size) + std::string(16, '\0');
  };
  const std::string title200(200, 'T');
  struct Case {
    const char* name;
    std::string bytes;
    INT32 id3_size, tag_size;
    const char16_t* title;
    UINT32 title_bytes;
    const char16_t* year;
    INT32 track;  // -1: none
  } const kCases[] = {
      {"ID3v1.0", audio + v1(false), 0, 128, u"Title1", 30, u"1999", -1},
      {"ID3v1.1", audio + v1(true), 0, 128, u"Title1", 30, u"1999", 7},
      {"UTF-16 with BOM", Id3(Id3Frame("TIT2", std::string("\x01\xFF\xFEH\0i\0", 7))) + audio, 27, 0, u"Hi", 4, nullptr, -1},
      {"TDRC then TYER", Id3(Id3Frame("TDRC", std::string("\0" "2001", 5)) + Id3Frame("TYER", std::string("\0" "2002", 5))) + audio,
       40, 0, nullptr, 0, u"2002", -1},
      {"200-byte title", Id3(Id3Frame("TIT2", std::string(1, '\0') + title200)) + audio, 221, 0, nullptr, 128, nullptr, -1},
      {"v2.4 sizes of 200 bytes", Id3(Id3Frame("TIT2", std::string(1, '\0') + title200, 4) + Id3Frame("TYER", std::string("\0" "2003", 5), 4), 4) + audio,
       236, 0, nullptr, 128, u"2003", -1},
      {"synchsafe 1000", Id3(Id3Frame("TIT2", std::string("\0x", 2)) + std::string(1000 - 12, '\0')) + audio, 1010, 0, u"x",
       1, nullptr, -1},
      {"APE 2000 of 100", audio + std::string(100, '\0') + ape(2000, 100), 0, 132, nullptr, 0, nullptr, -1},
      {"APE beyond the file", audio + ape(2000, 0x7FFFFFFF), 0, 0, nullptr, 0, nullptr, -1},
  };
  Run([&] {
    DescribeEach(kCases, [&](const Case& c, MHINFO& info, BFDES& des) {
      ASSERT_EQ(info.PRes, 1u);
      EXPECT_EQ(des.ID3Size, c.id3_size);
      EXPECT_EQ(des.TagSize, c.tag_size);
      const ID3_TAG& t = info.ID3Info;
      if (c.title != nullptr) { EXPECT_EQ(Text(t.Title), c.title); }
      EXPECT_EQ(t.Title.Size, c.title_bytes);
      if (c.year != nullptr) { EXPECT_EQ(Text(t.Year), c.year); }
      if (c.track >= 0) {
        ASSERT_EQ(t.Track.Size, 1u);
        EXPECT_EQ(t.Track.Info[0], c.track);
      } else {
        EXPECT_EQ(t.Track.Size, 0u);
      }
      // mutagen reads the same title from the same bytes; the engine keeps at most 128 bytes.
      if (c.title_bytes != 0) {
        const std::string host = tmp_ / "m.mp3";
        FILE* f = std::fopen(host.c_str(), "wbe");
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        const std::string inspected = run("mutagen-inspect '" + host + "'");
        const size_t at = inspected.find("TIT2=");
        ASSERT_NE(at, std::string::npos) << inspected;
        const std::string theirs = inspected.substr(at + 5, inspected.find('\n', at) - at - 5);
        const std::u16string ours = Text(t.Title);
        EXPECT_EQ(std::u16string(theirs.begin(), theirs.end()).substr(0, ours.size()), ours);
        EXPECT_EQ(ours.size(), std::min<size_t>(theirs.size(), c.title_bytes / (c.title_bytes == 4 ? 2 : 1)));
        if (c.track >= 0) { EXPECT_NE(inspected.find("TRCK=" + std::to_string(c.track)), std::string::npos) << inspected; }
      }
      Release(&info);
    });
  });
}

TEST_F(MusicDescriptionTest, TagTextsConvertIntoTheirBuffers) {
  auto element = [](const std::string& bytes, UINT8 enc, UINT8 bom) {
    return TAG_ELEMENT{static_cast<UINT32>(bytes.size()), enc, bom, reinterpret_cast<const UINT8*>(bytes.data())};
  };
  static const std::string le300(300, 'a'), be = std::string("\0H\0i", 4), utf8 = "Alb\xC3\xBCm", band = "Band";
  struct Case {
    const char* name;
    TAG_ELEMENT e;
    UINT32 size;
    std::u16string text;
  } const kCases[] = {
      {"300 UTF-16 bytes into 100", element(le300, UTF_16, BOM_LE), 100, std::u16string(99, u'\u6161')},
      {"big-endian marked", element(be, UTF_16, BOM_BE), 10, u"Hi"},
      {"encoding 2 is big-endian", element(be, UTF_16BE, BOM_NONE), 10, u"Hi"},
      {"UTF-8", element(utf8, UTF_8, BOM_NONE), 10, u"Alb\u00fcm"},
      {"UTF-8 cut", element(utf8, UTF_8, BOM_NONE), 4, u"Alb"},
      {"code page", element(band, TEXT_STRING, BOM_NONE), 3, u"Ba"},
      {"unknown encoding", element(band, 7, BOM_NONE), 10, u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UNICHAR out[128];
    std::memset(out, 0x55, sizeof out);
    const UINT32 n = MEI_GetTextFromID3Tag(out, c.e, c.size);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), c.text);
    EXPECT_EQ(n, c.text.size());
    EXPECT_EQ(out[c.size], 0x5555) << "written past the capacity";
  }
}

TEST_F(MusicDescriptionTest, APictureIsReadFromItsFrameOrNotAtAll) {
  const std::string jpeg = "\xFF\xD8" + std::string(500, 'p');
  auto apic = [&](const std::string& body) { return Id3Frame("APIC", body); };
  const std::string good = std::string("\0image/jpeg\0\x03" "desc\0", 18) + jpeg;
  const std::string audio = Frames(kMpeg1, 417, 4);
  struct Case {
    const char* name;
    std::string bytes;
    UINT32 offset;  // 0: the description's
    UINT32 size;
  } const kCases[] = {
      {"front cover", Id3(Id3Frame("TIT2", std::string("\0x", 2)) + apic(good)) + audio, 0, 502},
      {"version 4: a synchsafe frame size", Id3(Id3Frame("APIC", good, 4), 4) + audio, 10, 502},
      {"frame shorter than its texts", Id3(std::string("APIC") + Be(3, 4) + std::string(2, '\0') + good) + audio, 10, 0},
      {"picture over 1 MiB", Id3(std::string("APIC") + Be(0x100020, 4) + std::string(2, '\0') + good) + audio, 10, 0},
      {"no frame at the offset", Id3(apic(good)) + audio, 11, 0},
      {"frame past the file's end", Id3(std::string("APIC") + Be(0x8000, 4) + std::string(2, '\0') + good), 10, 0},
  };
  Run([&] {
    InitMusicEngine();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      MHINFO info = Describe(c.bytes);
      const UINT32 offset = c.offset != 0 ? c.offset : info.ID3Info.Apic.Size;
      if (c.offset == 0) {
        EXPECT_EQ(offset, 10u + 12u);
        EXPECT_STREQ(reinterpret_cast<const char*>(info.ID3Info.Apic.Info), "image/jpeg");
      }
      CMPEBFileTool::SetMemoryFile(reinterpret_cast<const UINT8*>(c.bytes.data()), static_cast<UINT32>(c.bytes.size()));
      const UINT32 n = MEI_ReadAPICData(u"/a/x.mp3", 0, 1, GENERAL, offset);
      CMPEBFileTool::SetMemoryFile(nullptr, 0);
      EXPECT_EQ(n, c.size);
      if (c.size != 0) { EXPECT_EQ(std::string(reinterpret_cast<const char*>(MPEAttachedPictureBuffer), n), jpeg); }
      Release(&info);
    }
  });
}

}  // namespace

namespace {

// The maps the repositioning uses: frame time stamps, the Xing table of contents (no 32-bit
// overflow in a 40 MiB file) and the VBRI table's spans (a table spanning no time maps to the
// start instead of looping).
TEST(Mp3Maps, TimeStampsAndOffsets) {
  CMPEMp3FrameParser parser;
  parser.SetVersion(1);
  for (UINT32 k : {0u, 1u, 100u, 10000u}) {
    EXPECT_EQ(parser.GetTimeStamp(k, 44100), static_cast<UINT32>(static_cast<float>(k * 1152) / 44.1f)) << k;
  }
  parser.SetVersion(2);
  EXPECT_EQ(parser.GetTimeStamp(1000, 22050), 26122u);

  static BFDES des;
  des = {};
  for (int i = 0; i < 100; ++i) des.TOC[i] = static_cast<UINT8>(i * 256 / 100);
  des.Bfilesize = 40u << 20;
  EXPECT_EQ(parser.GetVBRRandomFileOffset(90, &des), static_cast<UINT32>(UINT64{des.TOC[90]} * (40u << 20) / 256));
  EXPECT_EQ(parser.GetVBRRandomFileOffset(100, &des), 40u << 20);
  EXPECT_EQ(parser.GetVBRRandomFileOffset(150, &des), 40u << 20);

  des = {};
  des.VBRITable[0] = 100;
  des.VBRITable[1] = 200;
  des.VBRITable[2] = 300;
  des.VBRITableSize = 3;
  des.VBRITableScale = 2;
  des.VBRITotalDuration = 4000;
  struct Case {
    UINT32 time, offset;
  } const kCases[] = {{0, 100}, {999, 200}, {1000, 400}, {1500, 600}, {3999, 1200}, {5000, 1200}};
  for (const Case& c : kCases) {
    EXPECT_EQ(CMPEMp3FrameParser::GetVBRIRandomFileOffset(c.time, &des), c.offset) << c.time;
  }
  des.VBRITotalDuration = 2;  // under a millisecond per entry
  EXPECT_EQ(CMPEMp3FrameParser::GetVBRIRandomFileOffset(1, &des), 0u);
}

}  // namespace
