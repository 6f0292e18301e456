// The device as an object: creation, losing and resetting, resources and their pools,
// references, presenting and the front buffer, and the test seams.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/d3d8/DrawingFixture.h"

namespace d3d8test {
namespace {

using DeviceTest = DrawingFixture;

// The value starts as a recognisable filler, so a getter that reports success without writing
// cannot pass for a zero or a default. The check is EXPECT because ASSERT needs a function
// returning void.
DWORD RenderState(IDirect3DDevice8* device, D3DRENDERSTATETYPE state) {
  DWORD value = 0xDEADBEEF;
  EXPECT_EQ(device->GetRenderState(state, &value), D3D_OK);
  return value;
}

// Reads texture stage 0 only, with the same filler as RenderState.
DWORD StageState(IDirect3DDevice8* device, D3DTEXTURESTAGESTATETYPE state) {
  DWORD value = 0xDEADBEEF;
  EXPECT_EQ(device->GetTextureStageState(0, state, &value), D3D_OK);
  return value;
}

TEST_F(DeviceTest, CreationChecksTypeProcessingAndParameters) {
  // The rectangle is the outer window. The frame takes 8 of the width and 27 of the height, which
  // leaves the 200 by 100 client area expected below.
  window_ = CreateTopLevelWindow("w", {0, 0, 208, 127});
  D3DPRESENT_PARAMETERS p = WindowedParams(0, 0, false);
  p.BackBufferFormat = D3DFMT_UNKNOWN;
  TComRef<IDirect3DDevice8> device;
  struct Case {
    D3DDEVTYPE type;
    DWORD flags;
    HRESULT expected;
  };
  // Each row is one call to CreateDevice. The refused rows come first, while the device pointer is
  // still empty, so they show that a failed call leaves it empty. A HAL device with no vertex
  // processing flag is an invalid call, whereas hardware processing is merely not available.
  const Case cases[] = {
      {D3DDEVTYPE_SW, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_NOTAVAILABLE},
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DERR_NOTAVAILABLE},
      {D3DDEVTYPE_HAL, 0, D3DERR_INVALIDCALL},
      {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3D_OK},
      {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3D_OK},
  };
  // The same parameter block goes into each call by address, so sizes and format filled in by one
  // call are what the next one sees.
  for (const Case& c : cases) {
    EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, c.type, window_, c.flags, &p, &device),
              c.expected);
    EXPECT_EQ(bool(device), c.expected == D3D_OK);
  }
  // A windowed back buffer of size 0 takes the client area, UNKNOWN the desktop format.
  EXPECT_EQ(p.BackBufferWidth, 200u);
  EXPECT_EQ(p.BackBufferHeight, 100u);
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(p.BackBufferCount, 1u);

  // Full screen follows other rules than a window: the size must be a display mode, so 700 by 500
  // is refused and 800 by 600 accepted, but a 16-bit format may differ from the desktop's.
  D3DPRESENT_PARAMETERS full = WindowedParams(700, 500, false);
  full.Windowed = FALSE;
  full.BackBufferFormat = D3DFMT_R5G6B5;
  EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &full, &device),
            D3DERR_INVALIDCALL);
  full.BackBufferWidth = 800;
  full.BackBufferHeight = 600;
  EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &full, &device),
            D3D_OK);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(device->GetDisplayMode(&mode), D3D_OK);
  // The mode now follows the full-screen back buffer and no longer the desktop.
  EXPECT_EQ(mode.Width, 800u);
  EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
}

TEST_F(DeviceTest, AdapterModeIsTheDesktop) {
  D3DDISPLAYMODE mode;
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
  int width = 0, height = 0;
  GetDesktopSize(&width, &height);
  EXPECT_EQ(mode.Width, UINT(width));
  EXPECT_EQ(mode.Height, UINT(height));
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  // A version number the library does not accept gives null instead of an object.
  EXPECT_EQ(Direct3DCreate8(120), nullptr);
}

