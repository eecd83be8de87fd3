#include "platform/board/ak2443.h"

#include <algorithm>
#include <cmath>

namespace board {
namespace {

constexpr uint8_t kMixers = 0x81;           // PDCNT2: both halves of the receive mixers
constexpr uint8_t kDacPower = 0x04;         // PDCNT2
constexpr uint8_t kEarAmp = 0x30;           // PDCNT2
constexpr uint8_t kPll1 = 0x04, kPll2 = 0x08;  // PDCNT1
constexpr uint8_t kCodecBlock = 0x20;       // PDCNT3
constexpr uint8_t kClockEnables = 0x70;     // CLKCNT
constexpr uint8_t kPcmFrameClock = 0x08;    // CLKCNT2
constexpr uint8_t kPcmReceive = 0x08;       // PCMIFCNT
constexpr uint8_t kSecondDacIf = 0x40;      // MCLKSET
constexpr uint8_t kDacMute = 0x80;          // DACTRL

constexpr uint8_t kDacLeft = 0x04, kDacRight = 0x08, kMelody = 0x50, kPcm = 0x20;  // mixer in
constexpr uint8_t kToSpeaker = 0x04, kToEar = 0x10;                                // mixer out

float db(double decibels) { return static_cast<float>(std::pow(10.0, decibels / 20.0)); }

float dac_gain(uint8_t volume) { return volume == 0 ? 0.0f : db((volume - 255) * 0.5); }

float pcm_gain(uint8_t attenuation) {
  const unsigned steps = attenuation & 0x1F;
  return steps >= 31 ? 0.0f : db(-1.5 * steps);
}

float output_gain(uint8_t code) { return db((std::min<unsigned>(code, 40) - 21.0) * 0.5); }

// One mixer's sum for one frame, from the bits of its input register.
float mix(uint8_t select, float dac_l, float dac_r, float melody, float pcm) {
  float sum = 0;
  const bool left = select & kDacLeft, right = select & kDacRight;
  if (left && right) sum += (dac_l + dac_r) / 2;
  else if (left) sum += dac_l;
  else if (right) sum += dac_r;
  if (select & kMelody) sum += melody;
  if (select & kPcm) sum += pcm;
  return sum;
}

}  // namespace

Ak2443::Ak2443(dm340::Gpio& gpio) : gpio_(gpio) {
  reset_registers();
  in_reset_ = !gpio_.level(kReset);
  gpio_.on_change(kReset, [this](bool level) {
    in_reset_ = !level;
    if (in_reset_) reset_registers();
  });
}

void Ak2443::reset_registers() {
  regs_.fill(0);
  regs_[kRevNum] = kRevision;
  pointer_ = 0;
}

void Ak2443::connect(Input input, AudioSource* source) {
  inputs_[static_cast<size_t>(input)].source = source;
}

bool Ak2443::master_clock() const { return gpio_.function(kMasterClock) != 0; }

bool Ak2443::clocks_run() const {
  return !in_reset_ && master_clock() && (regs_[kClkCnt] & kClockEnables) == kClockEnables;
}

unsigned Ak2443::dac_rate() const {
  if (!clocks_run()) return 0;
  switch (regs_[kClkCnt] & 0x0F) {
    case 1: return 11025;
    case 2: return 12000;
    case 3: return 16000;
    case 4: return 22050;
    case 5: return 24000;
    case 6: return (regs_[kMclkSet] & 0x3F) == 0x12 ? 8000 : 32000;
    case 7: return 44100;
    case 8: return 48000;
    default: return 0;
  }
}

bool Ak2443::dac_runs() const {
  if (dac_rate() == 0) return false;
  // The DSP's port is clocked through PLL1; the second interface brings its own clock.
  return (regs_[kMclkSet] & kSecondDacIf) || (regs_[kPdcnt1] & kPll1);
}

bool Ak2443::pcm_runs() const {
  return clocks_run() && (regs_[kPdcnt1] & kPll2) && (regs_[kPdcnt3] & kCodecBlock) &&
         (regs_[kClkCnt2] & kPcmFrameClock) && (regs_[kPcmIfCnt] & kPcmReceive);
}

void Ak2443::Stream::resample(unsigned in_rate, size_t frames, std::vector<float>* out) {
  out->assign(2 * frames, 0.0f);
  if (in_rate != rate) {  // a new clock: start from silence rather than from stale samples
    rate = in_rate;
    acc = 0;
    prev[0] = prev[1] = cur[0] = cur[1] = 0;
  }
  if (frames == 0) return;
  const size_t need = static_cast<size_t>((acc + (frames - 1) * uint64_t{in_rate}) / kOutputRate);
  buffer.assign(2 * need, 0);
  if (source && need) source->pull(buffer.data(), need, in_rate);
  size_t k = 0;
  for (size_t i = 0; i < frames; ++i) {
    while (acc >= kOutputRate) {
      prev[0] = cur[0];
      prev[1] = cur[1];
      cur[0] = buffer[2 * k];
      cur[1] = buffer[2 * k + 1];
      ++k;
      acc -= kOutputRate;
    }
    const float t = static_cast<float>(acc) / kOutputRate;
    (*out)[2 * i] = prev[0] + (cur[0] - prev[0]) * t;
    (*out)[2 * i + 1] = prev[1] + (cur[1] - prev[1]) * t;
    acc += in_rate;
  }
}

void Ak2443::render(size_t frames, Outputs* out) {
  out->speaker.assign(frames, 0.0f);
  out->ear.assign(2 * frames, 0.0f);

  // Inputs whose clocks run are pulled whether or not anything listens to them, as a serial
  // port keeps shifting while the mixers are off.
  std::vector<float> dac, pcm, melody;
  Stream& dac_in = inputs_[static_cast<size_t>(
      (regs_[kMclkSet] & kSecondDacIf) ? Input::kDacIf1 : Input::kDsp)];
  Stream& dac_idle = inputs_[static_cast<size_t>(
      (regs_[kMclkSet] & kSecondDacIf) ? Input::kDsp : Input::kDacIf1)];
  dac_idle.rate = 0;
  if (dac_runs()) dac_in.resample(dac_rate(), frames, &dac);
  else dac_in.rate = 0;
  Stream& pcm_in = inputs_[static_cast<size_t>(Input::kPcm)];
  const unsigned pcm_rate =
      pcm_in.source && pcm_in.source->clock_rate() ? pcm_in.source->clock_rate() : kPcmRate;
  if (pcm_runs()) pcm_in.resample(pcm_rate, frames, &pcm);
  else pcm_in.rate = 0;
  Stream& melody_in = inputs_[static_cast<size_t>(Input::kMelody)];
  if (!in_reset_ && melody_in.source) melody_in.resample(kOutputRate, frames, &melody);

  if (in_reset_ || !master_clock() || (regs_[kPdcnt2] & kMixers) != kMixers) return;

  const bool dac_on = !dac.empty() && (regs_[kPdcnt2] & kDacPower) &&
                      !(regs_[kDacCtrl] & kDacMute);
  const float gl = dac_on ? dac_gain(regs_[kLeftVol]) : 0.0f;
  const float gr = dac_on ? dac_gain(regs_[kRightVol]) : 0.0f;
  const float gp = pcm.empty() ? 0.0f : pcm_gain(regs_[kRxAtt]);
  const uint8_t sel_l = regs_[kRxPath1], sel_r = regs_[kRxPath2];
  const bool spk_l = regs_[kRxPath3] & kToSpeaker, spk_r = regs_[kRxPath4] & kToSpeaker;
  const bool ear_on = (regs_[kPdcnt2] & kEarAmp) == kEarAmp;
  const bool ear_l = ear_on && (regs_[kRxPath3] & kToEar);
  const bool ear_r = ear_on && (regs_[kRxPath4] & kToEar);
  const float vr2 = output_gain(regs_[kVr2]), vr6 = output_gain(regs_[kVr6]);
  const float vr3 = output_gain(regs_[kVr3]), vr4 = output_gain(regs_[kVr4]);

  for (size_t i = 0; i < frames; ++i) {
    const float dl = dac_on ? dac[2 * i] * gl : 0.0f;
    const float dr = dac_on ? dac[2 * i + 1] * gr : 0.0f;
    const float p = pcm.empty() ? 0.0f : (pcm[2 * i] + pcm[2 * i + 1]) / 2 * gp;
    const float m = melody.empty() ? 0.0f : (melody[2 * i] + melody[2 * i + 1]) / 2;
    const float left = mix(sel_l, dl, dr, m, p);
    const float right = mix(sel_r, dl, dr, m, p);
    if (spk_l && spk_r) out->speaker[i] = (left * vr2 + right * vr6) / 2;
    else if (spk_l) out->speaker[i] = left * vr2;
    else if (spk_r) out->speaker[i] = right * vr6;
    if (ear_l) out->ear[2 * i] = left * vr3;
    if (ear_r) out->ear[2 * i + 1] = right * vr4;
  }
}

bool Ak2443::begin(bool read) {
  if (in_reset_) return false;
  if (!read) first_byte_ = true;
  return true;
}

bool Ak2443::write(uint8_t byte) {
  if (const auto number = take_register_number(byte, kRegisters, &first_byte_, &pointer_)) {
    return *number;
  }
  if (pointer_ >= kRegisters) return false;
  if (before_change_) before_change_();
  const uint8_t address = pointer_++;
  if (address == kRegReset) {
    reset_registers();
    pointer_ = kRegReset + 1;
  } else if (address != kRevNum) {
    regs_[address] = byte;
  }
  return true;
}

uint8_t Ak2443::read() { return pointer_ < kRegisters ? regs_[pointer_++] : 0xFF; }

}  // namespace board
