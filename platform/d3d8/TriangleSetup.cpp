// Vertex snapping, edges and attribute planes.
#include "platform/d3d8/TriangleSetup.h"

#include <algorithm>
#include <utility>

namespace d3d8 {

namespace {

// Gradients of an attribute over a triangle, per pixel, from its values at the vertices. The
// operations are laid out so that the two triangles of an axis-aligned quad whose attribute
// varies along one axis only get bit-identical planes (the fast paths depend on it).
Plane MakePlane(double a0, double a1, double a2, double dx1, double dy1, double dx2, double dy2,
                double area) {
  Plane p;
  p.base = static_cast<float>(a0);
  p.dx = static_cast<float>(((a1 - a0) * dy2 - (a2 - a0) * dy1) / area * kSubpixel);
  p.dy = static_cast<float>(((a2 - a0) * dx1 - (a1 - a0) * dx2) / area * kSubpixel);
  return p;
}

}  // namespace

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

void Edge::Init(int64_t ax, int64_t ay, int64_t bx, int64_t by, int firstRow) {
  const int64_t dx = bx - ax, dy = by - ay;
  // Top-left rule: centres exactly on a left edge, or on a top edge (horizontal, interior
  // below), belong to the triangle; on other edges they do not.
  const bool inclusive = dy < 0 || (dy == 0 && dx > 0);
  const int64_t py = kSubpixel * firstRow;
  // The edge function at pixel centre (i, row) is value - 256*dy*i; the centre is covered
  // when it is positive, or zero on an inclusive edge.
  const int64_t value = dx * (py - ay) + dy * ax - (inclusive ? 0 : 1);
  const int64_t step = kSubpixel * dx;
  if (dy == 0) {
    kind_ = kFlat;
    flatValue_ = value;
    flatStep_ = step;
    return;
  }
  kind_ = dy < 0 ? kLeft : kRight;
  d_ = kSubpixel * (dy < 0 ? -dy : dy);
  q_ = FloorDiv(value, d_);
  r_ = value - q_ * d_;
  stepQ_ = FloorDiv(step, d_);
  stepR_ = step - stepQ_ * d_;
}

void Edge::NextRow() {
  if (kind_ == kFlat) {
    flatValue_ += flatStep_;
    return;
  }
  q_ += stepQ_;
  r_ += stepR_;
  if (r_ >= d_) {
    r_ -= d_;
    ++q_;
  }
}

bool SetupTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                   const SetupParams& params, Triangle* t) {
  const RasterVertex* v[3] = {&a, &b, &c};
  for (int k = 0; k < 3; ++k) {
    if (!SnapCoordinate(v[k]->x, &t->fixedX[k]) || !SnapCoordinate(v[k]->y, &t->fixedY[k]))
      return false;
  }
  const int64_t area = (t->fixedX[1] - t->fixedX[0]) * (t->fixedY[2] - t->fixedY[0]) -
                       (t->fixedX[2] - t->fixedX[0]) * (t->fixedY[1] - t->fixedY[0]);
  // Positive area is clockwise on the screen (y grows downwards).
  if (area == 0) return false;
  if (params.cull == D3DCULL_CW && area > 0) return false;
  if (params.cull == D3DCULL_CCW && area < 0) return false;

  const int64_t minY = std::min({t->fixedY[0], t->fixedY[1], t->fixedY[2]});
  const int64_t maxY = std::max({t->fixedY[0], t->fixedY[1], t->fixedY[2]});
  // Edges are exact at any starting row, so a band's rows come out as the whole target's do.
  t->firstRow = static_cast<int>(std::max<int64_t>(CeilDiv(minY, kSubpixel), params.top));
  t->lastRow = static_cast<int>(std::min<int64_t>(FloorDiv(maxY, kSubpixel), params.bottom - 1));
  const int64_t minX = std::min({t->fixedX[0], t->fixedX[1], t->fixedX[2]});
  const int64_t maxX = std::max({t->fixedX[0], t->fixedX[1], t->fixedX[2]});
  if (t->firstRow > t->lastRow || maxX < 0 ||
      minX >= kSubpixel * static_cast<int64_t>(params.targetWidth)) {
    return false;
  }

  // Planes come from the vertices in the order given, anchored at the first.
  const double dx1 = static_cast<double>(t->fixedX[1] - t->fixedX[0]);
  const double dy1 = static_cast<double>(t->fixedY[1] - t->fixedY[0]);
  const double dx2 = static_cast<double>(t->fixedX[2] - t->fixedX[0]);
  const double dy2 = static_cast<double>(t->fixedY[2] - t->fixedY[0]);
  const double d = dx1 * dy2 - dx2 * dy1;
  auto plane = [&](double a0, double a1, double a2) {
    return MakePlane(a0, a1, a2, dx1, dy1, dx2, dy2, d);
  };
  t->x0 = static_cast<float>(t->fixedX[0]) / kSubpixel;
  t->y0 = static_cast<float>(t->fixedY[0]) / kSubpixel;
  t->u = plane(a.u * params.texWidth, b.u * params.texWidth, c.u * params.texWidth);
  t->v = plane(a.v * params.texHeight, b.v * params.texHeight, c.v * params.texHeight);
  t->z = plane(a.z, b.z, c.z);
  t->constantColor = params.flat || (a.color == b.color && a.color == c.color);
  t->color = a.color;
  for (int k = 0; k < 4; ++k) {
    const int shift = 8 * k;
    t->channels[k] =
        t->constantColor
            ? Plane{static_cast<float>(Channel(a.color, shift)), 0.0f, 0.0f}
            : plane(Channel(a.color, shift), Channel(b.color, shift), Channel(c.color, shift));
  }

  if (area < 0) {
    std::swap(t->fixedX[1], t->fixedX[2]);
    std::swap(t->fixedY[1], t->fixedY[2]);
  }
  return true;
}

SpanWalker::SpanWalker(const Triangle& t, int targetWidth) : width_(targetWidth) {
  for (int k = 0; k < 3; ++k) {
    const int n = (k + 1) % 3;
    edges_[k].Init(t.fixedX[k], t.fixedY[k], t.fixedX[n], t.fixedY[n], t.firstRow);
  }
}

void SpanWalker::Span(int* left, int* right) {
  int64_t l = 0, r = width_;
  for (Edge& e : edges_) {
    switch (e.GetKind()) {
      case Edge::kLeft:
        l = std::max(l, e.Bound());
        break;
      case Edge::kRight:
        r = std::min(r, e.Bound());
        break;
      case Edge::kFlat:
        if (!e.AdmitsRow()) r = l;
        break;
    }
    e.NextRow();
  }
  *left = static_cast<int>(l);
  *right = static_cast<int>(std::max(l, r));
}

}  // namespace d3d8
