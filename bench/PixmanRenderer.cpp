// The benchmark's renderer on pixman.
#include <pixman.h>

#include <cmath>
#include <vector>

#include "bench/Renderers.h"

namespace bench {

namespace {

uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | channel((argb >> 16) & 0xFF) << 16 | channel((argb >> 8) & 0xFF) << 8 |
         channel(argb & 0xFF);
}

class PixmanRenderer final : public Renderer {
 public:
  explicit PixmanRenderer(const Scene& scene)
      : draws_(scene.draws), frame_(size_t(kFrameWidth) * kFrameHeight) {
    target_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kFrameWidth, kFrameHeight, frame_.data(),
                                       kFrameWidth * 4);
    for (const Picture& p : scene.pictures) {
      bool opaque = true;
      std::vector<uint32_t> bits(p.argb.size());
      for (size_t k = 0; k < bits.size(); ++k) {
        bits[k] = Premultiply(p.argb[k]);
        opaque = opaque && (p.argb[k] >> 24) == 0xFF;
      }
      pictureBits_.push_back(std::move(bits));
      pictures_.push_back(pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8,
                                                   p.width, p.height, pictureBits_.back().data(),
                                                   p.width * 4));
      pixman_image_set_filter(pictures_.back(), PIXMAN_FILTER_NEAREST, nullptr, 0);
      sizes_.push_back({p.width, p.height});
    }
    for (const Draw& d : draws_) masks_.push_back(TintMask(d.color));
  }

  ~PixmanRenderer() override {
    for (pixman_image_t* m : masks_) pixman_image_unref(m);
    for (pixman_image_t* p : pictures_) pixman_image_unref(p);
    pixman_image_unref(target_);
  }

  void Frame() override {
    pixman_fill(frame_.data(), kFrameWidth, 32, 0, 0, kFrameWidth, kFrameHeight, 0xFF000000u);
    for (size_t k = 0; k < draws_.size(); ++k) {
      const Draw& d = draws_[k];
      const pixman_op_t op = d.blend == Blend::kAlpha ? PIXMAN_OP_OVER : PIXMAN_OP_ADD;
      pixman_image_t* picture = pictures_[size_t(d.picture)];
      const auto [w, h] = sizes_[size_t(d.picture)];
      if (d.degrees == 0) {
        pixman_image_composite32(op, picture, masks_[k], target_, 0, 0, 0, 0, d.x, d.y, w, h);
        continue;
      }
      // Source coordinates are destination coordinates taken back through the turn.
      const double angle = d.degrees * 0.017453292519943295;
      const double c = std::cos(angle), s = std::sin(angle);
      const double cx = d.x + w / 2.0, cy = d.y + h / 2.0;
      pixman_f_transform f;
      f.m[0][0] = c, f.m[0][1] = s, f.m[0][2] = -c * cx - s * cy + w / 2.0;
      f.m[1][0] = -s, f.m[1][1] = c, f.m[1][2] = s * cx - c * cy + h / 2.0;
      f.m[2][0] = 0, f.m[2][1] = 0, f.m[2][2] = 1;
      pixman_transform t;
      pixman_transform_from_pixman_f_transform(&t, &f);
      pixman_image_set_transform(picture, &t);
      const double ex = std::abs(c) * w / 2 + std::abs(s) * h / 2;
      const double ey = std::abs(s) * w / 2 + std::abs(c) * h / 2;
      const int left = int(std::floor(cx - ex)), top = int(std::floor(cy - ey));
      const int right = int(std::ceil(cx + ex)), bottom = int(std::ceil(cy + ey));
      pixman_image_composite32(op, picture, masks_[k], target_, left, top, 0, 0, left, top,
                               right - left, bottom - top);
      pixman_image_set_transform(picture, nullptr);
    }
  }

 private:
  // A solid mask whose channels multiply the source's, as a tint does.
  static pixman_image_t* TintMask(uint32_t color) {
    auto wide = [](uint32_t c) { return uint16_t(c * 257); };
    const pixman_color_t tint{wide((color >> 16) & 0xFF), wide((color >> 8) & 0xFF),
                              wide(color & 0xFF), wide(color >> 24)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&tint);
    pixman_image_set_component_alpha(mask, 1);
    return mask;
  }

  std::vector<Draw> draws_;
  std::vector<uint32_t> frame_;
  pixman_image_t* target_ = nullptr;
  std::vector<std::vector<uint32_t>> pictureBits_;
  std::vector<pixman_image_t*> pictures_;
  std::vector<std::pair<int, int>> sizes_;
  std::vector<pixman_image_t*> masks_;
};

}  // namespace

std::unique_ptr<Renderer> MakePixmanRenderer(const Scene& scene) {
  return std::make_unique<PixmanRenderer>(scene);
}

}  // namespace bench
