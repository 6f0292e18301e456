// The testing library: the hand-set counters drive the layer's counters and timers, and what
// would leave the program reaches the test instead.
#include "platform/win/testing/WinTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class WinTest : public testing::Test {
 protected:
  void SetUp() override {
    win::UseHeadless();
    win::SetCounterSource(&clock);
    wnd = AllocateHWnd([](TMessage&) {});
  }
  void TearDown() override {
    DeallocateHWnd(wnd);
    win::SetCounterSource(nullptr);
    win::SetMessageBoxSink(nullptr);
    win::SetBeepSink(nullptr);
    win::SetExitHook(nullptr);
  }

  // The messages pending now, timers that are due included.
  std::vector<UINT> Pending() {
    std::vector<UINT> messages;
    HWND from = nullptr;
    TMessage msg{};
    while (PeekMessageA(&from, &msg))
      messages.push_back(msg.Msg == WM_TIMER ? msg.WParam : msg.Msg);
    return messages;
  }

  win::CounterSource clock;
  HWND wnd = nullptr;
};

TEST_F(WinTest, CountersAndTimersFollowTheCounterSource) {
  clock.milliseconds = 0xFFFFFFF0;  // the timer falls due across the wrap
  SetTimer(wnd, 7, 40, nullptr);
  clock.milliseconds += 39;
  EXPECT_TRUE(Pending().empty());
  clock.milliseconds += 1;
  EXPECT_EQ(Pending(), std::vector<UINT>{7});
  EXPECT_TRUE(Pending().empty());

  clock.count = 123;
  int64_t value = 0;
  EXPECT_TRUE(QueryPerformanceCounter(&value));
  EXPECT_EQ(value, 123);
  clock.highResolution = false;
  EXPECT_FALSE(QueryPerformanceFrequency(&value));
  EXPECT_FALSE(QueryPerformanceCounter(&value));
  timeBeginPeriod(1);
  timeBeginPeriod(1);
  timeEndPeriod(1);
  EXPECT_EQ(clock.periodRequests, 1);

  win::SetCounterSource(nullptr);
  EXPECT_TRUE(QueryPerformanceFrequency(&value));
  EXPECT_EQ(clock.periodRequests, 1);  // the machine's clock leaves the source alone
  timeEndPeriod(1);
  EXPECT_EQ(clock.periodRequests, 1);
}

struct ExitRequested {
  UINT code;
};

TEST_F(WinTest, WhatLeavesTheProgramReachesTheSinks) {
  std::vector<std::string> asked;
  win::SetMessageBoxSink([&](const std::string& text, const std::string& caption, UINT) {
    asked.push_back(caption + ": " + text);
    return IDCANCEL;
  });
  std::vector<UINT> beeps;
  win::SetBeepSink([&](UINT type) { beeps.push_back(type); });
  win::SetExitHook([](UINT code) { throw ExitRequested{code}; });

  EXPECT_EQ(MessageBoxA(nullptr, "text", nullptr, MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(asked, std::vector<std::string>{": text"});
  MessageBeep(MB_ICONERROR);
  EXPECT_EQ(beeps, std::vector<UINT>{MB_ICONERROR});
  try {
    ExitProcess(3);
  } catch (const ExitRequested& e) {
    EXPECT_EQ(e.code, 3u);
  }

  const int before = win::CursorDisplayCount();
  EXPECT_EQ(ShowCursor(FALSE), before - 1);
  EXPECT_EQ(win::CursorDisplayCount(), before - 1);
  win::UseHeadless();  // a new backend starts from the layer's count
  EXPECT_EQ(win::CursorDisplayCount(), before - 1);
  ShowCursor(TRUE);
  EXPECT_EQ(win::CursorDisplayCount(), before);
}

TEST_F(WinTest, MinimisingReachesOnlyTopLevelWindows) {
  HWND top = CreateTopLevelWindow("top", RECT{0, 0, 100, 100});
  SetMinimized(top, true);
  SetMinimized(wnd, true);
  EXPECT_TRUE(IsIconic(top));
  EXPECT_FALSE(IsIconic(wnd));
  SetMinimized(top, false);
  EXPECT_FALSE(IsIconic(top));
  DestroyWindow(top);
}

}  // namespace

namespace {

// The held keys as KeyboardState reports them.
std::vector<int> KeysDown() {
  int count = 0;
  const uint8_t* keys = win::KeyboardState(&count);
  std::vector<int> down;
  for (int key = 0; key < count; ++key)
    if (keys[key]) down.push_back(key);
  return down;
}

TEST_F(WinTest, HeldKeysReachTheKeyboardStateUntilANewBackend) {
  EXPECT_TRUE(KeysDown().empty());
  const int keys[] = {4, 82, 511, -1, 512, 4000};  // the last three are outside the layer's range
  win::SetKeysDown(keys);
  EXPECT_EQ(KeysDown(), (std::vector<int>{4, 82, 511}));
  const int fewer[] = {82};
  win::SetKeysDown(fewer);  // the set replaces the keys held before
  EXPECT_EQ(KeysDown(), (std::vector<int>{82}));
  win::UseHeadless();
  EXPECT_TRUE(KeysDown().empty());
}

}  // namespace
