// The program's form with extreme numbers in its stored settings (sizes and places at the ends
// of the 32-bit range): the form still comes up, its window stays within the size the window
// layer allows, and frames are drawn through a device loss, with no undefined arithmetic on the
// way (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/reliability/StoredForm.h"

namespace {

using namespace storedform;

// The largest outer width or height the window layer gives a window.
constexpr int kMaxWindowExtent = 8192;

struct TSetting {
  const char* stored;  // a setting as stored (its first copy)
  const char* extreme;
};
// Names each case by its extreme setting in the test list.
void PrintTo(const TSetting& Setting, std::ostream* Out) {
  *Out << Setting.extreme;
}

using ExtremeSettings = TFormFixture<::testing::TestWithParam<TSetting>>;

TEST_P(ExtremeSettings, TheFormComesUpAndDrawsThroughADeviceLoss) {
  TForm1* form = CreateForm(Replaced(Text(), GetParam().stored, GetParam().extreme));
  RECT outer{};
  GetWindowRect(form->Handle(), &outer);
  EXPECT_LE(int64_t(outer.right) - outer.left, kMaxWindowExtent);
  EXPECT_LE(int64_t(outer.bottom) - outer.top, kMaxWindowExtent);
  for (int frame = 0; frame < 4; ++frame) {
    if (frame == 2) D3DTestLoseDevice(form->KelvoScreen1->Device());
    form->KelvoTimer1Timer(form);
  }
  EXPECT_EQ(form->KelvoSprite1->Sprites().Count(), 6) << "a second torch after the reset";
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  delete form;
}

INSTANTIATE_TEST_SUITE_P(Stored, ExtremeSettings,
                         ::testing::Values(TSetting{"Left = 192", "Left = 2147483647"},
                                           TSetting{"Width = 701", "Width = 2147483647"},
                                           TSetting{"Width = 701", "Width = 2147483000"},
                                           TSetting{"Height = 572", "Height = -2147483648"},
                                           TSetting{"TileWidth = 629", "TileWidth = 2147483647"},
                                           TSetting{"TileHeight = 48", "TileHeight = 2147483647"},
                                           TSetting{"TileWidth = 32", "TileWidth = -2147483648"}));

}  // namespace
