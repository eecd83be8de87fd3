// Drawing into the RGB565 buffer: pictures scaled with bilinear filtering and blended by
// their coverage and the node's opacity, filled boxes and ellipses, and text. Only the part
// inside the clip box is touched.

#include <algorithm>
#include <cmath>

#include "platform/uiengine/engine_internal.h"

namespace kengine {
namespace {

inline void Split(uint16_t c, int* r, int* g, int* b) {
  *r = c >> 11;
  *g = (c >> 5) & 0x3F;
  *b = c & 0x1F;
}

// a in 0..256.
inline uint16_t Blend(uint16_t dst, int r, int g, int b, int a) {
  int dr, dg, db;
  Split(dst, &dr, &dg, &db);
  dr += ((r - dr) * a) >> 8;
  dg += ((g - dg) * a) >> 8;
  db += ((b - db) * a) >> 8;
  return static_cast<uint16_t>(dr << 11 | dg << 5 | db);
}

void DrawImage(KCore* core, const KNode* n, const Placement& p, const Box& clip) {
  const Picture* pic = n->picture;
  if (pic == nullptr || pic->width == 0 || pic->height == 0) return;
  const Box box = NodeBox(core, const_cast<KNode*>(n)).intersect(clip);
  if (box.empty()) return;
  const float w = n->w * p.scale, h = n->h * p.scale;
  const float left = p.x - w / 2, top = p.y - h / 2;
  const float sx = float(pic->width) / w, sy = float(pic->height) / h;
  const int opacity = std::clamp(int(p.opacity * 256 + 0.5f), 0, 256);
  // Exactly one source pixel per screen pixel: a straight copy keeps the picture sharp.
  const bool oneToOne = std::fabs(sx - 1) < 1e-4f && std::fabs(sy - 1) < 1e-4f &&
                        std::fabs(left - std::round(left)) < 1e-3f &&
                        std::fabs(top - std::round(top)) < 1e-3f;
  for (int y = box.y0; y < box.y1; ++y) {
    uint16_t* row = core->buffer + size_t(y) * core->width;
    for (int x = box.x0; x < box.x1; ++x) {
      int r, g, b, a;
      if (oneToOne) {
        const int px = x - int(std::lround(left)), py = y - int(std::lround(top));
        if (px < 0 || py < 0 || px >= pic->width || py >= pic->height) continue;
        const size_t i = size_t(py) * pic->width + px;
        a = pic->alpha[i];
        Split(pic->rgb[i], &r, &g, &b);
      } else {
        // Bilinear: four neighbours weighted by distance and by their own coverage, so that
        // transparent pixels lend no colour to the edge.
        const float fx = (float(x) + 0.5f - left) * sx - 0.5f;
        const float fy = (float(y) + 0.5f - top) * sy - 0.5f;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const int wx = int((fx - float(x0)) * 256), wy = int((fy - float(y0)) * 256);
        int ar = 0, ag = 0, ab = 0, aa = 0;
        for (int k = 0; k < 4; ++k) {
          const int px = x0 + (k & 1), py = y0 + (k >> 1);
          if (px < 0 || py < 0 || px >= pic->width || py >= pic->height) continue;
          const int weight = ((k & 1) ? wx : 256 - wx) * ((k >> 1) ? wy : 256 - wy) >> 8;
          const size_t i = size_t(py) * pic->width + px;
          const int cw = weight * pic->alpha[i];
          int pr, pg, pb;
          Split(pic->rgb[i], &pr, &pg, &pb);
          ar += pr * cw;
          ag += pg * cw;
          ab += pb * cw;
          aa += cw;
        }
        if (aa == 0) continue;
        r = ar / aa;
        g = ag / aa;
        b = ab / aa;
        a = aa >> 8;
      }
      const int alpha = (a + (a >> 7)) * opacity >> 8;
      if (alpha <= 0) continue;
      row[x] = alpha >= 256 ? static_cast<uint16_t>(r << 11 | g << 5 | b)
                            : Blend(row[x], r, g, b, alpha);
    }
  }
}

void DrawRect(KCore* core, const KNode* n, const Placement& p, const Box& clip) {
  const float w = n->w * p.scale, h = n->h * p.scale;
  if (w <= 0 || h <= 0) return;
  const Box box = NodeBox(core, const_cast<KNode*>(n)).intersect(clip);
  int r, g, b;
  Split(n->colour, &r, &g, &b);
  const int opacity = std::clamp(int(p.opacity * 256 + 0.5f), 0, 256);
  for (int y = box.y0; y < box.y1; ++y) {
    uint16_t* row = core->buffer + size_t(y) * core->width;
    for (int x = box.x0; x < box.x1; ++x) {
      int cover = 256;
      if (n->ellipse) {
        // Coverage by 4 x 4 samples, for a round edge.
        cover = 0;
        for (int s = 0; s < 16; ++s) {
          const float dx = (float(x) + (float(s & 3) + 0.5f) / 4 - p.x) / (w / 2);
          const float dy = (float(y) + (float(s >> 2) + 0.5f) / 4 - p.y) / (h / 2);
          if (dx * dx + dy * dy <= 1) cover += 16;
        }
      } else {
        // Partial pixels at the box's edges, so that a bar grows smoothly.
        const float cx = std::min(float(x + 1), p.x + w / 2) - std::max(float(x), p.x - w / 2);
        const float cy = std::min(float(y + 1), p.y + h / 2) - std::max(float(y), p.y - h / 2);
        cover = int(std::clamp(cx, 0.0f, 1.0f) * std::clamp(cy, 0.0f, 1.0f) * 256);
      }
      const int alpha = cover * opacity >> 8;
      if (alpha > 0) row[x] = Blend(row[x], r, g, b, alpha);
    }
  }
}

void Draw(KCore* core, KNode* n, const Box& clip) {
  const Placement p = Place(n);
  if (p.opacity <= 0.004f) return;  // children fade with their parent
  switch (n->kind) {
    case Kind::kImage: DrawImage(core, n, p, clip); break;
    case Kind::kRect: DrawRect(core, n, p, clip); break;
    case Kind::kText: {
      const std::string* text = TextOf(n);
      if (text != nullptr && !text->empty()) DrawText(core, n, *text, p, clip);
      break;
    }
    case Kind::kGroup: break;
  }
  for (auto& c : n->children) Draw(core, c.get(), clip);
}

}  // namespace

Placement Place(const KNode* node) {
  if (node->parent == nullptr) return {node->x, node->y, node->scale, node->opacity};
  const Placement up = Place(node->parent);
  return {up.x + node->x * up.scale, up.y + node->y * up.scale, up.scale * node->scale,
          up.opacity * node->opacity};
}

Box NodeBox(KCore* core, KNode* node) {
  const Placement p = Place(node);
  float w = 0, h = 0, cy = p.y;
  switch (node->kind) {
    case Kind::kImage:
    case Kind::kRect:
      w = node->w * p.scale;
      h = node->h * p.scale;
      break;
    case Kind::kText: {
      const std::string* text = TextOf(node);
      if (text == nullptr || text->empty()) return {};
      const TextRun run = MeasureText(core, node, *text);
      w = float(run.width + 4);
      h = float(run.ascent + run.descent + 4);
      cy = p.y + float(run.descent - run.ascent) / 2;
      break;
    }
    case Kind::kGroup: return {};
  }
  if (w <= 0 || h <= 0) return {};
  return {int(std::floor(p.x - w / 2)) - 1, int(std::floor(cy - h / 2)) - 1,
          int(std::ceil(p.x + w / 2)) + 1, int(std::ceil(cy + h / 2)) + 1};
}

void RenderScene(KCore* core, const Box& clip) {
  for (int y = clip.y0; y < clip.y1; ++y) {
    std::fill_n(core->buffer + size_t(y) * core->width + clip.x0, clip.x1 - clip.x0, 0);
  }
  if (core->root != nullptr) Draw(core, core->root, clip);
}

}  // namespace kengine
