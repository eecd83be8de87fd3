// Sound through the DSP audio codec manager alone, each beside ffmpeg decoding the same file in
// the same run:
//
//   mp4_aac  the AAC of a 60-second audio-only MP4 (ffmpeg copies it out as ADTS frames, as the
//            music engine's AAC road hands them over)
//   mp3      a 60-second 128 kbit/s MP3
//
//   *_cpu_play_s    host CPU seconds from the job's start until the last frame has played: the
//                   codec manager answering the DSP's fill requests from its interrupt routine
//                   with four frames a buffer, the DSP stand-in decoding and the codec
//                   rendering its output (simulated fast time)
//   *_cpu_ffmpeg_s  host CPU seconds of `ffmpeg -threads 1 -i FILE -f null -` on the MP4 or MP3
//   *_ratio         the two's ratio

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_machine.h"

#include "NUCLEUS/plus_specific/board_port.h"
#include "VOZarod/MMCodecMgr/MMCodecManager.h"
#include "VOZarod/src/movie_engine.h"
#include "base/gc_engine.h"
#include "VOZarod/src/media_buffers.h"
#include "base/panic.h"
#include "base/platform.h"
#include "Startup/startup.h"
#include "base/state.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/power/power_manager.h"
#include "platform/arm926/cpu.h"
#include "platform/board/ak2443.h"
#include "platform/board/audio_out.h"
#include "platform/board/two_wire.h"
#include "platform/dm340/chip.h"
#include "platform/dm340/hpi.h"
#include "platform/dsp/dsp.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/sdram.h"
#include "support/paged_memory.h"

namespace {

namespace machine = nucleus::machine;

using Board = benchmachine::MediaBoard;

// Boots the engines beneath the codec manager and runs `body` as a task.
void RunMachine(std::function<void()> body) {
  benchmachine::Run(std::move(body), {.engines = true, .limit = 600 * sim::kSecond});
}

double ChildCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The frames of an ADTS or MP3 file by their headers' lengths.
std::vector<std::vector<uint8_t>> Frames(const std::vector<uint8_t>& f, bool adts) {
  static const unsigned kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  std::vector<std::vector<uint8_t>> out;
  for (size_t at = 0; at + 7 <= f.size();) {
    if (f[at] != 0xFF) break;
    size_t len = 0;
    if (adts) {
      len = (f[at + 3] & 3u) << 11 | f[at + 4] << 3 | f[at + 5] >> 5;
    } else if (kKbps[f[at + 2] >> 4] != 0 && ((f[at + 2] >> 2) & 3) == 0) {
      len = 144000 * kKbps[f[at + 2] >> 4] / 44100 + ((f[at + 2] >> 1) & 1);
    }
    if (len < 7 || at + len > f.size()) break;
    out.emplace_back(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + len));
    at += len;
  }
  return out;
}

// What the fill function hands out, from the DSP interrupt routine.
const std::vector<std::vector<uint8_t>>* g_frames = nullptr;
size_t g_next = 0;

// Up to `units` records {LE word count, the frame's words}; FALSE once every frame is out.
BOOL FillFrames(UINT8* buffer, UINT8 units) {
  if (g_next >= g_frames->size()) return FALSE;
  size_t at = 0;
  std::memset(buffer, 0, CMMCodecMgr::DSPCommBufferSize);
  for (UINT8 u = 0; u < units && g_next < g_frames->size(); ++u) {
    const auto& fr = (*g_frames)[g_next];
    const size_t words = (fr.size() + 1) / 2;
    if (at + 2 + 2 * words > CMMCodecMgr::DSPCommBufferSize) break;
    buffer[at] = static_cast<UINT8>(words);
    buffer[at + 1] = static_cast<UINT8>(words >> 8);
    std::memcpy(buffer + at + 2, fr.data(), fr.size());
    at += 2 + 2 * words;
    ++g_next;
  }
  return TRUE;
}

// A file made by ffmpeg, and the frames the codec manager hands out (for the MP4, its AAC
// copied out as ADTS frames).
struct Song {
  const char* name;
  DSP_CODEC_TYPE codec;
  std::string file;
  std::vector<std::vector<uint8_t>> frames;
  double play = 0, ffmpeg = 0;
  bool ended = false;
  size_t heard = 0;  // sample pairs the DSP sent to the codec that were not silence
};

