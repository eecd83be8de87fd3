// The picture painter. Everything is clipped to the picture, so an instruction may reach past
// its edges.

#include "tools/resimage/painter.h"

#include <algorithm>
#include <cstdlib>

#include "tools/resimage/glyphs.h"

namespace resimage {
namespace {

class Canvas {
 public:
  Canvas(int width, int height) : w_(width), h_(height), px_(size_t(width) * height, 0) {}

  void plot(int x, int y, uint16_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[size_t(y) * w_ + x] = c;
  }

  void rect(int x, int y, int w, int h, uint16_t c) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, w_), y1 = std::min(y + h, h_);
    for (int j = y0; j < y1; ++j)
      for (int i = x0; i < x1; ++i) px_[size_t(j) * w_ + i] = c;
  }

  void frame(int x, int y, int w, int h, uint16_t c) {
    if (w <= 0 || h <= 0) return;
    rect(x, y, w, 1, c);
    rect(x, y + h - 1, w, 1, c);
    rect(x, y, 1, h, c);
    rect(x + w - 1, y, 1, h, c);
  }

  // Bresenham, both end points included.
  void line(int x0, int y0, int x1, int y1, uint16_t c) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      plot(x0, y0, c);
      if (x0 == x1 && y0 == y1) return;
      const int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += sx; }
      if (e2 <= dx) { err += dx; y0 += sy; }
    }
  }

  // A pixel belongs to the ellipse when its centre lies inside; integer arithmetic in
  // doubled coordinates keeps it exact.
  void ellipse(int x, int y, int w, int h, uint16_t c) {
    if (w <= 0 || h <= 0) return;
    const long long cx2 = 2LL * x + w, cy2 = 2LL * y + h;  // doubled centre
    const long long rx2 = w, ry2 = h;                     // doubled radii
    for (int j = std::max(y, 0); j < std::min(y + h, h_); ++j)
      for (int i = std::max(x, 0); i < std::min(x + w, w_); ++i) {
        const long long px = 2LL * i + 1 - cx2, py = 2LL * j + 1 - cy2;
        if (px * px * ry2 * ry2 + py * py * rx2 * rx2 <= rx2 * rx2 * ry2 * ry2)
          px_[size_t(j) * w_ + i] = c;
      }
  }

  // A pixel belongs to the triangle when its centre lies inside (or on an edge): the signs of
  // the three edge functions, in doubled coordinates, agree.
  void triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint16_t c) {
    auto edge = [](long long ax, long long ay, long long bx, long long by, long long px,
                   long long py) { return (bx - ax) * (py - ay) - (by - ay) * (px - ax); };
    const int left = std::max(std::min({x0, x1, x2}), 0), right = std::min(std::max({x0, x1, x2}) + 1, w_);
    const int top = std::max(std::min({y0, y1, y2}), 0), bottom = std::min(std::max({y0, y1, y2}) + 1, h_);
    for (int j = top; j < bottom; ++j)
      for (int i = left; i < right; ++i) {
        const long long px = 2LL * i + 1, py = 2LL * j + 1;
        const long long e0 = edge(2LL * x0, 2LL * y0, 2LL * x1, 2LL * y1, px, py);
        const long long e1 = edge(2LL * x1, 2LL * y1, 2LL * x2, 2LL * y2, px, py);
        const long long e2 = edge(2LL * x2, 2LL * y2, 2LL * x0, 2LL * y0, px, py);
        if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
          px_[size_t(j) * w_ + i] = c;
      }
  }

  void gradient(uint16_t c0, uint16_t c1, bool vertical) {
    const int steps = (vertical ? h_ : w_) - 1;
    for (int j = 0; j < h_; ++j)
      for (int i = 0; i < w_; ++i) {
        const int t = vertical ? j : i;
        px_[size_t(j) * w_ + i] = steps == 0 ? c0 : mix(c0, c1, t, steps);
      }
  }

  void checker(int size, uint16_t c0, uint16_t c1) {
    for (int j = 0; j < h_; ++j)
      for (int i = 0; i < w_; ++i) px_[size_t(j) * w_ + i] = ((i / size + j / size) & 1) ? c1 : c0;
  }

  void text(const std::string& words, int x, int y, int scale, uint16_t c) {
    draw_text(words.c_str(), x, y, scale, [&](int px, int py) { plot(px, py, c); });
  }

  std::vector<uint16_t> take() { return std::move(px_); }

 private:
  static uint16_t mix(uint16_t a, uint16_t b, int t, int steps) {
    auto lerp = [&](int shift, int mask) {
      const int va = (a >> shift) & mask, vb = (b >> shift) & mask;
      return ((va * (steps - t) + vb * t + steps / 2) / steps) << shift;
    };
    return static_cast<uint16_t>(lerp(11, 31) | lerp(5, 63) | lerp(0, 31));
  }

  int w_, h_;
  std::vector<uint16_t> px_;
};

uint32_t name_hash(const std::string& name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

void paint_placeholder(const Item& p, Canvas* canvas) {
  const uint32_t h = name_hash(p.name);
  uint16_t fill = static_cast<uint16_t>(h & 0xFFFF);
  if (fill == kColourKey) fill ^= 0x0020;  // a placeholder is never see-through
  const uint16_t ink = static_cast<uint16_t>(~fill);
  canvas->rect(0, 0, p.width, p.height, fill);
  canvas->frame(0, 0, p.width, p.height, ink);
  canvas->line(0, 0, p.width - 1, p.height - 1, ink);
}

}  // namespace

std::vector<uint16_t> paint_picture(const Item& p) {
  Canvas canvas(p.width, p.height);
  if (p.ops.empty()) paint_placeholder(p, &canvas);
  for (const DrawOp& op : p.ops) {
    switch (op.kind) {
      case DrawOp::Kind::kFill: canvas.rect(0, 0, p.width, p.height, op.colour0); break;
      case DrawOp::Kind::kRect: canvas.rect(op.a, op.b, op.c, op.d, op.colour0); break;
      case DrawOp::Kind::kFrame: canvas.frame(op.a, op.b, op.c, op.d, op.colour0); break;
      case DrawOp::Kind::kLine: canvas.line(op.a, op.b, op.c, op.d, op.colour0); break;
      case DrawOp::Kind::kEllipse: canvas.ellipse(op.a, op.b, op.c, op.d, op.colour0); break;
      case DrawOp::Kind::kGradient: canvas.gradient(op.colour0, op.colour1, op.vertical); break;
      case DrawOp::Kind::kChecker: canvas.checker(op.a, op.colour0, op.colour1); break;
      case DrawOp::Kind::kText: canvas.text(op.text, op.a, op.b, op.c, op.colour0); break;
      case DrawOp::Kind::kTriangle:
        canvas.triangle(op.a, op.b, op.c, op.d, op.e, op.f, op.colour0);
        break;
    }
  }
  return canvas.take();
}

}  // namespace resimage
