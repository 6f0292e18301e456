// The backend for a browser page. The first top-level window takes the page's canvas, sized to
// its client area; presented frames are copied into it, the window's caption becomes the page's
// title, keys pressed on the page become the keyboard state, and a hidden page minimises the
// window (which takes the device away, as minimising does on the desktop).
//
// The program's message loop is the desktop's, a loop that never returns. Rather than turn it
// inside out into a per-frame callback for the browser (which would change the loop on every
// platform), the program is linked with ASYNCIFY and suspends itself where it waits: in
// WaitEvents, after each present until the browser's next animation frame, and in a loop that
// has not presented for a while (a lost device draws nothing). That paces the demo to the
// display as a desktop compositor does, and costs one suspension per frame.
#include "platform/win/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

// ---- The page -------------------------------------------------------------------------------

// clang-format off
EM_ASYNC_JS(void, AwaitAnimationFrame, (), {
  await new Promise(resolve => requestAnimationFrame(resolve));
});

EM_ASYNC_JS(void, AwaitTimeout, (int milliseconds), {
  await new Promise(resolve => setTimeout(resolve, milliseconds));
});

EM_JS(void, SizeCanvas, (int width, int height, int visible), {
  const canvas = document.getElementById('canvas');
  if (!canvas) return;
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  canvas.style.visibility = visible ? 'visible' : 'hidden';
});

EM_JS(void, SetPageTitle, (const char* caption), {
  document.title = UTF8ToString(caption);
});

// `rgba` holds width * height pixels, bytes in the canvas's order.
EM_JS(void, DrawToCanvas, (const uint8_t* rgba, int width, int height), {
  const canvas = document.getElementById('canvas');
  if (!canvas || canvas.width !== width || canvas.height !== height) return;
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
  // When the first frame appeared after the page's start, and how many have been shown: what
  // the page can tell of the program from outside.
  Module.firstFrameMs ||= performance.now();
  Module.framesShown = (Module.framesShown || 0) + 1;
});

EM_JS(int, ScreenWidth, (), { return screen.width; });
EM_JS(int, ScreenHeight, (), { return screen.height; });

EM_JS(int, AskPage, (const char* text, const char* caption, int withCancel), {
  const message = UTF8ToString(caption) + '\n\n' + UTF8ToString(text);
  console.error(message);
  if (withCancel) return confirm(message) ? 1 : 0;
  alert(message);
  return 1;
});

EM_JS(void, ShowPointer, (int show), {
  const canvas = document.getElementById('canvas');
  if (canvas) canvas.style.cursor = show ? 'default' : 'none';
});

EM_JS(int, InPage, (), { return typeof document !== 'undefined' ? 1 : 0; });
// clang-format on

