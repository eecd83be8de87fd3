// The music decoder program "mp3dec".
//
//   0x0913 load {codec (7 MP3, 6 PCM, 10 AAC, 14 Ogg Vorbis), large buffers, buffer 1 32, buffer 2 32, size 32,
//          scratch 32, scratch size 32, samples per second 32, bytes per second 32, channels,
//          block align, options} -> {length 12, buffer 1, buffer 2, size, 3 version words,
//          return code, channels, samples per second 32}
//   0x0914 start {serial port}    0x0915 stop (the sound already decoded stays for a start)
//   0x0940 echo: also restarts the data flow (the ARM clears its buffers and counts with it):
//          nothing decoded is kept and the next buffer asked for is buffer 1 again
//
// Buffers. MP3: `size` bytes each, holding up to 4 units {LE 16-bit word count, the words};
// each unit is one frame (the bytes past the frame's own length are ignored, a unit without a
// frame header plays one frame of silence, and a unit whose count runs past the buffer plays
// silence). PCM: `size` 16-bit words each of interleaved stereo at the load's rate.
// AAC under the image "AACHEDEC": as MP3, each unit one ADTS frame. AAC under "ADIF" and Ogg
// Vorbis: `size` 16-bit words each of the file's bytes as they come (an ADIF stream from its
// header on; an Ogg stream whose pages the program finds itself); a taken buffer is marked as
// a PCM one is. Their load looks at buffer 1, which the ARM fills before it: the reply's
// samples per second are the rate found there (else the load's), and for Ogg Vorbis its
// return-code word is the nominal kbit/s and its channel word the stream's. Damaged frames,
// blocks and packets play as silence.
//
// Flow. Every 10 ms of simulated time while started the program sends 10 ms of sound to the
// serial port (silence when it has none). While less than two frames are decoded it takes the
// buffer it asked for last (a first count of 0 means the ARM did not fill it: it asks again)
// and asks for the next one with 0x0950 {length 4, sequence 32}: buffer 1 first, then 2, 1 ...
// A taken buffer is cleared (a PCM buffer is marked taken, see kTakenMark). Nothing outside the
// two buffers is ever read. A song of MP3 or ADTS frames, after a load or an echo, first takes
// four buffers as fast as the ARM fills them and only then starts sounding (the pre-roll).
//
// Equaliser (DSP words): 0x106..0x10A five band gains in dB (60 Hz, 250 Hz, 1 kHz, 4 kHz,
// 12 kHz peaking filters), taken while 0x10B is 1, which the program then clears; 0x10C 1 turns
// the equaliser on. Band energies of the sound played go to 0x10D..0x116, each 0xCC plus the
// band's level in 2 dB steps above -100 dB full scale (low byte).

#include "platform/dsp/audio_decoder_program.h"

#include <mpg123.h>
#include <neaacdec.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/audiokit/host_codecs.h"
#include "platform/dsp/dsp.h"
#include "platform/dsp/music_stream_decoders.h"
#include "platform/dsp/pcm_mark.h"
#include "platform/port/byte_io.h"

namespace dsp {
namespace {

constexpr uint16_t kLoad = 0x0913, kStart = 0x0914, kStop = 0x0915;
constexpr uint16_t kFill = 0x0950;
constexpr uint16_t kMp3 = 7, kPcm = 6, kAac = 10, kOgg = 14;
constexpr sim::Nanos kTick = 10 * sim::kMilli;
constexpr unsigned kUnitsPerBuffer = 4;
// A song of frames starts sounding once the program holds four buffers: the ARM keeps the
// output muted until it has handed over that many units, so what played before would be lost.
// Ten ticks without a fill end the wait (a song of fewer units).
constexpr unsigned kPrerollBuffers = 4, kPrerollPatience = 10;
// What a taken PCM buffer starts with until the ARM fills it again.
constexpr const uint8_t (&kTakenMark)[16] = kTakenPcmMark;
constexpr uint16_t kEqBands = 0x106, kEqNew = 0x10B, kEqOn = 0x10C, kEnergy = 0x10D;
constexpr double kEqFreq[5] = {60, 250, 1000, 4000, 12000};
constexpr double kEnergyFreq[10] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

uint32_t join(uint16_t hi, uint16_t lo) { return (uint32_t{hi} << 16) | lo; }

// A peaking filter (the audio EQ cookbook's), one per band and channel.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1[2] = {0, 0}, x2[2] = {0, 0}, y1[2] = {0, 0}, y2[2] = {0, 0};
  void set(double freq, double gain_db, unsigned rate) {
    const double A = std::pow(10.0, gain_db / 40.0);
    const double w = 2 * M_PI * std::min(freq, rate * 0.45) / rate;
    const double alpha = std::sin(w) / 2.0;  // Q = 1
    const double a0 = 1 + alpha / A;
    b0 = (1 + alpha * A) / a0;
    b1 = -2 * std::cos(w) / a0;
    b2 = (1 - alpha * A) / a0;
    a1 = b1;
    a2 = (1 - alpha / A) / a0;
  }
  double run(int ch, double x) {
    const double y = b0 * x + b1 * x1[ch] + b2 * x2[ch] - a1 * y1[ch] - a2 * y2[ch];
    x2[ch] = x1[ch];
    x1[ch] = x;
    y2[ch] = y1[ch];
    y1[ch] = y;
    return y;
  }
};

class AudioDecoderProgram : public Program {
 public:
  using Program::Program;
  ~AudioDecoderProgram() override {
    if (dsp_ != nullptr && tick_ != 0) dsp_->events().cancel(tick_);
    if (mh_ != nullptr) mpg123_delete(mh_);
    if (raw_ != nullptr) NeAACDecClose(raw_);
  }

