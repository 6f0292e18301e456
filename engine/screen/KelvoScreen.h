// The screen: the Direct3D device of its form's window, its creation, loss and reset, the
// device-resource chains of the family's components, the frame cycle, the numbered blend modes,
// the colour values and the screen-wide tint and transform every submitted vertex goes through.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/screen/KelvoVertex.h"
#include "platform/d3d8/d3d8.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/KelvoComponent.h"

class TForm;

enum TPoolType : int32_t { plManaged = 0, plDefault = 1 };
enum TRenderMode : int32_t { rmHardware = 0, rmReference = 1, rmSoftware = 2 };

// Blend modes for SetBlendMode; any other number selects bmAlpha's factors.
enum : int32_t {
  bmKeep = -1,
  bmAlpha = 0,
  bmAdd = 1,
  bmAddAlpha = 2,
  bmColorBlend = 3,
  bmAddColor = 4,
  bmMultiply = 5,
  bmMultiplyAlpha = 6,
  bmMultiplyInvColor = 7,
  bmMultiplyInvAlpha = 8,
  bmInvert = 9,
  bmSrcColorBoth = 10,
  bmDestColorBoth = 11,
  bmInvSrcColorBoth = 12,
  bmInvDestColorBoth = 13,
};

// Source and destination factors of one blend mode.
struct TBlendFactors {
  D3DBLEND Source;
  D3DBLEND Dest;
};

