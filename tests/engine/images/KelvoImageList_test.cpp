// The image list and its items: restored state, tiles and pattern counts, textures and their
// sizes, the colour key, device resets, picture files, links to the screen and copying.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/ScratchFolder.h"
#include "tests/engine/images/ImagesFixture.h"

namespace {

namespace fs = std::filesystem;

// These tests build items on the fixture's form, let the screen create its device, then read back
// sizes, texels and message boxes. Adding an item puts its picture straight in, so its sizes and
// pattern counts stay 0 until the device comes up or SetPicture is called. Initialize carries the
// device set-up from the screen to the list and on to its items; an item added later needs
// InitDevice called for it. FreeDevice and InitDevice then take an item out of service and back,
// with or without its texture. Further fixtures add parameter tables and a folder of picture
// files, and the form deleted in TearDown takes the list along.
class ImageListTest : public ImagesTest {
 protected:
  // The texel at (X, Y) of the item's texture, A8R8G8B8.
  static uint32_t Texel(TImageListItem* Item, int X, int Y) {
    // Only level 0 is locked, and read-only, as the helper inspects the texture without changing
    // it.
    D3DLOCKED_RECT locked{};
    if (FAILED(Item->Texture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
      // ASSERT macros need a void function, so the failure is recorded by hand. The 0 returned
      // would otherwise pass for a transparent black texel, which several tests expect.
      ADD_FAILURE() << "texture cannot be locked";
      return 0;
    }
    // Pitch counts bytes and may be more than four times the width, so the row is found on a byte
    // pointer before the cast to 32-bit texels.
    const auto* row = static_cast<const uint8_t*>(locked.pBits) + Y * locked.Pitch;
    const uint32_t texel = reinterpret_cast<const uint32_t*>(row)[X];
    // The texel is copied out first, since pBits is no longer valid once the level is unlocked.
    Item->Texture()->UnlockRect(0);
    return texel;
  }
};

// ---- Tiles and pattern counts ----------------------------------------------------------------

struct TGridCase {
  // Becomes part of the test's name, so it has to be unique in the table and made of letters and
  // digits.
  const char* name;
  int width, height, tileWidth, tileHeight;
  // Expected counts once the device is up; before that both are 0 in every case.
  int rows, columns;
};

class PatternGridTest : public ImageListTest, public ::testing::WithParamInterface<TGridCase> {};

// The first half pins down the restored state: AddItem assigns the picture without SetPicture, so
// no size has been taken from it and the tile writers have nothing to divide.
TEST_P(PatternGridTest, CountsAreZeroWhenRestoredAndWholeTilesAfterInitDevice) {
  const TGridCase& c = GetParam();
  TImageListItem* item = AddItem("item", c.width, c.height, c.tileWidth, c.tileHeight);
  EXPECT_EQ(item->PatternRows(), 0);
  EXPECT_EQ(item->PatternColumns(), 0);
  EXPECT_EQ(item->PictureWidth(), 0);
  EXPECT_EQ(item->PictureHeight(), 0);
  EXPECT_FALSE(item->Ready());

  // Creates the device and sets the list's items up with it, which is when picture sizes and
  // pattern counts are worked out.
  screen->Initialize();
  ASSERT_TRUE(item->Ready());
  EXPECT_EQ(item->PictureWidth(), c.width);
  EXPECT_EQ(item->PictureHeight(), c.height);
  EXPECT_EQ(item->PatternRows(), c.rows);
  EXPECT_EQ(item->PatternColumns(), c.columns);
  EXPECT_EQ(item->PatternCount(), c.rows * c.columns);
}

// Counts are whole divisions of picture by tile. Flame gives 160 / 32 = 5 columns and 96 / 48 = 2
// rows; a width of 100 gives 3 columns and leaves 4 pixels over; a 32 tile in a 20 picture gives
// 0.
INSTANTIATE_TEST_SUITE_P(
    Grids, PatternGridTest,
    ::testing::Values(TGridCase{"Background", 629, 158, 629, 158, 1, 1},
                      TGridCase{"Torch", 64, 48, 32, 48, 1, 2},
                      TGridCase{"Flame", 160, 96, 32, 48, 2, 5},
                      TGridCase{"PartialColumnIsNoPattern", 100, 48, 32, 48, 1, 3},
                      TGridCase{"TileLargerThanPicture", 20, 20, 32, 32, 0, 0},
                      // Tiles below 1 become the image's size when the device comes up.
                      TGridCase{"NegativeTilesBecomeTheImage", 40, 30, -5, -1, 1, 1},
                      TGridCase{"ZeroTilesBecomeTheImage", 40, 30, 0, 0, 1, 1}),
    [](const auto& test) { return std::string(test.param.name); });

// No device is needed here: the picture size is 0 until SetPicture, and the tile writers recount
// the patterns from whatever size is known at the time.
TEST_F(ImageListTest, TileWritersFollowThePictureSize) {
  TImageListItem* item = AddItem("flame", 160, 96, 1, 1);
  // A fresh item's 1 by 1 tile over a picture of size 0: no pattern.
  EXPECT_EQ(item->TileWidth(), 1);
  EXPECT_EQ(item->PatternCount(), 0);
  // Size 0 while the picture size is still 0 leaves a tile of 0 and no pattern, no fault.
  item->SetTileWidth(0);
  EXPECT_EQ(item->TileWidth(), 0);
  EXPECT_EQ(item->PatternColumns(), 0);
  // Unlike 0, a negative size is not replaced by the writer; that waits for the device set-up, as
  // the NegativeTilesBecomeTheImage case shows.
  item->SetTileWidth(-4);
  EXPECT_EQ(item->TileWidth(), -4) << "negative sizes are stored as they come";

  TPicture picture;
  TPNGObject graphic = MakePNG(160, 96, [](int, int) { return 0u; });
  picture.Assign(&graphic);
  item->SetPicture(&picture);  // a new picture is one tile
  EXPECT_EQ(item->TileWidth(), 160);
  EXPECT_EQ(item->TileHeight(), 96);
  EXPECT_EQ(item->PatternCount(), 1);
  // Each writer recounts its own direction: 160 / 32 = 5 columns here, 96 / 48 = 2 rows next.
  item->SetTileWidth(32);
  item->SetTileHeight(48);
  EXPECT_EQ(item->PatternColumns(), 5);
  EXPECT_EQ(item->PatternRows(), 2);
  // The same call gave a tile of 0 earlier; now that the width is known to be 160, 0 is replaced
  // by it and one column remains.
  item->SetTileWidth(0);
  EXPECT_EQ(item->TileWidth(), 160) << "0 means the picture's width";
  EXPECT_EQ(item->PatternColumns(), 1);
}

// ---- Texture sizes ---------------------------------------------------------------------------

struct TSizeCase {
  int width, height;
  int estimatedWidth, estimatedHeight;  // before the texture exists
};

class TextureSizeTest : public ImageListTest, public ::testing::WithParamInterface<TSizeCase> {};

// The screen is never initialized, so there is no texture to ask and the sizes come from the
// picture alone.
TEST_P(TextureSizeTest, EstimateIsTheSmallestPowerOfTwoThatHoldsThePicture) {
  const TSizeCase& c = GetParam();
  TImageListItem* item = AddItem("item", 1, 1, 1, 1);
  TPicture picture;
  TPNGObject graphic = MakePNG(c.width, c.height, [](int, int) { return 0u; });
  picture.Assign(&graphic);
  // SetPicture is needed here, because a picture assigned through AddItem leaves the known size at
  // 0.
  item->SetPicture(&picture);
  EXPECT_EQ(item->GetTextureWidth(), c.estimatedWidth);
  EXPECT_EQ(item->GetTextureHeight(), c.estimatedHeight);
}

// 629 does not fit in 512 and so takes 1024, and 158 takes 256. 128 is already a power of two and
// stays, while 1 is raised to 2, the smallest size given.
INSTANTIATE_TEST_SUITE_P(Sizes, TextureSizeTest,
                         ::testing::Values(TSizeCase{629, 158, 1024, 256},
                                           TSizeCase{64, 48, 64, 64}, TSizeCase{160, 96, 256, 128},
                                           TSizeCase{128, 128, 128, 128}, TSizeCase{1, 1, 2, 2}));

// With a texture in place the item reports that texture's real size, which depends on whether the
// device insists on powers of two.
TEST_F(ImageListTest, TextureSizeIsTheDevicesWithOrWithoutThePowerOfTwoCap) {
  TImageListItem* item = AddItem("tlo", 629, 158, 629, 158);
  TImageListItem* dot = AddItem("dot", 1, 1, 1, 1);
  screen->Initialize();
  EXPECT_EQ(item->GetTextureWidth(), 1024);
  EXPECT_EQ(item->GetTextureHeight(), 256);
  EXPECT_EQ(dot->GetTextureWidth(), 2) << "never below 2";
  // The first form has to go, device and all, before the options change. The item pointers die
  // with it, and form, screen and list are set anew below so that TearDown deletes the second
  // form.
  delete form;

  // Has to come before Initialize, which creates the device that takes these options. TearDown
  // puts the defaults back for the next test.
  D3DSetDeviceOptions(D3DDeviceOptions{.fastPaths = true, .pow2Textures = false});
  form = Create<TForm>(nullptr);
  screen = Create<TKelvoScreen>(form);
  list = Create<TKelvoImageList>(form);
  item = AddItem("tlo", 629, 158, 629, 158);
  dot = AddItem("dot", 1, 1, 1, 1);
  screen->Initialize();
  EXPECT_EQ(item->GetTextureWidth(), 629);
  EXPECT_EQ(item->GetTextureHeight(), 158);
  // The lower limit of 2 is separate from the power-of-two rule: it holds here too, while the
  // picture size stays 1.
  EXPECT_EQ(dot->GetTextureWidth(), 2);
  EXPECT_EQ(dot->GetTextureHeight(), 2);
  EXPECT_EQ(dot->PictureWidth(), 1);
}

// ---- The texture's contents and the colour key -----------------------------------------------

TEST_F(ImageListTest, OnlyATransparentItemKeysItsColourOut) {
  // Magenta in columns 0 and 1, brown in column 2; the texture is 4 texels wide.
  const TPixelSource shaft = [](int x, int) { return x < 2 ? 0xFF00FFu : 0x804000u; };
  // The key is set before Initialize because it is applied when the texture is filled.
  TImageListItem* keyed = AddItem("keyed", 3, 2, 3, 2, shaft);
  keyed->SetTransparentColor(clFuchsia);
  keyed->SetTransparent(true);
  // Same picture and same key colour, but Transparent is left off, so the colour alone must change
  // nothing.
  TImageListItem* plain = AddItem("plain", 3, 2, 3, 2, shaft);
  plain->SetTransparentColor(clFuchsia);
  TImageListItem* blackKey =
      AddItem("blackKey", 4, 2, 4, 2, [](int x, int) { return x == 0 ? 0x000000u : 0x102030u; });
  blackKey->SetTransparent(true);  // clBlack, the default colour
  screen->Initialize();

  // A keyed pixel loses its colour along with its alpha: all four channels are 0.
  EXPECT_EQ(Texel(keyed, 0, 0), 0x00000000u);
  EXPECT_EQ(Texel(keyed, 2, 1), 0xFF804000u);
  EXPECT_EQ(Texel(plain, 0, 0), 0xFFFF00FFu);
  // The picture's pixel is black either way; without the key the texel would be 0xFF000000, so the
  // alpha is what tells.
  EXPECT_EQ(Texel(blackKey, 0, 1), 0x00000000u);
  EXPECT_EQ(Texel(blackKey, 1, 1), 0xFF102030u);
  // The picture lands unscaled in the top-left corner; the rest is transparent black.
  EXPECT_EQ(Texel(plain, 2, 1), 0xFF804000u);
  // Column 3 lies outside the picture, which is 3 wide in a texture of 4.
  EXPECT_EQ(Texel(plain, 3, 1), 0x00000000u);
}

// The key goes into the texels when a texture is made, so setting it on a finished one has no
// effect on what is drawn.
TEST_F(ImageListTest, ChangingTheKeyLaterLeavesAnExistingTextureAlone) {
  TImageListItem* item = AddItem("item", 2, 2, 2, 2, [](int, int) { return 0xFF00FFu; });
  screen->Initialize();
  item->SetTransparentColor(clFuchsia);
  item->SetTransparent(true);
  // Passing false keeps the texture, so the following InitDevice takes it up again without
  // refilling it.
  list->FreeDevice(false);
  list->InitDevice();
  EXPECT_EQ(Texel(item, 0, 0), 0xFFFF00FFu);
}

// ---- Device resources over a reset -----------------------------------------------------------

TEST_F(ImageListTest, ResetKeepsTheTextureAndMakesTheItemReadyAgain) {
  TImageListItem* item = AddItem("flame", 160, 96, 32, 48);
  screen->Initialize();
  IDirect3DTexture8* texture = item->Texture();
  ASSERT_NE(texture, nullptr);
  // Initialize has already created the texture; clearing the counts leaves only the calls made
  // during the reset.
  D3DTestClearCallCounts(Device());

  D3DTestLoseDevice(Device());
  screen->BeginScene();  // frees the device objects, resets, makes them again
  EXPECT_EQ(D3DTestCallCounts(Device()).Reset, 1);
  EXPECT_TRUE(item->Ready());
  EXPECT_EQ(item->Texture(), texture);
  EXPECT_EQ(item->Device(), Device());
  EXPECT_EQ(item->PatternCount(), 10);
  // An equal pointer could also be a new texture at a reused address; a count of 0 rules that out.
  EXPECT_EQ(D3DTestCallCounts(Device()).CreateTexture, 0);
}

TEST_F(ImageListTest, FreeDeviceDropsTheTextureOnlyWhenAsked) {
  TImageListItem* item = AddItem("item", 8, 8, 4, 4);
  screen->Initialize();
  // A bare pointer that holds no reference: after FreeDevice(true) it may only be compared, not
  // used.
  IDirect3DTexture8* texture = item->Texture();

  list->FreeDevice(false);
  EXPECT_FALSE(item->Ready());
  // The device link and the ready state go in both modes; the argument decides about the texture
  // alone.
  EXPECT_EQ(item->Device(), nullptr);
  EXPECT_EQ(item->Texture(), texture);

  list->InitDevice();
  EXPECT_TRUE(item->Ready());
  EXPECT_EQ(item->Texture(), texture);

  list->FreeDevice(true);
  EXPECT_FALSE(item->Ready());
  EXPECT_EQ(item->Texture(), nullptr);
  list->InitDevice();
  // Checked against null and not against the old pointer, since a new texture may land at the same
  // address.
  EXPECT_NE(item->Texture(), nullptr) << "a dropped texture is made again";
  EXPECT_EQ(item->PatternCount(), 4);
}

TEST_F(ImageListTest, AnItemWithoutAnImageGetsNoTextureAndNoLink) {
  // Added directly and not through AddItem, which would give it a picture.
  auto* empty = static_cast<TImageListItem*>(list->ImageList()->Add());
  screen->Initialize();
  EXPECT_FALSE(empty->Ready());
  EXPECT_EQ(empty->Texture(), nullptr);
  EXPECT_EQ(empty->Device(), nullptr);
  // A missing image is an ordinary state, not an error, so no box appears.
  EXPECT_TRUE(boxes.empty());
}

// Termination is only requested: Initialize still returns, and the list goes on to the items after
// the one that failed.
TEST_F(ImageListTest, ATextureThatCannotBeMadeIsReportedAndEndsTheProgram) {
  // Wider than any texture the device makes.
  TImageListItem* wide = AddItem("wide", 5000, 1, 5000, 1);
  TImageListItem* next = AddItem("next", 4, 4, 4, 4);
  screen->Initialize();
  // An assertion that stops the test, because boxes[0] is read next. Exactly one box also shows
  // that the second item raised none.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error creating texture wide");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].type, 16u);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(wide->Texture(), nullptr);
  // A 5000 by 1 tile over a picture of that size would otherwise count as 1 pattern.
  EXPECT_EQ(wide->PatternCount(), 0) << "sizes and counts are not worked out";
  EXPECT_NE(next->Texture(), nullptr) << "the other items still get theirs";
}

// ---- Picture files ---------------------------------------------------------------------------

class FilepathTest : public ImageListTest {
 protected:
  // The folder is noted before any test runs, as tests here, and loading a relative name, can
  // change it for the whole process.
  void SetUp() override {
    ImageListTest::SetUp();
    startDirectory = fs::current_path();
  }
  void TearDown() override {
    // Put back first, so that later tests in this process start from the same folder.
    fs::current_path(startDirectory);
    ImageListTest::TearDown();
  }

