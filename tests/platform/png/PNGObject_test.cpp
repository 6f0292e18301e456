// The PNG picture class: pictures read from stored data and files, written back as PNG files,
// copied, and refusing bytes that are no PNG file.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "platform/png/PNGObject.h"

namespace {

const std::string kAssets = std::string(KELVO_SOURCE_DIR) + "/app/assets/";

class PNGObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPNGObject();
    RegisterPNGObject();  // a second call changes nothing
  }

  static png::Image Decoded(const TMemoryStream& Stream) {
    png::Image image;
    EXPECT_TRUE(png::Decode({Stream.Memory(), size_t(Stream.Size())}, image));
    return image;
  }
};

TEST_F(PNGObjectTest, StoredDataNamesTheClassAndCarriesTheFile) {
  TMemoryStream file;
  file.LoadFromFile(kAssets + "drzewce.png");
  TMemoryStream stored;
  const uint8_t length = 10;
  stored.Write(&length, 1);
  stored.Write("TPNGObject", 10);
  stored.Write(file.Memory(), file.Size());
  stored.Seek(0, TSeekOrigin::soBeginning);

  TPicture picture;
  picture.ReadData(stored);
  ASSERT_NE(dynamic_cast<TPNGObject*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 64);
  EXPECT_EQ(picture.Height(), 48);
  EXPECT_EQ(stored.Position(), stored.Size()) << "the picture reads to the end of its data";

  TMemoryStream written;
  picture.WriteData(written);
  EXPECT_EQ(written.Memory()[0], 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.Memory()) + 1, 10), "TPNGObject");
}

TEST_F(PNGObjectTest, WritingGivesBackThePixelsAndColourChunks) {
  TPicture picture;
  picture.LoadFromFile(kAssets + "tlo.png");
  ASSERT_EQ(picture.Width(), 629);
  ASSERT_EQ(picture.Height(), 158);
  TMemoryStream original;
  original.LoadFromFile(kAssets + "tlo.png");
  TMemoryStream written;
  picture.Graphic()->SaveToStream(written);

  const png::Image before = Decoded(original), after = Decoded(written);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  EXPECT_EQ(after.colorType, png::kColorTypeRgb);
  EXPECT_TRUE(after.pixels == before.pixels);
  EXPECT_EQ(after.srgbIntent, before.srgbIntent);
  EXPECT_EQ(after.gamma, before.gamma);
}

TEST_F(PNGObjectTest, APictureCopyIsItsOwn) {
  TPicture picture;
  picture.LoadFromFile(kAssets + "swiatlo.png");
  TPicture copy;
  copy.Assign(&picture);
  ASSERT_NE(copy.Graphic(), picture.Graphic());
  EXPECT_EQ(copy.Width(), 128);
  const auto* a = static_cast<TPNGObject*>(picture.Graphic());
  const auto* b = static_cast<TPNGObject*>(copy.Graphic());
  EXPECT_TRUE(a->Image().pixels == b->Image().pixels);
}

TEST_F(PNGObjectTest, BytesThatAreNoPNGFileAreRefusedAndTheGraphicStays) {
  TPNGObject graphic;
  png::Image image;
  image.width = image.height = 1;
  image.pixels = {1, 2, 3};
  graphic.SetImage(image);

  TMemoryStream file;
  file.LoadFromFile(kAssets + "swiatlo.png");
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
      std::vector<uint8_t>(file.Memory(), file.Memory() + file.Size() / 2),  // cut short
  };
  for (const std::vector<uint8_t>& bytes : bad) {
    TMemoryStream stream;
    stream.Write(bytes.data(), int64_t(bytes.size()));
    stream.Seek(0, TSeekOrigin::soBeginning);
    EXPECT_THROW(graphic.LoadFromStream(stream), EInvalidGraphic) << bytes.size() << " bytes";
    EXPECT_EQ(graphic.Width(), 1);
    EXPECT_FALSE(graphic.Empty());
  }
  EXPECT_TRUE(TPNGObject().Empty());
}

}  // namespace
