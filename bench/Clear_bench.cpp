// Clearing an 800 by 600 back buffer and ending the frame, against a plain fill of the same
// bytes in the same process: the clear should cost what the memory costs and nothing more.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/win/Windows.h"
#include "platform/win/testing/WinTest.h"

namespace bench {

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr size_t kPixels = size_t{kWidth} * kHeight;

void Check(HRESULT hr, const char* what) {
  if (FAILED(hr)) throw std::runtime_error(what);
}

// A windowed device on a headless window, made with `threads` band threads (0: the default).
class ClearDevice {
 public:
  explicit ClearDevice(int threads) {
    win::UseHeadless();
    window_ = CreateTopLevelWindow(
        "clear", {0, 0, kWidth + kFrameLeft + kFrameRight, kHeight + kFrameTop + kFrameBottom});
    d3d_.attach(Direct3DCreate8(D3D_SDK_VERSION));
    D3DDeviceOptions options = D3DGetDeviceOptions();
    options.threads = threads;
    D3DSetDeviceOptions(options);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window_;
    p.Windowed = TRUE;
    Check(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_),
          "CreateDevice");
    D3DSetDeviceOptions({});
  }
  ~ClearDevice() {
    device_.reset();
    d3d_.reset();
    DestroyWindow(window_);
  }

  // What a frame with nothing drawn costs the device: the clear and the end of the scene.
  void Frame(D3DCOLOR color) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
    device_->BeginScene();
    device_->EndScene();
  }

 private:
  HWND window_ = nullptr;
  TComRef<IDirect3D8> d3d_;
  TComRef<IDirect3DDevice8> device_;
};

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * int64_t{kPixels} * 4);
}

// The floor: the same bytes written by a plain fill of 32-bit words.
void BM_ClearFloor_Fill(benchmark::State& state) {
  std::vector<uint32_t> pixels(kPixels);
  uint32_t color = 0xFF102030u;
  for (auto _ : state) {
    std::fill_n(pixels.data(), kPixels, color++);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

// And by memset, for a value whose bytes repeat.
void BM_ClearFloor_Memset(benchmark::State& state) {
  std::vector<uint32_t> pixels(kPixels);
  int byte = 0;
  for (auto _ : state) {
    std::memset(pixels.data(), byte++ & 0xFF, kPixels * 4);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

// Colours alternate so no frame finds the buffer already holding its colour.
void BM_Clear(benchmark::State& state, D3DCOLOR a, D3DCOLOR b) {
  ClearDevice device(static_cast<int>(state.range(0)));
  device.Frame(a);
  bool odd = false;
  for (auto _ : state) {
    device.Frame(odd ? a : b);
    odd = !odd;
  }
  SetBytes(state);
}

BENCHMARK(BM_ClearFloor_Fill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearFloor_Memset)->Unit(benchmark::kMicrosecond);
// Any colour, and white (whose stored bytes repeat, so memset fills it), on one thread and on the
// default threads. The processor time is the whole process's, so work spread over threads is
// counted in full.
BENCHMARK_CAPTURE(BM_Clear, color, 0xFF102030u, 0xFF203040u)
    ->Arg(1)
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Clear, white, 0xFFFFFFFFu, 0xFFFFFFFFu)
    ->Arg(1)
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace bench
