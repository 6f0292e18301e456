// The program entry: the application, its one form, and the message loop.
#include <exception>

#include "app/Unit1.h"

int main() {
  Application->Initialize();
  Application->SetTitle("Flarwick");
  try {
    Application->CreateForm(Form1);
  } catch (const std::exception& e) {
    MessageBoxA(nullptr, e.what(), "Error", MB_OK | MB_ICONERROR);
    return 1;
  }
  Application->Run();
  DoneApplication();
  return 0;
}
