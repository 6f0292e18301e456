// The form game: its form data, its handlers and its gems.
#include "FormGame.h"

#include <algorithm>
#include <filesystem>

#include "platform/input/KeyCodes.h"
#include "platform/vcl/Rtti.h"
#include "platform/win/Windows.h"

namespace {

constexpr float kBatSpeed = 320;  // pixels per second

}  // namespace

// ---- The form --------------------------------------------------------------------------------

TFormGame::TFormGame(TComponent* AOwner) : TForm(AOwner) {
  TMemoryStream data;
  data.LoadFromFile((std::filesystem::path(win::ProgramFolder()) / "FormGame.dfm").string());
  ReadFormData({data.Memory(), size_t(data.Size())}, "FormGame.dfm");
  if (!Screen || !Sprites || !Pictures || !Text || !Clock || !Keys)
    throw EReadError("FormGame.dfm: a component the game uses is missing");
}

// The form data names these fields and methods; the reader finds them here.
const TClassInfo& TFormGame::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TFormGame>("TFormGame", &TForm::StaticClassInfo())
          .Field("Screen", &TFormGame::Screen, TKelvoScreen::StaticClassInfo())
          .Field("Sprites", &TFormGame::Sprites, TKelvoSprite::StaticClassInfo())
          .Field("Pictures", &TFormGame::Pictures, TKelvoImageList::StaticClassInfo())
          .Field("Text", &TFormGame::Text, TKelvoFont::StaticClassInfo())
          .Field("Clock", &TFormGame::Clock, TKelvoTimer::StaticClassInfo())
          .Field("Keys", &TFormGame::Keys, TKelvoInput::StaticClassInfo())
          .Method("FormCreate", &TFormGame::FormCreate)
          .Method("ScreenInit", &TFormGame::ScreenInit)
          .Method("ClockTimer", &TFormGame::ClockTimer)
          .Build();
  return info;
}

const TClassInfo& TFormGame::ClassInfo() const {
  return StaticClassInfo();
}

void TFormGame::FormCreate(TObject*) {
  // The keys by name here rather than as codes in the form data.
  Keys->Keyboard()->Assigns[kLeft] = DIK_LEFT;
  Keys->Keyboard()->Assigns[kRight] = DIK_RIGHT;
  Keys->Keyboard()->Assigns[kQuit] = DIK_ESCAPE;
  Keys->OnKeyDown = [this](TObject*, int32_t Slot) {
    if (Slot == kQuit) Close();
  };
  Screen->Initialize();
  Screen->SetWindow(Handle());
  Text->SetFont("Arial", 12, 0);
  Text->SetColor(MakeColor(140, 255, 160, 255));
}

// Raised again after every device reset; the sprites outlive a reset, so they are made once.
void TFormGame::ScreenInit(TObject*) {
  if (Bat) return;
  TImageListCollection* pictures = Pictures->ImageList();
  Bat = new TSprite(Sprites);
  Bat->SetImage(pictures->Items(0));
  Bat->SetX(float(Screen->Width() - Bat->FWidth) / 2);
  Bat->SetY(float(Screen->Height() - 40));
  Bat->FCollide = true;
  Bat->FPixelCheck = true;
  for (int i = 0; i < 5; ++i)
    new TGem(Sprites, pictures->Items(1), float(60 + 110 * i), float(40 + 30 * i),
             float(i % 2 ? -110 : 130), float(150 + 20 * i));
  Clock->SetEnabled(true);
}

void TFormGame::ClockTimer(TObject*) {
  if (!Screen->CanDraw()) return;
  Keys->Poll();
  Screen->BeginScene();
  Screen->Clear(30, 10, 30, 255);
  Sprites->Draw();
  Sprites->Move(Clock->Delta());
  // The bat, moved here: a plain sprite has no movement of its own.
  const float dx = float(Keys->SlotDown(kRight)) - float(Keys->SlotDown(kLeft));
  Bat->SetX(std::clamp(Bat->FX + dx * kBatSpeed * Clock->Delta(), 0.0f,
                       float(Screen->Width() - Bat->FWidth)));
  const TList<TSprite>& all = Sprites->Sprites();
  for (int i = 0; i < all.Count(); ++i)
    if (all.Items(i) != Bat) Bat->Collision(all.Items(i));
  // Caught gems were only marked by Kill; they are freed here, outside the engine's passes.
  const TList<TSprite>& caught = Sprites->DeadSprites();
  Score += kPointsPerGem * caught.Count();
  while (caught.Count() > 0) delete caught.Items(0);
  Text->BeginText();
  Text->TextOut(12, 8, "Gems: " + IntToStr(Score));
  Text->EndText();
  Screen->EndScene();
}

// ---- Gems ------------------------------------------------------------------------------------

TGem::TGem(TKelvoSprite* Engine, TImageListItem* Picture, float X, float Y, float SpeedX,
           float SpeedY)
    : TSimpleAnimSprite(Engine), FSpeedX(SpeedX), FSpeedY(SpeedY) {
  SetImage(Picture);
  SetX(X);
  SetY(Y);
  FAnimCount = 4;
  FAnimSpeed = 10;
  FLooped = true;
  FAnimating = true;
  FCollide = true;
  FPixelCheck = true;
}

void TGem::DoMove(float Delta) {
  TSimpleAnimSprite::DoMove(Delta);
  const auto* form = static_cast<TFormGame*>(FEngine->Owner());
  const float right = float(form->Screen->Width() - FWidth);
  const float bottom = float(form->Screen->Height() - FHeight);
  SetX(FX + FSpeedX * Delta);
  SetY(FY + FSpeedY * Delta);
  if (FX < 0 || FX > right) {
    SetX(std::clamp(FX, 0.0f, right));
    FSpeedX = -FSpeedX;
  }
  if (FY < 0 || FY > bottom) {
    SetY(std::clamp(FY, 0.0f, bottom));
    FSpeedY = -FSpeedY;
  }
}

void TGem::DoCollision(TSprite*, int32_t, int32_t) {
  Kill();  // freed by the form after this frame's passes
}
