// The application object with its message loop and idle event, and forms: top-level windows
// whose settings and components are read from stored form data.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Windows.h"

class TForm : public TComponent {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;
  // Raises OnCreate once the form and its components are complete.
  void AfterConstruction() override;

  // The form's window, made on first use with the form's current place, size and caption.
  HWND Handle();

  int32_t Left() const { return FLeft; }
  void SetLeft(int32_t Value);
  int32_t Top() const { return FTop; }
  void SetTop(int32_t Value);
  // Outer size of the window.
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TFont* Font() const { return FFont; }
  int32_t PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int32_t Value);
  int32_t TextHeight = 13;
  bool OldCreateOrder = false;
  TNotifyEvent OnCreate;

  void Show();
  bool Visible() const;
  // Closing the main form ends the application's loop; any other form is hidden.
  void Close();

 protected:
  // Reads the form's stored settings and components (derived constructors call it).
  void ReadFormData(std::span<const uint8_t> Data, const std::string& SourceName);
  virtual void WndProc(TMessage& Message);

 private:
  void PlaceWindow();
  RECT OuterRect() const;
  HWND FHandle = nullptr;
  int32_t FLeft = 0, FTop = 0, FWidth = 320, FHeight = 240;
  std::string FCaption;
  TColor FColor = clBtnFace;
  TFont* FFont;
  int32_t FPixelsPerInch = kScreenPixelsPerInch;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Starts the window layer: a real display when there is one, headless otherwise.
  void Initialize();
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }

  // Creates a form owned by the application; the first one becomes the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = Create<T>(this);
    if (!FMainForm) FMainForm = Reference;
  }
  TForm* MainForm() const { return FMainForm; }

  // Shows the main form and runs the loop until Terminate.
  void Run();
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  // One pass of the loop: a pending message, or else the idle event (and a wait, if Done).
  void HandleMessage();
  // Dispatches every pending message without idling.
  void ProcessMessages();

  // Raised whenever the queue is empty; Done starts True, and the loop waits for the next
  // message only if it stays True.
  TIdleEvent OnIdle;

  // Reports the exception being handled (call it from a catch block) and goes on.
  void HandleException(TObject* Sender);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool ProcessMessage();
  void Idle();
  std::string FTitle;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
};

// The one application object of the program.
extern TApplication* Application;
// Destroys the application and with it every form, in the normal order.
void DoneApplication();

// A program's spine: the application titled Title, its main form of class T (kept in Form), and
// the message loop until the form is closed; then the application is destroyed. A form that
// cannot be made is reported in a message box and gives 1; a normal end gives 0.
template <class T>
int RunApplication(const std::string& Title, T*& Form) {
  Application->Initialize();
  Application->SetTitle(Title);
  try {
    Application->CreateForm(Form);
  } catch (const std::exception& E) {
    MessageBoxA(nullptr, E.what(), "Error", MB_OK | MB_ICONERROR);
    return 1;
  }
  Application->Run();
  DoneApplication();
  return 0;
}
