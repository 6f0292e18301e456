// The sprite engine's test bed: a headless form with a screen, a sprite engine and an image
// list on a running software device, message boxes caught, pictures drawn in characters, and a
// sprite that writes what the engine asks of it into a journal.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/images/KelvoImageList.h"
#include "engine/screen/KelvoScreen.h"
#include "engine/sprites/KelvoSprite.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/png/PNGObject.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "tests/engine/SubmittedQuad.h"

struct TShownBox {
  std::string text;
  std::string caption;
  UINT type;
  bool operator==(const TShownBox&) const = default;
};

// Journals what the engine and the collision tests ask of it, under its name.
class TProbeSprite : public TSprite {
 public:
  TProbeSprite(TKelvoSprite* Engine, const std::string& Name, std::vector<std::string>* Journal)
      : TSprite(Engine), FJournal(Journal) {
    SetName(Name);
  }
  ~TProbeSprite() override { FJournal->push_back(FName + ".Destroy"); }

  void DoMove(float Delta) override {
    FJournal->push_back(FName + ".Move(" + std::to_string(Delta).substr(0, 4) + ")");
    if (OnMove) OnMove();
  }
  void DoDraw() override { FJournal->push_back(FName + ".Draw"); }
  void DoCollision(TSprite* Other, int32_t X, int32_t Y) override {
    FJournal->push_back(FName + ".Hit(" + Other->FName + " " + std::to_string(X) + "," +
                        std::to_string(Y) + ")");
  }

  std::function<void()> OnMove;

 private:
  std::vector<std::string>* FJournal;
};

class SpritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UseHeadless();
    RegisterPNGObject();
    liveObjectsBefore = D3DTestLiveObjects();
    win::SetMessageBoxSink([this](const std::string& text, const std::string& caption, UINT type) {
      boxes.push_back({text, caption, type});
      return IDCANCEL;
    });
    form = Create<TForm>(nullptr);
    screen = Create<TKelvoScreen>(form);
    engine = Create<TKelvoSprite>(form);
    list = Create<TKelvoImageList>(form);
    screen->Initialize();
  }

  void TearDown() override {
    delete form;
    win::SetMessageBoxSink(nullptr);
    EXPECT_EQ(D3DTestLiveObjects(), liveObjectsBefore) << "a device object was not released";
  }

  // A ready picture drawn in characters, one string per row: '.' is fuchsia, keyed out to
  // transparent black when Keyed; '#' white, 'r' red, 'g' green, 'b' blue, all opaque.
  TImageListItem* AddItem(const std::vector<std::string>& Rows, int TileWidth, int TileHeight,
                          bool Keyed = true) {
    png::Image image;
    image.width = uint32_t(Rows.front().size());
    image.height = uint32_t(Rows.size());
    image.channels = 3;
    for (const std::string& row : Rows)
      for (char c : row) {
        const uint32_t rgb = c == '.'   ? 0xFF00FF
                             : c == 'r' ? 0xFF0000
                             : c == 'g' ? 0x00FF00
                             : c == 'b' ? 0x0000FF
                                        : 0xFFFFFF;
        image.pixels.insert(image.pixels.end(),
                            {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
      }
    TPNGObject graphic;
    graphic.SetImage(std::move(image));
    auto* item = static_cast<TImageListItem*>(list->ImageList()->Add());
    item->SetName("picture" + std::to_string(list->ImageList()->Count()));
    item->Picture()->Assign(&graphic);
    item->SetTileWidth(TileWidth);
    item->SetTileHeight(TileHeight);
    item->SetTransparentColor(clFuchsia);
    item->SetTransparent(Keyed);
    item->InitDevice();
    EXPECT_TRUE(item->Ready());
    return item;
  }

  // A solid picture of one tile.
  TImageListItem* AddSolidItem(int Width, int Height) {
    return AddItem(std::vector<std::string>(size_t(Height), std::string(size_t(Width), '#')), Width,
                   Height);
  }

  TProbeSprite* AddProbe(const std::string& Name, int32_t Z = 0) {
    auto* sprite = new TProbeSprite(engine, Name, &journal);
    sprite->SetZ(Z);
    return sprite;
  }

  // The names of the engine's sprites in drawing order.
  std::vector<std::string> Order() const {
    std::vector<std::string> names;
    for (int i = 0; i < engine->Sprites().Count(); ++i)
      names.push_back(engine->Sprites().Items(i)->FName);
    return names;
  }

  // Clears the back buffer, draws every sprite and gives the top-left corner of what was drawn
  // (-1, -1 when nothing was).
  POINT DrawFrame() {
    screen->BeginScene();
    screen->Clear(0, 0, 0, 0);
    engine->Draw();
    const D3DTestPixels pixels = D3DTestBackBuffer(screen->Device());
    POINT corner{-1, -1};
    for (int y = 0; y < pixels.height; ++y)
      for (int x = 0; x < pixels.width; ++x)
        if ((pixels.at(x, y) & 0xFFFFFF) != 0) {
          if (corner.y < 0) corner.y = y;
          if (corner.x < 0 || x < corner.x) corner.x = x;
        }
    screen->EndScene();
    return corner;
  }

  // The four vertices the screen last put into its vertex buffer.
  std::array<TKelvoVertex, 4> SubmittedQuad() const { return ::SubmittedQuad(screen->Device()); }

  TForm* form = nullptr;
  TKelvoScreen* screen = nullptr;
  TKelvoSprite* engine = nullptr;
  TKelvoImageList* list = nullptr;
  std::vector<TShownBox> boxes;
  std::vector<std::string> journal;
  int liveObjectsBefore = 0;
};
