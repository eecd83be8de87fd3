// The AAC and Ogg Vorbis format kits: ADTS timing and the average-rate estimate, the ADIF
// header, the buffering units and repositioning of both forms; Ogg page headers, comments,
// the last page's play time and the landing on a page after a jump. Hand-built streams show
// the edge cases; files made by ffmpeg and oggenc are checked against ffprobe and
// vorbiscomment.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/MusicEngine/MPEAacBufferPot.h"
#include "VOZarod/MusicEngine/MPEOggBufferPot.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "api_fixture.h"
#include "tests/VOZarod/MusicEngine/music_file_board.h"
#include "VOZarod/src/movie_engine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/music_engine_stop.h"

namespace {

using qnv5test::run;

alignas(8) UINT8 gReceiveBuffer[0x100000];

std::string Le(uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// An ADTS header (7 bytes, no CRC) of a frame of `length` bytes at sampling index `sf`.
std::string Adts(size_t length, unsigned sf = 4) {
  return {'\xFF', '\xF1', static_cast<char>(0x40 | (sf << 2)), static_cast<char>(0x80 | ((length >> 11) & 3)),
          static_cast<char>(length >> 3), static_cast<char>(((length & 7) << 5) | 0x1F), '\xFC'};
}
std::string AdtsFrames(size_t length, int count, unsigned sf = 4) {
  std::string s;
  for (int i = 0; i < count; ++i) s += Adts(length, sf) + std::string(length - 7, static_cast<char>(i));
  return s;
}

// Bits written from the top of each byte.
struct BitWriter {
  std::string bytes;
  unsigned used = 0;
  void put(uint64_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      if (used % 8 == 0) bytes += '\0';
      // Past the value's 64 bits a field is zeros (the 72-bit copyright identifier).
      if (i < 64 && ((v >> i) & 1)) bytes.back() = static_cast<char>(bytes.back() | (0x80 >> (used % 8)));
      ++used;
    }
  }
};
// An ADIF header with one program configuration element of one stereo channel pair.
std::string AdifHeader(uint32_t bitrate, unsigned sf, bool copy_id = false, unsigned channels = 2) {
  BitWriter w;
  w.bytes = "ADIF";
  w.used = 32;
  w.put(copy_id, 1);
  if (copy_id) w.put(0x123456789ull, 72);
  w.put(0, 1);  // original/copy
  w.put(0, 1);  // home
  w.put(0, 1);  // constant rate
  w.put(bitrate, 23);
  w.put(0, 4);  // one program configuration element
  w.put(0, 20);  // buffer fullness
  w.put(0, 4);
  w.put(1, 2);  // LC
  w.put(sf, 4);
  w.put(1, 4);  // one front element
  w.put(0, 4);
  w.put(0, 4);
  w.put(0, 2);
  w.put(0, 3);
  w.put(0, 4);
  w.put(0, 1);
  w.put(0, 1);
  w.put(0, 1);
  w.put(channels == 2, 1);  // is_cpe
  w.put(0, 4);
  while (w.used % 8 != 0) w.put(0, 1);
  w.put(0, 8);  // no comment bytes
  return w.bytes;
}

// One Ogg page around `body` (no checksum: the kit does not check it).
std::string OggPage(const std::string& body, uint64_t granule, uint8_t type = 0, uint32_t seq = 0) {
  std::string lacing;
  size_t left = body.size();
  do {
    const size_t n = std::min<size_t>(left, 255);
    lacing += static_cast<char>(n);
    left -= n;
    if (n < 255) break;
  } while (true);
  return "OggS" + std::string(1, '\0') + static_cast<char>(type) + Le(granule, 8) + Le(7, 4) + Le(seq, 4) + Le(0, 4) +
         static_cast<char>(lacing.size()) + lacing + body;
}
std::string IdPacket(uint32_t rate, uint32_t nominal, uint8_t channels = 2) {
  return "\x01vorbis" + Le(0, 4) + static_cast<char>(channels) + Le(rate, 4) + Le(0, 4) + Le(nominal, 4) + Le(0, 4) +
         "\xB8\x01";
}
// A comment of "@" claims far more bytes than the packet holds.
std::string CommentPacket(const std::vector<std::string>& comments) {
  std::string p = "\x03vorbis" + Le(4, 4) + "test" + Le(comments.size(), 4);
  for (const std::string& c : comments) p += (c == "@" ? Le(100000, 4) + "ARTIST=x" : Le(c.size(), 4) + c);
  return p + "\x01";
}
// A stream of the two header pages, `pages` audio pages of `body` bytes and a last page whose
// granule position is `last_granule`.
std::string OggStream(uint32_t rate, uint32_t nominal, const std::vector<std::string>& comments, uint64_t last_granule,
                      int pages = 3, size_t body = 200) {
  std::string s = OggPage(IdPacket(rate, nominal), 0, 2, 0) + OggPage(CommentPacket(comments), 0, 0, 1);
  for (int i = 0; i < pages; ++i) s += OggPage(std::string(body, 'a'), last_granule * (i + 1) / (pages + 1), 0, 2 + i);
  return s + OggPage(std::string(body, 'z'), last_granule, 4, 2 + pages);
}

std::string Utf8(const TAG_ELEMENT& e) {
  return e.Info == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(e.Info), e.Size);
}

