// What the screen needs of the other components of its family: which kind a component is, the
// hooks that make and give back its device resources, and its link to a screen. The screen
// finds these components on its form through this interface alone, so it never includes their
// headers.
#pragma once

class TKelvoScreen;

// The screen's device chains and its linking test one kind after another in fixed orders.
enum class TKelvoKind {
  kkImageList,
  kkFader,
  kkBitmapFont,
  kkPrimitives,
  kkVideo,
  kkSurface,
  kkFlexiGrid,
  kkFont,
  kkGUI,
  kkInput,
};

// Implemented by a family component beside its TComponent base. A kind without one of the
// hooks keeps the empty default: the screen calls each hook only for the kinds that have it.
class IKelvoComponent {
 public:
  virtual TKelvoKind KelvoKind() const = 0;
  // Makes the component's device resources from its screen's Device.
  virtual void InitDevice() {}
  // Gives them back before a device reset or release. ReleaseTextures concerns only the image
  // list; the screen always passes False, so pictures outlive a reset.
  virtual void FreeDevice(bool ReleaseTextures) { (void)ReleaseTextures; }
  // The screen on the same form sets itself here when the component is inserted.
  virtual void SetKelvoScreen(TKelvoScreen* Value) { (void)Value; }

 protected:
  ~IKelvoComponent() = default;
};
