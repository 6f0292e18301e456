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

class Parser {
 public:
  Parser(std::span<const uint8_t> data, const std::string& source)
      : FText(reinterpret_cast<const char*>(data.data()), data.size()), FSource(source) {}

  TStoredObject parseRoot() {
    if (!keyword("object")) fail("expected 'object'");
    TStoredObject root = parseObject(0);
    skipSpace();
    if (!atEnd()) fail("unexpected text after the final 'end'");
    return root;
  }

 private:
  std::string_view FText;
  const std::string& FSource;
  size_t FPos = 0;
  int FLine = 1;

  [[noreturn]] void fail(const std::string& message) const {
    throw EFormError(FSource + "(" + std::to_string(FLine) + "): " + message);
  }

  bool atEnd() const { return FPos >= FText.size(); }
  char peek() const { return atEnd() ? '\0' : FText[FPos]; }
  char next() {
    const char c = FText[FPos++];
    if (c == '\n') ++FLine;
    return c;
  }

  void skipSpace() {
    while (!atEnd() && std::isspace(static_cast<unsigned char>(peek()))) next();
  }

  static bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool identPart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
  }

  // An identifier, possibly dotted (Font.Name).
  std::string ident(const char* what) {
    skipSpace();
    if (!identStart(peek())) fail(std::string("expected ") + what);
    const size_t start = FPos;
    while (!atEnd() && identPart(peek())) next();
    return std::string(FText.substr(start, FPos - start));
  }

  bool keyword(const char* word) {
    skipSpace();
    const size_t n = std::strlen(word);
    if (FText.size() - FPos < n || strncasecmp(FText.data() + FPos, word, n) != 0) return false;
    if (FPos + n < FText.size() && identPart(FText[FPos + n])) return false;
    for (size_t i = 0; i < n; ++i) next();
    return true;
  }

  void expect(char c) {
    skipSpace();
    if (peek() != c) fail(std::string("expected '") + c + "'");
    next();
  }

  // The rest of an object, after its keyword.
  TStoredObject parseObject(int depth) {
    if (depth > kMaxDepth) fail("objects nested too deeply");
    TStoredObject object;
    object.line = FLine;
    object.name = ident("an object name");
    expect(':');
    object.className = ident("a class name");
    for (;;) {
      skipSpace();
      if (atEnd()) fail("unterminated object '" + object.name + "': missing 'end'");
      if (keyword("end")) return object;
      if (keyword("object")) {
        object.children.push_back(parseObject(depth + 1));
        continue;
      }
      object.properties.push_back(parseProperty(depth));
    }
  }

  TStoredProperty parseProperty(int depth) {
    TStoredProperty property;
    property.line = FLine;
    property.name = ident("a property name or 'end'");
    expect('=');
    property.value = parseValue(depth);
    return property;
  }

  TStoredValue parseValue(int depth) {
    if (depth > kMaxDepth) fail("values nested too deeply");
    skipSpace();
    TStoredValue value;
    const char c = peek();
    if (atEnd()) fail("expected a value, found the end of the data");
    if (c == '\'' || c == '#') {
      value.kind = TStoredValue::Kind::String;
      value.text = parseString();
    } else if (c == '[') {
      value.kind = TStoredValue::Kind::Set;
      value.names = parseSet();
    } else if (c == '{') {
      value.kind = TStoredValue::Kind::Binary;
      value.bytes = parseBinary();
    } else if (c == '<') {
      value.kind = TStoredValue::Kind::Collection;
      value.items = parseCollection(depth);
    } else if (c == '(') {
      value.kind = TStoredValue::Kind::List;
      next();
      for (skipSpace(); peek() != ')'; skipSpace()) {
        if (atEnd()) fail("unterminated list: missing ')'");
        value.list.push_back(parseValue(depth + 1));
      }
      next();
    } else if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
      parseNumber(value);
    } else if (identStart(c)) {
      value.kind = TStoredValue::Kind::Ident;
      value.text = ident("a value");
    } else {
      fail(std::string("unexpected character '") + c + "' in a value");
    }
    return value;
  }

  // 'quoted' parts, #code characters and '+' joins across lines.
  std::string parseString() {
    std::string text;
    for (;;) {
      skipSpace();
      if (peek() == '\'') {
        next();
        for (;;) {
          if (atEnd() || peek() == '\n') fail("unterminated string");
          const char c = next();
          if (c != '\'') {
            text += c;
          } else if (peek() == '\'') {
            text += next();
          } else {
            break;
          }
        }
      } else if (peek() == '#') {
        next();
        const size_t start = FPos;
        while (std::isdigit(static_cast<unsigned char>(peek()))) next();
        const std::string digits(FText.substr(start, FPos - start));
        if (digits.empty() || digits.size() > 3 || std::stoi(digits) > 255)
          fail("bad character code in a string");
        text += char(std::stoi(digits));
      } else if (peek() == '+') {
        next();
        skipSpace();
        if (peek() != '\'' && peek() != '#') fail("expected a string after '+'");
      } else {
        return text;
      }
    }
  }

  std::vector<std::string> parseSet() {
    std::vector<std::string> names;
    next();
    skipSpace();
    if (peek() == ']') {
      next();
      return names;
    }
    for (;;) {
      names.push_back(ident("a set element"));
      skipSpace();
      if (peek() == ']') {
        next();
        return names;
      }
      expect(',');
    }
  }

  std::vector<uint8_t> parseBinary() {
    std::vector<uint8_t> bytes;
    next();
    int high = -1;
    for (;;) {
      skipSpace();
      if (atEnd()) fail("unterminated binary data: missing '}'");
      const char c = next();
      if (c == '}') break;
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else
        fail(std::string("bad hex digit '") + c + "' in binary data");
      if (high < 0) {
        high = digit;
      } else {
        bytes.push_back(uint8_t(high * 16 + digit));
        high = -1;
      }
    }
    if (high >= 0) fail("binary data has an odd number of hex digits");
    return bytes;
  }

  std::vector<TStoredItem> parseCollection(int depth) {
    std::vector<TStoredItem> items;
    next();
    for (;;) {
      skipSpace();
      if (atEnd()) fail("unterminated collection: missing '>'");
      if (peek() == '>') {
        next();
        return items;
      }
      TStoredItem item;
      item.line = FLine;
      if (!keyword("item")) fail("expected 'item' or '>'");
      for (;;) {
        skipSpace();
        if (atEnd()) fail("unterminated collection item: missing 'end'");
        if (keyword("end")) break;
        item.properties.push_back(parseProperty(depth + 1));
      }
      items.push_back(std::move(item));
    }
  }

  void parseNumber(TStoredValue& value) {
    const size_t start = FPos;
    if (peek() == '-' || peek() == '+') next();
    if (peek() == '$') {
      next();
      while (std::isxdigit(static_cast<unsigned char>(peek()))) next();
      const std::string text(FText.substr(start, FPos - start));
      std::string digits = text;
      digits.erase(digits.find('$'), 1);
      integerFrom(value, digits, 16, text);
      return;
    }
    bool real = false;
    while (!atEnd() && (std::isdigit(static_cast<unsigned char>(peek())) || peek() == '.' ||
                        peek() == 'E' || peek() == 'e' ||
                        ((peek() == '-' || peek() == '+') &&
                         (FText[FPos - 1] == 'E' || FText[FPos - 1] == 'e')))) {
      real = real || !std::isdigit(static_cast<unsigned char>(peek()));
      next();
    }
    const std::string text(FText.substr(start, FPos - start));
    if (identPart(peek()) && peek() != '.') fail("bad number '" + text + peek() + "'");
    if (!real) {
      integerFrom(value, text, 10, text);
      return;
    }
    char* end = nullptr;
    errno = 0;
    value.kind = TStoredValue::Kind::Float;
    value.real = std::strtold(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value.real))
      fail("bad number '" + text + "'");
  }

  void integerFrom(TStoredValue& value, const std::string& digits, int base,
                   const std::string& text) {
    char* end = nullptr;
    errno = 0;
    value.kind = TStoredValue::Kind::Integer;
    value.integer = std::strtoll(digits.c_str(), &end, base);
    if (digits.empty() || end != digits.c_str() + digits.size() || errno == ERANGE ||
        digits == "-" || digits == "+")
      fail("bad number '" + text + "'");
  }
};