TEST_F(DeviceTest, SeamsFailCreationAndCaps) {
  MakeDevice(8, 8);
  // Armed only after MakeDevice, so that the single failure is left for the call below. The
  // argument is a count: the first call fails, and the second, with the same arguments, succeeds.
  D3DTestFailCreateDevice(1);
  D3DPRESENT_PARAMETERS p = WindowedParams(8, 8, false);
  TComRef<IDirect3DDevice8> other;
  EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &other),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &other),
            D3D_OK);
  D3DCAPS8 caps;
  // This count works in the same way: one refusal, after which the real capabilities come through.
  D3DTestFailGetDeviceCaps(1);
  EXPECT_EQ(device_->GetDeviceCaps(&caps), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_POW2);
  EXPECT_GE(caps.MaxTextureWidth, 1024u);
}

TEST_F(DeviceTest, Pow2CapDecidesTextureSizes) {
  MakeDevice(8, 8);
  TComRef<IDirect3DTexture8> texture;
  // 64 is a power of two but 100 is not, and one bad side is enough for a refusal.
  EXPECT_EQ(device_->CreateTexture(100, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3DERR_INVALIDCALL);
  // The first device is released before the options change, so that the second is created under
  // the new ones. The capability bit and the behaviour of CreateTexture must change together,
  // since callers round their sizes by that bit.
  ReleaseDevice();
  D3DSetDeviceOptions({.fastPaths = true, .pow2Textures = false});
  MakeDevice(8, 8);
  D3DCAPS8 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_POW2);
  EXPECT_EQ(device_->CreateTexture(100, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3D_OK);
}

TEST_F(DeviceTest, TextureLevelsFormatsAndLocks) {
  MakeDevice(8, 8);
  TComRef<IDirect3DTexture8> texture;
  // A level count of 0 asks for the full chain: 64x16, 32x8, 16x4, 8x2, 4x1, 2x1 and 1x1. The
  // shorter side stays at 1 once it gets there. Level 2 is therefore 16x4, and index 7 is one past
  // the end.
  ASSERT_EQ(device_->CreateTexture(64, 16, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 7u);  // 64x16 down to 1x1
  D3DSURFACE_DESC desc;
  ASSERT_EQ(texture->GetLevelDesc(2, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 16u);
  EXPECT_EQ(desc.Height, 4u);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(texture->GetLevelDesc(7, &desc), D3DERR_INVALIDCALL);

  D3DLOCKED_RECT locked;
  // Right and bottom are exclusive, so this locks 4 by 2 texels.
  const RECT part{4, 2, 8, 4};
  ASSERT_EQ(texture->LockRect(0, &locked, &part, D3DLOCK_READONLY), D3D_OK);
  // The pitch belongs to the whole level even when a part is locked: 64 texels of 2 bytes make at
  // least 128, and padding is allowed.
  EXPECT_GE(locked.Pitch, 128);
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
  // Locks and unlocks must pair up; a second unlock finds nothing locked.
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
  // The right edge, 65, is one past the width of 64. The rectangle is refused and not clipped.
  const RECT outside{60, 0, 65, 1};
  EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);

  for (D3DFORMAT refused : {D3DFMT_R8G8B8, D3DFMT_D16, D3DFMT_UNKNOWN}) {
    EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, refused, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
  }
  // The chain of an 8x8 texture has four levels: 8, 4, 2 and 1.
  EXPECT_EQ(device_->CreateTexture(8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3DERR_INVALIDCALL);  // more levels than the chain has
}

// Minimised -> lost; restored -> not reset; Reset refused while a default-pool buffer lives
// (and the device stays not reset); then Reset brings defaults back and keeps managed textures.
TEST_F(DeviceTest, LostNotResetResetCycle) {
  MakeDevice(8, 8);
  // Each texel carries its column in the low byte, so the texel at x = 1 can be recognised after
  // the reset as 0xFF000001.
  auto texture = MakeTexture(2, 2, [](int x, int) { return 0xFF000000u | uint32_t(x); });
  // This default-pool buffer exists to stand in the way of Reset. The fixture's own buffer_ does
  // not: the later Reset succeeds while it is still alive.
  TComRef<IDirect3DVertexBuffer8> dynamic;
  ASSERT_EQ(device_->CreateVertexBuffer(280, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFvf,
                                        D3DPOOL_DEFAULT, &dynamic),
            D3D_OK);
  UseSystemStates();
  // The texture, vertex format and stream are bound here so that finding them empty after Reset
  // proves it cleared them.
  device_->SetTexture(0, texture.get());
  device_->SetVertexShader(kFvf);
  device_->SetStreamSource(0, buffer_.get(), sizeof(Vertex));
  ASSERT_EQ(device_->TestCooperativeLevel(), D3D_OK);

  SetMinimized(window_, true);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS p = WindowedParams(8, 8, false);
  // A device that is still lost cannot be reset at all; the answer is the loss itself, not a
  // complaint about the parameters or the live buffer.
  EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST);
  SetMinimized(window_, false);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Present keeps reporting the loss after the window is back. Only TestCooperativeLevel tells a
  // device that can be reset from one that cannot.
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

  // The parameters are good, as the same block succeeds below; the live default-pool buffer alone
  // causes the refusal.
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  dynamic.reset();
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

  EXPECT_EQ(RenderState(device_.get(), D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
  EXPECT_EQ(RenderState(device_.get(), D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
  EXPECT_EQ(RenderState(device_.get(), D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
  EXPECT_EQ(RenderState(device_.get(), D3DRS_DESTBLEND), DWORD(D3DBLEND_ZERO));
  EXPECT_EQ(RenderState(device_.get(), D3DRS_LIGHTING), DWORD(TRUE));
  EXPECT_EQ(StageState(device_.get(), D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG1));
  EXPECT_EQ(StageState(device_.get(), D3DTSS_MINFILTER), DWORD(D3DTEXF_POINT));
  // An unbound stage is not an error: the getter succeeds and hands back null.
  TComRef<IDirect3DBaseTexture8> bound;
  ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
  EXPECT_FALSE(bound);
  TComRef<IDirect3DVertexBuffer8> stream;
  UINT stride = 1;
  ASSERT_EQ(device_->GetStreamSource(0, &stream, &stride), D3D_OK);
  EXPECT_FALSE(stream);
  // Starts at a value other than 0, so the 0 expected below must have been written by the call.
  DWORD fvf = 1;
  device_->GetVertexShader(&fvf);
  EXPECT_EQ(fvf, 0u);

  // The managed texture survived with its texels.
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[1], 0xFF000001u);
  texture->UnlockRect(0);
}

// A window that has never been shown does not count as hidden, so a device can be made and used
// before its window first appears. Once it has been shown, hiding it loses the device, and showing
// it again is not enough: the device then waits for a Reset.
TEST_F(DeviceTest, HiddenWindowLosesDeviceOnlyAfterBeingShown) {
  window_ = CreateTopLevelWindow("w", {0, 0, 40, 40});  // not shown yet
  D3DPRESENT_PARAMETERS p = WindowedParams(8, 8, false);
  ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_),
            D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  ShowWindow(window_, true);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  ShowWindow(window_, false);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  ShowWindow(window_, true);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
}

TEST_F(DeviceTest, TestLossHoldsUntilResettable) {
  MakeDevice(8, 8);
  D3DTestLoseDevice(device_.get(), /*resettable=*/false);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  // Asked twice on purpose: asking must not move the device on to the state in which it can be
  // reset.
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  // Without the second argument the loss is one that can be reset, which replaces the held loss
  // above.
  D3DTestLoseDevice(device_.get());
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS p = WindowedParams(8, 8, false);
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

// While lost, drawing, clearing, locking and creating succeed without touching the picture.
TEST_F(DeviceTest, LostDeviceDrawsNothing) {
  MakeDevice(8, 8);
  // Black is drawn before the loss. The white fan and the white clear that follow both cover the
  // pixel read at the end, so either one getting through would show.
  Clear(0xFF000000u);
  D3DTestLoseDevice(device_.get());
  EXPECT_EQ(DrawFan(Quad(0, 0, 8, 8, 0xFFFFFFFFu)), D3D_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1, 0), D3D_OK);
  TComRef<IDirect3DTexture8> texture;
  EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  texture->UnlockRect(0);
  EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
}

// Every reference reaches zero whatever the order of release, bound objects included.
TEST_F(DeviceTest, ReferencesReachZeroInAnyOrder) {
  MakeDevice(8, 8);
  auto texture = MakeTexture(2, 2, [](int, int) { return 0u; });
  device_->SetTexture(0, texture.get());
  device_->SetStreamSource(0, buffer_.get(), sizeof(Vertex));
  EXPECT_EQ(texture->AddRef(), 3u);  // ours, the device's binding, this one
  EXPECT_EQ(texture->Release(), 2u);
  TComRef<IDirect3DSurface8> surface;
  ASSERT_EQ(device_->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &surface), D3D_OK);
  // The count takes no device, so objects left alive by earlier work would show here too.
  const int live = D3DTestLiveObjects();
  EXPECT_EQ(live, 5);  // Direct3D, device, buffer, texture, surface
  // The device goes first; its resources keep working and are released afterwards.
  device_.reset();
  D3DSURFACE_DESC desc;
  EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
  texture.reset();
  surface.reset();
  buffer_.reset();
  d3d_.reset();
  EXPECT_EQ(D3DTestLiveObjects(), 0);
}

TEST_F(DeviceTest, CallCountsRecordDeviceCalls) {
  MakeDevice(8, 8);
  // Clears whatever calls were counted while the device was being set up.
  D3DTestClearCallCounts(device_.get());
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  DrawFan(Quad(0, 0, 2, 2, 0xFFFFFFFFu));
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  const D3DDeviceCallCounts counts = D3DTestCallCounts(device_.get());
  EXPECT_EQ(counts.SetRenderState, 2);
  EXPECT_EQ(counts.SetTextureStageState, 1);
  EXPECT_EQ(counts.DrawPrimitive, 1);
  EXPECT_EQ(counts.BeginScene, 1);
  EXPECT_EQ(counts.EndScene, 1);
  EXPECT_EQ(counts.Present, 1);
  EXPECT_EQ(counts.SetTexture, 0);
  // The sum is 9. The scene, shader and stream calls come from DrawFan, and an exact total leaves
  // no room for any other counted call.
  EXPECT_EQ(counts.total, 2 + 1 + 1 + 1 + 1 + 1 + 2);  // and SetVertexShader, SetStreamSource
}

TEST_F(DeviceTest, DrawingNeedsSceneStreamAndPretransformedFormat) {
  MakeDevice(8, 8);
  device_->SetStreamSource(0, buffer_.get(), sizeof(Vertex));
  device_->SetVertexShader(kFvf);
  // Stream and vertex format are already set, so the scene is the one thing missing here.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3DERR_INVALIDCALL);  // no scene
  device_->BeginScene();
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  // A list of one triangle from 4095 needs vertices 4095 to 4097. The fan of two triangles above
  // needs only 0 to 3.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 4095, 1), D3DERR_INVALIDCALL);  // past end
  // Plain XYZ positions would still have to be transformed, and this device draws only vertices
  // that already are.
  device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3DERR_INVALIDCALL);
  // Scenes do not nest, and the refused call leaves the open one as it was, so the first EndScene
  // below still closes it.
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  device_->EndScene();
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
}

// Present stretches the back buffer over the client area (nearest neighbour); the front
// buffer is the desktop, black, with the client area where the window puts it.
TEST_F(DeviceTest, PresentAndFrontBuffer) {
  // The frame sizes are added around an 8 by 4 client area. With a 4 by 2 back buffer, each of its
  // pixels then covers 2 by 2 on screen.
  window_ = CreateTopLevelWindow(
      "w", {100, 50, 100 + kFrameLeft + 8 + kFrameRight, 50 + kFrameTop + 4 + kFrameBottom});
  ShowWindow(window_, true);
  D3DPRESENT_PARAMETERS p = WindowedParams(4, 2, false);
  ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_),
            D3D_OK);
  Clear(0xFF0000FFu);
  // Covers only the first column of the back buffer. Its colour is given with alpha 0, so that the
  // front buffer check below can show alpha being forced on.
  const D3DRECT left{0, 0, 1, 2};
  device_->Clear(1, &left, D3DCLEAR_TARGET, 0x00FF0000u, 1, 0);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  int width = 0, height = 0;
  const uint32_t* shown = GetPresentedPixels(window_, &width, &height);
  ASSERT_TRUE(shown);
  ASSERT_EQ(width, 8);
  ASSERT_EQ(height, 4);
  // Client columns 0 and 1 come from back buffer column 0, which is red; column 2 is the first to
  // come from column 1, which is blue. The top byte is masked off as it carries no colour.
  EXPECT_EQ(shown[1] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown[2] & 0xFFFFFF, 0x0000FFu);

  D3DDISPLAYMODE mode;
  ASSERT_EQ(device_->GetDisplayMode(&mode), D3D_OK);
  TComRef<IDirect3DSurface8> surface;
  // GetFrontBuffer wants a surface the size of the whole display mode, not of the window; the 8 by
  // 4 surface at the end is refused for that reason.
  ASSERT_EQ(device_->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface),
            D3D_OK);
  ASSERT_EQ(device_->GetFrontBuffer(surface.get()), D3D_OK);
  // The client origin in screen coordinates, which is where the window's picture starts in the
  // desktop-sized surface.
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto at = [&](int x, int y) {
    // The pitch is in bytes and a texel has 4, hence the division.
    return static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x];
  };
  EXPECT_EQ(at(origin.x + 1, origin.y + 3), 0xFFFF0000u);  // alpha forced on
  EXPECT_EQ(at(origin.x + 7, origin.y), 0xFF0000FFu);
  // One pixel left of the client area, and below it one past the bottom right corner: the window's
  // frame does not appear in the front buffer.
  EXPECT_EQ(at(origin.x - 1, origin.y), 0xFF000000u);
  EXPECT_EQ(at(origin.x + 8, origin.y + 4), 0xFF000000u);
  surface->UnlockRect();

  TComRef<IDirect3DSurface8> small;
  ASSERT_EQ(device_->CreateImageSurface(8, 4, D3DFMT_A8R8G8B8, &small), D3D_OK);
  EXPECT_EQ(device_->GetFrontBuffer(small.get()), D3DERR_INVALIDCALL);
}

