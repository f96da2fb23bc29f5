// Behaviour and effect lists: which classes a list accepts and the text of a refusal,
// ownership of items, the class registry, progress and loading order, the archive's class list
// and the "EffectsData" block.
#include "engine/scene/GLBehaviours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/scene/GLBaseSceneObject.h"
#include "engine/scene/XArchive.h"

namespace ukh {
namespace {

// Shared by the DoProgress and Loaded overrides of TTestNote and TTestFlare. SetUp clears it, so
// each test sees only its own calls.
std::vector<std::string> gLog;

// The factory stored in every class record; it makes a T owned by the collection passed in.
template <class T>
std::unique_ptr<TXCollectionItem> Make(TXCollection* o) {
  return std::make_unique<T>(o);
}

// The class record of the test item class T, one for each T.
template <class T>
const TXCollectionItemClass& TestClass(const char* name, const TXCollectionItemClass& base,
                                       const char* friendlyName, bool unique = false,
                                       TXCollectionItemClass::TCanAddTo canAdd = nullptr) {
  // One static record per T, built on the first call; the arguments of later calls are ignored.
  // Each T must therefore always be asked for with the same name, base and flags.
  static const TXCollectionItemClass cls(name, &base, &Make<T>,
                                         {.FriendlyName = friendlyName,
                                          .FriendlyDescription = {},
                                          .ItemCategory = {},
                                          .UniqueItem = unique,
                                          .CanAddTo = canAdd});
  return cls;
}

// A behaviour with a stored text of its own.
class TTestNote : public TGLBehaviour {
 public:
  using TGLBehaviour::TGLBehaviour;
  static const TXCollectionItemClass& StaticClass() {
    // The friendly name "Note" is the name AddNew gives a new item, as the ownership test checks.
    return TestClass<TTestNote>("TTestNote", TGLBehaviour::StaticClass(), "Note");
  }
  const TXCollectionItemClass& ClassType() const override { return StaticClass(); }
  // The base part is written first, then Text. ReadFromFiler must read in the same order, and this
  // order shapes the archive bytes the archive test expects.
  void WriteToFiler(TXArchiveWriter& w) const override {
    TGLBehaviour::WriteToFiler(w);
    w.WriteString(Text);
  }
  void ReadFromFiler(TXArchiveReader& r) override {
    TGLBehaviour::ReadFromFiler(r);
    Text = r.ReadString();
  }
  // Text is copied only from another TTestNote; any other source leaves it as it was.
  void Assign(const TXCollectionItem& source) override {
    TGLBehaviour::Assign(source);
    if (auto* note = dynamic_cast<const TTestNote*>(&source)) Text = note->Text;
  }
  void DoProgress(const TGLProgressTimes&) override { gLog.push_back("progress " + Name()); }
  void Loaded() override { gLog.push_back("loaded " + Name()); }
  std::string Text;
};

// Declares a test class with no state of its own. #Name serves as both the class name and the
// friendly name, so items are named after their class, for example "TTestEffect".
#define TEST_CLASS(Name, Base, Unique, CanAdd)                                        \
  class Name : public Base {                                                          \
   public:                                                                            \
    using Base::Base;                                                                 \
    static const TXCollectionItemClass& StaticClass() {                               \
      return TestClass<Name>(#Name, Base::StaticClass(), #Name, Unique, CanAdd);      \
    }                                                                                 \
    const TXCollectionItemClass& ClassType() const override { return StaticClass(); } \
  };

// The CanAddTo hook given to TTestPicky refuses every collection, so no list ever takes a
// TTestPicky.
bool Never(const TXCollection&) {
  return false;
}

TEST_CLASS(TTestUnique, TGLBehaviour, true, nullptr)
TEST_CLASS(TTestUniqueChild, TTestUnique, false, nullptr)
TEST_CLASS(TTestPicky, TGLBehaviour, false, &Never)
TEST_CLASS(TTestEffect, TGLEffect, false, nullptr)
TEST_CLASS(TTestItem, TXCollectionItem, false, nullptr)

// An effect that logs its progress and loading.
class TTestFlare : public TGLEffect {
 public:
  using TGLEffect::TGLEffect;
  static const TXCollectionItemClass& StaticClass() {
    return TestClass<TTestFlare>("TTestFlare", TGLEffect::StaticClass(), "Flare");
  }
  const TXCollectionItemClass& ClassType() const override { return StaticClass(); }
  void DoProgress(const TGLProgressTimes&) override { gLog.push_back("progress " + Name()); }
  void Loaded() override { gLog.push_back("loaded " + Name()); }
};

class BehavioursTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    // Only these four classes are registered. TTestUniqueChild, TTestPicky and TTestItem stay out
    // of the registry, and the registry test relies on TTestPicky being absent.
    for (const TXCollectionItemClass* c : {&TTestNote::StaticClass(), &TTestUnique::StaticClass(),
                                           &TTestEffect::StaticClass(), &TTestFlare::StaticClass()})
      RegisterXCollectionItemClass(*c);
  }
  void TearDown() override {
    for (const TXCollectionItemClass* c : {&TTestNote::StaticClass(), &TTestUnique::StaticClass(),
                                           &TTestEffect::StaticClass(), &TTestFlare::StaticClass()})
      UnregisterXCollectionItemClass(*c);
  }
  // Returns the refusal text, or "accepted" when AddNew returns normally, so a case table can
  // compare a single string.
  static std::string Refusal(TGLBehaviours& list, const TXCollectionItemClass& cls) {
    try {
      list.AddNew(cls);
    } catch (const EAssertionFailed& e) {
      return e.what();
    }
    return "accepted";
  }
};

TEST_F(BehavioursTest, AcceptanceRules) {
  const struct {
    std::vector<const TXCollectionItemClass*> present;
    const TXCollectionItemClass* added;
    const char* result;
  } cases[] = {
      {{}, &TTestNote::StaticClass(), "accepted"},
      {{&TTestNote::StaticClass()}, &TTestNote::StaticClass(), "accepted"},
      {{}, &TTestUnique::StaticClass(), "accepted"},
      {{&TTestUnique::StaticClass()},
       &TTestUnique::StaticClass(),
       "Addition of TTestUnique to TGLBehaviours rejected."},
      // a class derived from a unique one that is present
      {{&TTestUnique::StaticClass()},
       &TTestUniqueChild::StaticClass(),
       "Addition of TTestUniqueChild to TGLBehaviours rejected."},
      // the unique class when an item derived from it is present
      {{&TTestUniqueChild::StaticClass()},
       &TTestUnique::StaticClass(),
       "Addition of TTestUnique to TGLBehaviours rejected."},
      {{}, &TTestPicky::StaticClass(), "Addition of TTestPicky to TGLBehaviours rejected."},
      {{}, &TTestEffect::StaticClass(), "Addition of TTestEffect to TGLBehaviours rejected."},
      {{}, &TTestItem::StaticClass(), "Addition of TTestItem to TGLBehaviours rejected."},
  };
  for (const auto& c : cases) {
    // A fresh object for each case keeps the items of one case from affecting the next.
    TGLBaseSceneObject o;
    for (const TXCollectionItemClass* p : c.present) o.Behaviours().AddNew(*p);
    EXPECT_EQ(Refusal(o.Behaviours(), *c.added), c.result) << c.added->ClassName();
    // The count grows by one only for an accepted class. The first letter is enough to tell:
    // "accepted" starts with a lowercase 'a', while every refusal text starts with "Addition".
    EXPECT_EQ(o.Behaviours().Count(), int(c.present.size()) + (c.result[0] == 'a' ? 1 : 0));
  }
  // A plain collection takes any item, effects included.
  TXCollection plain(nullptr);
  // A plain collection applies none of the behaviour list's rules, so an effect and a bare item
  // are both taken.
  EXPECT_NE(plain.AddNew<TTestEffect>(), nullptr);
  EXPECT_NE(plain.AddNew<TTestItem>(), nullptr);
  EXPECT_EQ(plain.Items(0)->Name(), "TTestEffect");
  // An item in a plain collection has no owning scene object, so it reports null.
  EXPECT_EQ(static_cast<TGLBaseBehaviour*>(plain.Items(0))->OwnerBaseSceneObject(), nullptr);
}

TEST_F(BehavioursTest, OnlyASceneObjectOwnsAList) {
  TGLBaseSceneObject o;
  EXPECT_EQ(o.Behaviours().SceneObject(), &o);
  TXCollection notAnObject(nullptr);
  // A behaviour list whose owner is not a scene object is refused when it is built.
  EXPECT_THROW(TGLBehaviours list(&notAnObject), EAssertionFailed);
  o.SetName("Car");
  // The path joins the owner's name and the list's name with a dot.
  EXPECT_EQ(o.Behaviours().GetNamePath(), "Car.Behaviours");
}

TEST_F(BehavioursTest, ItemsAreOwnedAndLeaveTheirListWhenFreed) {
  TGLBaseSceneObject o;
  TGLBehaviours& list = o.Behaviours();
  auto* a = list.AddNew<TTestNote>();
  auto* b = list.AddNew<TTestNote>();
  auto* c = list.AddNew<TTestNote>();
  EXPECT_EQ(a->Name(), "Note") << "named by the class's friendly name";
  EXPECT_EQ(a->OwnerBaseSceneObject(), &o);
  EXPECT_EQ(c->Index(), 2);
  // Deleting an item takes it out of its list, and the items after it move down: c goes from index
  // 2 to index 1.
  delete b;
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0), a);
  EXPECT_EQ(list.Get(1), c);
  EXPECT_EQ(c->Index(), 1);

  // Extract hands ownership back and clears the item's owner. Extracting an item that is no longer
  // in the list returns null rather than throwing.
  std::unique_ptr<TXCollectionItem> out = list.Extract(a);
  EXPECT_EQ(out->Owner(), nullptr);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Extract(a), nullptr);
  // Items made elsewhere come in under the same rules; an unnamed one gets the friendly name.
  auto made = std::make_unique<TTestNote>(&list);
  TXCollectionItem* added = list.Add(std::move(made));
  EXPECT_EQ(added->Name(), "Note");
  list.AddNew<TTestUnique>();
  // Add applies the same uniqueness rule as AddNew. The refused item is not kept, so the count
  // stays at 3: two notes and the unique item.
  EXPECT_THROW(list.Add(std::make_unique<TTestUnique>(&list)), EAssertionFailed);
  EXPECT_EQ(list.Count(), 3);

  list.GetOrCreate(TTestUnique::StaticClass());
  EXPECT_EQ(list.Count(), 3) << "found, not created";

  // other starts with a TTestUniqueChild. After Assign it holds three items with TTestUnique last,
  // so its earlier item was replaced; had it stayed, TTestUnique would have been refused.
  TGLBaseSceneObject other;
  other.Behaviours().AddNew<TTestUniqueChild>();
  static_cast<TTestNote*>(list.Get(1))->Text = "copied";
  other.Behaviours().Assign(list);
  ASSERT_EQ(other.Behaviours().Count(), 3);
  EXPECT_EQ(other.Behaviours().Get(2)->ClassName(), "TTestUnique");
  EXPECT_EQ(other.Behaviours().Get(1)->OwnerBaseSceneObject(), &other);
  EXPECT_EQ(static_cast<TTestNote*>(other.Behaviours().Get(1))->Text, "copied");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(BehavioursTest, RegistryFindsExactNames) {
  // Lookup is by exact name: a different letter case finds nothing, and so does a class that was
  // never registered.
  EXPECT_EQ(FindXCollectionItemClass("TTestNote"), &TTestNote::StaticClass());
  EXPECT_EQ(FindXCollectionItemClass("ttestnote"), nullptr);
  EXPECT_EQ(FindXCollectionItemClass("TTestPicky"), nullptr);
  // Registering twice and then unregistering once removes the class, so registrations are not
  // counted.
  RegisterXCollectionItemClass(TTestNote::StaticClass());  // twice is harmless
  UnregisterXCollectionItemClass(TTestNote::StaticClass());
  EXPECT_EQ(FindXCollectionItemClass("TTestNote"), nullptr);
  EXPECT_THROW(RegisterXCollectionItemClass(TGLBehaviour::StaticClass()), EAssertionFailed)
      << "a class the reader cannot create";
}

