// The MP4/3GP play manager on a board, with clips ffmpeg made on a card: what it refuses and
// says, the codecs it chooses, every sample stored in the receive buffers as ffprobe lists it,
// a truncated file played to its last whole sample, the key-frame table, and a scalable movie's
// two layers.

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/mp4_playmgr.h"
#include "base/superpage.h"
#include "movie_board.h"

namespace {

using namespace movie_test;

struct Packet {
  int stream;
  UINT32 pos, size, ms;
  bool key;
};

// ffprobe's packets of a file: stream, offset, size, decoding time in whole ms, key flag;
// `options` go before the entries asked for.
std::vector<Packet> Probe(const std::string& path, const std::string& options = "") {
  std::istringstream lines(qnv5test::run("ffprobe -v error " + options + "-show_entries "
                                         "packet=stream_index,pos,size,dts_time,flags -of csv=p=0 '" + path + "'"));
  std::vector<Packet> out;
  for (std::string line; std::getline(lines, line);) {
    Packet p{};
    double t = 0;
    char flags[8] = {};
    if (std::sscanf(line.c_str(), "%d,%lf,%u,%u,%7s", &p.stream, &t, &p.size, &p.pos, flags) == 5) {
      p.ms = static_cast<UINT32>(t * 1000 + 1e-6);
      p.key = flags[0] == 'K';
      out.push_back(p);
    }
  }
  return out;
}

std::vector<Packet> Stream(const std::vector<Packet>& all, int stream) {
  std::vector<Packet> out;
  for (const Packet& p : all) {
    if (p.stream == stream) out.push_back(p);
  }
  return out;
}

UINT32 DurationMs(const std::string& path) {
  double s = 0;
  std::sscanf(qnv5test::run("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'").c_str(), "%lf", &s);
  return static_cast<UINT32>(s * 1000 + 0.5);
}

// The play manager alone: the tests read the receive buffers themselves.
class Mp4PlayTest : public MovieBoard {
 protected:
  Mp4PlayTest() { quiet_streams_ = true; }

