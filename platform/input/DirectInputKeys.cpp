// The key code table, made from the list of key codes.
#include "platform/input/DirectInputKeys.h"

#include <SDL_scancode.h>

#include <array>

#include "platform/input/KeyCodes.h"

namespace {

// Indexed by key code, so a poll costs one look-up per slot.
constexpr std::array<SDL_Scancode, 256> kTable = [] {
  std::array<SDL_Scancode, 256> table{};
#define KELVO_MAP_KEY(Name, Code, Key) table[DIK_##Name] = SDL_SCANCODE_##Key;
  KELVO_DIRECTINPUT_KEYS(KELVO_MAP_KEY)
#undef KELVO_MAP_KEY
  return table;
}();

}  // namespace

int ScancodeOfDirectInputKey(uint32_t Code) {
  return Code < kTable.size() ? kTable[Code] : SDL_SCANCODE_UNKNOWN;
}
