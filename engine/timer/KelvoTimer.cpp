// The frame timer.
#include "engine/timer/KelvoTimer.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Rtti.h"

// Picks the clock first, then sets the rate limits, because their setters turn rates into ticks by
// dividing FFrequency. A component being designed gets no clock and no window.
TKelvoTimer::TKelvoTimer(TComponent* AOwner) : TComponent(AOwner) {
  if (!Designing()) {
    FHighResolution = QueryPerformanceFrequency(&FFrequency);
    if (!FHighResolution) {
      // Asks for 1 ms resolution from the fallback clock; the destructor ends this request under
      // the same condition.
      timeBeginPeriod(1);
      FFrequency = 1000;
      FLastMilliseconds = timeGetTime();
    }
  }
  SetMinFPS(10);
  SetMaxFPS(120);
  SetFPSWarningFrames(10);
  if (!Designing()) {
    FWindowHandle = AllocateHWnd([this](TMessage& Message) { TimerWndProc(Message); });
    FPrevOnIdle = Application->OnIdle;
  }
}

TKelvoTimer::~TKelvoTimer() {
  if (!Designing()) {
    if (!FHighResolution) timeEndPeriod(1);
    DeallocateHWnd(FWindowHandle);
  }
  Application->OnIdle = nullptr;
}

const TClassInfo& TKelvoTimer::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TKelvoTimer>("TKelvoTimer", &TComponent::StaticClassInfo())
          .Creatable()
          .Property("Enabled", &TKelvoTimer::SetEnabled)
          .Property("TargetFPS", &TKelvoTimer::SetTargetFPS)
          .Property("MinFPS", &TKelvoTimer::SetMinFPS)
          .Property("MaxFPS", &TKelvoTimer::SetMaxFPS)
          .Property("FPSWarningFrames", &TKelvoTimer::SetFPSWarningFrames)
          .Property("LossyMode", &TKelvoTimer::SetLossyMode)
          .Event("OnTimer", &TKelvoTimer::SetOnTimer)
          .Build();
  return info;
}

const TClassInfo& TKelvoTimer::ClassInfo() const {
  return StaticClassInfo();
}

// ---- Property writers ------------------------------------------------------------------------

void TKelvoTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (Designing()) return;
  if (Value) {
    // Restarts the clock so that time spent disabled doesn't count as elapsed in the first tick.
    FLastTick = ReadCounter();
    FSecondStart = FLastTick;
    FFrameCount = 0;
    FFPS = 0;
  }
  SelectDriveMode();
}

void TKelvoTimer::SetTargetFPS(int32_t Value) {
  if (Value == FTargetFPS) return;
  FTargetFPS = Value;
  if (Designing()) return;
  // Zero or less keeps the old ticks and interval; Tick and SelectDriveMode test FTargetFPS before
  // relying on them.
  if (Value > 0) {
    FTargetTicks = TicksPerFrame(Value);
    FInterval = 1000 / Value;
  }
  SelectDriveMode();
}

void TKelvoTimer::SetMinFPS(int32_t Value) {
  if (Value == FMinFPS) return;
  FMinFPS = Value;
  if (!Designing() && Value > 0) FMinTicks = TicksPerFrame(Value);
}

void TKelvoTimer::SetMaxFPS(int32_t Value) {
  if (Value == FMaxFPS) return;
  FMaxFPS = Value;
  if (!Designing() && Value > 0) FMaxTicks = TicksPerFrame(Value);
}

void TKelvoTimer::SetFPSWarningFrames(int32_t Value) {
  if (Value == FFPSWarningFrames) return;
  FFPSWarningFrames = Value;
  FSlowFrames = 0;
  FFPSWarning = false;
}

void TKelvoTimer::SetLossyMode(bool Value) {
  FLossyMode = Value;
  if (!Designing()) SelectDriveMode();
}

int32_t TKelvoTimer::TicksPerFrame(int32_t Rate) const {
  // With 1000 ticks per second, 120 FPS gives 8 ticks, and 2000 FPS gives 0, raised to 1.
  return int32_t(std::clamp<int64_t>(FFrequency / Rate, 1, INT32_MAX));
}