// ---- Reader ----------------------------------------------------------------------------------

class Reader {
 public:
  Reader(TComponent& root, const std::string& source)
      : FRoot(root), FSource(source), FContext(root) {}

  void read(const TStoredObject& tree) {
    if (strcasecmp(tree.className.c_str(), FRoot.ClassName().c_str()) != 0)
      fail(tree.line,
           "form data of class " + tree.className + " cannot be read into a " + FRoot.ClassName());
    FRoot.SetName(tree.name);
    FLoaded.push_back(&FRoot);
    for (TComponent* c : FLoaded) c->SetLoading(true);
    try {
      applyAll(FRoot, tree.properties, tree.name);
      for (const TStoredObject& child : tree.children) readChild(child);
      for (auto& fixup : FContext.fixups) fixup();
    } catch (...) {
      for (TComponent* c : FLoaded) c->SetLoading(false);
      throw;
    }
    for (TComponent* c : FLoaded) c->SetLoading(false);
    for (TComponent* c : FLoaded) c->Loaded();
  }

 private:
  TComponent& FRoot;
  const std::string& FSource;
  TReadContext FContext;
  std::vector<TComponent*> FLoaded;

  [[noreturn]] void fail(int line, const std::string& message) const {
    throw EFormError(FSource + "(" + std::to_string(line) + "): " + message);
  }

