// The demo's main form and its sprites.
#include "app/Unit1.h"

#include <cmath>
#include <utility>

#include "platform/vcl/Rtti.h"

// Ties the stored form data to a running scene. Constructing the form reads that data, binds its
// named components and event handlers through the class table, and rejects it if a component is
// absent. FormCreate then prepares the screen and font, KelvoScreen1Init builds the torch and
// starts the timer, and each timer tick draws one frame before moving the sprites. The torch
// carries two flame sprites, which it repositions whenever it moves.
extern const unsigned char kUnit1Dfm[];
extern const size_t kUnit1Dfm_size;

const char* const kCreditLine = "https://flarwick.example/ ";

TForm1* Form1 = nullptr;

namespace {

// Round to the nearest integer, halves to even (the flames' rounding, unlike Rnd).
int32_t RoundEven(double Value) {
  // Follows the current floating-point rounding mode, which is to nearest even by default: 2.5
  // gives 2 and 3.5 gives 4.
  return int32_t(std::nearbyint(Value));
}

}  // namespace

// ---- TPlomien --------------------------------------------------------------------------------

TPlomien::TPlomien(TKelvoSprite* Engine, TImageListItem* Image) : TSimpleAnimSprite(Engine) {
  SetImage(Image);
  SetPatternIndex(0);
  SetWidth(Image->TileWidth());
  SetHeight(Image->TileHeight());
  FAnimPos = 0;
  FAnimCount = 10;
  FAnimSpeed = 15;
  FLooped = true;
  FAnimating = true;
}

void TPlomien::DoDraw() {
  const D3DCOLOR warm = MakeColor(200, 200, 100, 255);
  // Rounding happens only here, so FX and FY keep their fractions between frames.
  FImage->Draw(RoundEven(FX), RoundEven(FY), 0, 0.5f, 0.5f, 1, 1, warm, RoundEven(FAnimPos),
               bmAddAlpha);
}

// ---- TPochodnia ------------------------------------------------------------------------------

TPochodnia::TPochodnia(TKelvoSprite* Engine, TImageListItem* TorchImage, TImageListItem* FlameImage,
                       TImageListItem* GlowImage)
    : TSprite(Engine) {
  SetImage(TorchImage);
  SetPatternIndex(0);
  SetWidth(TorchImage->TileWidth());
  SetHeight(TorchImage->TileHeight());
  SetX(200);
  SetY(250);
  SetZ(1);
  FSpeed = 40;
  FTipOffsets = {TTipOffset{22, 12}, TTipOffset{12, 10}};
  FGlow = new TPlomien(Engine, GlowImage);
  // Reads FZ, so the torch's own SetZ has to come first; both flames get Z 2.
  FGlow->SetZ(FZ + 1);
  FFlame = new TPlomien(Engine, FlameImage);
  FFlame->SetZ(FZ + 1);
}

void TPochodnia::DoMove(float Delta) {
  TSprite::DoMove(Delta);
  SetX(float(double(Delta) * double(FSpeed) + double(FX)));
  // Written as a negation because a comparison with NaN is false: a plain FX < 0 would let NaN
  // through, and it would then stay in every later sum.
  if (!(FX >= 0)) {  // below the left edge, or not a number
    SetX(0);
    FSpeed = 40;
    SetPatternIndex(0);
  }
  // The limit applies to the sprite's left edge, and exactly 800 does not turn it yet. From 790, a
  // Delta of 0.5 at speed 40 gives 810, which is set back to 800 with the speed now -40.
  if (FX > 800) {
    SetX(800);
    FSpeed = -40;
    SetPatternIndex(1);
  }
  // Taken after the edge checks, since a turn changes both the position and the pattern. Any
  // pattern other than 1 uses the first offset, which keeps the index in range.
  const TTipOffset tip = FTipOffsets[FPatternIndex == 1 ? 1 : 0];
  // The flame stands with its bottom centre on the tip, while the glow is centred on it both ways.
  // With the torch at 200, 250 and pattern 0, the tip is at 222, 262.
  FFlame->SetX(float(double(tip.DX) + double(FX) - double(FFlame->FWidth / 2)));
  FFlame->SetY(float(double(tip.DY) + double(FY) - double(FFlame->FHeight)));
  FGlow->SetX(float(double(tip.DX) + double(FX) - double(FGlow->FWidth / 2)));
  FGlow->SetY(float(double(tip.DY) + double(FY) - double(FGlow->FHeight / 2)));
}

// ---- TForm1 ----------------------------------------------------------------------------------