  // Plays a card file until the engine reports its end; whether it did.
  bool PlayToEnd(const std::u16string& path, UNSIGNED ticks = 20000) {
    recorder.log.clear();
    Play(path);
    return WaitFor([this] { return !recorder.Acks().empty() && recorder.Acks().back() == "done"; }, ticks);
  }
};

const char* const kAmrArgs = "-n -r 8000 -c 1 -t amr-nb";

TEST_F(Mp4PlayTest, MoviesThePlayRefusesAndWhatItSays) {
  const std::string mp4 = Clip("ok.mp4", "-f lavfi -i testsrc=size=64x48:rate=10 -t 1 -pix_fmt yuv420p -c:v libx264 -profile:v baseline");
  const std::string main = Clip("main.mp4", "-f lavfi -i testsrc=size=64x48:rate=10 -t 1 -pix_fmt yuv420p -c:v libx264 -profile:v main");
  const std::string bytes = testsupport::ReadFile(mp4);
  // The movie box comes last in ffmpeg's files: cut one byte of it, or claim more for the first box.
  std::string big = bytes;
  big[0] = 0x7F;
  struct Case {
    const char* name;
    std::string file, says;
  };
  const Case kCases[] = {
      {"a first box larger than the file", HostFile("big.mp4", big), "Can not found MOOV atom"},
      {"a movie box one byte short", HostFile("short.mp4", bytes.substr(0, bytes.size() - 1)), "File size over!"},
      {"H.264 main profile", main, "Not Support profile and video object type"},
  };
  std::vector<std::string> script;
  for (size_t i = 0; i < std::size(kCases); ++i) script.push_back("mcopy '" + kCases[i].file + "' ::c" + std::to_string(i) + ".mp4");
  script.push_back("mcopy '" + mp4 + "' ::ok.mp4");
  Card(16384, "-F 16 -s 2", script);
  RunEngine([&] {
    for (size_t i = 0; i < std::size(kCases); ++i) {
      SCOPED_TRACE(kCases[i].name);
      const std::string name = "/b/c" + std::to_string(i) + ".mp4";
      ASSERT_TRUE(PlayToEnd(std::u16string(name.begin(), name.end())));
      EXPECT_TRUE(Logged(kCases[i].says));
      EXPECT_EQ(TheSuperPage.streamMode, 0) << "the error end";
    }
    // The whole file plays.
    ASSERT_TRUE(PlayToEnd(u"/b/ok.mp4"));
    EXPECT_EQ(g_cp.vidCodec, H264_CODEC);
    EXPECT_EQ(recorder.Acks().front(), "start");
  });
}

// A 3GP of H.263 and AMR: the codecs, the playing time, and every sample of both streams in the
// receive buffers with ffprobe's offsets, sizes and times.
TEST_F(Mp4PlayTest, EverySampleIsStoredAsFfprobeListsIt) {
  const std::string amr = tmp_ / "s.amr";
  qnv5test::run(std::string("sox ") + kAmrArgs + " '" + amr + "' synth 1 sine 440");
  const std::string clip = Clip("a.3gp", "-f lavfi -i testsrc=size=128x96:rate=10 -i '" + amr + "' -t 1 -c:v h263 -c:a copy");
  const std::vector<Packet> packets = Probe(clip);
  const UINT32 duration = DurationMs(clip);
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::a.3gp"});
  RunEngine([&] {
    recorder.log.clear();
    Play(u"/b/a.3gp");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 5000));
    EXPECT_EQ(recorder.Acks().front(), "start");
    EXPECT_EQ(g_cp.audioCodec, GSMAMR_CODEC);
    EXPECT_EQ(g_cp.vidCodec, MPEG4_CODEC);
    EXPECT_TRUE(Logged("<<LOC_MP4>> Total playing time (" + std::to_string(duration) + " ms)"));
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 20000));
    const std::vector<Packet> video = Stream(packets, 0), audio = Stream(packets, 1);
    ASSERT_EQ(writeIndex, video.size());
    ASSERT_EQ(writeIndexA, audio.size());
    const std::string bytes = testsupport::ReadFile(clip);
    for (size_t i = 0; i < video.size(); ++i) {
      const V_BUFMGRTBL& e = VideoAu(static_cast<UINT32>(i));
      EXPECT_EQ(e.AuLength, video[i].size) << i;
      EXPECT_EQ(e.DTS, video[i].ms) << i;
      EXPECT_EQ(e.randomAccessFlag != 0, video[i].key) << i;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(MovPtr.VRxBuff + e.startbufptr), e.AuLength),
                bytes.substr(video[i].pos, video[i].size)) << i;
    }
    for (size_t i = 0; i < audio.size(); ++i) {
      const A_BUFMGRTBL& e = AudioAu(static_cast<UINT32>(i));
      EXPECT_EQ(e.AuLength, audio[i].size) << i;
      EXPECT_EQ(e.DTS, audio[i].ms) << i;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(MovPtr.ARxBuff + e.startbufptr), e.AuLength),
                bytes.substr(audio[i].pos, audio[i].size)) << i;
    }
  });
}

// The MPEG-4 profile decides the video decoder or refuses the clip; a picture above 150000
// pixels moves AAC to the ARM's decoder.
TEST_F(Mp4PlayTest, ProfilesAndPictureSizeChooseTheCodecs) {
  const std::string simple = Clip("m.mp4", "-f lavfi -i testsrc=size=64x48:rate=10 -t 1 -c:v mpeg4");
  const std::string bytes = testsupport::ReadFile(simple);
  // The profile and level of the visual object sequence header in the movie box's decoder
  // information (ffmpeg writes the movie box last).
  const size_t vos = bytes.rfind(std::string("\x00\x00\x01\xB0", 4));
  ASSERT_NE(vos, std::string::npos);
  ASSERT_GT(vos, bytes.rfind("moov"));
  struct Case {
    const char* name;
    std::string file;
    UINT8 video, audio;  // NO_VIDEO: refused
  };
  auto profile = [&](UINT8 pli) {
    std::string b = bytes;
    b[vos + 4] = static_cast<char>(pli);
    return HostFile("p" + std::to_string(pli) + ".mp4", b);
  };
  const char* sound = "-f lavfi -i sine=sample_rate=16000 -t 1 -c:v mpeg4 -c:a aac";
  const Case kCases[] = {
      {"simple profile level 0x0F", profile(0x0F), MPEG4_CODEC, NO_AUDIO},
      {"advanced simple profile 0xF0", profile(0xF0), MPEG4ASP_CODEC, NO_AUDIO},
      {"profile 0x10", profile(0x10), NO_VIDEO, NO_AUDIO},
      {"AAC beside 352 x 426", Clip("d.mp4", std::string("-f lavfi -i testsrc=size=352x426:rate=10 ") + sound), MPEG4_CODEC,
       AAC_CODEC},
      {"AAC beside 400 x 376", Clip("a.mp4", std::string("-f lavfi -i testsrc=size=400x376:rate=10 ") + sound), MPEG4_CODEC,
       ARM_AAC_CODEC},
  };
  std::vector<std::string> script;
  for (size_t i = 0; i < std::size(kCases); ++i) script.push_back("mcopy '" + kCases[i].file + "' ::c" + std::to_string(i) + ".mp4");
  Card(32768, "-F 16 -s 2", script);
  RunEngine([&] {
    for (size_t i = 0; i < std::size(kCases); ++i) {
      SCOPED_TRACE(kCases[i].name);
      recorder.log.clear();
      const std::string name = "/b/c" + std::to_string(i) + ".mp4";
      Play(std::u16string(name.begin(), name.end()));
      ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 5000));
      if (kCases[i].video == NO_VIDEO) {
        EXPECT_TRUE(Logged("Not Support profile and video object type"));
        EXPECT_NE(recorder.Acks().front(), "start");
      } else {
        EXPECT_EQ(recorder.Acks().front(), "start");
        EXPECT_EQ(g_cp.vidCodec, kCases[i].video);
        EXPECT_EQ(g_cp.audioCodec, kCases[i].audio);
        EXPECT_EQ(MovPowerMode, kCases[i].audio == ARM_AAC_CODEC ? POWER_MPEG4_ARMDSP_MORE : POWER_MPEG4Dec);
      }
      ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 20000));
    }
  });
}