class MusicAacOggTest : public musictest::MusicFileTest {
 protected:
  MusicAacOggTest() : MusicFileTest(u"/a/x.aac") {}
  // Every unit the handler stores until the file ends, in the store's stream form.
  template <class Pot>
  std::vector<std::string> Units(Pot* pot, const std::string& bytes, BFDES* des, size_t limit = 200) {
    if (MovPtr.ARxBuff == nullptr) MovPtr.ARxBuff = gReceiveBuffer;
    CMPEBFileTool::SetMemoryFile(reinterpret_cast<const UINT8*>(bytes.data()), static_cast<UINT32>(bytes.size()));
    std::vector<std::string> units;
    UINT32 bi = 0, di = 0;
    EXPECT_TRUE(pot->BufferingInit(des));
    while (units.size() < limit && pot->IsRemainBufferedFile()) {
      EXPECT_TRUE(pot->BufferingNewFrame(&bi));
      while (di < bi) {
        std::string u(8192 + 2, '\0');
        CAUBufferMgr::GetAUFromAUBuffer(&di, reinterpret_cast<UINT8*>(u.data()), 8192, 1, FALSE);
        units.push_back(u);
      }
    }
    pot->BufferedFileClose();
    CMPEBFileTool::SetMemoryFile(nullptr, 0);
    return units;
  }
};

TEST_F(MusicAacOggTest, AdtsRatesRoundToKnownBitRatesAndTimeTheFrames) {
  struct Case {
    const char* name;
    std::string bytes;
    UINT8 pres;
    UINT32 bitrate, rate, frames;
  } const kCases[] = {
      {"372-byte frames at 44100 Hz estimate 127", AdtsFrames(372, 600), 1, 128000, 44100, 600},
      {"an estimate of exactly 112 rounds up", AdtsFrames(326, 600), 1, 128000, 44100, 600},
      {"an estimate of 400 is taken as 320", AdtsFrames(1163, 200), 1, 320000, 44100, 200},
      {"only the first 1000 frames count for the rate", AdtsFrames(100, 1000) + AdtsFrames(400, 200), 1, 32000,
       44100, 1200},
      {"48000 Hz", AdtsFrames(300, 300, 3), 1, 96000, 48000, 300},
      {"a reserved sampling index is refused", AdtsFrames(372, 100, 13), 0, 0, 0, 0},
      {"an estimate that rounds to 0 is refused", AdtsFrames(9, 3000, 11), 0, 0, 0, 0},
  };
  Run([&] {
    DescribeEach(kCases, [&](const Case& c, MHINFO& info, BFDES& des) {
      ASSERT_EQ(info.FileFormat, MF_AAC_ADTS);
      ASSERT_EQ(info.PRes, c.pres);
      if (c.pres == 0) return;
      EXPECT_EQ(info.Bitrate, c.bitrate);
      EXPECT_EQ(info.SampleRate, c.rate);
      EXPECT_EQ(info.TotalPlayTime, c.frames * 1024000 / c.rate) << "the frames' time, not the rounded rate's";
      EXPECT_EQ(des.BFrameDefaultDTSus, 1024000 / (c.rate / 100));
      EXPECT_EQ(des.BFrameDuration, 1024000 / c.rate);
      EXPECT_EQ(info.Channel, 0u);
    });
    BFDES des;
    Describe(AdtsFrames(372, 600), &des);
    EXPECT_EQ(des.BFrameDefaultDTSus, 2321u);
    EXPECT_EQ(des.BFrameDuration, 23u);
  });
  struct Rounding {
    UINT32 estimate;
    INT32 known;
  } const kRounding[] = {{0, 0}, {3, 0}, {4, 8}, {100, 96}, {104, 96}, {112, 128}, {127, 128}, {300, 320},
                         {320, 320}, {321, 320}, {400, 320}, {100000, 320}};
  for (const Rounding& r : kRounding) EXPECT_EQ(CMPEAacFrameParser::FindKnownBitrate(r.estimate), r.known) << r.estimate;
}

