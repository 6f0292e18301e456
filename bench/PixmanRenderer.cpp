// The benchmark's renderer on pixman, in the fastest set-up found that gives the device's
// pixels. A draw's tint goes into a copy of its picture first (pixman has no operation that
// multiplies in the device's order, so a plain loop does it), then the copy is composited
// without a mask: OVER for source alpha and
// inverse, ADD for source alpha and one (both premultiplied), MULTIPLY for the frame times the
// colour (an opaque copy). Compositing with the tint as a component-alpha mask is slower and
// scales the frame by each channel's tinted alpha, which is not the device's result.
//
// Tinted copies are kept for the first 64 picture and colour pairs of a scene (the device keeps
// 32); other draws tint into a scratch image every time. A draw at 1:1 covers one column and one
// row more than its picture, the first ones repeated (the quad reaches half a pixel past the
// picture), so those draws use a copy with that shape; scaled and turned draws sample through
// a transform built from the device's own quad.
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "bench/Renderers.h"

namespace bench {

namespace {

constexpr size_t kKeptCopies = 64;

uint32_t Mul255(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  return a << 24 | Mul255((argb >> 16) & 0xFF, a) << 16 | Mul255((argb >> 8) & 0xFF, a) << 8 |
         Mul255(argb & 0xFF, a);
}

// A picture in one of the forms a draw takes it in.
struct Form {
  bool premultiplied;  // for OVER and ADD; otherwise opaque, for MULTIPLY
  bool padded;         // the 1:1 shape: first column and row repeated
};

class Image {
 public:
  Image(int width, int height, pixman_format_code_t format)
      : width_(width), height_(height), bits_(size_t(width) * height) {
    image_ = pixman_image_create_bits(format, width, height, bits_.data(), width * 4);
    pixman_image_set_filter(image_, PIXMAN_FILTER_NEAREST, nullptr, 0);
  }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image() { pixman_image_unref(image_); }

  pixman_image_t* Get() const { return image_; }
  uint32_t* Bits() { return bits_.data(); }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_;
  std::vector<uint32_t> bits_;
  pixman_image_t* image_;
};

std::unique_ptr<Image> MakeForm(const Picture& p, Form form) {
  bool opaque = true;
  for (uint32_t t : p.argb) opaque = opaque && (t >> 24) == 0xFF;
  const int pad = form.padded ? 1 : 0;
  auto image =
      std::make_unique<Image>(p.width + pad, p.height + pad,
                              form.premultiplied && !opaque ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8);
  for (int y = 0; y < image->Height(); ++y) {
    for (int x = 0; x < image->Width(); ++x) {
      const uint32_t t =
          p.argb[size_t(std::max(y - pad, 0)) * p.width + size_t(std::max(x - pad, 0))];
      image->Bits()[size_t(y) * image->Width() + x] = form.premultiplied ? Premultiply(t) : t;
    }
  }
  return image;
}

class PixmanRenderer final : public Renderer {
 public:
  explicit PixmanRenderer(const Scene& scene) : frame_(size_t(kFrameWidth) * kFrameHeight) {
    target_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kFrameWidth, kFrameHeight, frame_.data(),
                                       kFrameWidth * 4);
    for (const Draw& d : scene.draws) {
      const Picture& picture = scene.pictures[size_t(d.picture)];
      const Form form{d.blend != Blend::kMultiply, d.scale == 1.0f && d.degrees == 0.0f};
      Plan plan{d, form, &picture, nullptr, false, nullptr, {}, {}};
      const auto key = std::tuple(d.picture, form.premultiplied, form.padded);
      auto& base = bases_[key];
      if (!base) base = MakeForm(picture, form);
      plan.source = base.get();
      if (d.color != 0xFFFFFFFFu) {
        const auto copyKey = std::tuple(d.picture, form.premultiplied, form.padded, d.color);
        auto copy = copies_.find(copyKey);
        if (copy == copies_.end() && copies_.size() < kKeptCopies) {
          auto image = MakeForm(picture, form);
          Tint(picture, form, d.color, image.get());
          copy = copies_.emplace(copyKey, std::move(image)).first;
        }
        if (copy != copies_.end()) {
          plan.source = copy->second.get();
        } else {
          plan.tint = true;
          auto& scratch = scratches_[key];
          if (!scratch)
            scratch = std::make_unique<Image>(base->Width(), base->Height(),
                                              pixman_image_get_format(base->Get()));
          plan.scratch = scratch.get();
        }
      }
      if (!form.padded) Place(picture, &plan);
      plans_.push_back(std::move(plan));
    }
  }

  ~PixmanRenderer() override { pixman_image_unref(target_); }

  void Frame() override {
    pixman_fill(frame_.data(), kFrameWidth, 32, 0, 0, kFrameWidth, kFrameHeight, 0);
    for (const Plan& p : plans_) {
      Image* source = p.source;
      if (p.tint) {
        Tint(*p.picture, p.form, p.draw.color, p.scratch);
        source = p.scratch;
      }
      constexpr pixman_op_t kOps[] = {PIXMAN_OP_OVER, PIXMAN_OP_ADD, PIXMAN_OP_MULTIPLY};
      const pixman_op_t op = kOps[int(p.draw.blend)];
      if (p.form.padded) {
        pixman_image_composite32(op, source->Get(), nullptr, target_, 0, 0, 0, 0, p.draw.x,
                                 p.draw.y, source->Width(), source->Height());
        continue;
      }
      pixman_image_set_transform(source->Get(), &p.transform);
      pixman_image_composite32(op, source->Get(), nullptr, target_, 0, 0, 0, 0, p.box.x, p.box.y,
                               p.box.width, p.box.height);
      pixman_image_set_transform(source->Get(), nullptr);
    }
  }

