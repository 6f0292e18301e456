// Persistent objects, components with ownership and notification, typed lists and memory
// streams: the core of the component framework.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"

class TClassInfo;
class TComponent;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;

class TPersistent : public TObject {
 public:
  // The published properties of the object's class, for the form-data reader. Every class with
  // published properties overrides it and offers the same as StaticClassInfo().
  static const TClassInfo& StaticClassInfo();
  virtual const TClassInfo& ClassInfo() const;
  std::string ClassName() const;
  // Copies another object's state; the base refuses what it does not know.
  virtual void Assign(TPersistent* Source);
};

enum class TOperation { opInsert, opRemove };

enum TComponentStateFlag : uint32_t { csLoading = 1, csDesigning = 2, csDestroying = 4 };
using TComponentState = uint32_t;

// A component belongs to its owner, which destroys it (the last created first) and tells its
// components whenever one of its own is inserted or removed. Components are made with
// Create<T>(Owner, ...): a plain new would build one that never joins its owner, so it does not
// compile.
class TComponent : public TPersistent {
 public:
  // Public, so that an owner (or anyone holding a component) may free it.
  static void operator delete(void* Block) { ::operator delete(Block); }
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  void AfterConstruction() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return int(FComponents.size()); }
  TComponent* Components(int Index) const;
  TComponent* FindComponent(const std::string& AName) const;
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  TComponentState ComponentState() const { return FComponentState; }
  void SetDesigning(bool Value);
  void SetLoading(bool Value);

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  // Called after the form data has been read into the component.
  virtual void Loaded() {}
  // The designer's position of a non-visual component (stored, otherwise unused).
  int32_t DesignLeft = 0, DesignTop = 0;

 protected:
  // Frees the owned components, the last created first. Derived destructors call it when the
  // components must go while the derived part still exists.
  void DestroyComponents();
  // Told of every component inserted into or removed from the owner; the base passes the news
  // on to this component's own components.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

 private:
  // Only Create<T> may allocate a component; it joins the owner once the object is whole.
  static void* operator new(size_t Size) { return ::operator new(Size); }
  static void* operator new[](size_t Size) = delete;
  template <class T, class... TArgs>
  friend T* Create(TArgs&&... Args);

  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
  std::string FName;
  TComponentState FComponentState = 0;
};

// A list of object pointers with checked indexing, in the framework's manner.
template <class T>
class TList {
 public:
  int Count() const { return int(FItems.size()); }
  T* Items(int Index) const {
    Check(Index, Count());
    return FItems[size_t(Index)];
  }
  int Add(T* Item) {
    FItems.push_back(Item);
    return Count() - 1;
  }
  void Insert(int Index, T* Item) {
    Check(Index, Count() + 1);
    FItems.insert(FItems.begin() + Index, Item);
  }
  void Delete(int Index) {
    Check(Index, Count());
    FItems.erase(FItems.begin() + Index);
  }
  int IndexOf(const T* Item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == Item) return int(i);
    return -1;
  }
  int Remove(const T* Item) {
    const int index = IndexOf(Item);
    if (index >= 0) Delete(index);
    return index;
  }
  void Clear() { FItems.clear(); }

 private:
  static void Check(int Index, int Limit) {
    if (Index < 0 || Index >= Limit)
      throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  }
  std::vector<T*> FItems;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A growable block of memory read and written like a file.
class TMemoryStream : public TObject {
 public:
  const uint8_t* Memory() const { return FData.data(); }
  uint8_t* Memory() { return FData.data(); }
  int64_t Size() const { return int64_t(FData.size()); }
  void SetSize(int64_t Value);
  int64_t Position() const { return FPosition; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin);
  // Returns the bytes actually read (fewer at the end of the stream).
  int64_t Read(void* Buffer, int64_t Count);
  // Reads exactly Count bytes or throws EReadError.
  void ReadBuffer(void* Buffer, int64_t Count);
  void Write(const void* Buffer, int64_t Count);
  void Clear();
  // Throws EInOutError when the file cannot be read or written.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};
