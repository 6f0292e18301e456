// The backend for a real display, on SDL2: one SDL window per top-level window, its surface
// filled by PresentToWindow, and SDL's window events turned into window state and WM_CLOSE.
#include <SDL.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/WindowBackend.h"

namespace win {
namespace {

SDL_Window* Native(const WindowRecord& wnd) {
  return static_cast<SDL_Window*>(wnd.native);
}

class SdlBackend final : public WindowBackend {
 public:
  ~SdlBackend() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  void CreateNative(WindowRecord& wnd) override {
    wnd.native = SDL_CreateWindow(wnd.caption.c_str(), wnd.outer.left + kFrameLeft,
                                  wnd.outer.top + kFrameTop, std::max(wnd.ClientWidth(), 1),
                                  std::max(wnd.ClientHeight(), 1), SDL_WINDOW_HIDDEN);
  }

  void DestroyNative(WindowRecord& wnd) override {
    if (wnd.native) SDL_DestroyWindow(Native(wnd));
    wnd.native = nullptr;
  }

  void SyncNative(WindowRecord& wnd) override {
    SDL_Window* w = Native(wnd);
    if (!w) return;
    SDL_SetWindowTitle(w, wnd.caption.c_str());
    SDL_SetWindowPosition(w, wnd.outer.left + kFrameLeft, wnd.outer.top + kFrameTop);
    SDL_SetWindowSize(w, std::max(wnd.ClientWidth(), 1), std::max(wnd.ClientHeight(), 1));
    const Uint32 flags = SDL_GetWindowFlags(w);
    if (wnd.visible && (flags & SDL_WINDOW_HIDDEN)) SDL_ShowWindow(w);
    if (!wnd.visible && (flags & SDL_WINDOW_SHOWN)) SDL_HideWindow(w);
    if (wnd.minimized && !(flags & SDL_WINDOW_MINIMIZED)) SDL_MinimizeWindow(w);
    if (!wnd.minimized && (flags & SDL_WINDOW_MINIMIZED)) SDL_RestoreWindow(w);
  }

  void Present(WindowRecord& wnd) override {
    SDL_Window* w = Native(wnd);
    if (!w || wnd.presented.empty()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(w);
    if (!surface) return;
    // The surface follows the SDL window, which the user may have resized a moment ago.
    const int width = std::min(surface->w, wnd.presentedWidth);
    const int height = std::min(surface->h, wnd.presentedHeight);
    CopyToSurface(wnd, *surface, width, height);
    SDL_UpdateWindowSurface(w);
  }

  // Window surfaces are nearly always 32-bit with red, green and blue where ours are; those take
  // the rows as they are, which is cheaper than SDL's general conversion pixel by pixel.
  static void CopyToSurface(const WindowRecord& wnd, SDL_Surface& surface, int width, int height) {
    const uint32_t format = surface.format->format;
    const auto* source = reinterpret_cast<const uint8_t*>(wnd.presented.data());
    const int sourcePitch = wnd.presentedWidth * 4;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
      SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, source, sourcePitch, format,
                        surface.pixels, surface.pitch);
      return;
    }
    auto* target = static_cast<uint8_t*>(surface.pixels);
    for (int y = 0; y < height; ++y) {
      std::memcpy(target + ptrdiff_t(y) * surface.pitch, source + ptrdiff_t(y) * sourcePitch,
                  size_t(width) * 4);
    }
  }