// Decode tasks of the test's own drain the rings through the read side: every unit once, in
// order, with ffprobe's times and key frames; after a forward seek to the third key frame the
// video goes on from it and the sound from the first unit at or after its time.
TEST_F(Mp4PlayTest, DrainedRingsGiveEveryUnitOnceAlsoAfterASeek) {
  const std::string clip = Clip("s.mp4", "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=sample_rate=16000 "
                                         "-t 3 -c:v mpeg4 -g 5 -c:a aac");
  // The play's times are the tables' own: no edit list applied.
  const std::vector<Packet> packets = Probe(clip, "-ignore_editlist 1 ");
  const std::vector<Packet> video = Stream(packets, 0), audio = Stream(packets, 1);
  struct Got {
    UINT32 ms, size;
    bool key;
    bool operator==(const Got&) const = default;
  };
  auto expect = [](const std::vector<Packet>& from, size_t first, bool keys) {
    std::vector<Got> out;
    for (size_t i = first; i < from.size(); ++i) out.push_back({from[i].ms, from[i].size, keys && from[i].key});
    return out;
  };
  std::vector<Got> gotVideo, gotAudio;
  auto drain = [&] {
    while (readIndex < writeIndex) {
      const V_BUFMGRTBL e = VideoAu(readIndex);
      UINT8 discontinuity = 0, *data = nullptr;
      UINT32 index = 0, length = 0;
      int layer = 0;
      MovCtrl.checkVDTS = 0;
      // Read ahead of time: the stand-in decode tasks keep the play's clock, not this reader.
      const UINT32 clock = Mov.play_laptime;
      get_visualAU_fromVRxBuff(0, &discontinuity, &index, &data, &length, &layer);
      Mov.play_laptime = clock;
      gotVideo.push_back({e.DTS, length, e.randomAccessFlag != 0});
    }
    while (readIndexA < writeIndexA) {
      const A_BUFMGRTBL e = AudioAu(readIndexA);
      UINT8* data = nullptr;
      UINT32 length = 0, at = 0;
      get_audioAU_fromARxBuff(&data, &length, &at);
      gotAudio.push_back({e.DTS, length, false});
    }
  };
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::s.mp4"});
  RunEngine([&] {
    recorder.log.clear();
    Play(u"/b/s.mp4");
    ASSERT_TRUE(WaitFor([] { return writeIndex > 0; }, 5000));
    ASSERT_TRUE(WaitFor([&] {
      drain();
      return MovSts.availVFrameInFile == 0 && MovSts.availAFrameInFile == 0;
    }, 5000));
    drain();
    EXPECT_EQ(gotVideo, expect(video, 0, true));
    EXPECT_EQ(gotAudio, expect(audio, 0, false));
    ASSERT_TRUE(MovCtrl.seekable);
    ASSERT_GE(Mov.Iframe_TotalCount, 5u);
    // The control task's forward step: the key frame to go on from, then the event.
    gotVideo.clear();
    gotAudio.clear();
    ASSERT_NE(Iframe_Info, nullptr);
    Mov.Iframe_count = 3;
    const UINT32 point = Iframe_Info[3].DTStime;
    ASSERT_EQ(point, video[10].ms);
    NU_Set_Events(MovTaskEvents(T_LOCALPLAY), EV_FwdStepSeeking, NU_OR);
    ASSERT_TRUE(WaitFor([] { return readIndex == 0 && writeIndex > 0; }, 1000)) << "the rings emptied and refilled";
    ASSERT_TRUE(WaitFor([&] {
      drain();
      return MovSts.availVFrameInFile == 0 && MovSts.availAFrameInFile == 0;
    }, 5000));
    drain();
    EXPECT_EQ(gotVideo, expect(video, 10, true));
    size_t firstAudio = 0;
    while (firstAudio < audio.size() && audio[firstAudio].ms < point) ++firstAudio;
    EXPECT_EQ(gotAudio, expect(audio, firstAudio, false));
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 20000));
  });
}

