// Asking the program to end: what makes it pending, that no message box is shown meanwhile, and
// that a new main window starts afresh.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/win/Windows.h"
#include "platform/win/testing/WinTest.h"

namespace {

// Checks when the program counts as about to end, and that MessageBoxA then answers IDCANCEL
// without reaching the sink. A signal stays pending even after its WM_CLOSE is taken, until
// SetMainWindow is called; a WM_CLOSE posted to the main window counts only while queued. This
// state is global, so SetUp registers a new main window and TearDown empties the queue.
class QuitPendingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UseHeadless();
    win::InstallSignalHandlers();
    win::SetMessageBoxSink([this](const std::string&, const std::string&, UINT) {
      ++shown;
      return IDOK;
    });
    main = CreateTopLevelWindow("main", RECT{0, 0, 100, 100});
    win::SetMainWindow(main);
  }
  void TearDown() override {
    Drain();
    win::SetMessageBoxSink(nullptr);
    DestroyWindow(main);
    win::SetMainWindow(nullptr);
  }
  void Drain() {
    HWND wnd;
    TMessage msg;
    // Messages are taken but not dispatched, so a WM_CLOSE never reaches the window and main stays
    // alive.
    while (PeekMessageA(&wnd, &msg)) {
    }
  }
  HWND main = nullptr;
  int shown = 0;
};

TEST_F(QuitPendingTest, ASignalHoldsBackEveryBoxUntilANewMainWindow) {
  EXPECT_FALSE(win::QuitPending());
  EXPECT_EQ(MessageBoxA(nullptr, "shown", "", MB_OKCANCEL), IDOK);
  // raise returns only after the handler has run, so the result can be checked at once.
  std::raise(SIGTERM);
  EXPECT_TRUE(win::QuitPending());
  EXPECT_EQ(MessageBoxA(nullptr, "held back", "", MB_OKCANCEL), IDCANCEL);
  Drain();  // the signal becomes a WM_CLOSE and is taken: still pending
  EXPECT_TRUE(win::QuitPending());
  EXPECT_EQ(MessageBoxA(nullptr, "held back", "", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(shown, 1);
  win::SetMainWindow(main);
  EXPECT_FALSE(win::QuitPending());
  EXPECT_EQ(MessageBoxA(nullptr, "shown", "", MB_OKCANCEL), IDOK);
  EXPECT_EQ(shown, 2);
}

TEST_F(QuitPendingTest, AClosePendingForTheMainWindowCountsOnlyWhileQueued) {
  HWND other = CreateTopLevelWindow("other", RECT{0, 0, 10, 10});
  PostMessageA(other, WM_CLOSE, 0, 0);
  PostMessageA(main, WM_USER, 0, 0);
  EXPECT_FALSE(win::QuitPending()) << "another window's close, or another message";
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(win::QuitPending());
  // Even a box with only an OK button answers IDCANCEL when held back.
  EXPECT_EQ(MessageBoxA(nullptr, "held back", "", MB_OK), IDCANCEL);
  Drain();
  EXPECT_FALSE(win::QuitPending());
  EXPECT_EQ(shown, 0);
  DestroyWindow(other);
}

}  // namespace
