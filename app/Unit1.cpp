// The demo's main form.
#include "app/Unit1.h"

#include "platform/vcl/Rtti.h"

extern const unsigned char kUnit1Dfm[];
extern const size_t kUnit1Dfm_size;

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  ReadFormData(StoredFormData(), "Unit1.dfm");
}

std::span<const uint8_t> TForm1::StoredFormData() { return {kUnit1Dfm, kUnit1Dfm_size}; }

const TClassInfo& TForm1::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TForm1>("TForm1", &TForm::StaticClassInfo())
          .Field("KelvoScreen1", &TForm1::KelvoScreen1, TKelvoScreen::StaticClassInfo())
          .Field("KelvoImageList1", &TForm1::KelvoImageList1, TKelvoImageList::StaticClassInfo())
          .Field("KelvoTimer1", &TForm1::KelvoTimer1, TKelvoTimer::StaticClassInfo())
          .Method("FormCreate", &TForm1::FormCreate)
          .Method("KelvoScreen1Init", &TForm1::KelvoScreen1Init)
          .Method("KelvoTimer1Timer", &TForm1::KelvoTimer1Timer)
          .Build();
  return info;
}

const TClassInfo& TForm1::ClassInfo() const { return StaticClassInfo(); }

void TForm1::FormCreate(TObject*) {
  KelvoScreen1->Initialize();
  KelvoScreen1->SetWindow(Handle());
}

void TForm1::KelvoScreen1Init(TObject*) { KelvoTimer1->SetEnabled(true); }

void TForm1::KelvoTimer1Timer(TObject*) {
  if (!KelvoScreen1->CanDraw()) return;
  KelvoScreen1->BeginScene();
  KelvoScreen1->Clear(0, 0, 0, 0);
  // The background, darkened by the drawing colour.
  KelvoImageList1->ImageList()->Items(0)->Draw(75, 200, 0, 0, 0, 1, 1, MakeColor(50, 75, 70, 255),
                                               0, bmAlpha);
  KelvoScreen1->EndScene();
}
