// Collections of items that belong to them, such as the pictures of an image list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  // Adds the new item to Collection (when given).
  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  TCollection* Collection() const { return FCollection; }
  int Index() const;
  virtual std::string GetDisplayName() const { return ClassName(); }

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
};

class TCollection : public TPersistent {
 public:
  using TItemFactory = std::function<TCollectionItem*(TCollection*)>;
  explicit TCollection(TItemFactory ItemClass);
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override;

  int Count() const { return int(FItems.size()); }
  TCollectionItem* GetItem(int Index) const;
  TCollectionItem* Add();
  void Delete(int Index);
  void Clear();
  // Copies another collection: as many items, each assigned from its counterpart.
  void Assign(TPersistent* Source) override;
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  // Told when an item changes (nullptr: the whole collection).
  virtual void Update(TCollectionItem* Item);

 private:
  friend class TCollectionItem;
  TItemFactory FItemClass;
  std::vector<TCollectionItem*> FItems;
};

// A collection that names its owner (the component holding it).
class TOwnedCollection : public TCollection {
 public:
  TOwnedCollection(TPersistent* AOwner, TItemFactory ItemClass)
      : TCollection(std::move(ItemClass)), FOwner(AOwner) {}
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TPersistent* FOwner;
};

// The factory for a collection of items of class T.
template <class T>
TCollection::TItemFactory ItemClassOf() {
  return [](TCollection* Collection) -> TCollectionItem* { return new T(Collection); };
}
