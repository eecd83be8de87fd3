#include "platform/board/touch_key_controller.h"

#include "platform/board/bounded_trace.h"

#include <algorithm>
#include <cmath>

namespace board {

namespace {

constexpr uint8_t kSel = 0x00;
constexpr uint8_t kSpenLow = 0x02, kSpenHigh = 0x03;
constexpr uint8_t kLedFirst = 0x08;
constexpr uint8_t kPrechargeFirst = 0x20, kDischargeFirst = 0x30;
constexpr unsigned kRegisters = 0x40;
constexpr uint8_t kSampleCommand = 2;

constexpr double kCountsPerUnit = 6.0;      // raw counts per unit of capacitance over discharge
constexpr double kPrechargeWeight = 0.1;    // raw counts per step of precharge over discharge
constexpr double kFingerReach = 1.2;        // pad pitches at which a finger stops coupling
constexpr double kOpenPin = 0.0;            // a pin with nothing on it
constexpr double kLedPin = 5.0;             // an LED's trace and diode
constexpr double kStrapPin = 5.0;           // a revision strap

constexpr sim::Nanos kSweepStep = sim::kMilli;

// How each module revision is built: the pin under each pad (-1: the centre has no pad), the
// pad capacitances, the LED pins of each guide (-1: no guide) and the strapped pins.
struct ModuleLayout {
  std::array<int, 9> pad_pin;
  std::array<double, 9> pad_capacitance;
  std::array<std::array<int, 2>, 4> guide_pins;
  std::array<int, 2> straps;
};

constexpr ModuleLayout kR80{{11, 10, 9, 7, -1, 8, 3, 4, 5},
                            {51, 57, 49, 61, 0, 63, 55, 50, 54},
                            {{{0, 1}, {12, 13}, {-1, -1}, {-1, -1}}},
                            {-1, -1}};
constexpr ModuleLayout kR90{{13, 12, 11, 8, -1, 9, 3, 4, 5},
                            {59, 59, 58, 67, 0, 67, 60, 55, 57},
                            {{{0, 1}, {14, 15}, {-1, -1}, {-1, -1}}},
                            {7, -1}};
constexpr ModuleLayout kRA0{{13, 12, 11, 8, -1, 9, 3, 4, 5},
                            {54, 62, 55, 82, 0, 78, 56, 62, 54},
                            {{{0, 1}, {14, 15}, {-1, -1}, {-1, -1}}},
                            {-1, -1}};
constexpr ModuleLayout kRA2{{11, 10, 9, 7, -1, 8, 4, 5, 6},
                            {63, 74, 57, 91, 0, 84, 66, 68, 61},
                            {{{0, 1}, {14, 15}, {2, 3}, {12, 13}}},
                            {-1, -1}};

const ModuleLayout& layout(TouchKeyController::Module m) {
  switch (m) {
    case TouchKeyController::Module::kR80: return kR80;
    case TouchKeyController::Module::kR90: return kR90;
    case TouchKeyController::Module::kRA0: return kRA0;
    case TouchKeyController::Module::kRA2: break;
  }
  return kRA2;
}

}  // namespace

TouchKeyController::TouchKeyController(sim::EventQueue& events, dm340::Gpio& gpio,
                                       Module module, unsigned address_straps)
    : events_(events),
      gpio_(gpio),
      module_(module),
      straps_(address_straps & 3),
      bus_(gpio, kScl, kSda, 0) {
  reset_registers();
  bus_.add(this);
  // The board's pull-down keeps the controller off while the power line is an input.
  gpio_.drive_input(kPower, false, 0);
  gpio_.on_change(kPower, [this](bool) { lines_changed(); });
  gpio_.on_change(kReset, [this](bool) { lines_changed(); });
  was_running_ = powered() && gpio_.level(kReset);
  up_since_ = events_.now();
}

TouchKeyController::~TouchKeyController() { cancel_sweep(); }

uint8_t TouchKeyController::address() const { return static_cast<uint8_t>(kBaseAddress | straps_); }

bool TouchKeyController::powered() const { return gpio_.level(kPower); }

bool TouchKeyController::running() const {
  return powered() && gpio_.level(kReset) && events_.now() >= up_since_ + kBootTime;
}

// Power and reset both up starts the boot time; either going down loses every register.
void TouchKeyController::lines_changed() {
  const bool up = powered() && gpio_.level(kReset);
  if (up && !was_running_) {
    up_since_ = events_.now();
  } else if (!up && was_running_) {
    reset_registers();
    ++resets_;
  }
  was_running_ = up;
}

void TouchKeyController::reset_registers() {
  regs_.fill(0);
  for (unsigned p = 0; p < kPins; ++p) regs_[kPrechargeFirst + p] = 0xFF;
  pointer_ = 0;
  first_byte_ = true;
  result_ = 0;
  result_ready_ = 0;
}

void TouchKeyController::glitch() {
  reset_registers();
  ++resets_;
}

// ---- Sensing ----

double TouchKeyController::finger_capacitance(unsigned pad) const {
  if (!finger_) return 0.0;
  const double dx = finger_->column - static_cast<double>(pad / 3);
  const double dy = finger_->row - static_cast<double>(pad % 3);
  const double coupling = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / kFingerReach);
  return kFingerCapacitance * finger_->strength * coupling;
}

