// The frame timer, driven by a counter source of the test's own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/timer/KelvoTimer.h"
#include "platform/vcl/Forms.h"
#include "platform/win/testing/WinTest.h"

namespace {

constexpr int64_t kFrequency = 1'000'000;  // counts per second

class KelvoTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UseHeadless();
    clock.frequency = kFrequency;
    win::SetCounterSource(&clock);
    win::SetMessageBoxSink([this](const std::string& text, const std::string&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    owner = Create<TComponent>(nullptr);
  }
  void TearDown() override {
    delete owner;
    Application->OnIdle = nullptr;
    win::SetCounterSource(nullptr);
    win::SetMessageBoxSink(nullptr);
  }

  TKelvoTimer* makeTimer() {
    TKelvoTimer* timer = Create<TKelvoTimer>(owner);
    timer->SetOnTimer([this](TObject*) { ++ticks; });
    return timer;
  }
  // The demo form's stored settings.
  TKelvoTimer* makeDemoTimer() {
    TKelvoTimer* timer = makeTimer();
    timer->SetMinFPS(0);
    timer->SetMaxFPS(0);
    return timer;
  }
  // One idle pass of the loop, after `counts` more counts; returns Done.
  bool pass(int64_t counts) {
    clock.count += counts;
    bool done = true;
    if (Application->OnIdle) Application->OnIdle(Application, done);
    return done;
  }

  win::CounterSource clock;
  TComponent* owner = nullptr;
  int ticks = 0;
  std::vector<std::string> boxes;
};

TEST_F(KelvoTimerTest, DemoSettingsTickOnEveryPassWithTheElapsedSeconds) {
  TKelvoTimer* timer = makeDemoTimer();
  EXPECT_FALSE(Application->OnIdle);  // disabled: nothing installed
  timer->SetEnabled(true);
  ASSERT_TRUE(Application->OnIdle);
  EXPECT_FALSE(pass(12'500));
  EXPECT_EQ(ticks, 1);
  EXPECT_FLOAT_EQ(timer->Delta(), 0.0125f);
  EXPECT_FLOAT_EQ(timer->FrameFactor(), 0.0125f);
  for (int i = 0; i < 78; ++i) pass(12'500);  // 0.9875 s after enabling
  EXPECT_EQ(timer->FPS(), 0);
  pass(12'500);  // a full second: the window closes before this pass ticks
  EXPECT_EQ(timer->FPS(), 79);
  EXPECT_EQ(ticks, 80);
  pass(2'000'000);
  EXPECT_FLOAT_EQ(timer->Delta(), 2.0f);  // no cap under the demo settings
  EXPECT_FALSE(timer->FPSWarning());
}

TEST_F(KelvoTimerTest, ConstructionDefaultsHoldBackCapAndWarn) {
  TKelvoTimer* timer = makeTimer();  // MinFPS 10, MaxFPS 120
  EXPECT_EQ(timer->MinFPS(), 10);
  EXPECT_EQ(timer->MaxFPS(), 120);
  timer->SetEnabled(true);
  pass(kFrequency / 120 - 1);
  EXPECT_EQ(ticks, 0);  // under 1/120 s: held back
  pass(1);
  EXPECT_EQ(ticks, 1);
  for (int i = 1; i <= 9; ++i) {
    pass(kFrequency);  // a slow pass: one second elapsed
    EXPECT_FLOAT_EQ(timer->Delta(), 0.1f);
    EXPECT_FALSE(timer->FPSWarning()) << i;
  }
  pass(kFrequency);
  EXPECT_TRUE(timer->FPSWarning());  // the tenth slow pass in a row
  pass(kFrequency);
  EXPECT_TRUE(timer->FPSWarning());
  pass(kFrequency / 60);
  EXPECT_FALSE(timer->FPSWarning());
}

TEST_F(KelvoTimerTest, TargetRateHoldsTicksBackAndMeasuresInFrames) {
  TKelvoTimer* timer = makeDemoTimer();
  timer->SetTargetFPS(50);
  timer->SetEnabled(true);
  pass(kFrequency / 50 - 1);
  EXPECT_EQ(ticks, 0);
  pass(kFrequency / 100 + 1);  // 1.5 frames since enabling
  EXPECT_EQ(ticks, 1);
  EXPECT_FLOAT_EQ(timer->FrameFactor(), 1.5f);
  EXPECT_FLOAT_EQ(timer->Delta(), 0.03f);
}

TEST_F(KelvoTimerTest, MinimumRateAboveTheTargetNeverTicks) {
  TKelvoTimer* timer = makeTimer();
  timer->SetMaxFPS(0);
  timer->SetTargetFPS(20);
  timer->SetMinFPS(30);
  timer->SetEnabled(true);
  for (int i = 0; i < 10; ++i) pass(kFrequency);
  EXPECT_EQ(ticks, 0);
}

TEST_F(KelvoTimerTest, EnablingTwiceChangesNothingAndReenablingRestarts) {
  TKelvoTimer* timer = makeDemoTimer();
  timer->SetEnabled(true);
  for (int i = 0; i < 20; ++i) pass(kFrequency / 10);
  EXPECT_EQ(timer->FPS(), 10);
  timer->SetEnabled(true);
  EXPECT_EQ(timer->FPS(), 10);
  timer->SetEnabled(false);
  EXPECT_FALSE(Application->OnIdle);
  clock.count += 5 * kFrequency;
  timer->SetEnabled(true);
  EXPECT_EQ(timer->FPS(), 0);
  EXPECT_FLOAT_EQ(timer->Delta(), 0.1f);  // kept until the next tick
  pass(kFrequency / 4);
  EXPECT_FLOAT_EQ(timer->Delta(), 0.25f);  // measured from the moment of enabling
}

TEST_F(KelvoTimerTest, AnEventAssignedAfterEnablingStartsNothingUntilTheDriveIsChosenAgain) {
  TKelvoTimer* timer = Create<TKelvoTimer>(owner);
  timer->SetEnabled(true);
  EXPECT_FALSE(Application->OnIdle);
  timer->SetOnTimer([this](TObject*) { ++ticks; });
  EXPECT_FALSE(Application->OnIdle);
  timer->SetLossyMode(false);  // written even when equal: the drive is chosen again
  EXPECT_TRUE(Application->OnIdle);
}

TEST_F(KelvoTimerTest, LossyModeTicksOnTheWindowTimer) {
  TKelvoTimer* timer = makeDemoTimer();
  timer->SetLossyMode(true);
  timer->SetEnabled(true);
  clock.milliseconds += 1000;
  Application->ProcessMessages();
  EXPECT_EQ(ticks, 0);  // TargetFPS 0: no window timer
  EXPECT_FALSE(Application->OnIdle);

  timer->SetTargetFPS(30);  // every 33 ms
  clock.milliseconds += 32;
  Application->ProcessMessages();
  EXPECT_EQ(ticks, 0);
  clock.milliseconds += 1;
  clock.count += kFrequency / 15;  // two frames of the counter have passed
  Application->ProcessMessages();
  EXPECT_EQ(ticks, 1);
  EXPECT_FLOAT_EQ(timer->FrameFactor(), 2.0f);
}

TEST_F(KelvoTimerTest, WritingWarningFramesClearsTheWarning) {
  TKelvoTimer* timer = makeTimer();
  timer->SetEnabled(true);
  for (int i = 0; i < 10; ++i) pass(kFrequency);
  ASSERT_TRUE(timer->FPSWarning());
  timer->SetFPSWarningFrames(5);
  EXPECT_FALSE(timer->FPSWarning());
  for (int i = 0; i < 4; ++i) pass(kFrequency);
  EXPECT_FALSE(timer->FPSWarning());
  pass(kFrequency);
  EXPECT_TRUE(timer->FPSWarning());
}

TEST_F(KelvoTimerTest, DestructionClearsTheIdleEventWhoeverInstalledIt) {
  TKelvoTimer* timer = makeDemoTimer();
  Application->OnIdle = [](TObject*, bool&) {};
  delete timer;
  EXPECT_FALSE(Application->OnIdle);
}

TEST_F(KelvoTimerTest, TheIdleHandlerFoundAtConstructionIsChained) {
  int chained = 0;
  Application->OnIdle = [&](TObject*, bool& Done) {
    ++chained;
    Done = true;
  };
  TKelvoTimer* timer = makeDemoTimer();
  timer->SetEnabled(true);
  EXPECT_TRUE(pass(1000));  // the chained handler may set Done back
  EXPECT_EQ(chained, 1);
  EXPECT_EQ(ticks, 1);
}

TEST_F(KelvoTimerTest, AnExceptionFromOnTimerLeavesTheTickUnfinished) {
  TKelvoTimer* timer = makeDemoTimer();
  bool fail = true;
  timer->SetOnTimer([&](TObject*) {
    ++ticks;
    if (fail) throw Exception("frame failed");
  });
  timer->SetEnabled(true);
  clock.count += 10'000;
  Application->HandleMessage();  // the loop's idle step reports it
  EXPECT_EQ(boxes, std::vector<std::string>{"frame failed"});
  fail = false;
  pass(10'000);
  EXPECT_FLOAT_EQ(timer->Delta(), 0.02f);  // measured from the last completed tick

  // From the window timer, the window procedure reports it.
  fail = true;
  timer->SetTargetFPS(100);
  timer->SetLossyMode(true);
  clock.milliseconds += 10;
  Application->ProcessMessages();
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(KelvoTimerTest, MillisecondFallbackCarriesOnAcrossTheWrapAround) {
  clock.highResolution = false;
  clock.milliseconds = 0xFFFFFFF0u;
  TKelvoTimer* timer = makeDemoTimer();
  EXPECT_EQ(clock.periodRequests, 1);
  timer->SetEnabled(true);
  clock.milliseconds += 0x20;  // wraps past zero
  pass(0);
  EXPECT_FLOAT_EQ(timer->Delta(), 0.032f);
  delete timer;
  EXPECT_EQ(clock.periodRequests, 0);
}

TEST_F(KelvoTimerTest, DesignStateOnlyStoresValues) {
  owner->SetDesigning(true);
  TKelvoTimer* timer = makeTimer();
  timer->SetEnabled(true);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_FALSE(Application->OnIdle);
}

}  // namespace
