// Properties declared beside their classes: each class that a stored document sets gives a
// table of named entries, each with a setter and a getter, and a derived class's table holds
// its base's entries and then its own. A reader looks the object's class up, then the
// property by name, and needs no knowledge of any class; a new property is one line next to
// its class. The helpers below type the entries (number, whole number, true/false, text,
// enumeration, byte block, link to another component by name, event handler by name).
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/Component.h"
#include "engine/base/Exception.h"

namespace ukh {

// A plain stored value: true or false, a whole number, a number, a text.
using TPropertyValue = std::variant<bool, int64_t, double, std::string>;

// A value a property refuses; the message says what is wrong with it ("expects a number"),
// the reader adds where it was found.
class EPropertyError : public Exception {
 public:
  using Exception::Exception;
};

// A plain value.
struct TPropertyValueAccess {
  std::function<void(TPersistent&, const TPropertyValue&)> Set;
  std::function<TPropertyValue(TPersistent&)> Get;
};
// A byte block in the engine's stored form (coordinates, colours, archives, pictures).
struct TPropertyDataAccess {
  std::function<void(TPersistent&, std::span<const uint8_t>)> Set;
  std::function<std::vector<uint8_t>(TPersistent&)> Get;
  // A stored picture, which a document may also give as a picture file by name.
  bool StoredPicture = false;
};
// Another component, named in the document and resolved once every component exists.
struct TPropertyLinkAccess {
  const char* TargetKind;  // what the target must be, in words: "camera", "scene object"
  std::function<bool(TComponent&)> Accepts;
  std::function<void(TPersistent&, TComponent*)> Set;
  std::function<TComponent*(TPersistent&)> Get;
};
// An event, named in the document by a handler of the component that owns the document; a
// handler is a std::function of the event's type held in a std::any.
struct TPropertyEventAccess {
  const char* HandlerKind;  // what the handler handles, in words: "collision"
  std::function<bool(const std::any&)> Accepts;
  std::function<void(TPersistent&, const std::any&)> Set;
  std::function<bool(TPersistent&)> Assigned;
};

struct TPropertyInfo {
  std::string Name;
  std::variant<TPropertyValueAccess, TPropertyDataAccess, TPropertyLinkAccess, TPropertyEventAccess>
      Access;

  template <class A>
  const A* As() const {
    return std::get_if<A>(&Access);
  }
};

// One class's properties: its base's, then its own.
class TPropertyTable {
 public:
  TPropertyTable(std::initializer_list<TPropertyInfo> own) : FEntries(own) {}
  TPropertyTable(const TPropertyTable& base, std::initializer_list<TPropertyInfo> own);
  // More entries, e.g. a part's (PartProperties).
  void Add(const std::vector<TPropertyInfo>& entries);

  // nullptr for a name the class does not have.
  const TPropertyInfo* Find(std::string_view name) const;
  const std::vector<TPropertyInfo>& Entries() const { return FEntries; }