TForm1::TForm1(TComponent* AOwner) : TForm1(AOwner, StoredFormData(), "Unit1.dfm") {}

TForm1::TForm1(TComponent* AOwner, std::span<const uint8_t> FormData, const std::string& SourceName)
    : TForm(AOwner) {
  // Runs in this body, where virtual calls already reach TForm1's overrides; during TForm's
  // constructor they would not.
  ReadFormData(FormData, SourceName);
  RequireComponents(SourceName);
}

void TForm1::RequireComponents(const std::string& SourceName) const {
  const std::pair<const char*, const TComponent*> used[] = {
      {"KelvoScreen1", KelvoScreen1},       {"KelvoSprite1", KelvoSprite1},
      {"KelvoImageList1", KelvoImageList1}, {"KelvoFont1", KelvoFont1},
      {"KelvoTimer1", KelvoTimer1},         {"KelvoInput1", KelvoInput1}};
  // Stops at the first null field in the order listed, so the error names just one component even
  // when several are absent.
  for (const auto& [name, component] : used) {
    if (!component)
      throw EReadError(SourceName + ": the form has no component " + name + ", which it uses");
  }
}

std::span<const uint8_t> TForm1::StoredFormData() {
  return {kUnit1Dfm, kUnit1Dfm_size};
}

const TClassInfo& TForm1::StaticClassInfo() {
  // Built once, on the first call. The names are matched as text, so renaming a member here also
  // means changing the stored form data.
  static const TClassInfo info =
      TClassBuilder<TForm1>("TForm1", &TForm::StaticClassInfo())
          .Field("KelvoScreen1", &TForm1::KelvoScreen1, TKelvoScreen::StaticClassInfo())
          .Field("KelvoSprite1", &TForm1::KelvoSprite1, TKelvoSprite::StaticClassInfo())
          .Field("KelvoImageList1", &TForm1::KelvoImageList1, TKelvoImageList::StaticClassInfo())
          .Field("KelvoFont1", &TForm1::KelvoFont1, TKelvoFont::StaticClassInfo())
          .Field("KelvoTimer1", &TForm1::KelvoTimer1, TKelvoTimer::StaticClassInfo())
          .Field("KelvoInput1", &TForm1::KelvoInput1, TKelvoInput::StaticClassInfo())
          .Method("FormCreate", &TForm1::FormCreate)
          .Method("KelvoScreen1Init", &TForm1::KelvoScreen1Init)
          .Method("KelvoTimer1Timer", &TForm1::KelvoTimer1Timer)
          .Build();
  return info;
}

const TClassInfo& TForm1::ClassInfo() const {
  return StaticClassInfo();
}

void TForm1::FormCreate(TObject*) {
  KelvoScreen1->Initialize();
  KelvoScreen1->SetWindow(Handle());
  KelvoFont1->InitDevice();
  KelvoFont1->SetFont("Arial", 8, 0);
  KelvoFont1->SetColor(MakeColor(0, 255, 0, 255));  // after SetFont, which resets it to white
}

void TForm1::KelvoScreen1Init(TObject*) {
  TImageListCollection* pictures = KelvoImageList1->ImageList();
  // Fetched one after the other: a short list names the first index it lacks.
  TImageListItem* torch = pictures->Items(1);
  TImageListItem* flame = pictures->Items(2);
  TImageListItem* glow = pictures->Items(3);
  new TPochodnia(KelvoSprite1, torch, flame, glow);
  // Enabled last, so that the torch is in place before this handler lets ticks begin.
  KelvoTimer1->SetEnabled(true);
}

void TForm1::KelvoTimer1Timer(TObject*) {
  // A skipped tick polls no input and moves nothing.
  if (!KelvoScreen1->CanDraw()) return;
  KelvoInput1->Poll();
  KelvoScreen1->BeginScene();
  KelvoScreen1->Clear(0, 0, 0, 0);
  // The background, darkened by the drawing colour.
  KelvoImageList1->ImageList()->Items(0)->Draw(75, 200, 0, 0, 0, 1, 1, MakeColor(50, 75, 70, 255),
                                               0, bmAlpha);
  KelvoSprite1->Draw();
  // Moving after drawing means this tick's step shows in the next frame.
  KelvoSprite1->Move(KelvoTimer1->Delta());
  // Text follows the sprites so that it lies over them.
  KelvoFont1->BeginText();
  KelvoFont1->TextOut(30, 0, kCreditLine);
  KelvoFont1->TextOut(30, 20, "FPS: " + IntToStr(KelvoTimer1->FPS()));
  KelvoFont1->EndText();
  KelvoScreen1->EndScene();
}
