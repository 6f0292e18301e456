// The backend for machines without a display: windows exist only as records, presenting keeps
// the picture in memory, message boxes and the beep go to stderr, and waiting is a short sleep.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/win/WindowBackend.h"

namespace win {
namespace {

class HeadlessBackend final : public WindowBackend {
 public:
  void CreateNative(WindowRecord&) override {}
  void DestroyNative(WindowRecord&) override {}
  void SyncNative(WindowRecord&) override {}
  void Present(WindowRecord&) override {}
  void PollEvents() override {}
  void WaitEvents(int timeoutMs) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  }
  void DesktopSize(int* width, int* height) override {
    *width = 1280;
    *height = 1024;
  }
  int ShowMessageBox(const std::string& text, const std::string& caption, UINT) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return IDOK;
  }
  void Beep(UINT) override { std::fputc('\a', stderr); }
  void SetCursorDisplayCount(int) override {}
  const uint8_t* KeyboardState(int* count) override {
    static const uint8_t none[512] = {};
    *count = int(sizeof none);
    return none;
  }
  void EndProcess(UINT code) override { std::exit(int(code)); }
};

}  // namespace

std::unique_ptr<WindowBackend> MakeHeadlessBackend() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace win
