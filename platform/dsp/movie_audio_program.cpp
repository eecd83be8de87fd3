// The movie images' audio decoder (see the header for the commands and the flow).

#include "platform/dsp/movie_audio_program.h"

#include <mpg123.h>
#include <neaacdec.h>
#include <opencore-amrnb/interf_dec.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/audiokit/host_codecs.h"
#include "platform/dsp/pcm_mark.h"
#include "platform/port/byte_io.h"

namespace dsp {
namespace {

constexpr uint16_t kLoad = 0x0913, kStart = 0x0914, kStop = 0x0915;
constexpr uint16_t kFill = 0x0950;
constexpr uint16_t kPcm = 6, kMp3 = 7, kAac = 10, kAmr = 11;
constexpr sim::Nanos kTick = 10 * sim::kMilli;
constexpr unsigned kRecords = 4;
constexpr size_t kAmrSlot = 64;
// Storage-format AMR-NB frame sizes by frame type, the type byte included.
constexpr uint8_t kAmrBytes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 0, 0, 0, 0, 0, 0, 1};

uint32_t join(uint16_t hi, uint16_t lo) { return (uint32_t{hi} << 16) | lo; }

// Bytes of the MPEG audio Layer III frame whose header starts `b`, 0 when it is none. A record
// of an odd-length frame carries one byte more, which is no part of the stream.
using hostcodec::mp3_frame_length;

unsigned rate_index(uint32_t rate) { return hostcodec::aac_rate_index(rate, 4); }

}  // namespace

struct MovieAudio::State {
  ~State() { close(); }

  Dsp* dsp = nullptr;
  bool loaded = false, running = false, holding = false;
  uint16_t codec = 0, channels = 2;
  uint32_t buf[2] = {0, 0}, size = 0, rate = 44100, seq = 0;
  unsigned next = 0, spf = 1024;
  uint64_t frac = 0;
  sim::EventId tick_id = 0;
  std::deque<int16_t> pcm;
  mpg123_handle* mh = nullptr;
  NeAACDecHandle aac = nullptr;
  void* amr = nullptr;

  void close() {
    if (dsp != nullptr && tick_id != 0) dsp->events().cancel(tick_id);
    tick_id = 0;
    if (mh != nullptr) mpg123_delete(mh);
    mh = nullptr;
    if (aac != nullptr) NeAACDecClose(aac);
    aac = nullptr;
    if (amr != nullptr) Decoder_Interface_exit(amr);
    amr = nullptr;
  }

  Program::Answer load(const Message& m) {
    const uint16_t c = m[2];
    if (c != kPcm && c != kMp3 && c != kAac && c != kAmr) return refuse(m);
    close();
    codec = c;
    buf[0] = join(m[4], m[5]);
    buf[1] = join(m[6], m[7]);
    size = join(m[8], m[9]);
    rate = join(m[14], m[15]);
    channels = std::clamp<uint16_t>(m[18], 1, 2);
    if (codec == kAmr) rate = 8000;
    if (rate < 8000 || rate > 48000) rate = 44100;
    spf = codec == kAmr ? 160 : codec == kMp3 ? 1152 : 1024;
    running = false;
    holding = false;
    next = 0;
    seq = 0;
    pcm.clear();
    if (codec == kMp3) open_mp3();
    if (codec == kAac) open_aac();
    if (codec == kAmr) amr = Decoder_Interface_init();
    loaded = true;
    Program::Answer a;
    a.words = {static_cast<uint16_t>(m[0] | kCmdComplete), 12, static_cast<uint16_t>(buf[0]),
               static_cast<uint16_t>(buf[1]), static_cast<uint16_t>(size), 1, 0, 0, 0,
               static_cast<uint16_t>(codec == kPcm ? 2 : channels), static_cast<uint16_t>(rate >> 16),
               static_cast<uint16_t>(rate)};
    return a;
  }

