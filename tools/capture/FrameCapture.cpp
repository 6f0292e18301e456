// The headless frame runner.
#include "tools/capture/FrameCapture.h"

#include <fstream>
#include <vector>

#include "platform/png/PngCodec.h"

TFrameCapture::TFrameCapture(int64_t TickMilliseconds) : FTickMilliseconds(TickMilliseconds) {
  win::UseHeadless();
  win::SetCounterSource(&FClock);
  Application->SetTitle("Flarwick");
  try {
    Application->CreateForm(FForm);
  } catch (...) {
    win::SetCounterSource(nullptr);
    throw;
  }
  Form1 = FForm;
  FForm->Show();
}

TFrameCapture::~TFrameCapture() {
  delete FForm;
  Form1 = nullptr;
  win::SetCounterSource(nullptr);
}

void TFrameCapture::RunFrame(bool LoseDevice) {
  if (LoseDevice) D3DTestLoseDevice(FForm->KelvoScreen1->Device());
  FClock.count += FTickMilliseconds * FClock.frequency / 1000;
  FClock.milliseconds += uint32_t(FTickMilliseconds);
  Application->ProcessMessages();
  bool done = true;
  if (Application->OnIdle) Application->OnIdle(Application, done);
}

D3DTestPixels TFrameCapture::Frame() const {
  return D3DTestBackBuffer(FForm->KelvoScreen1->Device());
}

bool TFrameCapture::SaveFrame(const std::string& Path) const {
  const D3DTestPixels frame = Frame();
  if (!frame.pixels) return false;
  png::Image image;
  image.width = uint32_t(frame.width);
  image.height = uint32_t(frame.height);
  image.pixels.reserve(size_t(frame.width) * size_t(frame.height) * 3);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const uint32_t argb = frame.at(x, y);
      image.pixels.push_back(uint8_t(argb >> 16));
      image.pixels.push_back(uint8_t(argb >> 8));
      image.pixels.push_back(uint8_t(argb));
    }
  std::vector<uint8_t> file;
  if (!png::Encode(image, file)) return false;
  std::ofstream out(Path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return bool(out);
}
