// Construction, stored settings, present parameters, device creation and its failures, the
// device-resource chains, linking of family components and destruction.
#include <algorithm>
#include <array>

#include "platform/vcl/FormReader.h"
#include "platform/vcl/Rtti.h"
#include "tests/engine/screen/ScreenFixture.h"

namespace {

// Adds a check that reads the device's states back and compares them with the screen's own table,
// for use after creation and after a reset.
class ScreenSetupTest : public ScreenTest {
 protected:
  void ExpectDeviceInTheScreenStates() const {
    for (const TKelvoRenderState& state : kKelvoRenderStates) {
      // A start value that stands out keeps a getter that writes nothing from passing for a state
      // that should be zero.
      DWORD value = 0xDEADu;
      // The table mixes two kinds of state, told apart by the Stage flag; texture stage states are
      // read from stage 0.
      if (state.Stage)
        Device()->GetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(state.State), &value);
      else
        Device()->GetRenderState(D3DRENDERSTATETYPE(state.State), &value);
      EXPECT_EQ(value, state.Value)
          << (state.Stage ? "stage state " : "render state ") << state.State;
    }
  }
};

TEST_F(ScreenSetupTest, ConstructionSetsTheProcessSeparatorAndTheInitialSettings) {
  // The separator is global to the process, so it is spoiled first and the screen built anew: the
  // constructor has to put the point back for 1.5 to print as "1.5".
  DecimalSeparator = ',';
  delete screen;
  screen = Create<TKelvoScreen>(form);
  EXPECT_EQ(FloatToStr(1.5), "1.5");

  EXPECT_EQ(screen->Pool(), plManaged);
  EXPECT_EQ(screen->RenderMode(), rmHardware);
  EXPECT_EQ(screen->Width(), 800);
  EXPECT_EQ(screen->Height(), 600);
  EXPECT_EQ(screen->bpp(), 16);
  EXPECT_EQ(screen->BBCount(), 0);
  EXPECT_TRUE(screen->ZBuffer());
  EXPECT_TRUE(screen->ShowMouseCursor());
  EXPECT_FALSE(screen->FullScreen());
  EXPECT_FALSE(screen->VSYNC());
  EXPECT_FALSE(screen->BackBufferAccess());
  EXPECT_EQ(screen->ScaleX(), 1.0f);
  EXPECT_EQ(screen->ScaleY(), 1.0f);
  EXPECT_EQ(screen->Rotation(), 0.0f);
  EXPECT_EQ(screen->Color(), 0xFFFFFFFFu);
  // Four channels of at most 255 reach 1020 only when each one is 255, so the separate bytes agree
  // with the packed white above.
  EXPECT_EQ(screen->Red() + screen->Green() + screen->Blue() + screen->Alpha(), 4 * 255);
  EXPECT_EQ(screen->CurrentBlendMode(), bmAlpha);
  EXPECT_FALSE(screen->CanDraw());
  EXPECT_EQ(screen->Device(), nullptr);
}

TEST_F(ScreenSetupTest, OwnerMustBeAForm) {
  TComponent* plain = Create<TComponent>(nullptr);
  // The constructor refuses an owner that is not a form by throwing, so no screen is left to
  // delete here, only the plain owner.
  EXPECT_THROW(Create<TKelvoScreen>(plain), Exception);
  delete plain;
}

// A form class whose method the stored OnInit can name.
class TScreenForm : public TForm {
 public:
  explicit TScreenForm(TComponent* AOwner) : TForm(AOwner) {}
  // Publishes ScreenInit under its name, which is how the text "OnInit = ScreenInit" in the stored
  // form can be tied to the method. The table is built on the first call and shared afterwards.
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TScreenForm>("TScreenForm", &TForm::StaticClassInfo())
            .Method("ScreenInit", &TScreenForm::ScreenInit)
            .Build();
    return info;
  }
  // Without this override the object would report TForm's class information, which does not list
  // ScreenInit.
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  void ScreenInit(TObject*) { ++inits; }
  int inits = 0;
};

