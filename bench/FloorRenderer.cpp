// The floor the renderers are read against: the frame filled and, for each draw, the pixels
// its quad covers copied in from a copy of its picture; no tint, no blend, no sampling. A
// renderer cannot write the frame with fewer bytes moved.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "bench/Renderers.h"

namespace bench {

std::vector<Span> CoveredSpans(const Picture& picture, const Draw& d) {
  const std::array<Corner, 4> q = QuadFor(picture, d);
  double top = 1e9, bottom = -1e9;
  for (const Corner& c : q)
    top = std::min(top, double(c.y)), bottom = std::max(bottom, double(c.y));
  std::vector<Span> spans;
  for (int y = std::max(int(std::ceil(top)), 0);
       y <= std::min(int(std::floor(bottom)), kFrameHeight - 1); ++y) {
    double left = 1e9, right = -1e9;
    for (size_t k = 0; k < q.size(); ++k) {
      const Corner& a = q[k];
      const Corner& b = q[(k + 1) % q.size()];
      if ((y < a.y) == (y < b.y)) continue;  // the edge does not cross this row
      const double x = a.x + (b.x - a.x) * (y - a.y) / double(b.y - a.y);
      left = std::min(left, x), right = std::max(right, x);
    }
    const int l = std::max(int(std::ceil(left)), 0),
              r = std::min(int(std::ceil(right)), kFrameWidth);
    if (l < r) spans.push_back({y, l, r});
  }
  return spans;
}

namespace {

class FloorRenderer final : public Renderer {
 public:
  explicit FloorRenderer(const Scene& scene) : frame_(size_t(kFrameWidth) * kFrameHeight) {
    // Each picture tiled to the widest and tallest footprint drawn from it.
    std::vector<std::pair<int, int>> extent(scene.pictures.size());
    for (const Draw& d : scene.draws) {
      Copy c{size_t(d.picture), CoveredSpans(scene.pictures[size_t(d.picture)], d)};
      if (c.spans.empty()) continue;
      int minLeft = kFrameWidth;
      for (const Span& s : c.spans) minLeft = std::min(minLeft, s.left);
      for (const Span& s : c.spans) {
        auto& [w, h] = extent[c.picture];
        w = std::max(w, s.right - minLeft);
        h = std::max(h, s.y - c.spans.front().y + 1);
      }
      c.left = minLeft;
      copies_.push_back(std::move(c));
    }
    for (size_t p = 0; p < scene.pictures.size(); ++p) {
      const Picture& picture = scene.pictures[p];
      const auto [w, h] = extent[p];
      Source s{w, std::vector<uint32_t>(size_t(w) * h)};
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          s.texels[size_t(y) * w + x] =
              picture.argb[size_t(y % picture.height) * picture.width + size_t(x % picture.width)];
      sources_.push_back(std::move(s));
    }
  }

  void Frame() override {
    std::fill(frame_.begin(), frame_.end(), 0u);
    for (const Copy& c : copies_) {
      const Source& source = sources_[c.picture];
      const int top = c.spans.front().y;
      for (const Span& s : c.spans) {
        std::memcpy(&frame_[size_t(s.y) * kFrameWidth + size_t(s.left)],
                    &source.texels[size_t(s.y - top) * source.width + size_t(s.left - c.left)],
                    size_t(s.right - s.left) * 4);
      }
    }
  }

  std::vector<uint32_t> Pixels() override { return frame_; }

 private:
  struct Copy {
    size_t picture;
    std::vector<Span> spans;
    int left = 0;
  };
  struct Source {
    int width;
    std::vector<uint32_t> texels;
  };

  std::vector<uint32_t> frame_;
  std::vector<Copy> copies_;
  std::vector<Source> sources_;
};

}  // namespace

std::unique_ptr<Renderer> MakeFloorRenderer(const Scene& scene) {
  return std::make_unique<FloorRenderer>(scene);
}

}  // namespace bench
