// The PNG picture class.
#include "platform/png/PNGObject.h"

#include <memory>
#include <span>
#include <vector>

#include "platform/vcl/Rtti.h"

const TClassInfo& TPNGObject::StaticClassInfo() {
  static const TClassInfo info("TPNGObject", &TPersistent::StaticClassInfo());
  return info;
}

const TClassInfo& TPNGObject::ClassInfo() const {
  return StaticClassInfo();
}

void TPNGObject::LoadFromStream(TMemoryStream& Stream) {
  // The picture is taken to be everything from the current position to the end of the stream, not
  // the whole stream.
  const int64_t start = Stream.Position();
  const std::span<const uint8_t> bytes(Stream.Memory() + start, size_t(Stream.Size() - start));
  png::Image image;
  const png::Status status = png::Decode(bytes, image);
  if (!status) throw EInvalidGraphic("Invalid PNG picture: " + status.message);
  // Reached only after a successful decode, so a failed load leaves the stream's position alone
  // too.
  Stream.Seek(0, TSeekOrigin::soEnd);
  FImage = std::move(image);
  FFile.assign(bytes.begin(), bytes.end());
}

void TPNGObject::SaveToStream(TMemoryStream& Stream) const {
  if (!FFile.empty()) {
    Stream.Write(FFile.data(), int64_t(FFile.size()));
    return;
  }
  std::vector<uint8_t> file;
  const png::Status status = png::Encode(FImage, file);
  if (!status) throw EInvalidGraphic("Cannot write PNG picture: " + status.message);
  Stream.Write(file.data(), int64_t(file.size()));
}

void TPNGObject::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TPNGObject*>(Source);
  // A source of another class, or null, is left to the base class.
  if (!other) return TGraphic::Assign(Source);
  FImage = other->FImage;
  FFile = other->FFile;
}

void TPNGObject::SetImage(png::Image Value) {
  FImage = std::move(Value);
  // Without this SaveToStream would write the old file's bytes instead of encoding the new image.
  FFile.clear();
}

void RegisterPNGObject() {
  // The static's initialiser runs once, on the first call, which keeps the format from being
  // registered twice.
  static const bool registered = [] {
    TPicture::RegisterFileFormat("png", "TPNGObject",
                                 [] { return std::make_unique<TPNGObject>(); });
    return true;
  }();
  (void)registered;
}