TEST_F(ScreenSetupTest, StoredSettingsGoThroughTheWriters) {
  // The nested screen is named in the data only by its class name, so the class must be registered
  // before the form is read.
  RegisterClass(TKelvoScreen::StaticClassInfo());
  // Where the constructor's values are known, the stored ones differ from them, so a property that
  // was skipped would show. The exception is bpp: 24 is not kept and ends as 16, the same as the
  // initial depth.
  const std::string data =
      "object Form2: TScreenForm\n"
      "  object KelvoScreen2: TKelvoScreen\n"
      "    Pool = plDefault\n"
      "    ScaleX = 2.5\n"
      "    CenterX = 7\n"
      "    OffsetY = -3\n"
      "    Rotation = 45\n"
      "    Red = 128\n"
      "    ShowMouseCursor = False\n"
      "    RenderMode = rmReference\n"
      "    Width = 640\n"
      "    bpp = 24\n"
      "    ZBuffer = False\n"
      "    BBCount = 2\n"
      "    OnInit = ScreenInit\n"
      "  end\n"
      "end\n";
  auto* stored = Create<TScreenForm>(nullptr);
  ReadComponentData(*stored, {reinterpret_cast<const uint8_t*>(data.data()), data.size()}, "test");
  auto* s = dynamic_cast<TKelvoScreen*>(stored->FindComponent("KelvoScreen2"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Pool(), plDefault);
  EXPECT_EQ(s->ScaleX(), 2.5f);
  EXPECT_EQ(s->CenterX(), 7);
  EXPECT_EQ(s->OffsetY(), -3);
  EXPECT_EQ(s->Rotation(), 45.0f);
  EXPECT_EQ(s->Color(), 0xFF80FFFFu);  // the byte writer keeps the packed tint
  EXPECT_FALSE(s->ShowMouseCursor());
  EXPECT_EQ(s->RenderMode(), rmReference);
  EXPECT_EQ(s->Width(), 640);
  EXPECT_EQ(s->bpp(), 16);
  EXPECT_FALSE(s->ZBuffer());
  EXPECT_EQ(s->BBCount(), 2);
  // The stored reference mode has been checked by now; the device itself is created in hardware
  // mode.
  s->SetRenderMode(rmHardware);
  s->Initialize();
  // The count proves that the handler was bound to this form instance and that Initialize fired it
  // once.
  EXPECT_EQ(stored->inits, 1);
  delete stored;
}

TEST_F(ScreenSetupTest, BppStoresOnly32Or16) {
  // Anything but 32 is stored as 16, so 24 goes down to 16 and 8 goes up to it.
  for (const auto& [written, stored] :
       std::array<std::pair<int, int>, 4>{{{32, 32}, {24, 16}, {8, 16}, {16, 16}}}) {
    screen->Setbpp(written);
    EXPECT_EQ(screen->bpp(), stored) << "written " << written;
  }
}

TEST_F(ScreenSetupTest, WindowedParametersFollowTheWindowAndTheDesktop) {
  // In a window 700 by 500 is taken as it stands and without a beep; the same size in full screen
  // is replaced by 800 by 600.
  screen->SetWidth(700);
  screen->SetHeight(500);
  screen->SetZBuffer(false);
  screen->SetVSYNC(true);
  screen->Setbpp(32);
  screen->Initialize();
  const D3DPRESENT_PARAMETERS& p = screen->PresentParams();
  EXPECT_TRUE(beeps.empty());
  EXPECT_EQ(p.BackBufferWidth, 700u);
  EXPECT_EQ(p.BackBufferHeight, 500u);
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);  // the desktop's, whatever bpp says
  EXPECT_EQ(p.BackBufferCount, 1u);                // asked as 0, filled in by the device
  // In a window the count the device filled in stays in the present parameters, and the property
  // keeps its 0. In full screen the property takes over the settled count.
  EXPECT_EQ(screen->BBCount(), 0);
  EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(p.hDeviceWindow, form->Handle());
  EXPECT_EQ(p.Windowed, TRUE);
  EXPECT_EQ(p.EnableAutoDepthStencil, FALSE);
  // The depth format is filled in even with the depth buffer switched off; Direct3D ignores it
  // while EnableAutoDepthStencil is false.
  EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(p.Flags, 0u);
  EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
  // VSYNC was set to true above, yet the interval stays at the default: Direct3D 8 accepts no
  // other interval for a windowed device.
  EXPECT_EQ(p.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
  EXPECT_EQ(D3DTestBackBuffer(Device()).width, 700);
  EXPECT_TRUE(screen->CanDraw());
}

// The first five fields are the settings written to the screen; the rest are the present
// parameters and the number of beeps expected from them.
struct FullScreenCase {
  int width, height, bpp, bbCount;
  bool vsync;
  UINT backWidth, backHeight;
  D3DFORMAT format;
  UINT backCount;
  UINT interval;
  size_t beeps;
};

class FullScreenParameters : public ScreenTest,
                             public ::testing::WithParamInterface<FullScreenCase> {};

TEST_P(FullScreenParameters, FollowTheAcceptedSizesAndTheDepth) {
  const FullScreenCase& c = GetParam();
  screen->SetFullScreen(true);
  screen->SetWidth(c.width);
  screen->SetHeight(c.height);
  screen->Setbpp(c.bpp);
  screen->SetBBCount(c.bbCount);
  screen->SetVSYNC(c.vsync);
  screen->SetBackBufferAccess(true);
  screen->Initialize();
  const D3DPRESENT_PARAMETERS& p = screen->PresentParams();
  // Each beep is recorded by its type, so this expects as many entries of type 0 as the case
  // names, and an empty list for an accepted size.
  EXPECT_EQ(beeps, std::vector<UINT>(c.beeps, 0u));
  EXPECT_EQ(p.BackBufferWidth, c.backWidth);
  EXPECT_EQ(p.BackBufferHeight, c.backHeight);
  // A refused size changes the back buffer but not the properties: after asking for 700 by 500,
  // Width and Height still read 700 and 500 while the buffer is 800 by 600.
  EXPECT_EQ(screen->Width(), c.width);
  EXPECT_EQ(screen->Height(), c.height);
  EXPECT_EQ(p.BackBufferFormat, c.format);
  EXPECT_EQ(p.BackBufferCount, c.backCount);
  EXPECT_EQ(screen->BBCount(), int(c.backCount));
  EXPECT_EQ(p.FullScreen_PresentationInterval, c.interval);
  EXPECT_EQ(p.Windowed, FALSE);
  EXPECT_EQ(p.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
  EXPECT_NE(Device(), nullptr);
}

// Two of the sizes are refused, 700 by 500 and 640 by 480 turned on its side; each costs one beep
// and falls back to 800 by 600. Depth 16 gives R5G6B5 and 32 gives A8R8G8B8. Back buffer counts of
// 0 and -4 both end as 1, while 2 is kept.
INSTANTIATE_TEST_SUITE_P(
    Screen, FullScreenParameters,
    ::testing::Values(FullScreenCase{700, 500, 16, 0, false, 800, 600, D3DFMT_R5G6B5, 1,
                                     D3DPRESENT_INTERVAL_IMMEDIATE, 1},
                      FullScreenCase{640, 480, 32, 0, true, 640, 480, D3DFMT_A8R8G8B8, 1,
                                     D3DPRESENT_INTERVAL_ONE, 0},
                      FullScreenCase{1280, 1024, 16, 2, false, 1280, 1024, D3DFMT_R5G6B5, 2,
                                     D3DPRESENT_INTERVAL_IMMEDIATE, 0},
                      FullScreenCase{480, 640, 32, -4, false, 800, 600, D3DFMT_A8R8G8B8, 1,
                                     D3DPRESENT_INTERVAL_IMMEDIATE, 1}));

TEST_F(ScreenSetupTest, InitializeSetsTheDefaultStatesBuffersAndCursor) {
  screen->SetShowMouseCursor(false);
  EXPECT_EQ(screen->Initialize(), 0);
  // Hiding the cursor lowers the system's display count by exactly one; a second hide would need a
  // second show to undo it.
  EXPECT_EQ(win::CursorDisplayCount(), cursorBefore - 1);
  ExpectDeviceInTheScreenStates();
  // One call for each state, and one more for the minification filter, given point sampling
  // before it is switched off.
  const auto stageStates = std::count_if(kKelvoRenderStates.begin(), kKelvoRenderStates.end(),
                                         [](const TKelvoRenderState& S) { return S.Stage; });
  // The counts have not been cleared since the device was created, so they cover all of
  // Initialize, and a state set twice would make the totals too high.
  const D3DDeviceCallCounts counts = D3DTestCallCounts(Device());
  EXPECT_EQ(counts.SetRenderState, int(kKelvoRenderStates.size() - size_t(stageStates)));
  EXPECT_EQ(counts.SetTextureStageState, int(stageStates) + 1);

  DWORD fvf = 0;
  Device()->GetVertexShader(&fvf);
  EXPECT_EQ(fvf, 0x144u);
  TComRef<IDirect3DVertexBuffer8> stream;
  UINT stride = 0;
  Device()->GetStreamSource(0, &stream, &stride);
  EXPECT_TRUE(stream);
  EXPECT_EQ(stride, 28u);
  // Room for exactly 32768 vertices.
  BYTE* data = nullptr;
  // 32768 vertices of 28 bytes make 917504 bytes. Locking that many succeeds and one byte more
  // fails, which pins the buffer's size from both sides.
  EXPECT_EQ(stream->Lock(0, 917504, &data, 0), D3D_OK);
  stream->Unlock();
  EXPECT_NE(stream->Lock(0, 917505, &data, 0), D3D_OK);

  // The ramp is linear, with entry i holding i * 256: entry 1 is 256 and entry 255 is 65280.
  D3DGAMMARAMP ramp{};
  Device()->GetGammaRamp(&ramp);
  EXPECT_EQ(ramp.red[0], 0);
  EXPECT_EQ(ramp.green[1], 256);
  EXPECT_EQ(ramp.blue[255], 65280);
}

TEST_F(ScreenSetupTest, AResetDeviceIsGivenTheScreenStatesAgain) {
  screen->Initialize();
  // The second argument makes the lost device ready for a reset; BeginScene notices this and
  // carries the reset out.
  D3DTestLoseDevice(Device(), true);
  screen->BeginScene();
  // Stops here if no reset took place, since the states would then match merely because Initialize
  // had set them.
  ASSERT_EQ(D3DTestCallCounts(Device()).Reset, 1);
  ExpectDeviceInTheScreenStates();
}

TEST_F(ScreenSetupTest, HardwareFallsBackToSoftwareOnce) {
  // One failure uses up the hardware attempt; the software attempt that follows succeeds and is
  // recorded in RenderMode, without a message to the user.
  D3DTestFailCreateDevice(1);
  screen->Initialize();
  EXPECT_EQ(screen->RenderMode(), rmSoftware);
  EXPECT_TRUE(screen->CanDraw());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ScreenSetupTest, FailedCreationIsFatal) {
  const std::vector<TShownBox> expected{
      {"Could not find any compatible Direct3D\ndevices.", "Error", MB_OKCANCEL},
      {"This application will now exit.", "Error", MB_OKCANCEL}};
  // The number of failures matches the attempts each mode has: hardware needs two, because its
  // software fallback must fail as well, while software and reference need one. RenderMode
  // afterwards names the last mode tried.
  struct Case {
    TRenderMode mode;
    int failures;
    TRenderMode modeAfter;
  };
  // The reference device gets a single try: one failure is enough to end the program.
  for (const Case& c : {Case{rmHardware, 2, rmSoftware}, Case{rmReference, 1, rmReference},
                        Case{rmSoftware, 1, rmSoftware}}) {
    SCOPED_TRACE(c.mode);
    boxes.clear();
    delete screen;
    // A failed Initialize can leave RenderMode changed, as hardware turns into software, so each
    // case begins with a new screen.
    screen = Create<TKelvoScreen>(form);
    screen->SetShowMouseCursor(false);
    screen->SetRenderMode(c.mode);
    D3DTestFailCreateDevice(c.failures);
    // Read just before Initialize, so the difference below is the net effect of the failure path:
    // one show, although the screen was told to hide the cursor.
    const int cursor = win::CursorDisplayCount();
    EXPECT_EQ(InitializeExpectingExit(), 1u);
    EXPECT_EQ(screen->RenderMode(), c.modeAfter);
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(win::CursorDisplayCount(), cursor + 1);  // shown over the message
    EXPECT_EQ(screen->Device(), nullptr);
    EXPECT_FALSE(screen->CanDraw());
  }
}

TEST_F(ScreenSetupTest, FailedCapabilityQueryIsReportedAsNoCompatibleDevice) {
  WatchEvents();
  // Creation itself succeeds here and the query after it fails, so unlike in the test above there
  // is a device that has to be released again.
  D3DTestFailGetDeviceCaps(1);
  EXPECT_EQ(InitializeExpectingExit(), 1u);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Could not find any compatible Direct3D\ndevices.");
  EXPECT_EQ(screen->Device(), nullptr);
  EXPECT_FALSE(screen->CanDraw());
  EXPECT_TRUE(journal.empty());  // no OnInit for a device that was given back
  EXPECT_EQ(D3DTestLiveObjects(), liveObjectsBefore) << "device and Direct3D object released";
}

TEST_F(ScreenSetupTest, ChainsServeTheKindsInTheirOrder) {
  WatchEvents();
  // Stored against the order of service: the chains must not simply follow the form.
  AddProbe(TKelvoKind::kkInput, "input");
  AddProbe(TKelvoKind::kkFont, "font");
  AddProbe(TKelvoKind::kkImageList, "images");
  AddProbe(TKelvoKind::kkVideo, "video");
  // The fader is on the form but appears in neither expected list: neither chain calls it.
  AddProbe(TKelvoKind::kkFader, "fader");
  AddProbe(TKelvoKind::kkGUI, "gui");
  screen->Initialize();
  // The screen's own event comes last, when the components have been served.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"images.InitDevice", "input.InitDevice", "font.InitDevice",
                                      "video.InitDevice", "gui.InitDevice", "OnInit"}));
  journal.clear();
  delete screen;
  screen = nullptr;
  // Release has an order of its own and is not the first chain reversed: the input probe gets no
  // call and the GUI comes last. OnUnInit follows the components, and OnDestroy ends the sequence.
  EXPECT_EQ(journal, (std::vector<std::string>{"video.FreeDevice(false)", "font.FreeDevice(false)",
                                               "images.FreeDevice(false)", "gui.FreeDevice(false)",
                                               "OnUnInit", "OnDestroy"}));
}

