// The program's own form data with one fault each, read into the program's form class: every
// fault is an EReadError naming the file, the line and the property, and a failed read leaves
// nothing behind (no component, no device object, no message box). Pictures whose colour chunks
// cannot all be honoured still load and become textures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/reliability/StoredForm.h"

namespace {

using namespace storedform;

using BadFormData = TFormFixture<>;

// Changes one thing in the stored text.
using TChange = std::function<std::string(const std::string&)>;
// Finds, in the changed text, the line the error must name.
using TLine = std::function<int(const std::string&)>;

// One row of the fault table. The change is applied first and the line is then looked up in its
// result, because a change may move the lines after it.
struct TFault {
  const char* name;
  TChange change;
  TLine line;
  std::string message;  // how the error goes on after "Unit1.dfm(<line>): "
};

// The returned function keeps its own copies of both strings, since the arguments are usually
// temporaries that are gone when the fault is applied.
TChange Replace(const std::string& From, const std::string& To) {
  return [From, To](const std::string& Text) { return Replaced(Text, From, To); };
}
// Damages the picture's bytes and not its hex digits: the bytes of picture Index are fetched,
// changed by Damage and written back into the text.
TChange PictureData(int Index, std::function<void(std::vector<uint8_t>&)> Damage) {
  return [Index, Damage](const std::string& Text) {
    std::vector<uint8_t> bytes = Picture(Index);
    Damage(bytes);
    return WithPicture(Text, Index, bytes);
  };
}
// Occurrence counts from 0, so At("Picture.Data", 1) is the line of the second picture. Below
// moves down from the match: At("Picture.Data", 0, 1) is the line after the first picture's
// opening one.
TLine At(const std::string& Needle, int Occurrence = 0, int Below = 0) {
  return [=](const std::string& Text) { return LineOf(Text, Needle, Occurrence) + Below; };
}
// One more than the number of line breaks: "a\nb" gives 2. After a closing line break the last
// line is the empty one that follows it.
int LastLine(const std::string& Text) {
  return 1 + int(std::count(Text.begin(), Text.end(), '\n'));
}

void PutBig32(std::vector<uint8_t>& Bytes, size_t At, uint32_t Value) {
  for (int i = 0; i < 4; ++i) Bytes[At + size_t(i)] = uint8_t(Value >> (24 - 8 * i));
}

// The start of the message for a fault in picture Index; the table adds the trouble itself.
std::string PictureProperty(int Index) {
  return "property KelvoImageList1.ImageList[" + std::to_string(Index) + "].Picture.Data: ";
}

TEST_F(BadFormData, EachFaultIsAReadErrorNamingTheLineAndPropertyAndLeavesNothingBehind) {
  // Each row holds one fault. TJPEGImage has 10 letters like TPNGObject, so writing it from offset
  // 1 leaves the length byte right and only the class unknown. The short key table loses 8 hex
  // digits, one key of 4 bytes, which takes 128 bytes to 124. 4294967296 is 2^32, one more than 32
  // bits can hold.
  const std::vector<TFault> faults = {
      {"picture cut short", PictureData(1, [](auto& b) { b.resize(b.size() / 2); }),
       At("Picture.Data", 1), PictureProperty(1) + "Invalid PNG picture"},
      {"picture of an unknown class",
       PictureData(2, [](auto& b) { std::copy_n("TJPEGImage", 10, b.begin() + 1); }),
       At("Picture.Data", 2), PictureProperty(2) + "Unknown picture class TJPEGImage"},
      {"picture class name longer than the data",
       PictureData(3,
                   [](auto& b) {
                     // The length byte promises a name of 255 characters and only 4 follow, so
                     // reading the name runs off the end of the stream.
                     b = {0xFF, 'T', 'P', 'N', 'G'};
                   }),
       At("Picture.Data", 3), PictureProperty(3) + "Stream read error"},
      {"picture claiming 100000 x 100000 pixels",
       PictureData(0,
                   [](auto& b) {
                     // The class name comes before the PNG, so the header's offsets are counted
                     // from where the PNG starts: width at 16, height at 20.
                     const size_t png = PngStart(b);
                     PutBig32(b, png + 16, 100000);
                     PutBig32(b, png + 20, 100000);
                     // The 13 bytes from 16 up to 29 are the whole IHDR body, now with the new
                     // size in it.
                     PatchChunk(b, png, "IHDR",
                                {b.begin() + ptrdiff_t(png + 16), b.begin() + ptrdiff_t(png + 29)});
                   }),
       At("Picture.Data", 0), PictureProperty(0) + "Invalid PNG picture"},
      {"picture data with a damaged checksum",
       PictureData(1, [](auto& b) { b[b.size() - 20] ^= 0x10; }), At("Picture.Data", 1),
       PictureProperty(1) + "Invalid PNG picture"},
      {"bad hex digit in picture data",
       [](const std::string& Text) {
         // The search begins 17 characters on, past the brace, because the capital D of "Data"
         // would itself pass for a hex digit. The digits start on the next line, which is why the
         // expected line is one below the property's.
         std::string text = Text;
         text[text.find_first_of("0123456789ABCDEF", text.find("Picture.Data = {") + 17)] = 'G';
         return text;
       },
       At("Picture.Data", 0, 1), "bad hex digit 'G' in binary data"},
      {"key table one key short", Replace("010000003C000000}", "01000000}"), At("Keyboard.Assigns"),
       "property KelvoInput1.Keyboard.Assigns: a key table is 128 bytes (32 key codes), not 124"},
      {"unknown component class", Replace("KelvoFont1: TKelvoFont", "KelvoFont1: TKelvoFonts"),
       At("object KelvoFont1"), "unknown class TKelvoFonts"},
      {"component of another class than its field",
       Replace("KelvoTimer1: TKelvoTimer", "KelvoTimer1: TKelvoFont"), At("object KelvoTimer1"),
       "field KelvoTimer1 cannot hold a TKelvoFont"},
      {"two components of one name", Replace("KelvoFont1: TKelvoFont", "KelvoSprite1: TKelvoFont"),
       At("KelvoSprite1: TKelvoFont"), "a component named KelvoSprite1 already exists"},
      {"unknown property", Replace("ZBuffer = False", "ZBufer = False"), At("ZBufer"),
       "unknown property KelvoScreen1.ZBufer"},
      {"unknown property of an image-list item", Replace("TileWidth = 128", "TileWide = 128"),
       At("TileWide"), "unknown property KelvoImageList1.ImageList[3].TileWide"},
      {"value not among the property's names", Replace("plManaged", "plEverywhere"),
       At("plEverywhere"), "property KelvoScreen1.Pool: 'plEverywhere' is not a valid value here"},
      {"value of the wrong kind", Replace("Width = 800", "Width = '800'"), At("Width = '800'"),
       "property KelvoScreen1.Width: expected an integer, found a string"},
      {"number out of range", Replace("FPSWarningFrames = 10", "FPSWarningFrames = 4294967296"),
       At("FPSWarningFrames"), "property KelvoTimer1.FPSWarningFrames: 4294967296 is out of range"},
      {"reference to no component",
       [](const std::string& Text) {
         // KelvoScreen1 is named in other places too, so the search goes to the font first, then
         // to its KelvoScreen property, and replaces just the 12 characters of the name found
         // there.
         const size_t font = Text.find("object KelvoFont1");
         std::string text = Text;
         return text.replace(text.find("KelvoScreen1", text.find("KelvoScreen =", font)), 12,
                             "KelvoScreen2");
       },
       At("KelvoScreen = KelvoScreen2"),
       "property KelvoFont1.KelvoScreen: no component named 'KelvoScreen2'"},
      {"event naming no method", Replace("OnTimer = KelvoTimer1Timer", "OnTimer = KelvoTimer1Tick"),
       At("OnTimer"),
       "property KelvoTimer1.OnTimer: TForm1 has no published method 'KelvoTimer1Tick'"},
      {"form data cut off half way",
       [](const std::string& Text) { return Text.substr(0, Text.size() / 2); }, LastLine,
       "unterminated binary data"},
      {"text after the final end", [](const std::string& Text) { return Text + "object"; },
       LastLine, "unexpected text after the final 'end'"},
  };
  const std::string stored = Text();
  for (const TFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    const std::string text = fault.change(stored);
    // A replacement that matches nothing would hand back the stored text; this stops the test
    // there, before a sound form is read as if it were faulty.
    ASSERT_NE(text, stored);
    const std::string where = "Unit1.dfm(" + std::to_string(fault.line(text)) + "): ";
    try {
      // If the read succeeds after all, the form is deleted at once, so that it does not upset the
      // object counts of the faults that follow.
      delete CreateForm(text);
      ADD_FAILURE() << "read without an error";
    } catch (const EReadError& e) {
      // rfind with position 0 matches only at the start, so this compares a prefix: the message
      // may go on with details after the part given in the table.
      EXPECT_EQ(std::string(e.what()).rfind(where + fault.message, 0), 0u) << e.what();
    }
    EXPECT_EQ(D3DTestLiveObjects(), liveBefore);
    EXPECT_TRUE(boxes.empty());
  }
  // Nothing the failures did stands in the way of the stored form.
  TForm1* form = CreateForm(stored);
  // CanDraw shows that the device came up, not merely that the text was read.
  EXPECT_TRUE(form->KelvoScreen1->CanDraw());
  delete form;
}

// Without a component the handlers use, the form is refused once read, before its OnCreate
// brings the device up.
TEST_F(BadFormData, FormDataWithoutAComponentTheHandlersUseIsRefused) {
  const std::string stored = Text();
  // KelvoScreen1 is not among the names: KelvoFont1 refers to it, and a reference to no component
  // is a fault of its own, tested above.
  for (const char* name :
       {"KelvoSprite1", "KelvoImageList1", "KelvoFont1", "KelvoTimer1", "KelvoInput1"}) {
    SCOPED_TRACE(name);
    const size_t begin = stored.find(std::string("  object ") + name);
    // The closing "end" is matched with exactly two spaces before it, so the deeper ends of nested
    // items do not stop the search. The 7 is the length of the match, so the cut takes in the line
    // break and the text stays well formed.
    const size_t end = stored.find("\n  end\n", begin) + 7;
    const std::string text = std::string(stored).erase(begin, end - begin);
    try {
      delete CreateForm(text);
      ADD_FAILURE() << "created without " << name;
    } catch (const EReadError& e) {
      // The whole message is compared here, and it has no line number, as no single line of the
      // text is to blame.
      EXPECT_EQ(std::string(e.what()),
                std::string("Unit1.dfm: the form has no component ") + name + ", which it uses");
    }
    EXPECT_EQ(D3DTestLiveObjects(), liveBefore);
  }
}

using DamagedPictures = TFormFixture<>;

// Colour chunks a reader ignores (an sRGB intent out of range, a gamma of 0 or beyond 2^31 - 1,
// a gamma that contradicts the sRGB chunk) do not stop a picture from becoming its texture.
TEST_F(DamagedPictures, ColourChunksAReaderIgnoresStillGiveATexture) {
  struct TCase {
    const char* name;
    const char* chunk;
    std::vector<uint8_t> body;
  };
  // sRGB defines the intents 0 to 3, so 7 is out of range. gAMA holds the gamma times 100000: the
  // last body, 0x000BB100, is 766208 or about 7.66, where sRGB goes with 45455.
  const TCase cases[] = {
      {"sRGB intent 7", "sRGB", {7}},
      {"gamma 0", "gAMA", {0, 0, 0, 0}},
      {"gamma 0xFFFFFFFF", "gAMA", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"gamma that contradicts the sRGB chunk", "gAMA", {0, 0x0B, 0xB1, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fetched anew for each case, so that a picture carries one patched chunk and not those of
    // earlier cases.
    std::vector<uint8_t> glow = Picture(3);
    PatchChunk(glow, PngStart(glow), c.chunk, c.body);
    TForm1* form = CreateForm(WithPicture(Text(), 3, glow));
    // GoogleTest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    const TImageListItem* item = form->KelvoImageList1->ImageList()->Items(3);
    EXPECT_TRUE(item->Ready());
    EXPECT_NE(item->Texture(), nullptr);
    delete form;
    // Keeps a box reported for one case from failing the next ones as well.
    boxes.clear();
  }
}

}  // namespace
