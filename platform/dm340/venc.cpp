#include "platform/dm340/venc.h"

namespace dm340 {
namespace {
// Where the active TV picture begins after the sync, in clocks and field lines.
constexpr int kNtscOriginX = 122, kNtscOriginY = 18;
constexpr int kPalOriginX = 131, kPalOriginY = 21;
}  // namespace

Venc::Venc(sim::EventQueue& events, const Osd& osd, std::function<void()> frame_irq)
    : events_(events), osd_(osd), frame_irq_(std::move(frame_irq)) {
  // As the boot loader leaves it: enabled, progressive, RGB out to the LCD interface.
  regs_[0] = 0x3013;
  regs_[1] = 0x2000;
  regs_[3] = 0x000F;
  regs_[(kDacTst - kBase) / 2] = kDacPowerDown;
}

Venc::~Venc() {
  if (next_) events_.cancel(next_);
}

void Venc::attach() {
  bus_attach(kBase, kSize, this);
  schedule();
}

void Venc::detach() {
  bus_detach(this);
  if (next_) events_.cancel(next_);
  next_ = 0;
}

uint16_t Venc::read16(uint32_t addr) { return regs_[((addr - kBase) / 2) % regs_.size()]; }

void Venc::write16(uint32_t addr, uint16_t value) {
  regs_[((addr - kBase) / 2) % regs_.size()] = value;
  if (addr == kVmod) schedule();
}

Venc::Output Venc::output() const {
  if (!enabled() || (clock_ && !clock_())) return Output::kOff;
  if (regs_[0] & 0x10) return (regs_[0] & 0x3000) ? Output::kLcd : Output::kOff;
  return Output::kTv;
}

bool Venc::analog_out() const {
  const bool dac_powered = !(regs_[(kDacTst - kBase) / 2] & kDacPowerDown);
  return output() == Output::kTv && dac_powered && (!dac_clock_ || dac_clock_());
}

sim::Nanos Venc::period() const {
  if (regs_[0] & 0x10) return kLcdFrame;
  return tv_pal() ? kPalField : kNtscField;
}

// The frame clock runs while the encoder is enabled; disabling it lets the pending frame lapse.
void Venc::schedule() {
  if (!enabled() || next_) return;
  next_ = events_.schedule_in(period(), [this] { frame(); });
}

void Venc::frame() {
  next_ = 0;
  if (!enabled()) return;
  if (!clock_ || clock_()) {
    ++frames_;
    if (frame_irq_) frame_irq_();
    for (auto& fn : listeners_) fn();
  }
  schedule();
}

Osd::Raster Venc::raster() const {
  Osd::Raster r;
  if (regs_[0] & 0x10) {
    r.width = kLcdWidth;
    r.height = kLcdHeight;
    r.clocks_per_pixel = 4;
    return r;
  }
  const bool pal = tv_pal();
  r.width = 720;
  r.height = pal ? 576 : 480;
  r.interlaced = true;
  r.x0 = (pal ? kPalOriginX : kNtscOriginX) - (osd_.reg(Osd::kBaseX) & 0x3FF);
  r.y0 = (pal ? kPalOriginY : kNtscOriginY) - (osd_.reg(Osd::kBaseY) & 0x1FF);
  return r;
}

Picture Venc::picture() const {
  Picture p;
  if (output() != Output::kOff) osd_.compose(raster(), p);
  return p;
}

}  // namespace dm340
