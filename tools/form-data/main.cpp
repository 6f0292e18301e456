// Writes the image list's block of the main form's stored data from the scene pictures, so that
// the pictures stored with the form are the asset files byte for byte. Run deliberately after
// the pictures change (ninja form-data), never as part of a build.
//
//   flarwick-form-data <Unit1.dfm> <assets folder>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The items in their stored order, with the picture size each file must have.
struct TItem {
  const char* name;
  int width, height, tileWidth, tileHeight;
  const char* transparentColor;
  bool transparent;
};

constexpr TItem kItems[] = {
    {"tlo", 629, 158, 629, 158, "clBlack", false},
    {"drzewce", 64, 48, 32, 48, "clFuchsia", true},
    {"plomien", 160, 96, 32, 48, "clFuchsia", false},
    {"swiatlo", 128, 128, 128, 128, "clBlack", false},
};

constexpr const char* kObjectLine = "  object KelvoImageList1: TKelvoImageList";
// The components stored after the image list; the block goes before the first one present.
constexpr const char* kFollowers[] = {
    "  object KelvoFont1:", "  object KelvoTimer1:", "  object KelvoInput1:"};
constexpr size_t kHexBytesPerLine = 32;

std::vector<uint8_t> ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t BigEndian32(const std::vector<uint8_t>& Bytes, size_t At) {
  return uint32_t(Bytes[At]) << 24 | uint32_t(Bytes[At + 1]) << 16 | uint32_t(Bytes[At + 2]) << 8 |
         Bytes[At + 3];
}

// A picture of another size would silently break the tile grid the program relies on.
void CheckPicture(const TItem& Item, const std::vector<uint8_t>& File) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (File.size() < 24 || !std::equal(signature, signature + 8, File.begin()))
    throw std::runtime_error(std::string(Item.name) + ".png is not a PNG file");
  const uint32_t width = BigEndian32(File, 16), height = BigEndian32(File, 20);
  if (width != uint32_t(Item.width) || height != uint32_t(Item.height))
    throw std::runtime_error(std::string(Item.name) + ".png is " + std::to_string(width) + "x" +
                             std::to_string(height) + ", expected " + std::to_string(Item.width) +
                             "x" + std::to_string(Item.height));
}

// The picture's stored form: the length of its class name, the name, then the PNG file.
void WritePictureData(std::ostream& Out, const std::vector<uint8_t>& File) {
  std::vector<uint8_t> data = {10, 'T', 'P', 'N', 'G', 'O', 'b', 'j', 'e', 'c', 't'};
  data.insert(data.end(), File.begin(), File.end());
  Out << "        Picture.Data = {";
  for (size_t i = 0; i < data.size(); ++i) {
    if (i % kHexBytesPerLine == 0) Out << "\n          ";
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", data[i]);
    Out << hex;
  }
  Out << "}\n";
}

std::string ImageListBlock(const std::string& Assets) {
  std::ostringstream out;
  out << kObjectLine << "\n    ImageList = <";
  for (const TItem& item : kItems) {
    const std::vector<uint8_t> file = ReadFile(Assets + "/" + item.name + ".png");
    CheckPicture(item, file);
    out << "\n      item\n        Name = '" << item.name << "'\n";
    WritePictureData(out, file);
    out << "        TileHeight = " << item.tileHeight << "\n"
        << "        TileWidth = " << item.tileWidth << "\n"
        << "        TransparentColor = " << item.transparentColor << "\n"
        << "        Transparent = " << (item.transparent ? "True" : "False") << "\n"
        << "      end";
  }
  out << ">\n    KelvoScreen = KelvoScreen1\n    Left = 72\n    Top = 8\n  end";
  return out.str();
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& Line, const std::string& Prefix) {
  return Line.compare(0, Prefix.size(), Prefix) == 0;
}

// Replaces the image list's block where it stands, or puts it before its followers.
std::vector<std::string> WithBlock(std::vector<std::string> Form, const std::string& Block) {
  for (size_t i = 0; i < Form.size(); ++i) {
    if (Form[i] != kObjectLine) continue;
    size_t end = i + 1;
    while (end < Form.size() && Form[end] != "  end") ++end;
    if (end == Form.size()) throw std::runtime_error("the image list's block has no end");
    Form.erase(Form.begin() + std::ptrdiff_t(i), Form.begin() + std::ptrdiff_t(end) + 1);
    Form.insert(Form.begin() + std::ptrdiff_t(i), Block);
    return Form;
  }
  for (size_t i = 0; i < Form.size(); ++i)
    for (const char* follower : kFollowers)
      if (StartsWith(Form[i], follower)) {
        Form.insert(Form.begin() + std::ptrdiff_t(i), Block);
        return Form;
      }
  throw std::runtime_error("no place for the image list: none of its followers is stored");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <Unit1.dfm> <assets folder>\n", argv[0]);
    return 2;
  }
  try {
    const std::vector<uint8_t> form = ReadFile(argv[1]);
    const std::vector<std::string> lines =
        WithBlock(Lines(std::string(form.begin(), form.end())), ImageListBlock(argv[2]));
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
