// The software device.
#include "platform/d3d8/Device.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <typeinfo>

#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/PresentParameters.h"
#include "platform/d3d8/Surface.h"
#include "platform/d3d8/VertexFormat.h"

namespace d3d8 {

namespace {

constexpr UINT kMaxTextureSide = 4096;
constexpr UINT kMaxSurfaceSide = 8192;
constexpr UINT kMaxVertexBufferBytes = 64u << 20;
constexpr DWORD kTextureUsages = D3DUSAGE_DYNAMIC;

bool IsPow2(UINT n) {
  return n != 0 && (n & (n - 1)) == 0;
}

bool IsPool(D3DPOOL pool) {
  return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM;
}

bool IsIdentity(const D3DGAMMARAMP& ramp) {
  for (int i = 0; i < 256; ++i) {
    if (ramp.red[i] >> 8 != i || ramp.green[i] >> 8 != i || ramp.blue[i] >> 8 != i) return false;
  }
  return true;
}

D3DGAMMARAMP IdentityRamp() {
  D3DGAMMARAMP ramp;
  for (int i = 0; i < 256; ++i) {
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 257);
  }
  return ramp;
}

// Vertices a primitive list of `count` primitives uses; 0 for the kinds not drawn.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT count) {
  switch (type) {
    case D3DPT_TRIANGLELIST:
      return 3 * count;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return count + 2;
    default:
      return 0;
  }
}

constexpr int kMaxThreads = 64;

// The device's own object behind an interface, or null for another implementation. Each of ours
// is final and the only class of its interface here, so comparing types is the whole check: a
// fraction of a cast's cost, in calls made for nearly every draw.
template <class Ours, class Interface>
Ours* OwnObject(Interface* object) {
  static_assert(std::is_final_v<Ours>);
  return object && typeid(*object) == typeid(Ours) ? static_cast<Ours*>(object) : nullptr;
}

int ThreadsFor(const D3DDeviceOptions& options) {
  const int asked = options.threads > 0 ? options.threads : WorkerPool::DefaultThreads();
  return std::clamp(asked, 1, kMaxThreads);
}

}  // namespace

Device::Device(IDirect3D8* direct3d, D3DDEVTYPE type, HWND focusWindow,
               const D3DPRESENT_PARAMETERS& params)
    : direct3d_(direct3d),
      type_(type),
      focusWindow_(focusWindow),
      window_(PresentWindow(params, focusWindow)),
      options_(D3DGetDeviceOptions()),
      gamma_(IdentityRamp()) {
  NoteObjectCreated(this);
  frame_.Create(params);
  rasterizer_.SetTarget(frame_.Target());
  if (const int threads = ThreadsFor(options_); threads > 1) {
    queue_ = std::make_unique<DrawQueue>(&frame_, threads);
  }
  ResetStates();
  windowShown_ = IsWindowVisible(window_) && !IsIconic(window_);
}

Device::~Device() {
  NoteObjectDestroyed(this);
}

// ---- References ------------------------------------------------------------------------------

ULONG Device::AddRef() {
  return ++references_;
}

ULONG Device::Release() {
  const ULONG left = --references_;
  if (left == 0) {
    // Hold ourselves while letting go of bound objects: their release may be the last thing
    // keeping this object in memory.
    ++resources_;
    Shutdown();
    --resources_;
    if (resources_ == 0) delete this;
  }
  return left;
}

void Device::Shutdown() {
  DrawRecorded();  // lets go of the textures the recorded draws hold
  for (auto& texture : textures_) texture.reset();
  texture0_ = nullptr;
  stream_.reset();
  streamBuffer_ = nullptr;
  direct3d_.reset();
}

void Device::ResourceCreated(D3DPOOL pool) {
  ++resources_;
  if (pool == D3DPOOL_DEFAULT) ++defaultPoolResources_;
}

void Device::DrawRecorded() {
  if (queue_) queue_->Flush();
}

