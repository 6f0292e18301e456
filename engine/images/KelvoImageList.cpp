// The image list, its collection and its items: pictures, textures, tiles and drawing.
#include "engine/images/KelvoImageList.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/images/KelvoRenderer.h"
#include "engine/screen/KelvoScreen.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/png/PNGObject.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Rtti.h"
#include "platform/win/Windows.h"

namespace {

// Spaces and control characters come off both ends.
std::string Trimmed(const std::string& Text) {
  const auto blank = [](char C) { return static_cast<unsigned char>(C) <= ' '; };
  const auto first = std::find_if_not(Text.begin(), Text.end(), blank);
  const auto last = std::find_if_not(Text.rbegin(), Text.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}

// A name with a drive or a network share is taken as it stands; any other is found in the
// program's folder (win::ProgramFolder), which also becomes the current directory.
std::string ResolveFilepath(const std::string& Name) {
  if (Name.find(':') != std::string::npos || Name.find("\\\\") != std::string::npos) return Name;
  const std::string folder = win::ProgramFolder();
  if (folder.empty() || chdir(folder.c_str()) != 0)
    throw EInOutError("Cannot change to the program's folder \"" + folder + "\"");
  return (std::filesystem::path(folder) / Name).lexically_normal().string();
}

void ShowError(const std::string& Text) {
  MessageBoxA(nullptr, Text.c_str(), "Error", MB_OK | MB_ICONERROR);
}

}  // namespace

// ---- TImageListItem: life and stored settings ------------------------------------------------

TImageListItem::TImageListItem(TCollection* Collection)
    : TCollectionItem(Collection), FPicture(std::make_unique<TPicture>()) {
  // The stored pictures are PNG files; their class must be known before any is read.
  RegisterPNGObject();
  SetTileWidth(1);
  SetTileHeight(1);
}

TImageListItem::~TImageListItem() {
  FTexture.reset();
  FDevice.reset();
  FRenderer = nullptr;
}

const TClassInfo& TImageListItem::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TImageListItem>("TImageListItem", &TCollectionItem::StaticClassInfo())
          .Property("Name", &TImageListItem::SetName)
          .Object("Picture", &TImageListItem::Picture)
          .Property("TileHeight", &TImageListItem::SetTileHeight)
          .Property("TileWidth", &TImageListItem::SetTileWidth)
          .Enum("TransparentColor", &TImageListItem::SetTransparentColor, ColorIdents(), true)
          .Property("Transparent", &TImageListItem::SetTransparent)
          .Property("Filepath", &TImageListItem::SetFilepath)
          .Build();
  return info;
}

const TClassInfo& TImageListItem::ClassInfo() const {
  return StaticClassInfo();
}

void TImageListItem::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TImageListItem*>(Source);
  if (!other) return TCollectionItem::Assign(Source);
  FName = other->FName;
  FPicture->Assign(other->FPicture.get());
  SetTileHeight(other->FTileHeight);
  SetTileWidth(other->FTileWidth);
  FTransparentColor = other->FTransparentColor;
  FTransparent = other->FTransparent;
  FFilepath = other->FFilepath;
}

void TImageListItem::SetPicture(TPicture* Value) {
  FPicture->Assign(Value);
  if (!Value) return;
  FPictureWidth = Value->Width();
  FPictureHeight = Value->Height();
  SetTileWidth(FPictureWidth);
  SetTileHeight(FPictureHeight);
  GetTextureWidth();
}

// A tile size of 0 while the picture size is still 0 leaves no pattern rather than dividing
// by zero; InitDevice puts the image's size there.
void TImageListItem::SetTileWidth(int32_t Value) {
  FTileWidth = Value == 0 ? FPictureWidth : Value;
  FPatternColumns = FTileWidth == 0 ? 0 : FPictureWidth / FTileWidth;
}

