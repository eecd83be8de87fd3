#include "platform/dm340/resizer.h"

#include <algorithm>
#include <cmath>

#include "platform/port/sdram.h"

namespace dm340 {
namespace {

// The taps of every output sample, flat: sample i reads `count[i]` source samples from
// `first[i]` with the weights (in 1/16384) from `at[i]` in `weights`.
struct Taps {
  std::vector<int> first, count, at, weights;
};

// Triangle filter from n samples to m: as wide as the reduction when shrinking (an area
// average that does not alias), plain linear interpolation when enlarging.
Taps make_taps(unsigned n, unsigned m) {
  Taps taps;
  taps.first.resize(m);
  taps.count.resize(m);
  taps.at.resize(m);
  const double scale = double(n) / m;
  const double support = std::max(1.0, scale);
  std::vector<double> w;
  for (unsigned i = 0; i < m; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    const int lo = int(std::floor(centre - support)) + 1;
    const int hi = int(std::ceil(centre + support)) - 1;
    w.clear();
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      const double v = std::max(0.0, 1.0 - std::fabs(j - centre) / support);
      w.push_back(v);
      sum += v;
    }
    // Taps outside the picture fold back onto its edge samples.
    const int count = int(n);
    const int first = std::clamp(lo, 0, count - 1);
    const int last = std::clamp(hi, 0, count - 1);
    taps.first[i] = first;
    taps.count[i] = last - first + 1;
    taps.at[i] = int(taps.weights.size());
    taps.weights.resize(taps.weights.size() + size_t(last - first + 1), 0);
    int* weights = &taps.weights[size_t(taps.at[i])];
    for (int j = lo; j <= hi; ++j) {
      const int k = std::clamp(j, 0, count - 1) - first;
      weights[k] += int(std::lround(w[size_t(j - lo)] / sum * 16384));
    }
  }
  return taps;
}

// One plane (every `step` bytes from `offset` in each row) scaled separably.
template <unsigned step>
void scale_plane(const uint8_t* src, unsigned sw, unsigned sh, unsigned spitch, uint8_t* dst,
                 unsigned dw, unsigned dh, unsigned dpitch, unsigned offset) {
  const Taps htaps = make_taps(sw, dw);
  const Taps vtaps = make_taps(sh, dh);
  // Horizontally scaled, 1/16384 units, and a line of sums; every element is written before
  // it is read, and the buffers are kept for the next job (the preview sends one a frame).
  thread_local std::vector<int> rows;
  thread_local std::vector<int64_t> sums;
  if (rows.size() < size_t(sh) * dw) rows.resize(size_t(sh) * dw);
  if (sums.size() < dw) sums.resize(dw);
  for (unsigned y = 0; y < sh; ++y) {
    const uint8_t* line = src + size_t(y) * spitch + offset;
    int* out = &rows[size_t(y) * dw];
    for (unsigned x = 0; x < dw; ++x) {
      const uint8_t* from = line + size_t(htaps.first[x]) * step;
      const int* weights = &htaps.weights[size_t(htaps.at[x])];
      const int count = htaps.count[x];
      int acc = 0;
      for (int k = 0; k < count; ++k) acc += weights[k] * from[size_t(k) * step];
      out[x] = acc;
    }
  }
  int64_t* acc = sums.data();
  for (unsigned y = 0; y < dh; ++y) {
    const int first = vtaps.first[y], count = vtaps.count[y];
    const int* weights = &vtaps.weights[size_t(vtaps.at[y])];
    std::fill(acc, acc + dw, 0);
    for (int k = 0; k < count; ++k) {
      const int64_t weight = weights[k];
      const int* from = &rows[(size_t(first) + k) * dw];
      for (unsigned x = 0; x < dw; ++x) acc[x] += weight * from[x];
    }
    uint8_t* line = dst + size_t(y) * dpitch + offset;
    for (unsigned x = 0; x < dw; ++x) {
      const int64_t v = (acc[x] + (int64_t{1} << 27)) >> 28;
      line[size_t(x) * step] = uint8_t(std::clamp<int64_t>(v, 0, 255));
    }
  }
}

}  // namespace

Resizer::~Resizer() {
  if (pending_) events_.cancel(pending_);
}

void Resizer::attach() { bus_attach(kIspIfBase, kSize, this); }
void Resizer::detach() { bus_detach(this); }

uint16_t Resizer::read16(uint32_t addr) { return regs_[(addr - kIspIfBase) / 2 % regs_.size()]; }

void Resizer::write16(uint32_t addr, uint16_t value) {
  const unsigned offset = (addr - kIspIfBase) % kSize;
  regs_[offset / 2] = value;
  if (offset == kIspIfEn || offset == kEn || offset == kRzaEn) {
    // Clearing an enable abandons a running job: its picture is not written.
    if (!value && pending_) {
      events_.cancel(pending_);
      pending_ = 0;
    }
    maybe_start();
  }
}

void Resizer::maybe_start() {
  if (pending_ || !(reg(kIspIfEn) & 1) || !(reg(kEn) & 1) || !(reg(kRzaEn) & 1)) return;
  const sim::Nanos cost =
      kJobStart + kPerPixel * sim::Nanos(reg(kRzaOHSz) + 1) * sim::Nanos(reg(kRzaOVSz) + 1);
  pending_ = events_.schedule_in(cost, [this] {
    pending_ = 0;
    run_job();
  });
}

void Resizer::run_job() {
  const unsigned pair = reg(kIsIrSz) == 32 ? 2 : 1;
  const unsigned sw = (reg(kHSz) + 1u) * pair & ~1u, sh = reg(kVSz) + 1u;
  const unsigned dw = (reg(kRzaOHSz) + 1u) & ~1u, dh = reg(kRzaOVSz) + 1u;
  const unsigned spitch = reg(kIsIadOfs) * 32u, dpitch = reg(kSdrSjp);
  const uint32_t src = kSdramBase + (uint32_t{reg(kIsIadU)} << 21 | uint32_t{reg(kIsIadL)} << 5);
  const uint32_t dst = kSdramBase + (uint32_t{reg(kSdrSadH)} << 16 | reg(kSdrSadL));
  ++jobs_;
  // A job whose source or destination leaves SDRAM, or whose rows overlap, writes nothing.
  const uint8_t* in = sw && spitch >= sw * 2 ? sdram_ptr(src, spitch * (sh - 1) + sw * 2) : nullptr;
  uint8_t* out = dw && dpitch >= dw * 2 ? sdram_ptr(dst, dpitch * (dh - 1) + dw * 2) : nullptr;
  if (in && out) {
    // The source may lie under the destination (the firmware scales in place through its
    // work areas): read it whole first.
    thread_local std::vector<uint8_t> copy;
    copy.assign(in, in + size_t(spitch) * (sh - 1) + sw * 2);
    scale(copy.data(), sw, sh, spitch, out, dw, dh, dpitch);
  }
  regs_[kIspIfEn / 2] = regs_[kEn / 2] = regs_[kRzaEn / 2] = 0;
}

void Resizer::scale(const uint8_t* src, unsigned sw, unsigned sh, unsigned spitch, uint8_t* dst,
                    unsigned dw, unsigned dh, unsigned dpitch) {
  scale_plane<2>(src, sw, sh, spitch, dst, dw, dh, dpitch, 1);          // Y
  scale_plane<4>(src, sw / 2, sh, spitch, dst, dw / 2, dh, dpitch, 0);  // Cb
  scale_plane<4>(src, sw / 2, sh, spitch, dst, dw / 2, dh, dpitch, 2);  // Cr
}

}  // namespace dm340
