// Class descriptions and the conversions from stored values to property values.
#include "platform/vcl/Rtti.h"

#include <strings.h>

namespace {

bool SameName(const std::string& A, const std::string& B) {
  return strcasecmp(A.c_str(), B.c_str()) == 0;
}

std::map<std::string, const TClassInfo*>& Registry() {
  // Keys are lower-case names. Only addresses are kept, so a registered description has to live as
  // long as the registry is used; the function-local statics of StaticClassInfo do.
  static std::map<std::string, const TClassInfo*> classes;
  return classes;
}

const char* KindName(TStoredValue::TKind Kind) {
  switch (Kind) {
    case TStoredValue::TKind::Integer:
      return "an integer";
    case TStoredValue::TKind::Float:
      return "a number";
    case TStoredValue::TKind::String:
      return "a string";
    case TStoredValue::TKind::Ident:
      return "an identifier";
    case TStoredValue::TKind::Set:
      return "a set";
    case TStoredValue::TKind::Binary:
      return "binary data";
    case TStoredValue::TKind::Collection:
      return "a collection";
    case TStoredValue::TKind::List:
      return "a list";
  }
  return "a value";
}

[[noreturn]] void WrongKind(const TStoredValue& Value, const char* Expected) {
  // This never returns, which is why the conversions below can end with a call to it instead of a
  // return value.
  throw EPropertyError(std::string("expected ") + Expected + ", found " + KindName(Value.Kind));
}

}  // namespace

// ---- TClassInfo ------------------------------------------------------------------------------

const TPropertyInfo* TClassInfo::FindProperty(const std::string& Name) const {
  // The search goes from the class itself towards its ancestors, so a property declared again in a
  // derived class hides the inherited one.
  for (const TClassInfo* c = this; c; c = c->FParent)
    for (const TPropertyInfo& p : c->FProperties)
      if (SameName(p.Name, Name)) return &p;
  return nullptr;
}

const TClassInfo::TMethodBinder* TClassInfo::FindMethod(const std::string& Name) const {
  // Only the name asked for is lowered here, so entries are found only if their keys were stored
  // in lower case. FindField relies on the same rule.
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (auto it = c->FMethods.find(LowerCase(Name)); it != c->FMethods.end()) return &it->second;
  return nullptr;
}

const TClassInfo::TField* TClassInfo::FindField(const std::string& Name) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (auto it = c->FFields.find(LowerCase(Name)); it != c->FFields.end()) return &it->second;
  return nullptr;
}

const TClassInfo* TClassInfo::FindFieldClass(const std::string& ClassName) const {
  // Goes by the class of each declared field, not the field's name, so a class used by a field can
  // be found here without being in the registry.
  for (const TClassInfo* c = this; c; c = c->FParent)
    for (const auto& [name, field] : c->FFields)
      if (SameName(field.ClassInfo->Name(), ClassName)) return field.ClassInfo;
  return nullptr;
}

void RegisterClass(const TClassInfo& Info) {
  // Registering a second class under the same name, in whatever case, replaces the first.
  Registry()[LowerCase(Info.Name())] = &Info;
}

const TClassInfo* FindRegisteredClass(const std::string& Name) {
  auto it = Registry().find(LowerCase(Name));
  return it == Registry().end() ? nullptr : it->second;
}

// ---- Conversions -----------------------------------------------------------------------------

bool StoredToBool(const TStoredValue& Value) {
  // Numbers are not taken as booleans, and an identifier other than these two falls through to the
  // same error.
  if (Value.Kind == TStoredValue::TKind::Ident) {
    if (SameName(Value.Text, "True")) return true;
    if (SameName(Value.Text, "False")) return false;
  }
  WrongKind(Value, "True or False");
}

