// Draws the guide's blend-mode pictures: one fixed source picture over one fixed background,
// once per blend mode, through the real screen and image list on the headless software device,
// each frame written as a PNG file into the folder given on the command line.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/images/KelvoImageList.h"
#include "engine/screen/KelvoScreen.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/png/PNGObject.h"
#include "platform/png/PngCodec.h"
#include "platform/vcl/Forms.h"
#include "platform/win/testing/WinTest.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// File names of the blend modes, indexed by mode.
constexpr std::array<const char*, 14> kModeFiles{
    "bmAlpha",        "bmAdd",           "bmAddAlpha",         "bmColorBlend",       "bmAddColor",
    "bmMultiply",     "bmMultiplyAlpha", "bmMultiplyInvColor", "bmMultiplyInvAlpha", "bmInvert",
    "bmSrcColorBoth", "bmDestColorBoth", "bmInvSrcColorBoth",  "bmInvDestColorBoth"};
static_assert(kModeFiles.size() == kKelvoBlendFactors.size());

uint8_t Ramp(int value, int size) {
  return uint8_t(value * 255 / (size - 1));
}

// The background: a grey ramp from black to white above, six colour bars below.
png::Image Background() {
  constexpr std::array<uint32_t, 6> bars{0xE03030, 0x30C030, 0x3050E0,
                                         0xE0D030, 0x30D0D0, 0xD030D0};
  png::Image image;
  image.width = kWidth;
  image.height = kHeight;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t rgb = y < kHeight / 2 ? Ramp(x, kWidth) * 0x010101u
                                           : bars[size_t(x * int(bars.size()) / kWidth)];
      image.pixels.insert(image.pixels.end(),
                          {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    }
  return image;
}

// The source: orange on the left turning to sky blue on the right; opaque in its top half,
// half transparent in the third quarter and almost transparent in the last.
png::Image Source() {
  constexpr int width = 64;
  constexpr int height = 48;
  png::Image image;
  image.width = width;
  image.height = height;
  image.channels = 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t t = Ramp(x, width);
      const uint8_t alpha = y < height / 2 ? 255 : y < height * 3 / 4 ? 128 : 32;
      image.pixels.insert(image.pixels.end(),
                          {uint8_t(255 - t * 3 / 4), uint8_t(150 + t / 4), uint8_t(t), alpha});
    }
  return image;
}

// A grey checkerboard, to show the source's transparency on its own.
png::Image Checker() {
  png::Image image;
  image.width = kWidth;
  image.height = kHeight;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t grey = (x / 8 + y / 8) % 2 ? 150 : 100;
      image.pixels.insert(image.pixels.end(), {grey, grey, grey});
    }
  return image;
}

TImageListItem* AddPicture(TKelvoImageList* list, png::Image image) {
  TPNGObject graphic;
  graphic.SetImage(std::move(image));
  auto* item = static_cast<TImageListItem*>(list->ImageList()->Add());
  item->Picture()->Assign(&graphic);
  item->SetTileWidth(0);
  item->SetTileHeight(0);
  return item;
}

bool SaveBackBuffer(IDirect3DDevice8* device, const std::string& path) {
  const D3DTestPixels frame = D3DTestBackBuffer(device);
  if (!frame.pixels) return false;
  png::Image image;
  image.width = uint32_t(frame.width);
  image.height = uint32_t(frame.height);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const uint32_t argb = frame.at(x, y);
      image.pixels.insert(image.pixels.end(),
                          {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)});
    }
  std::vector<uint8_t> bytes;
  if (!png::Encode(image, bytes)) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  win::UseHeadless();
  RegisterPNGObject();
  auto* form = Create<TForm>(nullptr);
  auto* screen = Create<TKelvoScreen>(form);
  screen->SetWidth(kWidth);
  screen->SetHeight(kHeight);
  auto* list = Create<TKelvoImageList>(form);
  TImageListItem* background = AddPicture(list, Background());
  TImageListItem* source = AddPicture(list, Source());
  TImageListItem* checker = AddPicture(list, Checker());
  screen->Initialize();

  // One frame: Under drawn plainly, the source over it in Mode, written to Name.png.
  const auto picture = [&](TImageListItem* under, int32_t mode, const std::string& name) {
    screen->BeginScene();
    screen->Clear(0, 0, 0, 255);
    under->Draw(0, 0, 0, 0, 0, 1, 1, 0xFFFFFFFF, -1, bmAlpha);
    if (mode != bmKeep) source->Draw(16, 8, 0, 0, 0, 1, 1, 0xFFFFFFFF, -1, mode);
    const bool saved = SaveBackBuffer(screen->Device(), folder + "/" + name + ".png");
    screen->EndScene();
    if (!saved) std::fprintf(stderr, "cannot write %s/%s.png\n", folder.c_str(), name.c_str());
    return saved;
  };
  bool ok = picture(background, bmKeep, "background") && picture(checker, bmAlpha, "source");
  for (size_t mode = 0; ok && mode < kModeFiles.size(); ++mode)
    ok = picture(background, int32_t(mode), kModeFiles[mode]);
  delete form;
  return ok ? 0 : 1;
}
