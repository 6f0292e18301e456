// The screen: device set-up and release, the device-resource chains, the frame cycle, blend
// modes, colours and vertex submission.
#include "engine/screen/KelvoScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "platform/d3dx8/d3dx8.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Rtti.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Windows.h"

namespace {

// ---- Tables ----------------------------------------------------------------------------------

// The accepted full-screen modes; any other size falls back to 800 by 600.
constexpr std::array<std::pair<int32_t, int32_t>, 7> kFullScreenSizes{
    {{800, 600}, {640, 400}, {640, 480}, {1024, 768}, {320, 200}, {320, 240}, {1280, 1024}}};

struct TErrorText {
  uint32_t Code;
  const char* Text;
};

constexpr std::array<TErrorText, 12> kErrorTexts{{
    {0x82000001,
     "Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
     "DirectX is correctly installed on your\nsystem.  Also make sure that this program\n"
     "was compiled with header files that match\nthe installed DirectX DLLs."},
    {0x08200003, "Could not find any compatible Direct3D\ndevices."},
    {0x08200004,
     "This application cannot run in a desktop\nwindow with the current display settings.\n"
     "Please change your desktop settings to a\n16- or 32-bit display mode and re-run this\n"
     "application."},
    {0x82000005, "No hardware-accelerated Direct3D devices\nwere found."},
    {0x82000006,
     "This application requires functionality that is\nnot available on your Direct3D "
     "hardware\naccelerator."},
    {0x82000007, "Your Direct3D hardware accelerator cannot\nrender into a window."},
    {0x82000008,
     "Your Direct3D hardware accelerator cannot\nrender into a window with the current\n"
     "desktop display settings."},
    {0x82000009,
     "This application requires functionality that is\nnot available on your Direct3D "
     "hardware\naccelerator with the current desktop display\nsettings."},
    {0x8200000C, "Could not reset the Direct3D device."},
    {0x8200000A,
     "A D3D object has a non-zero reference\ncount (meaning things were not properly\n"
     "cleaned up)."},
    {0x8007000E, "Not enough memory."},
    {0x8876017C, "Not enough video memory."},
}};

const char* ErrorText(uint32_t Code) {
  for (const TErrorText& entry : kErrorTexts)
    if (entry.Code == Code) return entry.Text;
  return "Generic application error.";
}

// The vertex buffer holds one submission of at most this many vertices.
constexpr UINT kVertexBufferBytes = TKelvoScreen::kKelvoVertexCapacity * sizeof(TKelvoVertex);
static_assert(kVertexBufferBytes == 917504);

TForm* RequireForm(TComponent* AOwner) {
  auto* form = dynamic_cast<TForm*>(AOwner);
  if (!form) throw Exception("TKelvoScreen needs a form as its owner");
  return form;
}

// The kind's hooks run for every component of the form that is one of those kinds.
template <class Hook>
void VisitFamily(TComponent& Owner, std::initializer_list<TKelvoKind> Kinds, Hook Serve) {
  // By index: a hook may add components to the form.
  for (int i = 0; i < Owner.ComponentCount(); ++i) {
    auto* member = dynamic_cast<IKelvoComponent*>(Owner.Components(i));
    if (member && std::find(Kinds.begin(), Kinds.end(), member->KelvoKind()) != Kinds.end())
      Serve(*member);
  }
}

uint8_t TintChannel(D3DCOLOR Color, D3DCOLOR Tint, int Shift) {
  return uint8_t((((Color >> Shift) & 0xFF) * ((Tint >> Shift) & 0xFF)) >> 8);
}

}  // namespace

// ---- Colours ---------------------------------------------------------------------------------

D3DCOLOR MakeColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t Alpha) {
  return (D3DCOLOR(Alpha) << 24) | (D3DCOLOR(Red) << 16) | (D3DCOLOR(Green) << 8) | Blue;
}

