#include "platform/dm340/resizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/port/sdram.h"

namespace dm340 {
namespace {

// One output sample's taps: first source index and weights in 1/16384.
struct Taps {
  int first = 0;
  std::vector<int> weights;
};

// Triangle filter from n samples to m: as wide as the reduction when shrinking (an area
// average that does not alias), plain linear interpolation when enlarging.
std::vector<Taps> make_taps(unsigned n, unsigned m) {
  std::vector<Taps> taps(m);
  const double scale = double(n) / m;
  const double support = std::max(1.0, scale);
  for (unsigned i = 0; i < m; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    const int lo = int(std::floor(centre - support)) + 1;
    const int hi = int(std::ceil(centre + support)) - 1;
    std::vector<double> w;
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      const double v = std::max(0.0, 1.0 - std::fabs(j - centre) / support);
      w.push_back(v);
      sum += v;
    }
    // Taps outside the picture fold back onto its edge samples.
    Taps& t = taps[i];
    const int count = int(n);
    t.first = std::clamp(lo, 0, count - 1);
    const int last = std::clamp(hi, 0, count - 1);
    t.weights.assign(size_t(last - t.first + 1), 0);
    for (int j = lo; j <= hi; ++j) {
      const int k = std::clamp(j, 0, count - 1) - t.first;
      t.weights[size_t(k)] += int(std::lround(w[size_t(j - lo)] / sum * 16384));
    }
  }
  return taps;
}

// The taps of the last few sizes: the preview scales every frame the same way.
std::shared_ptr<const std::vector<Taps>> taps_for(unsigned n, unsigned m) {
  struct Entry {
    unsigned n, m;
    std::shared_ptr<const std::vector<Taps>> taps;
  };
  thread_local std::vector<Entry> cache;
  for (const Entry& e : cache)
    if (e.n == n && e.m == m) return e.taps;
  if (cache.size() == 8) cache.erase(cache.begin());
  cache.push_back({n, m, std::make_shared<const std::vector<Taps>>(make_taps(n, m))});
  return cache.back().taps;
}

// One plane (every `step` bytes from `offset` in each row) scaled separably.
void scale_plane(const uint8_t* src, unsigned sw, unsigned sh, unsigned spitch, uint8_t* dst,
                 unsigned dw, unsigned dh, unsigned dpitch, unsigned step, unsigned offset) {
  const auto hkeep = taps_for(sw, dw);
  const auto vkeep = taps_for(sh, dh);
  const std::vector<Taps>& htaps = *hkeep;
  const std::vector<Taps>& vtaps = *vkeep;
  // Horizontally scaled, 1/16384 units; every element is written below, and the buffer is
  // kept for the next job (the preview sends one a frame).
  thread_local std::vector<int> rows;
  rows.resize(size_t(sh) * dw);
  for (unsigned y = 0; y < sh; ++y) {
    const uint8_t* line = src + size_t(y) * spitch + offset;
    int* out = &rows[size_t(y) * dw];
    for (unsigned x = 0; x < dw; ++x) {
      const Taps& t = htaps[x];
      int acc = 0;
      for (size_t k = 0; k < t.weights.size(); ++k)
        acc += t.weights[k] * line[(size_t(t.first) + k) * step];
      out[x] = acc;
    }
  }
  // Vertically a row of sums at a time, each tap's source row read straight through.
  thread_local std::vector<int64_t> sums;
  sums.resize(dw);
  for (unsigned y = 0; y < dh; ++y) {
    const Taps& t = vtaps[y];
    std::fill(sums.begin(), sums.end(), int64_t{0});
    for (size_t k = 0; k < t.weights.size(); ++k) {
      const int64_t w = t.weights[k];
      const int* row = &rows[(size_t(t.first) + k) * dw];
      for (unsigned x = 0; x < dw; ++x) sums[x] += w * row[x];
    }
    uint8_t* line = dst + size_t(y) * dpitch + offset;
    for (unsigned x = 0; x < dw; ++x) {
      const int64_t v = (sums[x] + (int64_t{1} << 27)) >> 28;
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
  scale_plane(src, sw, sh, spitch, dst, dw, dh, dpitch, 2, 1);          // Y
  scale_plane(src, sw / 2, sh, spitch, dst, dw / 2, dh, dpitch, 4, 0);  // Cb
  scale_plane(src, sw / 2, sh, spitch, dst, dw / 2, dh, dpitch, 4, 2);  // Cr
}

}  // namespace dm340
