// Fuzz target: the texture loader on PNG and BMP bytes, on a headless software device. Each
// input is loaded twice: as the image list loads its pictures (the picture's own size, no
// filter, a colour key, the full chain of levels) and stretched to a set size in a 16-bit
// format, so the stretching and packing paths see the same bytes. A PNG file is loaded again
// with its checksums made right. Every texture made must be released with nothing left alive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/win/Windows.h"
#include "platform/win/testing/WinTest.h"
#include "tests/fuzz/PngCrcs.h"

namespace {

// A 64 x 32 device on a headless window, for the whole run; given back at exit.
class TDeviceBed {
 public:
  TDeviceBed() {
    win::UseHeadless();
    FWindow = CreateTopLevelWindow("fuzz", RECT{0, 0, 72, 59});
    FDirect3D.attach(Direct3DCreate8(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 32;
    params.BackBufferFormat = D3DFMT_UNKNOWN;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = FWindow;
    params.Windowed = TRUE;
    if (!FDirect3D ||
        FDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, FWindow,
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &FDevice) != D3D_OK)
      std::abort();
  }
  ~TDeviceBed() {
    FDevice.reset();
    FDirect3D.reset();
    DestroyWindow(FWindow);
  }
  IDirect3DDevice8* Device() const { return FDevice.get(); }

 private:
  HWND FWindow = nullptr;
  TComRef<IDirect3D8> FDirect3D;
  TComRef<IDirect3DDevice8> FDevice;
};

IDirect3DDevice8* device = nullptr;

// Loads the bytes once; a texture made must describe the file it came from.
void Load(const uint8_t* Data, size_t Size, UINT Width, UINT Height, D3DFORMAT Format, DWORD Filter,
          D3DCOLOR Key) {
  TComRef<IDirect3DTexture8> texture;
  D3DXIMAGE_INFO info{};
  const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
      device, Data, UINT(Size), Width, Height, 0, 0, Format, D3DPOOL_MANAGED, Filter,
      D3DX_FILTER_NONE, Key, &info, nullptr, &texture);
  if (FAILED(result)) {
    if (texture) std::abort();
    return;
  }
  if (!texture || info.Width == 0 || info.Height == 0) std::abort();
}

void LoadBothWays(const uint8_t* Data, size_t Size) {
  Load(Data, Size, 0, 0, D3DFMT_UNKNOWN, D3DX_FILTER_NONE, 0xFFFF00FF);
  Load(Data, Size, 24, 10, D3DFMT_R5G6B5, D3DX_DEFAULT, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static TDeviceBed bed;
  device = bed.Device();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const int liveBefore = D3DTestLiveObjects();
  LoadBothWays(Data, Size);
  std::vector<uint8_t> repaired(Data, Data + Size);
  if (Size > 0 && Data[0] == 0x89 && RepairPngCrcs(repaired, 0))
    LoadBothWays(repaired.data(), repaired.size());
  if (D3DTestLiveObjects() != liveBefore) std::abort();
  return 0;
}