  Answer handle(Dsp& dsp, const Message& m) override {
    dsp_ = &dsp;
    switch (m[0]) {
      case kLoad: return load(m);
      case kStart:
        if (!loaded_) return refuse(m, kCmdInvalidParam);
        running_ = true;
        if (tick_ == 0) tick_ = dsp.events().schedule_in(kTick, [this] { tick(); });
        if (!requested_ && prefilled_ == 0) ask();
        return done(m);
      case kStop:
        running_ = false;
        if (tick_ != 0) dsp.events().cancel(tick_);
        tick_ = 0;
        return done(m);
      case kCmdEcho:
        if (loaded_) restart_flow(true);
        return Program::handle(dsp, m);
      default: return Program::handle(dsp, m);
    }
  }

 private:
  Answer load(const Message& m) {
    const uint16_t codec = m[2];
    if (codec != kMp3 && codec != kPcm && codec != kAac && codec != kOgg) return refuse(m, kCmdInvalidParam);
    const bool same = codec == codec_ && stream_ != nullptr;
    codec_ = codec;
    buf_[0] = join(m[4], m[5]);
    buf_[1] = join(m[6], m[7]);
    size_ = join(m[8], m[9]);
    rate_ = join(m[14], m[15]);
    channels_ = m[18];
    if (rate_ < 8000 || rate_ > 48000) rate_ = 44100;
    running_ = false;
    if (tick_ != 0) dsp_->events().cancel(tick_);
    tick_ = 0;
    seq_ = 0;
    uint16_t word8 = 0;
    if (codec_ == kAac || codec_ == kOgg) {
      const auto kind = codec_ == kOgg                   ? MusicStreamDecoder::kVorbis
                        : id().program == "ADIF"         ? MusicStreamDecoder::kAdif
                                                         : MusicStreamDecoder::kAdts;
      const size_t bytes = buffer_bytes();
      const uint8_t* b = bytes == 0 ? nullptr : dsp_->sdram(buf_[0], static_cast<uint32_t>(bytes));
      // An ADTS unit starts with its word count.
      const size_t skip = kind == MusicStreamDecoder::kAdts ? 2 : 0;
      std::unique_ptr<MusicStreamDecoder> fresh = make_music_stream_decoder(kind);
      if (b != nullptr && bytes > skip && fresh->probe(b + skip, bytes - skip)) {
        framed_song_ = kind == MusicStreamDecoder::kAdts;
        stream_ = std::move(fresh);
      } else if (!same) {
        // A reload after a jump finds no stream start: the decoder set up so far goes on.
        framed_song_ = false;
        stream_ = std::move(fresh);
      }
      if (stream_->rate >= 8000 && stream_->rate <= 96000) rate_ = stream_->rate;
      if (stream_->channels != 0) channels_ = stream_->channels;
      if (codec_ == kOgg) word8 = stream_->kbps;
    } else {
      stream_.reset();
      framed_song_ = codec_ == kMp3;
    }
    restart_flow(false);
    prefilled_ = stream_ != nullptr ? 2 : 0;
    loaded_ = true;
    return done(m, {12, static_cast<uint16_t>(buf_[0]), static_cast<uint16_t>(buf_[1]), static_cast<uint16_t>(size_), 1,
                    0, 0, word8, static_cast<uint16_t>(codec_ == kPcm ? 2 : channels_),
                    static_cast<uint16_t>(rate_ >> 16), static_cast<uint16_t>(rate_)});
  }

