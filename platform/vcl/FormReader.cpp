// Text form data: the tokenizer and parser, and the reader that applies the tree to a root
// component and its new components.
#include "platform/vcl/FormReader.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/vcl/Collection.h"

namespace {

// ---- Parser ----------------------------------------------------------------------------------

constexpr int kMaxDepth = 64;

// Errors that already name the source and line.
class EFormError : public EReadError {
  using EReadError::EReadError;
};

// A recursive-descent parser with one cursor, FPos, and a line count kept beside it. The methods
// for tokens skip leading white space themselves, and each failure leaves through Fail, so no
// method returns a partial result.
class TFormParser {
 public:
  // Neither the data nor the source name is copied; both must outlive the parser.
  TFormParser(std::span<const uint8_t> Data, const std::string& Source)
      : FText(reinterpret_cast<const char*>(Data.data()), Data.size()), FSource(Source) {}

  // Accepts exactly one outer object, with nothing but white space after its 'end'.
  TStoredObject ParseRoot() {
    if (!Keyword("object")) Fail("expected 'object'");
    TStoredObject root = ParseObject(0);
    SkipSpace();
    if (!AtEnd()) Fail("unexpected text after the final 'end'");
    return root;
  }

 private:
  std::string_view FText;
  const std::string& FSource;
  size_t FPos = 0;
  int FLine = 1;

  // With FLine at 12 the message reads as the source name followed by "(12): " and the text.
  [[noreturn]] void Fail(const std::string& Message) const {
    throw EFormError(FSource + "(" + std::to_string(FLine) + "): " + Message);
  }

  bool AtEnd() const { return FPos >= FText.size(); }
  // The '\0' at the end lets callers compare with a wanted character without a bounds test. A zero
  // byte in the data looks the same, so the end itself is told by AtEnd().
  char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }
  // Does not check for the end: the caller must know that a character is there. Text has to be
  // consumed through here for FLine to stay right.
  char Next() {
    const char c = FText[FPos++];
    if (c == '\n') ++FLine;
    return c;
  }

  void SkipSpace() {
    while (!AtEnd() && std::isspace(static_cast<unsigned char>(Peek()))) Next();
  }

  // The casts matter: the character tests of the C library are undefined for negative values,
  // which a plain char above 127 may have.
  static bool IdentStart(char C) { return std::isalpha(static_cast<unsigned char>(C)) || C == '_'; }
  static bool IdentPart(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '.';
  }

  // An identifier, possibly dotted (Font.Name).
  std::string Ident(const char* What) {
    SkipSpace();
    if (!IdentStart(Peek())) Fail(std::string("expected ") + What);
    const size_t start = FPos;
    while (!AtEnd() && IdentPart(Peek())) Next();
    return std::string(FText.substr(start, FPos - start));
  }

  // Moves past the word only when it matches; on false only white space has been skipped, so the
  // caller can try something else.
  bool Keyword(const char* Word) {
    SkipSpace();
    const size_t n = std::strlen(Word);
    if (FText.size() - FPos < n || strncasecmp(FText.data() + FPos, Word, n) != 0) return false;
    // Whole words only: "EndColor" is not taken for 'end', nor "Object.Name" for 'object'.
    if (FPos + n < FText.size() && IdentPart(FText[FPos + n])) return false;
    for (size_t i = 0; i < n; ++i) Next();
    return true;
  }

  void Expect(char C) {
    SkipSpace();
    if (Peek() != C) Fail(std::string("expected '") + C + "'");
    Next();
  }

