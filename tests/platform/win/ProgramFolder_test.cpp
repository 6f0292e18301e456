// The program's folder: natively the folder holding the program's file, whatever the current
// folder; in the web build, which has no program file, the current folder wherever it moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/Windows.h"
#include "tests/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start = fs::current_path();
    fs::create_directories(folder / "inner");
  }
  void TearDown() override { fs::current_path(start); }

  fs::path start;
  ScratchFolder scratch{"kelvo-program-folder"};
  const fs::path& folder = scratch.Path();
};

#if defined(__EMSCRIPTEN__)
TEST_F(ProgramFolderTest, OnTheWebIsTheCurrentFolder) {
  for (const fs::path& current : {folder, folder / "inner", start}) {
    fs::current_path(current);
    EXPECT_EQ(win::ProgramFolder(), current.string());
  }
}
#else
TEST_F(ProgramFolderTest, HoldsTheProgramWhateverFolderIsCurrent) {
  const fs::path program = win::ProgramFolder();
  EXPECT_TRUE(program.is_absolute()) << program;
  EXPECT_TRUE(fs::is_regular_file(program / "test_platform_win")) << program;
  for (const fs::path& current : {folder, folder / "inner"}) {
    fs::current_path(current);
    EXPECT_EQ(win::ProgramFolder(), program.string());
  }
}
#endif

}  // namespace
