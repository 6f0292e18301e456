// The first game, top to bottom: the form and its components, the pictures, the sprites, the
// keys, the catching, the score and the frame.
#include "FirstGame.h"

#include <algorithm>

#include "engine/sprites/KelvoUtils.h"
#include "platform/input/KeyCodes.h"

// [guide:form]
TFirstGame::TFirstGame(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("First game");
  SetWidth(kWidth);
  SetHeight(kHeight);

  // The screen first: every image list made after it links itself to it.
  Screen = Create<TKelvoScreen>(this);
  Screen->SetWidth(kWidth);
  Screen->SetHeight(kHeight);
  Screen->Setbpp(32);
  Screen->SetZBuffer(false);
  // The tint every vertex goes through; white leaves the pictures as they are.
  Screen->SetColor(MakeColor(255, 255, 255, 255));
  Screen->SetOnInit([this](TObject* Sender) { ScreenInit(Sender); });

  Pictures = Create<TKelvoImageList>(this);
  Sprites = Create<TKelvoSprite>(this);
  Text = Create<TKelvoFont>(this);
  Text->SetKelvoScreen(Screen);
  Clock = Create<TKelvoTimer>(this);
  Clock->SetOnTimer([this](TObject* Sender) { FrameTick(Sender); });
  Keys = Create<TKelvoInput>(this);

  AddPictures();
  SetUpKeys();
  // Raised once the form is complete: its window can be made, and the screen on it.
  OnCreate = [this](TObject*) {
    Screen->Initialize();
    Screen->SetWindow(Handle());
    SetUpText();
  };
}
// [/guide:form]

// [guide:pictures]
// The files are looked for beside the program; each is cut into tiles of the given size.
void TFirstGame::AddPictures() {
  ShipPicture = AddPicture("ship.png", 32, 32);
  OrbPicture = AddPicture("orb.png", 24, 24);  // four tiles: the orb's pulse
  HaloPicture = AddPicture("halo.png", 64, 64);
}

TImageListItem* TFirstGame::AddPicture(const char* File, int32_t TileWidth, int32_t TileHeight) {
  auto* item = static_cast<TImageListItem*>(Pictures->ImageList()->Add());
  item->SetName(File);
  item->SetFilepath(File);
  item->SetTileWidth(TileWidth);
  item->SetTileHeight(TileHeight);
  return item;
}
// [/guide:pictures]

// [guide:sprites]
// The screen's device is up and the pictures are textures: the sprites can be made. The engine
// owns them from here on. The screen raises OnInit again after every device reset, and the
// sprites outlive a reset, so they are made only the first time.
void TFirstGame::ScreenInit(TObject*) {
  if (Ship) return;
  Ship = new TShip(Sprites, ShipPicture, HaloPicture, Keys);
  struct TStart {
    float X, Y, SpeedX, SpeedY;
  };
  const TStart orbs[] = {{100, 80, 150, 110},   {600, 120, -130, 90}, {380, 260, 90, -160},
                         {700, 400, -170, -80}, {200, 330, 120, 140}, {500, 60, -90, 170}};
  for (const TStart& orb : orbs)
    new TOrb(Sprites, OrbPicture, orb.X, orb.Y, orb.SpeedX, orb.SpeedY);
  Clock->SetEnabled(true);
}

TShip::TShip(TKelvoSprite* Engine, TImageListItem* Picture, TImageListItem* Halo, TKelvoInput* Keys)
    : TSprite(Engine), FHalo(Halo), FKeys(Keys) {
  SetImage(Picture);
  SetX(384);
  SetY(520);
  SetZ(1);  // in front of the orbs
  FCollide = true;
  FPixelCheck = true;  // a hit needs an opaque texel of both pictures at one pixel
}

void TShip::DoDraw() {
  // The halo: turned, enlarged about its middle, mirrored with the ship and added onto the
  // frame, so that it lights what is under it.
  const D3DCOLOR warm = MakeColor(255, 180, 80, 255);
  FHalo->DrawEx(Rnd(FX) - 16, Rnd(FY) - 16, FSpin, 0.5f, 0.5f, 1.5f, 1.5f, warm, warm, warm, warm,
                false, FMirrorX, 0, bmAdd);
  TSprite::DoDraw();
}

