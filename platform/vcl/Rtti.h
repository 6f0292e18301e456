// Published properties, methods and fields, described per class so that the form-data reader
// can create components by class name and call each property's writer by name.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/vcl/Classes.h"

class TCollection;
class TMemoryStream;

// ---- Values as the form data holds them ------------------------------------------------------

struct TStoredItem;

struct TStoredValue {
  enum class TKind { Integer, Float, String, Ident, Set, Binary, Collection, List };
  TKind Kind = TKind::Integer;
  int64_t Integer = 0;
  long double Real = 0;
  std::string Text;                // String and Ident
  std::vector<std::string> Names;  // Set
  std::vector<uint8_t> Bytes;      // Binary
  std::vector<TStoredItem> Items;  // Collection
  std::vector<TStoredValue> List;  // List
};

struct TStoredProperty {
  std::string Name;  // may be dotted: Font.Name
  TStoredValue Value;
  int Line = 0;
};

struct TStoredItem {
  std::vector<TStoredProperty> Properties;
  int Line = 0;
};

struct TStoredObject {
  std::string Name;
  std::string ClassName;
  std::vector<TStoredProperty> Properties;
  std::vector<TStoredObject> Children;
  int Line = 0;
};

// ---- Reading context -------------------------------------------------------------------------

// What a property writer may need while a form is read: the root (the form, whose components
// and methods are named by references) and the work deferred until every component exists.
class TReadContext {
 public:
  explicit TReadContext(TComponent& ARoot) : Root(ARoot) {}
  TComponent& Root;
  std::vector<std::function<void()>> Fixups;
};

// Thrown by conversions; the reader adds the line and the property.
class EPropertyError : public Exception {
  using Exception::Exception;
};

// ---- Class descriptions ----------------------------------------------------------------------

struct TPropertyInfo {
  std::string Name;
  // Writes a stored value through the property's writer.
  std::function<void(TPersistent&, const TStoredValue&, TReadContext&)> Write;
  // For a property holding an object (a font, a picture, a collection): that object.
  std::function<TPersistent*(TPersistent&)> Object;
};

class TClassInfo {
 public:
  using TFactory = std::function<TComponent*(TComponent* Owner)>;
  using TMethodBinder = std::function<TNotifyEvent(TPersistent&)>;
  struct TField {
    const TClassInfo* ClassInfo;
    std::function<bool(TPersistent& Root, TComponent* Component)> Assign;
  };

  TClassInfo(std::string Name, const TClassInfo* Parent)
      : FName(std::move(Name)), FParent(Parent) {}

  const std::string& Name() const { return FName; }
  // Searched in this class first, then its ancestors; names compare without case.
  const TPropertyInfo* FindProperty(const std::string& Name) const;
  const TMethodBinder* FindMethod(const std::string& Name) const;
  const TField* FindField(const std::string& Name) const;
  // The class of a published field with that class name, if the class has one.
  const TClassInfo* FindFieldClass(const std::string& ClassName) const;
  bool Creatable() const { return bool(FFactory); }
  TComponent* CreateComponent(TComponent* Owner) const { return FFactory(Owner); }

 private:
  template <class T>
  friend class TClassBuilder;
  std::string FName;
  const TClassInfo* FParent;
  TFactory FFactory;
  std::vector<TPropertyInfo> FProperties;
  std::map<std::string, TMethodBinder> FMethods;  // keys in lower case
  std::map<std::string, TField> FFields;          // keys in lower case
};

// Classes the reader may create although no published field names them.
void RegisterClass(const TClassInfo& Info);
const TClassInfo* FindRegisteredClass(const std::string& Name);

// ---- Conversions from stored values ----------------------------------------------------------

using TIdentTable = std::vector<std::pair<std::string, int32_t>>;

bool StoredToBool(const TStoredValue& Value);
int64_t StoredToInteger(const TStoredValue& Value, int64_t Min, int64_t Max);
long double StoredToFloat(const TStoredValue& Value);
std::string StoredToString(const TStoredValue& Value);
const std::string& StoredToIdent(const TStoredValue& Value);
// An identifier from the table, or (where allowed) a plain integer.
int32_t StoredToEnum(const TStoredValue& Value, const TIdentTable& Names, bool AllowInteger);
// A set of identifiers from the table, as bits (1 << value).
uint32_t StoredToSet(const TStoredValue& Value, const TIdentTable& Names);
const std::vector<uint8_t>& StoredToBinary(const TStoredValue& Value);
// The component of the root (or the root) with that name; nullptr for nil.
TComponent* FindReferencedComponent(TReadContext& Context, const std::string& Name);
// The root's published method of that name, bound to the root; an empty event for nil.
TNotifyEvent BindRootMethod(TReadContext& Context, const std::string& Name);

template <class V>
V StoredTo(const TStoredValue& Value) {
  if constexpr (std::is_same_v<V, bool>) {
    return StoredToBool(Value);
  } else if constexpr (std::is_integral_v<V>) {
    return V(StoredToInteger(Value, std::numeric_limits<V>::min(), std::numeric_limits<V>::max()));
  } else if constexpr (std::is_floating_point_v<V>) {
    return V(StoredToFloat(Value));
  } else {
    static_assert(std::is_same_v<V, std::string>, "no conversion for this property type");
    return StoredToString(Value);
  }
}

// ---- Building a class description ------------------------------------------------------------

template <class T>
class TClassBuilder {
 public:
  TClassBuilder(std::string Name, const TClassInfo* Parent) : FInfo(std::move(Name), Parent) {}

  // The reader may create the class (a component taking its owner).
  TClassBuilder& Creatable() {
    FInfo.FFactory = [](TComponent* Owner) -> TComponent* { return Create<T>(Owner); };
    return *this;
  }

