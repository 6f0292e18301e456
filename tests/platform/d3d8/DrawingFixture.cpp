// The device fixture.
#include "tests/platform/d3d8/DrawingFixture.h"

#include <cstring>
#include "engine/screen/KelvoScreen.h"

namespace d3d8test {

namespace {
// Gives tests a Direct3D 8 device on a headless window, one vertex buffer shared by the draws, and
// pixel reads from the back buffer. SetUp makes only the Direct3D object, so a test has to create
// device_ and buffer_, usually through MakeDevice, before it draws or clears. Draw refills buffer_
// from its start on each call, while render states and textures stay on the device between draws.
constexpr UINT kBufferVertices = 4096;
}

std::vector<Vertex> Quad(float x0, float y0, float x1, float y1, uint32_t color, float u0, float v0,
                         float u1, float v1) {
  // The fan splits into triangles 0-1-2 and 0-2-3. kFvf marks positions as already in screen
  // space, so rhw is 1. Passing x0 greater than x1 reverses the winding.
  return {{x0, y0, 0, 1, color, u0, v0},
          {x1, y0, 0, 1, color, u1, v0},
          {x1, y1, 0, 1, color, u1, v1},
          {x0, y1, 0, 1, color, u0, v1}};
}

void DrawingFixture::SetUp() {
  win::UseHeadless();
  // Stops here if an earlier test left objects alive, so its leak is not counted against this one.
  ASSERT_EQ(D3DTestLiveObjects(), 0);
  d3d_.attach(Direct3DCreate8(D3D_SDK_VERSION));
  ASSERT_TRUE(d3d_);
}

void DrawingFixture::TearDown() {
  ReleaseDevice();
  d3d_.reset();
  if (window_) DestroyWindow(window_);
  // A derived SetUp may have changed these options; the defaults go back so the next test does not
  // inherit them.
  D3DSetDeviceOptions({});
  EXPECT_EQ(D3DTestLiveObjects(), 0);
}

D3DPRESENT_PARAMETERS DrawingFixture::WindowedParams(int width, int height, bool depth) const {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = static_cast<UINT>(width);
  p.BackBufferHeight = static_cast<UINT>(height);
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = window_;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = depth ? TRUE : FALSE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  return p;
}

void DrawingFixture::MakeDevice(int width, int height, bool depth) {
  // A window that already exists is kept, so on a later call the size affects only the back
  // buffer.
  if (!window_) {
    window_ = CreateTopLevelWindow("test", {100, 50, 100 + kFrameLeft + width + kFrameRight,
                                            50 + kFrameTop + height + kFrameBottom});
    ShowWindow(window_, true);
  }
  D3DPRESENT_PARAMETERS p = WindowedParams(width, height, depth);
  ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_),
            D3D_OK);
  ASSERT_EQ(device_->CreateVertexBuffer(kBufferVertices * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf,
                                        D3DPOOL_MANAGED, &buffer_),
            D3D_OK);
}

void DrawingFixture::ReleaseDevice() {
  buffer_.reset();
  device_.reset();
}

void DrawingFixture::UseSystemStates(DWORD srcBlend, DWORD destBlend) {
  // The states the screen component gives every device, then the blend pair under test.
  for (const TKelvoRenderState& s : kKelvoRenderStates) {
    // Stage picks the setter because texture stage states and render states are numbered
    // separately.
    if (s.Stage)
      device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(s.State), s.Value);
    else
      device_->SetRenderState(D3DRENDERSTATETYPE(s.State), s.Value);
  }
  device_->SetRenderState(D3DRS_SRCBLEND, srcBlend);
  device_->SetRenderState(D3DRS_DESTBLEND, destBlend);
}

void DrawingFixture::Clear(uint32_t color) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
}

HRESULT DrawingFixture::Draw(D3DPRIMITIVETYPE type, const std::vector<Vertex>& vertices,
                             UINT primitives) {
  BYTE* data = nullptr;
  const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
  if (HRESULT hr = buffer_->Lock(0, bytes, &data, D3DLOCK_DISCARD); FAILED(hr)) return hr;
  std::memcpy(data, vertices.data(), bytes);
  buffer_->Unlock();
  device_->SetVertexShader(kFvf);
  device_->SetStreamSource(0, buffer_.get(), sizeof(Vertex));
  device_->BeginScene();
  // The result is held so that EndScene still runs when the draw fails.
  const HRESULT hr = device_->DrawPrimitive(type, 0, primitives);
  device_->EndScene();
  return hr;
}

uint32_t DrawingFixture::Pixel(int x, int y) {
  return D3DTestBackBuffer(device_.get()).at(x, y);
}

TComRef<IDirect3DTexture8> DrawingFixture::MakeTexture(
    int width, int height, const std::function<uint32_t(int, int)>& texel, D3DFORMAT format) {
  TComRef<IDirect3DTexture8> texture;
  EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
  // EXPECT_EQ does not leave the function, so a failed creation returns the null reference here
  // before LockRect uses it.
  if (!texture) return texture;
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const bool wide = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by Pitch, which may be larger than the bytes of one row.
    auto* row = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch;
    for (int x = 0; x < width; ++x) {
      const uint32_t value = texel(x, y);
      // A 16-bit format takes the low two bytes of the value: 0xF81F is stored as 1F F8.
      std::memcpy(row + x * (wide ? 4 : 2), &value, wide ? 4 : 2);
    }
  }
  texture->UnlockRect(0);
  return texture;
}

}  // namespace d3d8test
