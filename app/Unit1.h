// The demo's main form, read from the stored form data, with its handlers; and the demo's two
// sprites: the torch that crosses the hall and the flames it carries.
#pragma once

#include <array>
#include <span>
#include <string>

#include "engine/images/KelvoImageList.h"
#include "engine/screen/KelvoScreen.h"
#include "engine/sprites/KelvoSprite.h"
#include "engine/text/KelvoFont.h"
#include "engine/timer/KelvoTimer.h"
#include "platform/input/KelvoInput.h"
#include "platform/vcl/Forms.h"

// The maker's web address, then one blank, drawn at the top of every frame.
extern const char* const kCreditLine;

// A flame: an animated sprite always drawn added onto the frame in a warm tint.
class TPlomien : public TSimpleAnimSprite {
 public:
  TPlomien(TKelvoSprite* Engine, TImageListItem* Image);
  void DoDraw() override;
};

// The torch: travels left and right, turns at either edge of the 800-pixel frame, shows the tile
// of its direction and keeps its two flames on its tip.
class TPochodnia : public TSprite {
 public:
  TPochodnia(TKelvoSprite* Engine, TImageListItem* TorchImage, TImageListItem* FlameImage,
             TImageListItem* GlowImage);
  void DoMove(float Delta) override;

  struct TTipOffset {
    int32_t DX, DY;
  };
  // The tip relative to the top-left corner, for patterns 0 and 1.
  std::array<TTipOffset, 2> FTipOffsets{};
  TPlomien* FGlow = nullptr;   // owned by the engine
  TPlomien* FFlame = nullptr;  // owned by the engine
  float FSpeed = 0;            // pixels per second, negative to the left
};

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* AOwner);
  // Reads other form data in place of the stored one: the same class with damaged or changed
  // settings, for the tests of bad input and for fuzzing.
  TForm1(TComponent* AOwner, std::span<const uint8_t> FormData, const std::string& SourceName);

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  // Published fields, filled in by name when the form data is read.
  TKelvoScreen* KelvoScreen1 = nullptr;
  TKelvoSprite* KelvoSprite1 = nullptr;
  TKelvoImageList* KelvoImageList1 = nullptr;
  TKelvoFont* KelvoFont1 = nullptr;
  TKelvoTimer* KelvoTimer1 = nullptr;
  TKelvoInput* KelvoInput1 = nullptr;

  // Published methods, named by the stored events.
  void FormCreate(TObject* Sender);
  void KelvoScreen1Init(TObject* Sender);
  void KelvoTimer1Timer(TObject* Sender);

  // The stored form data compiled into the program.
  static std::span<const uint8_t> StoredFormData();

 private:
  // The handlers use these components without looking: form data that leaves one out is refused
  // once read, before the form is created, rather than failing on the first use.
  void RequireComponents(const std::string& SourceName) const;
};

extern TForm1* Form1;
