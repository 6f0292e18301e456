// The backend for machines without a display: windows exist only as records, presenting keeps
// the picture in memory, message boxes go to stderr, and waiting is a short sleep.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/win/WindowRecord.h"

namespace win {
namespace {

class HeadlessBackend final : public WindowBackend {
 public:
  bool headless() const override { return true; }
  void createNative(WindowRecord&) override {}
  void destroyNative(WindowRecord&) override {}
  void syncNative(WindowRecord&) override {}
  void present(WindowRecord&) override {}
  void pollEvents() override {}
  void waitEvents(int timeoutMs) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  }
  void desktopSize(int* width, int* height) override {
    *width = 1280;
    *height = 1024;
  }
  int messageBox(const std::string& text, const std::string& caption, UINT) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return IDOK;
  }
  void showCursor(bool) override {}
  const uint8_t* keyboardState(int* count) override {
    static const uint8_t none[512] = {};
    *count = int(sizeof none);
    return none;
  }
};

}  // namespace

std::unique_ptr<WindowBackend> MakeHeadlessBackend() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace win
