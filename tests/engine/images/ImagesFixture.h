// The image list's test bed: the components' common one with an image list on the form and
// pictures made to order.
#pragma once

#include <functional>
#include <string>

#include "engine/images/KelvoImageList.h"
#include "engine/images/KelvoRenderer.h"
#include "platform/png/PNGObject.h"
#include "tests/engine/EngineFixture.h"

// The colour of a picture's pixel, 0xRRGGBB.
using TPixelSource = std::function<uint32_t(int X, int Y)>;

// An RGB PNG picture of the given size.
inline TPNGObject MakePNG(int Width, int Height, const TPixelSource& Pixel) {
  png::Image image;
  image.width = uint32_t(Width);
  image.height = uint32_t(Height);
  image.channels = 3;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const uint32_t rgb = Pixel(x, y);
      image.pixels.insert(image.pixels.end(),
                          {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    }
  TPNGObject graphic;
  graphic.SetImage(std::move(image));
  return graphic;
}

class ImagesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterPNGObject();
    list = Create<TKelvoImageList>(form);
  }

  // An item as the form data restores it: the picture read straight in, the tile writers run.
  TImageListItem* AddItem(
      const std::string& Name, int Width, int Height, int TileWidth, int TileHeight,
      const TPixelSource& Pixel = [](int, int) { return 0xFFFFFFu; }) {
    auto* item = static_cast<TImageListItem*>(list->ImageList()->Add());
    item->SetName(Name);
    TPNGObject graphic = MakePNG(Width, Height, Pixel);
    item->Picture()->Assign(&graphic);
    item->SetTileHeight(TileHeight);
    item->SetTileWidth(TileWidth);
    return item;
  }

  TKelvoImageList* list = nullptr;
};