D3DCOLOR TColorToColor(TColor Value) {
  const auto bits = uint32_t(Value);
  if (bits > 0x00FFFFFF) return bits;
  return MakeColor(uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), 0xFF);
}

D3DCOLOR TColorToColorAlpha(TColor Color, uint8_t Alpha) {
  const auto rgb = uint32_t(ColorToRGB(Color));
  return MakeColor(uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), Alpha);
}

// ---- Construction and destruction ------------------------------------------------------------

TKelvoScreen::TKelvoScreen(TComponent* AOwner)
    : TComponent(AOwner), FOwnerForm(RequireForm(AOwner)) {
  // Number-to-text conversions of the whole process must not follow the user's locale.
  DecimalSeparator = '.';
  SetColor(TColorToColor(-1));
  FWindow = FOwnerForm->Handle();
  // Initialize records the window again; until then, destruction leaves it where it is.
  GetWindowRect(FWindow, &FSavedWindowRect);
  FDirect3D.attach(Direct3DCreate8(D3D_SDK_VERSION));
  if (!FDirect3D) FatalError(KELVOERR_NODIRECT3D);
  for (int i = 0; i < 256; ++i) {
    const auto level = WORD(i * 256);
    FGammaRamp.red[i] = FGammaRamp.green[i] = FGammaRamp.blue[i] = level;
  }
  // Only a handler set before the stored settings are applied can be raised here.
  Raise(FOnCreate);
}

TKelvoScreen::~TKelvoScreen() {
  ShowCursor(TRUE);
  ReleaseDevice();
  Raise(FOnDestroy);
  const RECT& r = FSavedWindowRect;
  SetWindowPos(FWindow, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_SHOWWINDOW);
}

const TClassInfo& TKelvoScreen::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TKelvoScreen>("TKelvoScreen", &TComponent::StaticClassInfo())
          .Creatable()
          .Enum("Pool", &TKelvoScreen::SetPool,
                {{"plManaged", plManaged}, {"plDefault", plDefault}})
          .Property("ScaleX", &TKelvoScreen::SetScaleX)
          .Property("ScaleY", &TKelvoScreen::SetScaleY)
          .Property("CenterX", &TKelvoScreen::SetCenterX)
          .Property("CenterY", &TKelvoScreen::SetCenterY)
          .Property("OffsetX", &TKelvoScreen::SetOffsetX)
          .Property("OffsetY", &TKelvoScreen::SetOffsetY)
          .Property("Rotation", &TKelvoScreen::SetRotation)
          .Property("Red", &TKelvoScreen::SetRed)
          .Property("Green", &TKelvoScreen::SetGreen)
          .Property("Blue", &TKelvoScreen::SetBlue)
          .Property("Alpha", &TKelvoScreen::SetAlpha)
          .Property("ShowMouseCursor", &TKelvoScreen::SetShowMouseCursor)
          .Enum("RenderMode", &TKelvoScreen::SetRenderMode,
                {{"rmHardware", rmHardware},
                 {"rmReference", rmReference},
                 {"rmSoftware", rmSoftware}})
          .Property("Width", &TKelvoScreen::SetWidth)
          .Property("Height", &TKelvoScreen::SetHeight)
          .Property("bpp", &TKelvoScreen::Setbpp)
          .Property("ZBuffer", &TKelvoScreen::SetZBuffer)
          .Property("FullScreen", &TKelvoScreen::SetFullScreen)
          .Property("VSYNC", &TKelvoScreen::SetVSYNC)
          .Property("BackBufferAccess", &TKelvoScreen::SetBackBufferAccess)
          .Property("BBCount", &TKelvoScreen::SetBBCount)
          .Event("OnCreate", &TKelvoScreen::SetOnCreate)
          .Event("OnDestroy", &TKelvoScreen::SetOnDestroy)
          .Event("OnInit", &TKelvoScreen::SetOnInit)
          .Event("OnUnInit", &TKelvoScreen::SetOnUnInit)
          .Build();
  return info;
}