  // `mark`: the ARM has cleared its buffers; until it fills them again they are not sound.
  void restart_flow(bool mark) {
    pcm_.clear();
    next_ = 0;
    if (stream_ != nullptr) stream_->restart();
    for (uint32_t a : buf_) {
      uint8_t* b = mark && marks_taken() && size_ != 0 ? dsp_->sdram(a, static_cast<uint32_t>(buffer_bytes())) : nullptr;
      if (b != nullptr && buffer_bytes() >= sizeof kTakenMark) std::memcpy(b, kTakenMark, sizeof kTakenMark);
    }
    requested_ = false;
    prefilled_ = 0;
    preroll_ = framed_song_ ? kPrerollBuffers : 0;
    idle_ticks_ = 0;
    if (codec_ != kMp3) return;
    // One decoder for the program's life: opening the feed again starts it afresh.
    if (mh_ != nullptr && mpg123_open_feed(mh_) != MPG123_OK) {
      mpg123_delete(mh_);
      mh_ = nullptr;
    }
    if (mh_ == nullptr) mh_ = hostcodec::open_mpg123_feed();
  }

  void ask() {
    ++seq_;
    requested_ = true;
    dsp_->post_request({kFill, 4, static_cast<uint16_t>(seq_ >> 16), static_cast<uint16_t>(seq_)});
  }

  // The buffers whose bytes are read whole: sound, or a stream.
  bool raw_stream() const { return codec_ == kOgg || (codec_ == kAac && id().program == "ADIF"); }
  bool marks_taken() const { return codec_ == kPcm || raw_stream(); }
  size_t buffer_bytes() const { return codec_ == kPcm || raw_stream() ? size_t{size_} * 2 : size_t{size_}; }

  void tick() {
    tick_ = dsp_->events().schedule_in(kTick, [this] { tick(); });
    // Two frames ahead, as a decoder working from its two buffers keeps (once what the
    // pre-roll took has drained).
    const unsigned spf = codec_ == kPcm ? 1152u : stream_ != nullptr ? stream_->frame_samples : spf_;
    const bool rolling = preroll_ > 0;
    const bool hungry = rolling || pcm_.size() / 2 < 2 * size_t{spf};
    bool took = false;
    if (hungry && prefilled_ > 0) {
      // The ARM fills both buffers before the load: they are taken before any is asked for,
      // and the first it fills on request is buffer 1 again. One it left empty is skipped.
      if (!raw_stream() || !unfilled(next_)) took = take(next_);
      next_ ^= 1;
      --prefilled_;
    } else if (hungry) {
      if (requested_ && take(next_)) {
        next_ ^= 1;
        requested_ = false;
        took = true;
      }
      if (!requested_ || dsp_->word(kArmcr) == 0) ask();
    }
    if (rolling) {
      // A song that has no more to give starts with what it has.
      idle_ticks_ = took ? 0 : idle_ticks_ + 1;
      if (took) --preroll_;
      if (idle_ticks_ >= kPrerollPatience) preroll_ = 0;
    }
    frac_ += rate_;
    const size_t frames = frac_ / 100;
    frac_ %= 100;
    std::vector<int16_t> out(2 * frames, 0);
    const size_t have = rolling ? 0 : std::min(out.size(), pcm_.size());
    std::copy(pcm_.begin(), pcm_.begin() + static_cast<std::ptrdiff_t>(have), out.begin());
    pcm_.erase(pcm_.begin(), pcm_.begin() + static_cast<std::ptrdiff_t>(have));
    equalise(out.data(), frames);
    // The energies are a display's: ten a second are plenty.
    if (++ticks_ % 10 == 0) energies(out.data(), frames);
    dsp_->audio_port().transmit(out.data(), frames, rate_);
  }

  // A stream buffer the ARM cleared and never filled.
  bool unfilled(unsigned k) {
    const uint8_t* b = dsp_->sdram(buf_[k], 16);
    return b == nullptr || std::all_of(b, b + 16, [](uint8_t x) { return x == 0; });
  }