TEST_F(MusicAacOggTest, AdtsFramesAreBufferedOneAUnitAndRepositionedByFrameCount) {
  Run([&] {
    InitMusicEngine();
    // A cut last frame: its missing bytes come as zeros.
    std::string bytes = AdtsFrames(372, 40);
    bytes.resize(bytes.size() - 100);
    BFDES des;
    ASSERT_EQ(Describe(bytes, &des).PRes, 1u);
    CMPEAacFrameBufferPot pot;
    EXPECT_EQ(pot.GetPreBufferingCount(), 8u);
    const std::vector<std::string> units = Units(&pot, bytes, &des);
    ASSERT_EQ(units.size(), 40u);
    EXPECT_EQ(pot.GetDecodingUnit(), 4u);
    EXPECT_EQ(units[5].substr(0, 372), bytes.substr(5 * 372, 372));
    EXPECT_EQ(units[39].substr(0, 272), bytes.substr(39 * 372));
    EXPECT_EQ(units[39].substr(272, 100), std::string(100, '\0'));

    // A jump to 500 ms: frame 21 lies at 21 * 372; a jump that lands inside a frame goes to the
    // next one.
    CMPEBFileTool::SetMemoryFile(reinterpret_cast<const UINT8*>(bytes.data()), static_cast<UINT32>(bytes.size()));
    ASSERT_TRUE(pot.BufferingInit(&des));
    ASSERT_TRUE(pot.RandomPositionReBuffering(500));
    EXPECT_EQ(pot.GetReadFileOffset(), 21u * 372);
    EXPECT_EQ(pot.GetCurFrameCount(), 21u);
    EXPECT_EQ(pot.GetCurTimeStamp(), CMPEAacFrameParser::GetTimeStamp(21, 44100));
    EXPECT_FALSE(pot.IsFileEnd());
    ASSERT_TRUE(pot.RandomPositionReBuffering(des.Bfileinfo.TotalPlayTime));
    EXPECT_TRUE(pot.IsFileEnd());
    pot.BufferedFileClose();
    CMPEBFileTool::SetMemoryFile(nullptr, 0);

    // A frame too long for the decoder's input buffer (four units of at most 1598 bytes)
    // plays as silent units up to the next frame.
    const std::string damaged = AdtsFrames(372, 10) + AdtsFrames(2000, 1) + AdtsFrames(372, 10);
    ASSERT_EQ(Describe(damaged, &des).PRes, 1u);
    const std::vector<std::string> mended = Units(&pot, damaged, &des);
    ASSERT_EQ(mended.size(), 26u);
    for (size_t i = 10; i < 16; ++i) EXPECT_EQ(mended[i], std::string(8194, '\0')) << i;
    EXPECT_EQ(mended[16].substr(0, 372), damaged.substr(5720, 372));
  });
}