bool Make(Song& s, const std::string& dir) {
  const bool aac = s.codec == MPEG4_AAC_DEC;
  const std::string src = "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"aevalsrc=0.3*sin(2*PI*(220+55*floor(t))*t)|"
                          "0.3*sin(2*PI*(330+33*floor(t))*t):s=44100:d=60\" ";
  s.file = dir + (aac ? "/a.mp4" : "/a.mp3");
  const std::string frames = dir + (aac ? "/a.aac" : "/a.mp3");
  if (std::system((src + (aac ? "-c:a aac -b:a 128k '" : "-c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0 '") + s.file + "'").c_str()) != 0) {
    return false;
  }
  if (aac && std::system(("ffmpeg -nostdin -loglevel error -y -i '" + s.file + "' -c:a copy -f adts '" + frames + "'").c_str()) != 0) {
    return false;
  }
  s.frames = Frames(ReadAll(frames), aac);
  return s.frames.size() > 1000;
}

// One job from its start until the last frame has played.
void Play(Song& s) {
  CMMCodecMgr* m = CMMCodecMgr::GetCodecMgr();
  g_frames = &s.frames;
  g_next = 0;
  const std::clock_t c0 = std::clock();
  if (!m->InitMediaCodec(s.codec, 2, 44100, 128000, FillFrames) || !m->RunCodec(TRUE)) return;
  // Sixty seconds and a little more: the last buffers are heard after the last fill.
  for (int t = 0; t < 90 && g_next < s.frames.size(); ++t) NU_Sleep(1000);
  NU_Sleep(1000);
  s.ended = g_next == s.frames.size();
  m->StopCodec();
  m->ExitMediaCodec();
  s.play = double(std::clock() - c0) / CLOCKS_PER_SEC;
}

// The machine starts once a process (the DSP interrupt's service is created once), so both
// songs play in one run.
void BM_CodecManager(benchmark::State& state) {
  char tmpl[] = "/tmp/codec_manager_bench.XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  Song songs[] = {{"mp4_aac", MPEG4_AAC_DEC, {}, {}}, {"mp3", MPEG4_MP3_DEC, {}, {}}};
  for (Song& s : songs) {
    if (!Make(s, dir)) {
      state.SkipWithError("ffmpeg could not make the files");
      return;
    }
  }
  for (auto _ : state) {
    Board b;
    Song* playing = nullptr;
    b.dsp.audio_port().set_tap([&playing](const int16_t* pcm, size_t frames, unsigned) {
      for (size_t i = 0; playing != nullptr && i < frames; ++i) playing->heard += pcm[2 * i] > 1000 || pcm[2 * i] < -1000;
    });
    RunMachine([&] {
      board::AudioOut out(sim::events(), b.chip.gpio, b.codec);
      for (Song& s : songs) {
        playing = &s;
        Play(s);
      }
      playing = nullptr;
    });
    for (Song& s : songs) {
      const double c0 = ChildCpu();
      if (std::system(("ffmpeg -nostdin -loglevel error -threads 1 -i '" + s.file + "' -f null -").c_str()) != 0) {
        state.SkipWithError("ffmpeg could not decode the file");
      }
      s.ffmpeg = ChildCpu() - c0;
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  for (const Song& s : songs) {
    if (!s.ended) state.SkipWithError("the codec manager did not hand out every frame");
    // Most of the minute was heard: the work measured is the decoding, not an idle run.
    if (s.heard < 44100 * 40) state.SkipWithError("the DSP did not play the song");
    const std::string n = s.name;
    state.counters[n + "_cpu_play_s"] = s.play;
    state.counters[n + "_cpu_ffmpeg_s"] = s.ffmpeg;
    state.counters[n + "_ratio"] = s.ffmpeg > 0 ? s.play / s.ffmpeg : 0;
    std::printf("figure codec_manager_%s_60s_cpu_s %.3f beside ffmpeg_decode_cpu_s %.3f\n", s.name, s.play, s.ffmpeg);
  }
}
BENCHMARK(BM_CodecManager)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
