// The fast drawing routines, and drawing in bands on several threads, must give exactly the
// general routine's pixels drawn call by call. Two devices, one with the fast routines on the
// threads under test and one with the general routine on one thread, draw the same seeded
// random scenes: quads of every shape the system makes (axis-aligned, rotated, mirrored, at
// sub-pixel positions), colours, blend pairs, textures and stage set-ups, with textures changed
// between draws and a device lost in the middle of a scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "tests/platform/d3d8/DrawingFixture.h"

namespace d3d8test {
namespace {

constexpr int kWidth = 96, kHeight = 72;
constexpr int kScenes = 3000;
constexpr int kQuadsPerScene = 12;
constexpr int kQuadsPerLongScene = 240;

struct Side {
  HWND window = nullptr;
  TComRef<IDirect3DDevice8> device;
  TComRef<IDirect3DVertexBuffer8> buffer;
  std::vector<TComRef<IDirect3DTexture8>> textures;
};

struct TextureSpec {
  int width, height;
  D3DFORMAT format;
  int alphaKind;  // 0 opaque, 1 keyed (0 or 255), 2 any alpha
};

D3DPRESENT_PARAMETERS Params() {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = kWidth;
  p.BackBufferHeight = kHeight;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  return p;
}

// How the fast side draws: with how many threads, and whether with the loops that take sixteen
// pixels at a time (where the processor has them) or eight.
struct FastSide {
  int threads;
  bool wideLoops;
};
std::string NameOf(const FastSide& s) {
  return std::to_string(s.threads) + "Threads" + (s.wideLoops ? "" : "_EightAtATime");
}
void PrintTo(const FastSide& s, std::ostream* out) {
  *out << NameOf(s);
}

class FastPathEquivalence : public ::testing::TestWithParam<FastSide> {
 protected:
  void SetUp() override {
    win::UseHeadless();
    d3d_.attach(Direct3DCreate8(D3D_SDK_VERSION));
    for (int k = 0; k < 2; ++k) {
      D3DSetDeviceOptions({.fastPaths = k == 0,
                           .wideLoops = GetParam().wideLoops,
                           .pow2Textures = true,
                           .threads = k == 0 ? GetParam().threads : 1});
      sides_[k].window = CreateTopLevelWindow(
          "eq", {0, 0, kWidth + kFrameLeft + kFrameRight, kHeight + kFrameTop + kFrameBottom});
      D3DPRESENT_PARAMETERS p = Params();
      ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, sides_[k].window,
                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &sides_[k].device),
                D3D_OK);
      ASSERT_EQ(sides_[k].device->CreateVertexBuffer(64 * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf,
                                                     D3DPOOL_MANAGED, &sides_[k].buffer),
                D3D_OK);
    }
    D3DSetDeviceOptions({});
    MakeTextures();
  }

  void TearDown() override {
    for (Side& s : sides_) {
      s.textures.clear();
      s.buffer.reset();
      s.device.reset();
      DestroyWindow(s.window);
    }
    d3d_.reset();
    EXPECT_EQ(D3DTestLiveObjects(), 0);
  }

