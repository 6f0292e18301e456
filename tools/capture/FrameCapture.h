// Runs a form headless with a fixed time per tick, one frame at a time, holds down the keys a
// key script gives for each frame, and hands out the frames it draws. Used by flarwick-capture
// and by the golden-frame tests of the demo and the examples.
//
// A key script is text, one change per line, applied before the tick of its frame (frames count
// from 1, as --save counts them):
//
//   # the player goes right for a second, fires, then quits
//   10: down DIK_RIGHT
//   70: up DIK_RIGHT
//   70: down DIK_SPACE DIK_LCONTROL
//   72: up DIK_SPACE DIK_LCONTROL
//   90: down DIK_ESCAPE
//
// `FRAME: down KEY...` presses keys and `FRAME: up KEY...` lets them go; a key stays down until
// it is let go. Keys are named by their constants in platform/input/KeyCodes.h. Lines of one
// frame apply in the order written; frames must not go backwards. Blank lines and lines starting
// with # are skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <set>
#include <string>
#include <vector>

#include "engine/screen/KelvoScreen.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/vcl/Forms.h"
#include "platform/win/testing/WinTest.h"

// ---- Key scripts -----------------------------------------------------------------------------

struct TKeyChange {
  long Frame;
  uint32_t Code;  // a DIK_ constant
  bool Down;
};
using TKeyScript = std::vector<TKeyChange>;

// Reads a key script; throws EReadError naming SourceName and the line of the first fault.
TKeyScript ReadKeyScript(std::istream& Text, const std::string& SourceName);
TKeyScript ReadKeyScriptFile(const std::string& Path);

// ---- The runner ------------------------------------------------------------------------------

// The first component of Owner that is a T, or null.
template <class T>
T* FindComponentOf(const TComponent& Owner) {
  for (int i = 0; i < Owner.ComponentCount(); ++i)
    if (auto* found = dynamic_cast<T*>(Owner.Components(i))) return found;
  return nullptr;
}

class TFrameCapture {
 public:
  // Makes the form, owned by (and the main form of) the application it is given.
  using TFormFactory = std::function<TForm*(TApplication& Owner)>;

  // Creates the form on the headless backend with every key up; throws what creating the form
  // throws, and EReadError for a form without a screen.
  TFrameCapture(int64_t TickMilliseconds, const std::string& Title, const TFormFactory& MakeForm);
  virtual ~TFrameCapture();
  TFrameCapture(const TFrameCapture&) = delete;
  TFrameCapture& operator=(const TFrameCapture&) = delete;

  void SetKeyScript(TKeyScript Script) { FScript = std::move(Script); }
  // The next frame: its key changes, a device loss first when asked (the device then recovers
  // in that tick), and one tick of the loop.
  void RunFrame(bool LoseDevice = false);
  // The frames run so far.
  long FrameCount() const { return FFrame; }
  // The form closed itself (its application was told to end): the program would stop here.
  bool Ended() const { return FApplication.Terminated(); }
  // The keys held down now (DIK_ constants).
  const std::set<uint32_t>& KeysDown() const { return FKeysDown; }

  // The frame as it stands in the back buffer.
  D3DTestPixels Frame() const;
  // The frame as an RGB PNG file; false when it cannot be written.
  bool SaveFrame(const std::string& Path) const;
  TForm& Form() const { return *FForm; }
  TKelvoScreen& Screen() const { return *FScreen; }

 private:
  void ApplyKeys();

  TApplication FApplication;
  win::CounterSource FClock;
  int64_t FTickMilliseconds;
  TForm* FForm = nullptr;
  TKelvoScreen* FScreen = nullptr;
  TKeyScript FScript;
  size_t FNextChange = 0;
  std::set<uint32_t> FKeysDown;
  long FFrame = 0;
};

// The runner for one form class, made the way the program makes it.
template <class TFormClass>
class TFormCapture : public TFrameCapture {
 public:
  explicit TFormCapture(int64_t TickMilliseconds, const std::string& Title = "Flarwick")
      : TFrameCapture(TickMilliseconds, Title, [](TApplication& Owner) -> TForm* {
          TFormClass* form = nullptr;
          Owner.CreateForm(form);
          return form;
        }) {}

  TFormClass& Form() const { return static_cast<TFormClass&>(TFrameCapture::Form()); }
};