// The pump intervals follow the buffered time: they grow while more than the target is stored
// (the stand-in decode tasks read nothing) and stay within 5 to 200 ticks for video, 1 to 200
// for sound. (The kernel took no new interval before: the timers kept their 10 ticks.)
TEST_F(Mp4PlayTest, PumpIntervalsStayWithinTheirBounds) {
  const std::string clip = Clip("l.mp4", "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=sample_rate=16000 "
                                         "-t 20 -c:v mpeg4 -g 10 -c:a aac");
  Card(16384, "-F 16 -s 2", {"mcopy '" + clip + "' ::l.mp4"});
  RunEngine([&] {
    recorder.log.clear();
    Play(u"/b/l.mp4");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 5000));
    auto reschedule = [](NU_TIMER* timer) {
      CHAR name[8];
      OPTION enable;
      UNSIGNED expirations, id, initial, again = 0;
      NU_Timer_Information(timer, name, &enable, &expirations, &id, &initial, &again);
      return again;
    };
    UNSIGNED videoMax = 0, audioMax = 0;
    ASSERT_TRUE(WaitFor([&] {
      if (recorder.Acks().back() == "done") return true;
      if (MovSts.localplayTask != MOVIE_TASK_RUN) return false;  // the timers go with the play
      const UNSIGNED v = reschedule(&nu_tid_vpumping), a = reschedule(&nu_tid_apumping);
      EXPECT_GE(v, 2u);  // 2 at the start, then adapted within 5 to 200
      EXPECT_LE(v, 200u);
      EXPECT_GE(a, 1u);
      EXPECT_LE(a, 200u);
      videoMax = std::max(videoMax, v);
      audioMax = std::max(audioMax, a);
      return false;
    }, 40000));
    EXPECT_EQ(videoMax, 200u) << "grown to the bound while the rings stayed full";
    // Growth by 1.2 truncated keeps a 2-tick interval at 2: the sound pump never slows down.
    EXPECT_EQ(audioMax, 2u);
  });
}

// A file cut inside its media data (movie box first): each stream stops at its last whole
// sample and the play ends normally.
TEST_F(Mp4PlayTest, ATruncatedFilePlaysToItsLastWholeSample) {
  const std::string clip = Clip("t.mp4", "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=sample_rate=16000 -t 1 "
                                         "-pix_fmt yuv420p -c:v libx264 -profile:v baseline -c:a aac -movflags +faststart");
  const std::string bytes = testsupport::ReadFile(clip);
  const UINT32 cut = static_cast<UINT32>(bytes.size() * 2 / 3);
  const std::string cutFile = HostFile("cut.mp4", bytes.substr(0, cut));
  const std::vector<Packet> packets = Probe(clip);
  size_t whole[2] = {0, 0};
  // Each stream's samples in order up to the first that does not fit.
  for (int s = 0; s < 2; ++s) {
    for (const Packet& p : Stream(packets, s)) {
      if (p.pos + p.size > cut) break;
      ++whole[s];
    }
  }
  Card(16384, "-F 16 -s 2", {"mcopy '" + cutFile + "' ::cut.mp4"});
  RunEngine([&] {
    ASSERT_TRUE(PlayToEnd(u"/b/cut.mp4"));
    EXPECT_TRUE(Logged("File size over!"));
    EXPECT_EQ(recorder.Acks().front(), "start") << "no error end";
    EXPECT_EQ(writeIndex, whole[0]);
    EXPECT_EQ(writeIndexA, whole[1]);
    EXPECT_GT(whole[0], 0u);
  });
}