 private:
  std::vector<TPropertyInfo> FEntries;
};

// ---- reading stored values, with the messages of a refused value -----------------------------

float PropertyFloat(const TPropertyValue& value);
int32_t PropertyInt(const TPropertyValue& value, int64_t lo = INT32_MIN, int64_t hi = INT32_MAX);
bool PropertyBool(const TPropertyValue& value);
const std::string& PropertyText(const TPropertyValue& value);
// Throws unless `bytes` holds exactly `size` bytes.
void CheckPropertySize(std::span<const uint8_t> bytes, size_t size);

// ---- typed entries ------------------------------------------------------------------------
// The setters and getters are anything std::invoke takes with the object: member functions
// (&TGLCube::SetNormalDirection) or lambdas for values held deeper ("Material.BlendingMode").
// An entry of class C is only ever applied to objects of C or a class derived from it.

namespace property_detail {
template <class C>
C& As(TPersistent& object) {
  return static_cast<C&>(object);
}
}  // namespace property_detail

// The entries of `table` applied to the part of an object that `reach` finds, under `prefix`
// followed by the part's own names.
std::vector<TPropertyInfo> NestProperties(const std::string& prefix,
                                          std::function<TPersistent&(TPersistent&)> reach,
                                          const TPropertyTable& table);

// The properties of a part of C (its material, a side of the material): `part` takes the
// object and gives the part, whose class's table is `table`.
template <class C, class Part>
std::vector<TPropertyInfo> PartProperties(const std::string& prefix, Part part,
                                          const TPropertyTable& table) {
  return NestProperties(
      prefix,
      [part](TPersistent& o) -> TPersistent& {
        return std::invoke(part, property_detail::As<C>(o));
      },
      table);
}

// An entry whose stored value converts to the setter's argument by `in` and from the
// getter's result by `out`; the typed entries below are this with their conversions.
template <class C, class Set, class Get, class In, class Out>
TPropertyInfo ConvertedProperty(std::string name, Set set, Get get, In in, Out out) {
  using property_detail::As;
  return {std::move(name), TPropertyValueAccess{[set, in](TPersistent& o, const TPropertyValue& v) {
                                                  std::invoke(set, As<C>(o), in(v));
                                                },
                                                [get, out](TPersistent& o) -> TPropertyValue {
                                                  return out(std::invoke(get, As<C>(o)));
                                                }}};
}

template <class C, class Set, class Get>
TPropertyInfo FloatProperty(std::string name, Set set, Get get) {
  return ConvertedProperty<C>(
      std::move(name), set, get, [](const TPropertyValue& v) { return PropertyFloat(v); },
      [](const auto& x) -> TPropertyValue { return double(x); });
}

template <class C, class Set, class Get>
TPropertyInfo IntProperty(std::string name, Set set, Get get, int64_t lo = INT32_MIN,
                          int64_t hi = INT32_MAX) {
  return ConvertedProperty<C>(
      std::move(name), set, get,
      [lo, hi](const TPropertyValue& v) { return PropertyInt(v, lo, hi); },
      [](const auto& x) -> TPropertyValue { return int64_t(x); });
}

template <class C, class Set, class Get>
TPropertyInfo BoolProperty(std::string name, Set set, Get get) {
  return ConvertedProperty<C>(
      std::move(name), set, get, [](const TPropertyValue& v) { return PropertyBool(v); },
      [](const auto& x) -> TPropertyValue { return bool(x); });
}

template <class C, class Set, class Get>
TPropertyInfo TextProperty(std::string name, Set set, Get get) {
  return ConvertedProperty<C>(
      std::move(name), set, get,
      [](const TPropertyValue& v) -> const std::string& { return PropertyText(v); },
      [](const auto& x) -> TPropertyValue { return std::string(x); });
}

// An enumeration stored by the names of its values.
template <class E>
using TPropertyEnumNames = std::vector<std::pair<const char*, E>>;

template <class C, class E, class Set, class Get>
TPropertyInfo EnumProperty(std::string name, Set set, Get get, TPropertyEnumNames<E> names) {
  using property_detail::As;
  return {std::move(name),
          TPropertyValueAccess{[set, names](TPersistent& o, const TPropertyValue& v) {
                                 const std::string& text = PropertyText(v);
                                 for (const auto& [n, value] : names)
                                   if (text == n) return std::invoke(set, As<C>(o), value);
                                 throw EPropertyError("unknown value \"" + text + "\"");
                               },
                               [get, names](TPersistent& o) -> TPropertyValue {
                                 const E value = std::invoke(get, As<C>(o));
                                 for (const auto& [n, e] : names)
                                   if (e == value) return std::string(n);
                                 return int64_t(value);
                               }}};
}

// A byte block; `set` takes the bytes (a span), `get` gives them back (a std::vector).
template <class C, class Set, class Get>
TPropertyInfo DataProperty(std::string name, Set set, Get get, bool storedPicture = false) {
  using property_detail::As;
  return {std::move(name),
          TPropertyDataAccess{[set](TPersistent& o, std::span<const uint8_t> bytes) {
                                std::invoke(set, As<C>(o), bytes);
                              },
                              [get](TPersistent& o) { return std::invoke(get, As<C>(o)); },
                              storedPicture}};
}

// A link to a component of class T, described as `targetKind` in messages.
template <class C, class T, class Set, class Get>
TPropertyInfo LinkProperty(std::string name, const char* targetKind, Set set, Get get) {
  using property_detail::As;
  return {
      std::move(name),
      TPropertyLinkAccess{
          targetKind, [](TComponent& c) { return dynamic_cast<T*>(&c) != nullptr; },
          [set](TPersistent& o, TComponent* c) { std::invoke(set, As<C>(o), dynamic_cast<T*>(c)); },
          [get](TPersistent& o) -> TComponent* { return std::invoke(get, As<C>(o)); }}};
}

// An event held in the member `event`, a std::function; handlers of `handlerKind`.
template <class C, class Handler>
TPropertyInfo EventProperty(std::string name, const char* handlerKind, Handler C::*event) {
  using property_detail::As;
  return {std::move(name),
          TPropertyEventAccess{
              handlerKind, [](const std::any& h) { return std::any_cast<Handler>(&h) != nullptr; },
              [event](TPersistent& o, const std::any& h) {
                As<C>(o).*event = std::any_cast<const Handler&>(h);
              },
              [event](TPersistent& o) { return bool(As<C>(o).*event); }}};
}

}  // namespace ukh
