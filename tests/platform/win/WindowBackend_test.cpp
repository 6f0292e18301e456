// Backends as the window layer drives them: installing one moves the live windows over, and the
// headless backend, the one a new backend is written from, keeps the contract.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "platform/win/WindowBackend.h"
#include "platform/win/testing/WinTest.h"

namespace {

// Hands out a distinct native handle per window and notes what the layer asked of it.
class RecordingBackend final : public win::WindowBackend {
 public:
  // The test gives each backend away to InstallBackend, so what it recorded is kept outside it and
  // can still be read after another backend has taken its place.
  struct Log {
    std::vector<WindowRecord*> created, destroyed;
    // A count the layer does not reach in this test, so that a later -1 can only come from a call
    // to SetCursorDisplayCount.
    int cursorCount = 1000;
  };
  explicit RecordingBackend(Log& log) : log_(log) {}

  void CreateNative(WindowRecord& wnd) override {
    log_.created.push_back(&wnd);
    wnd.native = &wnd.caption;  // any address unique to the window
  }
  // The handle was an address inside the record itself, so there is nothing to free, only the
  // pointer to clear.
  void DestroyNative(WindowRecord& wnd) override {
    log_.destroyed.push_back(&wnd);
    wnd.native = nullptr;
  }
  void SyncNative(WindowRecord&) override {}
  void Present(WindowRecord&) override {}
  void PollEvents() override {}
  void WaitEvents(int) override {}
  void DesktopSize(int* width, int* height) override { *width = *height = 1; }
  int ShowMessageBox(const std::string&, const std::string&, UINT) override { return IDOK; }
  void Beep(UINT) override {}
  void SetCursorDisplayCount(int count) override { log_.cursorCount = count; }
  // The array must outlive the call, so the headless backend held as a member supplies both it and
  // its length.
  const uint8_t* KeyboardState(int* count) override { return headless_->KeyboardState(count); }
  void EndProcess(UINT) override {}

 private:
  Log& log_;
  std::unique_ptr<win::WindowBackend> headless_ = win::MakeHeadlessBackend();
};

TEST(WindowBackend, InstallingOneMovesTopLevelWindowsOver) {
  win::UseHeadless();
  HWND top = CreateTopLevelWindow("top", RECT{10, 20, 330, 260});
  HWND helper = AllocateHWnd([](TMessage&) {});
  // Hidden before any recording backend exists: the -1 expected below has to be passed on by the
  // install itself. It also assumes that the count is 0 when the test starts.
  ShowCursor(FALSE);

  RecordingBackend::Log first, second;
  win::InstallBackend(std::make_unique<RecordingBackend>(first));
  EXPECT_EQ(first.created, std::vector<WindowRecord*>{top});  // the helper has no native window
  EXPECT_EQ(win::FindWindowByNative(top->native), top);
  EXPECT_EQ(first.cursorCount, -1);

  win::InstallBackend(std::make_unique<RecordingBackend>(second));
  EXPECT_EQ(first.destroyed, std::vector<WindowRecord*>{top});
  EXPECT_EQ(second.created, std::vector<WindowRecord*>{top});
  RECT outer{};
  GetWindowRect(top, &outer);
  EXPECT_EQ(outer, (RECT{10, 20, 330, 260}));

  // Brings the count back to 0 for the tests that run after this one in the same process.
  ShowCursor(TRUE);
  DestroyWindow(top);
  DeallocateHWnd(helper);
  EXPECT_EQ(second.destroyed, std::vector<WindowRecord*>{top});
  // Puts the second backend out of use while the log it refers to is still in scope; left
  // installed, it would keep a dangling reference.
  win::UseHeadless();
}

// A test parameter has to be copyable, so it carries a function that makes the backend; a
// unique_ptr member would make it move-only.
struct MadeBackend {
  const char* name;
  std::unique_ptr<win::WindowBackend> (*make)();
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const MadeBackend& made, std::ostream* out) {
  *out << made.name;
}

class DisplaylessBackend : public testing::TestWithParam<MadeBackend> {
 protected:
  // Runs even when an ASSERT has ended the test early, so the backend under test never stays
  // installed.
  void TearDown() override { win::UseHeadless(); }
};

TEST_P(DisplaylessBackend, RunsTheLayerWithoutADisplay) {
  win::InstallBackend(GetParam().make());
  // The frame is added to the outer size, which leaves a client area of 2 x 1 pixels.
  HWND wnd = CreateTopLevelWindow(
      "w", RECT{0, 0, 2 + kFrameLeft + kFrameRight, 1 + kFrameTop + kFrameBottom});
  ShowWindow(wnd, true);
  // One row of four pixels, 16 bytes long, shrinks to two. Sampling at pixel centres takes (0.5 *
  // 4 / 2) = 1 and (1.5 * 4 / 2) = 3, hence frame[1] and frame[3].
  const uint32_t frame[] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  PresentToWindow(wnd, frame, 4, 1, 16);
  int width = 0, height = 0;
  const uint32_t* shown = GetPresentedPixels(wnd, &width, &height);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(std::vector<uint32_t>(shown, shown + 2), (std::vector<uint32_t>{frame[1], frame[3]}));

  int keys = 0;
  const uint8_t* down = win::KeyboardState(&keys);
  ASSERT_NE(down, nullptr);
  ASSERT_GT(keys, 0);
  // Reads the last entry the count promises, so a count longer than the array has a chance to
  // show.
  EXPECT_EQ(down[keys - 1], 0);
  int desktopWidth = 0, desktopHeight = 0;
  GetDesktopSize(&desktopWidth, &desktopHeight);
  EXPECT_GT(desktopWidth, 0);
  EXPECT_GT(desktopHeight, 0);
  EXPECT_EQ(MessageBoxA(wnd, "shown on stderr", "backend test", MB_OKCANCEL), IDOK);
  WaitMessage();  // nothing queued: waits on the backend, and returns
  DestroyWindow(wnd);
}

// GoogleTest allows only letters, digits and underscores in these names, so a new entry's name
// must keep to them.
INSTANTIATE_TEST_SUITE_P(Makers, DisplaylessBackend,
                         testing::Values(MadeBackend{"Headless", win::MakeHeadlessBackend}),
                         [](const auto& made) { return std::string(made.param.name); });

}  // namespace
