// Property tables and the reading of stored values, whose messages a document reader shows
// after the object and the property.
#include "engine/base/Properties.h"

namespace ukh {

// Base entries come first; Find returns the first match, so a name repeated in `own` never shadows
// the base's entry.
TPropertyTable::TPropertyTable(const TPropertyTable& base, std::initializer_list<TPropertyInfo> own)
    : FEntries(base.FEntries) {
  FEntries.insert(FEntries.end(), own.begin(), own.end());
}

void TPropertyTable::Add(const std::vector<TPropertyInfo>& entries) {
  FEntries.insert(FEntries.end(), entries.begin(), entries.end());
}

// Each entry is copied under prefix + its name, and its accessors are wrapped to apply `reach`
// first; with prefix "Material." an entry "BlendingMode" becomes "Material.BlendingMode" and sets
// the part that `reach` returns.
std::vector<TPropertyInfo> NestProperties(const std::string& prefix,
                                          std::function<TPersistent&(TPersistent&)> reach,
                                          const TPropertyTable& table) {
  std::vector<TPropertyInfo> out;
  for (const TPropertyInfo& p : table.Entries()) {
    TPropertyInfo q{prefix + p.Name, p.Access};
    if (auto* v = std::get_if<TPropertyValueAccess>(&q.Access)) {
      // The init-captures copy the original setter and getter before they are overwritten;
      // capturing v by reference would make the new lambda call itself.
      v->Set = [reach, set = v->Set](TPersistent& o, const TPropertyValue& x) { set(reach(o), x); };
      v->Get = [reach, get = v->Get](TPersistent& o) { return get(reach(o)); };
    } else if (auto* d = std::get_if<TPropertyDataAccess>(&q.Access)) {
      d->Set = [reach, set = d->Set](TPersistent& o, std::span<const uint8_t> x) {
        set(reach(o), x);
      };
      d->Get = [reach, get = d->Get](TPersistent& o) { return get(reach(o)); };
    } else if (auto* l = std::get_if<TPropertyLinkAccess>(&q.Access)) {
      l->Set = [reach, set = l->Set](TPersistent& o, TComponent* x) { set(reach(o), x); };
      l->Get = [reach, get = l->Get](TPersistent& o) { return get(reach(o)); };
    } else if (auto* e = std::get_if<TPropertyEventAccess>(&q.Access)) {
      e->Set = [reach, set = e->Set](TPersistent& o, const std::any& x) { set(reach(o), x); };
      // Event entries have no getter; Assigned is wrapped the same way.
      e->Assigned = [reach, assigned = e->Assigned](TPersistent& o) { return assigned(reach(o)); };
    }
    out.push_back(std::move(q));
  }
  return out;
}

// A linear search; the first entry with the name wins.
const TPropertyInfo* TPropertyTable::Find(std::string_view name) const {
  for (const TPropertyInfo& p : FEntries)
    if (p.Name == name) return &p;
  return nullptr;
}

float PropertyFloat(const TPropertyValue& value) {
  // A whole number is accepted as a number, but true or false and text are refused.
  if (auto* i = std::get_if<int64_t>(&value)) return float(*i);
  if (auto* d = std::get_if<double>(&value)) return float(*d);
  throw EPropertyError("expects a number");
}

// The range is checked on the 64-bit value before narrowing, so the cast cannot wrap; with the
// defaults, 3000000000 throws "3000000000 is out of range -2147483648 to 2147483647". A number
// with a fraction part is refused even if whole.
int32_t PropertyInt(const TPropertyValue& value, int64_t lo, int64_t hi) {
  auto* i = std::get_if<int64_t>(&value);
  if (!i) throw EPropertyError("expects a whole number");
  if (*i < lo || *i > hi)
    throw EPropertyError(std::to_string(*i) + " is out of range " + std::to_string(lo) + " to " +
                         std::to_string(hi));
  return int32_t(*i);
}

bool PropertyBool(const TPropertyValue& value) {
  auto* b = std::get_if<bool>(&value);
  if (!b) throw EPropertyError("expects true or false");
  return *b;
}

const std::string& PropertyText(const TPropertyValue& value) {
  auto* t = std::get_if<std::string>(&value);
  if (!t) throw EPropertyError("expects a text");
  return *t;
}

// Extra bytes are refused as well as missing ones.
void CheckPropertySize(std::span<const uint8_t> bytes, size_t size) {
  if (bytes.size() != size)
    throw EPropertyError("holds " + std::to_string(bytes.size()) + " bytes instead of " +
                         std::to_string(size));
}

}  // namespace ukh
