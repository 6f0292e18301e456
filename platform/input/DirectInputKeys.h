// DirectInput key codes (the keyboard's set-1 scan codes, 0x80 added for the extended keys)
// turned into the scancodes by which the window layer reports which keys are down.
#pragma once

#include <cstdint>

// The window layer's key index for a DirectInput key code; 0 (no key) for codes the table does
// not know.
int ScancodeOfDirectInputKey(uint32_t Code);
