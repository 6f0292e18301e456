// The program's stored form data as text, changed in one place at a time, and read into the
// program's own form class: the test bed for bad form data and bad picture files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/win/Windows.h"
#include "platform/win/testing/WinTest.h"

namespace storedform {

// The form data compiled into the program.
std::string Text();
// The line (from 1) holding the Occurrence-th (from 0) copy of Needle; 0 when there is none.
int LineOf(const std::string& Text, const std::string& Needle, int Occurrence = 0);
// Text with the first copy of From replaced by To; the test fails when there is none.
std::string Replaced(std::string Text, const std::string& From, const std::string& To);

// The stored data of image-list item Index: class-name length, class name, PNG file.
std::vector<uint8_t> Picture(int Index);
// Text with item Index's stored picture data replaced by Bytes.
std::string WithPicture(const std::string& Text, int Index, const std::vector<uint8_t>& Bytes);
// Offset of the PNG file in a picture's stored data.
size_t PngStart(const std::vector<uint8_t>& Picture);
// Replaces the body of the PNG's first chunk of that type (same length) and fixes its CRC; the
// test fails when there is none.
void PatchChunk(std::vector<uint8_t>& Png, size_t Start, const char* Type,
                const std::vector<uint8_t>& Body);

// Reads Text into the program's form class as the program reads its own data, OnCreate and
// all. Throws what reading throws.
TForm1* CreateForm(const std::string& Text);

struct TShownBox {
  std::string text;
  std::string caption;
};

// Headless, with message boxes caught; the test fails if a device object outlives it.
template <class Base = ::testing::Test>
class TFormFixture : public Base {
 protected:
  void SetUp() override {
    win::UseHeadless();
    liveBefore = D3DTestLiveObjects();
    win::SetMessageBoxSink([this](const std::string& Text, const std::string& Caption, UINT) {
      boxes.push_back({Text, Caption});
      return IDOK;
    });
  }
  void TearDown() override {
    win::SetMessageBoxSink(nullptr);
    EXPECT_EQ(D3DTestLiveObjects(), liveBefore) << "a device object was left alive";
  }

  int liveBefore = 0;
  std::vector<TShownBox> boxes;
};

}  // namespace storedform
