// Pictures and the registry of picture classes.
#include "platform/vcl/Picture.h"

#include <strings.h>

#include <vector>

#include "platform/vcl/Rtti.h"

namespace {

// One registered class with two keys: the extension serves files, the class name serves stored
// data and copies.
struct TPictureFormat {
  std::string Extension;
  std::string ClassName;
  TGraphicFactory Factory;
};

std::vector<TPictureFormat>& Formats() {
  // Built on first use, so classes can be registered from static initialisers in other source
  // files, whatever their order.
  static std::vector<TPictureFormat> list;
  return list;
}

const TPictureFormat* FindFormat(const std::string TPictureFormat::*Key, const std::string& Value) {
  // Key selects the member to compare, so one search serves both lookups. The first match wins, so
  // registering a key again does not replace the earlier entry. The result points into the vector
  // and is valid only until the next registration.
  for (const TPictureFormat& f : Formats())
    if (strcasecmp((f.*Key).c_str(), Value.c_str()) == 0) return &f;
  return nullptr;
}

std::unique_ptr<TGraphic> NewGraphicOfClass(const std::string& ClassName) {
  const TPictureFormat* format = FindFormat(&TPictureFormat::ClassName, ClassName);
  if (!format) throw EInvalidGraphic("Unknown picture class " + ClassName);
  return format->Factory();
}

}  // namespace

void TGraphic::LoadFromFile(const std::string& FileName) {
  TMemoryStream stream;
  stream.LoadFromFile(FileName);
  LoadFromStream(stream);
}

void TPicture::RegisterFileFormat(const std::string& Extension, const std::string& ClassName,
                                  TGraphicFactory Factory) {
  Formats().push_back({Extension, ClassName, std::move(Factory)});
}

const TClassInfo& TPicture::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TPicture>("TPicture", &TPersistent::StaticClassInfo())
          .Binary("Data", &TPicture::ReadData)
          .Build();
  return info;
}

const TClassInfo& TPicture::ClassInfo() const {
  return StaticClassInfo();
}

void TPicture::LoadFromFile(const std::string& FileName) {
  const size_t dot = FileName.find_last_of('.');
  const size_t slash = FileName.find_last_of('/');
  // A dot before the last slash belongs to a directory: "pics.v2/logo" has no extension,
  // "pics.v2/logo.bmp" has "bmp".
  const std::string extension =
      dot == std::string::npos || (slash != std::string::npos && dot < slash)
          ? std::string()
          : FileName.substr(dot + 1);
  const TPictureFormat* format = FindFormat(&TPictureFormat::Extension, extension);
  if (!format) throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
  std::unique_ptr<TGraphic> graphic = format->Factory();
  graphic->LoadFromFile(FileName);
  // Replaced only after loading succeeded; if it throws, the old image stays.
  FGraphic = std::move(graphic);
}

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    FGraphic.reset();
    return;
  }
  TGraphic* from = nullptr;
  if (auto* picture = dynamic_cast<TPicture*>(Source)) {
    from = picture->Graphic();
    if (!from) {
      FGraphic.reset();
      return;
    }
  } else {
    from = dynamic_cast<TGraphic*>(Source);
  }
  if (!from) return TPersistent::Assign(Source);
  // The copy is made through the registry, so a graphic of an unregistered class throws. It is
  // complete before the old image is released, which lets a picture be assigned to itself.
  std::unique_ptr<TGraphic> copy = NewGraphicOfClass(from->ClassName());
  copy->Assign(from);
  FGraphic = std::move(copy);
}

void TPicture::ReadData(TMemoryStream& Stream) {
  uint8_t length = 0;
  Stream.ReadBuffer(&length, 1);
  std::string className(length, '\0');
  Stream.ReadBuffer(className.data(), length);
  // A length byte of 0 means an empty picture, with no image data read after it.
  if (className.empty()) {
    FGraphic.reset();
    return;
  }
  std::unique_ptr<TGraphic> graphic = NewGraphicOfClass(className);
  graphic->LoadFromStream(Stream);
  FGraphic = std::move(graphic);
}