  // Takes buffer `k`; false when the ARM left it empty.
  bool take(unsigned k) {
    const size_t bytes = buffer_bytes();
    uint8_t* b = bytes == 0 ? nullptr : dsp_->sdram(buf_[k], static_cast<uint32_t>(bytes));
    if (b == nullptr) return false;
    if (marks_taken()) {
      if (bytes >= sizeof kTakenMark && std::memcmp(b, kTakenMark, sizeof kTakenMark) == 0) return false;
      if (raw_stream()) {
        stream_->feed(b, bytes, &pcm_);
      } else {
        // Little-endian samples, as the host keeps them.
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
        std::vector<int16_t> samples(bytes / 2);
        if (!samples.empty()) std::memcpy(samples.data(), b, 2 * samples.size());
        pcm_.insert(pcm_.end(), samples.begin(), samples.end());
      }
      std::memset(b, 0, bytes);
      if (bytes >= sizeof kTakenMark) std::memcpy(b, kTakenMark, sizeof kTakenMark);
      return true;
    }
    size_t pos = 0;
    unsigned units = 0;
    for (; units < kUnitsPerBuffer && pos + 2 <= bytes; ++units) {
      const size_t words = byteio::le16(b + pos);
      if (words == 0) break;
      pos += 2;
      const size_t n = std::min(2 * words, bytes - pos);
      decode_unit(b + pos, n, n < 2 * words);
      pos += n;
    }
    if (units == 0) return false;
    std::memset(b, 0, bytes);
    return true;
  }

  void decode_unit(const uint8_t* p, size_t n, bool cut) {
    // A movie without pictures hands this image raw AAC units, not ADTS frames.
    if (codec_ == kAac && id().program == "AACHEDEC" && !cut && n >= 2 && !(p[0] == 0xFF && (p[1] & 0xF6) == 0xF0)) {
      decode_raw_aac(p, n);
      return;
    }
    if (stream_ != nullptr) {
      // A cut unit is no frame.
      stream_->feed(p, cut ? 0 : n, &pcm_);
      rate_ = stream_->rate >= 8000 && stream_->rate <= 96000 ? stream_->rate : rate_;
      return;
    }
    unsigned spf = spf_, rate = rate_;
    const size_t len = hostcodec::mp3_frame_length(p, n, &rate, &spf);
    if (len == 0 || len > n || cut || mh_ == nullptr) {
      // No whole frame: a frame's time of silence keeps the play time.
      pcm_.insert(pcm_.end(), 2 * size_t{spf_}, int16_t{0});
      return;
    }
    spf_ = spf;
    mpg123_feed(mh_, p, len);
    for (;;) {
      off_t num = 0;
      unsigned char* audio = nullptr;
      size_t got = 0;
      const int rc = mpg123_decode_frame(mh_, &num, &audio, &got);
      if (rc == MPG123_NEW_FORMAT) {
        long r = 0;
        int ch = 0, enc = 0;
        mpg123_getformat(mh_, &r, &ch, &enc);
        if (r > 0) rate_ = static_cast<uint32_t>(r);
        continue;
      }
      if (rc != MPG123_OK) break;
      const int16_t* s = reinterpret_cast<const int16_t*>(audio);
      pcm_.insert(pcm_.end(), s, s + got / 2);
    }
  }

  // An AAC LC unit of the load's rate and channels; a damaged one plays a frame of silence.
  void decode_raw_aac(const uint8_t* p, size_t n) {
    if (raw_ == nullptr || raw_rate_ != rate_ || raw_channels_ != channels_) {
      if (raw_ != nullptr) NeAACDecClose(raw_);
      raw_ = NeAACDecOpen();
      NeAACDecConfigurationPtr c = NeAACDecGetCurrentConfiguration(raw_);
      c->outputFormat = FAAD_FMT_16BIT;
      c->downMatrix = 1;
      c->dontUpSampleImplicitSBR = 1;
      NeAACDecSetConfiguration(raw_, c);
      const unsigned idx = hostcodec::aac_rate_index(rate_, 4);
      const unsigned ch = channels_ == 1 ? 1 : 2;
      unsigned char asc[2] = {static_cast<unsigned char>((2 << 3) | (idx >> 1)),
                              static_cast<unsigned char>(((idx & 1) << 7) | (ch << 3))};
      unsigned long r = 0;
      unsigned char got = 0;
      if (NeAACDecInit2(raw_, asc, 2, &r, &got) < 0) {
        NeAACDecClose(raw_);
        raw_ = nullptr;
      }
      raw_rate_ = rate_;
      raw_channels_ = channels_;
    }
    NeAACDecFrameInfo info{};
    void* out = raw_ == nullptr ? nullptr : NeAACDecDecode(raw_, &info, const_cast<uint8_t*>(p), static_cast<unsigned long>(n));
    if (out == nullptr || info.error != 0 || info.channels == 0 || info.samples == 0) {
      pcm_.insert(pcm_.end(), 2 * size_t{1024}, int16_t{0});
      return;
    }
    const int16_t* s = static_cast<const int16_t*>(out);
    if (info.channels == 2) {
      pcm_.insert(pcm_.end(), s, s + info.samples);
      return;
    }
    for (size_t f = 0; f < info.samples / info.channels; ++f) {
      pcm_.push_back(s[f * info.channels]);
      pcm_.push_back(s[f * info.channels + (info.channels > 1 ? 1 : 0)]);
    }
  }