void Device::ResourceDestroyed(D3DPOOL pool) {
  --resources_;
  if (pool == D3DPOOL_DEFAULT) --defaultPoolResources_;
  if (references_ == 0 && resources_ == 0) delete this;
}

HRESULT Device::Enter(DeviceCall call) {
  return DeviceObserver::Current().Entering(this, call);
}

// ---- Loss and reset --------------------------------------------------------------------------

// A window that is minimised, or hidden after having been on screen, takes the device away;
// once the window is back the device waits for Reset.
void Device::PollWindow() {
  if (!IsWindow(window_)) return;
  const bool minimised = IsIconic(window_);
  const bool visible = IsWindowVisible(window_);
  if (visible && !minimised) windowShown_ = true;
  if (minimised || (!visible && windowShown_)) {
    status_ = Status::kLost;
  } else if (status_ == Status::kLost && !holdLost_) {
    Lose(/*resettable=*/true);
  }
}

void Device::Lose(bool resettable) {
  holdLost_ = !resettable;
  status_ = resettable ? Status::kNotReset : Status::kLost;
}

HRESULT Device::TestCooperativeLevel() {
  if (const HRESULT refused = Enter(DeviceCall::kTestCooperativeLevel); FAILED(refused))
    return refused;
  PollWindow();
  switch (status_) {
    case Status::kLost:
      return D3DERR_DEVICELOST;
    case Status::kNotReset:
      return D3DERR_DEVICENOTRESET;
    default:
      return D3D_OK;
  }
}

void Device::ResetStates() {
  states_ = RenderStates::Defaults(frame_.HasDepth());
  for (auto& texture : textures_) texture.reset();
  texture0_ = nullptr;
  stream_.reset();
  streamBuffer_ = nullptr;
  stride_ = 0;
  fvf_ = 0;
  inScene_ = false;
  drawStateStale_ = true;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  if (const HRESULT refused = Enter(DeviceCall::kReset); FAILED(refused)) return refused;
  if (!params) return D3DERR_INVALIDCALL;
  DrawRecorded();  // into the buffer they were recorded for
  PollWindow();
  if (status_ == Status::kLost) return D3DERR_DEVICELOST;
  // From here on a failure leaves the device waiting for another Reset.
  status_ = Status::kNotReset;
  if (defaultPoolResources_ > 0) return D3DERR_INVALIDCALL;
  D3DPRESENT_PARAMETERS resolved = *params;
  if (const HRESULT hr = ResolvePresentParameters(&resolved, focusWindow_); FAILED(hr)) return hr;
  try {
    frame_.Create(resolved);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *params = resolved;
  window_ = PresentWindow(resolved, focusWindow_);
  rasterizer_.SetTarget(frame_.Target());
  ResetStates();
  status_ = Status::kOperational;
  holdLost_ = false;
  return D3D_OK;
}

// ---- Display ---------------------------------------------------------------------------------

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  if (const HRESULT refused = Enter(DeviceCall::kGetDeviceCaps); FAILED(refused)) return refused;
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = D3DCAPS8{};
  caps->DeviceType = type_;
  caps->AdapterOrdinal = D3DADAPTER_DEFAULT;
  caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps->TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP |
                      (options_.pow2Textures ? D3DPTEXTURECAPS_POW2 : 0);
  caps->MaxTextureWidth = caps->MaxTextureHeight = kMaxTextureSide;
  caps->MaxTextureRepeat = 8192;
  caps->MaxTextureAspectRatio = kMaxTextureSide;
  caps->MaxTextureBlendStages = 1;
  caps->MaxSimultaneousTextures = 1;
  caps->MaxPrimitiveCount = 0xFFFFF;
  caps->MaxVertexIndex = 0xFFFFF;
  caps->MaxStreams = 1;
  caps->MaxStreamStride = 255;
  caps->FVFCaps = 1;  // one texture coordinate set
  return D3D_OK;
}

