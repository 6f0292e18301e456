// Collections and their items.
#include "platform/vcl/Collection.h"

#include <algorithm>

#include "platform/vcl/Rtti.h"

// ---- TCollectionItem -------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* Collection) {
  // The item links itself, so a factory has only to construct it. Without a collection it stands
  // alone and Index() returns -1.
  if (Collection) {
    FCollection = Collection;
    Collection->FItems.push_back(this);
  }
}

TCollectionItem::~TCollectionItem() {
  if (FCollection) {
    // Unlinked before Update, so the collection no longer counts this item when it is told of the
    // change.
    std::erase(FCollection->FItems, this);
    FCollection->Update(nullptr);
  }
}

const TClassInfo& TCollectionItem::StaticClassInfo() {
  static const TClassInfo info("TCollectionItem", &TPersistent::StaticClassInfo());
  return info;
}

const TClassInfo& TCollectionItem::ClassInfo() const {
  return StaticClassInfo();
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  const auto& items = FCollection->FItems;
  // Searched for on each call rather than stored, so it stays right when earlier items are
  // deleted.
  return int(std::find(items.begin(), items.end(), this) - items.begin());
}

// ---- TCollection -----------------------------------------------------------------------------

TCollection::TCollection(TItemFactory ItemClass) : FItemClass(std::move(ItemClass)) {}

TCollection::~TCollection() {
  // Items unlink themselves; stop them telling a collection that is going away.
  for (TCollectionItem* item : FItems) item->FCollection = nullptr;
  // With FCollection cleared above, the item destructors leave FItems alone, which keeps this
  // loop's iterators valid.
  for (TCollectionItem* item : FItems) delete item;
}

const TClassInfo& TCollection::StaticClassInfo() {
  static const TClassInfo info("TCollection", &TPersistent::StaticClassInfo());
  return info;
}

const TClassInfo& TCollection::ClassInfo() const {
  return StaticClassInfo();
}

TCollectionItem* TCollection::GetItem(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[size_t(Index)];
}

TCollectionItem* TCollection::Add() {
  // The item's constructor puts it into FItems through the pointer passed here. Update follows
  // once the item is complete.
  TCollectionItem* item = FItemClass(this);
  Update(nullptr);
  return item;
}

void TCollection::Delete(int Index) {
  // GetItem throws EListError on a bad index before anything is deleted; the item's destructor
  // takes it off the list.
  delete GetItem(Index);
}

// Each delete shortens FItems through the item's destructor, which is what ends the loop. Update
// is called once per item.
void TCollection::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

void TCollection::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TCollection*>(Source);
  // A null Source or one of another class ends in the base's exception before Clear, so the
  // present items are kept.
  if (!other) return TPersistent::Assign(Source);
  Clear();
  // The item class must override Assign; otherwise the base version throws at the first item.
  for (TCollectionItem* item : other->FItems) Add()->Assign(item);
}

void TCollection::Update(TCollectionItem*) {}