void TImageListItem::SetTileHeight(int32_t Value) {
  FTileHeight = Value == 0 ? FPictureHeight : Value;
  FPatternRows = FTileHeight == 0 ? 0 : FPictureHeight / FTileHeight;
}

int32_t TImageListItem::GetTextureWidth() {
  if (FTextureWidth < 2) EstimateTextureSize();
  return FTextureWidth;
}

int32_t TImageListItem::GetTextureHeight() {
  if (FTextureHeight < 2) EstimateTextureSize();
  return FTextureHeight;
}

// Before the texture exists: the smallest power of two, at least 2, that holds the picture.
void TImageListItem::EstimateTextureSize() {
  FTextureWidth = 2;
  FTextureHeight = 2;
  while (FTextureWidth < FPictureWidth) FTextureWidth *= 2;
  while (FTextureHeight < FPictureHeight) FTextureHeight *= 2;
}

// ---- TImageListItem: device resources --------------------------------------------------------

TKelvoImageList* TImageListItem::ImageListOwner() const {
  return Collection() ? dynamic_cast<TKelvoImageList*>(Collection()->GetOwner()) : nullptr;
}

void TImageListItem::InitDevice() {
  FFilepath = Trimmed(FFilepath);
  if (!FFilepath.empty()) LoadFilepath();
  if (FPicture->Empty()) return;
  TKelvoImageList* list = ImageListOwner();
  if (!list || !list->KelvoScreen() || !list->KelvoScreen()->Device()) return;
  FDevice = list->KelvoScreen()->Device();
  FRenderer = list->Renderer();
  if (FTileHeight < 1) FTileHeight = FPicture->Height();
  if (FTileWidth < 1) FTileWidth = FPicture->Width();
  // Managed textures survive a reset: a texture the item has is kept.
  if (FTexture || CreateTexture()) MeasureTexture();
  // A picture from a file lives only as its texture; the next InitDevice reads the file again.
  if (!FFilepath.empty()) FPicture = std::make_unique<TPicture>();
}

// A file that is not there is passed over, said once on stderr (not again after each device
// reset); one that is there but cannot be read as a picture is reported, and the stored picture
// (if any) serves instead.
void TImageListItem::LoadFilepath() {
  const std::string file = ResolveFilepath(FFilepath);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    if (FMissingFileReported != file) {
      std::fprintf(stderr, "Picture %s: no file \"%s\"; passed over\n", FName.c_str(),
                   file.c_str());
      FMissingFileReported = file;
    }
    return;
  }
  try {
    FPicture->LoadFromFile(file);
  } catch (const Exception& e) {
    ShowError("Cannot load the picture of " + FName + ":\n" + e.what());
  }
}

bool TImageListItem::CreateTexture() {
  TMemoryStream image;
  HRESULT result = D3DXERR_INVALIDDATA;
  try {
    FPicture->Graphic()->SaveToStream(image);
    const D3DCOLOR key = FTransparent ? TColorToColorAlpha(FTransparentColor, 0) | 0xFF000000 : 0;
    result = D3DXCreateTextureFromFileInMemoryEx(
        FDevice.get(), image.Memory(), UINT(image.Size()), 0, 0, 0, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, key, nullptr, nullptr, &FTexture);
  } catch (const Exception&) {
    // A picture that cannot be written as a file makes no texture either.
  }
  if (SUCCEEDED(result)) return true;
  ShowError("Error creating texture " + FName);
  if (Application) Application->Terminate();
  return false;
}

void TImageListItem::MeasureTexture() {
  D3DSURFACE_DESC desc{};
  FTexture->GetLevelDesc(0, &desc);
  FTextureWidth = std::max(int32_t(desc.Width), 2);
  FTextureHeight = std::max(int32_t(desc.Height), 2);
  FPictureHeight = std::max(FPicture->Height(), 1);
  FPictureWidth = std::max(FPicture->Width(), 1);
  FPatternRows = FPictureHeight / FTileHeight;
  FPatternColumns = FPictureWidth / FTileWidth;
}