// The key-frame table from the sync samples: ffprobe's key packets; with fewer than five sync
// samples no table and no seeking. Audio alone is seekable only above five seconds.
TEST_F(Mp4PlayTest, KeyFrameTableAndSeekability) {
  const std::string five = Clip("k5.mp4", "-f lavfi -i testsrc=size=64x48:rate=10 -t 2 -pix_fmt yuv420p -c:v libx264 "
                                          "-profile:v baseline -g 4 -keyint_min 4 -sc_threshold 0");
  const std::string four = Clip("k4.mp4", "-f lavfi -i testsrc=size=64x48:rate=10 -t 1.6 -pix_fmt yuv420p -c:v libx264 "
                                          "-profile:v baseline -g 4 -keyint_min 4 -sc_threshold 0");
  const std::string amr = tmp_ / "s.amr";
  qnv5test::run(std::string("sox ") + kAmrArgs + " '" + amr + "' synth 5 sine 440");
  const std::string sound = Clip("s.3gp", "-i '" + amr + "' -c:a copy");
  // The same sound claiming one millisecond more in its movie header.
  std::string longer = testsupport::ReadFile(sound);
  const size_t mvhd = longer.find("mvhd");
  ASSERT_NE(mvhd, std::string::npos);
  ASSERT_EQ(longer[mvhd + 4], 0) << "a version-0 header";
  const size_t at = mvhd + 4 + 4 + 8 + 4;  // type, version and flags, two times, the time scale
  UINT32 ms = 0;
  read32AndConvertToLittleEndian(&ms, reinterpret_cast<const UINT8*>(longer.data() + at));
  ASSERT_EQ(ms, 5000u);
  longer[at + 3] = static_cast<char>(longer[at + 3] + 1);
  const std::vector<Packet> keys = [&] {
    std::vector<Packet> k;
    for (const Packet& p : Probe(five)) {
      if (p.key) k.push_back(p);
    }
    return k;
  }();
  ASSERT_EQ(keys.size(), 5u);
  Card(16384, "-F 16 -s 2", {"mcopy '" + five + "' ::k5.mp4", "mcopy '" + four + "' ::k4.mp4",
                             "mcopy '" + sound + "' ::s.3gp", "mcopy '" + HostFile("l.3gp", longer) + "' ::l.3gp"});
  RunEngine([&] {
    recorder.log.clear();
    Play(u"/b/k5.mp4");
    ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 5000));
    EXPECT_TRUE(MovCtrl.seekable);
    ASSERT_EQ(Mov.Iframe_TotalCount, 5u);
    ASSERT_NE(Iframe_Info, nullptr);
    for (UINT32 i = 1; i <= 5; ++i) {
      EXPECT_EQ(Iframe_Info[i].Addr, keys[i - 1].pos) << i;
      EXPECT_EQ(Iframe_Info[i].Size, keys[i - 1].size) << i;
      EXPECT_EQ(Iframe_Info[i].DTStime, keys[i - 1].ms) << i;
      EXPECT_EQ(Iframe_Info[i].FrameNum, 4 * (i - 1) + 1) << i;
    }
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 20000));
    struct Case {
      const char16_t* file;
      bool seekable;
    };
    for (const Case& c : {Case{u"/b/k4.mp4", false}, Case{u"/b/s.3gp", false}, Case{u"/b/l.3gp", true}}) {
      recorder.log.clear();
      Play(c.file);
      ASSERT_TRUE(WaitFor([this] { return !recorder.Acks().empty(); }, 5000));
      EXPECT_EQ(MovCtrl.seekable != 0, c.seekable) << static_cast<int>(c.file[3]);
      ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 20000));
    }
  });
}

}  // namespace

