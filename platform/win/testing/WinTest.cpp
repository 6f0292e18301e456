// The testing backend (the headless one, with what leaves the program handed to the test and
// the keys held down by it) and the hand-set counters.
#include "platform/win/testing/WinTest.h"

#include <array>
#include <memory>

#include "platform/win/WindowBackend.h"
#include "platform/win/WindowRecord.h"

// Lets a test stand in for the user and the system: it sets window state and keys, answers
// dialogs, catches beeps and process exit, and steps the clock by hand. The setters store into one
// shared Seams object, which TestBackend reads whenever the window layer calls it, so they work
// before or after UseHeadless().
void SetMinimized(HWND wnd, bool minimized) {
  // A backend records what the user did straight into the record, as this does.
  if (IsWindow(wnd) && wnd->topLevel) wnd->minimized = minimized;
}

namespace win {
namespace {

// Kept outside the backend, so sinks and hooks survive when UseHeadless() installs a new one.
struct Seams {
  MessageBoxSink messageBox;
  BeepSink beep;
  ExitHook exit;
  int cursorCount = 0;
  // Indexed by the window layer's key index, like the SDL backend's key states.
  std::array<uint8_t, 512> keys{};
};

Seams& TheSeams() {
  static Seams seams;
  return seams;
}

class TestBackend final : public WindowBackend {
 public:
  void CreateNative(WindowRecord& wnd) override { headless_->CreateNative(wnd); }
  void DestroyNative(WindowRecord& wnd) override { headless_->DestroyNative(wnd); }
  void SyncNative(WindowRecord& wnd) override { headless_->SyncNative(wnd); }
  void Present(WindowRecord& wnd) override { headless_->Present(wnd); }
  void PollEvents() override { headless_->PollEvents(); }
  void WaitEvents(int timeoutMs) override { headless_->WaitEvents(timeoutMs); }
  void DesktopSize(int* width, int* height) override { headless_->DesktopSize(width, height); }
  const uint8_t* KeyboardState(int* count) override {
    *count = int(TheSeams().keys.size());
    return TheSeams().keys.data();
  }

  int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) override {
    const MessageBoxSink& sink = TheSeams().messageBox;
    // With no sink set, the headless backend gives the answer.
    return sink ? sink(text, caption, type) : headless_->ShowMessageBox(text, caption, type);
  }
  void Beep(UINT type) override {
    if (const BeepSink& sink = TheSeams().beep) {
      sink(type);
    } else {
      headless_->Beep(type);
    }
  }
  void SetCursorDisplayCount(int count) override { TheSeams().cursorCount = count; }
  void EndProcess(UINT code) override {
    // The hook can throw to get control back to the test; if it returns, the headless backend's
    // EndProcess follows.
    if (TheSeams().exit) TheSeams().exit(code);
    headless_->EndProcess(code);
  }

 private:
  std::unique_ptr<WindowBackend> headless_ = MakeHeadlessBackend();
};

// Reads through to the test's source on each call, so a changed field counts at once. The source
// is borrowed and must outlive its use here.
class CounterClock final : public Clock {
 public:
  CounterSource* source = nullptr;

  bool HighResolution() const override { return source->highResolution; }
  int64_t Frequency() const override { return source->frequency; }
  int64_t Count() const override { return source->count; }
  uint32_t Milliseconds() const override { return source->milliseconds; }
  // Begin and end share one counter, so balanced calls bring it back to where it started.
  void BeginPeriod() override { ++source->periodRequests; }
  void EndPeriod() override { --source->periodRequests; }
};

}  // namespace

void UseHeadless() {
  TheSeams().keys.fill(0);
  InstallBackend(std::make_unique<TestBackend>());
}

// Replaces the whole set of held keys, so an empty span releases them all. Key 0 and keys from 512
// up are ignored: {4, 600} leaves just 4 down.
void SetKeysDown(std::span<const int> keys) {
  std::array<uint8_t, 512>& state = TheSeams().keys;
  state.fill(0);
  for (int key : keys)
    if (key > 0 && size_t(key) < state.size()) state[size_t(key)] = 1;
}

void SetCounterSource(CounterSource* source) {
  static CounterClock clock;
  clock.source = source;
  SetClock(source ? &clock : nullptr);
}

void SetMessageBoxSink(MessageBoxSink sink) {
  TheSeams().messageBox = std::move(sink);
}

void SetBeepSink(BeepSink sink) {
  TheSeams().beep = std::move(sink);
}

void SetExitHook(ExitHook hook) {
  TheSeams().exit = std::move(hook);
}

int CursorDisplayCount() {
  return TheSeams().cursorCount;
}

}  // namespace win
