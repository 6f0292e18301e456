// A second game, whose form comes from its form data: FormGame.dfm, read at start from beside
// the program, names the components and their settings and the handlers below, and its image
// list loads the pictures from files beside the program. A bat on the left and right arrow keys
// catches the gems bouncing around the screen, five points each; Escape quits.
#pragma once

#include "engine/images/KelvoImageList.h"
#include "engine/screen/KelvoScreen.h"
#include "engine/sprites/KelvoSprite.h"
#include "engine/text/KelvoFont.h"
#include "engine/timer/KelvoTimer.h"
#include "platform/input/KelvoInput.h"
#include "platform/vcl/Forms.h"

// A gem: spins through its pictures and bounces off the edges of the screen.
class TGem : public TSimpleAnimSprite {
 public:
  TGem(TKelvoSprite* Engine, TImageListItem* Picture, float X, float Y, float SpeedX, float SpeedY);
  void DoMove(float Delta) override;
  void DoCollision(TSprite* Other, int32_t X, int32_t Y) override;

  float FSpeedX, FSpeedY;  // pixels per second
};

class TFormGame : public TForm {
 public:
  // Reads FormGame.dfm from the program's folder; throws EInOutError when it is not there and
  // EReadError when it does not fit this class.
  explicit TFormGame(TComponent* AOwner);

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  static constexpr int32_t kPointsPerGem = 5;
  // The keyboard slots the game watches.
  enum TSlot : int32_t { kLeft, kRight, kQuit };

  // Published fields, filled in by name when the form data is read.
  TKelvoScreen* Screen = nullptr;
  TKelvoSprite* Sprites = nullptr;
  TKelvoImageList* Pictures = nullptr;
  TKelvoFont* Text = nullptr;
  TKelvoTimer* Clock = nullptr;
  TKelvoInput* Keys = nullptr;

  // Published methods, named by the form data's events.
  void FormCreate(TObject* Sender);
  void ScreenInit(TObject* Sender);
  void ClockTimer(TObject* Sender);

  TSprite* Bat = nullptr;  // owned by Sprites
  int32_t Score = 0;
};