  // Returns the path as text, ready for SetFilepath. The pictures are plain green, since the tests
  // tell them apart by size alone.
  static std::string WritePNG(const fs::path& File, int Width, int Height) {
    TMemoryStream stream;
    MakePNG(Width, Height, [](int, int) { return 0x00FF00u; }).SaveToStream(stream);
    stream.SaveToFile(File.string());
    return File.string();
  }

  ScratchFolder scratch{"kelvo-images"};
  // Refers into scratch, which must stay declared above it: members are initialized in the order
  // of their declaration.
  const fs::path& folder = scratch.Path();
  fs::path startDirectory;
};

TEST_F(FilepathTest, AFileReplacesTheStoredPictureAndOnlyItsTextureStays) {
  TImageListItem* item = AddItem("item", 4, 4, 0, 0);
  // The name is only stored here; the file is read during Initialize and its 40 by 20 picture
  // takes the place of the stored 4 by 4 one.
  item->SetFilepath("  " + WritePNG(folder / "pic.png", 40, 20) + "\t\n");
  screen->Initialize();
  EXPECT_EQ(item->Filepath(), (folder / "pic.png").string()) << "trimmed";
  EXPECT_EQ(item->PictureWidth(), 40);
  // AddItem passed a tile of 0, which becomes the size of the picture from the file, not of the
  // stored one.
  EXPECT_EQ(item->TileHeight(), 20);
  EXPECT_TRUE(item->Ready());
  EXPECT_TRUE(item->Picture()->Empty()) << "the file is read again by the next InitDevice";
  EXPECT_TRUE(boxes.empty());
}

#if defined(__EMSCRIPTEN__)
// The web build has no program file: a relative name is found in whatever folder is current,
// which stays current.
TEST_F(FilepathTest, OnTheWebARelativeNameIsFoundInTheCurrentFolder) {
  struct TCase {
    fs::path current;
    int width;  // of the picture there, so that each is told from the other
  };
  // Both folders hold a file of the same name, so a width of 6 in the second round would mean the
  // first folder was still being used.
  const TCase cases[] = {{folder, 6}, {folder / "inner", 9}};
  // The device exists before any item does, so each item is set up by its own InitDevice call in
  // the loop.
  screen->Initialize();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.current.string());
    fs::create_directories(c.current);
    fs::current_path(c.current);
    WritePNG(c.current / "here.png", c.width, 3);
    TImageListItem* item = AddItem("item", 4, 4, 0, 0);
    item->SetFilepath("here.png");
    item->InitDevice();
    EXPECT_EQ(fs::current_path(), c.current);
    EXPECT_EQ(item->PictureWidth(), c.width);
    EXPECT_EQ(item->PictureHeight(), 3);
  }
  EXPECT_TRUE(boxes.empty());
}
#else
TEST_F(FilepathTest, ARelativeNameIsFoundBesideTheProgramWhichBecomesTheCurrentFolder) {
  // On Linux this link leads to the running test program, whose folder is where a relative name is
  // looked up.
  const fs::path programFolder = fs::read_symlink("/proc/self/exe").parent_path();
  // The process id keeps test programs running side by side from writing and removing each other's
  // file in the shared folder.
  const std::string name = "kelvo-images-" + std::to_string(getpid()) + ".png";
  WritePNG(programFolder / name, 6, 3);
  TImageListItem* item = AddItem("item", 4, 4, 0, 0);
  item->SetFilepath(name);
  screen->Initialize();
  // The picture has been read by now, so the file can go before the checks and is not left beside
  // the program.
  fs::remove(programFolder / name);
  EXPECT_EQ(fs::current_path(), programFolder);
  EXPECT_EQ(item->PictureWidth(), 6);
  EXPECT_EQ(item->PictureHeight(), 3);
}
#endif