  // The rest of an object, after its keyword.
  TStoredObject ParseObject(int Depth) {
    // Bounds the recursion, and so the stack used by deeply nested input. The root has depth 0, so
    // depth 64 is still accepted and 65 is not.
    if (Depth > kMaxDepth) Fail("objects nested too deeply");
    TStoredObject object;
    object.Line = FLine;
    object.Name = Ident("an object name");
    Expect(':');
    object.ClassName = Ident("a class name");
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("unterminated object '" + object.Name + "': missing 'end'");
      // The keywords are tried before a property, since ParseProperty would take 'end' or 'object'
      // for a property name.
      if (Keyword("end")) return object;
      if (Keyword("object")) {
        object.Children.push_back(ParseObject(Depth + 1));
        continue;
      }
      object.Properties.push_back(ParseProperty(Depth));
    }
  }

  TStoredProperty ParseProperty(int Depth) {
    TStoredProperty property;
    // Callers have already skipped white space, so this is the line of the name; the reader
    // reports later errors with it.
    property.Line = FLine;
    property.Name = Ident("a property name or 'end'");
    Expect('=');
    property.Value = ParseValue(Depth);
    return property;
  }

  // The first character decides the kind. The result is only a tree: whether the value suits its
  // property is found out when the reader applies it.
  TStoredValue ParseValue(int Depth) {
    if (Depth > kMaxDepth) Fail("values nested too deeply");
    SkipSpace();
    TStoredValue value;
    const char c = Peek();
    if (AtEnd()) Fail("expected a value, found the end of the data");
    if (c == '\'' || c == '#') {
      value.Kind = TStoredValue::TKind::String;
      value.Text = ParseString();
    } else if (c == '[') {
      value.Kind = TStoredValue::TKind::Set;
      value.Names = ParseSet();
    } else if (c == '{') {
      value.Kind = TStoredValue::TKind::Binary;
      value.Bytes = ParseBinary();
    } else if (c == '<') {
      value.Kind = TStoredValue::TKind::Collection;
      value.Items = ParseCollection(Depth);
    } else if (c == '(') {
      value.Kind = TStoredValue::TKind::List;
      Next();
      // At the end of the data Peek() gives '\0', not ')', so the loop is entered once more and
      // reports the missing bracket.
      for (SkipSpace(); Peek() != ')'; SkipSpace()) {
        if (AtEnd()) Fail("unterminated list: missing ')'");
        value.List.push_back(ParseValue(Depth + 1));
      }
      Next();
    } else if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
      ParseNumber(value);
    } else if (IdentStart(c)) {
      // Words such as True stay plain text here; their meaning is left to the property that
      // receives them.
      value.Kind = TStoredValue::TKind::Ident;
      value.Text = Ident("a value");
    } else {
      Fail(std::string("unexpected character '") + c + "' in a value");
    }
    return value;
  }

  // 'quoted' parts, #code characters and '+' joins across lines.
  std::string ParseString() {
    std::string text;
    for (;;) {
      SkipSpace();
      if (Peek() == '\'') {
        Next();
        for (;;) {
          // A quoted part must close on its own line, so a forgotten quote is reported where it
          // happened and does not swallow the following lines.
          if (AtEnd() || Peek() == '\n') Fail("unterminated string");
          const char c = Next();
          if (c != '\'') {
            text += c;
          } else if (Peek() == '\'') {
            // A doubled quote stands for one: 'it''s' yields it's. A single one ends the part.
            text += Next();
          } else {
            break;
          }
        }
      } else if (Peek() == '#') {
        Next();
        const size_t start = FPos;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) Next();
        const std::string digits(FText.substr(start, FPos - start));
        // The length test comes before stoi, so a long run of digits cannot overflow it. #65 gives
        // the byte for 'A', #255 is the largest code, and #256 fails.
        if (digits.empty() || digits.size() > 3 || std::stoi(digits) > 255)
          Fail("bad character code in a string");
        text += char(std::stoi(digits));
      } else if (Peek() == '+') {
        Next();
        SkipSpace();
        if (Peek() != '\'' && Peek() != '#') Fail("expected a string after '+'");
      } else {
        return text;
      }
    }
  }

  std::vector<std::string> ParseSet() {
    std::vector<std::string> names;
    Next();
    SkipSpace();
    // Empty brackets are handled apart, because the loop below demands a name first; for the same
    // reason a comma just before ']' is an error.
    if (Peek() == ']') {
      Next();
      return names;
    }
    for (;;) {
      names.push_back(Ident("a set element"));
      SkipSpace();
      if (Peek() == ']') {
        Next();
        return names;
      }
      Expect(',');
    }
  }

  std::vector<uint8_t> ParseBinary() {
    std::vector<uint8_t> bytes;
    Next();
    // The first digit of a pair waits here, with -1 for none. It lives outside the loop, so white
    // space and line breaks may fall even between the two digits of a byte.
    int high = -1;
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("unterminated binary data: missing '}'");
      const char c = Next();
      if (c == '}') break;
      // Each branch sets it or leaves through Fail, which does not return.
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else
        Fail(std::string("bad hex digit '") + c + "' in binary data");
      if (high < 0) {
        high = digit;
      } else {
        // The first digit is the high half: F then 0 gives 15 * 16 + 0 = 240.
        bytes.push_back(uint8_t(high * 16 + digit));
        high = -1;
      }
    }
    if (high >= 0) Fail("binary data has an odd number of hex digits");
    return bytes;
  }

  std::vector<TStoredItem> ParseCollection(int Depth) {
    std::vector<TStoredItem> items;
    Next();
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("unterminated collection: missing '>'");
      if (Peek() == '>') {
        Next();
        return items;
      }
      TStoredItem item;
      // Taken after SkipSpace and before the keyword, so it is the line on which 'item' stands.
      item.Line = FLine;
      if (!Keyword("item")) Fail("expected 'item' or '>'");
      for (;;) {
        SkipSpace();
        if (AtEnd()) Fail("unterminated collection item: missing 'end'");
        if (Keyword("end")) break;
        // One level deeper, so collections inside collection items fall under the same depth limit
        // as lists.
        item.Properties.push_back(ParseProperty(Depth + 1));
      }
      items.push_back(std::move(item));
    }
  }

  void ParseNumber(TStoredValue& Value) {
    const size_t start = FPos;
    if (Peek() == '-' || Peek() == '+') Next();
    if (Peek() == '$') {
      Next();
      while (std::isxdigit(static_cast<unsigned char>(Peek()))) Next();
      const std::string text(FText.substr(start, FPos - start));
      std::string digits = text;
      // Drops the '$' but keeps a sign before it: "-$1F" becomes "-1F", which is -31 in base 16.
      // The untouched text goes along for the error message.
      digits.erase(digits.find('$'), 1);
      IntegerFrom(Value, digits, 16, text);
      return;
    }
    bool real = false;
    // A sign belongs to the number only straight after an exponent letter, so "1.5E-3" is read as
    // one number. At least one character has been passed whenever a sign is met here, so looking
    // back stays within the text.
    while (!AtEnd() && (std::isdigit(static_cast<unsigned char>(Peek())) || Peek() == '.' ||
                        Peek() == 'E' || Peek() == 'e' ||
                        ((Peek() == '-' || Peek() == '+') &&
                         (FText[FPos - 1] == 'E' || FText[FPos - 1] == 'e')))) {
      // Anything but a digit makes it a Float: "10" is an Integer, "10.0" and "1E1" are not.
      real = real || !std::isdigit(static_cast<unsigned char>(Peek()));
      Next();
    }
    const std::string text(FText.substr(start, FPos - start));
    // A letter or underscore touching the number is an error, not the start of the next name:
    // "12px" reports "12p".
    if (IdentPart(Peek()) && Peek() != '.') Fail("bad number '" + text + Peek() + "'");
    if (!real) {
      IntegerFrom(Value, text, 10, text);
      return;
    }
    char* end = nullptr;
    // strtold sets errno on failure but does not clear it on success, so an older error would be
    // taken for this one.
    errno = 0;
    Value.Kind = TStoredValue::TKind::Float;
    Value.Real = std::strtold(text.c_str(), &end);
    // The loop above also gathers shapes such as "1.2.3"; strtold stops early on those, and the
    // end test catches it.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(Value.Real))
      Fail("bad number '" + text + "'");
  }

  void IntegerFrom(TStoredValue& Value, const std::string& Digits, int Base,
                   const std::string& Text) {
    char* end = nullptr;
    errno = 0;
    Value.Kind = TStoredValue::TKind::Integer;
    Value.Integer = std::strtoll(Digits.c_str(), &end, Base);
    // All digits must be used and the value must fit 64 signed bits: 9223372036854775807 passes,
    // one more fails. Empty Digits come from a '$' with nothing after it.
    if (Digits.empty() || end != Digits.c_str() + Digits.size() || errno == ERANGE ||
        Digits == "-" || Digits == "+")
      Fail("bad number '" + Text + "'");
  }
};

