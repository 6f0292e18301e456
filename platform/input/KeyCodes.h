// The keyboard's key codes as the input component stores and reads them (set-1 scan codes, 0x80
// added for the extended keys), by name. The one list below gives the constants, their names
// for scripts and tools, and the window layer's key each one is read from.
#pragma once

#include <cstdint>
#include <string_view>

// ENTRY(name, code, window-layer key): the constant is DIK_<name>; the key is the window layer's
// scancode name without its prefix.
#define KELVO_DIRECTINPUT_KEYS(ENTRY)  \
  ENTRY(ESCAPE, 0x01, ESCAPE)          \
  ENTRY(1, 0x02, 1)                    \
  ENTRY(2, 0x03, 2)                    \
  ENTRY(3, 0x04, 3)                    \
  ENTRY(4, 0x05, 4)                    \
  ENTRY(5, 0x06, 5)                    \
  ENTRY(6, 0x07, 6)                    \
  ENTRY(7, 0x08, 7)                    \
  ENTRY(8, 0x09, 8)                    \
  ENTRY(9, 0x0A, 9)                    \
  ENTRY(0, 0x0B, 0)                    \
  ENTRY(MINUS, 0x0C, MINUS)            \
  ENTRY(EQUALS, 0x0D, EQUALS)          \
  ENTRY(BACK, 0x0E, BACKSPACE)         \
  ENTRY(TAB, 0x0F, TAB)                \
  ENTRY(Q, 0x10, Q)                    \
  ENTRY(W, 0x11, W)                    \
  ENTRY(E, 0x12, E)                    \
  ENTRY(R, 0x13, R)                    \
  ENTRY(T, 0x14, T)                    \
  ENTRY(Y, 0x15, Y)                    \
  ENTRY(U, 0x16, U)                    \
  ENTRY(I, 0x17, I)                    \
  ENTRY(O, 0x18, O)                    \
  ENTRY(P, 0x19, P)                    \
  ENTRY(LBRACKET, 0x1A, LEFTBRACKET)   \
  ENTRY(RBRACKET, 0x1B, RIGHTBRACKET)  \
  ENTRY(RETURN, 0x1C, RETURN)          \
  ENTRY(LCONTROL, 0x1D, LCTRL)         \
  ENTRY(A, 0x1E, A)                    \
  ENTRY(S, 0x1F, S)                    \
  ENTRY(D, 0x20, D)                    \
  ENTRY(F, 0x21, F)                    \
  ENTRY(G, 0x22, G)                    \
  ENTRY(H, 0x23, H)                    \
  ENTRY(J, 0x24, J)                    \
  ENTRY(K, 0x25, K)                    \
  ENTRY(L, 0x26, L)                    \
  ENTRY(SEMICOLON, 0x27, SEMICOLON)    \
  ENTRY(APOSTROPHE, 0x28, APOSTROPHE)  \
  ENTRY(GRAVE, 0x29, GRAVE)            \
  ENTRY(LSHIFT, 0x2A, LSHIFT)          \
  ENTRY(BACKSLASH, 0x2B, BACKSLASH)    \
  ENTRY(Z, 0x2C, Z)                    \
  ENTRY(X, 0x2D, X)                    \
  ENTRY(C, 0x2E, C)                    \
  ENTRY(V, 0x2F, V)                    \
  ENTRY(B, 0x30, B)                    \
  ENTRY(N, 0x31, N)                    \
  ENTRY(M, 0x32, M)                    \
  ENTRY(COMMA, 0x33, COMMA)            \
  ENTRY(PERIOD, 0x34, PERIOD)          \
  ENTRY(SLASH, 0x35, SLASH)            \
  ENTRY(RSHIFT, 0x36, RSHIFT)          \
  ENTRY(MULTIPLY, 0x37, KP_MULTIPLY)   \
  ENTRY(LMENU, 0x38, LALT)             \
  ENTRY(SPACE, 0x39, SPACE)            \
  ENTRY(CAPITAL, 0x3A, CAPSLOCK)       \
  ENTRY(F1, 0x3B, F1)                  \
  ENTRY(F2, 0x3C, F2)                  \
  ENTRY(F3, 0x3D, F3)                  \
  ENTRY(F4, 0x3E, F4)                  \
  ENTRY(F5, 0x3F, F5)                  \
  ENTRY(F6, 0x40, F6)                  \
  ENTRY(F7, 0x41, F7)                  \
  ENTRY(F8, 0x42, F8)                  \
  ENTRY(F9, 0x43, F9)                  \
  ENTRY(F10, 0x44, F10)                \
  ENTRY(NUMLOCK, 0x45, NUMLOCKCLEAR)   \
  ENTRY(SCROLL, 0x46, SCROLLLOCK)      \
  ENTRY(NUMPAD7, 0x47, KP_7)           \
  ENTRY(NUMPAD8, 0x48, KP_8)           \
  ENTRY(NUMPAD9, 0x49, KP_9)           \
  ENTRY(SUBTRACT, 0x4A, KP_MINUS)      \
  ENTRY(NUMPAD4, 0x4B, KP_4)           \
  ENTRY(NUMPAD5, 0x4C, KP_5)           \
  ENTRY(NUMPAD6, 0x4D, KP_6)           \
  ENTRY(ADD, 0x4E, KP_PLUS)            \
  ENTRY(NUMPAD1, 0x4F, KP_1)           \
  ENTRY(NUMPAD2, 0x50, KP_2)           \
  ENTRY(NUMPAD3, 0x51, KP_3)           \
  ENTRY(NUMPAD0, 0x52, KP_0)           \
  ENTRY(DECIMAL, 0x53, KP_PERIOD)      \
  ENTRY(OEM_102, 0x56, NONUSBACKSLASH) \
  ENTRY(F11, 0x57, F11)                \
  ENTRY(F12, 0x58, F12)                \
  ENTRY(F13, 0x64, F13)                \
  ENTRY(F14, 0x65, F14)                \
  ENTRY(F15, 0x66, F15)                \
  ENTRY(NUMPADEQUALS, 0x8D, KP_EQUALS) \
  ENTRY(NUMPADENTER, 0x9C, KP_ENTER)   \
  ENTRY(RCONTROL, 0x9D, RCTRL)         \
  ENTRY(DIVIDE, 0xB5, KP_DIVIDE)       \
  ENTRY(SYSRQ, 0xB7, PRINTSCREEN)      \
  ENTRY(RMENU, 0xB8, RALT)             \
  ENTRY(PAUSE, 0xC5, PAUSE)            \
  ENTRY(HOME, 0xC7, HOME)              \
  ENTRY(UP, 0xC8, UP)                  \
  ENTRY(PRIOR, 0xC9, PAGEUP)           \
  ENTRY(LEFT, 0xCB, LEFT)              \
  ENTRY(RIGHT, 0xCD, RIGHT)            \
  ENTRY(END, 0xCF, END)                \
  ENTRY(DOWN, 0xD0, DOWN)              \
  ENTRY(NEXT, 0xD1, PAGEDOWN)          \
  ENTRY(INSERT, 0xD2, INSERT)          \
  ENTRY(DELETE, 0xD3, DELETE)          \
  ENTRY(LWIN, 0xDB, LGUI)              \
  ENTRY(RWIN, 0xDC, RGUI)              \
  ENTRY(APPS, 0xDD, APPLICATION)

