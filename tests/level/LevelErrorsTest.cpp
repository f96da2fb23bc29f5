// Malformed level documents: each fault stops loading with one message naming the object and
// the property, and leaves the game window without any part of the level; the same window then
// loads a sound document.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/level/LevelFixture.h"

namespace ukh::test {
namespace {

using json = nlohmann::ordered_json;

const char* const cCollisionToManager2 =
    "0458434F4C02010201060D54474C42436F6C6C6973696F6E020202000609436F6C6C6973696F6E0200061143"
    "6F6C6C6973696F6E4D616E616765723202000200";

// The smallest level the game window accepts: the objects its rules touch and its components.
json SmallLevel() {
  // Map is a dummy cube whose children are the crates Cube9 to Cube18 followed by Cylinder1 and
  // Cylinder2, so a crate's child index is its number minus 9, Cylinder1 sits at index 10 and
  // Cylinder2 at 11.
  json map = {{"name", "Map"}, {"class", "TGLDummyCube"}, {"children", json::array()}};
  // Each crate carries the same behaviours archive, which is why CollisionManager2 ends up with
  // ten clients in the tests below.
  for (int i = 9; i <= 18; ++i)
    map["children"].push_back({{"name", "Cube" + std::to_string(i)},
                               {"class", "TGLCube"},
                               {"data", {{"BehavioursData", cCollisionToManager2}}}});
  for (const char* c : {"Cylinder1", "Cylinder2"})
    map["children"].push_back(
        {{"name", c}, {"class", "TGLCylinder"}, {"properties", {{"BottomRadius", 0.3}}}});
  // Top-level order is fixed: Car at index 0, Map at 1, GLCamera1 at 2, and every Obj call below
  // relies on it.
  json objects = json::array();
  objects.push_back({{"name", "Car"}, {"class", "TGLCube"}});
  objects.push_back(map);
  objects.push_back(
      {{"name", "GLCamera1"}, {"class", "TGLCamera"}, {"properties", {{"TargetObject", "Car"}}}});
  // The loader expects the components in this order: removing GLNavigator1 (index 2) makes
  // CollisionManager2 fail with "out of order". CollisionManager1 is components[1].
  json components = json::array();
  components.push_back(
      {{"name", "GLCadencer1"},
       {"class", "TGLCadencer"},
       {"properties", {{"Scene", "GLWorld1"}, {"OnProgress", "GLCadencer1Progress"}}}});
  components.push_back({{"name", "CollisionManager1"},
                        {"class", "TGLCollisionManager"},
                        {"properties", {{"OnCollision", "CollisionManager1Collision"}}}});
  components.push_back({{"name", "GLNavigator1"},
                        {"class", "TGLNavigator"},
                        {"properties", {{"MovingObject", "Car"}}}});
  components.push_back({{"name", "CollisionManager2"}, {"class", "TGLCollisionManager"}});
  components.push_back({{"name", "CollisionManager3"}, {"class", "TGLCollisionManager"}});
  // The "document" member must be exactly "Ukhabitsa level"; the row that changes it shows any
  // other value is rejected.
  return {{"document", "Ukhabitsa level"},
          {"version", 1},
          {"scene", {{"name", "GLWorld1"}, {"class", "TGLWorld"}, {"objects", objects}}},
          {"components", components},
          {"viewer",
           {{"name", "GLWorldViewer1"},
            {"class", "TGLWorldViewer"},
            {"properties", {{"Camera", "GLCamera1"}}}}}};
}

// Returns a reference into `doc`, so an edit through it changes the document that is later dumped;
// an index past the end would pad the array with nulls rather than fail.
json& Obj(json& doc, int index) {
  return doc["scene"]["objects"][size_t(index)];
}
// Maps a crate number to its child slot: Box(d, 12) is children[3]. Numbers 19 and 20 reach
// Cylinder1 and Cylinder2.
json& Box(json& doc, int cube) {
  return Obj(doc, 1)["children"][size_t(cube - 9)];
}

// Baseline for the error rows: the unmodified small level must load, with every crate registered
// and the camera's target resolved to the car.
TEST(LevelErrorsTest, TheSmallLevelLoads) {
  TLevelFixture l;
  l.Load(SmallLevel().dump());
  EXPECT_EQ(l.F().CollisionManager2->ClientCount(), 10);
  EXPECT_EQ(l.F().GLCamera1->TargetObject(), l.F().Car);
}

TEST(LevelErrorsTest, BrokenDocumentsStopLoadingWithOneMessage) {
  // One fault per row: a name for the trace, a builder for the broken JSON and the exact message.
  // A null message checks only the object and property.
  const struct {
    const char* Fault;
    std::function<std::string()> Document;
    const char* Message;
  } rows[] = {
      {"bad syntax", [] { return SmallLevel().dump().substr(0, 40); },
       "test.json: syntax error at byte 41"},
      {"number beyond a double",
       [] {
         // Inserting just after the opening brace makes "huge" the first member; 1E400 is far
         // beyond the largest double, about 1.8E308.
         std::string d = SmallLevel().dump();
         d.insert(1, "\"huge\": 1E400, ");
         return d;
       },
       "test.json: a number is out of range"},
      {"not a level",
       [] {
         json d = SmallLevel();
         d["document"] = "Ukhabica";
         return d.dump();
       },
       "test.json: property \"document\": not a Ukhabitsa level"},
      {"unknown class",
       [] {
         json d = SmallLevel();
         Obj(d, 0)["class"] = "TGLSphere";
         return d.dump();
       },
       "test.json: object \"Car\", property \"class\": unknown scene object class \"TGLSphere\""},
      {"unknown property",
       [] {
         json d = SmallLevel();
         Box(d, 9)["properties"] = {{"CubeSize", 2}};
         return d.dump();
       },
       "test.json: object \"Cube9\", property \"CubeSize\": unknown property of TGLCube"},
      {"unknown byte block",
       [] {
         json d = SmallLevel();
         Obj(d, 0)["data"] = {{"Colour", "00"}};
         return d.dump();
       },
       "test.json: object \"Car\", property \"Colour\": unknown property of TGLCube"},
      {"value of the wrong kind",
       [] {
         json d = SmallLevel();
         Box(d, 19)["properties"]["BottomRadius"] = "thin";
         return d.dump();
       },
       "test.json: object \"Cylinder1\", property \"BottomRadius\": expects a number"},
      {"missing reference",
       [] {
         json d = SmallLevel();
         Obj(d, 2)["properties"]["TargetObject"] = "Truck";
         return d.dump();
       },
       "test.json: object \"GLCamera1\", property \"TargetObject\": names \"Truck\", which the "
       "level does not have"},
      {"reference of the wrong kind",
       [] {
         json d = SmallLevel();
         d["viewer"]["properties"]["Camera"] = "Car";
         return d.dump();
       },
       "test.json: object \"GLWorldViewer1\", property \"Camera\": \"Car\" is not a camera"},
      {"byte block of the wrong length",
       [] {
         json d = SmallLevel();
         // 22 hex digits give 11 bytes, one short of the 12 the message says CubeSize needs.
         Box(d, 10)["data"]["CubeSize"] = "0000803F0000803FCDCC9D";
         return d.dump();
       },
       "test.json: object \"Cube10\", property \"CubeSize\": holds 11 bytes instead of 12"},
      {"coordinates of the wrong length",
       [] {
         json d = SmallLevel();
         // "00" is a single byte, while the position needs 16.
         Obj(d, 0)["data"] = {{"Position.Coordinates", "00"}};
         return d.dump();
       },
       "test.json: object \"Car\", property \"Position.Coordinates\": holds 1 bytes instead of 16"},
      {"not hex",
       [] {
         json d = SmallLevel();
         // The first seven digits are valid, and the message names the first bad one, 'G'.
         Box(d, 11)["data"]["CubeSize"] = "0000803G";
         return d.dump();
       },
       "test.json: object \"Cube11\", property \"CubeSize\": not a hex digit: 'G'"},
      {"archive cut short",
       [] {
         json d = SmallLevel();
         // A short prefix of the archive, so reading runs out partway. Its message text is not
         // pinned, and the loop checks only the object and property for it.
         Box(d, 12)["data"]["BehavioursData"] = "0458434F4C0201";
         return d.dump();
       },
       nullptr},
      {"effect of an unknown class",
       [] {
         json d = SmallLevel();
         // One item of class "TGLLensFlare".
         Box(d, 12)["data"]["EffectsData"] = "0458434F4C02010201060C54474C4C656E73466C617265";
         return d.dump();
       },
       "test.json: object \"Cube12\", property \"EffectsData\": Class TGLLensFlare unknown. Add "
       "the relevant unit to your \"uses\"."},
      {"behaviour among the effects",
       [] {
         json d = SmallLevel();
         // The collision archive is put where effects belong; its item is a behaviour, so the
         // effects list refuses it.
         Box(d, 12)["data"]["EffectsData"] = cCollisionToManager2;
         return d.dump();
       },
       "test.json: object \"Cube12\", property \"EffectsData\": Addition of TGLBCollision to "
       "TGLEffects rejected."},
      {"behaviour of an unknown manager",
       [] {
         json d = SmallLevel();
         std::string a = cCollisionToManager2;
         a.replace(a.find("32"), 2, "39");  // "CollisionManager9"
         Box(d, 13)["data"]["BehavioursData"] = a;
         return d.dump();
       },
       "test.json: object \"Cube13\", property \"BehavioursData\": names the collision manager "
       "\"CollisionManager9\", which the level does not have"},
      {"duplicate name",
       [] {
         json d = SmallLevel();
         // "cube9" differs from Cube9 only in case, and names clash regardless of case, so the
         // second one is reported under its own spelling.
         Box(d, 15)["name"] = "cube9";
         return d.dump();
       },
       "test.json: object \"cube9\", property \"name\": a second component of that name (names "
       "are unique, in any case)"},
      {"object named like a component",
       [] {
         json d = SmallLevel();
         // Scene objects and components share one set of names, so an object may not take a
         // component's name.
         Box(d, 16)["name"] = "GLNavigator1";
         return d.dump();
       },
       "test.json: object \"GLNavigator1\", property \"name\": a second component of that name "
       "(names are unique, in any case)"},
      {"unknown event handler",
       [] {
         json d = SmallLevel();
         // Handler names must be ones the game window provides; an unknown one is reported on the
         // component.
         d["components"][1]["properties"]["OnCollision"] = "Crash";
         return d.dump();
       },
       "test.json: object \"CollisionManager1\", property \"OnCollision\": the game window has no "
       "collision handler \"Crash\""},
      {"component missing",
       [] {
         json d = SmallLevel();
         // Removes GLNavigator1, which must precede CollisionManager2.
         d["components"].erase(2);
         return d.dump();
       },
       "test.json: object \"CollisionManager2\": out of order: the game window creates "
       "GLNavigator1 first"},
      {"picture file missing",
       [] {
         json d = SmallLevel();
         // A picture entry naming a file that is not among the embedded files the fixture
         // supplies.
         Box(d, 14)["data"]["Material.Texture.Image.Picture.Data"] = {{"graphic", "TBitmap"},
                                                                      {"file", "sky.bmp"}};
         return d.dump();
       },
       "test.json: object \"Cube14\", property \"Material.Texture.Image.Picture.Data\": names the "
       "picture file \"sky.bmp\", which is not there"},
      {"object the rules need",
       [] {
         json d = SmallLevel();
         // Removes Cylinder2. The document itself is valid, but the game's rules need that object,
         // so loading still fails.
         Obj(d, 1)["children"].erase(11);
         return d.dump();
       },
       "test.json: The level has no object Cylinder2"},
  };
  // Each row gets a fresh fixture, so a failed load cannot affect the next row.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Fault);
    TLevelFixture l;
    try {
      l.Load(row.Document());
      // Reached only when Load returns normally, which no row expects.
      ADD_FAILURE() << "loaded";
    } catch (const game::ELevelError& e) {
      if (row.Message) {
        EXPECT_EQ(std::string(e.what()), row.Message);
      } else {
        EXPECT_EQ(e.Object(), "Cube12");
        EXPECT_EQ(e.Property(), "BehavioursData");
      }
    }
    // Nothing of the level stays with the window, and a sound level loads into it afterwards.
    EXPECT_EQ(l.F().GLWorld1, nullptr);
    // After any failure the window holds none of the level: scene, cadencer, managers and car are
    // all null.
    EXPECT_EQ(l.F().GLCadencer1, nullptr);
    EXPECT_EQ(l.F().CollisionManager2, nullptr);
    EXPECT_EQ(l.F().Car, nullptr);
    // The same window then accepts a good level, so a failure leaves it reusable.
    l.Load(SmallLevel().dump());
    EXPECT_EQ(l.F().CollisionManager2->ClientCount(), 10);
  }
}

TEST(LevelErrorsTest, TheLevelKeepsItsOwnManagers) {
  // Managers are found by name across the process: one created earlier under the same name
  // must not take the level's behaviours.
  TGLCollisionManager stray;
  // Created before the fixture, with the same name as the level's manager.
  stray.SetName("CollisionManager2");
  TLevelFixture l;
  l.Load(SmallLevel().dump());
  // The archive's behaviours must bind to the level's own CollisionManager2, never to this stray
  // one.
  EXPECT_EQ(stray.ClientCount(), 0);
  EXPECT_EQ(l.F().CollisionManager2->ClientCount(), 10);
}

TEST(LevelErrorsTest, TheDocumentWiresTheEvents) {
  // Manager 1 answering with the canister rule shows that the document's wiring is applied.
  json d = SmallLevel();
  // Points CollisionManager1 at the handler normally wired to CollisionManager3.
  d["components"][1]["properties"]["OnCollision"] = "CollisionManager3Collision";
  TLevelFixture l;
  l.Load(d.dump());
  // Tag 1 is the value the creation step gives the car.
  l.F().Car->SetTag(1);
  const double oil = l.F().FOil;
  TGLBaseSceneObject* box = l.Object("Cube9");
  // Fires the event by hand with a null sender, the car and a crate; the expected effects are one
  // more unit of oil and the crate moved down to Y = -5.
  l.F().CollisionManager1->OnCollision(nullptr, l.F().Car, box);
  EXPECT_EQ(l.F().FOil, oil + 1);
  EXPECT_EQ(box->Position().Y(), -5.0f);
}

// A window that already holds a level refuses a second one.
TEST(LevelErrorsTest, AWindowTakesOneLevel) {
  TLevelFixture l;
  l.Load(SmallLevel().dump());
  // The second load throws ELevelError.
  EXPECT_THROW(l.Load(SmallLevel().dump()), game::ELevelError);
  // The rejected load leaves the earlier level in place.
  EXPECT_NE(l.F().GLWorld1, nullptr) << "the first level stays";
}

}  // namespace
}  // namespace ukh::test
