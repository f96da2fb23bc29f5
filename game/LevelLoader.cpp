// The level loader: document entries become engine objects, each stored value set through the
// property table of the object's class, in staging holders that are handed to the game window
// only when the whole level is built.
#include "game/LevelLoader.h"

#include <any>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/base/Properties.h"
#include "engine/formats/PictureStream.h"
#include "engine/gl/GLTexture.h"
#include "engine/scene/GLBehaviours.h"
#include "engine/scene/GLCamera.h"
#include "engine/scene/GLCube.h"
#include "engine/scene/GLCylinder.h"
#include "engine/scene/GLDummyCube.h"
#include "engine/scene/GLLightSource.h"
#include "engine/sim/GLBCollision.h"
#include "game/EmbeddedFiles.h"
#include "game/LevelModels.h"
#include "platform/AssetFiles.h"

namespace ukh::game {

namespace {

// Lower-cases byte by byte. The cast to unsigned char keeps bytes above 127 out of the negative
// range, where tolower's behaviour is undefined. "CollisionManager1" becomes "collisionmanager1".
std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The scene object classes a level may hold, found by the document's class name.
struct TSceneClass {
  const char* Name;
  // The created object is given the game window as its owner; the parent it is attached to later
  // takes the unique_ptr.
  std::unique_ptr<TGLBaseSceneObject> (*Create)(TComponent* owner);
  const TPropertyTable& (*Properties)();
};
// Adapts each class's constructor to the single function-pointer type used in the table.
template <class T>
std::unique_ptr<TGLBaseSceneObject> Create(TComponent* owner) {
  return std::make_unique<T>(owner);
}
// A class is looked up by exact, case-sensitive comparison with the entry's class text.
constexpr TSceneClass cSceneClasses[] = {
    {"TGLDummyCube", &Create<TGLDummyCube>, &TGLDummyCube::Properties},
    {"TGLCube", &Create<TGLCube>, &TGLCube::Properties},
    {"TGLCylinder", &Create<TGLCylinder>, &TGLCylinder::Properties},
    {"TGLLightSource", &Create<TGLLightSource>, &TGLLightSource::Properties},
    {"TGLCamera", &Create<TGLCamera>, &TGLCamera::Properties},
    {"TGLFreeForm", &NewModel, &ModelProperties}};

// The components of the game window other than the scene, in the order the window holds them.
struct TComponentSlot {
  const char* Name;
  const char* Class;
  const TPropertyTable& (*Properties)();
};
// BuildComponents requires the document to list all five components in exactly this order. Slot 0
// becomes the cadencer, slot 2 the navigator, and the other three slots become managers.
constexpr TComponentSlot cComponents[] = {
    {"GLCadencer1", "TGLCadencer", &TGLCadencer::Properties},
    {"CollisionManager1", "TGLCollisionManager", &TGLCollisionManager::Properties},
    {"GLNavigator1", "TGLNavigator", &TGLNavigator::Properties},
    {"CollisionManager2", "TGLCollisionManager", &TGLCollisionManager::Properties},
    {"CollisionManager3", "TGLCollisionManager", &TGLCollisionManager::Properties}};

// The viewer's stored values, kept for the window's layout, which creates the viewer itself.
struct TViewerValues : TPersistent {
  // Build returns these values to the caller. They stay at their defaults when the document has no
  // viewer.
  TLevelViewerSettings Settings;
  static const TPropertyTable& Properties();
};

const TPropertyTable& TViewerValues::Properties() {
  using C = TViewerValues;
  // The system colours the toolkit names, as 0xFF000000 + the colour index.
  static const std::pair<const char*, uint32_t> cSystemColors[] = {
      {"clScrollBar", 0}, {"clBackground", 1}, {"clActiveCaption", 2},
      {"clWindow", 5},    {"clWindowText", 8}, {"clBtnFace", 15}};
  // The table is built once, on first use, and shared by every load.
  static const TPropertyTable table{
      LinkProperty<C, TGLCamera>(
          "Camera", "camera", [](C& v, TGLCamera* c) { v.Settings.Camera = c; },
          [](C& v) { return v.Settings.Camera; }),
      FloatProperty<C>(
          "FieldOfView", [](C& v, float f) { v.Settings.FieldOfView = f; },
          [](C& v) { return v.Settings.FieldOfView; }),
      // A colour number, or the name of a system colour.
      {"Buffer.BackgroundColor",
       TPropertyValueAccess{[](TPersistent& o, const TPropertyValue& value) {
                              // The value is written in place on the staged viewer values.
                              uint32_t& color = static_cast<C&>(o).Settings.BackgroundColor;
                              if (std::holds_alternative<int64_t>(value)) {
                                // A number is limited to 0..INT32_MAX, which keeps it below every
                                // system colour value; those have their top byte set.
                                color = uint32_t(PropertyInt(value, 0, INT32_MAX));
                                return;
                              }
                              const std::string& name = PropertyText(value);
                              for (const auto& [n, index] : cSystemColors)
                                if (name == n) {
                                  // "clBtnFace" is stored as 0xFF000000 | 15.
                                  color = 0xFF000000u | index;
                                  return;
                                }
                              throw EPropertyError("unknown colour \"" + name + "\"");
                            },
                            [](TPersistent& o) -> TPropertyValue {
                              // Reading reverses the mapping: a value equal to a system colour
                              // comes back as its name, and any other value comes back as a
                              // number.
                              const uint32_t color = static_cast<C&>(o).Settings.BackgroundColor;
                              for (const auto& [n, index] : cSystemColors)
                                if (color == (0xFF000000u | index)) return std::string(n);
                              return int64_t(color);
                            }}}};
  return table;
}

// What loading builds before the window takes it; destroyed in the window's own order (links
// into the scene go first) when loading fails.
struct TStaging {
  std::unique_ptr<TGLWorld> World;
  std::unique_ptr<TGLCadencer> Cadencer;
  // Index 0 to 2 holds CollisionManager1 to CollisionManager3.
  std::unique_ptr<TGLCollisionManager> Manager[3];
  std::unique_ptr<TGLNavigator> Navigator;
  // Destruction runs in reverse of cComponents' creation order, with the world last. Members
  // already moved into the window are null, so after a successful handover these resets do
  // nothing.
  ~TStaging() {
    Cadencer.reset();
    Manager[2].reset();
    Manager[1].reset();
    Navigator.reset();
    Manager[0].reset();
    World.reset();
  }
};

// Used once per load: Build fills the staging holders, then Wire runs after the window holds them.
// Names, deferred links and deferred events accumulate across all the entries.
class TBuilder {
 public:
  TBuilder(const TLevelDocument& doc, const TLevelFileSource& files, TForm1& form,
           platform::IPlatform* platform)
      : FDoc(doc), FFiles(files), FForm(form), FPlatform(platform) {}

