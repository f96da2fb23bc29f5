// Copying scene objects with Assign: every property of the base part and of each class, over a
// whole subtree of mixed classes; the copy's own children replaced, one scene notification for
// it all, a copy taken from one's own descendant, and a class that cannot copy itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/scene/GLBehaviours.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLCube.h"
#include "engine/scene/GLCylinder.h"
#include "engine/scene/GLDummyCube.h"
#include "engine/scene/GLLightSource.h"
#include "engine/scene/GLWorld.h"
#include "tests/scene/SceneTestSupport.h"

namespace ukh::test {
namespace {

// A behaviour and an effect holding one number each.
template <class Base, const char* ClassName>
class TNumbered : public Base {
 public:
  using Base::Base;
  // A static local inside a member of a class template gives each instantiation its own class
  // record, built on the first call. TTestTag and TTestGlow therefore get separate records whose
  // factory makes an item of that same instantiation, owned by the collection it is given.
  static const TXCollectionItemClass& StaticClass() {
    static const TXCollectionItemClass cls(
        ClassName, &Base::StaticClass(),
        [](TXCollection* o) -> std::unique_ptr<TXCollectionItem> {
          return std::make_unique<TNumbered>(o);
        },
        {});
    return cls;
  }
  // Returning the instantiation's own record makes a virtual class lookup on an item report the
  // test class rather than Base's.
  const TXCollectionItemClass& ClassType() const override { return StaticClass(); }
  // The base part is copied first. Number is copied only when the source is the same
  // instantiation, so a source of any other class leaves Number as it was.
  void Assign(const TXCollectionItem& source) override {
    Base::Assign(source);
    if (auto* n = dynamic_cast<const TNumbered*>(&source)) Number = n->Number;
  }
  int Number = 0;
};
// These are named constexpr arrays because a template argument of type const char* needs an object
// with linkage; a bare string literal would not be accepted.
constexpr char cTagName[] = "TTestTag", cGlowName[] = "TTestGlow";
using TTestTag = TNumbered<TGLBehaviour, cTagName>;
using TTestGlow = TNumbered<TGLEffect, cGlowName>;

// Turns a vector into text so that every property, whatever its type, can be compared as a string.
// For example, 1, 2, 0.5 and 0 print as "(1 2 0.5 0)"; 96 bytes leaves room for four %g values.
std::string Text(const TVector4f& v) {
  char s[96];
  std::snprintf(s, sizeof s, "(%g %g %g %g)", double(v.X), double(v.Y), double(v.Z), double(v.W));
  return s;
}

using O = TGLBaseSceneObject;
// A property: how the test sets it on a source object, and how it is read back as text.
struct TProperty {
  // Name appears in failure messages and is the key Applies uses to choose the classes a row
  // belongs to.
  const char* Name;
  // Set writes a value that must differ from the default of a freshly made object; ExpectSame
  // checks this for every row.
  std::function<void(O&)> Set;
  // Get reads the value back as text, so one EXPECT_EQ fits every row.
  std::function<std::string(O&)> Get;
};

// Gives null when the object is not a T. Applies uses this to test the class, and the class rows
// use it only after Applies has said yes.
template <class T>
T* As(O& o) {
  return dynamic_cast<T*>(&o);
}

// Built once and shared by every object in the subtree. Each Set writes a non-default value, so a
// copy that kept its defaults fails the equality check.
const std::vector<TProperty>& BaseProperties() {
  static const std::vector<TProperty> p = {
      {"Visible", [](O& o) { o.SetVisible(false); },
       [](O& o) { return std::to_string(o.Visible()); }},
      {"Pickable", [](O& o) { o.SetPickable(false); },
       [](O& o) { return std::to_string(o.Pickable()); }},
      {"Position", [](O& o) { o.Position().SetPoint(1, 2, 3); },
       [](O& o) { return Text(o.Position().AsVector()); }},
      {"Direction", [](O& o) { o.Direction().SetVector(1, 0, 0); },
       [](O& o) { return Text(o.Direction().AsVector()); }},
      {"Up", [](O& o) { o.Up().SetVector(0, 0.6f, 0.8f); },
       [](O& o) { return Text(o.Up().AsVector()); }},
      {"Scale", [](O& o) { o.Scale().SetVector(2, 3, 4); },
       [](O& o) { return Text(o.Scale().AsVector()); }},
      {"Rotation", [](O& o) { o.Rotation().SetVector(10, 20, 30); },
       [](O& o) { return Text(o.Rotation().AsVector()); }},
      {"ShowAxes", [](O& o) { o.SetShowAxes(true); },
       [](O& o) { return std::to_string(o.ShowAxes()); }},
      {"ObjectsSorting",
       [](O& o) { o.SetObjectsSorting(TGLObjectsSorting::osRenderFarthestFirst); },
       [](O& o) { return std::to_string(int(o.ObjectsSorting())); }},
      {"VisibilityCulling",
       [](O& o) { o.SetVisibilityCulling(TGLVisibilityCulling::vcObjectBased); },
       [](O& o) { return std::to_string(int(o.VisibilityCulling())); }},
      {"Tag", [](O& o) { o.SetTag(7); }, [](O& o) { return std::to_string(o.Tag()); }},
      {"TagFloat", [](O& o) { o.SetTagFloat(1.5f); },
       [](O& o) { return std::to_string(o.TagFloat()); }},
      {"OnProgress", [](O& o) { o.OnProgress = [](TPersistent*, double, double) {}; },
       [](O& o) { return std::to_string(bool(o.OnProgress)); }},
      {"Behaviours", [](O& o) { o.Behaviours().AddNew<TTestTag>()->Number = 42; },
       [](O& o) {
         // Checking HasBehaviours first lets an object without a list read as "none", just like a
         // list with the wrong count. A copy that lost or doubled the item therefore fails.
         if (!o.HasBehaviours() || o.Behaviours().Count() != 1) return std::string("none");
         // The static_cast is sound only because the count check leaves exactly one item, and Set
         // added it as a TTestTag.
         return std::to_string(static_cast<TTestTag*>(o.Behaviours().Get(0))->Number);
       }},
      {"Effects", [](O& o) { o.Effects().AddNew<TTestGlow>()->Number = 3; },
       [](O& o) {
         if (!o.HasEffects() || o.Effects().Count() != 1) return std::string("none");
         return std::to_string(static_cast<TTestGlow*>(o.Effects().Get(0))->Number);
       }},
  };
  return p;
}

// Each class's own part, for the objects of that class.
const std::vector<TProperty>& ClassProperties() {
  // Each row casts straight to the class it names and dereferences the result. Its Set and Get
  // must therefore be called only where Applies returns true, or the null from As is dereferenced.
  static const std::vector<TProperty> p = {
      {"Material",
       [](O& o) {
         As<TGLCustomSceneObject>(o)->Material().FrontProperties().Diffuse().SetColor({1, 0, 0, 1});
       },
       [](O& o) {
         return Text(As<TGLCustomSceneObject>(o)->Material().FrontProperties().Diffuse().Color());
       }},
      {"Hint", [](O& o) { As<TGLCustomSceneObject>(o)->SetHint("a hint"); },
       [](O& o) { return As<TGLCustomSceneObject>(o)->Hint(); }},
      {"CubeSize",
       [](O& o) {
         As<TGLCube>(o)->SetCubeSize({2, 3, 4});
       },
       [](O& o) {
         // CubeSize has three components, so W is padded with 0 to reuse Text; {2, 3, 4} reads as
         // "(2 3 4 0)".
         const TVector3f s = As<TGLCube>(o)->CubeSize();
         return Text({s.X, s.Y, s.Z, 0});
       }},
      {"TopRadius", [](O& o) { As<TGLCylinder>(o)->SetTopRadius(0.25f); },
       [](O& o) { return std::to_string(As<TGLCylinder>(o)->TopRadius()); }},
      {"DummyCubeSize", [](O& o) { As<TGLDummyCube>(o)->SetCubeSize(5); },
       [](O& o) { return std::to_string(As<TGLDummyCube>(o)->CubeSize()); }},
      {"CamInvarianceMode",
       [](O& o) {
         As<TGLDummyCube>(o)->SetCamInvarianceMode(TGLCameraInvarianceMode::cimPosition);
       },
       [](O& o) { return std::to_string(int(As<TGLDummyCube>(o)->CamInvarianceMode())); }},
      {"FocalLength", [](O& o) { As<TGLCamera>(o)->SetFocalLength(80); },
       [](O& o) { return std::to_string(As<TGLCamera>(o)->FocalLength()); }},
      {"CameraStyle", [](O& o) { As<TGLCamera>(o)->SetCameraStyle(TGLCameraStyle::csOrthogonal); },
       [](O& o) { return std::to_string(int(As<TGLCamera>(o)->CameraStyle())); }},
      {"LightDiffuse",
       [](O& o) {
         As<TGLLightSource>(o)->Diffuse().SetColor({0, 1, 0, 1});
       },
       [](O& o) { return Text(As<TGLLightSource>(o)->Diffuse().Color()); }},
      {"SpotCutOff", [](O& o) { As<TGLLightSource>(o)->SetSpotCutOff(45); },
       [](O& o) { return std::to_string(As<TGLLightSource>(o)->SpotCutOff()); }},
  };
  return p;
}

// Which class properties apply to an object.
bool Applies(const TProperty& p, O& o) {
  const std::string n = p.Name;
  // Material and Hint are tested against TGLCustomSceneObject, so they apply to every object of a
  // class derived from it.
  if (n == "Material" || n == "Hint") return As<TGLCustomSceneObject>(o) != nullptr;
  if (n == "CubeSize") return As<TGLCube>(o) != nullptr;
  if (n == "TopRadius") return As<TGLCylinder>(o) != nullptr;
  if (n == "DummyCubeSize" || n == "CamInvarianceMode") return As<TGLDummyCube>(o) != nullptr;
  if (n == "FocalLength" || n == "CameraStyle") return As<TGLCamera>(o) != nullptr;
  // Every name not matched above falls through to the light test here, which covers LightDiffuse
  // and SpotCutOff. A new class row must be added above, or it will be treated as a light
  // property.
  return As<TGLLightSource>(o) != nullptr;
}

// Sets every property that applies on every object of the subtree.
void SetAll(O& o) {
  for (const TProperty& p : BaseProperties()) p.Set(o);
  for (const TProperty& p : ClassProperties())
    if (Applies(p, o)) p.Set(o);
  for (int i = 0; i < o.Count(); ++i) SetAll(*o.Get(i));
}

// The copy has the source's shape, classes and values; each value differs from a fresh
// object's, so no row passes by default.
void ExpectSame(O& source, O& copy, const std::string& path) {
  // The path, for example "Group/Box/Can", names the object in any failure found below it.
  SCOPED_TRACE(path);
  // ASSERT rather than EXPECT: if the classes differ, the class rows and child checks below would
  // be meaningless, so this call stops here.
  ASSERT_EQ(typeid(source), typeid(copy));
  // A default object of the source's class, with no owner. It proves each row's set value is not
  // the default, so a row cannot pass merely because Assign did nothing and both sides held
  // defaults.
  const std::unique_ptr<O> fresh = source.CreateNew(nullptr);
  for (const TProperty& p : BaseProperties()) {
    EXPECT_EQ(p.Get(copy), p.Get(source)) << p.Name;
    EXPECT_NE(p.Get(*fresh), p.Get(source)) << p.Name << " is the default";
  }
  for (const TProperty& p : ClassProperties()) {
    if (!Applies(p, source)) continue;
    EXPECT_EQ(p.Get(copy), p.Get(source)) << p.Name;
    EXPECT_NE(p.Get(*fresh), p.Get(source)) << p.Name << " is the default";
  }
  // Children are paired by index, so the counts must match before Get(i) is used on the copy.
  ASSERT_EQ(copy.Count(), source.Count());
  for (int i = 0; i < source.Count(); ++i)
    ExpectSame(*source.Get(i), *copy.Get(i), path + "/" + source.Get(i)->Name());
}

class AssignTest : public ::testing::Test {
 protected:
  // Registers both test item classes before any object is built. The tree is Group (a dummy cube)
  // holding Box (a cube with a Can cylinder inside), Lamp and Eye.
  void SetUp() override {
    RegisterXCollectionItemClass(TTestTag::StaticClass());
    RegisterXCollectionItemClass(TTestGlow::StaticClass());
    group = scene.Objects().AddNewChild<TGLDummyCube>();
    group->SetName("Group");
    box = group->AddNewChild<TGLCube>();
    box->SetName("Box");
    box->AddNewChild<TGLCylinder>()->SetName("Can");
    group->AddNewChild<TGLLightSource>()->SetName("Lamp");
    group->AddNewChild<TGLCamera>()->SetName("Eye");
  }
  // Unregisters what SetUp registered, so the test classes do not stay in the registry reached
  // through these free functions after this fixture.
  void TearDown() override {
    UnregisterXCollectionItemClass(TTestTag::StaticClass());
    UnregisterXCollectionItemClass(TTestGlow::StaticClass());
  }