uint8_t TouchKeyController::sample(unsigned pin) const {
  pin &= 15;
  if (forced_[pin]) return *forced_[pin];
  const ModuleLayout& m = layout(module_);
  double c = kOpenPin;
  for (unsigned pad = 0; pad < kPads; ++pad) {
    if (m.pad_pin[pad] == static_cast<int>(pin)) {
      c = m.pad_capacitance[pad] + drift_[pad] + finger_capacitance(pad);
    }
  }
  for (const auto& pins : m.guide_pins)
    for (int p : pins)
      if (p == static_cast<int>(pin)) c = kLedPin;
  for (int p : m.straps)
    if (p == static_cast<int>(pin)) c = kStrapPin;

  const double pre = regs_[kPrechargeFirst + pin];
  const double dis = regs_[kDischargeFirst + pin];
  const double raw = kCountsPerUnit * (c - dis) + kPrechargeWeight * (pre - dis);
  return static_cast<uint8_t>(std::clamp(std::lround(raw), 0L, 255L));
}

// ---- The bus side ----

bool TouchKeyController::begin(bool read) {
  if (!running()) return false;
  (void)read;
  first_byte_ = true;
  return true;
}

bool TouchKeyController::write(uint8_t byte) {
  if (const auto number = take_register_number(byte, kRegisters, &first_byte_, &pointer_)) {
    return *number;
  }
  if (pointer_ >= kRegisters) return false;
  write_register(pointer_, byte);
  if (pointer_ != kSel) ++pointer_;
  return true;
}

void TouchKeyController::write_register(uint8_t reg, uint8_t value) {
  append_bounded(writes_, RegisterWrite{events_.now(), reg, value}, kWritesKept);
  regs_[reg] = value;
  if (reg == kSel && (value & 0x0F) == kSampleCommand) {
    result_ = sample(value >> 4);
    result_ready_ = events_.now() + kSampleTime;
  }
}

// The select register is the data port: it reads the last sample and does not move on.
uint8_t TouchKeyController::read() {
  if (pointer_ >= kRegisters) return 0xFF;
  if (pointer_ == kSel) return events_.now() >= result_ready_ ? result_ : 0;
  return regs_[pointer_++];
}

void TouchKeyController::end() { first_byte_ = true; }

// ---- Outputs ----

uint8_t TouchKeyController::pin_led_level(unsigned pin) const {
  pin &= 15;
  const uint8_t spen = regs_[pin < 8 ? kSpenLow : kSpenHigh];
  if (!running() || !(spen & (1u << (pin % 8)))) return 0;
  const uint8_t r = regs_[kLedFirst + pin / 2];
  return static_cast<uint8_t>(pin % 2 ? r >> 4 : r & 0x0F);
}

uint8_t TouchKeyController::guide_level(unsigned guide) const {
  if (guide >= kGuides) return 0;
  const int pin = layout(module_).guide_pins[guide][0];
  return pin < 0 ? 0 : pin_led_level(static_cast<unsigned>(pin));
}

unsigned TouchKeyController::guides() const {
  unsigned n = 0;
  for (const auto& pins : layout(module_).guide_pins) n += pins[0] >= 0;
  return n;
}

int TouchKeyController::pad_pin(unsigned pad) const {
  return pad < kPads ? layout(module_).pad_pin[pad] : -1;
}

// ---- The person's side ----

void TouchKeyController::touch(unsigned pad, double strength) {
  place_finger(static_cast<double>(pad / 3), static_cast<double>(pad % 3), strength);
}

int TouchKeyController::finger_pad() const {
  if (!finger_) return -1;
  const long column = std::clamp(std::lround(finger_->column), 0L, 2L);
  const long row = std::clamp(std::lround(finger_->row), 0L, 2L);
  return static_cast<int>(column * 3 + row);
}

void TouchKeyController::place_finger(double column, double row, double strength) {
  cancel_sweep();
  finger_ = Finger{column, row, strength};
}

void TouchKeyController::lift() {
  cancel_sweep();
  finger_.reset();
}

void TouchKeyController::sweep(unsigned from, unsigned to, sim::Nanos duration,
                               double strength) {
  cancel_sweep();
  sweep_step(from, to, events_.now(), duration, strength);
}

void TouchKeyController::sweep_step(unsigned from, unsigned to, sim::Nanos start,
                                    sim::Nanos duration, double strength) {
  const sim::Nanos elapsed = events_.now() - start;
  const double t = duration == 0 ? 1.0 : std::min(1.0, double(elapsed) / double(duration));
  const double c0 = from / 3, r0 = from % 3, c1 = to / 3, r1 = to % 3;
  finger_ = Finger{c0 + (c1 - c0) * t, r0 + (r1 - r0) * t, strength};
  sweep_event_ = 0;
  if (t < 1.0) {
    sweep_event_ = events_.schedule_in(kSweepStep, [=, this] {
      sweep_step(from, to, start, duration, strength);
    });
  }
}

void TouchKeyController::cancel_sweep() {
  if (sweep_event_) events_.cancel(sweep_event_);
  sweep_event_ = 0;
}

void TouchKeyController::force_pin(unsigned pin, std::optional<uint8_t> raw) {
  forced_[pin & 15] = raw;
}

void TouchKeyController::set_drift(unsigned pad, double capacitance) {
  if (pad < kPads) drift_[pad] = capacitance;
}

}  // namespace board
