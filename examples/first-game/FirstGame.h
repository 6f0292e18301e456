// A first game, made in code: a ship on the arrow keys catches glowing orbs that bounce around
// the screen, ten points each; Escape quits. The form and its components are made by the
// constructor, with no stored form data, and the pictures are PNG files beside the program.
#pragma once

#include "engine/images/KelvoImageList.h"
#include "engine/screen/KelvoScreen.h"
#include "engine/sprites/KelvoSprite.h"
#include "engine/text/KelvoFont.h"
#include "engine/timer/KelvoTimer.h"
#include "platform/input/KelvoInput.h"
#include "platform/vcl/Forms.h"

// The keyboard slots the game watches.
enum TGameKey : int32_t { gkLeft, gkRight, gkUp, gkDown, gkQuit };

// The player: flies where the arrow keys say, faces the way it last went, and wears a spinning
// halo added onto the frame.
class TShip : public TSprite {
 public:
  TShip(TKelvoSprite* Engine, TImageListItem* Picture, TImageListItem* Halo, TKelvoInput* Keys);
  void DoMove(float Delta) override;
  void DoDraw() override;

  static constexpr float kSpeed = 240;  // pixels per second

 private:
  TImageListItem* FHalo;
  TKelvoInput* FKeys;
  float FSpin = 0;  // degrees
};

// An orb: pulses through its pictures, flies in a straight line and bounces off the edges.
class TOrb : public TSimpleAnimSprite {
 public:
  TOrb(TKelvoSprite* Engine, TImageListItem* Picture, float X, float Y, float SpeedX, float SpeedY);
  void DoMove(float Delta) override;
  void DoCollision(TSprite* Other, int32_t X, int32_t Y) override;

  float FSpeedX, FSpeedY;  // pixels per second
};

class TFirstGame : public TForm {
 public:
  explicit TFirstGame(TComponent* AOwner);

  static constexpr int32_t kWidth = 800, kHeight = 600;
  static constexpr int32_t kPointsPerOrb = 10;

  TKelvoScreen* Screen = nullptr;
  TKelvoImageList* Pictures = nullptr;
  TKelvoSprite* Sprites = nullptr;
  TKelvoFont* Text = nullptr;
  TKelvoTimer* Clock = nullptr;
  TKelvoInput* Keys = nullptr;

  TImageListItem* ShipPicture = nullptr;
  TImageListItem* OrbPicture = nullptr;
  TImageListItem* HaloPicture = nullptr;

  TShip* Ship = nullptr;  // owned by Sprites
  int32_t Score = 0;

 private:
  void AddPictures();
  TImageListItem* AddPicture(const char* File, int32_t TileWidth, int32_t TileHeight);
  void SetUpKeys();
  void SetUpText();
  void ScreenInit(TObject* Sender);
  void CatchOrbs();
  void DrawScore();
  void FrameTick(TObject* Sender);
};