// A name that leads nowhere falls back to the stored picture without a box, unlike a file that
// exists but cannot be read as a picture.
TEST_F(FilepathTest, AMissingFileIsPassedOverSilently) {
  TImageListItem* item = AddItem("item", 4, 4, 0, 0);
  item->SetFilepath((folder / "missing.png").string());
  TImageListItem* drive = AddItem("drive", 4, 4, 0, 0);
  drive->SetFilepath("C:\\pictures\\missing.png");  // a drive: used as it stands
  screen->Initialize();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(item->PictureWidth(), 4) << "the stored picture serves";
  EXPECT_TRUE(item->Ready());
  EXPECT_EQ(drive->PictureWidth(), 4);
}

TEST_F(FilepathTest, AFileThatIsNoPictureIsReportedAndTheStoredOneServes) {
  std::ofstream(folder / "corrupt.png") << "not a picture at all";
  // A folder with a picture's name exists on disk, so a test for existence alone would not sort it
  // out.
  fs::create_directory(folder / "folder.png");
  const std::vector<std::string> names = {"corrupt.png", "folder.png"};
  for (const std::string& name : names) {
    TImageListItem* item = AddItem(name, 4, 4, 0, 0);
    item->SetFilepath((folder / name).string());
  }
  screen->Initialize();
  // One box for each item, in list order; the loop indexes both by the same i, so a wrong count
  // must stop the test here.
  ASSERT_EQ(boxes.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_NE(boxes[i].text.find(names[i]), std::string::npos) << boxes[i].text;
    EXPECT_EQ(boxes[i].caption, "Error");
    TImageListItem* item = list->ImageList()->Items(int(i));
    EXPECT_TRUE(item->Ready());
    EXPECT_EQ(item->PictureWidth(), 4);
  }
}