  TLevelViewerSettings Build(TStaging& s);
  // The document's event wiring, once the window holds the components.
  void Wire() const {
    for (const auto& w : FWiring) w();
  }

 private:
  [[noreturn]] void Fail(const std::string& object, const std::string& property,
                         const std::string& problem) const {
    throw ELevelError(FDoc.DocumentName, object, property, problem);
  }
  // Links and events take a text that names their target. Any other value type fails.
  const std::string& Text(const std::string& o, const TLevelProperty& p) const {
    auto* t = std::get_if<std::string>(&p.Value);
    if (!t) Fail(o, p.Name, "expects a text");
    return *t;
  }

  // Names are compared in lower case across the scene, its objects, the components and the viewer.
  // A "Car" followed by a "car" fails.
  void Claim(const std::string& name, const std::string& what) {
    if (!FNames.insert(Lower(name)).second)
      Fail(name, "name", "a second " + what + " of that name (names are unique, in any case)");
  }
  // Every stored value of `e` set on `object` through its class's table: plain values and
  // byte blocks at once, links once every component exists, events once the window holds
  // the components.
  void ApplyProperties(TPersistent& object, const TLevelEntry& e, const TPropertyTable& table);
  void ApplyProperty(TPersistent& object, const TLevelEntry& e, const TPropertyInfo* info,
                     const TLevelProperty& p);
  void ApplyData(TPersistent& object, const TLevelEntry& e, const TPropertyInfo* info,
                 const TLevelData& d);
  // The stored form of a picture the document names by file.
  std::vector<uint8_t> PictureFile(const TLevelEntry& e, const TLevelData& d,
                                   const TLevelPictureFile& file) const;
  // The collision behaviours an object's archive made, each naming one of the level's managers.
  void CollectCollisions(TGLBaseSceneObject& object);