// The factors of blend modes bmAlpha to bmInvDestColorBoth, indexed by mode.
inline constexpr std::array<TBlendFactors, 14> kKelvoBlendFactors{{
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
    {D3DBLEND_ONE, D3DBLEND_ONE},
    {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
    {D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
    {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
    {D3DBLEND_ZERO, D3DBLEND_SRCALPHA},
    {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
    {D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA},
    {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO},
    {D3DBLEND_SRCCOLOR, D3DBLEND_SRCCOLOR},
    {D3DBLEND_DESTCOLOR, D3DBLEND_DESTCOLOR},
    {D3DBLEND_INVSRCCOLOR, D3DBLEND_INVSRCCOLOR},
    {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVDESTCOLOR},
}};
static_assert(kKelvoBlendFactors.size() == bmInvDestColorBoth + 1);

// One device state the screen relies on, with the value it gives it.
struct TKelvoRenderState {
  bool Stage;  // a state of texture stage 0, else a render state
  DWORD State;
  DWORD Value;
};

// The states a new device is given, in the order they are set; a reset saves them first and
// restores them after.
inline constexpr std::array<TKelvoRenderState, 17> kKelvoRenderStates{{
    {false, D3DRS_LIGHTING, FALSE},
    {false, D3DRS_LASTPIXEL, TRUE},
    {false, D3DRS_CULLMODE, D3DCULL_NONE},
    {false, D3DRS_ZENABLE, D3DZB_TRUE},
    {false, D3DRS_ALPHABLENDENABLE, TRUE},
    {false, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {false, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {false, D3DRS_DITHERENABLE, FALSE},
    {true, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {true, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {true, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {true, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {true, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {true, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {true, D3DTSS_MAGFILTER, D3DTEXF_POINT},
    {true, D3DTSS_MINFILTER, D3DTEXF_NONE},
    {false, D3DRS_FILLMODE, D3DFILL_SOLID},
}};

// Fatal error codes; FatalError shows the text its table gives for each.
constexpr uint32_t KELVOERR_NODIRECT3D = 0x82000001;
constexpr uint32_t KELVOERR_NOCOMPATIBLEDEVICES = 0x08200003;

// A8R8G8B8 from four bytes, given in the order red, green, blue, alpha.
D3DCOLOR MakeColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t Alpha);
// An opaque colour from a TColor; a value with a non-zero top byte is taken to be a packed
// colour already and comes back unchanged (system colours are not resolved).
D3DCOLOR TColorToColor(TColor Value);
// A colour with the given alpha from a TColor, system colours resolved.
D3DCOLOR TColorToColorAlpha(TColor Color, uint8_t Alpha);

class TKelvoScreen : public TComponent {
 public:
  // The owner must be a form: the screen renders into its window.
  explicit TKelvoScreen(TComponent* AOwner);
  ~TKelvoScreen() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  // Makes the device for the window and brings up every device object, then raises OnInit.
  // Any failure ends the program through FatalError. Returns 0.
  int32_t Initialize();
  // The window frames are presented to, screenshots taken from and put back on destruction.
  void SetWindow(HWND Handle) { FWindow = Handle; }

  // ---- Frame cycle ----
  bool CanDraw() const { return FDeviceReady && FActive; }
  // Recovers a lost device when it can be reset; begins a scene when the device is usable.
  void BeginScene();
  // Clears the back buffer, and the depth buffer when ZBuffer is set.
  HRESULT Clear(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t Alpha);
  // Ends the scene begun by BeginScene, takes a requested screenshot and presents the frame.
  void EndScene();
  // Asks for the picture on screen to be saved as a BMP file at the next EndScene.
  void RequestScreenshot(const std::string& FileName);
  bool ScreenshotPending() const { return FScreenshotPending; }

  void SetBlendMode(int32_t Mode);
  int32_t CurrentBlendMode() const { return FCurrentBlendMode; }
  // Sets the tint from a packed colour.
  void SetColor(D3DCOLOR Color);
  D3DCOLOR Color() const { return FColor; }

  // Applies the tint and the screen-wide transform to the vertices in place, copies them into
  // the vertex buffer and makes it the stream source. Count is at most kKelvoVertexCapacity.
  // Returns the stream-source call's result, or the failure of a buffer that could not be filled.
  HRESULT SubmitVertices(TKelvoVertex* Vertices, int32_t Count);
  static constexpr int32_t kKelvoVertexCapacity = 32768;

  IDirect3DDevice8* Device() const { return FDevice.get(); }
  // The present parameters of the device's creation or its last reset.
  const D3DPRESENT_PARAMETERS& PresentParams() const { return FPresentParams; }

  // ---- Published properties ----
  TPoolType Pool() const { return FPool; }
  void SetPool(TPoolType Value) { FPool = Value; }
  float ScaleX() const { return FScaleX; }
  void SetScaleX(float Value) { FScaleX = Value; }
  float ScaleY() const { return FScaleY; }
  void SetScaleY(float Value) { FScaleY = Value; }
  int32_t CenterX() const { return FCenterX; }
  void SetCenterX(int32_t Value) { FCenterX = Value; }
  int32_t CenterY() const { return FCenterY; }
  void SetCenterY(int32_t Value) { FCenterY = Value; }
  int32_t OffsetX() const { return FOffsetX; }
  void SetOffsetX(int32_t Value) { FOffsetX = Value; }
  int32_t OffsetY() const { return FOffsetY; }
  void SetOffsetY(int32_t Value) { FOffsetY = Value; }
  float Rotation() const { return FRotation; }
  void SetRotation(float Value) { FRotation = Value; }
  uint8_t Red() const { return FRed; }
  void SetRed(uint8_t Value);
  uint8_t Green() const { return FGreen; }
  void SetGreen(uint8_t Value);
  uint8_t Blue() const { return FBlue; }
  void SetBlue(uint8_t Value);
  uint8_t Alpha() const { return FAlpha; }
  void SetAlpha(uint8_t Value);
  bool ShowMouseCursor() const { return FShowMouseCursor; }
  void SetShowMouseCursor(bool Value) { FShowMouseCursor = Value; }
  TRenderMode RenderMode() const { return FRenderMode; }
  void SetRenderMode(TRenderMode Value) { FRenderMode = Value; }
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value) { FWidth = Value; }
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value) { FHeight = Value; }
  int32_t bpp() const { return FBpp; }
  // Only 32 and 16 bits are offered; anything but 32 means 16.
  void Setbpp(int32_t Value) { FBpp = Value == 32 ? 32 : 16; }
  bool ZBuffer() const { return FZBuffer; }
  void SetZBuffer(bool Value) { FZBuffer = Value; }
  bool FullScreen() const { return FFullScreen; }
  void SetFullScreen(bool Value) { FFullScreen = Value; }
  bool VSYNC() const { return FVSYNC; }
  void SetVSYNC(bool Value) { FVSYNC = Value; }
  bool BackBufferAccess() const { return FBackBufferAccess; }
  void SetBackBufferAccess(bool Value) { FBackBufferAccess = Value; }
  int32_t BBCount() const { return FBBCount; }
  void SetBBCount(int32_t Value) { FBBCount = Value; }
  void SetOnCreate(TNotifyEvent Value) { FOnCreate = std::move(Value); }
  void SetOnDestroy(TNotifyEvent Value) { FOnDestroy = std::move(Value); }
  void SetOnInit(TNotifyEvent Value) { FOnInit = std::move(Value); }
  void SetOnUnInit(TNotifyEvent Value) { FOnUnInit = std::move(Value); }

 protected:
  // Links image lists and the other linkable kinds inserted into the form to this screen.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool CreateD3DDevice();
  HRESULT CreateDeviceOfMode();
  void FillPresentParams();
  void FillPresentMode();
  void CreateVertexBuffer();
  void SetDefaultRenderStates();
  // Gives one of the screen's states a value.
  void SetState(const TKelvoRenderState& State, DWORD Value);
  void InitDeviceObjects();
  void FreeDeviceObjects();
  void ReleaseDevice();
  HRESULT ResetDevice();
  void SaveRenderStates();
  void RestoreRenderStates();
  void SaveScreenshot(const std::string& FileName);
  [[noreturn]] void FatalError(uint32_t Code);
  void Raise(const TNotifyEvent& Event) {
    if (Event) Event(this);
  }

  TComRef<IDirect3DVertexBuffer8> FVertexBuffer;
  D3DGAMMARAMP FGammaRamp{};
  std::array<DWORD, kKelvoRenderStates.size()> FSavedStates{};
  int32_t FCurrentBlendMode = bmAlpha;
  TForm* FOwnerForm;
  bool FScreenshotPending = false;
  std::string FScreenshotFile;
  bool FDeviceReady = false;
  bool FActive = false;
  HWND FWindow = nullptr;
  D3DCOLOR FColor = 0;
  bool FInScene = false;
  TComRef<IDirect3DDevice8> FDevice;
  TComRef<IDirect3D8> FDirect3D;
  D3DPRESENT_PARAMETERS FPresentParams{};
  RECT FSavedWindowRect{};

  TPoolType FPool = plManaged;
  float FScaleX = 1, FScaleY = 1;
  int32_t FCenterX = 0, FCenterY = 0, FOffsetX = 0, FOffsetY = 0;
  float FRotation = 0;
  uint8_t FRed = 0, FGreen = 0, FBlue = 0, FAlpha = 0;
  bool FShowMouseCursor = true;
  TRenderMode FRenderMode = rmHardware;
  int32_t FWidth = 800, FHeight = 600, FBpp = 16;
  bool FZBuffer = true, FFullScreen = false, FVSYNC = false, FBackBufferAccess = false;
  int32_t FBBCount = 0;
  TNotifyEvent FOnCreate, FOnDestroy, FOnInit, FOnUnInit;
};
