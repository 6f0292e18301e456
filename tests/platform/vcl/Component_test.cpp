// Ownership and notification of components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Classes.h"

namespace {

// Checks which components hear of an insertion or removal, in what order, and who frees whom. Each
// TWatcher writes the news it gets and its own destruction into this shared journal. The fixture
// clears it before each test, and the tests that read it clear it again after their setup, so that
// only the step under test is left. An owner frees its components, so deleting the owner cleans up
// a test. The remaining tests cover design state, list bounds and reading past the end of a
// stream.
std::vector<std::string> journal;

// Writes what it is told into the journal.
class TWatcher : public TComponent {
 public:
  explicit TWatcher(TComponent* AOwner) : TComponent(AOwner) {}
  ~TWatcher() override { journal.push_back("destroy " + Name()); }

 protected:
  // Names are read when the news arrives, so a component not named yet appears as an empty string.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    journal.push_back(Name() +
                      (Operation == TOperation::opInsert ? " saw insert of " : " saw remove of ") +
                      AComponent->Name());
  }
};

// Hands the component back so that creation and naming fit in one expression. The name comes only
// after Create has returned, too late for the insertion news.
TWatcher* named(TWatcher* c, const std::string& name) {
  c->SetName(name);
  return c;
}

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
};

TEST_F(ComponentTest, InsertionIsAnnouncedToTheOwnerAndItsComponentsOnceComplete) {
  auto* owner = named(Create<TWatcher>(nullptr), "owner");
  named(Create<TWatcher>(owner), "");  // told of itself too, by then a whole component
  journal.clear();
  auto* second = Create<TWatcher>(owner);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(1), second);
  EXPECT_EQ(second->Owner(), owner);
  // Neither component has a name, so the first two entries read the same; the count and the owner
  // coming last are what can be told apart.
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[0], " saw insert of ");  // the first component
  EXPECT_EQ(journal[1], " saw insert of ");  // the new one itself
  EXPECT_EQ(journal[2], "owner saw insert of ");
  delete owner;
}

TEST_F(ComponentTest, OwnerDestroysItsComponentsLastCreatedFirstWithoutRemovalNews) {
  auto* owner = named(Create<TWatcher>(nullptr), "owner");
  // Created a, b, c and so destroyed c, b, a. Comparing the whole journal also rules out any "saw
  // remove" entry.
  for (const char* name : {"a", "b", "c"}) named(Create<TWatcher>(owner), name);
  journal.clear();
  delete owner;
  // The owner's own destructor body runs before the base frees the components.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"destroy owner", "destroy c", "destroy b", "destroy a"}));
}

TEST_F(ComponentTest, FreeingOneComponentTellsTheOthers) {
  auto* owner = named(Create<TWatcher>(nullptr), "owner");
  auto* a = named(Create<TWatcher>(owner), "a");
  auto* b = named(Create<TWatcher>(owner), "b");
  journal.clear();
  // Deleting a component directly also takes it off its owner's list, so the owner does not free
  // it a second time later.
  delete a;
  EXPECT_EQ(owner->ComponentCount(), 1);
  // The search ignores case: "B" finds b.
  EXPECT_EQ(owner->FindComponent("B"), b);
  // By then a is only a component: its own override no longer runs.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"destroy a", "b saw remove of a", "owner saw remove of a"}));
  delete owner;
}

TEST_F(ComponentTest, AComponentWhoseConstructorThrowsIsNeverAnnounced) {
  struct TRefusing : TComponent {
    // The TComponent part is complete when this throws, so C++ destroys it again; the owner must
    // be left with no trace of it.
    explicit TRefusing(TComponent* AOwner) : TComponent(AOwner) { throw Exception("refused"); }
  };
  auto* owner = named(Create<TWatcher>(nullptr), "owner");
  named(Create<TWatcher>(owner), "a");
  journal.clear();
  EXPECT_THROW(Create<TRefusing>(owner), Exception);
  // The message is evaluated only on failure, so front() is not called on an empty journal.
  EXPECT_TRUE(journal.empty()) << journal.front();
  EXPECT_EQ(owner->ComponentCount(), 1);
  delete owner;
}

TEST_F(ComponentTest, DesignStateReachesNewComponentsBeforeTheirConstructorBody) {
  struct TProbe : TComponent {
    explicit TProbe(TComponent* AOwner) : TComponent(AOwner) {
      designingAtConstruction = ComponentState() & csDesigning;
    }
    bool designingAtConstruction;
  };
  auto* owner = Create<TComponent>(nullptr);
  // Must come before the probe is created, since the probe reads the state inside its constructor
  // body.
  owner->SetDesigning(true);
  auto* probe = Create<TProbe>(owner);
  EXPECT_TRUE(probe->designingAtConstruction);
  delete owner;
}

TEST(ListTest, IndexOutsideTheListIsAListError) {
  TList<int> list;
  int x = 1;
  list.Add(&x);
  EXPECT_EQ(list.Items(0), &x);
  // With one item only index 0 is valid; an index equal to the count is already outside.
  EXPECT_THROW(list.Items(1), EListError);
  EXPECT_THROW(list.Items(-1), EListError);
  // Remove gives the index the item had. The list holds only pointers, so x itself is untouched.
  EXPECT_EQ(list.Remove(&x), 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST(MemoryStreamTest, ReadsWhatWasWrittenAndRefusesToReadPastTheEnd) {
  TMemoryStream stream;
  stream.Write("abcdef", 6);
  // Writing leaves the position at the end. From 2, two bytes give "cd" and leave the position at
  // 4, with two bytes left, so asking for three must fail.
  stream.Seek(2, TSeekOrigin::soBeginning);
  char two[2];
  stream.ReadBuffer(two, 2);
  EXPECT_EQ(std::string(two, 2), "cd");
  EXPECT_THROW(stream.ReadBuffer(two, 3), EReadError);
  EXPECT_THROW(stream.LoadFromFile("/"), EInOutError);  // a directory is no file
  EXPECT_THROW(stream.LoadFromFile("/nonexistent/file"), EInOutError);
}

}  // namespace
