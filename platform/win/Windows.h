// The operating-system calls the components make: windows, timers, message boxes, the beep,
// the cursor, rectangles and the counters. One layer, two backends (platform/win/WindowBackend.h):
// SDL2 when a display is available, and a headless backend (windows kept in memory, the same
// queue and timers) when none is. Everything runs on the one thread of the message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/NearestStretch.h"

using BOOL = int;
using UINT = uint32_t;
using DWORD = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONGLONG = int64_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

struct WindowRecord;
using HWND = WindowRecord*;

struct RECT {
  int32_t left, top, right, bottom;
  bool operator==(const RECT&) const = default;
};
struct POINT {
  int32_t x, y;
};

// A message for a window procedure, as the loop delivers it.
struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};
using TWndMethod = std::function<void(TMessage&)>;

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

// Message box flags and answers.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ICONERROR = 0x10;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// SetWindowPos.
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(intptr_t{-2});
constexpr UINT SWP_SHOWWINDOW = 0x0040;

// ---- Windows ---------------------------------------------------------------------------------

// The size of the frame around a top-level window's client area, the same in both backends:
// the outer rectangle is the client area grown by these.
constexpr int kFrameLeft = 4, kFrameTop = 23, kFrameRight = 4, kFrameBottom = 4;

// A top-level window with an outer rectangle in screen coordinates. It starts hidden.
HWND CreateTopLevelWindow(const std::string& caption, const RECT& outer);
// The procedure that receives a window's messages (a top-level window has none until set).
void SetWindowProc(HWND wnd, TWndMethod proc);
// A hidden window whose messages go to `proc` (no frame, never shown).
HWND AllocateHWnd(TWndMethod proc);
void DeallocateHWnd(HWND wnd);
void DestroyWindow(HWND wnd);
bool IsWindow(HWND wnd);

BOOL GetWindowRect(HWND wnd, RECT* rect);
BOOL GetClientRect(HWND wnd, RECT* rect);
BOOL ClientToScreen(HWND wnd, POINT* point);
BOOL SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
void SetWindowCaption(HWND wnd, const std::string& caption);
void ShowWindow(HWND wnd, bool show);
bool IsWindowVisible(HWND wnd);
bool IsIconic(HWND wnd);

// Shows `pixels` (A8R8G8B8 rows, `pitch` bytes apart) in the client area of `wnd`, stretched to
// it with nearest-neighbour sampling, the rows parted by `split` when given. Headless windows keep
// the stretched picture in memory.
void PresentToWindow(HWND wnd, const uint32_t* pixels, int width, int height, int pitch,
                     const win::RowSplitter& split = {});
// What the window's client area shows now, client-sized (empty before the first present).
const uint32_t* GetPresentedPixels(HWND wnd, int* width, int* height);
// The desktop's size in pixels.
void GetDesktopSize(int* width, int* height);

LRESULT DefWindowProcA(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);

// ---- Message queue ---------------------------------------------------------------------------

void PostMessageA(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Takes the next message (timers that are due included); false when none is pending.
bool PeekMessageA(HWND* wnd, TMessage* msg);
// Sends one message to the window's procedure.
void DispatchMessageA(HWND wnd, TMessage& msg);
// Blocks until a message may be pending (input, a posted message, a due timer or a signal).
void WaitMessage();

// Window timers: WM_TIMER with wparam = id, delivered through the queue. They run on
// timeGetTime(), so a clock set with win::SetClock drives them too.
// Intervals below USER_TIMER_MINIMUM or above USER_TIMER_MAXIMUM are taken as those.
constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;
UINT SetTimer(HWND wnd, UINT id, UINT milliseconds, void* callback);
BOOL KillTimer(HWND wnd, UINT id);

// ---- Counters --------------------------------------------------------------------------------

BOOL QueryPerformanceFrequency(int64_t* frequency);
BOOL QueryPerformanceCounter(int64_t* count);
DWORD timeGetTime();
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);

// ---- Fonts -----------------------------------------------------------------------------------

// A font description; a font handle carries a copy of one.
constexpr int LF_FACESIZE = 32;
constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t DEFAULT_QUALITY = 0;
constexpr uint8_t DEFAULT_PITCH = 0;
struct LOGFONTA {
  int32_t lfHeight;  // < 0: character (em) height in pixels; > 0: cell height; 0: default
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
struct FontRecord;
using HFONT = FontRecord*;
HFONT CreateFontIndirectA(const LOGFONTA* description);
// The description behind a live font handle; false for a handle that is not (or no longer) one.
bool GetFontDescription(HFONT font, LOGFONTA* description);
BOOL DeleteObject(HFONT font);

// ---- Dialogs, beep, cursor, rectangles, process ----------------------------------------------

// Answers IDCANCEL at once, showing nothing, while win::QuitPending().
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
BOOL MessageBeep(UINT type);
// Adds one to (TRUE) or takes one from (FALSE) the cursor display count; returns the new count.
int ShowCursor(BOOL show);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
// Ends the process with `code`, through the backend.
[[noreturn]] void ExitProcess(UINT code);

namespace win {

// Chooses the backend: SDL2 when a display can be opened, otherwise the headless backend, which
// says so once on stderr. Called once at program start; until then the layer runs headless.
void Startup();

// SIGINT and SIGTERM close the main window through the queue.
void SetMainWindow(HWND wnd);
void InstallSignalHandlers();
// The program is asked to end: a SIGINT or SIGTERM has come (until a new main window is set), or
// a WM_CLOSE for the main window waits in the queue. MessageBoxA then shows nothing and answers
// IDCANCEL, and a box already up is closed with that answer, so that the loop gets to the close.
bool QuitPending();

// Which keys are down, indexed by SDL scancode (all up when headless); `count` gets the size.
const uint8_t* KeyboardState(int* count);

// The folder holding the running program's file, where a program finds the files it ships
// with; empty when it cannot be found. The web build has no program file of its own (under node
// the process's is node's), so there it is the current folder: the module's file system's root
// in a page, the folder node was started in otherwise.
std::string ProgramFolder();

// ---- Clock -----------------------------------------------------------------------------------

// What the counters and window timers read: the machine's steady clock, unless a program that
// must step time itself (replaying a run, capturing frames at a fixed rate) sets another.
class Clock {
 public:
  virtual ~Clock() = default;
  // False when there is no high-resolution counter: QueryPerformance* then fail.
  virtual bool HighResolution() const = 0;
  virtual int64_t Frequency() const = 0;  // counts per second
  virtual int64_t Count() const = 0;
  virtual uint32_t Milliseconds() const = 0;  // timeGetTime
  // timeBeginPeriod and timeEndPeriod: a finer timer resolution asked for and given back.
  virtual void BeginPeriod() {}
  virtual void EndPeriod() {}
};
// The layer does not own `clock`; nullptr puts the machine's clock back.
void SetClock(Clock* clock);

}  // namespace win
