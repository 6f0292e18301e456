// The window layer: window records, the message queue and window timers, counters, dialogs,
// the cursor count, fonts and rectangles. What depends on the display lives in the backends.
#include "platform/win/Windows.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <unordered_set>

#include "platform/win/WindowBackend.h"
#include "platform/win/WindowRecord.h"

namespace {

// Keeps windows as heap records whose addresses serve as handles, and feeds their messages to a
// loop that peeks, dispatches and waits. The state sits in one LayerState reached through Layer().
// Window calls first check the handle against the live set, then change the record, then have the
// backend bring the native window into line. PeekMessageA polls the backend, turns a caught signal
// into WM_CLOSE, and empties the queue before it looks at timers.
struct QueuedMessage {
  HWND wnd;
  TMessage msg;
};

// `due` is a timeGetTime() value that wraps with the 32-bit counter, so compare it by signed
// difference and not with < or >.
struct WindowTimer {
  HWND wnd;
  UINT id;
  UINT interval;
  uint32_t due;
};

class MachineClock final : public win::Clock {
 public:
  bool HighResolution() const override { return true; }
  int64_t Frequency() const override { return 1'000'000'000; }
  int64_t Count() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // The cast keeps the low 32 bits, so the value wraps to 0 after about 49.7 days; timer
  // arithmetic has to allow for that.
  uint32_t Milliseconds() const override { return uint32_t(Count() / 1'000'000); }
};

struct LayerState {
  std::unique_ptr<win::WindowBackend> backend;
  std::unordered_set<HWND> windows;
  std::deque<QueuedMessage> queue;
  std::vector<WindowTimer> timers;
  HWND mainWindow = nullptr;
  MachineClock machineClock;
  win::Clock* clock = &machineClock;
  int cursorCount = 0;
  // A signal has asked the program to end; cleared only by a new main window.
  bool quitting = false;
};

// Built on first use, so calls made during static initialisation of other files find it ready.
LayerState& Layer() {
  static LayerState s;
  return s;
}

// The headless backend is made on first need, so window calls work before Startup() has run.
win::WindowBackend& Backend() {
  LayerState& s = Layer();
  if (!s.backend) s.backend = win::MakeHeadlessBackend();
  return *s.backend;
}

win::Clock& CurrentClock() {
  return *Layer().clock;
}

// The handler may interrupt the loop at any instruction, even inside a queue operation, so it does
// no more than set this flag; PeekMessageA does the real work later on the loop's thread.
volatile std::sig_atomic_t closeRequested = 0;

void OnSignal(int) {
  closeRequested = 1;
}

// Looks the handle up by address without dereferencing it, so a handle to a destroyed window gives
// nullptr instead of a read of freed memory.
WindowRecord* Live(HWND wnd) {
  return wnd && Layer().windows.count(wnd) ? wnd : nullptr;
}

// A top-level window is kept within a largest size, as the system keeps windows within their
// maximum tracking size: no stored size can make a window (and the copy of what it shows) vast.
constexpr int64_t kMaxWindowExtent = 8192;

// Adds in 64 bits and caps the edge at INT32_MAX, so a window far to the right cannot overflow.
// Left 100 with width 10000 gives right 8292; a negative width becomes 0, which makes right equal
// left.
RECT WithinLimits(int32_t left, int32_t top, int64_t width, int64_t height) {
  const auto edge = [](int32_t from, int64_t extent) {
    return int32_t(
        std::min<int64_t>(from + std::clamp<int64_t>(extent, 0, kMaxWindowExtent), INT32_MAX));
  };
  return RECT{left, top, edge(left, width), edge(top, height)};
}

void StretchInto(WindowRecord& w, const uint32_t* pixels, int width, int height, int pitch,
                 const win::RowSplitter& split) {
  // An outer rectangle smaller than its frame gives a negative client size (width 0 gives -8),
  // which would become a huge size_t in the resize below.
  const int cw = std::max(w.ClientWidth(), 0), ch = std::max(w.ClientHeight(), 0);
  w.presented.resize(size_t(cw) * size_t(ch));
  w.presentedWidth = cw;
  w.presentedHeight = ch;
  w.stretch.Apply(pixels, width, height, pitch, w.presented.data(), cw, ch, split);
}

bool TakeDueTimer(HWND* wnd, TMessage* msg) {
  const uint32_t now = timeGetTime();
  for (WindowTimer& t : Layer().timers) {
    // The signed difference stays right across the wrap: with due 5 and now 0xFFFFFFFE it is -7,
    // so the timer is not yet due.
    if (int32_t(now - t.due) >= 0) {
      // Counts from now and not from the old due time, so missed ticks are dropped. With interval
      // 10, due 100 and now 135, one message is made and the next is due at 145.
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
  // The edges are subtracted in 64 bits because a rectangle from far negative to far positive
  // would overflow 32.
  w->outer = WithinLimits(outer.left, outer.top, int64_t(outer.right) - outer.left,
                          int64_t(outer.bottom) - outer.top);
  w->topLevel = true;
  // Registered before the backend is called, so that the handle already counts as live while the
  // native window is being made.
  Layer().windows.insert(w);
  Backend().CreateNative(*w);
  return w;
}

void SetWindowProc(HWND wnd, TWndMethod proc) {
  if (WindowRecord* w = Live(wnd)) w->proc = std::move(proc);
}

// Without topLevel set, the record gets no native window, and the backend calls in this file pass
// it by.
HWND AllocateHWnd(TWndMethod proc) {
  auto* w = new WindowRecord;
  w->proc = std::move(proc);
  Layer().windows.insert(w);
  return w;
}

void DeallocateHWnd(HWND wnd) {
  DestroyWindow(wnd);
}

// Timers and queued messages go with the window; otherwise the loop would still be handed the dead
// handle, or a later window allocated at the same address would receive them. The native window is
// destroyed while the record still exists, since the backend is given that record.
void DestroyWindow(HWND wnd) {
  WindowRecord* w = Live(wnd);
  if (!w) return;
  LayerState& s = Layer();
  std::erase_if(s.timers, [w](const WindowTimer& t) { return t.wnd == w; });
  std::erase_if(s.queue, [w](const QueuedMessage& m) { return m.wnd == w; });
  if (s.mainWindow == w) s.mainWindow = nullptr;
  if (w->topLevel) Backend().DestroyNative(*w);
  s.windows.erase(w);
  delete w;
}

bool IsWindow(HWND wnd) {
  return Live(wnd) != nullptr;
}

BOOL GetWindowRect(HWND wnd, RECT* rect) {
  WindowRecord* w = Live(wnd);
  if (!w || !rect) return FALSE;
  *rect = w->outer;
  return TRUE;
}

BOOL GetClientRect(HWND wnd, RECT* rect) {
  WindowRecord* w = Live(wnd);
  // Client coordinates start at 0,0: an outer size of 648 by 507 gives a client area of 640 by
  // 480.
  if (!w || !rect) return FALSE;
  *rect = w->topLevel ? RECT{0, 0, std::max(w->ClientWidth(), 0), std::max(w->ClientHeight(), 0)}
                      : RECT{0, 0, 0, 0};
  return TRUE;
}

BOOL ClientToScreen(HWND wnd, POINT* point) {
  WindowRecord* w = Live(wnd);
  if (!w || !point) return FALSE;
  // For an outer corner at 100,50 the client point 0,0 becomes 104,73. A hidden helper window has
  // no frame or place, so its points stay as they are.
  if (w->topLevel) {
    point->x += w->outer.left + kFrameLeft;
    point->y += w->outer.top + kFrameTop;
  }
  return TRUE;
}

// Position and size are both taken on each call. SWP_SHOWWINDOW is the one flag acted on: it can
// show a window, but leaving it out does not hide one.
BOOL SetWindowPos(HWND wnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  WindowRecord* w = Live(wnd);
  if (!w) return FALSE;
  w->outer = WithinLimits(x, y, cx, cy);
  if (flags & SWP_SHOWWINDOW) w->visible = true;
  if (w->topLevel) Backend().SyncNative(*w);
  return TRUE;
}

void SetWindowCaption(HWND wnd, const std::string& caption) {
  if (WindowRecord* w = Live(wnd)) {
    w->caption = caption;
    if (w->topLevel) Backend().SyncNative(*w);
  }
}

void ShowWindow(HWND wnd, bool show) {
  if (WindowRecord* w = Live(wnd); w && w->topLevel) {
    w->visible = show;
    Backend().SyncNative(*w);
  }
}

bool IsWindowVisible(HWND wnd) {
  WindowRecord* w = Live(wnd);
  return w && w->visible;
}

bool IsIconic(HWND wnd) {
  WindowRecord* w = Live(wnd);
  return w && w->minimized;
}

void PresentToWindow(HWND wnd, const uint32_t* pixels, int width, int height, int pitch,
                     const win::RowSplitter& split) {
  WindowRecord* w = Live(wnd);
  if (!w || !w->topLevel || !pixels) return;
  // The record is filled first because the backend's Present shows what it finds there.
  StretchInto(*w, pixels, width, height, pitch, split);
  Backend().Present(*w);
}

// The pointer leads into the record's own buffer: the next present may move it and destroying the
// window frees it. The size is that of the last present, which can differ from the client size
// after a resize.
const uint32_t* GetPresentedPixels(HWND wnd, int* width, int* height) {
  WindowRecord* w = Live(wnd);
  const bool any = w && !w->presented.empty();
  if (width) *width = any ? w->presentedWidth : 0;
  if (height) *height = any ? w->presentedHeight : 0;
  return any ? w->presented.data() : nullptr;
}

void GetDesktopSize(int* width, int* height) {
  Backend().DesktopSize(width, height);
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}

// ---- Message queue ---------------------------------------------------------------------------

void PostMessageA(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Layer().queue.push_back({wnd, TMessage{msg, wparam, lparam, 0}});
}

bool PeekMessageA(HWND* wnd, TMessage* msg) {
  LayerState& s = Layer();
  Backend().PollEvents();
  if (closeRequested) {
    // Cleared before the close is posted, so a signal that comes during the steps below is kept
    // for the next call.
    closeRequested = 0;
    // Outlives the queued WM_CLOSE, so QuitPending() stays true while that message is being
    // handled and a dialog opened then is refused.
    s.quitting = true;
    if (s.mainWindow) PostMessageA(s.mainWindow, WM_CLOSE, 0, 0);
  }
  if (!s.queue.empty()) {
    *wnd = s.queue.front().wnd;
    *msg = s.queue.front().msg;
    s.queue.pop_front();
    return true;
  }
  // Timer messages are made only when nothing else is waiting, as on the desktop.
  return TakeDueTimer(wnd, msg);
}

// A message may name a window that has since gone or has no procedure; it then gets the default
// result, 0.
void DispatchMessageA(HWND wnd, TMessage& msg) {
  WindowRecord* w = Live(wnd);
  if (w && w->proc) {
    w->proc(msg);
  } else {
    msg.Result = DefWindowProcA(wnd, msg.Msg, msg.WParam, msg.LParam);
  }
}

void WaitMessage() {
  LayerState& s = Layer();
  // Work already waiting must not be slept on, or a posted message would sit until the next input
  // or timeout.
  if (!s.queue.empty() || closeRequested) return;
  // Wake for the next timer; check for signals at least every 50 ms.
  int timeout = 50;
  const uint32_t now = timeGetTime();
  for (const WindowTimer& t : s.timers)
    timeout = std::min(timeout, std::max(int32_t(t.due - now), 0));
  if (timeout > 0) Backend().WaitEvents(timeout);
}

UINT SetTimer(HWND wnd, UINT id, UINT milliseconds, void*) {
  if (!Live(wnd)) return 0;
  // Setting an id again on the same window replaces its timer, so one pair of window and id does
  // not tick twice.
  KillTimer(wnd, id);
  // A timer of 0 would otherwise be due on every pass, and the loop would never idle.
  milliseconds = std::clamp(milliseconds, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  // The upper limit on the interval keeps the due time less than half the counter's range ahead,
  // which the signed comparison in TakeDueTimer relies on.
  Layer().timers.push_back({wnd, id, milliseconds, timeGetTime() + milliseconds});
  return id == 0 ? 1 : id;
}

// TakeDueTimer hands its messages straight to the caller and queues none, so removing the record
// is enough to stop the ticks.
BOOL KillTimer(HWND wnd, UINT id) {
  auto& timers = Layer().timers;
  const auto removed =
      std::erase_if(timers, [&](const WindowTimer& t) { return t.wnd == wnd && t.id == id; });
  return removed ? TRUE : FALSE;
}

// ---- Counters --------------------------------------------------------------------------------

BOOL QueryPerformanceFrequency(int64_t* frequency) {
  if (!CurrentClock().HighResolution()) return FALSE;
  *frequency = CurrentClock().Frequency();
  return TRUE;
}

BOOL QueryPerformanceCounter(int64_t* count) {
  if (!CurrentClock().HighResolution()) return FALSE;
  *count = CurrentClock().Count();
  return TRUE;
}

DWORD timeGetTime() {
  return CurrentClock().Milliseconds();
}

UINT timeBeginPeriod(UINT) {
  CurrentClock().BeginPeriod();
  return 0;
}

UINT timeEndPeriod(UINT) {
  CurrentClock().EndPeriod();
  return 0;
}

// ---- Fonts -----------------------------------------------------------------------------------

struct FontRecord {
  LOGFONTA description;
};

namespace {
// The set of live handles, which lets a stale or repeated handle be refused without touching its
// memory.
std::unordered_set<HFONT>& Fonts() {
  static std::unordered_set<HFONT> set;
  return set;
}
}  // namespace

HFONT CreateFontIndirectA(const LOGFONTA* description) {
  if (!description) return nullptr;
  auto* font = new FontRecord{*description};
  // A caller's name may fill all 32 characters with no terminator; the copy is always ended, at
  // the cost of the last one.
  font->description.lfFaceName[LF_FACESIZE - 1] = '\0';
  Fonts().insert(font);
  return font;
}

bool GetFontDescription(HFONT font, LOGFONTA* description) {
  if (!Fonts().count(font) || !description) return false;
  *description = font->description;
  return true;
}

BOOL DeleteObject(HFONT font) {
  // Erasing first doubles as the validity check: a second delete of the same handle finds nothing
  // and returns FALSE.
  if (!Fonts().erase(font)) return FALSE;
  delete font;
  return TRUE;
}

// ---- Dialogs, beep, cursor, rectangles, process ----------------------------------------------

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
  // Nothing may hold up a program that is asked to end: no box is shown, the answer is Cancel.
  if (win::QuitPending()) return IDCANCEL;
  return Backend().ShowMessageBox(text ? text : "", caption ? caption : "", type);
}

BOOL MessageBeep(UINT type) {
  Backend().Beep(type);
  return TRUE;
}

// Calls must balance: two hides from 0 give -2, and the pointer is back only after two shows.
int ShowCursor(BOOL show) {
  LayerState& s = Layer();
  s.cursorCount += show ? 1 : -1;
  Backend().SetCursorDisplayCount(s.cursorCount);
  return s.cursorCount;
}

// Built in a local, so `dst` may be one of the inputs. Rectangles that merely touch do not
// intersect: spans 0 to 10 and 10 to 20 give left 10 and right 10, hence an empty result and
// FALSE.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (r.left >= r.right || r.top >= r.bottom) r = RECT{0, 0, 0, 0};
  *dst = r;
  return r.right > r.left ? TRUE : FALSE;
}

void ExitProcess(UINT code) {
  Backend().EndProcess(code);
  std::exit(int(code));  // a backend that breaks its contract still ends the process
}

// ---- Backend, signals, keyboard, clock ------------------------------------------------------

namespace win {

void Startup() {
  // A backend already in place is kept, whether installed by a caller or made by Backend() on
  // first need.
  if (Layer().backend) return;
  std::unique_ptr<WindowBackend> display = MakeSdlBackend();
  if (!display) {
    // Named as it was started, so that any program on this layer says so in its own name.
    std::fprintf(stderr, "%s: no display found; running headless\n", program_invocation_short_name);
    display = MakeHeadlessBackend();
  }
  InstallBackend(std::move(display));
}

void InstallBackend(std::unique_ptr<WindowBackend> backend) {
  LayerState& s = Layer();
  // Top-level windows move over: their native windows are made again on the new backend.
  for (HWND w : s.windows)
    if (w->topLevel && s.backend) s.backend->DestroyNative(*w);
  // The assignment destroys the old backend, so its native windows had to be given back above.
  s.backend = std::move(backend);
  s.backend->SetCursorDisplayCount(s.cursorCount);
  for (HWND w : s.windows) {
    if (!w->topLevel) continue;
    s.backend->CreateNative(*w);
    // A new native window starts hidden, so the record's shown state and place have to be applied
    // again.
    s.backend->SyncNative(*w);
  }
}

void SetMainWindow(HWND wnd) {
  LayerState& s = Layer();
  s.mainWindow = wnd;
  s.quitting = false;
}

// Looks at three stages of a close: a signal not yet peeked, one already turned into a message,
// and a WM_CLOSE still queued for the main window. It takes nothing from the queue.
bool QuitPending() {
  const LayerState& s = Layer();
  if (closeRequested || s.quitting) return true;
  return s.mainWindow && std::any_of(s.queue.begin(), s.queue.end(), [&s](const QueuedMessage& m) {
           return m.wnd == s.mainWindow && m.msg.Msg == WM_CLOSE;
         });
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

const uint8_t* KeyboardState(int* count) {
  return Backend().KeyboardState(count);
}

// Due times already stored are not converted to the new clock, so set it before starting timers.
void SetClock(Clock* clock) {
  LayerState& s = Layer();
  s.clock = clock ? clock : &s.machineClock;
}

HWND FindWindowByNative(void* native) {
  if (!native) return nullptr;  // hidden message windows have no native window either
  for (HWND w : Layer().windows)
    if (w->native == native) return w;
  return nullptr;
}

}  // namespace win
