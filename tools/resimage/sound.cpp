// The sound synthesiser. Nothing here tries to sound like the phone's real clicks; a sound only
// has to be audible, short, of its exact size, and the same on every build.

#include "tools/resimage/sound.h"

#include <algorithm>
#include <cmath>

namespace resimage {
namespace {

void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = v & 0xFF;
  out[at + 1] = (v >> 8) & 0xFF;
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  put16(out, at, v & 0xFFFF);
  put16(out, at + 2, v >> 16);
}

void put_tag(std::vector<uint8_t>& out, size_t at, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(tag[i]);
}

// Half of full scale: -6 dBFS of headroom.
constexpr double kPeak = 0.5;

double envelope_at(double t) { return std::exp(-5.0 * t); }

}  // namespace

std::vector<uint8_t> synthesise_sound(const Item& s) {
  std::vector<uint8_t> out(s.bytes, 0);
  const uint32_t data_bytes = s.bytes - kWaveHeaderBytes;
  put_tag(out, 0, "RIFF");
  put32(out, 4, s.bytes - 8);
  put_tag(out, 8, "WAVE");
  put_tag(out, 12, "fmt ");
  put32(out, 16, 16);
  put16(out, 20, 1);  // PCM
  put16(out, 22, 1);  // mono
  put32(out, 24, kSampleRate);
  put32(out, 28, kSampleRate * 2);
  put16(out, 32, 2);
  put16(out, 34, 16);
  put_tag(out, 36, "data");
  put32(out, 40, data_bytes);

  const uint32_t samples = data_bytes / 2;
  const double pi = 3.14159265358979323846;
  uint32_t noise = 0x12345678u ^ s.bytes;  // fixed seed: repeatable builds
  double phase = 0;
  for (uint32_t n = 0; n < samples; ++n) {
    const double t = double(n) / samples;                         // 0..1 over the sound
    const double attack = std::min(1.0, n / (0.002 * kSampleRate));  // no click at the start
    const double envelope = attack * envelope_at(t);
    double v = 0;
    switch (s.wave) {
      case Wave::kTone:
        v = std::sin(2 * pi * s.hz0 * n / kSampleRate);
        break;
      case Wave::kChirp:
        phase += 2 * pi * (s.hz0 + (s.hz1 - s.hz0) * t) / kSampleRate;
        v = std::sin(phase);
        break;
      case Wave::kNoise:
        noise = noise * 1664525u + 1013904223u;
        v = int32_t(noise) / 2147483648.0;
        break;
      case Wave::kTwoTone: {
        // Two notes with a short gap, each with its own decay, so they read as two.
        const bool second = t >= 0.5;
        const double local = second ? (t - 0.5) * 2 : t * 2;
        v = local > 0.85 ? 0 : std::sin(2 * pi * (second ? s.hz1 : s.hz0) * n / kSampleRate) *
                                   std::exp(-2.0 * local) / envelope_at(t);
        break;
      }
      case Wave::kShutter: {
        // A sharp click (the first 3 ms at full level), then the noise of the blind.
        noise = noise * 1664525u + 1013904223u;
        const double white = int32_t(noise) / 2147483648.0;
        v = n < 0.003 * kSampleRate ? (n % 24 < 12 ? 1.0 : -1.0) / envelope_at(t) : white;
        break;
      }
    }
    const double level = std::clamp(v * envelope, -1.0, 1.0) * kPeak;
    const int sample = static_cast<int>(std::lround(level * 32767));
    put16(out, kWaveHeaderBytes + 2 * n, static_cast<uint16_t>(static_cast<int16_t>(sample)));
  }
  return out;
}

}  // namespace resimage