  void BuildObject(const TLevelEntry& e, TGLBaseSceneObject& parent);
  void BuildComponents(TStaging& s);
  void Viewer();

  // A link deferred until every component exists: Holder is the object whose property is set, and
  // Link is that property's accessor.
  struct TReference {
    std::string Object, Property, Target;
    TPersistent* Holder;
    const TPropertyLinkAccess* Link;
  };

  const TLevelDocument& FDoc;
  const TLevelFileSource& FFiles;
  TForm1& FForm;
  platform::IPlatform* FPlatform;
  std::set<std::string> FNames;                    // lower case
  // Holds the world, every scene object and the five components. The viewer is absent, so nothing
  // can link to it.
  std::map<std::string, TComponent*> FComponents;  // lower-case name -> component
  std::vector<TGLBaseSceneObject*> FObjects;       // creation order
  std::vector<TComponent*> FOthers;                // cadencer, managers, navigator in order
  std::vector<TReference> FReferences;
  // The document's collision manager names, in their original case.
  std::set<std::string> FManagerNames;
  // Each collision behaviour and the manager its archive names.
  std::vector<std::pair<TGLBCollision*, std::string>> FCollisions;
  std::vector<std::function<void()>> FWiring;
  TViewerValues FViewer;  // its camera is set with the references
};

// Properties are applied first, then data, each in document order. Engine exceptions become
// ELevelError naming this entry and the property. An ELevelError passes through unchanged, so a
// message is never wrapped twice.
void TBuilder::ApplyProperties(TPersistent& object, const TLevelEntry& e,
                               const TPropertyTable& table) {
  // The engine's own message for a value it refuses is kept, with the object and the property
  // it came from.
  auto guarded = [&](const std::string& property, auto&& apply) {
    try {
      apply();
    } catch (const ELevelError&) {
      throw;
    } catch (const std::exception& ex) {
      Fail(e.Name, property, ex.what());
    }
  };
  for (const TLevelProperty& p : e.Properties)
    guarded(p.Name, [&] { ApplyProperty(object, e, table.Find(p.Name), p); });
  for (const TLevelData& d : e.Data)
    guarded(d.Name, [&] { ApplyData(object, e, table.Find(d.Name), d); });
}

// A byte-block property named under "properties" counts as unknown, because byte blocks are
// accepted only from "data". Plain values are set now. Links are queued as references. An event's
// handler name is checked against the window at once, so a bad name fails during Build, but the
// handler is attached only in Wire.
void TBuilder::ApplyProperty(TPersistent& object, const TLevelEntry& e, const TPropertyInfo* info,
                             const TLevelProperty& p) {
  if (!info || info->As<TPropertyDataAccess>())
    Fail(e.Name, p.Name, "unknown property of " + e.Class);
  if (auto* value = info->As<TPropertyValueAccess>()) {
    value->Set(object, p.Value);
  } else if (auto* link = info->As<TPropertyLinkAccess>()) {
    FReferences.push_back({e.Name, p.Name, Text(e.Name, p), &object, link});
  } else if (auto* event = info->As<TPropertyEventAccess>()) {
    const std::string& name = Text(e.Name, p);
    std::any handler = FForm.PublishedHandler(name);
    if (!handler.has_value() || !event->Accepts(handler))
      Fail(e.Name, p.Name,
           "the game window has no " + std::string(event->HandlerKind) + " handler \"" + name +
               "\"");
    // The event accessor comes from a static table, and the handler is copied into the step.
    FWiring.push_back([&object, event, handler] { event->Set(object, handler); });
  }
}

// Hex bytes go straight to the accessor. A picture reference is accepted only where the accessor
// stores a picture, and it is converted to the stored form first.
void TBuilder::ApplyData(TPersistent& object, const TLevelEntry& e, const TPropertyInfo* info,
                         const TLevelData& d) {
  const TPropertyDataAccess* data = info ? info->As<TPropertyDataAccess>() : nullptr;
  if (!data) Fail(e.Name, d.Name, "unknown property of " + e.Class);
  if (auto* file = std::get_if<TLevelPictureFile>(&d.Value)) {
    if (!data->StoredPicture) Fail(e.Name, d.Name, "expects hex bytes");
    data->Set(object, PictureFile(e, d, *file));
  } else {
    data->Set(object, std::get<std::vector<uint8_t>>(d.Value));
  }
}

// The layout is a length byte, the class name, a four-byte little-endian byte count, then the
// file. For a 1000-byte file the count is E8 03 00 00. An empty file source counts as the file not
// being there.
std::vector<uint8_t> TBuilder::PictureFile(const TLevelEntry& e, const TLevelData& d,
                                           const TLevelPictureFile& file) const {
  if (file.Graphic != cBitmapClassName)
    Fail(e.Name, d.Name, "unknown graphic class \"" + file.Graphic + "\"");
  const auto bytes = FFiles ? FFiles(file.File) : std::nullopt;
  if (!bytes)
    Fail(e.Name, d.Name, "names the picture file \"" + file.File + "\", which is not there");
  // The size is checked before the cast to uint32_t, so the stored count is never truncated.
  if (bytes->size() > UINT32_MAX) Fail(e.Name, d.Name, "the picture file is too large");
  // The stored form: the class name behind its length, the byte count, the BMP file.
  const std::string cls = cBitmapClassName;
  std::vector<uint8_t> stored;
  stored.reserve(1 + cls.size() + 4 + bytes->size());
  stored.push_back(uint8_t(cls.size()));
  stored.insert(stored.end(), cls.begin(), cls.end());
  const uint32_t n = uint32_t(bytes->size());
  for (int i = 0; i < 4; ++i) stored.push_back(uint8_t(n >> (8 * i)));
  stored.insert(stored.end(), bytes->begin(), bytes->end());
  return stored;
}

// Only collision behaviours are recorded. An empty manager name is accepted and means no manager.
// A non-empty name must match a collision manager from the document exactly, in case as well,
// because FManagerNames keeps the original spelling.
void TBuilder::CollectCollisions(TGLBaseSceneObject& object) {
  if (!object.HasBehaviours()) return;
  TGLBehaviours& list = object.Behaviours();
  for (int i = 0; i < list.Count(); ++i) {
    auto* collision = dynamic_cast<TGLBCollision*>(list.Get(i));
    if (!collision) continue;
    const std::string& manager = collision->ManagerName();
    if (!manager.empty() && !FManagerNames.count(manager))
      Fail(object.Name(), cBehavioursDataPropertyName,
           "names the collision manager \"" + manager + "\", which the level does not have");
    FCollisions.emplace_back(collision, manager);
  }
}

// Builds depth-first. Each object is named, filled in while loading, and attached to its parent
// before its children are built, so FObjects lists every parent before its children.
void TBuilder::BuildObject(const TLevelEntry& e, TGLBaseSceneObject& parent) {
  Claim(e.Name, "component");
  const TSceneClass* cls = nullptr;
  for (const TSceneClass& c : cSceneClasses)
    if (e.Class == c.Name) cls = &c;
  if (!cls) Fail(e.Name, "class", "unknown scene object class \"" + e.Class + "\"");
  std::unique_ptr<TGLBaseSceneObject> obj = cls->Create(&FForm);
  obj->SetLoading(true);
  obj->SetName(e.Name);
  TGLBaseSceneObject* raw = obj.get();
  ApplyProperties(*raw, e, cls->Properties());
  CollectCollisions(*raw);
  parent.AddChild(std::move(obj));
  FObjects.push_back(raw);
  FComponents[Lower(e.Name)] = raw;
  for (const TLevelEntry& child : e.Children) BuildObject(child, *raw);
}

// Names must match a slot exactly, with case, and must arrive in slot order. A document that lists
// CollisionManager1 first fails with "the game window creates GLCadencer1 first". A repeated name
// is caught earlier, by Claim.
void TBuilder::BuildComponents(TStaging& s) {
  size_t next = 0;
  for (const TLevelEntry& e : FDoc.Components) {
    Claim(e.Name, "component");
    const TComponentSlot* slot = nullptr;
    for (const TComponentSlot& c : cComponents)
      if (e.Name == c.Name) slot = &c;
    if (!slot) Fail(e.Name, "name", "the game window has no component of that name");
    if (e.Class != slot->Class)
      Fail(e.Name, "class", "is a " + std::string(slot->Class) + ", not a " + e.Class);
    if (slot != &cComponents[next])
      Fail(e.Name, "",
           "out of order: the game window creates " + std::string(cComponents[next].Name) +
               " first");
    ++next;
    TComponent* made = nullptr;
    if (slot == &cComponents[0]) {
      s.Cadencer = std::make_unique<TGLCadencer>(&FForm, FPlatform);
      made = s.Cadencer.get();
    } else if (slot == &cComponents[2]) {
      s.Navigator = std::make_unique<TGLNavigator>(&FForm);
      made = s.Navigator.get();
    } else {
      // Only manager slots reach this branch, and their last character picks the holder:
      // "CollisionManager1" gives 0 and "CollisionManager3" gives 2.
      const int index = e.Name.back() - '1';
      s.Manager[index] = std::make_unique<TGLCollisionManager>(&FForm);
      made = s.Manager[index].get();
    }
    made->SetLoading(true);
    made->SetName(e.Name);
    FComponents[Lower(e.Name)] = made;
    FOthers.push_back(made);
    ApplyProperties(*made, e, slot->Properties());
  }
  // A document with fewer components reports the first one not listed.
  if (next < std::size(cComponents))
    Fail(cComponents[next].Name, "", "missing: the game window needs this component");
}

// The viewer's values go into FViewer, not into a component. Its name is claimed but not
// registered, so it still blocks duplicate names.
void TBuilder::Viewer() {
  if (!FDoc.HasViewer) return;
  const TLevelEntry& e = FDoc.Viewer;
  Claim(e.Name, "component");
  if (e.Class != "TGLWorldViewer") Fail(e.Name, "class", "the viewer is a TGLWorldViewer");
  ApplyProperties(FViewer, e, TViewerValues::Properties());
}

// The scene may hold only objects. Manager names are gathered before any object is built, so
// behaviours can be checked against managers that are created later. RegisterCollisionBehaviours
// runs before any stored value is applied.
TLevelViewerSettings TBuilder::Build(TStaging& s) {
  if (FDoc.Scene.Class != "TGLWorld") Fail(FDoc.Scene.Name, "class", "the scene is a TGLWorld");
  if (!FDoc.Scene.Properties.empty())
    Fail(FDoc.Scene.Name, FDoc.Scene.Properties.front().Name, "unknown property of TGLWorld");
  if (!FDoc.Scene.Data.empty())
    Fail(FDoc.Scene.Name, FDoc.Scene.Data.front().Name, "unknown property of TGLWorld");
  for (const TLevelEntry& e : FDoc.Components)
    if (e.Class == "TGLCollisionManager") FManagerNames.insert(e.Name);
  RegisterCollisionBehaviours();

  // 1. The scene and its objects, each with its stored values.
  Claim(FDoc.Scene.Name, "component");
  // The scene's name is claimed before any object, so no object can share it.
  s.World = std::make_unique<TGLWorld>(&FForm);
  s.World->SetLoading(true);
  s.World->SetName(FDoc.Scene.Name);
  FComponents[Lower(FDoc.Scene.Name)] = s.World.get();
  for (const TLevelEntry& e : FDoc.Scene.Children) BuildObject(e, s.World->Objects());

  // 2. The cadencer, the managers and the navigator.
  BuildComponents(s);
  Viewer();

  // 3. References, now that every component exists.
  for (const TReference& r : FReferences) {
    auto it = FComponents.find(Lower(r.Target));
    if (it == FComponents.end())
      Fail(r.Object, r.Property, "names \"" + r.Target + "\", which the level does not have");
    if (!r.Link->Accepts(*it->second))
      Fail(r.Object, r.Property, "\"" + r.Target + "\" is not a " + r.Link->TargetKind);
    r.Link->Set(*r.Holder, it->second);
  }

  // 4. End of loading: objects (behaviours join their managers), the scene, then the other
  // components in creation order (the cadencer posts its first tick).
  for (TGLBaseSceneObject* o : FObjects) o->Loaded();
  s.World->Loaded();
  for (TComponent* c : FOthers) c->Loaded();
  // Managers are found by name across the process; another level alive with the same names
  // must not capture this level's behaviours.
  for (auto& [collision, name] : FCollisions) {
    TGLCollisionManager* own =
        name.empty() ? nullptr : static_cast<TGLCollisionManager*>(FComponents.at(Lower(name)));
    if (collision->Manager() != own) collision->SetManager(own);
  }
  return FViewer.Settings;
}

}  // namespace

// Returns a view of the built-in bytes without copying them, or nothing for an unknown name.
TLevelFileSource EmbeddedLevelFiles() {
  return [](const std::string& name) -> std::optional<std::span<const uint8_t>> {
    if (const TEmbeddedFile* f = FindEmbeddedFile(name)) return std::span(f->Data, f->Size);
    return std::nullopt;
  };
}

TLevelViewerSettings LoadLevel(TForm1& form, const TLevelDocument& document,
                               const TLevelFileSource& files, platform::IWindowSystem& windowSystem,
                               platform::IPlatform* platform) {
  // A window that already holds any component is refused, so a level is never loaded over another.
  if (form.GLWorld1 || form.GLCadencer1 || form.CollisionManager1 || form.GLNavigator1 ||
      form.CollisionManager2 || form.CollisionManager3)
    throw ELevelError(document.DocumentName, "", "", "the game window already holds a level");
  TStaging s;
  TBuilder builder(document, files, form, platform);
  // A failure inside Build leaves the window untouched, and the staged parts are destroyed by
  // TStaging.
  TLevelViewerSettings viewer = builder.Build(s);

  form.GLWorld1 = std::move(s.World);
  form.GLCadencer1 = std::move(s.Cadencer);
  form.CollisionManager1 = std::move(s.Manager[0]);
  form.GLNavigator1 = std::move(s.Navigator);
  form.CollisionManager2 = std::move(s.Manager[1]);
  form.CollisionManager3 = std::move(s.Manager[2]);
  // Binding and wiring run only after every component has moved into the window. Any failure
  // undoes the whole load and is reported as ELevelError.
  try {
    form.BindSceneObjects();
    form.BindEvents(windowSystem);
    builder.Wire();
  } catch (const std::exception& e) {
    // Back to an empty window, in the window's own destruction order.
    form.GLCadencer1.reset();
    form.CollisionManager3.reset();
    form.CollisionManager2.reset();
    form.GLNavigator1.reset();
    form.CollisionManager1.reset();
    form.GLWorld1.reset();
    // The scene pointers are cleared along with the components, because the objects they pointed
    // to have just been destroyed.
    form.Car = nullptr;
    form.GLCamera1 = nullptr;
    form.Boxes = {};
    form.Cylinder1 = form.Cylinder2 = nullptr;
    throw ELevelError(document.DocumentName, "", "", e.what());
  }
  return viewer;
}

// A missing built-in document is an error. The parsed document takes the embedded file's name.
TLevelDocument EmbeddedLevelDocument() {
  const TEmbeddedFile* f = FindEmbeddedFile("level.json");
  if (!f) throw ELevelError("level.json", "", "", "not built into this program");
  return ParseLevelDocument(std::string(reinterpret_cast<const char*>(f->Data), f->Size), f->Name);
}

TLevelViewerSettings LoadEmbeddedLevel(TForm1& form, platform::IWindowSystem& windowSystem,
                                       platform::IPlatform* platform) {
  return LoadLevel(form, EmbeddedLevelDocument(), EmbeddedLevelFiles(), windowSystem, platform);
}

std::string LocateAsset(const platform::IAssetFiles& assets, const std::string& name) {
  std::string file = assets.Find(name);
  // An empty path means not found, and the message comes from the asset files.
  if (file.empty()) throw Exception(assets.NotFoundMessage(name));
  return file;
}

// Requires a loaded level, since it dereferences GLWorld1 and Car. Fl and Stoped are set before
// the try, so they keep those values even when loading fails. The first failure is shown and the
// remaining steps are skipped, and false is returned.
bool FormCreate(TForm1& form, platform::IPlatform& platform) {
  const platform::IAssetFiles& assets = platform.AssetFiles();
  TGLWorld& world = *form.GLWorld1;
  auto find = [&world](const std::string& name) -> TGLBaseSceneObject& {
    TGLBaseSceneObject* o = world.FindSceneObject(name);
    if (!o) throw Exception("The level has no object " + name);
    return *o;
  };
  auto material = [&find](const std::string& name) -> TGLMaterial& {
    // Only a TGLCustomSceneObject has a material. Any other object is reported as having none.
    auto* o = dynamic_cast<TGLCustomSceneObject*>(&find(name));
    if (!o) throw Exception("The level's " + name + " has no material");
    return o->Material();
  };
  // The report names the file even where the reader's own message does not.
  auto named = [](const std::string& file, const auto& load) {
    try {
      load();
    } catch (const Exception& e) {
      // An error for "03.bmp" that reads "bad header" is reported as "03.bmp: bad header". A
      // message that already contains the file name is rethrown as it is.
      if (std::string(e.what()).find(file) != std::string::npos) throw;
      throw Exception(file + ": " + e.what());
    }
  };
  auto model = [&named, &assets](TGLBaseSceneObject& object, const std::string& file) {
    named(file, [&] { LoadModel(object, LocateAsset(assets, file)); });
  };
  auto picture = [&material, &named, &assets](const std::string& object, const std::string& file) {
    named(file,
          [&] { material(object).Texture().Image().LoadFromFile(LocateAsset(assets, file)); });
  };
  static const char* const cHouses[] = {"Hous01", "Hous02", "Hous03", "Hous04", "Hous05"};

  form.Fl = true;
  form.Stoped = false;
  try {
    // All models load before the starting state is reset and the pictures are read.
    for (const TLevelModelFile& m : LevelModelFiles()) model(find(m.Object), m.File);
    form.ResetStartingState();
    form.PauseButton().SetVisible(false);
    form.StartButton().SetVisible(true);
    // Cube9 last: its picture from the level is replaced, and its texture is already on.
    for (int i = 10; i <= 18; ++i) picture("Cube" + std::to_string(i), "03.bmp");
    picture("Cube9", "03.bmp");
    for (int i = 10; i <= 18; ++i)
      material("Cube" + std::to_string(i)).Texture().SetDisabled(false);
    // Unlike the cubes, the canisters and houses have their texture enabled before their picture
    // is loaded.
    for (const char* canister : {"Cylinder1", "Cylinder2"}) {
      material(canister).Texture().SetDisabled(false);
      picture(canister, "04.bmp");
    }
    for (const char* house : cHouses) {
      material(house).Texture().SetDisabled(false);
      picture(house, "05.bmp");
    }
    // The car starts at the origin, with Tag set to 1.
    form.Car->Position().SetX(0);
    form.Car->Position().SetY(0);
    form.Car->Position().SetZ(0);
    form.Car->SetTag(1);
  } catch (const Exception& e) {
    // As the toolkit does with an error in window creation: shown, and creation goes on.
    platform.MessageBox().ShowMessage(e.what());
    return false;
  }
  return true;
}

}  // namespace ukh::game
