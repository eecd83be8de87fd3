// The timers model. Counts are never stepped: a running timer keeps the time its count started
// and computes the count from the simulated clock when read, and schedules one event per period
// for its interrupt. Period ends are computed from the start time, not added up, so a period
// that is not a whole number of nanoseconds does not drift.

#include "platform/dm340/timers.h"

namespace dm340 {

namespace {

constexpr uint32_t kMode = 0x0;
constexpr uint32_t kPrescale = 0x4;
constexpr uint32_t kDivisor = 0x6;
constexpr uint32_t kCountReg = 0xA;

constexpr uint16_t kModeMask = 0x3;
constexpr uint16_t kModeStop = 0;
constexpr uint16_t kModeOneShot = 1;

using Wide = unsigned __int128;

constexpr unsigned kTickTimer = 0;

}  // namespace

Timers::Timers(sim::EventQueue& events, Intc& intc) : events_(events), intc_(intc) {}

Timers::~Timers() {
  events_.withdraw_tick_source(this);
  for (Timer& t : timers_)
    if (t.event) events_.cancel(t.event);
}

void Timers::attach() {
  for (unsigned n = 0; n < kCount; ++n) bus_attach(kBase + n * kStride, kBlock, this);
  events_.offer_tick_source(this);
}

void Timers::detach() {
  events_.withdraw_tick_source(this);
  bus_detach(this);
}

uint64_t Timers::period_counts(const Timer& t) { return t.divisor ? t.divisor : 1; }

uint64_t Timers::counts_since_start(const Timer& t) const {
  const Wide ns = events_.now() - t.start;
  return static_cast<uint64_t>(ns * kInputHz / (Wide{1'000'000'000} * (t.prescale + 1u)));
}

// The end of the k-th period: the first nanosecond at which k x TMDIV counts have passed.
sim::Nanos Timers::period_end(const Timer& t, uint64_t k) const {
  const Wide cycles = Wide{k} * period_counts(t) * (t.prescale + 1u);
  const Wide ns = (cycles * 1'000'000'000 + kInputHz - 1) / kInputHz;
  return t.start + static_cast<sim::Nanos>(ns);
}

uint16_t Timers::count(unsigned n) const {
  const Timer& t = timers_[n];
  if (!t.running) return t.held;
  const uint64_t counts = counts_since_start(t);
  if (t.one_shot) return static_cast<uint16_t>(counts < t.divisor ? counts : t.divisor);
  return static_cast<uint16_t>(counts % period_counts(t));
}

bool Timers::running(unsigned n) const { return timers_[n].running; }

uint16_t Timers::read16(uint32_t addr) {
  const unsigned n = (addr - kBase) / kStride;
  const uint32_t off = (addr - kBase) % kStride;
  const Timer& t = timers_[n];
  switch (off) {
    case kMode: return t.mode;
    case kPrescale: return t.prescale;
    case kDivisor: return t.divisor;
    case kCountReg: return count(n);
    default: return 0;
  }
}

void Timers::write16(uint32_t addr, uint16_t value) {
  const unsigned n = (addr - kBase) / kStride;
  const uint32_t off = (addr - kBase) % kStride;
  Timer& t = timers_[n];
  switch (off) {
    case kMode:
      t.mode = value;
      if ((value & kModeMask) == kModeStop) stop(n);
      else start(n);
      break;
    case kPrescale:
      t.prescale = value;
      if (t.running) start(n);
      break;
    case kDivisor:
      t.divisor = value;
      if (t.running) start(n);
      break;
    default:
      break;
  }
}

// ---- Timer 0 as the board's tick ----

uint64_t Timers::periods() const { return timers_[kTickTimer].periods; }

bool Timers::interrupts_freely() const {
  const Timer& t = timers_[kTickTimer];
  const unsigned source = irq::kTimer0 + kTickTimer;
  return t.running && !t.one_shot && t.event != 0 && intc_.enabled(source) &&
         !intc_.fiq_selected(source) && !intc_.pending(source);
}

bool Timers::interrupt_held() const {
  const Timer& t = timers_[kTickTimer];
  const unsigned source = irq::kTimer0 + kTickTimer;
  return t.running && !t.one_shot && t.event != 0 && !intc_.enabled(source) &&
         !intc_.fiq_selected(source) && intc_.pending(source);
}

// Period k has ended by `t` when k x TMDIV x (TMPRSCL + 1) cycles fit in the time since the
// start: the inverse of period_end.
uint64_t Timers::periods_ending_by(sim::Nanos t) const {
  const Timer& tm = timers_[kTickTimer];
  if (!tm.running || t < tm.start) return 0;
  const Wide cycles_per_period = Wide{period_counts(tm)} * (tm.prescale + 1u);
  const Wide ended = Wide{t - tm.start} * kInputHz / (cycles_per_period * 1'000'000'000);
  return ended > tm.periods ? static_cast<uint64_t>(ended - tm.periods) : 0;
}

sim::Nanos Timers::period_end_after(uint64_t n) const {
  const Timer& t = timers_[kTickTimer];
  return period_end(t, t.periods + n);
}

sim::EventId Timers::pending_event() const { return timers_[kTickTimer].event; }

void Timers::complete(uint64_t n) {
  Timer& t = timers_[kTickTimer];
  if (!t.running || t.one_shot || n == 0) return;
  if (t.event) events_.cancel(t.event);
  t.periods += n;
  schedule_next(kTickTimer);
}

// ---- Periods ----

void Timers::start(unsigned n) {
  Timer& t = timers_[n];
  if (t.event) events_.cancel(t.event);
  t.running = true;
  t.one_shot = (t.mode & kModeMask) == kModeOneShot;
  t.start = events_.now();
  t.periods = 0;
  schedule_next(n);
}

void Timers::stop(unsigned n) {
  Timer& t = timers_[n];
  if (!t.running) return;
  t.held = count(n);
  t.running = false;
  if (t.event) events_.cancel(t.event);
  t.event = 0;
}

void Timers::schedule_next(unsigned n) {
  Timer& t = timers_[n];
  t.event = events_.schedule_at(period_end(t, t.periods + 1), [this, n] { period_elapsed(n); });
}

void Timers::period_elapsed(unsigned n) {
  Timer& t = timers_[n];
  t.event = 0;
  ++t.periods;
  if (t.one_shot) {
    t.held = t.divisor;
    t.running = false;
  } else {
    schedule_next(n);
  }
  intc_.pulse(irq::kTimer0 + n);
}

}  // namespace dm340
