// Reading text form data into a root component and its new components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Collection.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Rtti.h"

namespace {

// Feeds text form data to ReadComponentData and checks either the objects it fills or the error it
// throws. TPart, TEntry and TRootForm publish their members by name in class tables built with
// TClassBuilder, and the names in the data are looked up there. TPart's setters and Loaded add to
// this shared list, which shows the order in which the reader works. One test reads a form with
// many kinds of value; the other runs a table of broken texts and compares the file name, line and
// wording of each message.
std::vector<std::string> writes;  // every writer call, in order

class TPart : public TComponent {
 public:
  explicit TPart(TComponent* AOwner) : TComponent(AOwner) {}
  static const TClassInfo& StaticClassInfo() {
    // Built once, on the first call, and linked to the parent's table. Only TPart is marked
    // Creatable: the data asks the reader to make parts, while the test makes the root itself.
    static const TClassInfo info = TClassBuilder<TPart>("TPart", &TComponent::StaticClassInfo())
                                       .Creatable()
                                       .Property("Count", &TPart::SetCount)
                                       .Property("Scale", &TPart::SetScale)
                                       .Property("Partner", &TPart::SetPartner)
                                       .Event("OnPing", &TPart::OnPing)
                                       .Binary("Blob", &TPart::ReadBlob)
                                       .Build();
    return info;
  }
  // Gives the table of the object's real class through a base pointer. A class without this
  // override would report its parent's table, and its own properties would be unknown.
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  // Runs after references are resolved, so Partner is already set here: the log shows
  // First.Partner before First.Loaded.
  void Loaded() override { writes.push_back(Name() + ".Loaded"); }

  // The entry starts with the component's name, so "First.Count" also shows that the name is set
  // before the properties are.
  void SetCount(int32_t v) {
    Count = v;
    writes.push_back(Name() + ".Count");
  }
  void SetScale(float v) {
    Scale = v;
    writes.push_back(Name() + ".Scale");
  }
  void SetPartner(TPart* v) {
    Partner = v;
    writes.push_back(Name() + ".Partner");
  }
  // Takes the whole stream, so the reader must hand it over positioned at the start; ReadBuffer
  // throws if fewer bytes are left than asked for. It adds nothing to the log, so Blob is absent
  // from the expected order.
  void ReadBlob(TMemoryStream& s) {
    Blob.resize(size_t(s.Size()));
    s.ReadBuffer(Blob.data(), s.Size());
  }
  int32_t Count = 0;
  float Scale = 0;
  TPart* Partner = nullptr;
  TNotifyEvent OnPing;
  std::vector<uint8_t> Blob;
};

class TEntry : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  static const TClassInfo& StaticClassInfo() {
    // Title is published as a plain data member, so it is stored directly, with no setter to run.
    static const TClassInfo info =
        TClassBuilder<TEntry>("TEntry", &TCollectionItem::StaticClassInfo())
            .Property("Title", &TEntry::Title)
            .Build();
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  std::string Title;
};

class TRootForm : public TComponent {
 public:
  // The collection is told its owner and the class of its items, so each "item" in the data
  // becomes a TEntry.
  explicit TRootForm(TComponent* AOwner)
      : TComponent(AOwner), Entries(this, ItemClassOf<TEntry>()) {}
  static const TClassInfo& StaticClassInfo() {
    // Object entries name a getter, so the reader fills the Font and Entries that already exist
    // and replaces neither. The Field entry receives the component whose name matches it, here
    // First, and the Method entry gives events in the data a name to bind to.
    static const TClassInfo info =
        TClassBuilder<TRootForm>("TRootForm", &TComponent::StaticClassInfo())
            .Property("Caption", &TRootForm::Caption)
            .Property("Flag", &TRootForm::Flag)
            .Property("Small", &TRootForm::Small)
            .Enum("Color", &TRootForm::SetColor, ColorIdents(), true)
            .Object("Font", &TRootForm::GetFont)
            .Object("Entries", &TRootForm::GetEntries)
            .Field("First", &TRootForm::First, TPart::StaticClassInfo())
            .Method("Ping", &TRootForm::Ping)
            .Build();
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  void SetColor(TColor v) { Color = v; }
  // The getter is const, yet the reader writes through the result. That is well defined as long as
  // the form itself is not a const object.
  TFont* GetFont() const { return const_cast<TFont*>(&Font); }
  TOwnedCollection* GetEntries() const { return const_cast<TOwnedCollection*>(&Entries); }
  void Ping(TObject*) { ++pings; }

  std::string Caption;
  bool Flag = false;
  uint8_t Small = 0;
  TColor Color = 0;
  TFont Font;
  TOwnedCollection Entries;
  // Not owned through this pointer: the reader fills it in, and the root frees the part as one of
  // its components.
  TPart* First = nullptr;
  int pings = 0;
};

// Only a view of the text, which must outlive it. For kGood the argument is a temporary string
// that lasts until the end of the full expression, so the span may be passed straight on but not
// kept.
std::span<const uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Covers the less obvious spellings. A doubled quote stands for one apostrophe, + joins strings
// across lines and #33 is the character '!', giving "It's a form!". $10 is hexadecimal, so 16, and
// a float property accepts the whole number 2. Partner names an object that appears only later, so
// it cannot be resolved on the spot.
const char* kGood = R"(object Root: TRootForm
  Caption = 'It''s a ' +
    'form'#33
  Flag = True
  Small = 200
  Color = clFuchsia
  Font.Name = 'Arial'
  Font.Style = [fsBold, fsItalic]
  Entries = <
    item
      Title = 'one'
    end
    item
      Title = 'two'
    end>
  object First: TPart
    Count = -7
    Scale = 1.5
    Partner = Second
    OnPing = Ping
    Blob = {
      00FF10
      20}
  end
  object Second: TPart
    Count = $10
    Scale = 2
  end
end
)";

TEST(FormReaderTest, ReadsPropertiesComponentsReferencesAndEventsInStoredOrder) {
  // The list is shared and not reset by a fixture, so it is emptied before reading.
  writes.clear();
  auto* root = Create<TRootForm>(nullptr);
  ReadComponentData(*root, bytes(kGood), "test.dfm");

  EXPECT_EQ(root->Name(), "Root");
  EXPECT_EQ(root->Caption, "It's a form!");
  EXPECT_TRUE(root->Flag);
  EXPECT_EQ(root->Small, 200);
  EXPECT_EQ(root->Color, clFuchsia);
  EXPECT_EQ(root->Font.Name(), "Arial");
  // The style is a bit mask, with each element at the bit of its own number.
  EXPECT_EQ(root->Font.Style(), (1 << fsBold) | (1 << fsItalic));
  ASSERT_EQ(root->Entries.Count(), 2);
  EXPECT_EQ(static_cast<TEntry*>(root->Entries.GetItem(1))->Title, "two");

  ASSERT_EQ(root->ComponentCount(), 2);
  auto* first = root->First;
  // Second has no published field in the root, so it is reached by its place among the components,
  // which follows the stored order.
  auto* second = dynamic_cast<TPart*>(root->Components(1));
  ASSERT_EQ(first, root->Components(0));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Count, -7);
  EXPECT_FLOAT_EQ(first->Scale, 1.5f);
  EXPECT_EQ(first->Partner, second);
  EXPECT_EQ(first->Blob, (std::vector<uint8_t>{0x00, 0xFF, 0x10, 0x20}));
  EXPECT_EQ(second->Count, 16);
  ASSERT_TRUE(first->OnPing);
  // The event belongs to the part, but the name Ping was looked up in the root, so the root's
  // counter goes up.
  first->OnPing(first);
  EXPECT_EQ(root->pings, 1);
  EXPECT_EQ(root->ComponentState() & csLoading, 0u);