  std::vector<uint32_t> Pixels() override {
    std::vector<uint32_t> pixels = frame_;
    for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
    return pixels;
  }

 private:
  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct Plan {
    Draw draw;
    Form form;
    const Picture* picture;
    Image* source;
    bool tint;  // the draw tints into `scratch` every frame
    Image* scratch = nullptr;
    pixman_transform_t transform;
    Box box;
  };

  // `picture` times `color` into `image` (in `form`), rounded as the device rounds: each
  // channel times the colour's, then premultiplied by the alpha so made.
  static void Tint(const Picture& picture, Form form, uint32_t color, Image* image) {
    const uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF,
                   a = color >> 24;
    const int pad = form.padded ? 1 : 0;
    for (int y = 0; y < image->Height(); ++y) {
      const uint32_t* in = &picture.argb[size_t(std::max(y - pad, 0)) * picture.width];
      uint32_t* out = image->Bits() + size_t(y) * image->Width();
      out[0] = in[0];
      for (int x = pad; x < image->Width(); ++x) out[x] = in[x - pad];
      for (int x = 0; x < image->Width(); ++x) {
        const uint32_t t = out[x];
        const uint32_t ta = Mul255(t >> 24, a);
        uint32_t tr = Mul255((t >> 16) & 0xFF, r), tg = Mul255((t >> 8) & 0xFF, g),
                 tb = Mul255(t & 0xFF, b);
        if (form.premultiplied) tr = Mul255(tr, ta), tg = Mul255(tg, ta), tb = Mul255(tb, ta);
        out[x] = ta << 24 | tr << 16 | tg << 8 | tb;
      }
    }
  }

  // The destination box and the transform taking a pixel of it back to the picture: the
  // inverse of the device's quad, from its corners snapped as the device snaps them. pixman
  // samples at pixel centres (+0.5) where the device samples at whole coordinates. Scaled
  // samples fall exactly on texel edges (the first row and column), where pixman takes the
  // texel below and the device the one above, hence a nudge well under the closest any other
  // sample comes to an edge; turned samples hardly ever do, and a nudge would move more of
  // them than it fixes. The box is the transform's origin so its fixed-point terms stay small.
  static void Place(const Picture& picture, Plan* plan) {
    const std::array<Corner, 4> q = QuadFor(picture, plan->draw);
    auto snap = [](float v) { return std::nearbyint(double(v) * 256) / 256; };
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const Corner& c : q) {
      minX = std::min(minX, snap(c.x)), maxX = std::max(maxX, snap(c.x));
      minY = std::min(minY, snap(c.y)), maxY = std::max(maxY, snap(c.y));
    }
    Box& b = plan->box;
    b.x = int(std::ceil(minX)), b.y = int(std::ceil(minY));
    b.width = int(std::floor(maxX)) - b.x + 1, b.height = int(std::floor(maxY)) - b.y + 1;
    // Forward: screen = c0 + (c1 - c0) u / w + (c3 - c0) v / h.
    const double x0 = snap(q[0].x), y0 = snap(q[0].y);
    const double ax = (snap(q[1].x) - x0) / picture.width, ay = (snap(q[1].y) - y0) / picture.width;
    const double bx = (snap(q[3].x) - x0) / picture.height,
                 by = (snap(q[3].y) - y0) / picture.height;
    const double det = ax * by - bx * ay;
    // Box pixel (px, py) is screen point (b.x + px - 0.5, b.y + py - 0.5).
    const double ox = b.x - 0.5 - x0, oy = b.y - 0.5 - y0;
    const double nudge = plan->draw.degrees == 0.0f ? 1.0 / 1024 : 0.0;
    pixman_f_transform f;
    f.m[0][0] = by / det, f.m[0][1] = -bx / det, f.m[0][2] = (by * ox - bx * oy) / det + nudge;
    f.m[1][0] = -ay / det, f.m[1][1] = ax / det, f.m[1][2] = (-ay * ox + ax * oy) / det + nudge;
    f.m[2][0] = 0, f.m[2][1] = 0, f.m[2][2] = 1;
    pixman_transform_from_pixman_f_transform(&plan->transform, &f);
  }

  std::vector<uint32_t> frame_;
  pixman_image_t* target_ = nullptr;
  std::map<std::tuple<int, bool, bool>, std::unique_ptr<Image>> bases_, scratches_;
  std::map<std::tuple<int, bool, bool, uint32_t>, std::unique_ptr<Image>> copies_;
  std::vector<Plan> plans_;
};

}  // namespace

std::unique_ptr<Renderer> MakePixmanRenderer(const Scene& scene) {
  return std::make_unique<PixmanRenderer>(scene);
}

}  // namespace bench
