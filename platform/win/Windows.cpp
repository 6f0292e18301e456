// The window layer: window records, the message queue and window timers, counters, dialogs,
// the cursor count, fonts and rectangles. What depends on the display lives in the backends.
#include "platform/win/Windows.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <unordered_set>

#include "platform/win/WindowRecord.h"

namespace {

struct QueuedMessage {
  HWND wnd;
  TMessage msg;
};

struct WindowTimer {
  HWND wnd;
  UINT id;
  UINT interval;
  uint32_t due;
};

struct State {
  std::unique_ptr<win::WindowBackend> backend;
  std::unordered_set<HWND> windows;
  std::deque<QueuedMessage> queue;
  std::vector<WindowTimer> timers;
  HWND mainWindow = nullptr;
  win::CounterSource* counter = nullptr;
  win::MessageBoxSink messageBoxSink;
  win::BeepSink beepSink;
  win::ExitHook exitHook;
  int cursorCount = 0;
};

State& state() {
  static State s;
  return s;
}

win::WindowBackend& backend() {
  State& s = state();
  if (!s.backend) s.backend = win::MakeHeadlessBackend();
  return *s.backend;
}

volatile std::sig_atomic_t closeRequested = 0;

void onSignal(int) {
  closeRequested = 1;
}

WindowRecord* live(HWND wnd) {
  return wnd && state().windows.count(wnd) ? wnd : nullptr;
}

// A top-level window is kept within a largest size, as the system keeps windows within their
// maximum tracking size: no stored size can make a window (and the copy of what it shows) vast.
constexpr int64_t kMaxWindowExtent = 8192;

RECT withinLimits(int32_t left, int32_t top, int64_t width, int64_t height) {
  const auto edge = [](int32_t from, int64_t extent) {
    return int32_t(
        std::min<int64_t>(from + std::clamp<int64_t>(extent, 0, kMaxWindowExtent), INT32_MAX));
  };
  return RECT{left, top, edge(left, width), edge(top, height)};
}

void stretchInto(WindowRecord& w, const uint32_t* pixels, int width, int height, int pitch) {
  const int cw = std::max(w.clientWidth(), 0), ch = std::max(w.clientHeight(), 0);
  w.presented.resize(size_t(cw) * size_t(ch));
  w.presentedWidth = cw;
  w.presentedHeight = ch;
  w.stretch.Apply(pixels, width, height, pitch, w.presented.data(), cw, ch);
}

bool takeDueTimer(HWND* wnd, TMessage* msg) {
  const uint32_t now = timeGetTime();
  for (WindowTimer& t : state().timers) {
    if (int32_t(now - t.due) >= 0) {
      t.due = now + t.interval;
      *wnd = t.wnd;
      *msg = TMessage{WM_TIMER, t.id, 0, 0};
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- Windows ---------------------------------------------------------------------------------

HWND CreateTopLevelWindow(const std::string& caption, const RECT& outer) {
  auto* w = new WindowRecord;
  w->caption = caption;
  w->outer = withinLimits(outer.left, outer.top, int64_t(outer.right) - outer.left,
                          int64_t(outer.bottom) - outer.top);
  w->topLevel = true;
  state().windows.insert(w);
  backend().createNative(*w);
  return w;
}

void SetWindowProc(HWND wnd, TWndMethod proc) {
  if (WindowRecord* w = live(wnd)) w->proc = std::move(proc);
}

HWND AllocateHWnd(TWndMethod proc) {
  auto* w = new WindowRecord;
  w->proc = std::move(proc);
  state().windows.insert(w);
  return w;
}

void DeallocateHWnd(HWND wnd) {
  DestroyWindow(wnd);
}

void DestroyWindow(HWND wnd) {
  WindowRecord* w = live(wnd);
  if (!w) return;
  State& s = state();
  std::erase_if(s.timers, [w](const WindowTimer& t) { return t.wnd == w; });
  std::erase_if(s.queue, [w](const QueuedMessage& m) { return m.wnd == w; });
  if (s.mainWindow == w) s.mainWindow = nullptr;
  if (w->topLevel) backend().destroyNative(*w);
  s.windows.erase(w);
  delete w;
}

bool IsWindow(HWND wnd) {
  return live(wnd) != nullptr;
}

BOOL GetWindowRect(HWND wnd, RECT* rect) {
  WindowRecord* w = live(wnd);
  if (!w || !rect) return FALSE;
  *rect = w->outer;
  return TRUE;
}

BOOL GetClientRect(HWND wnd, RECT* rect) {
  WindowRecord* w = live(wnd);
  if (!w || !rect) return FALSE;
  *rect = w->topLevel ? RECT{0, 0, std::max(w->clientWidth(), 0), std::max(w->clientHeight(), 0)}
                      : RECT{0, 0, 0, 0};
  return TRUE;
}

BOOL ClientToScreen(HWND wnd, POINT* point) {
  WindowRecord* w = live(wnd);
  if (!w || !point) return FALSE;
  if (w->topLevel) {
    point->x += w->outer.left + kFrameLeft;
    point->y += w->outer.top + kFrameTop;
  }
  return TRUE;
}

BOOL SetWindowPos(HWND wnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  WindowRecord* w = live(wnd);
  if (!w) return FALSE;
  w->outer = withinLimits(x, y, cx, cy);
  if (flags & SWP_SHOWWINDOW) w->visible = true;
  if (w->topLevel) backend().syncNative(*w);
  return TRUE;
}

void SetWindowCaption(HWND wnd, const std::string& caption) {
  if (WindowRecord* w = live(wnd)) {
    w->caption = caption;
    if (w->topLevel) backend().syncNative(*w);
  }
}

std::string GetWindowCaption(HWND wnd) {
  WindowRecord* w = live(wnd);
  return w ? w->caption : std::string();
}

void ShowWindow(HWND wnd, bool show) {
  if (WindowRecord* w = live(wnd); w && w->topLevel) {
    w->visible = show;
    backend().syncNative(*w);
  }
}

bool IsWindowVisible(HWND wnd) {
  WindowRecord* w = live(wnd);
  return w && w->visible;
}

bool IsIconic(HWND wnd) {
  WindowRecord* w = live(wnd);
  return w && w->minimized;
}

void SetMinimized(HWND wnd, bool minimized) {
  if (WindowRecord* w = live(wnd); w && w->topLevel) {
    w->minimized = minimized;
    backend().syncNative(*w);
  }
}

void PresentToWindow(HWND wnd, const uint32_t* pixels, int width, int height, int pitch) {
  WindowRecord* w = live(wnd);
  if (!w || !w->topLevel || !pixels) return;
  stretchInto(*w, pixels, width, height, pitch);
  backend().present(*w);
}

const uint32_t* GetPresentedPixels(HWND wnd, int* width, int* height) {
  WindowRecord* w = live(wnd);
  const bool any = w && !w->presented.empty();
  if (width) *width = any ? w->presentedWidth : 0;
  if (height) *height = any ? w->presentedHeight : 0;
  return any ? w->presented.data() : nullptr;
}

void GetDesktopSize(int* width, int* height) {
  backend().desktopSize(width, height);
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}

// ---- Message queue ---------------------------------------------------------------------------

void PostMessageA(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  state().queue.push_back({wnd, TMessage{msg, wparam, lparam, 0}});
}

bool PeekMessageA(HWND* wnd, TMessage* msg) {
  State& s = state();
  backend().pollEvents();
  if (closeRequested) {
    closeRequested = 0;
    if (s.mainWindow) PostMessageA(s.mainWindow, WM_CLOSE, 0, 0);
  }
  if (!s.queue.empty()) {
    *wnd = s.queue.front().wnd;
    *msg = s.queue.front().msg;
    s.queue.pop_front();
    return true;
  }
  // Timer messages are made only when nothing else is waiting, as on the desktop.
  return takeDueTimer(wnd, msg);
}

void DispatchMessageA(HWND wnd, TMessage& msg) {
  WindowRecord* w = live(wnd);
  if (w && w->proc) {
    w->proc(msg);
  } else {
    msg.Result = DefWindowProcA(wnd, msg.Msg, msg.WParam, msg.LParam);
  }
}

void WaitMessage() {
  State& s = state();
  if (!s.queue.empty() || closeRequested) return;
  // Wake for the next timer; check for signals at least every 50 ms.
  int timeout = 50;
  const uint32_t now = timeGetTime();
  for (const WindowTimer& t : s.timers)
    timeout = std::min(timeout, std::max(int32_t(t.due - now), 0));
  if (timeout > 0) backend().waitEvents(timeout);
}

UINT SetTimer(HWND wnd, UINT id, UINT milliseconds, void*) {
  if (!live(wnd)) return 0;
  KillTimer(wnd, id);
  // A timer of 0 would otherwise be due on every pass, and the loop would never idle.
  milliseconds = std::clamp(milliseconds, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  state().timers.push_back({wnd, id, milliseconds, timeGetTime() + milliseconds});
  return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND wnd, UINT id) {
  auto& timers = state().timers;
  const auto removed =
      std::erase_if(timers, [&](const WindowTimer& t) { return t.wnd == wnd && t.id == id; });
  return removed ? TRUE : FALSE;
}

// ---- Counters --------------------------------------------------------------------------------

namespace {
int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

BOOL QueryPerformanceFrequency(int64_t* frequency) {
  win::CounterSource* c = state().counter;
  if (c && !c->highResolution) return FALSE;
  *frequency = c ? c->frequency : 1'000'000'000;
  return TRUE;
}

BOOL QueryPerformanceCounter(int64_t* count) {
  win::CounterSource* c = state().counter;
  if (c && !c->highResolution) return FALSE;
  *count = c ? c->count : steadyNanoseconds();
  return TRUE;
}

DWORD timeGetTime() {
  win::CounterSource* c = state().counter;
  return c ? c->milliseconds : DWORD(steadyNanoseconds() / 1'000'000);
}

UINT timeBeginPeriod(UINT) {
  if (win::CounterSource* c = state().counter) ++c->periodRequests;
  return 0;
}

UINT timeEndPeriod(UINT) {
  if (win::CounterSource* c = state().counter) --c->periodRequests;
  return 0;
}

// ---- Fonts -----------------------------------------------------------------------------------

struct FontRecord {
  LOGFONTA description;
};

namespace {
std::unordered_set<HFONT>& fonts() {
  static std::unordered_set<HFONT> set;
  return set;
}
}  // namespace

HFONT CreateFontIndirectA(const LOGFONTA* description) {
  if (!description) return nullptr;
  auto* font = new FontRecord{*description};
  font->description.lfFaceName[LF_FACESIZE - 1] = '\0';
  fonts().insert(font);
  return font;
}

bool GetFontDescription(HFONT font, LOGFONTA* description) {
  if (!fonts().count(font) || !description) return false;
  *description = font->description;
  return true;
}

BOOL DeleteObject(HFONT font) {
  if (!fonts().erase(font)) return FALSE;
  delete font;
  return TRUE;
}

// ---- Dialogs, beep, cursor, rectangles, process ----------------------------------------------

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
  const std::string t = text ? text : "", c = caption ? caption : "";
  if (state().messageBoxSink) return state().messageBoxSink(t, c, type);
  return backend().messageBox(t, c, type);
}

BOOL MessageBeep(UINT type) {
  if (state().beepSink) {
    state().beepSink(type);
  } else {
    std::fputc('\a', stderr);
  }
  return TRUE;
}

int ShowCursor(BOOL show) {
  State& s = state();
  s.cursorCount += show ? 1 : -1;
  backend().showCursor(s.cursorCount >= 0);
  return s.cursorCount;
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (r.left >= r.right || r.top >= r.bottom) r = RECT{0, 0, 0, 0};
  *dst = r;
  return r.right > r.left ? TRUE : FALSE;
}

void ExitProcess(UINT code) {
  if (state().exitHook) state().exitHook(code);
  std::exit(int(code));
}

// ---- Backend choice and seams ----------------------------------------------------------------

namespace win {

void Startup() {
  State& s = state();
  if (s.backend) return;
  s.backend = MakeSdlBackend();
  if (!s.backend) {
    std::fputs("flarwick: no display found; running headless\n", stderr);
    s.backend = MakeHeadlessBackend();
  }
}

void UseHeadless() {
  State& s = state();
  if (!s.backend || !s.backend->headless()) s.backend = MakeHeadlessBackend();
}

bool IsHeadless() {
  return backend().headless();
}

void SetMainWindow(HWND wnd) {
  state().mainWindow = wnd;
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void SetCounterSource(CounterSource* source) {
  state().counter = source;
}
void SetMessageBoxSink(MessageBoxSink sink) {
  state().messageBoxSink = std::move(sink);
}
void SetBeepSink(BeepSink sink) {
  state().beepSink = std::move(sink);
}
void SetExitHook(ExitHook hook) {
  state().exitHook = std::move(hook);
}
int CursorDisplayCount() {
  return state().cursorCount;
}
const uint8_t* KeyboardState(int* count) {
  return backend().keyboardState(count);
}

HWND FindWindowByNative(void* native) {
  if (!native) return nullptr;  // hidden message windows have no native window either
  for (HWND w : state().windows)
    if (w->native == native) return w;
  return nullptr;
}

}  // namespace win