int64_t StoredToInteger(const TStoredValue& Value, int64_t Min, int64_t Max) {
  if (Value.Kind != TStoredValue::TKind::Integer) WrongKind(Value, "an integer");
  // Both bounds are inclusive. Callers pass the range of their target type, so the cast that
  // follows cannot lose digits, as in StoredToEnum.
  if (Value.Integer < Min || Value.Integer > Max)
    throw EPropertyError(std::to_string(Value.Integer) + " is out of range (" +
                         std::to_string(Min) + " to " + std::to_string(Max) + ")");
  return Value.Integer;
}

long double StoredToFloat(const TStoredValue& Value) {
  // A whole number is accepted where a fraction is expected, so a stored 3 reads as 3.0.
  if (Value.Kind == TStoredValue::TKind::Integer) return (long double)Value.Integer;
  if (Value.Kind == TStoredValue::TKind::Float) return Value.Real;
  WrongKind(Value, "a number");
}

std::string StoredToString(const TStoredValue& Value) {
  if (Value.Kind != TStoredValue::TKind::String) WrongKind(Value, "a string");
  return Value.Text;
}

const std::string& StoredToIdent(const TStoredValue& Value) {
  if (Value.Kind != TStoredValue::TKind::Ident) WrongKind(Value, "an identifier");
  // Refers into Value, so the result must not be kept longer than the value itself.
  return Value.Text;
}

int32_t StoredToEnum(const TStoredValue& Value, const TIdentTable& Names, bool AllowInteger) {
  // A number bypasses the name table, so one without an identifier is accepted too; without
  // AllowInteger it fails as the wrong kind.
  if (AllowInteger && Value.Kind == TStoredValue::TKind::Integer)
    return int32_t(StoredToInteger(Value, INT32_MIN, INT32_MAX));
  const std::string& name = StoredToIdent(Value);
  for (const auto& [ident, number] : Names)
    if (SameName(ident, name)) return number;
  throw EPropertyError("'" + name + "' is not a valid value here");
}

uint32_t StoredToSet(const TStoredValue& Value, const TIdentTable& Names) {
  if (Value.Kind != TStoredValue::TKind::Set) WrongKind(Value, "a set");
  uint32_t bits = 0;
  for (const std::string& name : Value.Names) {
    // Each name is wrapped as an identifier value so that the enum lookup and its error message
    // can be reused.
    TStoredValue element;
    element.Kind = TStoredValue::TKind::Ident;
    element.Text = name;
    // The table's numbers must lie between 0 and 31 for this shift. Names numbered 0 and 2 give 1
    // | 4 = 5; a repeated name changes nothing, and an empty set gives 0.
    bits |= 1u << StoredToEnum(element, Names, false);
  }
  return bits;
}

const std::vector<uint8_t>& StoredToBinary(const TStoredValue& Value) {
  if (Value.Kind != TStoredValue::TKind::Binary) WrongKind(Value, "binary data");
  return Value.Bytes;
}

TComponent* FindReferencedComponent(TReadContext& Context, const std::string& Name) {
  // Tested before the component names, so "nil" always means no component, even if one bears that
  // name.
  if (SameName(Name, "nil")) return nullptr;
  if (SameName(Name, Context.Root.Name())) return &Context.Root;
  // The component must already exist under the root when this runs; otherwise the reference is an
  // error, not a null.
  if (TComponent* found = Context.Root.FindComponent(Name)) return found;
  throw EPropertyError("no component named '" + Name + "'");
}

TNotifyEvent BindRootMethod(TReadContext& Context, const std::string& Name) {
  if (SameName(Name, "nil")) return {};
  // ClassInfo is virtual, so the search begins at the root's actual class and can find methods
  // declared there. The root is searched whichever component the event belongs to.
  const TClassInfo::TMethodBinder* binder = Context.Root.ClassInfo().FindMethod(Name);
  if (!binder)
    throw EPropertyError(Context.Root.ClassName() + " has no published method '" + Name + "'");
  // The binder belongs to the class; calling it with the root yields the handler for this one
  // instance.
  return (*binder)(Context.Root);
}