namespace win {
namespace {

// ---- Keys -----------------------------------------------------------------------------------

// The page names keys by their place on the keyboard (KeyboardEvent.code); the layer indexes
// them by USB usage, as SDL's scancodes do. Letters and digits follow by rule (KeyA is 4, Digit1
// is 30, Digit0 39); the rest are listed.
struct PageKey {
  std::string_view code;
  int scancode;
};

constexpr std::array kPageKeys{
    PageKey{"Enter", 40},
    PageKey{"Escape", 41},
    PageKey{"Backspace", 42},
    PageKey{"Tab", 43},
    PageKey{"Space", 44},
    PageKey{"Minus", 45},
    PageKey{"Equal", 46},
    PageKey{"BracketLeft", 47},
    PageKey{"BracketRight", 48},
    PageKey{"Backslash", 49},
    PageKey{"Semicolon", 51},
    PageKey{"Quote", 52},
    PageKey{"Backquote", 53},
    PageKey{"Comma", 54},
    PageKey{"Period", 55},
    PageKey{"Slash", 56},
    PageKey{"CapsLock", 57},
    PageKey{"F1", 58},
    PageKey{"F2", 59},
    PageKey{"F3", 60},
    PageKey{"F4", 61},
    PageKey{"F5", 62},
    PageKey{"F6", 63},
    PageKey{"F7", 64},
    PageKey{"F8", 65},
    PageKey{"F9", 66},
    PageKey{"F10", 67},
    PageKey{"F11", 68},
    PageKey{"F12", 69},
    PageKey{"PrintScreen", 70},
    PageKey{"ScrollLock", 71},
    PageKey{"Pause", 72},
    PageKey{"Insert", 73},
    PageKey{"Home", 74},
    PageKey{"PageUp", 75},
    PageKey{"Delete", 76},
    PageKey{"End", 77},
    PageKey{"PageDown", 78},
    PageKey{"ArrowRight", 79},
    PageKey{"ArrowLeft", 80},
    PageKey{"ArrowDown", 81},
    PageKey{"ArrowUp", 82},
    PageKey{"NumLock", 83},
    PageKey{"NumpadDivide", 84},
    PageKey{"NumpadMultiply", 85},
    PageKey{"NumpadSubtract", 86},
    PageKey{"NumpadAdd", 87},
    PageKey{"NumpadEnter", 88},
    PageKey{"Numpad1", 89},
    PageKey{"Numpad2", 90},
    PageKey{"Numpad3", 91},
    PageKey{"Numpad4", 92},
    PageKey{"Numpad5", 93},
    PageKey{"Numpad6", 94},
    PageKey{"Numpad7", 95},
    PageKey{"Numpad8", 96},
    PageKey{"Numpad9", 97},
    PageKey{"Numpad0", 98},
    PageKey{"NumpadDecimal", 99},
    PageKey{"IntlBackslash", 100},
    PageKey{"ContextMenu", 101},
    PageKey{"ControlLeft", 224},
    PageKey{"ShiftLeft", 225},
    PageKey{"AltLeft", 226},
    PageKey{"MetaLeft", 227},
    PageKey{"ControlRight", 228},
    PageKey{"ShiftRight", 229},
    PageKey{"AltRight", 230},
    PageKey{"MetaRight", 231},
};

// 0 for a key the layer has no index for.
int ScancodeOfPageKey(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return 4 + (code[3] - 'A');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5] == '0' ? 39 : 30 + (code[5] - '1');
  for (const PageKey& key : kPageKeys)
    if (key.code == code) return key.scancode;
  return 0;
}

// ---- The backend ----------------------------------------------------------------------------

constexpr int kKeyCount = 512;
// A paced loop that has not let the browser in for this long does so on its next poll.
constexpr double kLongestWithoutYieldMs = 50;

class WebBackend final : public WindowBackend {
 public:
  explicit WebBackend(bool paced) : paced_(paced) {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnBlur);
    emscripten_set_visibilitychange_callback(this, true, OnVisibility);
    EmscriptenVisibilityChangeEvent state;
    if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS)
      pageHidden_ = state.hidden;
  }

  ~WebBackend() override {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
  }

  // The page has one canvas: the first top-level window takes it, later ones live as records.
  void CreateNative(WindowRecord& wnd) override {
    if (canvasOwner_) return;
    canvasOwner_ = &wnd;
    wnd.native = &canvas_;
  }

  void DestroyNative(WindowRecord& wnd) override {
    if (canvasOwner_ != &wnd) return;
    SizeCanvas(0, 0, false);
    canvasOwner_ = nullptr;
    wnd.native = nullptr;
  }

  void SyncNative(WindowRecord& wnd) override {
    if (canvasOwner_ != &wnd) return;
    SizeCanvas(std::max(wnd.ClientWidth(), 0), std::max(wnd.ClientHeight(), 0), wnd.visible);
    SetPageTitle(wnd.caption.c_str());
  }

  void Present(WindowRecord& wnd) override {
    if (canvasOwner_ == &wnd && !wnd.presented.empty()) {
      // Ours are 0xAARRGGBB words; the canvas takes bytes R, G, B, A, opaque.
      rgba_.resize(wnd.presented.size());
      std::transform(wnd.presented.begin(), wnd.presented.end(), rgba_.begin(), [](uint32_t p) {
        return 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
      });
      DrawToCanvas(reinterpret_cast<const uint8_t*>(rgba_.data()), wnd.presentedWidth,
                   wnd.presentedHeight);
    }
    if (paced_) YieldToBrowser();
  }

  void PollEvents() override {
    if (paced_ && emscripten_get_now() - lastYield_ > kLongestWithoutYieldMs) YieldToBrowser();
    // The page reports its visibility at any time; the window follows it here, on the loop.
    if (canvasOwner_) canvasOwner_->minimized = pageHidden_;
  }

  void WaitEvents(int timeoutMs) override {
    AwaitTimeout(timeoutMs);
    lastYield_ = emscripten_get_now();
  }

  void DesktopSize(int* width, int* height) override {
    *width = ScreenWidth();
    *height = ScreenHeight();
  }

  int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) override {
    const bool withCancel = (type & 0xF) == MB_OKCANCEL;
    return AskPage(text.c_str(), caption.c_str(), withCancel) ? IDOK : IDCANCEL;
  }

  // A page has no system sound; the console's error stream is the nearest.
  void Beep(UINT) override { std::fputc('\a', stderr); }

  void SetCursorDisplayCount(int count) override { ShowPointer(count >= 0); }

  const uint8_t* KeyboardState(int* count) override {
    *count = kKeyCount;
    return keys_.data();
  }

  void EndProcess(UINT code) override { std::exit(int(code)); }

 private:
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* self) {
    const int scancode = ScancodeOfPageKey(event->code);
    if (scancode == 0) return false;
    static_cast<WebBackend*>(self)->keys_[size_t(scancode)] = type == EMSCRIPTEN_EVENT_KEYDOWN;
    return true;  // the page does not scroll on the arrows or the space bar
  }

  // Keys released while the page has no focus never report it: none stays down.
  static EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* self) {
    static_cast<WebBackend*>(self)->keys_.fill(0);
    return false;
  }

  static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
    static_cast<WebBackend*>(self)->pageHidden_ = event->hidden;
    return false;
  }

  void YieldToBrowser() {
    AwaitAnimationFrame();
    lastYield_ = emscripten_get_now();
  }

  bool paced_;
  double lastYield_ = 0;
  bool pageHidden_ = false;
  WindowRecord* canvasOwner_ = nullptr;
  char canvas_ = 0;  // what the canvas owner's native pointer points at
  std::array<uint8_t, kKeyCount> keys_{};
  std::vector<uint32_t> rgba_;
};

}  // namespace

std::unique_ptr<WindowBackend> MakeWebBackend(bool yieldOnPresent) {
  return std::make_unique<WebBackend>(yieldOnPresent);
}

void WaitForBrowserFrame() {
  AwaitAnimationFrame();
}

// The layer asks for the display by this name on every platform. In a page the display is the
// canvas; under node (the tests) there is none, and the layer runs headless.
std::unique_ptr<WindowBackend> MakeSdlBackend() {
  if (!InPage()) return nullptr;
  return MakeWebBackend(/*paced=*/true);
}

}  // namespace win
