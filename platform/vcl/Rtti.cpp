// Class descriptions and the conversions from stored values to property values.
#include "platform/vcl/Rtti.h"

#include <strings.h>

namespace {

bool sameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::map<std::string, const TClassInfo*>& registry() {
  static std::map<std::string, const TClassInfo*> classes;
  return classes;
}

const char* kindName(TStoredValue::Kind kind) {
  switch (kind) {
    case TStoredValue::Kind::Integer:
      return "an integer";
    case TStoredValue::Kind::Float:
      return "a number";
    case TStoredValue::Kind::String:
      return "a string";
    case TStoredValue::Kind::Ident:
      return "an identifier";
    case TStoredValue::Kind::Set:
      return "a set";
    case TStoredValue::Kind::Binary:
      return "binary data";
    case TStoredValue::Kind::Collection:
      return "a collection";
    case TStoredValue::Kind::List:
      return "a list";
  }
  return "a value";
}

[[noreturn]] void wrongKind(const TStoredValue& value, const char* expected) {
  throw EPropertyError(std::string("expected ") + expected + ", found " + kindName(value.kind));
}

}  // namespace

// ---- TClassInfo ------------------------------------------------------------------------------

bool TClassInfo::InheritsFrom(const TClassInfo& Other) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (c == &Other) return true;
  return false;
}

const TPropertyInfo* TClassInfo::FindProperty(const std::string& Name) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    for (const TPropertyInfo& p : c->FProperties)
      if (sameName(p.name, Name)) return &p;
  return nullptr;
}

const TClassInfo::MethodBinder* TClassInfo::FindMethod(const std::string& Name) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (auto it = c->FMethods.find(lower(Name)); it != c->FMethods.end()) return &it->second;
  return nullptr;
}

const TClassInfo::Field* TClassInfo::FindField(const std::string& Name) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (auto it = c->FFields.find(lower(Name)); it != c->FFields.end()) return &it->second;
  return nullptr;
}

const TClassInfo* TClassInfo::FindFieldClass(const std::string& ClassName) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    for (const auto& [name, field] : c->FFields)
      if (sameName(field.classInfo->Name(), ClassName)) return field.classInfo;
  return nullptr;
}

void RegisterClass(const TClassInfo& Info) {
  registry()[lower(Info.Name())] = &Info;
}

const TClassInfo* FindRegisteredClass(const std::string& Name) {
  auto it = registry().find(lower(Name));
  return it == registry().end() ? nullptr : it->second;
}

// ---- Conversions -----------------------------------------------------------------------------

bool StoredToBool(const TStoredValue& Value) {
  if (Value.kind == TStoredValue::Kind::Ident) {
    if (sameName(Value.text, "True")) return true;
    if (sameName(Value.text, "False")) return false;
  }
  wrongKind(Value, "True or False");
}

int64_t StoredToInteger(const TStoredValue& Value, int64_t Min, int64_t Max) {
  if (Value.kind != TStoredValue::Kind::Integer) wrongKind(Value, "an integer");
  if (Value.integer < Min || Value.integer > Max)
    throw EPropertyError(std::to_string(Value.integer) + " is out of range (" +
                         std::to_string(Min) + " to " + std::to_string(Max) + ")");
  return Value.integer;
}

long double StoredToFloat(const TStoredValue& Value) {
  if (Value.kind == TStoredValue::Kind::Integer) return (long double)Value.integer;
  if (Value.kind == TStoredValue::Kind::Float) return Value.real;
  wrongKind(Value, "a number");
}

std::string StoredToString(const TStoredValue& Value) {
  if (Value.kind != TStoredValue::Kind::String) wrongKind(Value, "a string");
  return Value.text;
}

const std::string& StoredToIdent(const TStoredValue& Value) {
  if (Value.kind != TStoredValue::Kind::Ident) wrongKind(Value, "an identifier");
  return Value.text;
}

int32_t StoredToEnum(const TStoredValue& Value, const TIdentTable& Names, bool AllowInteger) {
  if (AllowInteger && Value.kind == TStoredValue::Kind::Integer)
    return int32_t(StoredToInteger(Value, INT32_MIN, INT32_MAX));
  const std::string& name = StoredToIdent(Value);
  for (const auto& [ident, number] : Names)
    if (sameName(ident, name)) return number;
  throw EPropertyError("'" + name + "' is not a valid value here");
}

uint32_t StoredToSet(const TStoredValue& Value, const TIdentTable& Names) {
  if (Value.kind != TStoredValue::Kind::Set) wrongKind(Value, "a set");
  uint32_t bits = 0;
  for (const std::string& name : Value.names) {
    TStoredValue element;
    element.kind = TStoredValue::Kind::Ident;
    element.text = name;
    bits |= 1u << StoredToEnum(element, Names, false);
  }
  return bits;
}

const std::vector<uint8_t>& StoredToBinary(const TStoredValue& Value) {
  if (Value.kind != TStoredValue::Kind::Binary) wrongKind(Value, "binary data");
  return Value.bytes;
}

TComponent* FindReferencedComponent(TReadContext& Context, const std::string& Name) {
  if (sameName(Name, "nil")) return nullptr;
  if (sameName(Name, Context.root.Name())) return &Context.root;
  if (TComponent* found = Context.root.FindComponent(Name)) return found;
  throw EPropertyError("no component named '" + Name + "'");
}

TNotifyEvent BindRootMethod(TReadContext& Context, const std::string& Name) {
  if (sameName(Name, "nil")) return {};
  const TClassInfo::MethodBinder* binder = Context.root.ClassInfo().FindMethod(Name);
  if (!binder)
    throw EPropertyError(Context.root.ClassName() + " has no published method '" + Name + "'");
  return (*binder)(Context.root);
}