  static Program::Answer refuse(const Message& m) {
    Program::Answer a;
    a.words = {static_cast<uint16_t>(kCmdInvalidParam | (m[0] & kCmdMask))};
    return a;
  }

  void open_mp3() {
    mh = hostcodec::open_mpg123_feed();
  }

  void open_aac() {
    aac = NeAACDecOpen();
    NeAACDecConfigurationPtr c = NeAACDecGetCurrentConfiguration(aac);
    c->outputFormat = FAAD_FMT_16BIT;
    c->downMatrix = 1;
    c->dontUpSampleImplicitSBR = 1;
    NeAACDecSetConfiguration(aac, c);
    // The access units carry no header: an LC configuration of the load's rate and channels.
    unsigned char asc[2];
    const unsigned idx = rate_index(rate);
    asc[0] = static_cast<unsigned char>((2 << 3) | (idx >> 1));
    asc[1] = static_cast<unsigned char>(((idx & 1) << 7) | (channels << 3));
    unsigned long r = 0;
    unsigned char ch = 0;
    if (NeAACDecInit2(aac, asc, 2, &r, &ch) < 0) {
      NeAACDecClose(aac);
      aac = nullptr;
    }
  }

  void start() {
    // The port starts empty: a play ended while the codec's clock was stopped must not be
    // heard before this one (its rest would put the sound behind the picture).
    if (!running) dsp->audio_port().clear();
    running = true;
    if (tick_id == 0) tick_id = dsp->events().schedule_in(kTick, [this] { tick(); });
  }

  void stop() {
    running = false;
    if (tick_id != 0) dsp->events().cancel(tick_id);
    tick_id = 0;
  }