void TImageListItem::FreeDevice(bool ReleaseTexture) {
  if (ReleaseTexture) FTexture.reset();
  FRenderer = nullptr;
  FDevice.reset();
}

// ---- TImageListItem: drawing -----------------------------------------------------------------

// Pattern -1 is the whole picture. Other numbers need a tile grid; numbers below -1 name no
// tile and draw nothing (rather than reading texels left of the picture).
bool TImageListItem::CanDrawPattern(int32_t Pattern) const {
  if (!FRenderer || !FTexture) return false;
  if (Pattern == -1) return true;
  return Pattern >= 0 && FPatternRows > 0 && FPatternColumns > 0;
}

void TImageListItem::SetTexCoordsFor(int32_t Pattern) {
  using real = long double;
  if (Pattern == -1) {
    const auto ur = float(real(FPictureWidth) / FTextureWidth);
    const auto vb = float(real(FPictureHeight) / FTextureHeight);
    FRenderer->SetTexCoords(0, 0, ur, 0, ur, vb, 0, vb);
    return;
  }
  const int32_t count = FPatternRows * FPatternColumns;
  if (Pattern >= count) Pattern = count - 1;
  const int32_t left = Pattern % FPatternColumns * FTileWidth;
  const int32_t top = Pattern / FPatternColumns * FTileHeight;
  // The divisor is the texture's size: the picture sits in its top-left corner.
  const auto ru = float(real(1) / FTextureWidth);
  const auto rv = float(real(1) / FTextureHeight);
  const auto ul = float(left * real(ru));
  const auto ur = float((FTileWidth + left) * real(ru));
  const auto vt = float(top * real(rv));
  const auto vb = float((FTileHeight + top) * real(rv));
  FRenderer->SetTexCoords(ul, vt, ur, vt, ur, vb, ul, vb);
}

void TImageListItem::DrawQuad(int32_t X, int32_t Y, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                              int32_t X3, int32_t Y3, float Rotation, float CenterX, float CenterY,
                              float ScaleX, float ScaleY, D3DCOLOR Color1, D3DCOLOR Color2,
                              D3DCOLOR Color3, D3DCOLOR Color4, bool MirrorY, bool MirrorX,
                              int32_t Pattern, int32_t BlendMode) {
  if (!CanDrawPattern(Pattern)) return;
  if (ScaleX == 0) ScaleX = 1;
  if (ScaleY == 0) ScaleY = 1;
  if (BlendMode != bmKeep) FRenderer->Screen()->SetBlendMode(BlendMode);
  FRenderer->SetColors(Color1, Color2, Color3, Color4);
  FRenderer->SetMirrorY(MirrorY);
  FRenderer->SetMirrorX(MirrorX);
  SetTexCoordsFor(Pattern);
  FDevice->SetTexture(0, FTexture.get());
  FRenderer->SetPositions(float(X), float(Y), float(X1), float(Y1), float(X2), float(Y2), float(X3),
                          float(Y3));
  // The centre is measured from corner 0, in tiles (in whole pictures for pattern -1).
  using real = long double;
  const bool whole = Pattern == -1;
  const auto cx = float(X + real(whole ? FPictureWidth : FTileWidth) * CenterX);
  const auto cy = float(Y + real(whole ? FPictureHeight : FTileHeight) * CenterY);
  FRenderer->ScaleRotate(cx, cy, Rotation, ScaleX, ScaleY);
  FRenderer->Render();
}

void TImageListItem::DrawEx(int32_t X, int32_t Y, float Rotation, float CenterX, float CenterY,
                            float ScaleX, float ScaleY, D3DCOLOR Color1, D3DCOLOR Color2,
                            D3DCOLOR Color3, D3DCOLOR Color4, bool MirrorY, bool MirrorX,
                            int32_t Pattern, int32_t BlendMode) {
  // Sums wrap around, as 32-bit arithmetic without overflow checks does, whatever the sizes.
  const auto right = int32_t(uint32_t(X) + uint32_t(FTileWidth));
  const auto bottom = int32_t(uint32_t(Y) + uint32_t(FTileHeight));
  DrawQuad(X, Y, right, Y, right, bottom, X, bottom, Rotation, CenterX, CenterY, ScaleX, ScaleY,
           Color1, Color2, Color3, Color4, MirrorY, MirrorX, Pattern, BlendMode);
}