  // Writers run in stored order; references are resolved once every component exists.
  EXPECT_EQ(writes,
            (std::vector<std::string>{"First.Count", "First.Scale", "Second.Count", "Second.Scale",
                                      "First.Partner", "First.Loaded", "Second.Loaded"}));
  delete root;
}

struct BadCase {
  const char* name;
  std::string text;
  std::string expected;  // part of the error message
};

// Objects inside objects, far deeper than any form.
std::string deeplyNested() {
  // None of the objects is closed, so the depth limit must strike before the end of the text does,
  // or the message would be about a missing 'end'. Distinct names keep the duplicate check out of
  // the way.
  std::string text = "object Root: TRootForm\n";
  for (int i = 0; i < 200; ++i) text += "object P" + std::to_string(i) + ": TPart\n";
  return text;
}

std::string form(const std::string& body) {
  return "object Root: TRootForm\n" + body + "end\n";
}

TEST(FormReaderTest, RefusesMalformedDataNamingTheLineAndTheProperty) {
  const BadCase cases[] = {
      {"unknown class", form("  object X: TNoSuchThing\n  end\n"),
       "(2): unknown class TNoSuchThing"},
      {"unknown property", form("  Colour = clRed\n"), "(2): unknown property Root.Colour"},
      {"unknown sub-property", form("  Font.Shape = 1\n"), "(2): unknown property Root.Font.Shape"},
      {"wrong type", form("  Flag = 'yes'\n"), "(2): property Root.Flag: expected True or False"},
      {"out of range", form("  Small = 300\n"), "(2): property Root.Small: 300 is out of range"},
      {"bad identifier", form("  Color = clPlaid\n"), "(2): property Root.Color: 'clPlaid'"},
      {"bad set element", form("  Font.Style = [fsWavy]\n"), "'fsWavy' is not a valid value"},
      {"bad hex", form("  object P: TPart\n    Blob = {0G}\n  end\n"), "(3): bad hex digit 'G'"},
      {"odd hex", form("  object P: TPart\n    Blob = {012}\n  end\n"), "odd number of hex digits"},
      {"unterminated string", form("  Caption = 'open\n"), "(2): unterminated string"},
      {"unterminated object", "object Root: TRootForm\n  Flag = True\n", "missing 'end'"},
      {"truncated value", "object Root: TRootForm\n  Flag =", "expected a value"},
      {"missing reference", form("  object P: TPart\n    Partner = Ghost\n  end\n"),
       "(3): property P.Partner: no component named 'Ghost'"},
      {"missing method", form("  object P: TPart\n    OnPing = Pong\n  end\n"),
       "(3): property P.OnPing: TRootForm has no published method 'Pong'"},
      {"wrong root class", "object Root: TOther\nend\n", "(1): form data of class TOther"},
      {"duplicate name", form("  object P: TPart\n  end\n  object P: TPart\n  end\n"),
       "(4): a component named P already exists"},
      {"text after end", form("") + "junk", "unexpected text after the final 'end'"},
      {"empty", "", "expected 'object'"},
      {"huge number", form("  Small = 99999999999999999999999\n"), "bad number"},
      {"deep nesting", deeplyNested(), "nested too deeply"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new root, so components left by an earlier failure cannot clash with its
    // names.
    auto* root = Create<TRootForm>(nullptr);
    try {
      ReadComponentData(*root, bytes(c.text), "bad.dfm");
      // Reached only if nothing was thrown. An exception of another type is not caught below and
      // fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      const std::string message = e.what();
      // Searching backwards from position 0 can match only at the very start, so this checks that
      // the message begins with the file name.
      EXPECT_EQ(message.rfind("bad.dfm(", 0), 0u) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
    delete root;  // whatever was made before the error goes with the root
  }
}

}  // namespace
