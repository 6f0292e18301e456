// The input component: the stored settings of its keyboard, mouse and joystick, the devices the
// screen's device chain makes for it, and a poll once per frame that reports which of its 32 key
// slots are down.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/vcl/Classes.h"
#include "platform/vcl/KelvoComponent.h"
#include "platform/vcl/Rtti.h"

// What every device stores: whether it is made, and how it would share the hardware. The window
// layer reports keys only while our window has the focus, which is what ForegroundOnly asks
// for; it has no way to take a device from other programs, so Exclusive is only kept.
class TKelvoInputDevice : public TPersistent {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  bool Enabled = false;
  bool ForegroundOnly = true;
  bool Exclusive = false;
};

class TKelvoInputKeyboard : public TKelvoInputDevice {
 public:
  static constexpr int kSlotCount = 32;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  // The key code each slot watches (a DIK_ constant of platform/input/KeyCodes.h); 0 watches
  // nothing.
  std::array<uint32_t, kSlotCount> Assigns{};
  // The stored table: exactly kSlotCount little-endian 32-bit codes, or EReadError.
  void ReadAssigns(TMemoryStream& Stream);
};

class TKelvoInputJoystick : public TKelvoInputDevice {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  bool Autocenter = true;
  int32_t DeadZoneX = 20, DeadZoneY = 20, DeadZoneZ = 20;
  int32_t RangeX = 1000, RangeY = 1000, RangeZ = 1000;
};

// Raised with the number of the slot whose key went down or up.
using TKeySlotEvent = std::function<void(TObject* Sender, int32_t Slot)>;

class TKelvoInput : public TComponent, public IKelvoComponent {
 public:
  explicit TKelvoInput(TComponent* AOwner);

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  // Makes the enabled devices anew from the settings; every slot reads up until the next poll.
  // The window layer reports no mouse or joystick, so only the keyboard becomes a device.
  TKelvoKind KelvoKind() const override { return TKelvoKind::kkInput; }
  void InitDevice() override;

  // Reads the devices once (the keyboard through the window layer's key states) and raises
  // OnKeyDown / OnKeyUp for every slot that changed.
  void Poll();
  bool SlotDown(int32_t Slot) const;
  // Bit n set while the key of slot n is down.
  uint32_t SlotsDown() const { return FSlotsDown; }

  TKelvoInputKeyboard* Keyboard() const { return FKeyboard.get(); }
  TKelvoInputDevice* Mouse() const { return FMouse.get(); }
  TKelvoInputJoystick* Joystick() const { return FJoystick.get(); }

  TKeySlotEvent OnKeyDown;
  TKeySlotEvent OnKeyUp;

 private:
  uint32_t ReadSlots() const;

  std::unique_ptr<TKelvoInputKeyboard> FKeyboard;
  std::unique_ptr<TKelvoInputDevice> FMouse;
  std::unique_ptr<TKelvoInputJoystick> FJoystick;
  bool FKeyboardMade = false;
  uint32_t FSlotsDown = 0;
};
