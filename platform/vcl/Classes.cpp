// Persistent objects, components and memory streams.
#include "platform/vcl/Classes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/vcl/Rtti.h"

// ---- TPersistent -----------------------------------------------------------------------------

const TClassInfo& TPersistent::StaticClassInfo() {
  // Built on the first call, so a derived class can ask for it during its own static setup in any
  // order; the null parent makes this the top of the class chain.
  static const TClassInfo info("TPersistent", nullptr);
  return info;
}

const TClassInfo& TPersistent::ClassInfo() const {
  return StaticClassInfo();
}

// Goes through the virtual ClassInfo(), so the name is that of the most derived class overriding
// it. Called from a constructor, it still gives the name of the class under construction.
std::string TPersistent::ClassName() const {
  return ClassInfo().Name();
}

// Always throws. Derived classes handle the sources they know and fall back to this for the rest;
// a null Source gives, for example, "Cannot assign a nil to a TComponent".
void TPersistent::Assign(TPersistent* Source) {
  const std::string from = Source ? Source->ClassName() : std::string("nil");
  throw Exception("Cannot assign a " + from + " to a " + ClassName());
}

// ---- TComponent ------------------------------------------------------------------------------

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  // Known at once, so that constructors can tell a designer's component from a running one.
  if (AOwner && (AOwner->FComponentState & csDesigning)) FComponentState |= csDesigning;
}

void TComponent::AfterConstruction() {
  // Inserted only now, so that the owner's components see the whole new component.
  if (FOwner) {
    // FOwner is cleared first because InsertComponent takes a component out of its present owner.
    // Left set, it would send an opRemove for a component that was never inserted. InsertComponent
    // sets FOwner again.
    TComponent* owner = FOwner;
    FOwner = nullptr;
    owner->InsertComponent(this);
  }
}

TComponent::~TComponent() {
  FComponentState |= csDestroying;
  // The owned components go while this one is still in its owner's list, so the removal news sent
  // below finds no children here to pass on to.
  DestroyComponents();
  // A component whose constructor threw never joined its owner's list: nobody is told.
  if (FOwner && std::find(FOwner->FComponents.begin(), FOwner->FComponents.end(), this) !=
                    FOwner->FComponents.end())
    FOwner->RemoveComponent(this);
}

// Deletes from the back: with A, B and C inserted in that order, C goes first and A last. The list
// is tested afresh on every turn, so a destructor that changes it does no harm to the loop.
void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    // Taken off the list before the delete, so the list does not hold a pointer to a component
    // being destroyed. The cleared FOwner then makes the destructor skip RemoveComponent.
    FComponents.pop_back();
    last->FOwner = nullptr;  // an owner going away tells nobody of each removal
    delete last;
  }
}

const TClassInfo& TComponent::StaticClassInfo() {
  // Asking for the parent's description as an argument makes sure it is built before this one.
  // Left and Top are stored straight in the DesignLeft and DesignTop fields.
  static const TClassInfo info =
      TClassBuilder<TComponent>("TComponent", &TPersistent::StaticClassInfo())
          .Property("Left", &TComponent::DesignLeft)
          .Property("Top", &TComponent::DesignTop)
          .Build();
  return info;
}

const TClassInfo& TComponent::ClassInfo() const {
  return StaticClassInfo();
}