// ---- Reader ----------------------------------------------------------------------------------

class TFormReader {
 public:
  TFormReader(TComponent& Root, const std::string& Source)
      : FRoot(Root), FSource(Source), FContext(Root) {}

  void Read(const TStoredObject& Tree) {
    // Checked before anything is changed, ignoring case, so data for another class leaves the root
    // as it was.
    if (strcasecmp(Tree.ClassName.c_str(), FRoot.ClassName().c_str()) != 0)
      Fail(Tree.Line,
           "form data of class " + Tree.ClassName + " cannot be read into a " + FRoot.ClassName());
    FRoot.SetName(Tree.Name);
    FLoaded.push_back(&FRoot);
    // Holds only the root so far; ReadChild marks each further component as it creates it.
    for (TComponent* c : FLoaded) c->SetLoading(true);
    try {
      ApplyAll(FRoot, Tree.Properties, Tree.Name);
      for (const TStoredObject& child : Tree.Children) ReadChild(child);
      // Run after all components exist, so a property may refer to one stored further down.
      for (auto& fixup : FContext.Fixups) fixup();
    } catch (...) {
      // Clears the loading state on failure too. Components created so far are not deleted here,
      // and Loaded() is not called.
      for (TComponent* c : FLoaded) c->SetLoading(false);
      throw;
    }
    for (TComponent* c : FLoaded) c->SetLoading(false);
    // A separate pass, so no component is still marked as loading when the first Loaded() runs.
    // The root comes first, then the others in the order they were stored.
    for (TComponent* c : FLoaded) c->Loaded();
  }