  // The same random textures on both devices.
  void MakeTextures() {
    for (const TextureSpec& spec : kSpecs) {
      for (Side& s : sides_) {
        TComRef<IDirect3DTexture8> texture;
        ASSERT_EQ(s.device->CreateTexture(spec.width, spec.height, 1, 0, spec.format,
                                          D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        s.textures.push_back(texture);
      }
    }
    std::mt19937 random(7);
    for (size_t k = 0; k < std::size(kSpecs); ++k) Refill(k, random);
  }

  // New random texels for texture k, on both devices.
  void Refill(size_t k, std::mt19937& random) {
    const TextureSpec& spec = kSpecs[k];
    const bool wide = spec.format == D3DFMT_A8R8G8B8 || spec.format == D3DFMT_X8R8G8B8;
    std::vector<uint32_t> texels(size_t(spec.width) * spec.height);
    for (uint32_t& t : texels) {
      t = random();
      if (spec.format == D3DFMT_A8R8G8B8 && spec.alphaKind == 0) t |= 0xFF000000u;
      if (spec.format == D3DFMT_A8R8G8B8 && spec.alphaKind == 1) {
        t = (random() % 4 == 0) ? 0u : (t | 0xFF000000u);
      }
      if (!wide) t &= 0xFFFF;
    }
    for (Side& s : sides_) {
      D3DLOCKED_RECT locked;
      ASSERT_EQ(s.textures[k]->LockRect(0, &locked, nullptr, 0), D3D_OK);
      for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
          std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * (wide ? 4 : 2),
                      &texels[size_t(y) * spec.width + x], wide ? 4 : 2);
        }
      }
      s.textures[k]->UnlockRect(0);
    }
  }

  static constexpr TextureSpec kSpecs[] = {
      {32, 64, D3DFMT_A8R8G8B8, 1}, {64, 16, D3DFMT_X8R8G8B8, 0}, {16, 16, D3DFMT_A8R8G8B8, 2},
      {8, 32, D3DFMT_R5G6B5, 0},    {32, 8, D3DFMT_A4R4G4B4, 2},  {4, 4, D3DFMT_A1R5G5B5, 1},
      {16, 8, D3DFMT_A8R8G8B8, 0},
  };

  void ForBoth(const std::function<void(IDirect3DDevice8*, Side&)>& f) {
    for (Side& s : sides_) f(s.device.get(), s);
  }

  // One random quad (or pair of triangles) with random states, on both devices.
  void DrawRandomQuad(std::mt19937& r) {
    auto uniform = [&](float lo, float hi) {
      return std::uniform_real_distribution<float>(lo, hi)(r);
    };
    auto pick = [&](int n) { return int(r() % unsigned(n)); };

    // Position on a 1/8 grid or anywhere; the system adds 0.5 to the right and bottom edges.
    const bool grid = pick(2) == 0;
    auto coordinate = [&](float lo, float hi) {
      const float v = uniform(lo, hi);
      return grid ? std::round(v * 8) / 8 : v;
    };
    const float x = coordinate(-20, kWidth), y = coordinate(-20, kHeight);
    const float w = coordinate(1, 60), h = coordinate(1, 60);
    float corners[4][2] = {
        {x, y}, {x + w + 0.5f, y}, {x + w + 0.5f, y + h + 0.5f}, {x, y + h + 0.5f}};
    const int rotation = pick(4);
    if (rotation > 0) {
      const float angle = rotation == 1 ? uniform(-180, 180) : 90.0f * float(rotation);
      const float rad = angle * 0.017453292519943295f;
      const float c = std::cos(rad), s = std::sin(rad);
      const float cx = x + w / 2, cy = y + h / 2;
      for (auto& p : corners) {
        const float dx = p[0] - cx, dy = p[1] - cy;
        p[0] = cx + c * dx - s * dy;
        p[1] = cy + s * dx + c * dy;
      }
    }
    if (pick(4) == 0) {  // mirrored by a negative scale: the quad winds the other way
      std::swap(corners[0], corners[1]);
      std::swap(corners[2], corners[3]);
    }

    const int texture = pick(9) - 2;  // below 0: no texture
    float u0 = uniform(-0.5f, 1.0f), v0 = uniform(-0.5f, 1.0f);
    float u1 = u0 + uniform(-1.0f, 1.5f), v1 = v0 + uniform(-1.0f, 1.5f);
    if (pick(3) == 0) {  // a tile on texel boundaries, as the system maps them
      u0 = float(pick(8)) / 8;
      v0 = float(pick(8)) / 8;
      u1 = u0 + float(1 + pick(8)) / 8;
      v1 = v0 + float(1 + pick(8)) / 8;
    }
    const uint32_t colorChoices[] = {0xFFFFFFFFu, 0xFF324B46u, 0x80FFFFFFu,
                                     0xC8C86400u, 0x00000000u, uint32_t(r())};
    uint32_t colors[4];
    colors[0] = colorChoices[pick(6)];
    const bool oneColor = pick(3) != 0;
    for (int k = 1; k < 4; ++k) colors[k] = oneColor ? colors[0] : uint32_t(r());

    std::vector<Vertex> quad(4);
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int k = 0; k < 4; ++k) {
      quad[size_t(k)] = {corners[k][0], corners[k][1], 0, 1, colors[k], uv[k][0], uv[k][1]};
    }
    const int primitive = pick(4);
    std::vector<Vertex> vertices = quad;
    if (primitive == 1) vertices = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
    if (primitive == 2) vertices = {quad[0], quad[1], quad[3], quad[2]};

    // Blend pairs: mostly the system's table, sometimes any factor pair.
    const DWORD pairs[][2] = {{5, 6}, {2, 2},  {5, 2}, {3, 4}, {3, 2}, {1, 3},   {1, 5}, {1, 4},
                              {1, 6}, {10, 1}, {3, 3}, {9, 9}, {4, 4}, {10, 10}, {2, 1}};
    DWORD src = pairs[pick(15)][0], dest = pairs[pick(15)][1];
    if (pick(5) == 0) {
      src = DWORD(1 + pick(13));
      dest = DWORD(1 + pick(11));
    }
    const DWORD blendOn = pick(8) != 0;
    const DWORD cull = DWORD(1 + pick(3));
    const DWORD shade = pick(6) == 0 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD;
    const DWORD address = pick(5) == 0 ? DWORD(2 + pick(3)) : D3DTADDRESS_WRAP;
    const DWORD colorOps[] = {D3DTOP_MODULATE,   D3DTOP_MODULATE,   D3DTOP_MODULATE,
                              D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, D3DTOP_DISABLE,
                              D3DTOP_ADD};
    const DWORD colorOp = colorOps[pick(7)];
    const DWORD alphaOp = colorOps[pick(6)];
    const DWORD arg1 = pick(5) == 0 ? D3DTA_DIFFUSE : D3DTA_TEXTURE;
    const DWORD arg2 = pick(5) == 0 ? D3DTA_TEXTURE : D3DTA_DIFFUSE;
    const DWORD alphaTest = pick(10) == 0;

    ForBoth([&](IDirect3DDevice8* d, Side& s) {
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, blendOn);
      d->SetRenderState(D3DRS_SRCBLEND, src);
      d->SetRenderState(D3DRS_DESTBLEND, dest);
      d->SetRenderState(D3DRS_CULLMODE, cull);
      d->SetRenderState(D3DRS_SHADEMODE, shade);
      d->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
      d->SetRenderState(D3DRS_ALPHAREF, 0x80);
      d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
      d->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
      d->SetTextureStageState(0, D3DTSS_COLORARG1, arg1);
      d->SetTextureStageState(0, D3DTSS_COLORARG2, arg2);
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG1, arg1);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG2, arg2);
      d->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
      d->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
      d->SetTexture(0, texture >= 0 ? s.textures[size_t(texture)].get() : nullptr);
      BYTE* data = nullptr;
      ASSERT_EQ(s.buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
      std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
      s.buffer->Unlock();
      d->SetVertexShader(kFvf);
      d->SetStreamSource(0, s.buffer.get(), sizeof(Vertex));
      const D3DPRIMITIVETYPE types[] = {D3DPT_TRIANGLEFAN, D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP,
                                        D3DPT_TRIANGLEFAN};
      ASSERT_EQ(d->DrawPrimitive(types[primitive], 0, 2), D3D_OK);
    });
  }

  TComRef<IDirect3D8> d3d_;
  Side sides_[2];
};