TEST_F(MusicAacOggTest, AdifHeadersGiveChunkTimingAndRefuseFastMoves) {
  struct Case {
    const char* name;
    std::string header;
    UINT8 pres;
    UINT32 bitrate, rate, step;
  } const kCases[] = {
      {"128000 bit/s at 44100 Hz", AdifHeader(128000, 4), 1, 128000, 44100, 27900},
      {"a copy ID shifts the fields", AdifHeader(64000, 3, true), 1, 64000, 48000, 55800},
      {"a rate under 1 kbit/s is refused", AdifHeader(999, 4), 0, 0, 0, 0},
      {"a reserved sampling index is refused", AdifHeader(128000, 14), 0, 0, 0, 0},
  };
  Run([&] {
    InitMusicEngine();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const std::string bytes = c.header + std::string(10000 - c.header.size(), '\x21');
      BFDES des;
      MHINFO info = Describe(bytes, &des);
      ASSERT_EQ(info.FileFormat, MF_AAC_ADIF);
      ASSERT_EQ(info.PRes, c.pres);
      if (c.pres == 0) continue;
      EXPECT_EQ(info.Bitrate, c.bitrate);
      EXPECT_EQ(info.SampleRate, c.rate);
      EXPECT_EQ(des.BFrameDefaultDTSus, c.step);
      EXPECT_EQ(des.BFrameSize, 4464u);
      EXPECT_EQ(info.TotalPlayTime, 10000u * 8 / (c.bitrate / 1000));

      CMPEAacFrameBufferPot pot;
      const std::vector<std::string> units = Units(&pot, bytes, &des);
      EXPECT_EQ(pot.GetPreBufferingCount(), 2u);
      EXPECT_EQ(pot.GetDecodingUnit(), 1u);
      ASSERT_EQ(units.size(), 3u);
      EXPECT_EQ(units[0].substr(0, 4464), bytes.substr(0, 4464));
      EXPECT_EQ(units[2].substr(0, 4464), bytes.substr(8928) + std::string(3 * 4464 - 10000, '\0'));
      // An ADIF stream has no frames to count a jump by.
      CMPEBFileTool::SetMemoryFile(reinterpret_cast<const UINT8*>(bytes.data()), static_cast<UINT32>(bytes.size()));
      ASSERT_TRUE(pot.BufferingInit(&des));
      EXPECT_FALSE(pot.RandomPositionReBuffering(100));
      pot.BufferedFileClose();
      CMPEBFileTool::SetMemoryFile(nullptr, 0);
    }
  });
}

TEST_F(MusicAacOggTest, EncodedAdtsFilesAgreeWithFfprobe) {
  struct Case {
    const char* name;
    const char* args;
    UINT32 rate;
    const char* seconds;
  } const kCases[] = {
      {"stereo.aac", "-f lavfi -i sine=f=440:r=44100 -ac 2 -b:a 128k", 44100, "20"},
      {"mono.aac", "-f lavfi -i sine=f=300:r=22050 -ac 1 -b:a 48k", 22050, "20"},
      {"high.aac", "-f lavfi -i anoisesrc=r=48000:a=0.3:seed=1 -ac 2 -b:a 256k", 48000, "20"},
      {"longer than the description reads", "-f lavfi -i anoisesrc=r=44100:a=0.3:seed=2 -ac 2 -b:a 160k", 44100, "30"},
  };
  Run([&] {
    InitMusicEngine();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const std::string host = tmp_ / c.name;
      run(std::string("ffmpeg -nostdin -loglevel error -y ") + c.args + " -c:a aac -t " + c.seconds + " -f adts '" + host + "'");
      // The true play time: the frames ffprobe counts, 1024 samples each.
      const double frames = std::atof(
          run("ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of default=nw=1:nk=1 '" + host + "'")
              .c_str());
      const double seconds = frames * 1024 / c.rate;
      MHINFO info = Describe(testsupport::ReadFile(host));
      ASSERT_EQ(info.PRes, 1u);
      EXPECT_EQ(info.SampleRate, c.rate);
      // Counted in frames, however the bit rate rounds: within half a percent of the true time
      // (the frames past what the description reads are estimated by their average size).
      EXPECT_NEAR(info.TotalPlayTime, seconds * 1000, seconds * 5);
    }
  });
}

TEST_F(MusicAacOggTest, OggHeadersGiveRatesPlayTimesAndComments) {
  struct Case {
    const char* name;
    std::string bytes;
    UINT8 pres;
    UINT32 time, step;
  } const kCases[] = {
      {"a granule of ten seconds", OggStream(44100, 128000, {}, 441000), 1, 10000, 51200},
      {"one sample less", OggStream(44100, 128000, {}, 440999), 1, 9000, 51200},
      {"64 kbit/s", OggStream(22050, 64000, {}, 22050 * 3), 1, 3000, 102400},
      {"a nominal rate under 1000 bit/s is refused", OggStream(44100, 999, {}, 441000), 0, 0, 0},
      {"a sampling rate of 0 is refused", OggStream(0, 128000, {}, 441000), 0, 0, 0},
      {"no last page in 16 KiB: the time from the rate",
       OggStream(44100, 128000, {}, 441000, 0) + std::string(20000, 'x'), 1, 0, 51200},
  };
  Run([&] {
    DescribeEach(kCases, [&](const Case& c, MHINFO& info, BFDES& des) {
      ASSERT_EQ(info.FileFormat, MF_OGG);
      ASSERT_EQ(info.PRes, c.pres);
      if (c.pres == 0) return;
      EXPECT_EQ(info.TotalPlayTime, c.time != 0 ? c.time : static_cast<UINT32>(c.bytes.size() * 8 / 128));
      EXPECT_EQ(des.BFrameDefaultDTSus, c.step);
      EXPECT_EQ(des.BFrameSize, 8192u);
      EXPECT_EQ(info.Channel, 2u);
    });
  });
}

