// Reading the level document's JSON into entries, with every shape error named.
#include "game/LevelDocument.h"

#include <nlohmann/json.hpp>

namespace ukh::game {

namespace {

using json = nlohmann::ordered_json;

// Composes the message ELevelError carries, naming only the parts that are given. For document
// "level.json", object "Car", property "Tag" and problem "missing" it gives `level.json: object
// "Car", property "Tag": missing`. With only a property it gives `level.json: property "version":
// only version 1 is known`. With neither, the problem follows the document name directly.
std::string Describe(const std::string& document, const std::string& object,
                     const std::string& property, const std::string& problem) {
  std::string m = document + ": ";
  if (!object.empty()) m += "object \"" + object + "\"";
  if (!property.empty())
    m += (object.empty() ? "" : ", ") + std::string("property \"") + property + "\"";
  if (!object.empty() || !property.empty()) m += ": ";
  return m + problem;
}

// Holds only the document's name. Each check throws ELevelError through Fail at the first shape
// error, so a parse either returns a complete result or none at all.
class TParser {
 public:
  explicit TParser(std::string document) : FDocument(std::move(document)) {}

  [[noreturn]] void Fail(const std::string& object, const std::string& property,
                         const std::string& problem) const {
    throw ELevelError(FDocument, object, property, problem);
  }

  // Two characters make one byte, high digit first, in either letter case: "0aFF" gives {0x0A,
  // 0xFF}. Empty text gives an empty block. Odd length is refused before anything is allocated.
  std::vector<uint8_t> Hex(const std::string& object, const std::string& property,
                           const std::string& text) const {
    if (text.size() % 2 != 0) Fail(object, property, "hex text of odd length");
    std::vector<uint8_t> bytes(text.size() / 2);
    // Fail never returns, so an invalid character ends the parse instead of reaching the end of
    // the lambda.
    auto digit = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      Fail(object, property, std::string("not a hex digit: '") + c + "'");
    };
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = uint8_t(digit(text[2 * i]) * 16 + digit(text[2 * i + 1]));
    return bytes;
  }

  // A missing key and a key of the wrong type are reported as separate problems. An empty text
  // passes here, so callers that need a value must check for emptiness themselves.
  std::string Text(const json& node, const char* key, const std::string& object) const {
    auto it = node.find(key);
    if (it == node.end()) Fail(object, key, "missing");
    if (!it->is_string()) Fail(object, key, "not a text");
    return it->get<std::string>();
  }

  // The name is read first, so every later error can cite the entry by that name; `where` labels
  // the entry only until then. When `allowChildren` is false, a "children" key falls through to
  // "unknown entry field". Properties and data keep the document's key order because the JSON type
  // is ordered.
  TLevelEntry Entry(const json& node, const std::string& where, bool allowChildren) const {
    if (!node.is_object()) Fail(where, "", "an entry must be an object");
    TLevelEntry e;
    e.Name = Text(node, "name", where);
    if (e.Name.empty()) Fail(where, "name", "empty");
    e.Class = Text(node, "class", e.Name);
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& key = it.key();
      if (key == "name" || key == "class") continue;
      if (key == "properties") {
        if (!it->is_object()) Fail(e.Name, key, "not an object");
        for (auto p = it->begin(); p != it->end(); ++p)
          e.Properties.push_back(Property(e.Name, p.key(), *p));
      } else if (key == "data") {
        if (!it->is_object()) Fail(e.Name, key, "not an object");
        for (auto d = it->begin(); d != it->end(); ++d) e.Data.push_back(Data(e.Name, d.key(), *d));
      } else if (key == "children" && allowChildren) {
        if (!it->is_array()) Fail(e.Name, key, "not a list");
        // A child is labelled "<parent> (child)" only if its own name is missing or invalid.
        // Children always accept children, so nesting has no depth limit.
        for (const json& child : *it) e.Children.push_back(Entry(child, e.Name + " (child)", true));
      } else {
        Fail(e.Name, key, "unknown entry field");
      }
    }
    return e;
  }

  // Integer and floating numbers stay distinct. 2 is stored as an integer, while 2.0 is stored as
  // a double with IsReal set. Null, lists and objects are refused.
  TLevelProperty Property(const std::string& object, const std::string& name,
                          const json& value) const {
    TLevelProperty p;
    p.Name = name;
    if (value.is_boolean())
      p.Value = value.get<bool>();
    else if (value.is_number_integer())
      p.Value = value.get<int64_t>();
    else if (value.is_number_float()) {
      p.Value = value.get<double>();
      p.IsReal = true;
    } else if (value.is_string())
      p.Value = value.get<std::string>();
    else
      Fail(object, name, "a property holds a number, a truth value or a text");
    return p;
  }