INSTANTIATE_TEST_SUITE_P(Threads, FastPathEquivalence,
                         ::testing::Values(FastSide{1, true}, FastSide{4, true},
                                           FastSide{1, false}),
                         [](const auto& param) { return NameOf(param.param); });

TEST_P(FastPathEquivalence, RandomScenesGiveIdenticalPixels) {
  std::mt19937 random(20240611);
  int differing = 0;
  for (int scene = 0; scene < kScenes && differing == 0; ++scene) {
    // Now and then a texture changes, as a texture loader or a font would change it.
    if (scene % 40 == 39) Refill(random() % std::size(kSpecs), random);
    const uint32_t background = random();
    ForBoth([&](IDirect3DDevice8* d, Side&) {
      d->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
      d->BeginScene();
    });
    const bool loseDevice = scene == kScenes / 2;
    // Every tenth scene is long, with fewer texture changes: threads start drawing while the
    // scene is still being recorded.
    const bool longScene = scene % 10 == 0;
    const int quads = longScene ? kQuadsPerLongScene : kQuadsPerScene;
    for (int q = 0; q < quads; ++q) {
      // Textures also change between the draws of a scene: draws already made keep the texels
      // they were made with.
      if (random() % (longScene ? 128 : 16) == 0) Refill(random() % std::size(kSpecs), random);
      // Lost half-way: what was drawn stays, what follows draws nothing.
      if (loseDevice && q == quads / 2) {
        ForBoth([](IDirect3DDevice8* d, Side&) { D3DTestLoseDevice(d); });
      }
      DrawRandomQuad(random);
    }
    ForBoth([](IDirect3DDevice8* d, Side&) { d->EndScene(); });

    const D3DTestPixels fast = D3DTestBackBuffer(sides_[0].device.get());
    const D3DTestPixels general = D3DTestBackBuffer(sides_[1].device.get());
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (fast.at(x, y) != general.at(x, y) && differing++ < 5) {
          ADD_FAILURE() << "scene " << scene << " pixel " << x << "," << y << std::hex << ": fast "
                        << fast.at(x, y) << " general " << general.at(x, y);
        }
      }
    }
    if (loseDevice) {
      ForBoth([](IDirect3DDevice8* d, Side&) {
        D3DPRESENT_PARAMETERS p = Params();
        ASSERT_EQ(d->Reset(&p), D3D_OK);
      });
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace d3d8test
