// The smallest game on the installed family: an application, a form with a screen, a sprite
// engine, an image list and a frame timer, and one block bouncing across the frame. It draws a
// fixed number of frames (headless when there is no display) and exits with 0 only when every
// frame was drawn and the block moved.
#include <cstdio>

#include "engine/images/KelvoImageList.h"
#include "engine/screen/KelvoScreen.h"
#include "engine/sprites/KelvoSprite.h"
#include "engine/timer/KelvoTimer.h"
#include "platform/png/PNGObject.h"
#include "platform/vcl/Forms.h"

constexpr int kFrames = 30;

// A 16 by 16 block that turns round at the frame's edges.
class TBlock : public TSprite {
 public:
  TBlock(TKelvoSprite* Engine, TImageListItem* Image) : TSprite(Engine) {
    SetImage(Image);
    SetX(100);
    SetY(100);
  }
  void DoMove(float Delta) override {
    TSprite::DoMove(Delta);
    SetX(FX + FSpeed * Delta);
    if (FX < 0 || FX > 304) FSpeed = -FSpeed;
  }
  float FSpeed = 200;
};

class TGameForm : public TForm {
 public:
  explicit TGameForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Game");
    Screen = Create<TKelvoScreen>(this);
    Screen->SetWidth(320);
    Screen->SetHeight(240);
    Sprites = Create<TKelvoSprite>(this);
    Images = Create<TKelvoImageList>(this);
    Timer = Create<TKelvoTimer>(this);
    Timer->SetOnTimer([this](TObject*) { Frame(); });
    OnCreate = [this](TObject*) { Start(); };
  }

  TKelvoScreen* Screen;
  TKelvoSprite* Sprites;
  TKelvoImageList* Images;
  TKelvoTimer* Timer;
  TBlock* Block = nullptr;
  int Frames = 0;

 private:
  void Start() {
    Screen->Initialize();
    Screen->SetWindow(Handle());
    Block = new TBlock(Sprites, AddPicture());
    Timer->SetEnabled(true);
  }

  // A solid orange picture, made in memory as a game would make one from its own data.
  TImageListItem* AddPicture() {
    png::Image image;
    image.width = image.height = 16;
    image.channels = 3;
    for (int i = 0; i < 16 * 16; ++i) image.pixels.insert(image.pixels.end(), {255, 128, 0});
    TPNGObject graphic;
    graphic.SetImage(std::move(image));
    auto* item = static_cast<TImageListItem*>(Images->ImageList()->Add());
    item->Picture()->Assign(&graphic);
    item->SetTileWidth(16);
    item->SetTileHeight(16);
    item->InitDevice();
    return item;
  }

  void Frame() {
    if (!Screen->CanDraw()) return;
    Screen->BeginScene();
    Screen->Clear(0, 0, 40, 255);
    Sprites->Draw();
    Sprites->Move(Timer->Delta());
    Screen->EndScene();
    if (++Frames == kFrames) Application->Terminate();
  }
};

int main() {
  RegisterPNGObject();
  Application->Initialize();
  Application->SetTitle("Game");
  TGameForm* form = nullptr;
  Application->CreateForm(form);
  Application->Run();
  const bool drawn = form->Frames == kFrames && form->Block->FImage->Ready();
  const bool moved = form->Block->FX != 100;
  std::printf("frames: %d, block at %.1f\n", form->Frames, double(form->Block->FX));
  DoneApplication();
  return drawn && moved ? 0 : 1;
}
