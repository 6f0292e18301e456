// Pictures: a TPicture holds one TGraphic of a registered picture class, chosen by the class
// name stored with it or by a file's extension.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/vcl/Classes.h"

class EInvalidGraphic : public Exception {
  using Exception::Exception;
};

// An image of some file format. Loading throws on bad data and leaves the graphic unchanged.
class TGraphic : public TPersistent {
 public:
  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Reads the image from the stream's position to its end.
  virtual void LoadFromStream(TMemoryStream& Stream) = 0;
  // Writes the image as a file of the graphic's own format.
  virtual void SaveToStream(TMemoryStream& Stream) const = 0;
  void LoadFromFile(const std::string& FileName);
};

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

class TPicture : public TPersistent {
 public:
  TPicture() = default;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // Makes a picture class known by its class name and by a file extension (without the dot).
  static void RegisterFileFormat(const std::string& Extension, const std::string& ClassName,
                                 TGraphicFactory Factory);

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  TGraphic* Graphic() const { return FGraphic.get(); }
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }
  bool Empty() const { return !FGraphic || FGraphic->Empty(); }

  // Loads a file with the picture class registered for its extension.
  void LoadFromFile(const std::string& FileName);
  // Copies another picture or a graphic; nullptr empties the picture.
  void Assign(TPersistent* Source) override;
  // The stored form: one byte giving the length of the class name, the name, then the image.
  void ReadData(TMemoryStream& Stream);

 private:
  std::unique_ptr<TGraphic> FGraphic;
};
