// The benchmark's renderer on SDL2's software paths. Unturned draws are surface blits (the
// renderer's copies end in the same blits, after a command queue): 1:1 from a copy of the
// picture shaped as the device covers it (one column and one row more, the first ones
// repeated: the quad reaches half a pixel past the picture), scaled ones stretched over the
// pixels the device covers. Turned draws need the software renderer's turning copy. Colour and
// alpha modulation, BLEND, ADD and MOD give the device's three blend modes.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "bench/Renderers.h"

namespace bench {

namespace {

// A picture as an SDL surface that owns its pixels; `padded` repeats the first column and row.
SDL_Surface* MakeSurface(const Picture& p, bool padded) {
  const int pad = padded ? 1 : 0;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.width + pad, p.height + pad, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw std::runtime_error(SDL_GetError());
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      row[x] = p.argb[size_t(std::max(y - pad, 0)) * p.width + size_t(std::max(x - pad, 0))];
  }
  return s;
}

class SdlRenderer final : public Renderer {
 public:
  explicit SdlRenderer(const Scene& scene) : draws_(scene.draws) {
    target_ =
        SDL_CreateRGBSurfaceWithFormat(0, kFrameWidth, kFrameHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = target_ ? SDL_CreateSoftwareRenderer(target_) : nullptr;
    if (!renderer_) throw std::runtime_error(SDL_GetError());
    for (const Picture& p : scene.pictures) {
      padded_.push_back(MakeSurface(p, true));
      plain_.push_back(MakeSurface(p, false));
      textures_.push_back(SDL_CreateTextureFromSurface(renderer_, plain_.back()));
      sizes_.push_back({float(p.width), float(p.height)});
    }
  }

  ~SdlRenderer() override {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    for (SDL_Surface* s : padded_) SDL_FreeSurface(s);
    for (SDL_Surface* s : plain_) SDL_FreeSurface(s);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(target_);
  }

  void Frame() override {
    SDL_FillRect(target_, nullptr, 0xFF000000u);
    constexpr SDL_BlendMode kModes[] = {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD, SDL_BLENDMODE_MOD};
    bool queued = false;
    for (const Draw& d : draws_) {
      const SDL_BlendMode mode = kModes[int(d.blend)];
      const auto r = Uint8(d.color >> 16), g = Uint8(d.color >> 8), b = Uint8(d.color),
                 a = Uint8(d.color >> 24);
      const SDL_FPoint size = sizes_[size_t(d.picture)];
      if (d.degrees != 0.0f) {
        SDL_Texture* texture = textures_[size_t(d.picture)];
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
        SDL_SetTextureBlendMode(texture, mode);
        const SDL_FRect dest{float(d.x), float(d.y), size.x * d.scale + 0.5f,
                             size.y * d.scale + 0.5f};
        const SDL_FPoint centre{size.x * d.scale * 0.5f, size.y * d.scale * 0.5f};
        SDL_RenderCopyExF(renderer_, texture, nullptr, &dest, d.degrees, &centre, SDL_FLIP_NONE);
        queued = true;
        continue;
      }
      if (queued) SDL_RenderFlush(renderer_), queued = false;
      const bool unscaled = d.scale == 1.0f;
      SDL_Surface* s = (unscaled ? padded_ : plain_)[size_t(d.picture)];
      SDL_SetSurfaceColorMod(s, r, g, b);
      SDL_SetSurfaceAlphaMod(s, a);
      SDL_SetSurfaceBlendMode(s, mode);
      // The device covers the pixel centres up to, not including, size * scale + 0.5.
      SDL_Rect dest{d.x, d.y, int(std::ceil(size.x * d.scale + 0.5f)),
                    int(std::ceil(size.y * d.scale + 0.5f))};
      if (unscaled)
        SDL_BlitSurface(s, nullptr, target_, &dest);
      else
        SDL_BlitScaled(s, nullptr, target_, &dest);
    }
    SDL_RenderFlush(renderer_);
  }

  std::vector<uint32_t> Pixels() override {
    std::vector<uint32_t> pixels(size_t(kFrameWidth) * kFrameHeight);
    for (int y = 0; y < kFrameHeight; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(target_->pixels) + y * target_->pitch);
      for (int x = 0; x < kFrameWidth; ++x)
        pixels[size_t(y) * kFrameWidth + x] = row[x] & 0x00FFFFFFu;
    }
    return pixels;
  }

 private:
  std::vector<Draw> draws_;
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_Surface*> padded_, plain_;
  std::vector<SDL_Texture*> textures_;
  std::vector<SDL_FPoint> sizes_;
};

}  // namespace

std::unique_ptr<Renderer> MakeSdlRenderer(const Scene& scene) {
  return std::make_unique<SdlRenderer>(scene);
}

}  // namespace bench
