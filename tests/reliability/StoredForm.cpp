// The stored form data test bed.
#include "tests/reliability/StoredForm.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/vcl/FormReader.h"

namespace storedform {
namespace {

// Works on the form data as one long string: Text copies it out of the program, and Replaced and
// WithPicture each return a changed copy, so edits can be chained before CreateForm reads the
// result. Picture takes the parsed route instead, and PngStart and PatchChunk then work on the
// bytes it returns. Bytes only views its string, so that string has to outlive the read.
std::span<const uint8_t> Bytes(const std::string& Text) {
  return {reinterpret_cast<const uint8_t*>(Text.data()), Text.size()};
}

const TStoredProperty* FindProperty(const std::vector<TStoredProperty>& Properties,
                                    const std::string& Name) {
  for (const TStoredProperty& p : Properties)
    if (p.Name == Name) return &p;
  return nullptr;
}

// The text span of item Index's hex block: from its '{' to its '}'.
std::pair<size_t, size_t> PictureBlock(const std::string& Text, int Index) {
  // The search text includes the '{' but the step after it does not, so `at` stops on the brace
  // itself. A missing block gives {0, 0}, the empty span WithPicture tests for.
  size_t at = 0;
  for (int i = 0; i <= Index; ++i) {
    at = Text.find("Picture.Data = {", at);
    if (at == std::string::npos) return {0, 0};
    at += std::strlen("Picture.Data = ");
  }
  return {at, Text.find('}', at) + 1};
}

uint32_t Big32(const uint8_t* At) {
  return uint32_t(At[0]) << 24 | uint32_t(At[1]) << 16 | uint32_t(At[2]) << 8 | At[3];
}

}  // namespace

std::string Text() {
  const std::span<const uint8_t> data = TForm1::StoredFormData();
  return std::string(data.begin(), data.end());
}

int LineOf(const std::string& Text, const std::string& Needle, int Occurrence) {
  size_t at = Text.find(Needle);
  // Occurrence 0 keeps the first match; 1 searches once more, from one character past it.
  for (int i = 0; i < Occurrence && at != std::string::npos; ++i) at = Text.find(Needle, at + 1);
  if (at == std::string::npos) return 0;
  return 1 + int(std::count(Text.begin(), Text.begin() + ptrdiff_t(at), '\n'));
}

std::string Replaced(std::string Text, const std::string& From, const std::string& To) {
  const size_t at = Text.find(From);
  if (at == std::string::npos) {
    ADD_FAILURE() << "the stored form data has no '" << From << "'";
    return Text;
  }
  return Text.replace(at, From.size(), To);
}

std::vector<uint8_t> Picture(int Index) {
  const TStoredObject form = ParseFormData(Bytes(Text()), "Unit1.dfm");
  for (const TStoredObject& child : form.Children) {
    const TStoredProperty* list = FindProperty(child.Properties, "ImageList");
    // Index counts within a single list, so a component with no ImageList, or with too few items,
    // is passed over.
    if (!list || size_t(Index) >= list->Value.Items.size()) continue;
    const TStoredItem& item = list->Value.Items[size_t(Index)];
    if (const TStoredProperty* data = FindProperty(item.Properties, "Picture.Data"))
      return data->Value.Bytes;
  }
  ADD_FAILURE() << "no stored picture " << Index;
  return {};
}

std::string WithPicture(const std::string& Text, int Index, const std::vector<uint8_t>& Bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex = "{";
  for (size_t i = 0; i < Bytes.size(); ++i) {
    // Breaks the line before bytes 0, 32, 64 and so on, giving 64 digits a line. Byte 0xA7 is
    // written as A7.
    if (i % 32 == 0) hex += "\n          ";
    hex += kDigits[Bytes[i] >> 4];
    hex += kDigits[Bytes[i] & 15];
  }
  hex += "}";
  const auto [start, end] = PictureBlock(Text, Index);
  if (start == end) {
    ADD_FAILURE() << "no stored picture " << Index;
    return Text;
  }
  return Text.substr(0, start) + hex + Text.substr(end);
}

size_t PngStart(const std::vector<uint8_t>& Picture) {
  // Skips the length byte and the name it measures: a first byte of 9 puts the PNG at offset 10.
  return Picture.empty() ? 0 : 1 + size_t(Picture[0]);
}

void PatchChunk(std::vector<uint8_t>& Png, size_t Start, const char* Type,
                const std::vector<uint8_t>& Body) {
  // Starts after the 8-byte PNG signature. Each chunk has 12 bytes besides its body: length, type
  // and CRC, 4 each.
  for (size_t at = Start + 8; at + 12 <= Png.size(); at += 12 + Big32(&Png[at])) {
    if (std::memcmp(&Png[at + 4], Type, 4) != 0) continue;
    // Another length would shift all that follows, so this ends in the failure below.
    if (Big32(&Png[at]) != Body.size()) break;
    std::copy(Body.begin(), Body.end(), Png.begin() + ptrdiff_t(at + 8));
    // A PNG chunk's CRC covers its type and body but not its length, and is stored high byte
    // first.
    const auto crc = uint32_t(crc32(0, &Png[at + 4], uInt(4 + Body.size())));
    for (int i = 0; i < 4; ++i)
      Png[at + 8 + Body.size() + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    return;
  }
  ADD_FAILURE() << "no " << Type << " chunk of " << Body.size() << " bytes";
}

TForm1* CreateForm(const std::string& Text) {
  return Create<TForm1>(nullptr, Bytes(Text), "Unit1.dfm");
}

}  // namespace storedform