const TClassInfo& TKelvoScreen::ClassInfo() const {
  return StaticClassInfo();
}

// ---- Device set-up ---------------------------------------------------------------------------

int32_t TKelvoScreen::Initialize() {
  if (!FDirect3D) FatalError(KELVOERR_NODIRECT3D);
  GetWindowRect(FWindow, &FSavedWindowRect);
  // A device whose capabilities cannot be read has been given back with the Direct3D object;
  // nothing can be drawn from here on, so it is reported as the failed creation it amounts to
  // rather than leaving a window that stays blank without a word.
  if (!CreateD3DDevice()) FatalError(KELVOERR_NOCOMPATIBLEDEVICES);
  ShowCursor(FShowMouseCursor ? TRUE : FALSE);
  FActive = true;
  return 0;
}

void TKelvoScreen::FillPresentParams() {
  FPresentParams = D3DPRESENT_PARAMETERS{};
  FPresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
  FPresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  FPresentParams.hDeviceWindow = FWindow;
  FPresentParams.EnableAutoDepthStencil = FZBuffer ? TRUE : FALSE;
  // Named whether or not a depth buffer is asked for; EnableAutoDepthStencil alone decides.
  FPresentParams.AutoDepthStencilFormat = D3DFMT_D16;
  FillPresentMode();
}

// The fields that follow the mode; a reset refills only these.
void TKelvoScreen::FillPresentMode() {
  D3DPRESENT_PARAMETERS& p = FPresentParams;
  p.Windowed = FFullScreen ? FALSE : TRUE;
  p.Flags = FBackBufferAccess ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
  p.FullScreen_RefreshRateInHz = 0;
  if (!FFullScreen) {
    D3DDISPLAYMODE desktop{};
    FDirect3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
    p.BackBufferWidth = UINT(FWidth);
    p.BackBufferHeight = UINT(FHeight);
    p.BackBufferFormat = desktop.Format;
    p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    return;
  }
  const bool accepted = std::find(kFullScreenSizes.begin(), kFullScreenSizes.end(),
                                  std::pair{FWidth, FHeight}) != kFullScreenSizes.end();
  if (!accepted) MessageBeep(0);
  p.BackBufferWidth = accepted ? UINT(FWidth) : 800;
  p.BackBufferHeight = accepted ? UINT(FHeight) : 600;
  p.BackBufferFormat = FBpp == 16 ? D3DFMT_R5G6B5 : D3DFMT_A8R8G8B8;
  FBBCount = std::max(FBBCount, 1);
  p.BackBufferCount = UINT(FBBCount);
  p.FullScreen_PresentationInterval =
      FVSYNC ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
}

HRESULT TKelvoScreen::CreateDeviceOfMode() {
  const D3DDEVTYPE type = FRenderMode == rmReference ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
  return FDirect3D->CreateDevice(D3DADAPTER_DEFAULT, type, FWindow,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &FPresentParams, &FDevice);
}

bool TKelvoScreen::CreateD3DDevice() {
  FDevice.reset();
  FillPresentParams();
  if (FAILED(CreateDeviceOfMode())) {
    // A hardware device that cannot be made gets one more try as the software kind.
    const bool retry = FRenderMode == rmHardware;
    if (retry) FRenderMode = rmSoftware;
    if (!retry || FAILED(CreateDeviceOfMode())) {
      FDirect3D.reset();
      FatalError(KELVOERR_NOCOMPATIBLEDEVICES);
    }
  }
  D3DCAPS8 caps{};
  if (FAILED(FDevice->GetDeviceCaps(&caps))) {
    FDevice.reset();
    FDirect3D.reset();
    return false;
  }
  FActive = true;
  FDeviceReady = true;
  SetDefaultRenderStates();
  CreateVertexBuffer();
  FDevice->SetVertexShader(kKelvoVertexFVF);
  FDevice->SetStreamSource(0, FVertexBuffer.get(), sizeof(TKelvoVertex));
  InitDeviceObjects();
  Raise(FOnInit);
  return true;
}

