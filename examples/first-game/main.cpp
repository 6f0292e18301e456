// The first game's program: one form and the message loop.
#include "FirstGame.h"

int main() {
  TFirstGame* form = nullptr;
  return RunApplication("First game", form);
}
