// The capture runner's key scripts: what a script holds down frame by frame, and the faults it
// is refused for, named by line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/input/KeyCodes.h"
#include "tools/capture/FrameCapture.h"

namespace {

// Turns a script held in a string into the stream ReadKeyScript wants, so the tests need no file
// on disk. The name run.keys passed with it is what the expected messages show before the line
// number.
TKeyScript Read(const std::string& Text) {
  std::istringstream in(Text);
  return ReadKeyScript(in, "run.keys");
}

TEST(KeyScript, ReadsChangesInOrderSkippingCommentsAndBlankLines) {
  const TKeyScript script = Read(
      "# warm up\n"
      "\n"
      "5: down DIK_LEFT DIK_SPACE\n"
      "  9:   up   DIK_LEFT  \n"
      "9: down DIK_ESCAPE\n");
  // Stops here on a wrong count, since the loop below indexes the four expected entries by the
  // script's size.
  ASSERT_EQ(script.size(), 4u);
  // One line with two keys becomes two changes with the same frame, in the order written.
  const TKeyChange expected[] = {
      {5, DIK_LEFT, true}, {5, DIK_SPACE, true}, {9, DIK_LEFT, false}, {9, DIK_ESCAPE, true}};
  for (size_t i = 0; i < script.size(); ++i) {
    EXPECT_EQ(script[i].Frame, expected[i].Frame) << i;
    EXPECT_EQ(script[i].Code, expected[i].Code) << i;
    EXPECT_EQ(script[i].Down, expected[i].Down) << i;
  }
}

TEST(KeyScript, RefusesFaultsNamingTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"5 down DIK_LEFT", "run.keys(1): a line starts with a frame number"},
      {"0: down DIK_LEFT", "run.keys(1): bad frame number '0'"},
      {"x: down DIK_LEFT", "bad frame number 'x'"},
      {"5: press DIK_LEFT", "expected down or up, not 'press'"},
      {"5: down", "no key after down"},
      {"5: down LEFT", "unknown key 'LEFT'"},
      {"# ok\n9: down DIK_UP\n8: up DIK_UP", "run.keys(3): frame 8 comes after frame 9"},
  };
  for (const auto& [text, message] : cases) {
    try {
      Read(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EReadError& e) {
      // Looks for a part of the message, so some cases leave out the file and line.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