  // A text value is a hex byte block. An object value is a picture reference, which must hold
  // exactly the keys "graphic" and "file", both non-empty texts, in any order. Any other key, a
  // non-text value or a missing key fails with the same message.
  TLevelData Data(const std::string& object, const std::string& name, const json& value) const {
    TLevelData d;
    d.Name = name;
    if (value.is_string()) {
      d.Value = Hex(object, name, value.get<std::string>());
    } else if (value.is_object()) {
      TLevelPictureFile f;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (it.key() == "graphic" && it->is_string())
          f.Graphic = it->get<std::string>();
        else if (it.key() == "file" && it->is_string())
          f.File = it->get<std::string>();
        else
          Fail(object, name, "a picture reference holds a \"graphic\" and a \"file\" text");
      }
      if (f.Graphic.empty() || f.File.empty())
        Fail(object, name, "a picture reference holds a \"graphic\" and a \"file\" text");
      d.Value = std::move(f);
    } else {
      Fail(object, name, "a byte block is hex text or a picture reference");
    }
    return d;
  }

 private:
  std::string FDocument;
};

}  // namespace

// The object and the property are kept separately, next to the composed message, so handlers can
// read them.
ELevelError::ELevelError(const std::string& document, const std::string& object,
                         const std::string& property, const std::string& problem)
    : Exception(Describe(document, object, property, problem)),
      FObject(object),
      FProperty(property) {}

// The root is checked in this order: syntax, object shape, document tag, then version. Each
// `contains` check runs before `operator[]`, so no key is ever added to `root`.
TLevelDocument ParseLevelDocument(const std::string& text, const std::string& documentName) {
  TParser p(documentName);
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // nlohmann's text starts with its own prefix; the byte position is what helps.
    p.Fail("", "", "syntax error at byte " + std::to_string(e.byte));
  } catch (const json::out_of_range&) {
    // A number too large for a double, such as 1E400.
    p.Fail("", "", "a number is out of range");
  }
  if (!root.is_object()) p.Fail("", "", "the document must be an object");
  if (!root.contains("document") || root["document"] != "Ukhabitsa level")
    p.Fail("", "document", "not a Ukhabitsa level");
  if (!root.contains("version") || root["version"] != 1)
    p.Fail("", "version", "only version 1 is known");

  TLevelDocument doc;
  doc.DocumentName = documentName;
  // "document" and "version" were already checked, and any key other than "scene", "components" or
  // "viewer" fails.
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& key = it.key();
    if (key == "document" || key == "version") continue;
    if (key == "scene") {
      if (!it->is_object()) p.Fail("", "scene", "not an object");
      // The scene is copied so that "objects" can be taken out before Entry sees it; Entry is
      // called without children and would otherwise reject the key as unknown. A scene without
      // "objects" gets no children.
      json scene = *it;
      json objects = json::array();
      if (auto o = scene.find("objects"); o != scene.end()) {
        objects = *o;
        scene.erase(o);
      }
      doc.Scene = p.Entry(scene, "scene", false);
      // The list check runs after the scene entry is read, so the error can name the scene.
      if (!objects.is_array()) p.Fail(doc.Scene.Name, "objects", "not a list");
      for (const json& child : objects)
        doc.Scene.Children.push_back(p.Entry(child, doc.Scene.Name + " (object)", true));
    } else if (key == "components") {
      if (!it->is_array()) p.Fail("", "components", "not a list");
      // Components are entries without children, labelled "component" until their name is known.
      for (const json& c : *it) doc.Components.push_back(p.Entry(c, "component", false));
    } else if (key == "viewer") {
      // The viewer is optional, and HasViewer records whether one was present.
      doc.Viewer = p.Entry(*it, "viewer", false);
      doc.HasViewer = true;
    } else {
      p.Fail("", key, "unknown document field");
    }
  }
  // Entry refuses an empty name, so an empty scene name here can only mean the document had no
  // "scene" key.
  if (doc.Scene.Name.empty()) p.Fail("", "scene", "missing");
  return doc;
}

}  // namespace ukh::game
