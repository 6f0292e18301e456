// flarwick-page-capture: the demo's form in a page with a fixed time per tick, as
// flarwick-capture runs it on the desktop, showing each frame on the page's canvas. The page
// (tools/web/index.html) passes the run as arguments:
//
//   --frames N --tick-ms MS --save N,N,... --lose-device-at N,N,...
//
// and reads back what the run leaves on the page's `capture` object: `frames[N]`, the back
// buffer of each saved frame (800 x 600 RGB bytes, rows top-down); `workMs`, the time spent
// drawing the frames, without the waits for the browser; and `done` (or `error`).
#include <emscripten.h>

#include <cstdlib>
#include <exception>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/win/web/WebBackend.h"
#include "tools/capture/FrameCapture.h"

// clang-format off
EM_JS(void, PublishFrame, (int frame, const uint8_t* rgb, int size), {
  globalThis.capture ||= {frames: {}};
  globalThis.capture.frames[frame] = HEAPU8.slice(rgb, rgb + size);
});

EM_JS(void, PublishEnd, (double workMs, int frames, const char* error), {
  globalThis.capture ||= {frames: {}};
  Object.assign(globalThis.capture, {workMs, frameCount: frames, error: UTF8ToString(error)});
  globalThis.capture.done = true;
});
// clang-format on

namespace {

struct Options {
  long frames = 1;
  long tickMs = 16;
  std::set<long> save;
  std::set<long> loseDevice;
};

std::set<long> Numbers(const std::string& text) {
  std::set<long> result;
  std::stringstream list(text);
  for (std::string item; std::getline(list, item, ',');) result.insert(std::atol(item.c_str()));
  return result;
}

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--frames") options.frames = std::atol(value.c_str());
    if (flag == "--tick-ms") options.tickMs = std::atol(value.c_str());
    if (flag == "--save") options.save = Numbers(value);
    if (flag == "--lose-device-at") options.loseDevice = Numbers(value);
  }
  return options;
}

void Publish(long frame, const D3DTestPixels& pixels) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(pixels.width) * size_t(pixels.height) * 3);
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      const uint32_t argb = pixels.at(x, y);
      rgb.insert(rgb.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)});
    }
  PublishFrame(int(frame), rgb.data(), int(rgb.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  double workMs = 0;
  try {
    TFormCapture<TForm1> capture(options.tickMs);
    // The capture starts on the headless backend; its window moves to the canvas.
    win::InstallBackend(win::MakeWebBackend(/*paced=*/false));
    for (long frame = 1; frame <= options.frames; ++frame) {
      const double start = emscripten_get_now();
      capture.RunFrame(options.loseDevice.count(frame) > 0);
      workMs += emscripten_get_now() - start;
      if (options.save.count(frame)) Publish(frame, capture.Frame());
      win::WaitForBrowserFrame();
    }
  } catch (const std::exception& e) {
    PublishEnd(workMs, int(options.frames), e.what());
    return 1;
  }
  PublishEnd(workMs, int(options.frames), "");
  return 0;
}