  // The fixture's pointers do not own their objects; the scene and its object tree hold them.
  TGLWorld scene;
  TGLDummyCube* group = nullptr;
  TGLCube* box = nullptr;
};

TEST_F(AssignTest, CopiesEveryPropertyOfAWholeSubtree) {
  // All values are set, and the copy target with its "Old" child is built, before the buffer is
  // attached. The buffer then counts only what Assign itself notifies.
  SetAll(*group);
  TRecordingBuffer buffer;
  auto* copy = scene.Objects().AddNewChild<TGLDummyCube>();
  copy->AddNewChild<TGLCube>()->SetName("Old");  // replaced by the copies
  scene.AddBuffer(&buffer);
  copy->Assign(*group);
  EXPECT_EQ(buffer.Count(), 1) << "one notification for the whole copy";
  // The buffer is detached before it goes out of scope, because it is a local destroyed at the end
  // of the test body while the scene lives on.
  scene.RemoveBuffer(&buffer);
  ExpectSame(*group, *copy, "Group");
  // The search covers all levels, so this proves the copy's earlier child was removed and not kept
  // next to the copied ones.
  EXPECT_EQ(copy->FindChild("Old", true), nullptr);
  // The copied lamp took a light slot of its own.
  EXPECT_NE(scene.Lights()[1], nullptr);
  // The copied lamp must hold its own distinct slot, not share the source lamp's.
  EXPECT_NE(scene.Lights()[1], scene.Lights()[0]);
}

TEST_F(AssignTest, ACopyFromOnesOwnDescendantOrOfAClassThatCannotCopy) {
  box->Position().SetPoint(4, 5, 6);
  box->SetTag(9);
  group->Assign(*box);  // box dies in the process; its state and children are taken first
  // Reading back as a point gives W = 1, so (4, 5, 6) comes back as (4, 5, 6, 1).
  EXPECT_EQ(group->Position().AsVector(), (TVector4f{4, 5, 6, 1}));
  EXPECT_EQ(group->Tag(), 9);
  // Only Can remains. Box's own children were copied in, and Box itself, Lamp and Eye are gone
  // with Group's old children.
  ASSERT_EQ(group->Count(), 1);
  EXPECT_NE(dynamic_cast<TGLCylinder*>(group->Get(0)), nullptr);

  // A TCountingObject anywhere in the source subtree makes the whole copy fail, with the message
  // checked below.
  auto* odd = group->AddNewChild<TCountingObject>();
  odd->SetName("Odd");
  auto* copy = scene.Objects().AddNewChild<TGLDummyCube>();
  auto* kept = copy->AddNewChild<TGLCube>();
  try {
    copy->Assign(*group);
    FAIL() << "copied a TCountingObject as something else";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Cannot copy Odd: its class makes no copies of itself");
  }
  // After the failed Assign the copy still has exactly its own earlier child. The refusal
  // therefore comes before any of the copy's children are replaced.
  ASSERT_EQ(copy->Count(), 1);
  EXPECT_EQ(copy->Get(0), kept);
}

}  // namespace
}  // namespace ukh::test
