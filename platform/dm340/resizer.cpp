#include "platform/dm340/resizer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/port/sdram.h"

namespace dm340 {
namespace {

// The taps of every output sample: sample i reads `count[i]` source samples from `first[i]`,
// with the weights (in 1/16384) at `weights[i * width]`, zero past its own count, so that every
// sample can be filtered with the same number of taps.
struct Taps {
  int width = 0;    // the most taps an output sample has
  int64_t most = 0;  // the largest sum of one sample's weights
  std::vector<int> first, count, weights;
};

// Triangle filter from n samples to m: as wide as the reduction when shrinking (an area
// average that does not alias), plain linear interpolation when enlarging.
Taps make_taps(unsigned n, unsigned m) {
  Taps taps;
  taps.first.resize(m);
  taps.count.resize(m);
  const double scale = double(n) / m;
  const double support = std::max(1.0, scale);
  std::vector<double> w;
  std::vector<int> own;  // sample i's own weights, before they are laid out
  std::vector<int> at(m);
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
    taps.width = std::max(taps.width, taps.count[i]);
    at[i] = int(own.size());
    own.resize(own.size() + size_t(last - first + 1), 0);
    int* weights = &own[size_t(at[i])];
    for (int j = lo; j <= hi; ++j) {
      const int k = std::clamp(j, 0, count - 1) - first;
      weights[k] += int(std::lround(w[size_t(j - lo)] / sum * 16384));
    }
  }
  taps.weights.assign(size_t(m) * size_t(taps.width), 0);
  for (unsigned i = 0; i < m; ++i) {
    const int* weights = &own[size_t(at[i])];
    std::copy_n(weights, taps.count[i], &taps.weights[size_t(i) * size_t(taps.width)]);
    taps.most = std::max(taps.most, std::accumulate(weights, weights + taps.count[i], int64_t{0}));
  }
  return taps;
}

// One line of vertical sums filtered across and written out: `sums` holds the line and at
// least `width` - 1 more, so that every output sample takes `width` taps (the ones past its own
// weigh nothing).
template <int width, unsigned step, typename Sum>
void filter_line(const Taps& taps, const Sum* sums, unsigned dw, uint8_t* out) {
  const int w = width > 0 ? width : taps.width;
  for (unsigned x = 0; x < dw; ++x) {
    const Sum* from = sums + taps.first[x];
    const int* weights = &taps.weights[size_t(x) * size_t(w)];
    double acc = 0;
    for (int k = 0; k < w; ++k) acc += double(weights[k]) * from[k];
    const int64_t v = (int64_t(acc) + (int64_t{1} << 27)) >> 28;
    out[size_t(x) * step] = uint8_t(std::clamp<int64_t>(v, 0, 255));
  }
}

// One plane (every `step` bytes from `offset` in each row) scaled separably, down the columns
// first. Every sum is a whole number that the `Sum` or double holding it keeps exactly: a
// vertical sum is at most 255 times the largest sum of weights, a whole one below 2^53. So the
// result is the integer filter's to the bit, in whichever order the sums are taken.
template <typename Sum, unsigned step>
void scale_plane_in(const Taps& htaps, const Taps& vtaps, const uint8_t* src, unsigned sw,
                    unsigned spitch, uint8_t* dst, unsigned dw, unsigned dh, unsigned dpitch,
                    unsigned offset) {
  // The source lines the vertical taps reach, as sums, in a ring of as many lines as the widest
  // output line takes (line r in slot r % lines), each converted once; and one line of vertical
  // sums with a tail of zeros for the padded taps. Both are kept for the next job (the preview
  // sends one a frame); neither grows with the picture's height.
  thread_local std::vector<Sum> ring, sums;
  thread_local std::vector<int> held;  // the source line in each slot, -1 for none
  const unsigned lines = unsigned(std::max(vtaps.width, 1));
  ring.resize(size_t(sw) * lines);
  held.assign(lines, -1);
  auto source_line = [&](int r) -> const Sum* {
    const unsigned slot = unsigned(r) % lines;
    Sum* to = &ring[size_t(slot) * sw];
    if (held[slot] != r) {
      const uint8_t* line = src + size_t(r) * spitch + offset;
      for (unsigned x = 0; x < sw; ++x) to[x] = line[size_t(x) * step];
      held[slot] = r;
    }
    return to;
  };
  sums.assign(sw + size_t(htaps.width), Sum{0});
  for (unsigned y = 0; y < dh; ++y) {
    const int first = vtaps.first[y], count = vtaps.count[y];
    const int* weights = &vtaps.weights[size_t(y) * size_t(vtaps.width)];
    Sum* acc = sums.data();
    std::fill(acc, acc + sw, Sum{0});
    for (int k = 0; k < count; ++k) {
      const Sum weight = Sum(weights[k]);
      const Sum* from = source_line(first + k);
      for (unsigned x = 0; x < sw; ++x) acc[x] += weight * from[x];
    }
    uint8_t* line = dst + size_t(y) * dpitch + offset;
    switch (htaps.width) {  // the widths of the usual reductions, with their loops unrolled
      case 2: filter_line<2, step, Sum>(htaps, acc, dw, line); break;
      case 3: filter_line<3, step, Sum>(htaps, acc, dw, line); break;
      case 4: filter_line<4, step, Sum>(htaps, acc, dw, line); break;
      case 5: filter_line<5, step, Sum>(htaps, acc, dw, line); break;
      case 6: filter_line<6, step, Sum>(htaps, acc, dw, line); break;
      default: filter_line<0, step, Sum>(htaps, acc, dw, line); break;
    }
  }
}

// Float lanes for the vertical sums while they stay below 2^24. A sample's rounded weights add
// up to 16384 give or take a few, so that is every job; doubles keep the sums exact should a
// reduction's rounding ever add up beyond.
template <unsigned step>
void scale_plane(const uint8_t* src, unsigned sw, unsigned sh, unsigned spitch, uint8_t* dst,
                 unsigned dw, unsigned dh, unsigned dpitch, unsigned offset) {
  const Taps htaps = make_taps(sw, dw);
  const Taps vtaps = make_taps(sh, dh);
  if (vtaps.most * 255 < (int64_t{1} << 24))
    scale_plane_in<float, step>(htaps, vtaps, src, sw, spitch, dst, dw, dh, dpitch, offset);
  else
    scale_plane_in<double, step>(htaps, vtaps, src, sw, spitch, dst, dw, dh, dpitch, offset);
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
    // work areas): then it is read whole first.
    const size_t in_bytes = size_t(spitch) * (sh - 1) + sw * 2;
    const size_t out_bytes = size_t(dpitch) * (dh - 1) + dw * 2;
    if (in + in_bytes <= out || out + out_bytes <= in) {
      scale(in, sw, sh, spitch, out, dw, dh, dpitch);
    } else {
      thread_local std::vector<uint8_t> copy;
      copy.assign(in, in + in_bytes);
      scale(copy.data(), sw, sh, spitch, out, dw, dh, dpitch);
    }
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
