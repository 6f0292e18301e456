// Collision tests between sprites: every pair among a few hundred sprites per frame, with the
// rectangle test alone and with texel tests on keyed textures of a running software device.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/images/KelvoImageList.h"
#include "engine/screen/KelvoScreen.h"
#include "engine/sprites/KelvoSprite.h"
#include "platform/png/PNGObject.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "platform/win/testing/WinTest.h"

namespace {

// Counts the hits it is told of.
class TCountingSprite : public TSprite {
 public:
  TCountingSprite(TKelvoSprite* Engine, int64_t* Hits) : TSprite(Engine), FHits(Hits) {}
  void DoCollision(TSprite*, int32_t, int32_t) override { ++*FHits; }

 private:
  int64_t* FHits;
};

// A 32 by 48 picture: an opaque ellipse in the left half on a keyed background. Boxes that
// overlap often meet only transparent texels, so scans run long; one sprite on top of a
// mirrored one never meets it.
png::Image BlobPicture() {
  constexpr int kWidth = 32, kHeight = 48;
  png::Image image;
  image.width = kWidth;
  image.height = kHeight;
  image.channels = 3;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double dx = (x - 7.5) / 8.0, dy = (y - 31.5) / 14.0;
      const uint32_t rgb = dx * dx + dy * dy <= 1.0 ? 0xFFC040 : 0xFF00FF;
      image.pixels.insert(image.pixels.end(),
                          {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    }
  return image;
}

// A headless form with a running screen, one keyed picture and `Count` sprites showing it at
// fixed pseudo-random places over an 800 by 600 frame.
struct TCollisionScene {
  TCollisionScene(int Count, bool PixelCheck) {
    win::UseHeadless();
    RegisterPNGObject();
    form = Create<TForm>(nullptr);
    auto* screen = Create<TKelvoScreen>(form);
    engine = Create<TKelvoSprite>(form);
    auto* list = Create<TKelvoImageList>(form);
    screen->Initialize();

    TPNGObject graphic;
    graphic.SetImage(BlobPicture());
    auto* item = static_cast<TImageListItem*>(list->ImageList()->Add());
    item->Picture()->Assign(&graphic);
    item->SetTileWidth(32);
    item->SetTileHeight(48);
    item->SetTransparentColor(clFuchsia);
    item->SetTransparent(true);
    item->InitDevice();

    std::minstd_rand random(20240607);
    std::uniform_real_distribution<float> x(0, 800 - 32), y(0, 600 - 48);
    for (int i = 0; i < Count; ++i) {
      auto* s = new TCountingSprite(engine, &hits);
      s->SetImage(item);
      s->SetPatternIndex(0);
      s->SetX(x(random));
      s->SetY(y(random));
      s->FMirrorX = i % 2 == 1;
      s->FCollide = true;
      s->FPixelCheck = PixelCheck;
      sprites.push_back(s);
    }
  }
  ~TCollisionScene() { delete form; }

  // One frame's worth of tests: every unordered pair once.
  void TestAllPairs() {
    for (size_t i = 0; i < sprites.size(); ++i)
      for (size_t j = i + 1; j < sprites.size(); ++j) sprites[i]->Collision(sprites[j]);
  }

  TForm* form = nullptr;
  TKelvoSprite* engine = nullptr;
  std::vector<TSprite*> sprites;
  int64_t hits = 0;
};

void RunAllPairs(benchmark::State& state, bool PixelCheck) {
  TCollisionScene scene(int(state.range(0)), PixelCheck);
  for (auto _ : state) scene.TestAllPairs();
  const int64_t n = state.range(0);
  state.counters["pairs"] = double(n * (n - 1) / 2);
  state.counters["hits/frame"] = double(scene.hits) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * n * (n - 1) / 2);
}

void BM_RectanglesAllPairs(benchmark::State& state) {
  RunAllPairs(state, false);
}
void BM_TexelsAllPairs(benchmark::State& state) {
  RunAllPairs(state, true);
}

// The dearest single texel test: a sprite on top of a mirrored one, whose opaque halves never
// meet, so every texel of the tile is read in both pictures.
void BM_TexelsFullScanMiss(benchmark::State& state) {
  TCollisionScene scene(2, true);
  TSprite* a = scene.sprites[0];
  TSprite* b = scene.sprites[1];  // mirrored
  for (TSprite* s : {a, b}) {
    s->SetX(100);
    s->SetY(100);
  }
  for (auto _ : state) a->Collision(b);
  state.counters["hits"] = double(scene.hits);
}

}  // namespace

BENCHMARK(BM_RectanglesAllPairs)
    ->Name("Collision/RectanglesAllPairs")
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TexelsAllPairs)
    ->Name("Collision/TexelsAllPairs")
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TexelsFullScanMiss)->Name("Collision/TexelsFullScanMiss");
