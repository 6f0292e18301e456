// The image list's test bed: a headless form with a screen and an image list, message boxes
// caught, pictures made to order, and the vertices the device was last given.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/images/KelvoImageList.h"
#include "engine/images/KelvoRenderer.h"
#include "engine/screen/KelvoScreen.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/png/PNGObject.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "tests/engine/SubmittedQuad.h"

struct TShownBox {
  std::string text;
  std::string caption;
  UINT type;
};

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

class ImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UseHeadless();
    RegisterPNGObject();
    liveObjectsBefore = D3DTestLiveObjects();
    win::SetMessageBoxSink([this](const std::string& text, const std::string& caption, UINT type) {
      boxes.push_back({text, caption, type});
      return IDOK;
    });
    form = Create<TForm>(nullptr);
    screen = Create<TKelvoScreen>(form);
    list = Create<TKelvoImageList>(form);
  }

  void TearDown() override {
    delete form;
    D3DSetDeviceOptions(D3DDeviceOptions{});
    win::SetMessageBoxSink(nullptr);
    EXPECT_EQ(D3DTestLiveObjects(), liveObjectsBefore) << "a device object was not released";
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

  IDirect3DDevice8* device() const { return screen->Device(); }

  // The four vertices the screen last put into its vertex buffer.
  std::array<TKelvoVertex, 4> SubmittedQuad() const { return ::SubmittedQuad(device()); }

  TForm* form = nullptr;
  TKelvoScreen* screen = nullptr;
  TKelvoImageList* list = nullptr;
  std::vector<TShownBox> boxes;
  int liveObjectsBefore = 0;
};
