// Fuzz target: text form data read into a small form class that has every kind of property the
// reader handles: numbers in several widths, strings, identifiers, colours, sets, sub-objects
// under dotted names, binary data read by the object (a picture, a key table), a collection,
// creatable components with references between them and events naming the form's methods.
// Whatever the bytes, reading ends in success or in an EReadError; nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/png/PNGObject.h"
#include "platform/vcl/Collection.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/Rtti.h"

namespace {

// A component with plain settings, a font, a key table and links to its peers.
class TGadget : public TComponent {
 public:
  explicit TGadget(TComponent* AOwner) : TComponent(AOwner) {}

  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassBuilder<TGadget>("TGadget", &TComponent::StaticClassInfo())
                                       .Creatable()
                                       .Property("Enabled", &TGadget::Enabled)
                                       .Property("Count", &TGadget::Count)
                                       .Property("Level", &TGadget::Level)
                                       .Property("Ticks", &TGadget::Ticks)
                                       .Property("Scale", &TGadget::SetScale)
                                       .Property("Ratio", &TGadget::Ratio)
                                       .Property("Caption", &TGadget::Caption)
                                       .Enum("Color", &TGadget::SetColor, ColorIdents(), true)
                                       .Set("Style", &TGadget::SetStyle, FontStyleIdents())
                                       .Object("Font", &TGadget::GetFont)
                                       .Binary("Keys", &TGadget::ReadKeys)
                                       .Property("Partner", &TGadget::SetPartner)
                                       .Event("OnFire", &TGadget::OnFire)
                                       .Build();
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  void SetScale(float Value) { Scale = Value; }
  void SetColor(TColor Value) { Color = Value; }
  void SetStyle(TFontStyles Value) { Style = Value; }
  void SetPartner(TGadget* Value) { Partner = Value; }
  TFont* GetFont() const { return const_cast<TFont*>(&Font); }
  // A table of 128 key codes, as the input component stores its own.
  void ReadKeys(TMemoryStream& Stream) {
    if (Stream.Size() != sizeof Keys) throw EReadError("a key table is 512 bytes");
    Stream.ReadBuffer(Keys, sizeof Keys);
  }

  bool Enabled = false;
  int32_t Count = 0;
  uint8_t Level = 0;
  int64_t Ticks = 0;
  float Scale = 0;
  double Ratio = 0;
  std::string Caption;
  TColor Color = clBlack;
  TFontStyles Style = 0;
  TFont Font;
  uint32_t Keys[128] = {};
  TGadget* Partner = nullptr;
  TNotifyEvent OnFire;
};

// An item with a picture stored as binary data, as the image list's items have.
class TTile : public TCollectionItem {
 public:
  explicit TTile(TCollection* Collection)
      : TCollectionItem(Collection), Picture(std::make_unique<TPicture>()) {}

  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TTile>("TTile", &TCollectionItem::StaticClassInfo())
            .Property("Name", &TTile::Name)
            .Object("Picture", &TTile::GetPicture)
            .Property("TileWidth", &TTile::TileWidth)
            .Property("TileHeight", &TTile::TileHeight)
            .Property("Transparent", &TTile::Transparent)
            .Enum("TransparentColor", &TTile::SetTransparentColor, ColorIdents(), true)
            .Build();
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TPicture* GetPicture() const { return Picture.get(); }
  void SetTransparentColor(TColor Value) { TransparentColor = Value; }

  std::string Name;
  std::unique_ptr<TPicture> Picture;
  int32_t TileWidth = 0;
  int32_t TileHeight = 0;
  bool Transparent = false;
  TColor TransparentColor = clBlack;
};

// A component holding a collection of tiles.
class TTileList : public TComponent {
 public:
  explicit TTileList(TComponent* AOwner) : TComponent(AOwner), Tiles(this, ItemClassOf<TTile>()) {}

  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TTileList>("TTileList", &TComponent::StaticClassInfo())
            .Creatable()
            .Object("Tiles", &TTileList::GetTiles)
            .Property("Gadget", &TTileList::SetGadget)
            .Build();
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TOwnedCollection* GetTiles() const { return const_cast<TOwnedCollection*>(&Tiles); }
  void SetGadget(TGadget* Value) { Gadget = Value; }

  TOwnedCollection Tiles;
  TGadget* Gadget = nullptr;
};

// The form: the framework's form settings, two published fields and two methods.
class TFuzzForm : public TForm {
 public:
  explicit TFuzzForm(TComponent* AOwner) : TForm(AOwner) {}

  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TFuzzForm>("TFuzzForm", &TForm::StaticClassInfo())
            .Field("Gadget1", &TFuzzForm::Gadget1, TGadget::StaticClassInfo())
            .Field("TileList1", &TFuzzForm::TileList1, TTileList::StaticClassInfo())
            .Method("FormCreate", &TFuzzForm::FormCreate)
            .Method("Gadget1Fire", &TFuzzForm::Gadget1Fire)
            .Build();
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  void FormCreate(TObject*) {}
  void Gadget1Fire(TObject*) { ++Fired; }

  TGadget* Gadget1 = nullptr;
  TTileList* TileList1 = nullptr;
  int Fired = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterPNGObject();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // Not through Create (the global new): the form's OnCreate is no part of reading.
  std::unique_ptr<TFuzzForm> form(::new TFuzzForm(nullptr));
  try {
    ReadComponentData(*form, std::span(Data, Size), "fuzz.dfm");
  } catch (const EReadError&) {
    return 0;
  }
  // A form read in full has its references and events bound to live objects (the address
  // sanitizer reports any that are not).
  for (int i = 0; i < form->ComponentCount(); ++i) {
    auto* gadget = dynamic_cast<TGadget*>(form->Components(i));
    if (!gadget) continue;
    if (gadget->Partner) gadget->Partner->SetName(gadget->Partner->Name());
    if (gadget->OnFire) gadget->OnFire(gadget);
  }
  return 0;
}
