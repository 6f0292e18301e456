// The frame timer: ticks from the application's idle event (or a window timer in lossy mode),
// measures the time between ticks and the ticks per second, and raises OnTimer once per tick.
#pragma once

#include <cstdint>

#include "platform/vcl/Classes.h"
#include "platform/win/Windows.h"

class TKelvoTimer : public TComponent {
 public:
  explicit TKelvoTimer(TComponent* AOwner);
  ~TKelvoTimer() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  int32_t TargetFPS() const { return FTargetFPS; }
  void SetTargetFPS(int32_t Value);
  int32_t MinFPS() const { return FMinFPS; }
  void SetMinFPS(int32_t Value);
  int32_t MaxFPS() const { return FMaxFPS; }
  void SetMaxFPS(int32_t Value);
  int32_t FPSWarningFrames() const { return FFPSWarningFrames; }
  void SetFPSWarningFrames(int32_t Value);
  bool LossyMode() const { return FLossyMode; }
  void SetLossyMode(bool Value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent Value) { FOnTimer = std::move(Value); }

  float Delta() const { return FDelta; }
  float FrameFactor() const { return FFrameFactor; }
  int32_t FPS() const { return FFPS; }
  bool FPSWarning() const { return FFPSWarning; }

  // One pass; installed as the application's idle event.
  void Tick(TObject* Sender, bool& Done);

 private:
  void TimerWndProc(TMessage& Message);
  void SelectDriveMode();
  int64_t ReadCounter();
  // Counts per frame at a rate, kept within 1 .. 2^31 - 1 so that every rate means something.
  int32_t TicksPerFrame(int32_t Rate) const;
  bool Designing() const { return ComponentState() & csDesigning; }

  HWND FWindowHandle = nullptr;
  TIdleEvent FPrevOnIdle;
  bool FHighResolution = false;
  int64_t FFrequency = 0;
  int64_t FLastTick = 0;
  int64_t FCurrentCount = 0;
  float FFrameFactor = 0;
  float FDelta = 0;
  int64_t FSecondStart = 0;
  int32_t FFPS = 0;
  int32_t FFrameCount = 0;
  bool FFPSWarning = false;
  int32_t FSlowFrames = 0;
  int32_t FFPSWarningFrames = 0;
  bool FEnabled = false;
  int32_t FTargetFPS = 0;
  int32_t FMinFPS = 0;
  int32_t FMaxFPS = 0;
  bool FLossyMode = false;
  int32_t FTargetTicks = 0;
  int32_t FMinTicks = 0;
  int32_t FMaxTicks = 0;
  int32_t FInterval = 0;
  TNotifyEvent FOnTimer;
  // The millisecond counter is 32 bits wide; these carry it on past its wrap-around.
  uint32_t FLastMilliseconds = 0;
  int64_t FMillisecondWraps = 0;
};