// The gamma ramp shows only when presenting full-screen.
TEST_F(DeviceTest, GammaRampAppliesFullScreenOnly) {
  D3DGAMMARAMP dark;
  // Entries are 16 bits wide and a neutral ramp would rise by about 256 a step, so 128 halves each
  // channel. For example 0xC0 gives 192 * 128 = 0x6000, whose high byte is 0x60; 0x80 becomes 0x40
  // and 0x40 becomes 0x20.
  for (int i = 0; i < 256; ++i) dark.red[i] = dark.green[i] = dark.blue[i] = WORD(i * 128);
  for (BOOL windowed : {TRUE, FALSE}) {
    window_ = CreateTopLevelWindow(
        "w", {0, 0, 320 + kFrameLeft + kFrameRight, 200 + kFrameTop + kFrameBottom});
    ShowWindow(window_, true);
    D3DPRESENT_PARAMETERS p = WindowedParams(320, 200, false);
    p.Windowed = windowed;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_),
              D3D_OK);
    device_->SetGammaRamp(D3DSGR_NO_CALIBRATION, &dark);
    Clear(0xFFC08040u);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const uint32_t* shown = GetPresentedPixels(window_, nullptr, nullptr);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown[0] & 0xFFFFFF, windowed ? 0xC08040u : 0x604020u);
    // The device goes before the window it presents to, and the handle is then cleared because it
    // names a destroyed window.
    ReleaseDevice();
    DestroyWindow(window_);
    window_ = nullptr;
  }
}