// Turns one row of the list into one constant: ENTRY(LEFT, 0xCB, LEFT) gives DIK_LEFT = 0xCB, and
// ENTRY(1, 0x02, 1) gives DIK_1 = 0x02. The window layer's key is dropped here, so this header
// needs none of that layer's own headers. The constants are inline, so every source file that
// includes the header shares one definition.
#define KELVO_DECLARE_KEY(Name, Code, Key) inline constexpr uint32_t DIK_##Name = Code;
// The list applies the macro it is given to each of its rows. A new row therefore gets its
// constant here, its entry in kKeyCodeNames and its place in the table of DirectInputKeys.cpp. A
// name used twice fails to compile, but a code used twice does not: in that table the later row
// would win. Codes must stay below 256, the size of that table.
KELVO_DIRECTINPUT_KEYS(KELVO_DECLARE_KEY)
#undef KELVO_DECLARE_KEY

// A key code with the name of its constant.
struct TKeyCodeName {
  // Views a string literal, which lives as long as the program, so an entry owns no memory and can
  // be copied freely.
  std::string_view Name;  // "DIK_LEFT"
  // The codes in the list run from 0x01 to 0xDD, which leaves 0 free to mean that there is no key.
  uint32_t Code;
};

// The # makes a string of the row's name and the compiler joins it to the literal before it, so
// LEFT becomes "DIK_LEFT". The comma at the end separates the array's elements; the one left after
// the last row is allowed in an initialiser.
#define KELVO_NAME_KEY(Name, Code, Key) TKeyCodeName{"DIK_" #Name, Code},
// The array takes its length and order from the list, so there is no count to keep in step when a
// row is added.
inline constexpr TKeyCodeName kKeyCodeNames[] = {KELVO_DIRECTINPUT_KEYS(KELVO_NAME_KEY)};
#undef KELVO_NAME_KEY

// The code of a constant's name ("DIK_LEFT"); 0 for a name the list does not have.
constexpr uint32_t KeyCodeOfName(std::string_view Name) {
  // A linear search that compares the whole name, case included: "DIK_LEFT" gives 0xCB, while
  // "LEFT" and "dik_left" find nothing. It does not rely on the order of the rows, and being
  // constexpr it can also run at compile time.
  for (const TKeyCodeName& key : kKeyCodeNames)
    if (key.Name == Name) return key.Code;
  // No row has code 0, so callers can tell an unknown name from a key. Stored in a slot's Assigns,
  // 0 maps to scancode 0, which ReadSlots skips, so such a slot never reads down.
  return 0;
}
