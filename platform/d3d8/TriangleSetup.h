// Triangle set-up shared by every drawing path: vertices snapped to 1/256 pixel, exact integer
// edges with the top-left rule, and attribute planes anchored at the first vertex.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/d3d8/RasterMath.h"

namespace d3d8 {

// A pre-transformed vertex as the rasterizer takes it.
struct RasterVertex {
  float x, y, z;
  uint32_t color;  // A8R8G8B8
  float u, v;
};

constexpr int64_t kSubpixel = 256;  // vertex positions are snapped to 1/256 pixel

// Snaps a coordinate to 1/256 pixel; false when it lies too far out (beyond 2^20 pixels) for
// exact edge arithmetic, or is not a number.
inline bool SnapCoordinate(float value, int64_t* fixed) {
  constexpr double kFarOut = 1048576.0;  // 2^20 pixels keeps every edge product inside 64 bits
  // Adding and taking away 1.5 * 2^52 leaves no bits below the point at this size: the nearest
  // integer, ties to even, as nearbyint gives in the default rounding mode, without its call.
  constexpr double kRounder = 6755399441055744.0;
  const double scaled = static_cast<double>(value);
  if (!(std::fabs(scaled) <= kFarOut)) return false;
  *fixed = static_cast<int64_t>((scaled * kSubpixel + kRounder) - kRounder);
  return true;
}

// ceil(a / b) and floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b);
inline int64_t CeilDiv(int64_t a, int64_t b) {
  return -FloorDiv(-a, b);
}

struct SetupParams {
  DWORD cull = 0;       // D3DCULL
  bool flat = false;    // flat shading: the first vertex's colour
  double texWidth = 0;  // u and v are scaled to texels
  double texHeight = 0;
  int targetWidth = 0;
  int top = 0, bottom = 0;  // the rows drawn, [top, bottom): all of the target's or a band
};

// One edge of a clockwise-ordered triangle, walked row by row. For a row it bounds the
// covered pixel centres i from the left (i >= Bound()) or from the right (i < Bound()), or,
// for a horizontal edge, admits or rejects the whole row.
class Edge {
 public:
  enum Kind { kLeft, kRight, kFlat };
  void Init(int64_t ax, int64_t ay, int64_t bx, int64_t by, int firstRow);
  Kind GetKind() const { return kind_; }
  int64_t Bound() const { return kind_ == kLeft ? -q_ : q_ + 1; }
  bool AdmitsRow() const { return flatValue_ >= 0; }
  void NextRow();

 private:
  Kind kind_ = kFlat;
  int64_t q_ = 0, r_ = 0, d_ = 0;  // floor and remainder of the edge value by the divisor
  int64_t stepQ_ = 0, stepR_ = 0;  // their change from one row to the next
  int64_t flatValue_ = 0, flatStep_ = 0;
};

struct Triangle {
  int64_t fixedX[3], fixedY[3];  // fixed point, clockwise on the screen
  float x0, y0;                  // the first vertex in pixels: the planes' anchor
  Plane channels[4];             // diffuse blue, green, red, alpha
  Plane u, v, z;                 // u and v in texels
  bool constantColor;            // every pixel takes `color`
  uint32_t color;
  int firstRow, lastRow;  // rows to visit, inside the target
};

// False when the triangle is culled, has no area, lies outside the target or too far out.
bool SetupTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                   const SetupParams& params, Triangle* t);

// The row part of every plane of a triangle, for one row.
struct RowTerms {
  float color[4], u, v, z;
};

inline RowTerms MakeRowTerms(const Triangle& t, float fy) {
  RowTerms r;
  for (int k = 0; k < 4; ++k) r.color[k] = RowTerm(t.channels[k], fy);
  r.u = RowTerm(t.u, fy);
  r.v = RowTerm(t.v, fy);
  r.z = RowTerm(t.z, fy);
  return r;
}

// The interpolated diffuse colour at a pixel of the row.
inline uint32_t DiffuseAt(const Triangle& t, const RowTerms& r, float fx) {
  uint32_t color = 0;
  for (int k = 0; k < 4; ++k) {
    color |= ChannelFromFloat(Evaluate(t.channels[k], fx, r.color[k])) << (8 * k);
  }
  return color;
}

// Walks the rows of a triangle, giving each row's span of covered pixels inside the target.
class SpanWalker {
 public:
  SpanWalker(const Triangle& t, int targetWidth);
  // The span [*left, *right) of the current row, possibly empty; then moves to the next row.
  void Span(int* left, int* right);

 private:
  Edge edges_[3];
  int width_;
};

}  // namespace d3d8
