// The program's form with an image-list item whose Filepath names something that is no picture
// file: a directory, a file whose reads fail, a named pipe, an empty file, a cut-short or
// absurdly large PNG. Each is reported once, naming the item and the trouble; the stored
// picture serves in its place and the frames go on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/ScratchFolder.h"
#include "tests/reliability/StoredForm.h"

namespace {

namespace fs = std::filesystem;
using namespace storedform;

class BadPictureFiles : public TFormFixture<> {
 protected:
  void SetUp() override {
    TFormFixture::SetUp();
    startFolder = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(startFolder);  // a relative Filepath moves it beside the program
    TFormFixture::TearDown();
  }

  static void WriteFile(const fs::path& Path, const std::vector<uint8_t>& Bytes) {
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
  }

  ScratchFolder scratch{"kelvo-reliability"};
  const fs::path& folder = scratch.Path();
  fs::path startFolder;
};

struct TBadFile {
  const char* name;
  std::function<void(const fs::path&)> make;
  std::string trouble;  // part of the report
};

TEST_F(BadPictureFiles, EachIsReportedAndTheStoredPictureServes) {
  std::vector<uint8_t> torch = Picture(1);
  torch.erase(torch.begin(), torch.begin() + ptrdiff_t(PngStart(torch)));
  std::vector<uint8_t> huge = torch;
  PatchChunk(huge, 0, "IHDR", {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 2, 0, 0, 0});
  const std::vector<TBadFile> files = {
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "Cannot open file"},
      {"a file whose reads fail",
       [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); }, "Cannot read file"},
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "Cannot open file"},
      {"an empty file", [](const fs::path& p) { WriteFile(p, {}); }, "not a PNG file"},
      {"a PNG cut short",
       [&](const fs::path& p) {
         WriteFile(p, {torch.begin(), torch.begin() + 100});
       },
       "Invalid PNG picture"},
      {"a PNG claiming 100000 x 100000 pixels", [&](const fs::path& p) { WriteFile(p, huge); },
       "Invalid PNG picture"},
  };
  for (size_t i = 0; i < files.size(); ++i) {
    const TBadFile& file = files[i];
#if defined(__EMSCRIPTEN__)
    // node's file system, under which the web build's tests run, makes a plain file for mkfifo.
    if (std::string(file.name) == "a named pipe") continue;
#endif
    SCOPED_TRACE(file.name);
    const fs::path path = folder / ("picture" + std::to_string(i) + ".png");
    file.make(path);
    TForm1* form =
        CreateForm(Replaced(Text(), "Name = 'drzewce'",
                            "Name = 'drzewce'\n        Filepath = '" + path.string() + "'"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text.rfind("Cannot load the picture of drzewce:\n", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(file.trouble), std::string::npos) << boxes[0].text;
    const TImageListItem* item = form->KelvoImageList1->ImageList()->Items(1);
    EXPECT_TRUE(item->Ready());
    EXPECT_EQ(item->PictureWidth(), 64);
    EXPECT_EQ(item->PatternCount(), 2);
    form->KelvoTimer1Timer(form);  // a frame with the torch drawn from the stored picture
    EXPECT_FALSE(Application->Terminated());
    delete form;
    boxes.clear();
  }
}

}  // namespace