TComponent* TComponent::Components(int Index) const {
  // Valid indexes run from 0 to ComponentCount() - 1. The negative test must come before the cast
  // to size_t, which would turn -1 into a huge index.
  if (Index < 0 || Index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FComponents[size_t(Index)];
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  // Components without a name hold an empty string, so an empty search would otherwise return the
  // first of them.
  if (AName.empty()) return nullptr;
  // Looks at directly owned components only, ignoring case, and returns the earliest inserted
  // match. SetName does not check for duplicates, so callers who need unique names must ask here
  // first.
  for (TComponent* c : FComponents)
    if (strcasecmp(c->FName.c_str(), AName.c_str()) == 0) return c;
  return nullptr;
}

void TComponent::SetDesigning(bool Value) {
  FComponentState = Value ? (FComponentState | csDesigning) : (FComponentState & ~csDesigning);
  // Design state covers the whole tree of owned components, unlike SetLoading, which changes this
  // component alone.
  for (TComponent* c : FComponents) c->SetDesigning(Value);
}

void TComponent::SetLoading(bool Value) {
  FComponentState = Value ? (FComponentState | csLoading) : (FComponentState & ~csLoading);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // Leaving the former owner tells its components of the removal and clears FOwner. Inserting
  // again into the same owner therefore moves the component to the end of the list.
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  // Only switches the flag on: a component already in design state keeps it when inserted into a
  // running owner.
  if (FComponentState & csDesigning) AComponent->SetDesigning(true);
  // Sent after the list has grown, so the new component hears of its own insertion as well.
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  // Sent while the component is still listed and alive, so others can compare and drop their
  // pointers to it. The component is not deleted; after this call it has no owner.
  Notification(AComponent, TOperation::opRemove);
  std::erase(FComponents, AComponent);
  AComponent->FOwner = nullptr;
}

// Each owned component passes the news on to its own in turn. An override that does not call this
// base version cuts its own components off.
void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // By index, as the list may not change while the news goes round.
  for (size_t i = 0; i < FComponents.size(); ++i)
    FComponents[i]->Notification(AComponent, Operation);
}

// ---- TMemoryStream ---------------------------------------------------------------------------

void TMemoryStream::SetSize(int64_t Value) {
  // A negative size counts as 0, and bytes gained by growing are zero. Resizing may move the
  // block, so pointers from Memory() must be fetched again.
  FData.resize(size_t(std::max<int64_t>(Value, 0)));
  FPosition = std::min(FPosition, Size());
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t base = Origin == TSeekOrigin::soBeginning ? 0
                       : Origin == TSeekOrigin::soCurrent ? FPosition
                                                          : Size();
  // The result is held at 0 from below but not at the end. With 10 bytes, -3 from soEnd gives 7,
  // and 20 more from there gives 27; a Read there returns 0 bytes.
  FPosition = std::max<int64_t>(base + Offset, 0);
  return FPosition;
}

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  // With 10 bytes and position 7, asking for 5 gives 3; at position 27 the remainder of -17
  // becomes 0. The inner max turns a negative Count into 0, since clamp needs its upper bound not
  // to lie below the lower one.
  const int64_t n = std::clamp<int64_t>(Size() - FPosition, 0, std::max<int64_t>(Count, 0));
  if (n > 0) std::memcpy(Buffer, FData.data() + FPosition, size_t(n));
  FPosition += n;
  return n;
}

void TMemoryStream::ReadBuffer(void* Buffer, int64_t Count) {
  // On a short read the bytes that were there have already been copied and the position has moved
  // past them.
  if (Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return;
  // Writing beyond the end fills the gap with zeros: with size 4 and position 6, writing 2 bytes
  // makes the size 8 and bytes 4 and 5 zero.
  if (FPosition + Count > Size()) FData.resize(size_t(FPosition + Count));
  std::memcpy(FData.data() + FPosition, Buffer, size_t(Count));
  FPosition += Count;
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  // Non-blocking, so that a named pipe is refused below rather than waited on for ever.
  const int fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info {};
  // Checks the open descriptor rather than the name, so the file tested is the file read.
  // Directories, pipes and devices are refused.
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) close(fd);
    throw EInOutError("Cannot open file \"" + FileName + "\"");
  }
  // Gathered in a local vector, so a failed read leaves the stream's old contents and position as
  // they were.
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + n);
  close(fd);
  if (n < 0) throw EInOutError("Cannot read file \"" + FileName + "\"");
  FData = std::move(data);
  FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
  // Replaces an existing file. Binary mode keeps line ends as they are; the whole block is
  // written, whatever the current position.
  std::ofstream out(FileName, std::ios::binary);
  out.write(reinterpret_cast<const char*>(FData.data()), std::streamsize(FData.size()));
  if (!out) throw EInOutError("Cannot create file \"" + FileName + "\"");
}