// ---- Ticking ---------------------------------------------------------------------------------

int64_t TKelvoTimer::ReadCounter() {
  if (FHighResolution) {
    int64_t count = 0;
    QueryPerformanceCounter(&count);
    return count;
  }
  const uint32_t now = timeGetTime();
  // The millisecond counter wraps at 32 bits. A reading of 5 after 4294967290 counts one wrap and
  // returns 4294967301, 11 ms later. A wrap is noticed only if the clock is read between wraps.
  if (now < FLastMilliseconds) ++FMillisecondWraps;
  FLastMilliseconds = now;
  return (FMillisecondWraps << 32) + now;
}

void TKelvoTimer::Tick(TObject* Sender, bool& Done) {
  if (!FEnabled) return;
  // Keeps the application's idle loop calling, so ticks follow one another without waiting for a
  // message.
  Done = false;
  FCurrentCount = ReadCounter();

  if (FCurrentCount - FSecondStart >= FFrequency) {
    FFPS = FFrameCount;
    FFrameCount = 0;
    FSecondStart = FCurrentCount;
  }

  int64_t elapsed = FCurrentCount - FLastTick;
  bool raise = true;
  if (FLossyMode) {
    FFrameFactor = float(double(elapsed) / double(FTargetTicks));
    FDelta = float(double(elapsed) / double(FFrequency));
  } else {
    // Caps a long frame: at 1000 ticks per second and a minimum of 10 FPS, 250 elapsed ticks
    // become 100, and the excess is dropped.
    if (FMinFPS > 0 && elapsed > int64_t(FMinTicks)) {
      elapsed = FMinTicks;
      if (++FSlowFrames >= FFPSWarningFrames) {
        FFPSWarning = true;
        // Holds the count one below the threshold, so each further slow tick sets the warning
        // again without the count growing.
        --FSlowFrames;
      }
    } else {
      FFPSWarning = false;
      FSlowFrames = 0;
    }
    // A tick that comes too early leaves FLastTick alone, so elapsed time keeps adding up until a
    // frame is due.
    if (FMaxFPS != 0 && int64_t(FMaxTicks) > elapsed) {
      raise = false;
    } else if (FTargetFPS > 0) {
      if (int64_t(FTargetTicks) > elapsed) {
        raise = false;
      } else {
        // At 1000 ticks per second and a 50 FPS target, 30 elapsed ticks give a factor of 1.5 and
        // a delta of 0.03 seconds.
        FFrameFactor = float(double(elapsed) / double(FTargetTicks));
        FDelta = float(double(elapsed) / double(FFrequency));
      }
    } else {
      FFrameFactor = float(double(elapsed) / double(FFrequency));
      FDelta = FFrameFactor;
    }
  }

  if (raise) {
    if (FOnTimer) FOnTimer(this);
    // Uses the count read before the handler ran, so the handler's own time belongs to the next
    // frame.
    FLastTick = FCurrentCount;
    ++FFrameCount;
  }
  if (FPrevOnIdle) FPrevOnIdle(Sender, Done);
}

void TKelvoTimer::TimerWndProc(TMessage& Message) {
  if (Message.Msg != WM_TIMER) {
    Message.Result = DefWindowProcA(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  // Exceptions must not escape into the system's message dispatch, so they go to the application's
  // handler here.
  try {
    bool done = false;
    Tick(this, done);
  } catch (...) {
    Application->HandleException(this);
  }
}

void TKelvoTimer::SelectDriveMode() {
  // Stops the old timer first, so that window messages and the idle event never both drive Tick.
  KillTimer(FWindowHandle, 1);
  if (FLossyMode) {
    if (FTargetFPS > 0 && FEnabled && FOnTimer)
      SetTimer(FWindowHandle, 1, UINT(FInterval), nullptr);
    Application->OnIdle = nullptr;
  } else if (FEnabled && FOnTimer) {
    Application->OnIdle = [this](TObject* Sender, bool& Done) { Tick(Sender, Done); };
  } else {
    Application->OnIdle = nullptr;
  }
}
