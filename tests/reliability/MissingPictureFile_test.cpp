// The program's form with an image-list item whose Filepath names no file: it is passed over
// and said once on stderr; with no stored picture either, the sprite that shows it asks with a
// message box on every frame, and still the program ends on SIGINT, SIGTERM or its window closed
// while a box is up, with its normal teardown and exit code 0.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "tests/reliability/StoredForm.h"

namespace {

using namespace storedform;

const char* const kMissing = "/nonexistent/kelvo/torch.png";

std::string WithMissingFile(const std::string& Text) {
  return Replaced(Text, "Name = 'drzewce'",
                  "Name = 'drzewce'\n        Filepath = '" + std::string(kMissing) + "'");
}

using MissingPictureFile = TFormFixture<>;

TEST_F(MissingPictureFile, IsSaidOnceAndTheStoredPictureServes) {
  ::testing::internal::CaptureStderr();
  TForm1* form = CreateForm(WithMissingFile(Text()));
  TImageListItem* item = form->KelvoImageList1->ImageList()->Items(1);
  item->InitDevice();  // again, as after a device reset
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(item->Ready());
  EXPECT_TRUE(boxes.empty());
  const size_t first = said.find(kMissing);
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_NE(said.find("drzewce"), std::string::npos) << said;
  EXPECT_EQ(said.find(kMissing, first + 1), std::string::npos) << "said more than once: " << said;
  delete form;
}

// The program's form class reading the changed data, so that the application makes it as the
// program makes its own; it notes its teardown.
class TFormWithoutTorch : public TForm1 {
 public:
  explicit TFormWithoutTorch(TComponent* AOwner) : TForm1(AOwner, Data(), "Unit1.dfm") {}
  ~TFormWithoutTorch() override { std::fputs("form torn down\n", stderr); }
  static std::span<const uint8_t> Data() {
    // No stored picture and no file: the torch has nothing to draw.
    static const std::string text = WithMissingFile(WithPicture(Text(), 1, {0}));
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  }
};

// The program runs in a child process; the web build has none.
#if GTEST_HAS_DEATH_TEST
TEST_F(MissingPictureFile, TheProgramEndsWhileItsMessageBoxIsUp) {
  struct Case {
    const char* what;
    std::function<void()> ask;  // asks the program to end while the third box is up
  };
  const Case cases[] = {
      {"SIGTERM", [] { std::raise(SIGTERM); }},
      {"SIGINT", [] { std::raise(SIGINT); }},
      {"the window closed",
       [] { PostMessageA(Application->MainForm()->Handle(), WM_CLOSE, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In a child process, as the program runs: its loop, its teardown and its exit code.
    EXPECT_EXIT(
        {
          win::InstallSignalHandlers();
          int shown = 0;
          bool told = false;
          win::SetMessageBoxSink([&](const std::string&, const std::string&, UINT) {
            if (++shown == 3) {
              c.ask();
              // What a box that is up checks, to close with Cancel.
              told = win::QuitPending();
              return IDCANCEL;
            }
            return IDOK;
          });
          TFormWithoutTorch* form = nullptr;
          Application->CreateForm(form);
          Application->Run();
          std::fprintf(stderr, "boxes shown: %d, the box told: %s\n", shown, told ? "yes" : "no");
          DoneApplication();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "boxes shown: 3, the box told: yes\nform torn down\n");
  }
}

#endif

}  // namespace