TEST_F(MusicAacOggTest, OggCommentsBecomeTagTexts) {
  const std::string long_name(32, 'N');
  struct Case {
    const char* name;
    std::vector<std::string> comments;
    std::map<std::string, std::string> texts;  // tag element → text
  } const kCases[] = {
      {"used names in any case",
       {"title=Song", "TrackNumber=7", "DATE=2004", "ENCODER=x", "TRACK=9", "Album=LP", "genre=Pop", "COMMENT=c"},
       {{"Title", "Song"}, {"Track", "7"}, {"Year", "2004"}, {"Album", "LP"}, {"Genre", "Pop"}, {"Comment", "c"}}},
      {"the later of two artists", {"ARTIST=one", "ARTIST=two"}, {{"Artist", "two"}}},
      {"an empty value", {"TITLE="}, {{"Title", ""}}},
      {"a 32-byte field name drops them all", {"TITLE=Song", long_name + "=x"}, {}},
      {"an empty field name drops them all", {"ARTIST=a", "=x"}, {}},
      {"a comment past the packet's bytes ends the list", {"TITLE=Song", "@"}, {{"Title", "Song"}}},
  };
  Run([&] {
    InitMusicEngine();
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      MHINFO info = Describe(OggStream(44100, 128000, c.comments, 441000));
      ASSERT_EQ(info.PRes, 1u);
      const ID3_TAG& t = info.ID3Info;
      const std::map<std::string, const TAG_ELEMENT*> elements = {
          {"Title", &t.Title}, {"Artist", &t.Artist}, {"Album", &t.Album}, {"Track", &t.Track},
          {"Genre", &t.Genre}, {"Year", &t.Year},     {"Comment", &t.Comment}};
      for (const auto& [name, e] : elements) {
        const auto want = c.texts.find(name);
        if (want == c.texts.end()) {
          EXPECT_EQ(e->Info, nullptr) << name;
        } else {
          EXPECT_EQ(Utf8(*e), want->second) << name;
          EXPECT_EQ(e->TextEnc, UTF_8) << name;
        }
      }
      MEI_ReleaseID3Buffer(&info.ID3Info);
    }
  });
}

