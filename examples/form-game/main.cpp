// The form game's program: one form, read from its form data, and the message loop.
#include <exception>

#include "FormGame.h"

int main() {
  Application->Initialize();
  Application->SetTitle("Form game");
  TFormGame* form = nullptr;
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
