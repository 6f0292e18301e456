// The first game's program: one form and the message loop.
#include <exception>

#include "FirstGame.h"

int main() {
  Application->Initialize();
  Application->SetTitle("First game");
  TFirstGame* form = nullptr;
  try {
    Application->CreateForm(form);
  } catch (const std::exception& e) {
    MessageBoxA(nullptr, e.what(), "Error", MB_OK | MB_ICONERROR);
    return 1;
  }
  Application->Run();
  DoneApplication();
  return 0;
}
