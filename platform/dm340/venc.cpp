#include "platform/dm340/venc.h"

#include <cstring>

#include "platform/port/sdram.h"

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
  if (regs_[0] & 0x10) {
    if ((regs_[0] & 0x3000) == 0x1000 && (regs_[1] & 0x4000)) return Output::kModemCamera;
    return (regs_[0] & 0x3000) ? Output::kLcd : Output::kOff;
  }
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
    if (output() == Output::kModemCamera) send_camera_frame();
    if (frame_irq_) frame_irq_();
    for (auto& fn : listeners_) fn();
  }
  schedule();
}

void Venc::send_camera_frame() {
  const unsigned w = (regs_[0x10 / 2] / 2) & ~1u, h = regs_[0x16 / 2];
  const uint32_t pitch = uint32_t(osd_.reg(Osd::kVidWin0Ofst) & 0x1FF) * 32;
  const uint32_t base = osd_.buffer_address(Osd::kVideo0);
  if (!w || !h || pitch < w * 2 || !osd_.active(Osd::kVideo0)) return;
  const uint8_t* in = sdram_ptr(base, pitch * (h - 1) + w * 2);
  if (!in) return;
  camera_frame_.resize(size_t(w) * h * 2);
  for (unsigned y = 0; y < h; ++y)
    std::memcpy(&camera_frame_[size_t(y) * w * 2], in + size_t(y) * pitch, w * 2);
  camera_width_ = w;
  camera_height_ = h;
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
  if (output() != Output::kOff && output() != Output::kModemCamera) osd_.compose(raster(), p);
  return p;
}

}  // namespace dm340