  void readChild(const TStoredObject& child) {
    const TClassInfo* info = FRoot.ClassInfo().FindFieldClass(child.className);
    if (!info) info = FindRegisteredClass(child.className);
    if (!info || !info->Creatable()) fail(child.line, "unknown class " + child.className);
    if (FRoot.FindComponent(child.name))
      fail(child.line, "a component named " + child.name + " already exists");
    TComponent* component = info->CreateComponent(&FRoot);
    component->SetName(child.name);
    component->SetLoading(true);
    FLoaded.push_back(component);
    if (const TClassInfo::Field* field = FRoot.ClassInfo().FindField(child.name)) {
      if (!field->assign(FRoot, component))
        fail(child.line, "field " + child.name + " cannot hold a " + child.className);
    }
    applyAll(*component, child.properties, child.name);
    for (const TStoredObject& grandChild : child.children) readChild(grandChild);
  }

  void applyAll(TPersistent& target, const std::vector<TStoredProperty>& properties,
                const std::string& owner) {
    for (const TStoredProperty& p : properties) apply(target, p, owner);
  }

  void apply(TPersistent& target, const TStoredProperty& property, const std::string& owner) {
    const std::string where = "property " + owner + "." + property.name;
    // Dotted names walk into the objects that properties hold (Font.Name).
    TPersistent* object = &target;
    std::string rest = property.name;
    for (size_t dot; (dot = rest.find('.')) != std::string::npos;) {
      const TPropertyInfo* holder = object->ClassInfo().FindProperty(rest.substr(0, dot));
      if (!holder || !holder->object) fail(property.line, "unknown " + where);
      object = holder->object(*object);
      rest = rest.substr(dot + 1);
    }
    const TPropertyInfo* info = object->ClassInfo().FindProperty(rest);
    if (!info) fail(property.line, "unknown " + where);
    try {
      if (property.value.kind == TStoredValue::Kind::Collection) {
        readCollection(*object, *info, property, owner);
        return;
      }
      if (!info->write) fail(property.line, where + " cannot be given a value");
      const size_t firstFixup = FContext.fixups.size();
      info->write(*object, property.value, FContext);
      // References are resolved later; their errors still name this line.
      for (size_t i = firstFixup; i < FContext.fixups.size(); ++i) {
        FContext.fixups[i] = [inner = std::move(FContext.fixups[i]), this, where,
                              line = property.line] {
          try {
            inner();
          } catch (const EFormError&) {
            throw;
          } catch (const std::exception& e) {
            fail(line, where + ": " + e.what());
          }
        };
      }
    } catch (const EFormError&) {
      throw;
    } catch (const std::exception& e) {
      fail(property.line, where + ": " + e.what());
    }
  }

  void readCollection(TPersistent& target, const TPropertyInfo& info,
                      const TStoredProperty& property, const std::string& owner) {
    auto* collection = info.object ? dynamic_cast<TCollection*>(info.object(target)) : nullptr;
    if (!collection)
      fail(property.line, "property " + owner + "." + property.name + " is not a collection");
    collection->Clear();
    for (const TStoredItem& item : property.value.items) {
      TCollectionItem* added = collection->Add();
      applyAll(*added, item.properties,
               owner + "." + property.name + "[" + std::to_string(added->Index()) + "]");
    }
  }
};

}  // namespace

TStoredObject ParseFormData(std::span<const uint8_t> Data, const std::string& SourceName) {
  return Parser(Data, SourceName).parseRoot();
}

void ReadComponentData(TComponent& Root, std::span<const uint8_t> Data,
                       const std::string& SourceName) {
  const TStoredObject tree = ParseFormData(Data, SourceName);
  Reader(Root, SourceName).read(tree);
}
