// The four scene pictures as the main form stores them: the same bytes as the asset files, and
// the geometry and settings the scene relies on once the form has brought its screen up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/vcl/FormReader.h"
#include "platform/win/testing/WinTest.h"

namespace {

// The first test parses the stored form data without creating a form and compares it with the
// files on disk. The fixture's tests create the form, then check the image list it loaded and the
// pixels of one drawn frame. The order of kNames ties these together: the same index selects the
// asset file, the stored item, the loaded item and the row of expected geometry.
const std::string kAssets = std::string(KELVO_SOURCE_DIR) + "/app/assets/";
const char* const kNames[] = {"tlo", "drzewce", "plomien", "swiatlo"};

// Returns the first match, or nullptr when there is none. The pointer leads into the caller's
// vector and is good only while that vector lives unchanged.
const TStoredProperty* FindProperty(const std::vector<TStoredProperty>& Properties,
                                    const std::string& Name) {
  for (const TStoredProperty& p : Properties)
    if (p.Name == Name) return &p;
  return nullptr;
}

TEST(Unit1Pictures, StoredPicturesAreTheAssetFilesBehindTheirClassName) {
  const TStoredObject form = ParseFormData(TForm1::StoredFormData(), "Unit1.dfm");
  std::vector<std::string> order;
  const TStoredObject* imageList = nullptr;
  for (const TStoredObject& child : form.Children) {
    order.push_back(child.Name);
    if (child.Name == "KelvoImageList1") imageList = &child;
  }
  // Fatal, as the pointer is used below; it stays null when no child has that name.
  ASSERT_NE(imageList, nullptr);
  // The six components in the order the form creates them.
  EXPECT_EQ(order, (std::vector<std::string>{"KelvoScreen1", "KelvoSprite1", "KelvoImageList1",
                                             "KelvoFont1", "KelvoTimer1", "KelvoInput1"}));
  EXPECT_EQ(imageList->ClassName, "TKelvoImageList");

  const TStoredProperty* items = FindProperty(imageList->Properties, "ImageList");
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->Value.Items.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(kNames[i]);
    const std::vector<TStoredProperty>& item = items->Value.Items[i].Properties;
    const TStoredProperty* data = FindProperty(item, "Picture.Data");
    ASSERT_NE(data, nullptr);
    TMemoryStream file;
    file.LoadFromFile(kAssets + kNames[i] + ".png");
    // The stored value begins with the class name as a length byte and its letters, 10 for
    // TPNGObject, and the file's bytes follow unchanged.
    std::vector<uint8_t> expected = {10, 'T', 'P', 'N', 'G', 'O', 'b', 'j', 'e', 'c', 't'};
    expected.insert(expected.end(), file.Memory(), file.Memory() + file.Size());
    // Compared inside EXPECT_TRUE so that a mismatch reports the two sizes rather than printing
    // the contents of both pictures.
    EXPECT_TRUE(data->Value.Bytes == expected)
        << "stored " << data->Value.Bytes.size() << " bytes, expected " << expected.size()
        << ": run the form-data tool";
    // The stored order of an item's settings.
    std::vector<std::string> names;
    for (const TStoredProperty& p : item) names.push_back(p.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Picture.Data", "TileHeight", "TileWidth",
                                               "TransparentColor", "Transparent"}));
  }
}

class Unit1PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The headless backend must come first, since creating the form already brings up its screen.
    win::UseHeadless();
    application.CreateForm(form);
  }
  TApplication application;
  TForm1* form = nullptr;
};