// Both passes visit items in list order: every progress call comes before any loaded call.
TEST_F(BehavioursTest, ProgressAndLoadedRunInListOrder) {
  TGLBaseSceneObject o;
  for (const char* name : {"first", "second", "third"})
    o.Behaviours().AddNew<TTestNote>()->SetName(name);
  o.DoProgress({});
  o.Loaded();
  EXPECT_EQ(gLog, (std::vector<std::string>{"progress first", "progress second", "progress third",
                                            "loaded first", "loaded second", "loaded third"}));
}

TEST_F(BehavioursTest, EffectsProgressAfterTheBehavioursAndBeforeTheEvent) {
  TGLBaseSceneObject o;
  o.Effects().AddNew<TTestFlare>()->SetName("flare");
  o.Behaviours().AddNew<TTestNote>()->SetName("note");
  o.OnProgress = [](TPersistent*, double, double) { gLog.push_back("event"); };
  o.DoProgress({});
  o.Loaded();
  // Behaviours progress first, then effects, then the OnProgress event. Loaded follows the same
  // list order but raises no event.
  EXPECT_EQ(gLog, (std::vector<std::string>{"progress note", "progress flare", "event",
                                            "loaded note", "loaded flare"}));
}

TEST_F(BehavioursTest, EffectsDataRoundTripsAndHoldsEffectsOnly) {
  TGLBaseSceneObject o;
  // Nothing is written for an object that has no effect list.
  EXPECT_FALSE(WriteEffectsData(o).has_value());
  o.Effects();
  EXPECT_FALSE(WriteEffectsData(o).has_value()) << "an empty list is not stored";
  o.Effects().AddNew<TTestFlare>()->SetName("Spark");
  o.Effects().AddNew<TTestEffect>();
  o.Effects().AddNew<TTestFlare>()->SetName("Smoke");
  const std::vector<uint8_t> expected = {
      0x04, 'X',  'C',  'O',  'L',  0x02, 0x01, 0x02, 0x03,                   // version 1, 3 items
      0x06, 10,   'T',  'T',  'e',  's',  't',  'F',  'l',  'a',  'r',  'e',  // a new class
      0x02, 0x00, 0x06, 5,    'S',  'p',  'a',  'r',  'k',  0x02, 0x00,       // its item
      0x06, 11,   'T',  'T',  'e',  's',  't',  'E',  'f',  'f',  'e',  'c', 't',  // another
      0x02, 0x00, 0x06, 11,   'T',  'T',  'e',  's',  't',  'E',  'f',  'f', 'e',
      'c',  't',  0x02, 0x00, 0x02, 0x00,  // class 0 again
      0x02, 0x00, 0x06, 5,    'S',  'm',  'o',  'k',  'e',  0x02, 0x00};
  EXPECT_EQ(*WriteEffectsData(o), expected);

  TGLBaseSceneObject copy;
  // Reading rebuilds all three items owned by copy and creates no behaviour list. Writing them
  // again gives identical bytes, so the round trip is exact.
  ReadEffectsData(copy, expected.data(), expected.size());
  ASSERT_EQ(copy.Effects().Count(), 3);
  EXPECT_EQ(copy.Effects().Get(2)->Name(), "Smoke");
  EXPECT_EQ(copy.Effects().Get(2)->OwnerBaseSceneObject(), &copy);
  EXPECT_FALSE(copy.HasBehaviours());
  EXPECT_EQ(*WriteEffectsData(copy), expected);

  // A behaviour is refused by the effect list, from code and from an archive; the list stays.
  try {
    copy.Effects().AddNew<TTestNote>();
    ADD_FAILURE() << "a behaviour among the effects";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Addition of TTestNote to TGLEffects rejected.");
  }
  TGLBaseSceneObject noted;
  noted.Behaviours().AddNew<TTestNote>();
  const std::vector<uint8_t> behaviours = *WriteBehavioursData(noted);
  // An archive of behaviours read into the effect list fails on the behaviour's class. The three
  // effects already there survive, as the second write shows.
  EXPECT_THROW(ReadEffectsData(copy, behaviours.data(), behaviours.size()), EAssertionFailed);
  EXPECT_EQ(*WriteEffectsData(copy), expected);
}

