// flarwick-capture: runs the demo's form headless with a fixed time per tick and writes chosen
// frames as PNG files, for golden images, screenshots and long soak runs.
//
//   flarwick-capture --frames 240 --tick-ms 16 --save 1,2,120,240 --out DIR
//                    [--lose-device-at 100,200]
//
// The last line it prints is `frames: N, seconds: S, fps: F`, the wall-clock rate of the run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/d3d8/D3D8Test.h"
#include "platform/png/PngCodec.h"

namespace {

struct Options {
  long frames = 240;
  long tickMs = 16;
  std::set<long> save;
  std::set<long> loseDevice;
  std::string out = ".";
};

[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr,
               "flarwick-capture: %s\n"
               "usage: flarwick-capture [--frames N] [--tick-ms MS] [--save N,N,...] [--out DIR]\n"
               "                        [--lose-device-at N,N,...]\n",
               problem.c_str());
  std::exit(2);
}

long number(const std::string& text, const std::string& what) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0) usage("bad " + what + " '" + text + "'");
  return value;
}

std::set<long> numbers(const std::string& text, const std::string& what) {
  std::set<long> result;
  std::stringstream list(text);
  for (std::string item; std::getline(list, item, ',');) result.insert(number(item, what));
  return result;
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) usage("missing value after " + flag);
    const std::string value = argv[++i];
    if (flag == "--frames") options.frames = number(value, "frame count");
    else if (flag == "--tick-ms") options.tickMs = number(value, "tick length");
    else if (flag == "--save") options.save = numbers(value, "frame number");
    else if (flag == "--lose-device-at") options.loseDevice = numbers(value, "frame number");
    else if (flag == "--out") options.out = value;
    else usage("unknown option " + flag);
  }
  return options;
}

// The back buffer as an opaque RGB PNG file.
bool saveFrame(IDirect3DDevice8* device, const std::string& path) {
  const D3DTestPixels frame = D3DTestBackBuffer(device);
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
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return bool(out);
}

std::string framePath(const std::string& dir, long frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%04ld.png", frame);
  return dir + name;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  win::UseHeadless();
  win::CounterSource clock;  // the demo's time: exactly one tick length per frame
  win::SetCounterSource(&clock);
  Application->SetTitle("Flarwick");
  try {
    Application->CreateForm(Form1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flarwick-capture: %s\n", e.what());
    return 1;
  }
  Form1->Show();

  int failures = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long frame = 1; frame <= options.frames; ++frame) {
    if (options.loseDevice.count(frame)) D3DTestLoseDevice(Form1->KelvoScreen1->Device());
    clock.count += options.tickMs * clock.frequency / 1000;
    clock.milliseconds += uint32_t(options.tickMs);
    Application->ProcessMessages();
    bool done = true;
    if (Application->OnIdle) Application->OnIdle(Application, done);
    if (options.save.count(frame) &&
        !saveFrame(Form1->KelvoScreen1->Device(), framePath(options.out, frame))) {
      std::fprintf(stderr, "flarwick-capture: cannot write %s\n",
                   framePath(options.out, frame).c_str());
      ++failures;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  DoneApplication();
  win::SetCounterSource(nullptr);
  std::printf("frames: %ld, seconds: %.3f, fps: %.1f\n", options.frames, seconds,
              seconds > 0 ? double(options.frames) / seconds : 0.0);
  return failures ? 1 : 0;
}
