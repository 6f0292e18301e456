// The PNG picture class: a graphic read from and written to PNG files, so that pictures stored
// with a form, or named by a file, can be PNG images.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/png/PngCodec.h"
#include "platform/vcl/Picture.h"

class TPNGObject : public TGraphic {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  bool Empty() const override { return FImage.width == 0 || FImage.height == 0; }
  int Width() const override { return int(FImage.width); }
  int Height() const override { return int(FImage.height); }
  // Throws EInvalidGraphic when the bytes are not a PNG file we can read; the picture then
  // stays as it was. The file is kept beside its image.
  void LoadFromStream(TMemoryStream& Stream) override;
  // Writes the file the picture was read from as it was read, so that a texture made from the
  // picture at every device start costs no encoding. A picture set in memory is encoded: a PNG
  // file of colour type 2 or 6 with the picture's sRGB and gamma chunks.
  void SaveToStream(TMemoryStream& Stream) const override;
  void Assign(TPersistent* Source) override;

  const png::Image& Image() const { return FImage; }
  // The picture no longer matches a file, so the next save encodes it.
  void SetImage(png::Image Value);

 private:
  png::Image FImage;
  // The PNG file FImage was decoded from; empty for a picture set in memory.
  std::vector<uint8_t> FFile;
};

// Makes the class known to pictures by the name "TPNGObject" and the extension "png". Units
// that hold pictures call it before reading any; calls after the first do nothing.
void RegisterPNGObject();