void TKelvoScreen::CreateVertexBuffer() {
  // The default pool takes a dynamic buffer, made for the discarding lock of every submission.
  const bool dynamic = FPool == plDefault;
  FDevice->CreateVertexBuffer(
      kVertexBufferBytes, dynamic ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY,
      kKelvoVertexFVF, dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &FVertexBuffer);
}

void TKelvoScreen::SetState(const TKelvoRenderState& State, DWORD Value) {
  if (State.Stage)
    FDevice->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(State.State), Value);
  else
    FDevice->SetRenderState(D3DRENDERSTATETYPE(State.State), Value);
}

void TKelvoScreen::SetDefaultRenderStates() {
  for (const TKelvoRenderState& s : kKelvoRenderStates) {
    // The minification filter is first given point sampling, like the magnification filter,
    // and then switched off: both calls reach the device.
    if (s.Stage && s.State == D3DTSS_MINFILTER) SetState(s, D3DTEXF_POINT);
    SetState(s, s.Value);
  }
}

void TKelvoScreen::SaveRenderStates() {
  for (size_t i = 0; i < kKelvoRenderStates.size(); ++i) {
    const TKelvoRenderState& s = kKelvoRenderStates[i];
    if (s.Stage)
      FDevice->GetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(s.State), &FSavedStates[i]);
    else
      FDevice->GetRenderState(D3DRENDERSTATETYPE(s.State), &FSavedStates[i]);
  }
}

void TKelvoScreen::RestoreRenderStates() {
  for (size_t i = 0; i < kKelvoRenderStates.size(); ++i)
    SetState(kKelvoRenderStates[i], FSavedStates[i]);
}

// ---- Device-resource chains ------------------------------------------------------------------

void TKelvoScreen::InitDeviceObjects() {
  if (FDevice) {
    FDevice->SetTexture(0, nullptr);
    FDevice->SetGammaRamp(D3DSGR_NO_CALIBRATION, &FGammaRamp);
  }
  // Every image list's pictures exist before any other component is served.
  VisitFamily(*FOwnerForm, {TKelvoKind::kkImageList},
              [](IKelvoComponent& Member) { Member.InitDevice(); });
  VisitFamily(*FOwnerForm,
              {TKelvoKind::kkFlexiGrid, TKelvoKind::kkFont, TKelvoKind::kkBitmapFont,
               TKelvoKind::kkVideo, TKelvoKind::kkGUI, TKelvoKind::kkInput},
              [](IKelvoComponent& Member) { Member.InitDevice(); });
}

void TKelvoScreen::FreeDeviceObjects() {
  if (FDevice) FDevice->SetTexture(0, nullptr);
  const auto free = [](IKelvoComponent& Member) { Member.FreeDevice(false); };
  VisitFamily(*FOwnerForm, {TKelvoKind::kkBitmapFont, TKelvoKind::kkVideo}, free);
  VisitFamily(
      *FOwnerForm,
      {TKelvoKind::kkFlexiGrid, TKelvoKind::kkFont, TKelvoKind::kkImageList, TKelvoKind::kkGUI},
      free);
}

void TKelvoScreen::ReleaseDevice() {
  FDeviceReady = false;
  FActive = false;
  if (!FDevice) return;
  FreeDeviceObjects();
  Raise(FOnUnInit);
  FVertexBuffer.reset();
  FDevice.reset();
  FDirect3D.reset();
}

