// The PNG picture class: pictures read from stored data and files, written back as the file they
// came from or, once changed in memory, as a new PNG file; copied, and refusing bytes that are
// no PNG file.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "platform/png/PNGObject.h"

namespace {

// PNG pictures from the application's assets are loaded through TPicture and TPNGObject, saved
// again and compared. An unchanged picture must come back byte for byte, while one altered with
// SetImage is encoded anew and is compared by its decoded pixels and colour values. The fixture
// registers the PNG class before each test, and its helpers turn streams and graphics into byte
// vectors. The paths are built from KELVO_SOURCE_DIR, so the tests need the source tree.
const std::string kAssets = std::string(KELVO_SOURCE_DIR) + "/app/assets/";

class PNGObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPNGObject();
    RegisterPNGObject();  // a second call changes nothing
  }

  // A failed decode is recorded but does not stop the test; the caller then compares against an
  // empty image.
  static png::Image Decoded(const TMemoryStream& Stream) {
    png::Image image;
    EXPECT_TRUE(png::Decode(Bytes(Stream), image));
    return image;
  }
  // Copies from the start of the buffer whatever the stream's position, so no seek is needed after
  // writing.
  static std::vector<uint8_t> Bytes(const TMemoryStream& Stream) {
    return {Stream.Memory(), Stream.Memory() + Stream.Size()};
  }
  static std::vector<uint8_t> Written(const TGraphic& Graphic) {
    TMemoryStream stream;
    Graphic.SaveToStream(stream);
    return Bytes(stream);
  }
};

TEST_F(PNGObjectTest, StoredDataNamesTheClassAndCarriesTheFile) {
  TMemoryStream file;
  file.LoadFromFile(kAssets + "drzewce.png");
  TMemoryStream stored;
  // The class name is stored with its length in front: "TPNGObject" has 10 letters. The PNG file
  // follows at once, without a length of its own.
  const uint8_t length = 10;
  stored.Write(&length, 1);
  stored.Write("TPNGObject", 10);
  stored.Write(file.Memory(), file.Size());
  // Writing left the position at the end, where there would be nothing to read.
  stored.Seek(0, TSeekOrigin::soBeginning);

  TPicture picture;
  picture.ReadData(stored);
  ASSERT_NE(dynamic_cast<TPNGObject*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 64);
  EXPECT_EQ(picture.Height(), 48);
  EXPECT_EQ(stored.Position(), stored.Size()) << "the picture reads to the end of its data";
  EXPECT_TRUE(Written(*picture.Graphic()) == Bytes(file)) << "written as the stored file";
}

TEST_F(PNGObjectTest, APictureFromAFileIsWrittenAsThatFileAndACopyKeepsIt) {
  TMemoryStream file;
  file.LoadFromFile(kAssets + "tlo.png");
  TPicture picture;
  picture.LoadFromFile(kAssets + "tlo.png");
  ASSERT_EQ(picture.Width(), 629);
  ASSERT_EQ(picture.Height(), 158);
  // Equal bytes show that the file itself was kept, since encoding the pixels again need not give
  // the same compressed data.
  EXPECT_TRUE(Written(*picture.Graphic()) == Bytes(file));
  TPicture copy;
  copy.Assign(&picture);
  EXPECT_TRUE(Written(*copy.Graphic()) == Bytes(file));
}

TEST_F(PNGObjectTest, APictureChangedInMemoryIsEncodedWithItsPixelsAndColourChunks) {
  TMemoryStream file;
  file.LoadFromFile(kAssets + "tlo.png");
  TPNGObject graphic;
  graphic.LoadFromStream(file);
  // A copy, so the graphic keeps its stored file until SetImage is called.
  png::Image changed = graphic.Image();
  // If both values were absent, the comparisons of them at the end would hold without proving
  // anything.
  ASSERT_TRUE(changed.srgbIntent || changed.gamma) << "the asset carries colour chunks";
  // Flipping all eight bits changes the byte whatever it held; the first and last bytes cover both
  // ends of the picture.
  changed.pixels[0] ^= 0xFF;
  changed.pixels[changed.pixels.size() - 1] ^= 0xFF;
  graphic.SetImage(changed);

  TMemoryStream written;
  graphic.SaveToStream(written);
  EXPECT_FALSE(Bytes(written) == Bytes(file));
  const png::Image after = Decoded(written);
  EXPECT_EQ(after.width, changed.width);
  EXPECT_EQ(after.height, changed.height);
  EXPECT_EQ(after.colorType, png::kColorTypeRgb);
  EXPECT_TRUE(after.pixels == changed.pixels);
  EXPECT_EQ(after.srgbIntent, changed.srgbIntent);
  EXPECT_EQ(after.gamma, changed.gamma);

  TPNGObject copy;
  copy.Assign(&graphic);
  EXPECT_TRUE(Written(copy) == Bytes(written)) << "a copy of a changed picture is encoded too";
}

TEST_F(PNGObjectTest, APictureCopyIsItsOwn) {
  TPicture picture;
  picture.LoadFromFile(kAssets + "swiatlo.png");
  TPicture copy;
  copy.Assign(&picture);
  ASSERT_NE(copy.Graphic(), picture.Graphic());
  EXPECT_EQ(copy.Width(), 128);
  // The cast is unchecked and relies on both graphics coming from a .png file.
  const auto* a = static_cast<TPNGObject*>(picture.Graphic());
  const auto* b = static_cast<TPNGObject*>(copy.Graphic());
  EXPECT_TRUE(a->Image().pixels == b->Image().pixels);
}

TEST_F(PNGObjectTest, BytesThatAreNoPNGFileAreRefusedAndTheGraphicStays) {
  TPNGObject graphic;
  png::Image image;
  // One pixel marks the old contents: the asset used below is a different size, so a width still 1
  // shows that a refused load replaced nothing.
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
    // Without this the good half of the cut file would never be read.
    stream.Seek(0, TSeekOrigin::soBeginning);
    EXPECT_THROW(graphic.LoadFromStream(stream), EInvalidGraphic) << bytes.size() << " bytes";
    EXPECT_EQ(graphic.Width(), 1);
    EXPECT_FALSE(graphic.Empty());
  }
  EXPECT_TRUE(TPNGObject().Empty());
}

}  // namespace