 private:
  TComponent& FRoot;
  const std::string& FSource;
  TReadContext FContext;
  // The root and each component created, in order; it decides who has the loading flag cleared and
  // who gets Loaded().
  std::vector<TComponent*> FLoaded;

  [[noreturn]] void Fail(int Line, const std::string& Message) const {
    throw EFormError(FSource + "(" + std::to_string(Line) + "): " + Message);
  }

  void ReadChild(const TStoredObject& Child) {
    // Classes of the root's own fields take precedence over the registered ones.
    const TClassInfo* info = FRoot.ClassInfo().FindFieldClass(Child.ClassName);
    if (!info) info = FindRegisteredClass(Child.ClassName);
    if (!info || !info->Creatable()) Fail(Child.Line, "unknown class " + Child.ClassName);
    // Nested objects are created with the root as owner as well, so names must differ across the
    // whole tree, ignoring case.
    if (FRoot.FindComponent(Child.Name))
      Fail(Child.Line, "a component named " + Child.Name + " already exists");
    TComponent* component = info->CreateComponent(&FRoot);
    component->SetName(Child.Name);
    // Set before any property is written, so writers can tell loading from a later change.
    component->SetLoading(true);
    FLoaded.push_back(component);
    // The root need not have a field of this name; the component is created all the same. A field
    // that exists must accept the component's class.
    if (const TClassInfo::TField* field = FRoot.ClassInfo().FindField(Child.Name)) {
      if (!field->Assign(FRoot, component))
        Fail(Child.Line, "field " + Child.Name + " cannot hold a " + Child.ClassName);
    }
    ApplyAll(*component, Child.Properties, Child.Name);
    // Nested objects follow once this component's own properties are set.
    for (const TStoredObject& grandChild : Child.Children) ReadChild(grandChild);
  }

