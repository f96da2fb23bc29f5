// The property tables of the scene classes: a derived class finds its base's entries and its
// own, every entry reads back what it was given, and refused values carry the messages a
// document reader shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Properties.h"
#include "engine/gl/GLTexture.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLCube.h"
#include "engine/scene/GLCylinder.h"
#include "engine/scene/GLDummyCube.h"
#include "engine/scene/GLLightSource.h"

namespace ukh::test {
namespace {

// One row per scene class: the name printed with failures, a factory that makes a fresh default
// object, and the class's static table accessor, so each loop below checks every class the same
// way.
struct TClassCase {
  const char* Name;
  std::function<std::unique_ptr<TGLBaseSceneObject>()> Create;
  const TPropertyTable& (*Properties)();
};

template <class T>
TClassCase Case(const char* name) {
  // The lambda captures nothing, so each Create call builds a new T; T must offer a static
  // Properties() returning a const TPropertyTable&.
  return {name, [] { return std::make_unique<T>(); }, &T::Properties};
}

// The five classes the loops cover; a class added here is checked by every loop that walks
// cClasses.
const TClassCase cClasses[] = {
    Case<TGLDummyCube>("TGLDummyCube"), Case<TGLCube>("TGLCube"), Case<TGLCylinder>("TGLCylinder"),
    Case<TGLLightSource>("TGLLightSource"), Case<TGLCamera>("TGLCamera")};

// Gives a value of the same alternative that differs from v, so a Set followed by Get shows
// whether the setter and getter touch the same field: true becomes false, 7 becomes 8, 4.0 becomes
// 2.0.
TPropertyValue Changed(const TPropertyValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return !*b;
  if (auto* i = std::get_if<int64_t>(&v)) return *i + 1;
  // Halved (sizes, angles and limits stay inside what their setters accept), or 1.5 for 0.
  if (auto* d = std::get_if<double>(&v)) return *d == 0 ? 1.5 : *d / 2;
  // Reached only when v holds none of the three alternatives above; "abc" becomes "abcx", and any
  // other alternative makes std::get throw std::bad_variant_access.
  return std::get<std::string>(v) + "x";
}

// True when the table resolves the name, whether the entry is the class's own or inherited from a
// base.
bool Has(const TPropertyTable& table, const char* name) {
  return table.Find(name) != nullptr;
}

TEST(PropertyTablesTest, ADerivedClassHasItsBasesPropertiesAndItsOwn) {
  const TPropertyTable& cube = TGLCube::Properties();
  for (const char* name : {"Tag", "Visible", "Position.Coordinates", "BehavioursData", "Hint",
                           "Material.BlendingMode", "Material.FrontProperties.Ambient.Color",
                           "Material.Texture.MappingMode", "NormalDirection", "CubeSize"})
    EXPECT_TRUE(Has(cube, name)) << name;
  // BottomRadius belongs to the cylinder's table, so a sibling class's entries must not show up in
  // the cube's table.
  EXPECT_FALSE(Has(cube, "BottomRadius"));
  EXPECT_FALSE(Has(cube, "Colour"));
  // Immaterial objects publish no material; cameras and lights none of the drawables'.
  EXPECT_FALSE(Has(TGLDummyCube::Properties(), "Material.BlendingMode"));
  // The dummy cube lacks the material entries but still has its own entry.
  EXPECT_TRUE(Has(TGLDummyCube::Properties(), "CamInvarianceMode"));
  EXPECT_FALSE(Has(TGLCamera::Properties(), "Hint"));
  EXPECT_TRUE(Has(TGLCylinder::Properties(), "Slices"));
  EXPECT_TRUE(Has(TGLCylinder::Properties(), "TopRadius"));
  // Names are unique within a table, so a lookup cannot depend on order.
  for (const TClassCase& c : cClasses) {
    // Names already seen in this class's table; a count above zero means an earlier entry had the
    // same name.
    std::vector<std::string> names;
    for (const TPropertyInfo& p : c.Properties().Entries()) {
      EXPECT_EQ(std::count(names.begin(), names.end(), p.Name), 0) << c.Name << " " << p.Name;
      names.push_back(p.Name);
    }
  }
}

// For each class, each entry is written with its own value and then with a changed one, and must
// read back what it was given.
TEST(PropertyTablesTest, EveryValueAndByteBlockReadsBackWhatItWasGiven) {
  for (const TClassCase& c : cClasses) {
    auto object = c.Create();
    for (const TPropertyInfo& p : c.Properties().Entries()) {
      SCOPED_TRACE(std::string(c.Name) + "." + p.Name);
      // Entries that are neither value nor byte-block entries, such as links, match neither branch
      // and are skipped.
      if (auto* value = p.As<TPropertyValueAccess>()) {
        const TPropertyValue before = value->Get(*object);
        // Writing back the value just read must be accepted and must leave the reading unchanged.
        value->Set(*object, before);
        EXPECT_EQ(value->Get(*object), before);
        // Another value, so a getter that reads some other field shows.
        const TPropertyValue changed = Changed(before);
        try {
          // A setter may refuse the changed value with EPropertyError; that entry is then left
          // without the second check.
          value->Set(*object, changed);
        } catch (const EPropertyError&) {
          continue;  // an enumeration's name, or beyond the range
        }
        EXPECT_EQ(value->Get(*object), changed);
      } else if (auto* data = p.As<TPropertyDataAccess>()) {
        // Byte blocks are only written back as read, never altered, so the check is that Set and
        // Get agree on the same bytes.
        const std::vector<uint8_t> before = data->Get(*object);
        if (before.empty()) continue;  // nothing stored: no behaviours, no picture
        data->Set(*object, before);
        EXPECT_EQ(data->Get(*object), before);
      }
    }
  }
}

// Each row sets one value through a table entry; a refused row must throw EPropertyError with
// exactly the expected message.
TEST(PropertyTablesTest, SettersReachTheObjectAndRefuseWhatTheClassCannotTake) {
  TGLCylinder cylinder;
  TGLDummyCube dummy;
  const TPropertyValue thin = 0.3, three = int64_t(3), none = int64_t(0), text = std::string("x");
  const struct {
    const char* Property;
    TPersistent& Object;
    const TPropertyTable& Table;
    TPropertyValue Value;
    const char* Error;  // nullptr: accepted
  } rows[] = {
      {"BottomRadius", cylinder, TGLCylinder::Properties(), thin, nullptr},
      {"BottomRadius", cylinder, TGLCylinder::Properties(), text, "expects a number"},
      {"Slices", cylinder, TGLCylinder::Properties(), three, nullptr},
      {"Slices", cylinder, TGLCylinder::Properties(), none, "0 is out of range 1 to 2147483647"},
      {"Slices", cylinder, TGLCylinder::Properties(), thin, "expects a whole number"},
      {"Alignment", cylinder, TGLCylinder::Properties(), std::string("caTop"), nullptr},
      {"Alignment", cylinder, TGLCylinder::Properties(), std::string("caSide"),
       "unknown value \"caSide\""},
      {"Material.FrontProperties.Shininess", cylinder, TGLCylinder::Properties(), int64_t(200),
       "200 is out of range 0 to 128"},
      {"Material.Texture.Disabled", cylinder, TGLCylinder::Properties(), false, nullptr},
      {"Material.Texture.Disabled", cylinder, TGLCylinder::Properties(), three,
       "expects true or false"},
      {"Visible", dummy, TGLDummyCube::Properties(), false, nullptr},
      {"CubeSize", dummy, TGLDummyCube::Properties(), int64_t(2), nullptr},
  };
  // Rows run in order on the same two objects, so the checks after the loop see the last accepted
  // value: Slices ends at 3 only because the later rows with 0 and 0.3 are refused and change
  // nothing.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.Property) + (row.Error ? " refused" : " accepted"));
    // Find returns the entry's info, and As gives null when the entry is not a value entry, which
    // the next line turns into a failure.
    auto* value = row.Table.Find(row.Property)->As<TPropertyValueAccess>();
    ASSERT_NE(value, nullptr);
    if (!row.Error) {
      value->Set(row.Object, row.Value);
      continue;
    }
    try {
      value->Set(row.Object, row.Value);
      // Reached only when a row that should be refused was accepted.
      ADD_FAILURE() << "accepted";
    } catch (const EPropertyError& e) {
      EXPECT_STREQ(e.what(), row.Error);
    }
  }
  // 0.3 arrives as a double and is stored as a float, hence the float comparison.
  EXPECT_FLOAT_EQ(cylinder.BottomRadius(), 0.3f);
  EXPECT_EQ(cylinder.Slices(), 3);
  EXPECT_EQ(cylinder.Alignment(), TGLCylinderAlignment::caTop);
  EXPECT_FALSE(cylinder.Material().Texture().Disabled());
  EXPECT_FALSE(dummy.Visible());
  // CubeSize was given the whole number 2 as int64_t, so the setter accepts a whole number for a
  // float size and stores 2.0f.
  EXPECT_EQ(dummy.CubeSize(), 2.0f);
}

// Byte blocks are written straight through the data accessor, and the object's own accessors must
// show the stored values.
TEST(PropertyTablesTest, ByteBlocksCheckTheirLengthAndFillTheHolders) {
  TGLLightSource light;
  TGLCube cube;
  const std::vector<uint8_t> position = {0, 0, 0x20, 0x42, 0, 0, 0,    0,
                                         0, 0, 0,    0,    0, 0, 0x80, 0x3F};
  const std::vector<uint8_t> size = {0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0xCD, 0xCC, 0x9D, 0x42};
  TGLCube::Properties()
      .Find("Position.Coordinates")
      ->As<TPropertyDataAccess>()
      ->Set(cube, position);
  TGLCube::Properties().Find("CubeSize")->As<TPropertyDataAccess>()->Set(cube, size);
  EXPECT_EQ(cube.Position().X(), 40.0f);
  EXPECT_FLOAT_EQ(cube.CubeDepth(), 78.9f);
  // Reading the size back yields the exact bytes that were written.
  EXPECT_EQ(TGLCube::Properties().Find("CubeSize")->As<TPropertyDataAccess>()->Get(cube), size);
  auto* diffuse = TGLLightSource::Properties().Find("Diffuse.Color")->As<TPropertyDataAccess>();
  try {
    // A 15-byte block is refused for the 16-byte colour, and the message names both lengths.
    diffuse->Set(light, std::vector<uint8_t>(15));
    ADD_FAILURE() << "accepted";
  } catch (const EPropertyError& e) {
    EXPECT_STREQ(e.what(), "holds 15 bytes instead of 16");
  }
}

// A link entry takes a pointer to a component, checks its kind, and takes nullptr to clear the
// link.
TEST(PropertyTablesTest, ALinkTakesOnlyComponentsOfItsKind) {
  TGLCamera camera;
  TGLCube target;
  TComponent other;
  // As gives null when TargetObject is not a link entry, caught by the assertion that follows.
  auto* link = TGLCamera::Properties().Find("TargetObject")->As<TPropertyLinkAccess>();
  ASSERT_NE(link, nullptr);
  // The kind text a reader shows for what the link expects.
  EXPECT_STREQ(link->TargetKind, "scene object");
  EXPECT_TRUE(link->Accepts(target));
  EXPECT_FALSE(link->Accepts(other));
  link->Set(camera, &target);
  EXPECT_EQ(camera.TargetObject(), &target);
  EXPECT_EQ(link->Get(camera), &target);
  // Clearing with nullptr must reach the camera, not just the table.
  link->Set(camera, nullptr);
  EXPECT_EQ(camera.TargetObject(), nullptr);
}

}  // namespace
}  // namespace ukh::test