void TImageListItem::Draw(int32_t X, int32_t Y, float Rotation, float CenterX, float CenterY,
                          float ScaleX, float ScaleY, D3DCOLOR Color, int32_t Pattern,
                          int32_t BlendMode) {
  DrawEx(X, Y, Rotation, CenterX, CenterY, ScaleX, ScaleY, Color, Color, Color, Color, false, false,
         Pattern, BlendMode);
}

void TImageListItem::DrawMirrored(int32_t X, int32_t Y, float Rotation, float CenterX,
                                  float CenterY, float ScaleX, float ScaleY, D3DCOLOR Color,
                                  bool MirrorY, bool MirrorX, int32_t Pattern, int32_t BlendMode) {
  DrawEx(X, Y, Rotation, CenterX, CenterY, ScaleX, ScaleY, Color, Color, Color, Color, MirrorY,
         MirrorX, Pattern, BlendMode);
}

// ---- TImageListCollection --------------------------------------------------------------------

TImageListCollection::TImageListCollection(TKelvoImageList* AOwner)
    : TOwnedCollection(AOwner, ItemClassOf<TImageListItem>()) {}

const TClassInfo& TImageListCollection::StaticClassInfo() {
  static const TClassInfo info("TImageListCollection", &TCollection::StaticClassInfo());
  return info;
}

const TClassInfo& TImageListCollection::ClassInfo() const {
  return StaticClassInfo();
}

TImageListItem* TImageListCollection::Items(int Index) const {
  // Every item is made by this collection's item class.
  return static_cast<TImageListItem*>(GetItem(Index));
}

// ---- TKelvoImageList -------------------------------------------------------------------------

TKelvoImageList::TKelvoImageList(TComponent* AOwner)
    : TComponent(AOwner),
      FImageList(std::make_unique<TImageListCollection>(this)),
      FRenderer(std::make_unique<TKelvoRenderer>()) {}

TKelvoImageList::~TKelvoImageList() {
  FImageList.reset();
  FRenderer.reset();
}

const TClassInfo& TKelvoImageList::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TKelvoImageList>("TKelvoImageList", &TComponent::StaticClassInfo())
          .Creatable()
          .Object("ImageList", &TKelvoImageList::ImageList)
          .Property("KelvoScreen", &TKelvoImageList::SetKelvoScreen)
          .Build();
  return info;
}

const TClassInfo& TKelvoImageList::ClassInfo() const {
  return StaticClassInfo();
}

void TKelvoImageList::InitDevice() {
  if (!FKelvoScreen) return;
  FRenderer->SetScreen(FKelvoScreen);
  FRenderer->InitDevice();
  if (!FKelvoScreen->Device()) return;
  for (int i = 0; i < FImageList->Count(); ++i) FImageList->Items(i)->InitDevice();
}

void TKelvoImageList::FreeDevice(bool ReleaseTextures) {
  for (int i = 0; i < FImageList->Count(); ++i) FImageList->Items(i)->FreeDevice(ReleaseTextures);
}

void TKelvoImageList::SetImageList(TImageListCollection* Value) {
  FImageList->Assign(Value);
}

void TKelvoImageList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opInsert) {
    auto* screen = dynamic_cast<TKelvoScreen*>(AComponent);
    if (screen && !FKelvoScreen) FKelvoScreen = screen;
  } else if (AComponent == FKelvoScreen) {
    // A component being removed may be half destroyed: compare, do not cast.
    FKelvoScreen = nullptr;
    FRenderer->SetScreen(nullptr);
  }
}
