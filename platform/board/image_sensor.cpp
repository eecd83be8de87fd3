#include "platform/board/image_sensor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace board {
namespace {

constexpr unsigned kPages = 256;

constexpr uint8_t kIdentity = 0x00, kGain = 0xF8, kModuleVer = 0xB1, kSensorVer = 0xB3;
constexpr uint8_t kBrightHigh = 0x29, kBrightLow = 0x2A, kEffect = 0x25, kOrientation = 0x75;
constexpr uint8_t kIso = 0x6C;
constexpr uint8_t kFaultPage = 0x07, kFault = 0x3A, kStream = 0x66;
constexpr uint8_t kReadoutPage = 0x01, kReadout = 0x01;
constexpr uint8_t kNightPage = 0x02, kNight = 0x02;
constexpr uint8_t kWbPage = 0x22, kWbMode = 0x7A, kWbRed = 0x7C, kWbBlue = 0x7D;

bool read_only(uint8_t page, uint8_t reg) {
  return (page == 0 && (reg == kGain || reg == kModuleVer || reg == kSensorVer)) ||
         (page == kFaultPage && reg == kFault);
}

uint8_t clamp8(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

void TestPattern::picture(unsigned width, unsigned height, uint64_t n, std::vector<uint8_t>* rgb) {
  static const uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255},
                                      {0, 255, 0},     {255, 0, 255}, {255, 0, 0},
                                      {0, 0, 255},     {0, 0, 0}};
  rgb->resize(size_t{width} * height * 3);
  const unsigned bars_end = height * 2 / 3;
  const unsigned side = std::max(1u, height / 12);
  const unsigned span = width > side ? width - side : 1;
  const unsigned mx = static_cast<unsigned>((n * 8) % span), my = bars_end - side;
  // Every row of the bars is alike, and every row of the ramp: each is made once and copied,
  // then the square goes over the bars.
  const size_t row = size_t{width} * 3;
  for (unsigned y = 0; y < height; ++y) {
    uint8_t* p = rgb->data() + y * row;
    if (y != 0 && y != bars_end) {
      std::memcpy(p, p - row, row);
      continue;
    }
    for (unsigned x = 0; x < width; ++x, p += 3) {
      if (y < bars_end) {
        const uint8_t* c = kBars[x * 8 / width];
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
      } else {
        p[0] = p[1] = p[2] = static_cast<uint8_t>(x * 255 / std::max(1u, width - 1));
      }
    }
  }
  for (unsigned y = my; y < my + side && y < height; ++y) {
    if (mx >= width) break;
    std::memset(rgb->data() + y * row + size_t{mx} * 3, 255,
                size_t{std::min(mx + side, width) - mx} * 3);
  }
}

ImageSensor::ImageSensor(sim::EventQueue& events, dm340::Gpio& gpio)
    : events_(events), gpio_(gpio), regs_(kPages * 256) {
  reset_registers();
  was_answering_ = answering();
  gpio_.on_change(kPower, [this](bool) { lines_changed(); });
  gpio_.on_change(kReset, [this](bool) { lines_changed(); });
}

void ImageSensor::reset_registers() {
  std::fill(regs_.begin(), regs_.end(), 0);
  at(0, kModuleVer) = kModuleVersion;
  at(0, kSensorVer) = kSensorVersion;
  at(0, kBrightHigh) = 0x04;
  at(0, kOrientation) = 0x04;
  at(kFaultPage, kFault) = fault_ ? 1 : 0;
  page_ = 0;
  pointer_ = 0;
}

bool ImageSensor::answering() const {
  return !discharge_ && gpio_.level(kPower) && gpio_.level(kReset) &&
         gpio_.function(kMasterClock) != 0;
}

bool ImageSensor::streaming() const {
  return answering() && regs_[kFaultPage * 256u + kStream] == 1;
}

unsigned ImageSensor::width() const { return reg(kReadoutPage, kReadout) == 1 ? 1600 : 800; }
unsigned ImageSensor::height() const { return reg(kReadoutPage, kReadout) == 1 ? 1200 : 600; }

uint8_t ImageSensor::reg(uint8_t page, uint8_t address) const {
  if (page == 0 && address == kGain) return gain();
  return regs_[page * 256u + address];
}

uint8_t ImageSensor::gain() const {
  return light_ == 0 ? 255 : static_cast<uint8_t>(std::min(255u, 48 + 1600 / light_));
}

void ImageSensor::set_light(unsigned percent) { light_ = std::min(percent, 100u); }

void ImageSensor::set_discharge(bool on) {
  discharge_ = on;
  if (on) fault_ = true;
  lines_changed();
}

// Power, reset and clock: any of them lost and the chip starts again from its reset state;
// a power cycle also clears the latched fault.
void ImageSensor::lines_changed() {
  const bool now = answering();
  if (!gpio_.level(kPower) || !gpio_.level(kReset)) fault_ = discharge_;
  if (!now) reset_registers();
  was_answering_ = now;
  update_stream();
}

void ImageSensor::update_stream() {
  if (streaming() && frame_event_ == 0)
    frame_event_ = events_.schedule_in(kFramePeriod, [this] { frame_due(); });
}

