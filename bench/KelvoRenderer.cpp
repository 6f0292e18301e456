// The benchmark's renderer on our software device.
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bench/Renderers.h"
#include "engine/screen/KelvoScreen.h"
#include "platform/d3d8/d3d8.h"
#include "platform/win/Windows.h"
#include "platform/win/testing/WinTest.h"

namespace bench {

namespace {

// Draws a scene as textured quads through a Direct3D 8 device into a window, then reads the
// presented picture back. The constructor does the lasting work: it creates the device, uploads
// the pictures and works out four vertices per draw. Frame replays those vertices through one
// shared buffer, and Pixels presents the result and copies it out, so a Frame call has to come
// before each Pixels call.
struct Vertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
// The flags must match Vertex field by field: position with rhw, colour, then one texture
// coordinate pair, 28 bytes in all. XYZRHW marks positions as already in screen space, so no
// transform is applied.
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kBufferBytes = 917504;  // 32768 vertices, as the system makes it

// Doubles from 2, so 48 gives 64, 64 stays 64 and 1 gives 2. Upload and Quad must round alike or
// texture coordinates would miss the picture.
int NextPow2(int n) {
  int p = 2;
  while (p < n) p *= 2;
  return p;
}

void Check(HRESULT hr, const char* what) {
  if (FAILED(hr)) throw std::runtime_error(what);
}

class KelvoRenderer final : public Renderer {
 public:
  explicit KelvoRenderer(const Scene& scene) {
    win::UseHeadless();
    window_ = CreateTopLevelWindow("bench", {0, 0, kFrameWidth + kFrameLeft + kFrameRight,
                                             kFrameHeight + kFrameTop + kFrameBottom});
    d3d_.attach(Direct3DCreate8(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kFrameWidth;
    p.BackBufferHeight = kFrameHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window_;
    p.Windowed = TRUE;
    Check(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_),
          "CreateDevice");
    Check(device_->CreateVertexBuffer(kBufferBytes, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED,
                                      &buffer_),
          "CreateVertexBuffer");
    SetSystemStates();
    for (const Picture& picture : scene.pictures) textures_.push_back(Upload(picture));
    // Built in draw order, since Frame uses one index for both quads_ and draws_.
    for (const Draw& d : scene.draws) quads_.push_back(Quad(scene.pictures[size_t(d.picture)], d));
    draws_ = scene.draws;
  }

  // Resources go before the device, and the device before the window it presents to. Left to the
  // members' own destructors, they would be released only after DestroyWindow.
  ~KelvoRenderer() override {
    textures_.clear();
    buffer_.reset();
    device_.reset();
    d3d_.reset();
    DestroyWindow(window_);
  }

  void Frame() override {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device_->BeginScene();
    for (size_t k = 0; k < draws_.size(); ++k) {
      const Draw& d = draws_[k];
      SetBlend(d.blend);
      device_->SetTexture(0, textures_[size_t(d.picture)].get());
      BYTE* data = nullptr;
      // Each draw reuses the buffer's first 112 bytes, so it must be filled and drawn before the
      // next draw locks it.
      buffer_->Lock(0, sizeof(Vertex) * 4, &data, D3DLOCK_DISCARD);
      std::memcpy(data, quads_[k].data(), sizeof(Vertex) * 4);
      buffer_->Unlock();
      device_->SetVertexShader(kFvf);
      device_->SetStreamSource(0, buffer_.get(), sizeof(Vertex));
      // Two fan triangles share corner 0: 0-1-2 and 0-2-3, which relies on QuadFor giving the
      // corners in order round the quad.
      device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    }
    device_->EndScene();
  }

  std::vector<uint32_t> Pixels() override {
    // With the discard swap effect the back buffer's contents are undefined after this call, so
    // the next picture needs a new Frame.
    Check(device_->Present(nullptr, nullptr, nullptr, nullptr), "Present");
    int width = 0, height = 0;
    const uint32_t* shown = GetPresentedPixels(window_, &width, &height);
    if (!shown || width != kFrameWidth || height != kFrameHeight)
      throw std::runtime_error("no presented frame");
    std::vector<uint32_t> pixels(shown, shown + size_t(width) * height);
    // The top byte of an X8R8G8B8 pixel carries no meaning, so it is cleared to make frames
    // comparable.
    for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
    return pixels;
  }

 private:
  // The states the screen component gives every device.
  void SetSystemStates() {
    for (const TKelvoRenderState& s : kKelvoRenderStates) {
      // Stage only selects which call is made; texture states go to stage 0 whatever its value.
      if (s.Stage)
        device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(s.State), s.Value);
      else
        device_->SetRenderState(D3DRENDERSTATETYPE(s.State), s.Value);
    }
    // SetBlend skips its calls when the mode matches, so this relies on the table above leaving
    // the alpha factors set.
    current_ = Blend::kAlpha;
  }

