// The screen's test bed: the components' common one with beeps caught, the cursor's display
// count noted, and family components that write what the screen asks of them into a journal.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/KelvoComponent.h"
#include "tests/engine/EngineFixture.h"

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

class ScreenTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    cursorBefore = win::CursorDisplayCount();
    win::SetBeepSink([this](UINT Type) { beeps.push_back(Type); });
  }

  void TearDown() override {
    EngineTest::TearDown();
    win::SetBeepSink(nullptr);
  }

  // The screen's events, written into the journal.
  void WatchEvents() {
    screen->SetOnInit([this](TObject* Sender) { Note(Sender, "OnInit"); });
    screen->SetOnUnInit([this](TObject* Sender) { Note(Sender, "OnUnInit"); });
    screen->SetOnDestroy([this](TObject* Sender) { Note(Sender, "OnDestroy"); });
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

  DWORD RenderState(D3DRENDERSTATETYPE State) const {
    DWORD value = 0;
    Device()->GetRenderState(State, &value);
    return value;
  }

  std::vector<UINT> beeps;
  std::vector<std::string> journal;
  int cursorBefore = 0;

 private:
  void Note(TObject* Sender, const std::string& Event) {
    EXPECT_EQ(Sender, screen);
    journal.push_back(Event);
  }
};
