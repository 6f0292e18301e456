// The application's loop: messages before idling, the idle event's Done flag, window timers,
// exceptions reported and survived, and closing the main form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/win/testing/WinTest.h"

namespace {

// Drives the application's message loop step by step, with the time source and the message box
// replaced by ones the tests control. The fixture's counter moves only when a test advances it,
// and its sink keeps the text of each box, so timers and error reports can be checked exactly.
// Tests take messages in a handler made with AllocateHWnd or act from OnIdle, then turn the loop
// with HandleMessage, ProcessMessages or Run. The replacements refer to the fixture, so TearDown
// has to remove them. The last test stands apart and checks how a frame is shown in a window.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UseHeadless();
    win::SetCounterSource(&clock);
    win::SetMessageBoxSink([this](const std::string& text, const std::string&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    // The handlers capture locals of the test by reference and must not outlive it on the shared
    // Application.
    Application->OnIdle = nullptr;
    win::SetCounterSource(nullptr);
    win::SetMessageBoxSink(nullptr);
  }
  win::CounterSource clock;
  std::vector<std::string> boxes;
};

TEST_F(ApplicationTest, PendingMessagesComeBeforeTheIdleEvent) {
  std::vector<std::string> order;
  HWND wnd =
      AllocateHWnd([&](TMessage& m) { order.push_back("message " + std::to_string(m.Msg)); });
  Application->OnIdle = [&](TObject*, bool& Done) {
    order.push_back("idle");
    Done = false;  // keep the loop from waiting
  };
  PostMessageA(wnd, WM_USER, 0, 0);
  PostMessageA(wnd, WM_USER + 1, 0, 0);
  // One turn takes one message, so two turns empty the queue and the third finds nothing and
  // idles. WM_USER is 1024.
  for (int i = 0; i < 3; ++i) Application->HandleMessage();
  EXPECT_EQ(order, (std::vector<std::string>{"message 1024", "message 1025", "idle"}));
  DeallocateHWnd(wnd);
}

TEST_F(ApplicationTest, WindowTimersArriveAsTimerMessagesWhenDue) {
  std::vector<WPARAM> ticks;
  HWND wnd = AllocateHWnd([&](TMessage& m) {
    if (m.Msg == WM_TIMER) ticks.push_back(m.WParam);
  });
  SetTimer(wnd, 7, 33, nullptr);
  Application->ProcessMessages();
  EXPECT_TRUE(ticks.empty());
  // One millisecond short of the 33 asked for; the next one makes the timer due.
  clock.milliseconds += 32;
  Application->ProcessMessages();
  EXPECT_TRUE(ticks.empty());
  clock.milliseconds += 1;
  Application->ProcessMessages();
  EXPECT_EQ(ticks, std::vector<WPARAM>{7});
  // A second tick is due by now, but the timer is killed before messages are processed, so it must
  // not arrive.
  clock.milliseconds += 33;
  KillTimer(wnd, 7);
  Application->ProcessMessages();
  EXPECT_EQ(ticks.size(), 1u);
  DeallocateHWnd(wnd);
}

TEST_F(ApplicationTest, TimersShorterThanTenMillisecondsRunEveryTen) {
  int ticks = 0;
  HWND wnd = AllocateHWnd([&](TMessage& m) { ticks += m.Msg == WM_TIMER; });
  for (UINT interval : {0u, 5u}) {
    SCOPED_TRACE(interval);
    ticks = 0;
    // The second pass sets timer 1 again without killing it, and its time must count from this
    // call: 9 ms later is still too early.
    SetTimer(wnd, 1, interval, nullptr);
    clock.milliseconds += 9;
    Application->ProcessMessages();
    EXPECT_EQ(ticks, 0);
    clock.milliseconds += 1;
    Application->ProcessMessages();
    EXPECT_EQ(ticks, 1);
  }
  DeallocateHWnd(wnd);
}

TEST_F(ApplicationTest, AnExceptionInTheIdleEventIsReportedAndTheLoopGoesOn) {
  int calls = 0;
  Application->OnIdle = [&](TObject*, bool& Done) {
    Done = false;
    // The count goes up before the throw, so only the first call fails and the second shows the
    // loop still running.
    if (++calls == 1) throw Exception("idle went wrong");
  };
  Application->HandleMessage();
  Application->HandleMessage();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(boxes, std::vector<std::string>{"idle went wrong"});
}

class TPlainForm : public TForm {
 public:
  using TForm::TForm;
};

TEST_F(ApplicationTest, ClosingTheMainFormEndsTheLoop) {
  // Run leaves its application terminated, so the test uses one of its own and not the shared one.
  TApplication app;
  TPlainForm* form = nullptr;
  app.CreateForm(form);
  EXPECT_EQ(app.MainForm(), form);
  int idles = 0;
  app.OnIdle = [&](TObject*, bool& Done) {
    Done = false;
    // The loop takes this message before it idles again, which is why the count stays at 3.
    if (++idles == 3) PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
  };
  app.Run();  // returns only once the close arrives
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(idles, 3);
  EXPECT_TRUE(form->Visible());
}

TEST(WindowTest, PresentingStretchesTheFrameToTheClientArea) {
  win::UseHeadless();
  // The rectangle given is the outer one, so the frame's sizes are added to leave a client area of
  // 4x2.
  HWND wnd = CreateTopLevelWindow(
      "t", RECT{10, 20, 10 + 4 + kFrameLeft + kFrameRight, 20 + 2 + kFrameTop + kFrameBottom});
  RECT client{};
  GetClientRect(wnd, &client);
  EXPECT_EQ(client, (RECT{0, 0, 4, 2}));
  POINT origin{0, 0};
  ClientToScreen(wnd, &origin);
  EXPECT_EQ(origin.x, 10 + kFrameLeft);
  EXPECT_EQ(origin.y, 20 + kFrameTop);
  // A 2x2 frame shown in 4x2 pixels: each column twice.
  const uint32_t frame[] = {1, 2, 3, 4};
  // The last argument is the distance between rows in bytes: two pixels of 4 bytes each.
  PresentToWindow(wnd, frame, 2, 2, 8);
  int w = 0, h = 0;
  const uint32_t* shown = GetPresentedPixels(wnd, &w, &h);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(shown, shown + w * h),
            (std::vector<uint32_t>{1, 1, 2, 2, 3, 3, 4, 4}));
  DestroyWindow(wnd);
  EXPECT_FALSE(IsWindow(wnd));
}

}  // namespace