TEST_F(Unit1PicturesTest, TheFormsImageListHoldsTheSceneGeometry) {
  struct TExpected {
    int width, height, tileWidth, tileHeight, rows, columns, textureWidth, textureHeight;
    TColor transparentColor;
    bool transparent;
  };
  // Rows and columns are the picture size divided by the tile size: 160 x 96 in tiles of 32 x 48
  // gives 5 columns and 2 rows. Each texture side is the picture's side raised to a power of two,
  // so 629 becomes 1024 and 158 becomes 256, while 64 and 128 stay as they are.
  const TExpected expected[] = {
      {629, 158, 629, 158, 1, 1, 1024, 256, clBlack, false},
      {64, 48, 32, 48, 1, 2, 64, 64, clFuchsia, true},
      {160, 96, 32, 48, 2, 5, 256, 128, clFuchsia, false},
      {128, 128, 128, 128, 1, 1, 128, 128, clBlack, false},
  };
  TKelvoImageList* list = form->KelvoImageList1;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->KelvoScreen(), form->KelvoScreen1);
  ASSERT_EQ(list->ImageList()->Count(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kNames[i]);
    TImageListItem* item = list->ImageList()->Items(i);
    const TExpected& e = expected[i];
    EXPECT_EQ(item->Name(), kNames[i]);
    EXPECT_TRUE(item->Ready());
    EXPECT_EQ(item->PictureWidth(), e.width);
    EXPECT_EQ(item->PictureHeight(), e.height);
    EXPECT_EQ(item->TileWidth(), e.tileWidth);
    EXPECT_EQ(item->TileHeight(), e.tileHeight);
    EXPECT_EQ(item->PatternRows(), e.rows);
    EXPECT_EQ(item->PatternColumns(), e.columns);
    EXPECT_EQ(item->GetTextureWidth(), e.textureWidth);
    EXPECT_EQ(item->GetTextureHeight(), e.textureHeight);
    EXPECT_EQ(item->TransparentColor(), e.transparentColor);
    EXPECT_EQ(item->Transparent(), e.transparent);
    // The pictures come from the form's stored data, so no item has a file path.
    EXPECT_TRUE(item->Filepath().empty());
  }
}

TEST_F(Unit1PicturesTest, AFrameShowsTheDarkenedHallInItsPlace) {
  IDirect3DDevice8* device = form->KelvoScreen1->Device();
  // Calling the timer's handler directly draws one frame at once, without waiting for a tick.
  form->KelvoTimer1Timer(nullptr);
  const D3DTestPixels back = D3DTestBackBuffer(device);
  ASSERT_EQ(back.width, 800);
  // The quad covers x 75 to 704 and y 200 to 358; around it the frame stays black.
  int lit = 0;
  // The mask drops the top byte, so a pixel counts as lit when its red, green or blue is not zero.
  for (int y = 200; y <= 358; ++y)
    for (int x = 75; x <= 704; ++x) lit += (back.at(x, y) & 0xFFFFFF) != 0;
  // The bound is nine tenths of the picture's 99382 pixels, 89443 after the integer division. It
  // leaves room for pixels of the picture that are black themselves.
  EXPECT_GT(lit, 629 * 158 * 9 / 10);
  // The rows directly above and below the quad, followed past its corners on both sides. The next
  // loop does the same for the columns at its left and right, so a quad shifted or enlarged by one
  // pixel fails here.
  for (int x = 60; x <= 720; ++x) {
    EXPECT_EQ(back.at(x, 199) & 0xFFFFFF, 0u) << x;
    EXPECT_EQ(back.at(x, 359) & 0xFFFFFF, 0u) << x;
  }
  for (int y = 190; y <= 370; ++y) {
    EXPECT_EQ(back.at(74, y) & 0xFFFFFF, 0u) << y;
    EXPECT_EQ(back.at(705, y) & 0xFFFFFF, 0u) << y;
  }
  // The drawing colour darkens: no channel exceeds its share of 50, 75 and 70 out of 255.
  for (int x = 75; x <= 704; x += 7) {
    // One row inside the quad, sampled at every seventh column. A white texel of 255 would come
    // out at 50, 75 and 70, so the limits hold whatever the picture shows there.
    const uint32_t pixel = back.at(x, 230);
    EXPECT_LE((pixel >> 16) & 0xFF, 50u);
    EXPECT_LE((pixel >> 8) & 0xFF, 75u);
    EXPECT_LE(pixel & 0xFF, 70u);
  }
}

}  // namespace