TEST_F(BehavioursTest, ArchiveNamesEachClassOnceThenIndexesIt) {
  TGLBaseSceneObject o;
  auto* n1 = o.Behaviours().AddNew<TTestNote>();
  n1->Text = "one";
  o.Behaviours().AddNew<TTestUnique>();
  o.Behaviours().AddNew<TTestNote>()->Text = "two";
  const std::vector<uint8_t> expected = {
      0x04, 'X',  'C',  'O', 'L', 0x02, 0x01, 0x02, 0x03, 0x06, 9,    'T',  'T',  'e',
      's',  't',  'N',  'o', 't', 'e',  0x02, 0x00, 0x06, 4,    'N',  'o',  't',  'e',
      0x02, 0x00, 0x06, 3,   'o', 'n',  'e',  0x06, 11,   'T',  'T',  'e',  's',  't',
      'U',  'n',  'i',  'q', 'u', 'e',  0x02, 0x00, 0x06, 11,   'T',  'T',  'e',  's',
      't',  'U',  'n',  'i', 'q', 'u',  'e',  0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x06,
      4,    'N',  'o',  't', 'e', 0x02, 0x00, 0x06, 3,    't',  'w',  'o'};
  EXPECT_EQ(*WriteBehavioursData(o), expected);

  TGLBaseSceneObject copy;
  // Reading restores each item's class and data in order, and writing again reproduces the same
  // bytes.
  ReadBehavioursData(copy, expected.data(), expected.size());
  ASSERT_EQ(copy.Behaviours().Count(), 3);
  EXPECT_EQ(copy.Behaviours().Get(1)->ClassName(), "TTestUnique");
  EXPECT_EQ(static_cast<TTestNote*>(copy.Behaviours().Get(2))->Text, "two");
  EXPECT_EQ(*WriteBehavioursData(copy), expected);

  // A second unique item, or an effect, is refused while reading; the list stays as it was.
  std::vector<uint8_t> twice = {0x04, 'X',  'C',  'O', 'L', 0x02, 0x01, 0x02, 0x02, 0x06, 11,
                                'T',  'T',  'e',  's', 't', 'U',  'n',  'i',  'q',  'u',  'e',
                                0x02, 0x00, 0x06, 1,   'U', 0x02, 0x00, 0x02, 0x00};
  // These bytes stop right after the class name, so TTestEffect must be refused before any item
  // data is read; otherwise the reader would run out of bytes.
  std::vector<uint8_t> effect = {0x04, 'X', 'C', 'O', 'L', 0x02, 0x01, 0x02, 0x01, 0x06, 11,
                                 'T',  'T', 'e', 's', 't', 'E',  'f',  'f',  'e',  'c',  't'};
  const struct {
    std::vector<uint8_t>* bytes;
    const char* error;
  } refusals[] = {{&twice, "Addition of TTestUnique to TGLBehaviours rejected."},
                  {&effect, "Addition of TTestEffect to TGLBehaviours rejected."}};
  for (const auto& r : refusals) {
    try {
      copy.Behaviours().LoadFromBytes(*r.bytes);
      ADD_FAILURE() << "no error";
    } catch (const EAssertionFailed& e) {
      EXPECT_STREQ(e.what(), r.error);
    }
    // Writing the list again and comparing it with the earlier bytes shows that the failed load
    // changed nothing.
    EXPECT_EQ(*WriteBehavioursData(copy), expected);
  }
}

}  // namespace
}  // namespace ukh