void TKelvoScreen::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opInsert) return;
  auto* member = dynamic_cast<IKelvoComponent*>(AComponent);
  if (!member) return;
  switch (member->KelvoKind()) {
    case TKelvoKind::kkImageList:
    case TKelvoKind::kkFader:
    case TKelvoKind::kkBitmapFont:
    case TKelvoKind::kkPrimitives:
    case TKelvoKind::kkVideo:
    case TKelvoKind::kkSurface:
    case TKelvoKind::kkFlexiGrid:
      member->SetKelvoScreen(this);
      break;
    case TKelvoKind::kkFont:
    case TKelvoKind::kkGUI:
    case TKelvoKind::kkInput:
      break;
  }
}

[[noreturn]] void TKelvoScreen::FatalError(uint32_t Code) {
  ShowCursor(TRUE);
  MessageBoxA(nullptr, ErrorText(Code), "Error", MB_OKCANCEL);
  MessageBoxA(nullptr, "This application will now exit.", "Error", MB_OKCANCEL);
  ExitProcess(1);
}

// ---- Frame cycle -----------------------------------------------------------------------------

void TKelvoScreen::BeginScene() {
  if (!FDevice) return;
  const HRESULT level = FDevice->TestCooperativeLevel();
  if (level == D3DERR_DEVICENOTRESET) {
    // The frame of the reset is skipped; drawing resumes with the next one.
    ResetDevice();
    return;
  }
  if (FAILED(level) || !FActive || !FDeviceReady) return;
  FDevice->BeginScene();
  FInScene = true;
}

HRESULT TKelvoScreen::ResetDevice() {
  if (!FDevice) return 1;
  SaveRenderStates();
  FreeDeviceObjects();
  // The device's own binding would keep a default-pool buffer alive, and the device refuses to
  // reset while one lives: unbind it along with our reference.
  FDevice->SetStreamSource(0, nullptr, 0);
  FVertexBuffer.reset();
  Raise(FOnUnInit);
  FDevice->SetTexture(0, nullptr);
  // What belongs to the device's creation (depth buffer, window, swap effect) stays as it was.
  FillPresentMode();
  const HRESULT result = FDevice->Reset(&FPresentParams);
  if (FAILED(result)) return result;
  ShowCursor(FShowMouseCursor ? TRUE : FALSE);
  CreateVertexBuffer();
  RestoreRenderStates();
  InitDeviceObjects();
  Raise(FOnInit);
  return 0;
}

HRESULT TKelvoScreen::Clear(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t Alpha) {
  if (!FDevice) return D3DERR_INVALIDCALL;
  const DWORD flags = D3DCLEAR_TARGET | (FZBuffer ? D3DCLEAR_ZBUFFER : 0);
  return FDevice->Clear(0, nullptr, flags, MakeColor(Red, Green, Blue, Alpha), 1.0f, 0);
}

void TKelvoScreen::EndScene() {
  if (!FInScene) return;
  FInScene = false;
  FDevice->EndScene();
  if (FScreenshotPending) SaveScreenshot(FScreenshotFile);
  FDevice->Present(nullptr, nullptr, FWindow, nullptr);
}

void TKelvoScreen::RequestScreenshot(const std::string& FileName) {
  FScreenshotFile = FileName;
  FScreenshotPending = true;
}

// Saves the window's client area as shown now, which is still the previous frame. A capture
// that fails leaves the request pending for the next frame.
void TKelvoScreen::SaveScreenshot(const std::string& FileName) {
  D3DDISPLAYMODE mode{};
  if (FAILED(FDevice->GetDisplayMode(&mode))) return;
  TComRef<IDirect3DSurface8> surface;
  if (FAILED(FDevice->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface)))
    return;
  if (FAILED(FDevice->GetFrontBuffer(surface.get()))) return;
  POINT origin{0, 0};
  ClientToScreen(FWindow, &origin);
  RECT client{};
  GetClientRect(FWindow, &client);
  const RECT area{origin.x, origin.y, origin.x + (client.right - client.left),
                  origin.y + (client.bottom - client.top)};
  D3DXSaveSurfaceToFileA(FileName.c_str(), D3DXIFF_BMP, surface.get(), nullptr, &area);
  FScreenshotPending = false;
}

