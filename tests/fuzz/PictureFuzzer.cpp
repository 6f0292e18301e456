// Fuzz target: the stored data of a picture, as an image-list item holds it: one byte giving the
// length of the picture class name, the name, then the image file (a PNG for the PNG class).
// Reading ends in a picture or in the framework's exception; a picture that was read is written
// out and read back to the same pixels, as the image list does to make its texture, and so is
// the same image set in memory, which is encoded anew.
// Each input is read as it is and again with its PNG checksums made right.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/png/PNGObject.h"
#include "platform/vcl/Picture.h"
#include "tests/fuzz/PngCrcs.h"

namespace {

// The graphic written out and read back by a new one, which must hold the same pixels.
void CheckWrittenAndReadBack(const TPNGObject& Graphic) {
  TMemoryStream written;
  Graphic.SaveToStream(written);
  written.Seek(0, TSeekOrigin::soBeginning);
  TPNGObject again;
  again.LoadFromStream(written);
  const png::Image& a = again.Image();
  const png::Image& b = Graphic.Image();
  if (a.width != b.width || a.height != b.height || a.pixels != b.pixels) std::abort();
}

void ReadAndWriteBack(const std::vector<uint8_t>& Bytes) {
  TMemoryStream stored;
  stored.Write(Bytes.data(), int64_t(Bytes.size()));
  stored.Seek(0, TSeekOrigin::soBeginning);
  TPicture picture;
  try {
    picture.ReadData(stored);
  } catch (const Exception&) {
    return;
  }
  if (picture.Empty()) return;
  const auto& read = *static_cast<const TPNGObject*>(picture.Graphic());
  CheckWrittenAndReadBack(read);
  TPNGObject inMemory;
  inMemory.SetImage(read.Image());
  CheckWrittenAndReadBack(inMemory);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterPNGObject();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::vector<uint8_t> bytes(Data, Data + Size);
  ReadAndWriteBack(bytes);
  // The PNG file follows the class name and its length byte.
  if (Size > 0 && RepairPngCrcs(bytes, 1 + size_t(Data[0]))) ReadAndWriteBack(bytes);
  return 0;
}