D3DDISPLAYMODE Device::DisplayMode() const {
  const D3DPRESENT_PARAMETERS& p = frame_.Params();
  return p.Windowed ? DesktopMode()
                    : D3DDISPLAYMODE{p.BackBufferWidth, p.BackBufferHeight,
                                     DesktopMode().RefreshRate, p.BackBufferFormat};
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (const HRESULT refused = Enter(DeviceCall::kGetDisplayMode); FAILED(refused)) return refused;
  if (!mode) return D3DERR_INVALIDCALL;
  *mode = DisplayMode();
  return D3D_OK;
}

HRESULT Device::Present(const RECT* source, const RECT* dest, HWND destWindow,
                        const void* dirtyRegion) {
  if (const HRESULT refused = Enter(DeviceCall::kPresent); FAILED(refused)) return refused;
  (void)dirtyRegion;
  DrawRecorded();
  PollWindow();
  if (status_ != Status::kOperational) return D3DERR_DEVICELOST;
  if (source || dest || inScene_) return D3DERR_INVALIDCALL;
  const bool fullScreen = !frame_.Params().Windowed;
  win::RowSplitter split;
  if (queue_) split = [this](int rows, const auto& part) { queue_->Split(rows, part); };
  frame_.Present(destWindow ? destWindow : window_,
                 fullScreen && !gammaIdentity_ ? &gamma_ : nullptr, split);
  return D3D_OK;
}

// What the display shows: the desktop (black) with the window's client area where it sits;
// in full-screen mode, the whole display.
HRESULT Device::GetFrontBuffer(IDirect3DSurface8* dest) {
  if (const HRESULT refused = Enter(DeviceCall::kGetFrontBuffer); FAILED(refused)) return refused;
  DrawRecorded();
  PollWindow();
  if (status_ != Status::kOperational) return D3DERR_DEVICELOST;
  auto* surface = OwnObject<Surface>(dest);
  const D3DDISPLAYMODE mode = DisplayMode();
  if (!surface || surface->Level().IsLocked() || surface->Level().Format() != D3DFMT_A8R8G8B8 ||
      surface->Level().Width() != static_cast<int>(mode.Width) ||
      surface->Level().Height() != static_cast<int>(mode.Height)) {
    return D3DERR_INVALIDCALL;
  }
  PixelLevel& level = surface->Level();
  for (int y = 0; y < level.Height(); ++y) std::fill_n(level.Row32(y), level.Width(), 0xFF000000u);
  int shownWidth = 0, shownHeight = 0;
  const uint32_t* shown = GetPresentedPixels(window_, &shownWidth, &shownHeight);
  POINT origin{0, 0};
  if (frame_.Params().Windowed) ClientToScreen(window_, &origin);
  for (int y = 0; shown && y < shownHeight; ++y) {
    const int dy = origin.y + y;
    if (dy < 0 || dy >= level.Height()) continue;
    for (int x = 0; x < shownWidth; ++x) {
      const int dx = origin.x + x;
      if (dx >= 0 && dx < level.Width()) {
        level.Row32(dy)[dx] = shown[static_cast<size_t>(y) * shownWidth + x] | 0xFF000000u;
      }
    }
  }
  return D3D_OK;
}

// The ramp shows only in full-screen mode; a windowed device keeps it for later.
void Device::SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) {
  Enter(DeviceCall::kSetGammaRamp);
  (void)flags;
  if (!ramp) return;
  gamma_ = *ramp;
  gammaIdentity_ = IsIdentity(gamma_);
}

void Device::GetGammaRamp(D3DGAMMARAMP* ramp) {
  Enter(DeviceCall::kGetGammaRamp);
  if (ramp) *ramp = gamma_;
}