// Whether drawn at once or recorded for threads, a draw shows what was bound when it was made:
// the texels before a later lock changed them, the states and vertices of its own call, and a
// texture whose last reference went away before the frame was drawn.
TEST_F(DeviceTest, DrawsKeepTheTexelsStatesAndVerticesTheyWereMadeWith) {
  for (int threads : {1, 4}) {
    // Adds the thread count to any failure message, since the checks are the same in both rounds.
    SCOPED_TRACE(threads);
    D3DSetDeviceOptions({.threads = threads});
    MakeDevice(16, 8);
    auto texture = MakeTexture(1, 1, [](int, int) { return 0xFFFF0000u; });
    // The factors are set to add source and destination, but blending stays off until the second
    // draw.
    UseSystemStates(D3DBLEND_ONE, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetTexture(0, texture.get());
    device_->SetVertexShader(kFvf);
    device_->SetStreamSource(0, buffer_.get(), sizeof(Vertex));
    // Replaces the buffer's contents between draws with a discarding lock. An ASSERT that fails in
    // here leaves only the lambda, and the test goes on.
    auto write = [&](const std::vector<Vertex>& quad) {
      BYTE* data = nullptr;
      ASSERT_EQ(buffer_->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
      std::memcpy(data, quad.data(), quad.size() * sizeof(Vertex));
      buffer_->Unlock();
    };
    Clear(0xFF000000u);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    write(Quad(0, 0, 8, 8, 0xFFFFFFFFu));  // the left half, red
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);

    D3DLOCKED_RECT locked;
    // The texel turns from red to blue after the first draw. Had that draw read it late, the left
    // half would end up blue and not magenta.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<uint32_t*>(locked.pBits) = 0xFF0000FFu;
    texture->UnlockRect(0);
    write(Quad(0, 0, 16, 8, 0xFFFFFFFFu));  // everything, blue added
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    // Drops the device's reference and then the test's own, so that only the draws already made
    // can still need the texture.
    device_->SetTexture(0, nullptr);
    texture.reset();
    // Neither this state nor the one-pixel quad below is followed by a draw, so neither may show.
    // With a destination factor of zero the second draw would wipe out the red; with the small
    // quad it would miss most of the picture.
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    write(Quad(0, 0, 1, 1, 0xFFFFFFFFu));
    ASSERT_EQ(device_->EndScene(), D3D_OK);

    // On the left, red plus blue gives magenta, with alpha held at 0xFF. On the right, blue is
    // added to the black of the clear.
    EXPECT_EQ(Pixel(0, 0), 0xFFFF00FFu);
    EXPECT_EQ(Pixel(7, 7), 0xFFFF00FFu);
    EXPECT_EQ(Pixel(8, 0), 0xFF0000FFu);
    EXPECT_EQ(Pixel(15, 7), 0xFF0000FFu);
    ReleaseDevice();
  }
}

TEST_F(DeviceTest, ResetRefusesBadParametersAndStaysNotReset) {
  MakeDevice(8, 8);
  D3DPRESENT_PARAMETERS bad = WindowedParams(8, 8, false);
  bad.BackBufferFormat = D3DFMT_R5G6B5;  // not the desktop's format
  // A refused Reset is not without effect: the device worked before the call and must now be reset
  // successfully before it can be used to present again.
  EXPECT_EQ(device_->Reset(&bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // The third argument asks for a depth buffer. With one present, depth testing is on by default
  // after the reset and clearing depth is accepted.
  D3DPRESENT_PARAMETERS good = WindowedParams(16, 4, true);
  ASSERT_EQ(device_->Reset(&good), D3D_OK);
  EXPECT_EQ(D3DTestBackBuffer(device_.get()).width, 16);
  EXPECT_EQ(RenderState(device_.get(), D3DRS_ZENABLE), DWORD(D3DZB_TRUE));
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0), D3D_OK);
}

}  // namespace
}  // namespace d3d8test
