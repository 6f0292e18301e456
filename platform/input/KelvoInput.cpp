// The input component.
#include "platform/input/KelvoInput.h"

#include <string>

#include "platform/input/DirectInputKeys.h"
#include "platform/win/Windows.h"

// ---- Device settings -------------------------------------------------------------------------

const TClassInfo& TKelvoInputDevice::StaticClassInfo() {
  // Built on the first call and kept for the program's life. The parent's info is fetched inside
  // the initialiser, so it exists before this one does, in whatever order the classes are first
  // used.
  static const TClassInfo info =
      TClassBuilder<TKelvoInputDevice>("TKelvoInputDevice", &TPersistent::StaticClassInfo())
          .Property("Enabled", &TKelvoInputDevice::Enabled)
          .Property("ForegroundOnly", &TKelvoInputDevice::ForegroundOnly)
          .Property("Exclusive", &TKelvoInputDevice::Exclusive)
          .Build();
  return info;
}

const TClassInfo& TKelvoInputDevice::ClassInfo() const {
  return StaticClassInfo();
}

const TClassInfo& TKelvoInputKeyboard::StaticClassInfo() {
  // The key table is registered as a binary block that ReadAssigns decodes, not as a plain
  // property. The inherited settings come through the parent's info and are not repeated here.
  static const TClassInfo info = TClassBuilder<TKelvoInputKeyboard>(
                                     "TKelvoInputKeyboard", &TKelvoInputDevice::StaticClassInfo())
                                     .Binary("Assigns", &TKelvoInputKeyboard::ReadAssigns)
                                     .Build();
  return info;
}

const TClassInfo& TKelvoInputKeyboard::ClassInfo() const {
  return StaticClassInfo();
}

void TKelvoInputKeyboard::ReadAssigns(TMemoryStream& Stream) {
  constexpr int64_t kTableBytes = kSlotCount * 4;
  // Checked before the first byte is copied, so a table of the wrong size leaves Assigns as it
  // was. The loop below can then read its 32 * 4 = 128 bytes without further checks.
  if (Stream.Size() != kTableBytes)
    throw EReadError("a key table is " + std::to_string(kTableBytes) + " bytes (" +
                     std::to_string(kSlotCount) + " key codes), not " +
                     std::to_string(Stream.Size()));
  const uint8_t* bytes = Stream.Memory();
  // Putting the bytes together by shifts gives the same code on any host byte order: CB 00 00 00
  // becomes 0xCB, DIK_LEFT. The casts to uint32_t keep the shift by 24 out of a signed int.
  for (int slot = 0; slot < kSlotCount; ++slot, bytes += 4)
    Assigns[size_t(slot)] = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                            uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

const TClassInfo& TKelvoInputJoystick::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TKelvoInputJoystick>(
                                     "TKelvoInputJoystick", &TKelvoInputDevice::StaticClassInfo())
                                     .Property("Autocenter", &TKelvoInputJoystick::Autocenter)
                                     .Property("DeadZoneX", &TKelvoInputJoystick::DeadZoneX)
                                     .Property("DeadZoneY", &TKelvoInputJoystick::DeadZoneY)
                                     .Property("DeadZoneZ", &TKelvoInputJoystick::DeadZoneZ)
                                     .Property("RangeX", &TKelvoInputJoystick::RangeX)
                                     .Property("RangeY", &TKelvoInputJoystick::RangeY)
                                     .Property("RangeZ", &TKelvoInputJoystick::RangeZ)
                                     .Build();
  return info;
}

const TClassInfo& TKelvoInputJoystick::ClassInfo() const {
  return StaticClassInfo();
}

// ---- The component ---------------------------------------------------------------------------

TKelvoInput::TKelvoInput(TComponent* AOwner)
    : TComponent(AOwner),
      FKeyboard(std::make_unique<TKelvoInputKeyboard>()),
      FMouse(std::make_unique<TKelvoInputDevice>()),
      FJoystick(std::make_unique<TKelvoInputJoystick>()) {}

const TClassInfo& TKelvoInput::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TKelvoInput>("TKelvoInput", &TComponent::StaticClassInfo())
          .Creatable()
          .Object("Keyboard", &TKelvoInput::Keyboard)
          .Object("Mouse", &TKelvoInput::Mouse)
          .Object("Joystick", &TKelvoInput::Joystick)
          .Build();
  return info;
}

const TClassInfo& TKelvoInput::ClassInfo() const {
  return StaticClassInfo();
}

void TKelvoInput::InitDevice() {
  // Enabled is sampled here, so changing it later has no effect until the next InitDevice.
  FKeyboardMade = FKeyboard->Enabled;
  // No OnKeyUp is raised for slots that were down. A key still held then counts as newly pressed
  // at the next poll.
  FSlotsDown = 0;
}

bool TKelvoInput::SlotDown(int32_t Slot) const {
  // The range is tested first because shifting a 32-bit value by a negative count or by 32 and
  // more is undefined.
  return Slot >= 0 && Slot < TKelvoInputKeyboard::kSlotCount && (FSlotsDown >> Slot & 1);
}

void TKelvoInput::Poll() {
  const uint32_t now = ReadSlots();
  // A bit is set where the two polls differ: 0101 before and 0110 now give 0011, so slot 0 went up
  // and slot 1 went down.
  const uint32_t changed = now ^ FSlotsDown;
  // Stored before any event is raised, so a handler that asks SlotDown or SlotsDown sees the state
  // of this poll for all slots.
  FSlotsDown = now;
  for (int32_t slot = 0; slot < TKelvoInputKeyboard::kSlotCount; ++slot) {
    if (!(changed >> slot & 1)) continue;
    const TKeySlotEvent& event = (now >> slot & 1) ? OnKeyDown : OnKeyUp;
    // Calling an empty std::function throws, so a change without a handler is passed over. It is
    // not reported later.
    if (event) event(this, slot);
  }
}

uint32_t TKelvoInput::ReadSlots() const {
  if (!FKeyboardMade) return 0;
  int count = 0;
  const uint8_t* keys = win::KeyboardState(&count);
  uint32_t down = 0;
  for (int slot = 0; slot < TKelvoInputKeyboard::kSlotCount; ++slot) {
    const int scancode = ScancodeOfDirectInputKey(FKeyboard->Assigns[size_t(slot)]);
    // Scancode 0 stands for no key, and count bounds the key array. Slot 3 sets bit value 8; the
    // unsigned 1u lets slot 31 use the top bit.
    if (scancode > 0 && scancode < count && keys[scancode]) down |= 1u << slot;
  }
  return down;
}