  void equalise(int16_t* s, size_t frames) {
    if (dsp_->word(kEqNew) == 1) {
      for (int i = 0; i < 5; ++i) gains_[i] = static_cast<int16_t>(dsp_->word(static_cast<uint16_t>(kEqBands + i)));
      dsp_->word(kEqNew) = 0;
      eq_rate_ = 0;
    }
    if (dsp_->word(kEqOn) != 1) return;
    if (std::all_of(gains_.begin(), gains_.end(), [](int16_t g) { return g == 0; })) return;
    if (eq_rate_ != rate_) {
      for (int i = 0; i < 5; ++i) bands_[i].set(kEqFreq[i], gains_[i], rate_);
      eq_rate_ = rate_;
    }
    for (size_t f = 0; f < frames; ++f) {
      for (int ch = 0; ch < 2; ++ch) {
        double x = s[2 * f + ch];
        for (Biquad& b : bands_) x = b.run(ch, x);
        s[2 * f + ch] = static_cast<int16_t>(std::clamp(std::lround(x), -32768L, 32767L));
      }
    }
  }

  // Goertzel power of the mono mix at ten band centres.
  void energies(const int16_t* s, size_t frames) {
    if (frames == 0) return;
    for (int i = 0; i < 10; ++i) {
      const double w = 2 * M_PI * kEnergyFreq[i] / rate_;
      const double c = 2 * std::cos(w);
      double q1 = 0, q2 = 0;
      for (size_t f = 0; f < frames; ++f) {
        const double x = (s[2 * f] + s[2 * f + 1]) / 65536.0;
        const double q0 = c * q1 - q2 + x;
        q2 = q1;
        q1 = q0;
      }
      const double power = (q1 * q1 + q2 * q2 - c * q1 * q2) / (double(frames) * frames);
      const double db = 10 * std::log10(power + 1e-12);
      const int level = std::clamp(static_cast<int>((db + 100) / 2), 0, 0x33);
      dsp_->word(static_cast<uint16_t>(kEnergy + i)) = static_cast<uint16_t>(0xCC + level);
    }
  }

  Dsp* dsp_ = nullptr;
  bool loaded_ = false, running_ = false, requested_ = false;
  uint16_t codec_ = 0, channels_ = 2;
  uint32_t buf_[2] = {0, 0}, size_ = 0, rate_ = 44100, seq_ = 0;
  unsigned next_ = 0, spf_ = 1152, prefilled_ = 0, preroll_ = 0, idle_ticks_ = 0;
  bool framed_song_ = false;
  uint64_t frac_ = 0, ticks_ = 0;
  sim::EventId tick_ = 0;
  std::deque<int16_t> pcm_;
  mpg123_handle* mh_ = nullptr;
  std::unique_ptr<MusicStreamDecoder> stream_;
  NeAACDecHandle raw_ = nullptr;
  uint32_t raw_rate_ = 0;
  uint16_t raw_channels_ = 0;
  std::array<int16_t, 5> gains_{};
  std::array<Biquad, 5> bands_{};
  uint32_t eq_rate_ = 0;
};

}  // namespace

void register_audio_decoder_program() {
  for (const char* name : {"mp3dec", "AACHEDEC", "ADIF", "OGGVDEC"}) {
    register_program(name, [](const IdRecord& id) { return std::make_unique<AudioDecoderProgram>(id); });
  }
}

}  // namespace dsp
