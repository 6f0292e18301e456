// The demo's main form: its components, read from the stored form data, and its handlers.
#pragma once

#include <span>

#include "engine/images/KelvoImageList.h"
#include "engine/screen/KelvoScreen.h"
#include "engine/timer/KelvoTimer.h"
#include "platform/vcl/Forms.h"

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* AOwner);

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  // Published fields, filled in by name when the form data is read.
  TKelvoScreen* KelvoScreen1 = nullptr;
  TKelvoImageList* KelvoImageList1 = nullptr;
  TKelvoTimer* KelvoTimer1 = nullptr;

  // Published methods, named by the stored events.
  void FormCreate(TObject* Sender);
  void KelvoScreen1Init(TObject* Sender);
  void KelvoTimer1Timer(TObject* Sender);

  // The stored form data compiled into the program.
  static std::span<const uint8_t> StoredFormData();
};

extern TForm1* Form1;