TOrb::TOrb(TKelvoSprite* Engine, TImageListItem* Picture, float X, float Y, float SpeedX,
           float SpeedY)
    : TSimpleAnimSprite(Engine), FSpeedX(SpeedX), FSpeedY(SpeedY) {
  SetImage(Picture);
  SetX(X);
  SetY(Y);
  FAnimCount = 4;
  FAnimSpeed = 6;  // pictures per second
  FLooped = true;
  FAnimating = true;
  FCollide = true;
  FPixelCheck = true;
}

void TOrb::DoMove(float Delta) {
  TSimpleAnimSprite::DoMove(Delta);  // the pulse
  SetX(FX + FSpeedX * Delta);
  SetY(FY + FSpeedY * Delta);
  const float right = float(TFirstGame::kWidth - FWidth);
  const float bottom = float(TFirstGame::kHeight - FHeight);
  if (FX < 0 || FX > right) {
    SetX(std::clamp(FX, 0.0f, right));
    FSpeedX = -FSpeedX;
  }
  if (FY < 0 || FY > bottom) {
    SetY(std::clamp(FY, 0.0f, bottom));
    FSpeedY = -FSpeedY;
  }
}
// [/guide:sprites]

// [guide:input]
// Each of the keyboard's slots watches one key; Poll reports the slots that are down.
void TFirstGame::SetUpKeys() {
  Keys->Keyboard()->Enabled = true;
  Keys->Keyboard()->Assigns[gkLeft] = DIK_LEFT;
  Keys->Keyboard()->Assigns[gkRight] = DIK_RIGHT;
  Keys->Keyboard()->Assigns[gkUp] = DIK_UP;
  Keys->Keyboard()->Assigns[gkDown] = DIK_DOWN;
  Keys->Keyboard()->Assigns[gkQuit] = DIK_ESCAPE;
  // Closing the main form ends the program.
  Keys->OnKeyDown = [this](TObject*, int32_t Slot) {
    if (Slot == gkQuit) Close();
  };
}

void TShip::DoMove(float Delta) {
  const float dx = float(FKeys->SlotDown(gkRight)) - float(FKeys->SlotDown(gkLeft));
  const float dy = float(FKeys->SlotDown(gkDown)) - float(FKeys->SlotDown(gkUp));
  SetX(std::clamp(FX + dx * kSpeed * Delta, 0.0f, float(TFirstGame::kWidth - FWidth)));
  SetY(std::clamp(FY + dy * kSpeed * Delta, 0.0f, float(TFirstGame::kHeight - FHeight)));
  if (dx != 0) FMirrorX = dx < 0;  // the picture faces right
  FSpin += 90 * Delta;
}
// [/guide:input]

// [guide:collision]
// Told of a hit by the ship's Collision below. Kill only marks the orb: the engine may be in
// the middle of its list, so the orb is freed later, at a safe point.
void TOrb::DoCollision(TSprite*, int32_t, int32_t) {
  Kill();
}

void TFirstGame::CatchOrbs() {
  const TList<TSprite>& all = Sprites->Sprites();
  for (int i = 0; i < all.Count(); ++i)
    if (all.Items(i) != Ship) Ship->Collision(all.Items(i));
  // After the engine's Move and Draw, and outside every collision call: free what was caught.
  const TList<TSprite>& caught = Sprites->DeadSprites();
  Score += kPointsPerOrb * caught.Count();
  while (caught.Count() > 0) delete caught.Items(0);
}
// [/guide:collision]

// [guide:text]
// The font is made for the screen's device, so this follows Screen->Initialize.
void TFirstGame::SetUpText() {
  Text->SetFont("Arial", 14, 0);
  Text->SetColor(MakeColor(255, 230, 120, 255));  // after SetFont, which resets it to white
}

void TFirstGame::DrawScore() {
  Text->BeginText();
  Text->TextOut(16, 12, "Score: " + IntToStr(Score));
  if (Sprites->Sprites().Count() == 1) Text->TextOut(16, 36, "All caught! Esc quits.");
  Text->EndText();
}
// [/guide:text]

// [guide:loop]
// One frame, on every tick of the clock: read the keys, draw, move, catch, write the score.
void TFirstGame::FrameTick(TObject*) {
  if (!Screen->CanDraw()) return;  // minimised, or the device is lost
  Keys->Poll();
  Screen->BeginScene();
  Screen->Clear(12, 14, 40, 255);
  Sprites->Draw();
  Sprites->Move(Clock->Delta());
  CatchOrbs();
  DrawScore();
  Screen->EndScene();
}
// [/guide:loop]
