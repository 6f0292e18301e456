// The application's loop and forms.
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "platform/vcl/FormReader.h"
#include "platform/vcl/Rtti.h"

// Runs the program's message loop and backs each form with a window made on first use.
// TApplication takes one queued message at a time and dispatches it by window handle; the
// procedure a form installs hands it to WndProc, where a close request becomes Close. Closing the
// main form sets the flag that Run tests between passes, while other forms are only hidden. Form
// setters store their value first and touch the window only if it exists, so form data can be read
// before there is one. Initialize and CreateForm come before Run, which returns at once without a
// main form.
TApplication* Application = Create<TApplication>();

// ---- TForm -----------------------------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TComponent(AOwner), FFont(new TFont) {}

TForm::~TForm() {
  // The components go first, while the window they may refer to still exists.
  DestroyComponents();
  if (FHandle) DestroyWindow(FHandle);
  delete FFont;
}

const TClassInfo& TForm::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TForm>("TForm", &TComponent::StaticClassInfo())
                                     .Property("Left", &TForm::SetLeft)
                                     .Property("Top", &TForm::SetTop)
                                     .Property("Width", &TForm::SetWidth)
                                     .Property("Height", &TForm::SetHeight)
                                     .Property("Caption", &TForm::SetCaption)
                                     .Enum("Color", &TForm::SetColor, ColorIdents(), true)
                                     .Object("Font", &TForm::Font)
                                     .Property("PixelsPerInch", &TForm::SetPixelsPerInch)
                                     .Property("TextHeight", &TForm::TextHeight)
                                     .Property("OldCreateOrder", &TForm::OldCreateOrder)
                                     .Event("OnCreate", &TForm::OnCreate)
                                     .Build();
  return info;
}

const TClassInfo& TForm::ClassInfo() const {
  return StaticClassInfo();
}

void TForm::AfterConstruction() {
  TComponent::AfterConstruction();
  try {
    // An exception from the handler is reported and goes no further, so the form still counts as
    // constructed; one from the inherited call above does pass to the caller.
    if (OnCreate) OnCreate(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

HWND TForm::Handle() {
  if (!FHandle) {
    FHandle = CreateTopLevelWindow(FCaption, OuterRect());
    // The lambda captures this, so the window must not outlive the form; the destructor destroys
    // it for that reason.
    SetWindowProc(FHandle, [this](TMessage& Message) { WndProc(Message); });
  }
  return FHandle;
}

// An edge that does not fit in 32 bits stops at the extreme coordinate; the window layer keeps
// windows within its size limit in any case.
RECT TForm::OuterRect() const {
  const auto edge = [](int32_t From, int32_t Size) {
    // The sum is taken in 64 bits before clamping: left 2147483000 with width 1000 gives
    // 2147484000, which becomes 2147483647 instead of overflowing.
    return int32_t(std::clamp<int64_t>(int64_t(From) + Size, INT32_MIN, INT32_MAX));
  };
  return RECT{FLeft, FTop, edge(FLeft, FWidth), edge(FTop, FHeight)};
}

void TForm::PlaceWindow() {
  if (FHandle) {
    RECT current{};
    GetWindowRect(FHandle, &current);
    // Setting a value the window already has requests no move. The comparison covers size too,
    // since the right and bottom edges are derived from it.
    if (current != OuterRect()) SetWindowPos(FHandle, nullptr, FLeft, FTop, FWidth, FHeight, 0);
  }
}

void TForm::SetLeft(int32_t Value) {
  FLeft = Value;
  PlaceWindow();
}
void TForm::SetTop(int32_t Value) {
  FTop = Value;
  PlaceWindow();
}
void TForm::SetWidth(int32_t Value) {
  FWidth = Value;
  PlaceWindow();
}
void TForm::SetHeight(int32_t Value) {
  FHeight = Value;
  PlaceWindow();
}

void TForm::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (FHandle) SetWindowCaption(FHandle, Value);
}

void TForm::SetPixelsPerInch(int32_t Value) {
  FPixelsPerInch = Value;
  // This changes the font's scale but not its pixel height: a height of -11 reads as size 8 at 96
  // pixels per inch and as size 7 at 120.
  FFont->SetPixelsPerInch(Value);
}

void TForm::Show() {
  ShowWindow(Handle(), true);
}

bool TForm::Visible() const {
  // Tests FHandle rather than calling Handle(), so asking about visibility does not create a
  // window.
  return FHandle && IsWindowVisible(FHandle);
}

void TForm::Close() {
  // An owner that is null or not an application gives null here, and the form is then merely
  // hidden.
  auto* application = dynamic_cast<TApplication*>(Owner());
  if (application && application->MainForm() == this) {
    application->Terminate();
  } else if (FHandle) {
    ShowWindow(FHandle, false);
  }
}

void TForm::ReadFormData(std::span<const uint8_t> Data, const std::string& SourceName) {
  ReadComponentData(*this, Data, SourceName);
}

void TForm::WndProc(TMessage& Message) {
  // WM_CLOSE is kept from the default procedure, which in Windows destroys the window; FHandle
  // thus stays valid and Show can bring a hidden form back.
  if (Message.Msg == WM_CLOSE) {
    Close();
  } else {
    Message.Result = DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
  }
}

// ---- TApplication ----------------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  // Forms go while the application's own fields still exist: their components use them.
  DestroyComponents();
}

void DoneApplication() {
  delete Application;
  // Cleared only after the delete, so destructors of forms and components can still reach the
  // application through the global.
  Application = nullptr;
}

void TApplication::Initialize() {
  // Handlers first: a signal that comes while the backend starts still ends the program the
  // normal way.
  win::InstallSignalHandlers();
  win::Startup();
}

void TApplication::Run() {
  if (!FMainForm) return;
  FMainForm->Show();
  win::SetMainWindow(FMainForm->Handle());
  while (!FTerminated) HandleMessage();
}

void TApplication::HandleMessage() {
  if (!ProcessMessage()) Idle();
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

bool TApplication::ProcessMessage() {
  HWND wnd = nullptr;
  TMessage message{};
  if (!PeekMessageA(&wnd, &message)) return false;
  try {
    DispatchMessageA(wnd, message);
  } catch (...) {
    HandleException(this);
  }
  // True even if the handler threw: the message has left the queue, so ProcessMessages goes on to
  // the next one.
  return true;
}

void TApplication::Idle() {
  // Starts true on each pass, so without a handler the loop sleeps until a message comes instead
  // of spinning.
  bool done = true;
  try {
    if (OnIdle) OnIdle(this, done);
  } catch (...) {
    HandleException(this);
  }
  if (done) WaitMessage();
}

void TApplication::HandleException(TObject*) {
  std::string message = "Unknown exception";
  try {
    // Rethrowing recovers the exception's type so that its text can be read; outside a catch block
    // there is none and the default text stays.
    if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  MessageBoxA(nullptr, message.c_str(), FTitle.c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Without this, Run and Close would use a dangling pointer after the main form is destroyed; the
  // next form created then becomes the main one.
  if (Operation == TOperation::opRemove && AComponent == FMainForm) FMainForm = nullptr;
}