// ---- Blend modes and tint --------------------------------------------------------------------

void TKelvoScreen::SetBlendMode(int32_t Mode) {
  // Called for every drawn picture: a repeated mode costs no device call.
  if (Mode == FCurrentBlendMode || Mode == bmKeep) return;
  const bool known = Mode >= 0 && Mode < int32_t(kKelvoBlendFactors.size());
  const TBlendFactors& factors = kKelvoBlendFactors[known ? size_t(Mode) : size_t(bmAlpha)];
  FDevice->SetRenderState(D3DRS_SRCBLEND, factors.Source);
  FDevice->SetRenderState(D3DRS_DESTBLEND, factors.Dest);
  // Remembered as passed, so an unknown mode stays unknown rather than reading as bmAlpha.
  FCurrentBlendMode = Mode;
}

void TKelvoScreen::SetColor(D3DCOLOR Color) {
  FColor = Color;
  FRed = uint8_t(Color >> 16);
  FGreen = uint8_t(Color >> 8);
  FBlue = uint8_t(Color);
  FAlpha = uint8_t(Color >> 24);
}

void TKelvoScreen::SetRed(uint8_t Value) {
  FRed = Value;
  FColor = MakeColor(FRed, FGreen, FBlue, FAlpha);
}

void TKelvoScreen::SetGreen(uint8_t Value) {
  FGreen = Value;
  FColor = MakeColor(FRed, FGreen, FBlue, FAlpha);
}

void TKelvoScreen::SetBlue(uint8_t Value) {
  FBlue = Value;
  FColor = MakeColor(FRed, FGreen, FBlue, FAlpha);
}

void TKelvoScreen::SetAlpha(uint8_t Value) {
  FAlpha = Value;
  FColor = MakeColor(FRed, FGreen, FBlue, FAlpha);
}

// ---- Vertex submission -----------------------------------------------------------------------

HRESULT TKelvoScreen::SubmitVertices(TKelvoVertex* Vertices, int32_t Count) {
  // The angle is held as a Single before its sine and cosine are taken; the factors are Singles
  // and every sum is formed in extended precision before it is stored.
  using real = long double;
  const auto [a, b, d, e] = TScaleRotation::Of(FRotation, FScaleX, FScaleY);
  const auto cx = real(float(FCenterX)), cy = real(float(FCenterY));
  const auto ox = real(float(FOffsetX)), oy = real(float(FOffsetY));
  for (int32_t i = 0; i < Count; ++i) {
    TKelvoVertex& v = Vertices[i];
    v.Color = D3DCOLOR(TintChannel(v.Color, FColor, 24)) << 24 |
              D3DCOLOR(TintChannel(v.Color, FColor, 16)) << 16 |
              D3DCOLOR(TintChannel(v.Color, FColor, 8)) << 8 | TintChannel(v.Color, FColor, 0);
    const real x = v.X, y = v.Y;
    v.X = float(ox + (a * x + d * y + cx - cx * a - cy * d));
    v.Y = float(b * x + oy + e * y + cy - cx * b - cy * e);
  }
  FDevice->SetVertexShader(kKelvoVertexFVF);
  const auto bytes = UINT(Count) * UINT(sizeof(TKelvoVertex));
  // A buffer that cannot be locked (or is missing after a failed reset) is left as it was and
  // the failure returned, so that the caller skips the quad rather than draw the previous one.
  if (!FVertexBuffer) return D3DERR_INVALIDCALL;
  BYTE* data = nullptr;
  if (const HRESULT locked = FVertexBuffer->Lock(0, bytes, &data, D3DLOCK_DISCARD); FAILED(locked))
    return locked;
  std::memcpy(data, Vertices, bytes);
  FVertexBuffer->Unlock();
  return FDevice->SetStreamSource(0, FVertexBuffer.get(), sizeof(TKelvoVertex));
}