  void ApplyAll(TPersistent& Target, const std::vector<TStoredProperty>& Properties,
                const std::string& Owner) {
    for (const TStoredProperty& p : Properties) Apply(Target, p, Owner);
  }

  void Apply(TPersistent& Target, const TStoredProperty& Property, const std::string& Owner) {
    const std::string where = "property " + Owner + "." + Property.Name;
    // Dotted names walk into the objects that properties hold (Font.Name).
    TPersistent* object = &Target;
    // For "Font.Name" the first turn looks up Font, moves object to what that property holds and
    // leaves "Name", which is looked up after the loop. Each step before the last must be a
    // property that holds an object.
    std::string rest = Property.Name;
    for (size_t dot; (dot = rest.find('.')) != std::string::npos;) {
      const TPropertyInfo* holder = object->ClassInfo().FindProperty(rest.substr(0, dot));
      if (!holder || !holder->Object) Fail(Property.Line, "unknown " + where);
      object = holder->Object(*object);
      rest = rest.substr(dot + 1);
    }
    const TPropertyInfo* info = object->ClassInfo().FindProperty(rest);
    if (!info) Fail(Property.Line, "unknown " + where);
    try {
      // Filled in place through the object the property holds, so a collection property needs no
      // writer.
      if (Property.Value.Kind == TStoredValue::TKind::Collection) {
        ReadCollection(*object, *info, Property, Owner);
        return;
      }
      if (!info->Write) Fail(Property.Line, where + " cannot be given a value");
      // Marks where this property's own fixups begin, so that those added by earlier properties,
      // already wrapped, are not wrapped again.
      const size_t firstFixup = FContext.Fixups.size();
      info->Write(*object, Property.Value, FContext);
      // References are resolved later; their errors still name this line.
      for (size_t i = firstFixup; i < FContext.Fixups.size(); ++i) {
        // The wrapper takes over the original fixup and keeps its own copy of the property's name
        // and line. It also holds this reader, which is still there because Read runs the fixups
        // itself.
        FContext.Fixups[i] = [inner = std::move(FContext.Fixups[i]), this, where,
                              line = Property.Line] {
          try {
            inner();
          } catch (const EFormError&) {
            throw;
          } catch (const std::exception& e) {
            Fail(line, where + ": " + e.what());
          }
        };
      }
    } catch (const EFormError&) {
      // Such an error already names its line, perhaps that of a property within a collection item;
      // wrapping it again would put a second position in front.
      throw;
    } catch (const std::exception& e) {
      Fail(Property.Line, where + ": " + e.what());
    }
  }

  void ReadCollection(TPersistent& Target, const TPropertyInfo& Info,
                      const TStoredProperty& Property, const std::string& Owner) {
    // A property without an object accessor, or holding something other than a collection, ends as
    // null and is reported.
    auto* collection = Info.Object ? dynamic_cast<TCollection*>(Info.Object(Target)) : nullptr;
    if (!collection)
      Fail(Property.Line, "property " + Owner + "." + Property.Name + " is not a collection");
    // Stored items replace what the collection held, such as items added by a constructor, rather
    // than joining it.
    collection->Clear();
    for (const TStoredItem& item : Property.Value.Items) {
      TCollectionItem* added = collection->Add();
      // The index goes into the name used for errors, such as "Images.Items[2]", so a message
      // points to the item. Apply then takes each property as it does for a component.
      ApplyAll(*added, item.Properties,
               Owner + "." + Property.Name + "[" + std::to_string(added->Index()) + "]");
    }
  }
};

}  // namespace

TStoredObject ParseFormData(std::span<const uint8_t> Data, const std::string& SourceName) {
  return TFormParser(Data, SourceName).ParseRoot();
}

void ReadComponentData(TComponent& Root, std::span<const uint8_t> Data,
                       const std::string& SourceName) {
  // The whole text is parsed before Root is touched, so malformed syntax leaves it unchanged. An
  // error while applying the tree can leave Root partly filled.
  const TStoredObject tree = ParseFormData(Data, SourceName);
  TFormReader(Root, SourceName).Read(tree);
}