// ---- The list: links, items, copies ----------------------------------------------------------

TEST_F(ImageListTest, TheListLinksTheFirstScreenInsertedAndForgetsItWhenItGoes) {
  EXPECT_EQ(list->KelvoScreen(), screen) << "linked by the screen already on the form";
  // Here the list comes before its screen, the reverse of the fixture's order, so the link has to
  // be made when the screen is inserted.
  TForm* other = Create<TForm>(nullptr);
  auto* lonely = Create<TKelvoImageList>(other);
  EXPECT_EQ(lonely->KelvoScreen(), nullptr);
  auto* first = Create<TKelvoScreen>(other);
  EXPECT_EQ(lonely->KelvoScreen(), first);
  Create<TKelvoScreen>(other);
  EXPECT_EQ(lonely->KelvoScreen(), first) << "an image list keeps the screen it has";
  delete first;
  // The second screen is still on the form but is not taken up in place of the deleted one.
  EXPECT_EQ(lonely->KelvoScreen(), nullptr);
  lonely->InitDevice();  // without a screen: nothing to do
  EXPECT_EQ(lonely->Renderer()->Device(), nullptr);
  // TearDown deletes only the fixture's own form, and its count of live device objects comes after
  // that.
  delete other;
}

TEST_F(ImageListTest, ItemsAreAddressedByIndexAndNamedByName) {
  AddItem("tlo", 2, 2, 2, 2);
  AddItem("", 2, 2, 2, 2);
  EXPECT_EQ(list->ImageList()->Items(0)->GetDisplayName(), "tlo");
  // An empty name is shown as it is, where a VCL collection item by default shows its class name.
  EXPECT_EQ(list->ImageList()->Items(1)->GetDisplayName(), "");
  // Valid indexes run from 0 to Count - 1; with two items, 2 and -1 are the nearest ones outside
  // at either end.
  EXPECT_THROW(list->ImageList()->Items(2), EListError);
  EXPECT_THROW(list->ImageList()->Items(-1), EListError);
}