TEST_F(MusicAacOggTest, EncodedOggFilesAgreeWithFfprobeAndVorbiscomment) {
  Run([&] {
    InitMusicEngine();
    const std::string wav = tmp_ / "in.wav", ogg = tmp_ / "song.ogg";
    run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=f=440:r=44100 -ac 2 -t 12.5 '" + wav + "'");
    run("oggenc -Q -b 128 -t 'Ünïcode title' -a Artist -l Album -N 3 -G Rock -d 2001 -c 'comment=note' -o '" + ogg +
        "' '" + wav + "'");
    const double seconds =
        std::atof(run("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + ogg + "'").c_str());
    MHINFO info = Describe(testsupport::ReadFile(ogg));
    ASSERT_EQ(info.PRes, 1u);
    EXPECT_EQ(info.SampleRate, 44100u);
    EXPECT_EQ(info.Bitrate, 128000u);
    EXPECT_EQ(info.TotalPlayTime, static_cast<UINT32>(seconds) * 1000);
    // What vorbiscomment lists, by the kit's names.
    const std::map<std::string, const TAG_ELEMENT*> elements = {
        {"TITLE", &info.ID3Info.Title},       {"ARTIST", &info.ID3Info.Artist}, {"ALBUM", &info.ID3Info.Album},
        {"TRACKNUMBER", &info.ID3Info.Track}, {"GENRE", &info.ID3Info.Genre},   {"DATE", &info.ID3Info.Year},
        {"COMMENT", &info.ID3Info.Comment}};
    std::istringstream listed(run("vorbiscomment -l '" + ogg + "'"));
    int seen = 0;
    for (std::string line; std::getline(listed, line);) {
      const size_t eq = line.find('=');
      std::string name = line.substr(0, eq);
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      const auto e = elements.find(name);
      if (e == elements.end()) continue;
      ++seen;
      EXPECT_EQ(Utf8(*e->second), line.substr(eq + 1)) << name;
    }
    EXPECT_EQ(seen, 7);
    MEI_ReleaseID3Buffer(&info.ID3Info);
  });
}

TEST_F(MusicAacOggTest, OggIsBufferedRawAndRepositionedOntoAPage) {
  Run([&] {
    InitMusicEngine();
    // 20 MB in pages of about 10 KiB, 600 s in all at 44100 Hz.
    const int pages = 2000;
    const uint64_t total = 600ull * 44100;
    std::string bytes = OggPage(IdPacket(44100, 128000), 0, 2, 0) + OggPage(CommentPacket({}), 0, 0, 1);
    std::vector<size_t> starts;
    for (int i = 0; i < pages; ++i) {
      starts.push_back(bytes.size());
      std::string body(10000, static_cast<char>('a' + i % 26));
      bytes += OggPage(body, total * (i + 1) / pages, i + 1 == pages ? 4 : 0, 2 + i);
    }
    ASSERT_GT(bytes.size(), 20000000u);
    BFDES des;
    MHINFO info = Describe(bytes, &des);
    ASSERT_EQ(info.PRes, 1u);
    ASSERT_EQ(info.TotalPlayTime, 600000u);

    CMPEOggFrameBufferPot pot;
    EXPECT_EQ(pot.GetPreBufferingCount(), 4u);
    CMPEBFileTool::SetMemoryFile(reinterpret_cast<const UINT8*>(bytes.data()), static_cast<UINT32>(bytes.size()));
    if (MovPtr.ARxBuff == nullptr) MovPtr.ARxBuff = gReceiveBuffer;
    ASSERT_TRUE(pot.BufferingInit(&des));
    ASSERT_TRUE(pot.RandomPositionReBuffering(300000));
    const UINT32 at = pot.GetReadFileOffset();
    // Half the file: the page after the middle, or a later one whose time reaches the target.
    EXPECT_GE(at, bytes.size() / 2);
    EXPECT_LT(at, bytes.size() / 2 + 3 * 10100);
    EXPECT_EQ(bytes.substr(at, 4), "OggS");
    EXPECT_NE(std::find(starts.begin(), starts.end(), at), starts.end());
    EXPECT_GE(pot.GetCurTimeStamp(), 300000u);
    EXPECT_LE(pot.GetCurTimeStamp(), 301000u);
    EXPECT_TRUE(pot.IsCodecRestartNeeded());
    EXPECT_FALSE(pot.IsFileEnd());
    // A target on the last page ends the play; so does one at the end.
    ASSERT_TRUE(pot.RandomPositionReBuffering(599900));
    EXPECT_TRUE(pot.IsFileEnd());
    ASSERT_TRUE(pot.RandomPositionReBuffering(600000));
    EXPECT_TRUE(pot.IsFileEnd());
    EXPECT_FALSE(pot.IsCodecRestartNeeded());
    pot.BufferedFileClose();
    CMPEBFileTool::SetMemoryFile(nullptr, 0);

    // Units are the next 8192 bytes whatever pages they cut; the last is padded with zeros.
    const std::string small = OggStream(44100, 128000, {}, 441000, 60, 300);
    ASSERT_EQ(Describe(small, &des).PRes, 1u);
    CMPEOggFrameBufferPot raw;
    const std::vector<std::string> units = Units(&raw, small, &des);
    ASSERT_EQ(units.size(), (small.size() + 8191) / 8192);
    EXPECT_EQ(units[0].substr(0, 8192), small.substr(0, 8192));
    const size_t tail = small.size() % 8192;
    EXPECT_EQ(units.back().substr(0, tail), small.substr(small.size() - tail));
    EXPECT_EQ(units.back().substr(tail, 8192 - tail), std::string(8192 - tail, '\0'));
  });
}

}  // namespace
