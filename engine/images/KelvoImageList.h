// The image list: pictures stored with the form, each turned into one texture when the screen
// brings its device up, cut into tiles (patterns) and drawn one quad at a time through the
// list's shared quad renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/d3d8/d3d8.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Collection.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/KelvoComponent.h"
#include "platform/vcl/Picture.h"

class TKelvoImageList;
class TKelvoRenderer;
class TKelvoScreen;

// One picture of the list. Ready to draw once InitDevice ran with an image: it then has its
// texture, a reference to the device and the link to the list's renderer.
class TImageListItem : public TCollectionItem {
 public:
  // Adds itself to Collection, starts with an empty picture and a 1 by 1 tile.
  explicit TImageListItem(TCollection* Collection);
  ~TImageListItem() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;
  std::string GetDisplayName() const override { return FName; }
  // Copies the stored settings and the picture of another item. The copy is like an item
  // read from the form data: sizes and pattern counts wait for its own InitDevice, and the
  // texture stays with the original.
  void Assign(TPersistent* Source) override;

  // Turns the picture (or the file Filepath names) into the texture and works out the sizes
  // and pattern counts. A second call after a reset keeps the texture it has.
  void InitDevice();
  // Drops the renderer link and the device; the texture only when ReleaseTexture is set.
  void FreeDevice(bool ReleaseTexture);

  // ---- Drawing ----
  // Pattern -1 draws the whole picture; a pattern beyond the last draws the last one.
  // BlendMode -1 keeps the blend states as they are. ScaleX or ScaleY 0 means 1. The centre of
  // scaling and rotation is a fraction of the tile (of the picture for pattern -1) from (X, Y).
  // An item that is not ready draws nothing; neither does a pattern number below -1, nor any
  // pattern but -1 of an item without a tile grid (a tile larger than its picture).
  void DrawQuad(int32_t X, int32_t Y, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3,
                int32_t Y3, float Rotation, float CenterX, float CenterY, float ScaleX,
                float ScaleY, D3DCOLOR Color1, D3DCOLOR Color2, D3DCOLOR Color3, D3DCOLOR Color4,
                bool MirrorY, bool MirrorX, int32_t Pattern, int32_t BlendMode);
  // One tile-sized quad with its top-left corner at (X, Y), one colour at all corners.
  void Draw(int32_t X, int32_t Y, float Rotation, float CenterX, float CenterY, float ScaleX,
            float ScaleY, D3DCOLOR Color, int32_t Pattern, int32_t BlendMode);
  void DrawMirrored(int32_t X, int32_t Y, float Rotation, float CenterX, float CenterY,
                    float ScaleX, float ScaleY, D3DCOLOR Color, bool MirrorY, bool MirrorX,
                    int32_t Pattern, int32_t BlendMode);
  // Colors 1 to 4 go to the top-left, top-right, bottom-right and bottom-left corners.
  void DrawEx(int32_t X, int32_t Y, float Rotation, float CenterX, float CenterY, float ScaleX,
              float ScaleY, D3DCOLOR Color1, D3DCOLOR Color2, D3DCOLOR Color3, D3DCOLOR Color4,
              bool MirrorY, bool MirrorX, int32_t Pattern, int32_t BlendMode);

  // ---- State ----
  // Has the renderer link: InitDevice ran with an image and no FreeDevice since.
  bool Ready() const { return FRenderer != nullptr; }
  TKelvoRenderer* Renderer() const { return FRenderer; }
  IDirect3DDevice8* Device() const { return FDevice.get(); }
  IDirect3DTexture8* Texture() const { return FTexture.get(); }
  int32_t PatternRows() const { return FPatternRows; }
  int32_t PatternColumns() const { return FPatternColumns; }
  int32_t PatternCount() const { return FPatternRows * FPatternColumns; }
  int32_t PictureWidth() const { return FPictureWidth; }
  int32_t PictureHeight() const { return FPictureHeight; }
  // The texture's size; before the texture exists, the smallest power of two (at least 2)
  // that holds the picture.
  int32_t GetTextureWidth();
  int32_t GetTextureHeight();

  // ---- Stored properties ----
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  TPicture* Picture() const { return FPicture.get(); }
  // Copies Value in and makes the whole picture one tile; an existing texture stays.
  void SetPicture(TPicture* Value);
  int32_t TileWidth() const { return FTileWidth; }
  // 0 means the picture's width; the column count follows.
  void SetTileWidth(int32_t Value);
  int32_t TileHeight() const { return FTileHeight; }
  // 0 means the picture's height; the row count follows.
  void SetTileHeight(int32_t Value);
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor Value) { FTransparentColor = Value; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }
  // An image file loaded by InitDevice in place of the stored picture.
  const std::string& Filepath() const { return FFilepath; }
  void SetFilepath(const std::string& Value) { FFilepath = Value; }

 private:
  TKelvoImageList* ImageListOwner() const;
  void LoadFilepath();
  bool CreateTexture();
  void MeasureTexture();
  void EstimateTextureSize();
  bool CanDrawPattern(int32_t Pattern) const;
  void SetTexCoordsFor(int32_t Pattern);

  int32_t FPatternRows = 0;
  int32_t FPatternColumns = 0;
  std::string FName;
  TKelvoRenderer* FRenderer = nullptr;
  TComRef<IDirect3DDevice8> FDevice;
  TComRef<IDirect3DTexture8> FTexture;
  std::unique_ptr<TPicture> FPicture;
  int32_t FPictureHeight = 0;
  int32_t FPictureWidth = 0;
  int32_t FTileHeight = 0;
  int32_t FTileWidth = 0;
  int32_t FTextureHeight = 0;
  int32_t FTextureWidth = 0;
  std::string FFilepath;
  // The missing file last said so on stderr.
  std::string FMissingFileReported;
  TColor FTransparentColor = clBlack;
  bool FTransparent = false;
};

// The items of an image list, in the order of the form data.
class TImageListCollection : public TOwnedCollection {
 public:
  explicit TImageListCollection(TKelvoImageList* AOwner);

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  // Throws EListError outside 0 to Count() - 1.
  TImageListItem* Items(int Index) const;
};

class TKelvoImageList : public TComponent, public IKelvoComponent {
 public:
  explicit TKelvoImageList(TComponent* AOwner);
  ~TKelvoImageList() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  // ---- Device resources (called by the screen's device chains) ----
  TKelvoKind KelvoKind() const override { return TKelvoKind::kkImageList; }
  void InitDevice() override;
  void FreeDevice(bool ReleaseTextures) override;

  TKelvoRenderer* Renderer() const { return FRenderer.get(); }

  // ---- Published properties ----
  TImageListCollection* ImageList() const { return FImageList.get(); }
  // Copies Value's items into the list's own collection.
  void SetImageList(TImageListCollection* Value);
  TKelvoScreen* KelvoScreen() const { return FKelvoScreen; }
  void SetKelvoScreen(TKelvoScreen* Value) override { FKelvoScreen = Value; }

 protected:
  // Links the first screen inserted while none is linked; unlinks the linked one on removal.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::unique_ptr<TImageListCollection> FImageList;
  TKelvoScreen* FKelvoScreen = nullptr;
  std::unique_ptr<TKelvoRenderer> FRenderer;
};