namespace {

UINT32 Be32(const std::string& b, size_t at) {
  return UINT32{static_cast<UINT8>(b[at])} << 24 | UINT32{static_cast<UINT8>(b[at + 1])} << 16 |
         UINT32{static_cast<UINT8>(b[at + 2])} << 8 | static_cast<UINT8>(b[at + 3]);
}
void SetBe32(std::string& b, size_t at, UINT32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A scalable MPEG-4 movie: the second visual track is the enhancement layer. It is the clip's
// own video track copied with twice the media time scale (base 0, 100, 200 ms; enhancement 0,
// 50, 100 ms), the copy's samples sharing the base's bytes. The play alternates the layers; both
// reach their own rings whole, each unit once with ffprobe's times, also the enhancement units
// left when the base layer has stored its last one.
TEST_F(Mp4PlayTest, AnEnhancementLayerIsStoredBesideTheBase) {
  const std::string clip = Clip("s.mp4", "-f lavfi -i testsrc=size=64x48:rate=10 -t 0.6 -c:v mpeg4 -g 3");
  const std::string bytes = testsupport::ReadFile(clip);
  const size_t moov = bytes.rfind("moov") - 4;  // ffmpeg writes the movie box last
  ASSERT_EQ(moov + Be32(bytes, moov), bytes.size());
  std::string movie = bytes.substr(moov);
  const size_t trak = movie.find("trak") - 4;
  std::string layer = movie.substr(trak, Be32(movie, trak));
  const size_t tkhd = layer.find("tkhd") - 4, mdhd = layer.find("mdhd") - 4;
  ASSERT_EQ(layer[tkhd + 8], 0) << "version 0 headers";
  ASSERT_EQ(layer[mdhd + 8], 0);
  SetBe32(layer, tkhd + 20, 2);                            // track id
  SetBe32(layer, mdhd + 20, 2 * Be32(layer, mdhd + 20));  // time scale
  movie += layer;
  SetBe32(movie, 0, static_cast<UINT32>(movie.size()));
  const std::string scalable = HostFile("l.mp4", bytes.substr(0, moov) + movie);
  const std::vector<Packet> packets = Probe(scalable);
  const std::vector<Packet> base = Stream(packets, 0), enhance = Stream(packets, 1);
  ASSERT_EQ(base.size(), 6u);
  ASSERT_EQ(enhance.size(), 6u);
  ASSERT_EQ(enhance[1].ms, 50u);
  // Readers of the test's own empty both rings as the play fills them (the enhancement ring
  // holds 3 KB, less than the layer): every unit once, whole, with ffprobe's time.
  struct Got {
    UINT32 ms;
    std::string bytes;
    bool enhancement, discontinuous;
  };
  std::vector<Got> got[2];
  auto drain = [&] {
    while (readIndex < writeIndex) {
      const V_BUFMGRTBL& e = VideoAu(readIndex++);
      got[0].push_back({e.DTS, std::string(reinterpret_cast<const char*>(MovPtr.VRxBuff + e.startbufptr), e.AuLength),
                        e.bEnhance_layer != 0, e.bDiscontinuity != 0});
      vreadptr = e.endbufptr;
    }
    while (vereadIndex < vewriteIndex) {
      const V_BUFMGRTBL& e = EnhanceAu(vereadIndex++);
      got[1].push_back({e.DTS, std::string(reinterpret_cast<const char*>(MovPtr.VeRxBuff + e.startbufptr), e.AuLength),
                        e.bEnhance_layer != 0, e.bDiscontinuity != 0});
      vereadptr = e.endbufptr;
    }
  };
  Card(16384, "-F 16 -s 2", {"mcopy '" + scalable + "' ::l.mp4"});
  RunEngine([&] {
    recorder.log.clear();
    Play(u"/b/l.mp4");
    ASSERT_TRUE(WaitFor([] { return writeIndex > 0; }, 5000));
    ASSERT_TRUE(WaitFor([&] {
      drain();
      return MovSts.availVFrameInFile == 0 && got[1].size() >= enhance.size();
    }, 5000)) << got[0].size() << " base and " << got[1].size() << " enhancement units read";
    drain();
    EXPECT_EQ(EnhancePlayflag, 1);
    const std::vector<Packet>* expected[2] = {&base, &enhance};
    for (int l = 0; l < 2; ++l) {
      SCOPED_TRACE(l == 0 ? "base" : "enhancement");
      ASSERT_EQ(got[l].size(), expected[l]->size());
      for (size_t i = 0; i < got[l].size(); ++i) {
        const Packet& p = (*expected[l])[i];
        EXPECT_EQ(got[l][i].ms, p.ms) << i;
        EXPECT_EQ(got[l][i].bytes, bytes.substr(p.pos, p.size)) << i;
        EXPECT_EQ(got[l][i].enhancement, l == 1) << i;
        EXPECT_FALSE(got[l][i].discontinuous) << i;
      }
    }
    ASSERT_TRUE(WaitFor([this] { return recorder.Acks().back() == "done"; }, 20000));
  });
}

}  // namespace
