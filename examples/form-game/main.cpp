// The form game's program: one form, read from its form data, and the message loop.
#include "FormGame.h"

int main() {
  TFormGame* form = nullptr;
  return RunApplication("Form game", form);
}