  // A property written through a member function taking a plain value (bool, integer types,
  // float, std::string) or a component reference (resolved once the form is read).
  template <class V>
  TClassBuilder& Property(std::string Name, void (T::*Setter)(V)) {
    using Plain = std::remove_cvref_t<V>;
    if constexpr (std::is_pointer_v<Plain>) {
      using Target = std::remove_pointer_t<Plain>;
      return AddProperty(Name, [Setter, Name](TPersistent& Self, const TStoredValue& Value,
                                              TReadContext& Context) {
        const std::string ref = StoredToIdent(Value);
        T* self = &Cast(Self);
        Context.Fixups.push_back([self, Setter, ref, Name, &Context] {
          TComponent* found = FindReferencedComponent(Context, ref);
          auto* target = dynamic_cast<Target*>(found);
          if (found && !target)
            throw EPropertyError("'" + ref + "' is not of the kind property " + Name + " takes");
          (self->*Setter)(target);
        });
      });
    } else {
      return AddProperty(std::move(Name),
                         [Setter](TPersistent& Self, const TStoredValue& Value, TReadContext&) {
                           (Cast(Self).*Setter)(StoredTo<Plain>(Value));
                         });
    }
  }

  // A property stored straight into a field.
  template <class V>
  TClassBuilder& Property(std::string Name, V T::*Field) {
    return AddProperty(std::move(Name),
                       [Field](TPersistent& Self, const TStoredValue& Value, TReadContext&) {
                         Cast(Self).*Field = StoredTo<V>(Value);
                       });
  }

  // An enumerated property named by identifiers (or integers where AllowInteger).
  template <class E>
  TClassBuilder& Enum(std::string Name, void (T::*Setter)(E), TIdentTable Names,
                      bool AllowInteger = false) {
    return AddProperty(std::move(Name),
                       [Setter, Names = std::move(Names), AllowInteger](
                           TPersistent& Self, const TStoredValue& Value, TReadContext&) {
                         (Cast(Self).*Setter)(E(StoredToEnum(Value, Names, AllowInteger)));
                       });
  }

  // A set property: identifiers from the table, given to the writer as bits.
  template <class S>
  TClassBuilder& Set(std::string Name, void (T::*Setter)(S), TIdentTable Names) {
    return AddProperty(std::move(Name),
                       [Setter, Names = std::move(Names)](
                           TPersistent& Self, const TStoredValue& Value, TReadContext&) {
                         (Cast(Self).*Setter)(S(StoredToSet(Value, Names)));
                       });
  }

  // An event: the name of one of the root's published methods.
  TClassBuilder& Event(std::string Name, TNotifyEvent T::*Field) {
    return AddProperty(std::move(Name), [Field](TPersistent& Self, const TStoredValue& Value,
                                                TReadContext& Context) {
      Cast(Self).*Field = BindRootMethod(Context, StoredToIdent(Value));
    });
  }
  TClassBuilder& Event(std::string Name, void (T::*Setter)(TNotifyEvent)) {
    return AddProperty(std::move(Name), [Setter](TPersistent& Self, const TStoredValue& Value,
                                                 TReadContext& Context) {
      (Cast(Self).*Setter)(BindRootMethod(Context, StoredToIdent(Value)));
    });
  }

  // A property holding an object whose own properties are stored under dotted names
  // (Font.Name), or whose items are stored as a collection.
  template <class O>
  TClassBuilder& Object(std::string Name, O* (T::*Getter)() const) {
    TPropertyInfo info{std::move(Name), {}, [Getter](TPersistent& Self) -> TPersistent* {
                         return (Cast(Self).*Getter)();
                       }};
    FInfo.FProperties.push_back(std::move(info));
    return *this;
  }

  // Binary data read by the object itself (a picture's image, a key table).
  TClassBuilder& Binary(std::string Name, void (T::*Reader)(TMemoryStream&)) {
    return AddProperty(std::move(Name),
                       [Reader](TPersistent& Self, const TStoredValue& Value, TReadContext&) {
                         TMemoryStream stream;
                         const std::vector<uint8_t>& bytes = StoredToBinary(Value);
                         stream.Write(bytes.data(), int64_t(bytes.size()));
                         stream.Seek(0, TSeekOrigin::soBeginning);
                         (Cast(Self).*Reader)(stream);
                       });
  }

  // A published method that events in the form data may name.
  TClassBuilder& Method(std::string Name, void (T::*Handler)(TObject*)) {
    FInfo.FMethods[LowerCase(Name)] = [Handler](TPersistent& Self) -> TNotifyEvent {
      T* self = &Cast(Self);
      return [self, Handler](TObject* Sender) { (self->*Handler)(Sender); };
    };
    return *this;
  }

  // A published field that receives the component of that name when the form is read.
  template <class C>
  TClassBuilder& Field(std::string Name, C* T::*Member, const TClassInfo& ClassInfo) {
    FInfo.FFields.emplace(
        LowerCase(Name),
        TClassInfo::TField{&ClassInfo, [Member](TPersistent& Root, TComponent* Component) {
                             auto* typed = dynamic_cast<C*>(Component);
                             if (typed) Cast(Root).*Member = typed;
                             return typed != nullptr;
                           }});
    return *this;
  }

  TClassInfo Build() { return std::move(FInfo); }

 private:
  static T& Cast(TPersistent& Self) { return static_cast<T&>(Self); }

  template <class F>
  TClassBuilder& AddProperty(std::string Name, F Write) {
    FInfo.FProperties.push_back(TPropertyInfo{std::move(Name), std::move(Write), {}});
    return *this;
  }

  TClassInfo FInfo;
};