  void PollEvents() override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type != SDL_WINDOWEVENT) continue;
      HWND wnd = FindWindowByNative(SDL_GetWindowFromID(event.window.windowID));
      if (wnd) OnWindowEvent(*wnd, event.window);
    }
  }

  void WaitEvents(int timeoutMs) override { SDL_WaitEventTimeout(nullptr, timeoutMs); }

  void DesktopSize(int* width, int* height) override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      *width = mode.w;
      *height = mode.h;
    } else {
      *width = 1280;
      *height = 1024;
    }
  }

  // The box lives in a child process, so that this loop stays free to see the program asked to
  // end (a signal, the main window closed) and can then close the box from outside: SDL's own
  // box would hold the thread until the user answers.
  int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) override {
    const pid_t box = fork();
    if (box < 0) return IDOK;  // no box to be had; as if the user had said OK
    if (box == 0) ShowBoxAndExit(text, caption, type);
    setpgid(box, box);  // also done in the child; whichever runs first wins the race
    for (;;) {
      int status = 0;
      const pid_t done = waitpid(box, &status, WNOHANG);
      if (done == box) {
        return WIFEXITED(status) && WEXITSTATUS(status) == IDCANCEL ? IDCANCEL : IDOK;
      }
      if (done < 0 && errno != EINTR) return IDOK;
      PollEvents();
      if (QuitPending()) {
        // The whole group: the box may run in a process of its own below the child.
        kill(-box, SIGTERM);
        while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
        }
        return IDCANCEL;
      }
      SDL_Delay(kBoxPollMs);
    }
  }

  // SDL has no sound of its own for this; the terminal's bell is the nearest.
  void Beep(UINT) override { std::fputc('\a', stderr); }

  void SetCursorDisplayCount(int count) override {
    SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
  }

  const uint8_t* KeyboardState(int* count) override { return SDL_GetKeyboardState(count); }

  void EndProcess(UINT code) override { std::exit(int(code)); }

 private:
  static void OnWindowEvent(WindowRecord& wnd, const SDL_WindowEvent& e) {
    switch (e.event) {
      case SDL_WINDOWEVENT_CLOSE:
        PostMessageA(&wnd, WM_CLOSE, 0, 0);
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
        wnd.minimized = true;
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        wnd.minimized = false;
        break;
      case SDL_WINDOWEVENT_SHOWN:
        wnd.visible = true;
        break;
      case SDL_WINDOWEVENT_HIDDEN:
        wnd.visible = false;
        break;
      case SDL_WINDOWEVENT_MOVED: {
        const int w = wnd.outer.right - wnd.outer.left, h = wnd.outer.bottom - wnd.outer.top;
        wnd.outer.left = e.data1 - kFrameLeft;
        wnd.outer.top = e.data2 - kFrameTop;
        wnd.outer.right = wnd.outer.left + w;
        wnd.outer.bottom = wnd.outer.top + h;
        break;
      }
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        wnd.outer.right = wnd.outer.left + e.data1 + kFrameLeft + kFrameRight;
        wnd.outer.bottom = wnd.outer.top + e.data2 + kFrameTop + kFrameBottom;
        break;
      default:
        break;
    }
  }

  static constexpr Uint32 kBoxPollMs = 20;

  // In the box's child process: never returns. The child shares the parent's connections to the
  // display; anything SDL writes to them from here would upset the parent's, so they are pointed
  // at /dev/null first (the box opens a connection of its own).
  [[noreturn]] static void ShowBoxAndExit(const std::string& text, const std::string& caption,
                                          UINT type) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // the box never outlives the program
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 3; nothing >= 0 && fd < int(sysconf(_SC_OPEN_MAX)) && fd < 4096; ++fd) {
      struct stat info {};
      if (fd != nothing && fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)) dup2(nothing, fd);
    }
    SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
    const bool withCancel = (type & 0xF) == MB_OKCANCEL;
    const Uint32 icon = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data{icon,    nullptr, caption.c_str(), text.c_str(), withCancel ? 2 : 1,
                            buttons, nullptr};
    int pressed = IDOK;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) pressed = IDOK;
    _exit(pressed == IDCANCEL ? IDCANCEL : IDOK);
  }
};

// SDL's own fallbacks draw nowhere; they count as no display.
bool IsRealDriver(const char* name) {
  return name && std::strcmp(name, "dummy") != 0 && std::strcmp(name, "offscreen") != 0 &&
         std::strcmp(name, "evdev") != 0;
}

}  // namespace

std::unique_ptr<WindowBackend> MakeSdlBackend() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
  // SIGINT and SIGTERM are ours: they close the main window through the queue.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Frames are finished in memory; handing them to the window system directly (shared memory
  // on X11) beats uploading them through an OpenGL texture, which on a machine without a GPU
  // is drawn by a software OpenGL and cuts the frame rate by three quarters. A value in the
  // environment still wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  if (!IsRealDriver(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<SdlBackend>();
}

}  // namespace win