void ImageSensor::frame_due() {
  frame_event_ = 0;
  if (answering() != was_answering_) lines_changed();  // the clock pin has no change callback
  if (!streaming()) return;
  ++frames_;
  if (sink_) sink_(frame_now(), width(), height());
  update_stream();
}

void ImageSensor::render(std::vector<uint8_t>* out) { *out = frame_now(); }

// The scene is mostly still from one frame to the next: a row whose scene and settings have
// not changed keeps what it came to last time, and only the changed rows are worked out again.
const std::vector<uint8_t>& ImageSensor::frame_now() {
  const unsigned w = width(), h = height();
  (source_ ? source_ : &pattern_)->picture(w, h, frames_, &rgb_);

  // Automatic exposure: the gain the scene needs, as far as sensitivity and night mode allow.
  double most = 4;
  switch (reg(0, kIso)) {
    case 0x98: most = 2; break;
    case 0xA8: most = 4; break;
    case 0xB8: most = 8; break;
  }
  if (reg(kNightPage, kNight) & 0x80) most *= 2;
  const double needed = light_ == 0 ? 1e9 : 100.0 / light_;
  const double exposure = std::min(1.0, std::min(needed, most) * light_ / 100.0);
  const double offset =
      ((reg(0, kBrightHigh) << 8 | reg(0, kBrightLow)) - 0x400) * 32.0 / 0x100;
  // A fixed white balance scales red and blue as its gains say: a grey card under the light a
  // preset is made for comes out grey.
  double red_gain = 1, blue_gain = 1;
  if (reg(kWbPage, kWbMode) != 0) {
    red_gain = reg(kWbPage, kWbRed) / 128.0;
    blue_gain = reg(kWbPage, kWbBlue) / 128.0;
  }
  const uint8_t effect = reg(0, kEffect);
  const unsigned orientation = reg(0, kOrientation) & 3;
  const bool upside_down = orientation == 3 || orientation == 1;
  const bool mirrored = orientation == 2 || orientation == 1;

  const Cooking cooking{w, h, exposure, offset, red_gain, blue_gain, effect, orientation};
  const size_t row = size_t{w} * 3;
  const bool same_cooking = cooked_.size() == size_t{w} * h * 2 &&
                            cooked_rgb_.size() == rgb_.size() && cooking == cooking_;
  cooking_ = cooking;

  auto pixel = [&](unsigned x, unsigned sy, double* yy, double* cb, double* cr) {
    const unsigned sx = mirrored ? w - 1 - x : x;
    const uint8_t* p = rgb_.data() + (size_t{sy} * w + sx) * 3;
    const double r = std::min(255.0, p[0] * exposure * red_gain), g = p[1] * exposure;
    const double b = std::min(255.0, p[2] * exposure * blue_gain);
    *yy = 0.299 * r + 0.587 * g + 0.114 * b + offset;
    *cb = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
    *cr = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
    switch (effect) {
      case 0x08: *cb = *cr = 128; break;
      case 0x01: *cb = 108, *cr = 148; break;
      case 0x10: *cb = 98, *cr = 98; break;
      case 0x02: *cb = 158, *cr = 98; break;
      case 0x04: *yy = 255 - *yy, *cb = 256 - *cb, *cr = 256 - *cr; break;
    }
  };

  cooked_.resize(size_t{w} * h * 2);
  for (unsigned y = 0; y < h; ++y) {
    const unsigned sy = upside_down ? h - 1 - y : y;
    const uint8_t* scene_row = rgb_.data() + sy * row;
    if (same_cooking && std::memcmp(scene_row, cooked_rgb_.data() + sy * row, row) == 0)
      continue;
    uint8_t* o = cooked_.data() + size_t{y} * w * 2;
    for (unsigned x = 0; x + 1 < w; x += 2, o += 4) {
      double y0, cb0, cr0, y1, cb1, cr1;
      pixel(x, sy, &y0, &cb0, &cr0);
      pixel(x + 1, sy, &y1, &cb1, &cr1);
      o[0] = clamp8((cb0 + cb1) / 2);
      o[1] = clamp8(y0);
      o[2] = clamp8((cr0 + cr1) / 2);
      o[3] = clamp8(y1);
    }
  }
  cooked_rgb_.swap(rgb_);
  return cooked_;
}

bool ImageSensor::begin(bool read) {
  if (answering() != was_answering_) lines_changed();
  if (!answering()) return false;
  if (!read) first_byte_ = true;
  return true;
}

bool ImageSensor::write(uint8_t byte) {
  if (first_byte_) {
    first_byte_ = false;
    pointer_ = byte;
    return true;
  }
  const uint8_t address = pointer_++;
  if (address == kPageSelect) {
    page_ = byte;
  } else if (!read_only(page_, address)) {
    at(page_, address) = byte;
    if (page_ == kFaultPage && address == kStream) update_stream();
  }
  return true;
}

uint8_t ImageSensor::read() {
  const uint8_t address = pointer_++;
  return address == kPageSelect ? page_ : reg(page_, address);
}

}  // namespace board
