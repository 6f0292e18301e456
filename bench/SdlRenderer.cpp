// The benchmark's renderer on SDL2's software renderer.
#include <SDL.h>

#include <stdexcept>
#include <vector>

#include "bench/Renderers.h"

namespace bench {

namespace {

class SdlRenderer final : public Renderer {
 public:
  explicit SdlRenderer(const Scene& scene) : draws_(scene.draws) {
    target_ =
        SDL_CreateRGBSurfaceWithFormat(0, kFrameWidth, kFrameHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = target_ ? SDL_CreateSoftwareRenderer(target_) : nullptr;
    if (!renderer_) throw std::runtime_error(SDL_GetError());
    for (const Picture& p : scene.pictures) {
      SDL_Surface* surface =
          SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(p.argb.data()), p.width,
                                             p.height, 32, p.width * 4, SDL_PIXELFORMAT_ARGB8888);
      textures_.push_back(SDL_CreateTextureFromSurface(renderer_, surface));
      SDL_FreeSurface(surface);
      sizes_.push_back({0, 0, p.width, p.height});
    }
  }

  ~SdlRenderer() override {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(target_);
  }

  void Frame() override {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (const Draw& d : draws_) {
      SDL_Texture* texture = textures_[size_t(d.picture)];
      SDL_SetTextureColorMod(texture, Uint8(d.color >> 16), Uint8(d.color >> 8), Uint8(d.color));
      SDL_SetTextureAlphaMod(texture, Uint8(d.color >> 24));
      SDL_SetTextureBlendMode(texture,
                              d.blend == Blend::kAlpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD);
      const SDL_Rect& size = sizes_[size_t(d.picture)];
      const SDL_Rect dest{d.x, d.y, size.w, size.h};
      if (d.degrees == 0) {
        SDL_RenderCopy(renderer_, texture, nullptr, &dest);
      } else {
        SDL_RenderCopyEx(renderer_, texture, nullptr, &dest, d.degrees, nullptr, SDL_FLIP_NONE);
      }
    }
    SDL_RenderFlush(renderer_);
  }

 private:
  std::vector<Draw> draws_;
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_Texture*> textures_;
  std::vector<SDL_Rect> sizes_;
};

}  // namespace

std::unique_ptr<Renderer> MakeSdlRenderer(const Scene& scene) {
  return std::make_unique<SdlRenderer>(scene);
}

}  // namespace bench