  void tick() {
    tick_id = dsp->events().schedule_in(kTick, [this] { tick(); });
    frac += rate;
    const size_t frames = frac / 100;
    frac %= 100;
    while (pcm.size() / 2 < frames) {
      // The buffer playing is done: the ARM refills it while the other one plays.
      if (holding) {
        ++seq;
        dsp->post_request({kFill, 4, static_cast<uint16_t>(seq >> 16), static_cast<uint16_t>(seq)});
        next ^= 1;
      }
      take(next);
      holding = true;
    }
    std::vector<int16_t> out(2 * frames);
    std::copy(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(out.size()), out.begin());
    pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(out.size()));
    dsp->audio_port().transmit(out.data(), frames, rate);
  }

  void silence(size_t frames) { pcm.insert(pcm.end(), 2 * frames, int16_t{0}); }

  void take(unsigned k) {
    uint8_t* b = size < 8 ? nullptr : dsp->sdram(buf[k], size);
    const bool empty = b == nullptr || std::all_of(b, b + 8, [](uint8_t x) { return x == 0; });
    if (codec == kPcm) {
      // Sound decoded on the ARM may start with silence: a buffer is unfilled only when it
      // still holds the mark written when it was last taken (the ARM clears its first 8 bytes
      // before it fills it, so the mark's second half tells).
      const bool unfilled = b == nullptr || (size >= sizeof kTakenPcmMark &&
                                             std::memcmp(b + 8, kTakenPcmMark + 8, sizeof kTakenPcmMark - 8) == 0);
      if (unfilled) return silence(std::max<size_t>(size / 4, 1));
      for (size_t i = 0; i + 3 < size; i += 4) {
        pcm.push_back(static_cast<int16_t>(byteio::le16(b + i)));
        pcm.push_back(static_cast<int16_t>(byteio::le16(b + i + 2)));
      }
      if (size >= sizeof kTakenPcmMark) std::memcpy(b, kTakenPcmMark, sizeof kTakenPcmMark);
      return;
    }
    if (empty) return silence(size_t{kRecords} * spf);
    if (codec == kAmr) {
      for (size_t slot = 0; slot < kRecords && (slot + 1) * kAmrSlot <= size; ++slot) {
        const uint8_t* s = b + slot * kAmrSlot;
        uint8_t frame[32] = {};
        frame[0] = s[0];
        for (size_t i = 1; i < sizeof frame; ++i) frame[i] = s[2 * i];
        decode_amr(frame);
      }
      return;
    }
    size_t pos = 0;
    for (unsigned r = 0; r < kRecords && pos + 2 <= size; ++r) {
      const size_t words = byteio::le16(b + pos);
      if (words == 0) break;
      pos += 2;
      if (2 * words > size - pos) {
        // A count running past the buffer: no frame.
        silence(spf);
        break;
      }
      if (codec == kMp3) {
        decode_mp3(b + pos, 2 * words);
      } else {
        decode_aac(b + pos, 2 * words);
      }
      pos += 2 * words;
    }
  }

  void push(const int16_t* s, size_t frames, unsigned ch) {
    for (size_t f = 0; f < frames; ++f) {
      pcm.push_back(s[f * ch]);
      pcm.push_back(s[f * ch + (ch > 1 ? 1 : 0)]);
    }
  }

  void decode_amr(const uint8_t* frame) {
    const unsigned type = (frame[0] >> 3) & 0xF;
    int16_t out[160] = {};
    if (amr != nullptr && kAmrBytes[type] != 0) Decoder_Interface_Decode(amr, frame, out, 0);
    push(out, 160, 1);
  }

  void decode_aac(const uint8_t* p, size_t n) {
    NeAACDecFrameInfo info{};
    void* out = aac == nullptr ? nullptr : NeAACDecDecode(aac, &info, const_cast<uint8_t*>(p), static_cast<unsigned long>(n));
    if (out == nullptr || info.error != 0 || info.channels == 0 || info.samples == 0) return silence(spf);
    push(static_cast<const int16_t*>(out), info.samples / info.channels, info.channels);
  }

  void decode_mp3(const uint8_t* p, size_t n) {
    // A unit with no frame keeps its time as silence; the decoder itself runs a frame behind.
    const size_t len = mp3_frame_length(p, n);
    if (mh == nullptr || len == 0 || len > n) return silence(spf);
    mpg123_feed(mh, p, len);
    for (;;) {
      off_t num = 0;
      unsigned char* audio = nullptr;
      size_t got = 0;
      const int rc = mpg123_decode_frame(mh, &num, &audio, &got);
      if (rc == MPG123_NEW_FORMAT) continue;
      if (rc != MPG123_OK) break;
      const int16_t* s = reinterpret_cast<const int16_t*>(audio);
      pcm.insert(pcm.end(), s, s + got / 2);
    }
  }
};

MovieAudio::MovieAudio() : s_(std::make_unique<State>()) {}
MovieAudio::~MovieAudio() = default;

bool MovieAudio::handle(Dsp& dsp, const Message& m, Program::Answer* answer) {
  s_->dsp = &dsp;
  Program::Answer done;
  done.words = {static_cast<uint16_t>(m[0] | kCmdComplete)};
  switch (m[0]) {
    case kLoad: *answer = s_->load(m); return true;
    case kStart:
      if (!s_->loaded) {
        *answer = State::refuse(m);
        return true;
      }
      s_->start();
      *answer = done;
      return true;
    case kStop:
      s_->stop();
      *answer = done;
      return true;
    default: return false;
  }
}

Program::Answer MovieAudioProgram::handle(Dsp& dsp, const Message& m) {
  Answer a;
  if (audio_.handle(dsp, m, &a)) return a;
  return Program::handle(dsp, m);
}

void register_movie_audio_programs() {
  for (const char* name : {"H264SBR", "MPEG4GSMAMRDEC", "MPEG4SBR", "MPEG4mp3dec", "SBRDECV2", "MPEG4ASPDEC",
                           "DIV311dec", "WMVWMADEC", "MP2"}) {
    register_program(name, [](const IdRecord& id) { return std::make_unique<MovieAudioProgram>(id); });
  }
}

}  // namespace dsp
