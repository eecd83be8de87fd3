#include "platform/dm340/mcbsp.h"

#include <cmath>

namespace dm340 {
namespace {
constexpr uint32_t kAhbGranule = ArmMcBsp::kAhbCtrl & ~(kBusGranule - 1);
}  // namespace

ArmMcBsp::ArmMcBsp(sim::EventQueue& events, Intc& intc) : events_(events), intc_(intc) {}

ArmMcBsp::~ArmMcBsp() {
  if (next_) events_.cancel(next_);
}

void ArmMcBsp::attach() {
  bus_attach(kBase, kSize, this);
  bus_attach(kAhbGranule, kBusGranule, this);
}

void ArmMcBsp::detach() { bus_detach(this); }

bool ArmMcBsp::running() const {
  const uint32_t need = kGrst | kFrst | kXrst;
  return (!clock_ || clock_()) && (spcr_ & need) == need && (pcr_ & kFsxm) && (pcr_ & kClkxm);
}

double ArmMcBsp::rate_exact() const {
  const uint32_t clkgdv = srgr_ & 0xFF;
  const uint32_t fper = (srgr_ >> 16) & 0xFFF;
  return double(kInputClock) / ((clkgdv + 1) * (fper + 1));
}

unsigned ArmMcBsp::frame_rate() const {
  return running() ? static_cast<unsigned>(std::lround(rate_exact())) : 0;
}

uint64_t ArmMcBsp::frame_at(sim::Nanos t) const {
  return static_cast<uint64_t>(std::floor(double(t) * rate_exact() / double(sim::kSecond)));
}

// The next frame boundary strictly after now: a sample written at a boundary leaves at the
// next one, as the shift register is busy with the current frame.
void ArmMcBsp::schedule_frame() {
  if (next_ || !running()) return;
  const uint64_t f = frame_at(events_.now()) + 1;
  const auto when = static_cast<sim::Nanos>(std::ceil(double(f) * double(sim::kSecond) / rate_exact()));
  next_ = events_.schedule_at(std::max(when, events_.now() + 1), [this] {
    next_ = 0;
    frame();
  });
}

void ArmMcBsp::frame() {
  if (!running() || !dxr_full_) return;
  const uint64_t f = frame_at(events_.now());
  Slot& s = ring_[f % kRing];
  s.frame = f;
  s.sample = static_cast<int16_t>(dxr_);
  dxr_full_ = false;
  ++sent_;
  trace_.push_back(s.sample);
  if (trace_.size() > kTrace) trace_.pop_front();
  intc_.pulse(kIrq);
}

void ArmMcBsp::read(int16_t* mono, size_t frames) {
  if (!running()) {
    reading_ = false;
    for (size_t i = 0; i < frames; ++i) mono[i] = 0;
    return;
  }
  const uint64_t now = frame_at(events_.now());
  const uint64_t end = now > kReadLag + frames ? now - kReadLag : frames;
  // The codec's reads and the frames drift apart by a frame now and then; a cursor far off the
  // present (the first read, or after a pause in the reads) starts again.
  const uint64_t want = end - frames;
  constexpr uint64_t slack = 512;
  if (!reading_ || read_frame_ + slack < want || read_frame_ > want + slack) read_frame_ = want;
  reading_ = true;
  for (size_t i = 0; i < frames; ++i, ++read_frame_) {
    const Slot& s = ring_[read_frame_ % kRing];
    mono[i] = s.frame == read_frame_ ? s.sample : 0;
  }
}

uint32_t ArmMcBsp::reg(uint32_t addr) const {
  switch (addr) {
    case kDxr: return dxr_;
    case kSpcr: return (spcr_ & ~kXrdy) | (dxr_full_ ? 0 : kXrdy);
    case kRcr: return rcr_;
    case kXcr: return xcr_;
    case kSrgr: return srgr_;
    case kMcr: return mcr_;
    case kPcr: return pcr_;
    case kAhbCtrl: return ahb_;
    default: return 0;
  }
}

void ArmMcBsp::set_reg(uint32_t addr, uint32_t value) {
  switch (addr) {
    case kDxr:
      dxr_ = static_cast<uint16_t>(value);
      dxr_full_ = true;
      schedule_frame();
      break;
    case kSpcr:
      spcr_ = value & ~kXrdy;
      if (!(spcr_ & kXrst)) dxr_full_ = false;  // a transmitter reset empties DXR
      schedule_frame();
      break;
    case kRcr: rcr_ = value; break;
    case kXcr: xcr_ = value; break;
    case kSrgr:
      if (value != srgr_) {
        srgr_ = value;
        ring_.fill(Slot{});  // stamps of another rate mean nothing at this one
        reading_ = false;
      }
      break;
    case kMcr: mcr_ = value; break;
    case kPcr: pcr_ = value; schedule_frame(); break;
    case kAhbCtrl: ahb_ = value; break;
    default: break;
  }
}

uint32_t ArmMcBsp::read32(uint32_t addr) { return reg(addr & ~3u); }
void ArmMcBsp::write32(uint32_t addr, uint32_t value) { set_reg(addr & ~3u, value); }

uint16_t ArmMcBsp::read16(uint32_t addr) {
  const uint32_t v = reg(addr & ~3u);
  return static_cast<uint16_t>((addr & 2) ? v >> 16 : v);
}

void ArmMcBsp::write16(uint32_t addr, uint16_t value) {
  const uint32_t base = addr & ~3u;
  uint32_t v = reg(base);
  if (base == kDxr) {
    if (!(addr & 2)) set_reg(base, value);  // the sample is the low half
    return;
  }
  v = (addr & 2) ? (v & 0xFFFF) | (uint32_t{value} << 16) : (v & 0xFFFF0000u) | value;
  set_reg(base, v);
}

}  // namespace dm340