// ---- Resources -------------------------------------------------------------------------------

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture8** texture) {
  if (const HRESULT refused = Enter(DeviceCall::kCreateTexture); FAILED(refused)) return refused;
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  const bool sizeOk = width >= 1 && height >= 1 && width <= kMaxTextureSide &&
                      height <= kMaxTextureSide &&
                      (!options_.pow2Textures || (IsPow2(width) && IsPow2(height)));
  const auto w = static_cast<int>(width), h = static_cast<int>(height);
  if (!sizeOk || BytesPerPixel(format) == 0 || !IsPool(pool) || (usage & ~kTextureUsages) ||
      levels > static_cast<UINT>(Texture::FullChainLength(w, h))) {
    return D3DERR_INVALIDCALL;
  }
  const int count = levels == 0 ? Texture::FullChainLength(w, h) : static_cast<int>(levels);
  try {
    *texture = new Texture(this, pool, usage, format, w, h, count);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer) {
  if (const HRESULT refused = Enter(DeviceCall::kCreateVertexBuffer); FAILED(refused))
    return refused;
  (void)usage;
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  VertexLayout layout;
  const bool tooSmall = fvf != 0 && DecodeVertexFormat(fvf, 0, &layout) && length < layout.size;
  if (length == 0 || tooSmall || !IsPool(pool)) return D3DERR_INVALIDCALL;
  if (length > kMaxVertexBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
  try {
    *buffer = new VertexBuffer(this, pool, length);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                   IDirect3DSurface8** surface) {
  if (const HRESULT refused = Enter(DeviceCall::kCreateImageSurface); FAILED(refused))
    return refused;
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
      BytesPerPixel(format) == 0) {
    return D3DERR_INVALIDCALL;
  }
  try {
    *surface = new Surface(this, format, static_cast<int>(width), static_cast<int>(height));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

// ---- Scenes and clearing ---------------------------------------------------------------------

HRESULT Device::BeginScene() {
  if (const HRESULT refused = Enter(DeviceCall::kBeginScene); FAILED(refused)) return refused;
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (const HRESULT refused = Enter(DeviceCall::kEndScene); FAILED(refused)) return refused;
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  DrawRecorded();
  return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) {
  if (const HRESULT refused = Enter(DeviceCall::kClear); FAILED(refused)) return refused;
  (void)stencil;  // no stencil values are kept
  const bool depthOk = !(flags & D3DCLEAR_ZBUFFER) || frame_.HasDepth();
  const bool stencilOk = !(flags & D3DCLEAR_STENCIL) ||
                         (frame_.HasDepth() && HasStencil(frame_.Params().AutoDepthStencilFormat));
  // Asking for a buffer that is not there clears nothing at all.
  if (!depthOk || !stencilOk || (count > 0 && !rects)) return D3DERR_INVALIDCALL;
  PollWindow();
  if (status_ != Status::kOperational) return D3D_OK;
  if (queue_) {
    queue_->RecordClear(count, rects, flags, color, z);
  } else {
    frame_.Clear(count, rects, flags, color, z, 0, frame_.Height());
  }
  return D3D_OK;
}

// ---- States ----------------------------------------------------------------------------------

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (const HRESULT refused = Enter(DeviceCall::kSetRenderState); FAILED(refused)) return refused;
  if (state >= D3D_RENDERSTATE_COUNT) return D3DERR_INVALIDCALL;
  if (states_.render[state] != value) drawStateStale_ = true;
  states_.render[state] = value;
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (const HRESULT refused = Enter(DeviceCall::kGetRenderState); FAILED(refused)) return refused;
  if (state >= D3D_RENDERSTATE_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = states_.render[state];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  if (const HRESULT refused = Enter(DeviceCall::kSetTextureStageState); FAILED(refused))
    return refused;
  if (stage >= D3D_STAGE_COUNT || state >= D3D_STAGESTATE_COUNT) return D3DERR_INVALIDCALL;
  if (stage == 0 && states_.stage[stage][state] != value) drawStateStale_ = true;
  states_.stage[stage][state] = value;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) {
  if (const HRESULT refused = Enter(DeviceCall::kGetTextureStageState); FAILED(refused))
    return refused;
  if (stage >= D3D_STAGE_COUNT || state >= D3D_STAGESTATE_COUNT || !value) {
    return D3DERR_INVALIDCALL;
  }
  *value = states_.stage[stage][state];
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (const HRESULT refused = Enter(DeviceCall::kSetTexture); FAILED(refused)) return refused;
  auto* ours = OwnObject<Texture>(texture);
  if (stage >= D3D_STAGE_COUNT || (texture && !ours)) return D3DERR_INVALIDCALL;
  textures_[stage] = texture;
  if (stage == 0) texture0_ = ours;  // PrepareDraw notices the change
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  if (const HRESULT refused = Enter(DeviceCall::kGetTexture); FAILED(refused)) return refused;
  if (stage >= D3D_STAGE_COUNT || !texture) return D3DERR_INVALIDCALL;
  *texture = TComRef<IDirect3DBaseTexture8>(textures_[stage]).detach();
  return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD fvf) {
  if (const HRESULT refused = Enter(DeviceCall::kSetVertexShader); FAILED(refused)) return refused;
  fvf_ = fvf;
  return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* fvf) {
  if (const HRESULT refused = Enter(DeviceCall::kGetVertexShader); FAILED(refused)) return refused;
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = fvf_;
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  if (const HRESULT refused = Enter(DeviceCall::kSetStreamSource); FAILED(refused)) return refused;
  auto* ours = OwnObject<VertexBuffer>(buffer);
  if (stream != 0 || (buffer && !ours)) return D3DERR_INVALIDCALL;
  stream_ = buffer;
  streamBuffer_ = ours;
  stride_ = stride;
  return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
  if (const HRESULT refused = Enter(DeviceCall::kGetStreamSource); FAILED(refused)) return refused;
  if (stream != 0 || !buffer || !stride) return D3DERR_INVALIDCALL;
  *buffer = TComRef<IDirect3DVertexBuffer8>(stream_).detach();
  *stride = stride_;
  return D3D_OK;
}

// ---- Drawing ---------------------------------------------------------------------------------

// Brings the draw state up to date with the states and the bound texture's pixels: the
// rasterizer's, or the one the next recorded draws take.
void Device::PrepareDraw() {
  const TexelView view = texture0_ ? texture0_->View() : TexelView{};
  const bool queueHasState = !queue_ || queue_->HasState();
  if (!drawStateStale_ && queueHasState && drawnTexture_.serial == view.serial &&
      drawnTexture_.version == view.version) {
    return;
  }
  const DrawState state =
      DrawState::From(states_, texture0_ ? &view : nullptr, frame_.Target(), options_);
  if (queue_) {
    queue_->RecordState(state, texture0_);
  } else {
    rasterizer_.SetState(state);
  }
  drawStateStale_ = false;
  drawnTexture_ = view;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (const HRESULT refused = Enter(DeviceCall::kDrawPrimitive); FAILED(refused)) return refused;
  if (status_ != Status::kOperational) return D3D_OK;  // a lost device draws nothing
  const UINT count = VerticesFor(type, primitiveCount);
  VertexLayout layout;
  if (!inScene_ || primitiveCount == 0 || count == 0 || !streamBuffer_ ||
      !DecodeVertexFormat(fvf_, states_.stage[0][D3DTSS_TEXCOORDINDEX], &layout) ||
      stride_ < layout.size) {
    return D3DERR_INVALIDCALL;
  }
  const uint64_t end = (uint64_t{startVertex} + count) * stride_;
  if (end > streamBuffer_->Length()) return D3DERR_INVALIDCALL;
  PrepareDraw();
  const uint8_t* first = streamBuffer_->Data() + uint64_t{startVertex} * stride_;
  auto vertex = [&](UINT k) { return ReadVertex(first + uint64_t{k} * stride_, layout); };
  if (queue_) {
    queue_->RecordDraw(type, count, vertex);
  } else {
    rasterizer_.DrawPrimitives(type, count, vertex);
  }
  return D3D_OK;
}

}  // namespace d3d8