TEST_F(ScreenSetupTest, InsertionLinksOnlyTheLinkableKinds) {
  struct Case {
    TKelvoKind kind;
    bool linked;
  };
  // The second screen lives on a form of its own, so the probes inserted into the first form have
  // one screen there to link to.
  TKelvoScreen* other = Create<TKelvoScreen>(Create<TForm>(nullptr));
  for (const Case& c : {Case{TKelvoKind::kkImageList, true}, Case{TKelvoKind::kkFader, true},
                        Case{TKelvoKind::kkBitmapFont, true}, Case{TKelvoKind::kkPrimitives, true},
                        Case{TKelvoKind::kkVideo, true}, Case{TKelvoKind::kkSurface, true},
                        Case{TKelvoKind::kkFlexiGrid, true}, Case{TKelvoKind::kkFont, false},
                        Case{TKelvoKind::kkGUI, false}, Case{TKelvoKind::kkInput, false}}) {
    // A probe that already names another screen: the kinds that link take this one anyway.
    // Built without joining (the global new, past Create), so the link can be set first.
    auto* probe = ::new TProbe(form, c.kind, "probe", &journal);
    probe->KelvoScreen = other;
    // This is the step at which the probe joins the form, so the link set above is already in
    // place: linkable kinds have it overwritten, the others keep it.
    probe->AfterConstruction();
    EXPECT_EQ(probe->KelvoScreen, c.linked ? screen : other) << int(c.kind);
  }
  // Removing a component leaves the others' links alone.
  auto* kept = dynamic_cast<TProbe*>(form->Components(1));
  // Deletes the neighbour of the kept probe, whose link must still point at the screen afterwards.
  delete form->Components(2);
  EXPECT_EQ(kept->KelvoScreen, screen);
  // The form owns the second screen, so deleting the form frees both.
  delete other->Owner();
}

TEST_F(ScreenSetupTest, DestructionReleasesEverythingAndPutsTheWindowBack) {
  WatchEvents();
  HWND window = form->Handle();
  SetWindowPos(window, nullptr, 40, 30, 500, 400, 0);
  screen->Initialize();
  // Moves and shrinks the window after Initialize, so that the destructor has something to put
  // back. The rectangle expected below is the earlier place: left 40 plus width 500 is 540, top 30
  // plus height 400 is 430.
  SetWindowPos(window, nullptr, 0, 0, 100, 100, 0);
  // Taken after Initialize, so the comparison below measures the destructor's own change to the
  // cursor count.
  const int cursor = win::CursorDisplayCount();
  journal.clear();
  delete screen;
  screen = nullptr;
  EXPECT_EQ(journal, (std::vector<std::string>{"OnUnInit", "OnDestroy"}));
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect, (RECT{40, 30, 540, 430}));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(win::CursorDisplayCount(), cursor + 1);
  // A count equal to the one from before the test means that no Direct3D object, the vertex buffer
  // included, was left with an open reference.
  EXPECT_EQ(D3DTestLiveObjects(), liveObjectsBefore);
}

}  // namespace