TEST_F(ImageListTest, SetImageListCopiesTheSettingsAndPicturesOfItems) {
  TImageListItem* original = AddItem("drzewce", 64, 48, 32, 48);
  original->SetTransparentColor(clFuchsia);
  original->SetTransparent(true);
  // Gives the original a texture and a device first, so that finding neither on the copy means
  // something.
  screen->Initialize();

  // This form has no screen, so nothing could set the copied item up behind the test's back.
  TForm* other = Create<TForm>(nullptr);
  auto* copyList = Create<TKelvoImageList>(other);
  copyList->SetImageList(list->ImageList());
  ASSERT_EQ(copyList->ImageList()->Count(), 1);
  TImageListItem* copy = copyList->ImageList()->Items(0);
  EXPECT_EQ(copy->Name(), "drzewce");
  EXPECT_EQ(copy->TileWidth(), 32);
  EXPECT_EQ(copy->TileHeight(), 48);
  EXPECT_EQ(copy->TransparentColor(), clFuchsia);
  EXPECT_TRUE(copy->Transparent());
  EXPECT_EQ(copy->Picture()->Width(), 64);
  // The copy owns a graphic of its own, so changing or deleting one list leaves the other's
  // picture alone.
  EXPECT_NE(copy->Picture()->Graphic(), original->Picture()->Graphic());
  EXPECT_FALSE(copy->Ready()) << "device resources are not copied";
  EXPECT_EQ(copy->Texture(), nullptr);
  delete other;
}

}  // namespace