  // Like the system's blend-mode switch: two state calls only when the mode changes.
  void SetBlend(Blend blend) {
    if (blend == current_) return;
    current_ = blend;
    constexpr int kModes[] = {bmAlpha, bmAddAlpha, bmMultiply};  // by Blend
    const TBlendFactors& f = kKelvoBlendFactors[size_t(kModes[int(blend)])];
    device_->SetRenderState(D3DRS_SRCBLEND, f.Source);
    device_->SetRenderState(D3DRS_DESTBLEND, f.Dest);
  }

  // A texture rounded up to powers of two with the picture at its top left, X8R8G8B8 when
  // the picture is opaque (as the texture loader chooses).
  TComRef<IDirect3DTexture8> Upload(const Picture& picture) {
    bool opaque = true;
    // A single texel with alpha below 0xFF selects the format with alpha.
    for (uint32_t t : picture.argb) opaque = opaque && (t >> 24) == 0xFF;
    TComRef<IDirect3DTexture8> texture;
    Check(device_->CreateTexture(NextPow2(picture.width), NextPow2(picture.height), 1, 0,
                                 opaque ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                 &texture),
          "CreateTexture");
    D3DLOCKED_RECT locked;
    Check(texture->LockRect(0, &locked, nullptr, 0), "LockRect");
    for (int y = 0; y < picture.height; ++y) {
      // Copied row by row because Pitch follows the texture's width: a 629-texel row is 2516
      // bytes, but its 1024-texel texture needs at least 4096.
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                  &picture.argb[size_t(y) * picture.width], size_t(picture.width) * 4);
    }
    texture->UnlockRect(0);
    return texture;
  }

  // The system's vertices for a draw; u and v in the texture's 0..1 range.
  static std::vector<Vertex> Quad(const Picture& picture, const Draw& d) {
    const float texWidth = float(NextPow2(picture.width));
    const float texHeight = float(NextPow2(picture.height));
    std::vector<Vertex> q;
    // Dividing by the rounded size keeps sampling on the picture: at 32x48 the bottom edge gets v
    // = 48 / 64 = 0.75.
    for (const Corner& c : QuadFor(picture, d))
      q.push_back({c.x, c.y, 0, 1, d.color, c.u / texWidth, c.v / texHeight});
    return q;
  }

  HWND window_ = nullptr;
  TComRef<IDirect3D8> d3d_;
  TComRef<IDirect3DDevice8> device_;
  TComRef<IDirect3DVertexBuffer8> buffer_;
  std::vector<TComRef<IDirect3DTexture8>> textures_;
  std::vector<std::vector<Vertex>> quads_;
  std::vector<Draw> draws_;
  Blend current_ = Blend::kAddAlpha;
};

}  // namespace

std::unique_ptr<Renderer> MakeKelvoRenderer(const Scene& scene) {
  return std::make_unique<KelvoRenderer>(scene);
}

}  // namespace bench
