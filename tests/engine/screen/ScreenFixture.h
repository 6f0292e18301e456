// The screen's test bed: a headless form holding a screen, message boxes, beeps and the exit
// caught, and family components that write what the screen asks of them into a journal.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/screen/KelvoScreen.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/KelvoComponent.h"
#include "platform/win/Windows.h"

// Thrown by the exit hook, so that a fatal error ends the test's call instead of the process.
struct TExitRequested {
  UINT code;
};

struct TMessageBox {
  std::string text;
  std::string caption;
  UINT type;
  bool operator==(const TMessageBox&) const = default;
};

// A family component of a chosen kind.
class TProbe : public TComponent, public IKelvoComponent {
 public:
  TProbe(TComponent* AOwner, TKelvoKind Kind, std::string Label, std::vector<std::string>* Journal)
      : TComponent(AOwner), FKind(Kind), FLabel(std::move(Label)), FJournal(Journal) {}

  TKelvoKind KelvoKind() const override { return FKind; }
  void InitDevice() override { FJournal->push_back(FLabel + ".InitDevice"); }
  void FreeDevice(bool ReleaseTextures) override {
    FJournal->push_back(FLabel + (ReleaseTextures ? ".FreeDevice(true)" : ".FreeDevice(false)"));
  }
  void SetKelvoScreen(TKelvoScreen* Value) override { KelvoScreen = Value; }

  TKelvoScreen* KelvoScreen = nullptr;

 private:
  TKelvoKind FKind;
  std::string FLabel;
  std::vector<std::string>* FJournal;
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UseHeadless();
    liveObjectsBefore = D3DTestLiveObjects();
    cursorBefore = win::CursorDisplayCount();
    win::SetMessageBoxSink([this](const std::string& text, const std::string& caption, UINT type) {
      boxes.push_back({text, caption, type});
      return IDOK;
    });
    win::SetBeepSink([this](UINT type) { beeps.push_back(type); });
    win::SetExitHook([](UINT code) { throw TExitRequested{code}; });
    form = Create<TForm>(nullptr);
    screen = Create<TKelvoScreen>(form);
  }

  void TearDown() override {
    delete form;
    D3DTestFailCreateDevice(0);
    D3DTestFailGetDeviceCaps(0);
    win::SetMessageBoxSink(nullptr);
    win::SetBeepSink(nullptr);
    win::SetExitHook(nullptr);
    EXPECT_EQ(D3DTestLiveObjects(), liveObjectsBefore) << "a device object was not released";
  }

  // The screen's events, written into the journal.
  void WatchEvents() {
    screen->SetOnInit([this](TObject* Sender) { note(Sender, "OnInit"); });
    screen->SetOnUnInit([this](TObject* Sender) { note(Sender, "OnUnInit"); });
    screen->SetOnDestroy([this](TObject* Sender) { note(Sender, "OnDestroy"); });
  }

  TProbe* AddProbe(TKelvoKind Kind, const std::string& Label) {
    return Create<TProbe>(form, Kind, Label, &journal);
  }

  // Runs Initialize where it is expected to end the program; returns the exit code.
  UINT InitializeExpectingExit() {
    try {
      screen->Initialize();
    } catch (const TExitRequested& exit) {
      return exit.code;
    }
    ADD_FAILURE() << "Initialize returned";
    return 0;
  }

  IDirect3DDevice8* device() const { return screen->Device(); }

  DWORD renderState(D3DRENDERSTATETYPE State) const {
    DWORD value = 0;
    device()->GetRenderState(State, &value);
    return value;
  }

  TForm* form = nullptr;
  TKelvoScreen* screen = nullptr;
  std::vector<TMessageBox> boxes;
  std::vector<UINT> beeps;
  std::vector<std::string> journal;
  int liveObjectsBefore = 0;
  int cursorBefore = 0;

 private:
  void note(TObject* Sender, const std::string& Event) {
    EXPECT_EQ(Sender, screen);
    journal.push_back(Event);
  }
};
