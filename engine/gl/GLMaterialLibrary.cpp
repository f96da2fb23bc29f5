// Library materials, their unique names and the name lookup.
#include "engine/gl/GLMaterialLibrary.h"

#include <algorithm>

#include "engine/gl/GLTexture.h"

namespace ukh {

namespace {

// The UTF-16 code units of a UTF-8 string; a byte that does not start a valid sequence
// counts as one unit of its own value.
template <class F>
void ForEachUtf16Unit(const std::string& s, F&& f) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    const unsigned c = p[i];
    // The lead byte fixes the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4, and anything else is 0, which is invalid.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0 && i + size_t(len) <= n;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; ok && k < len; ++k) {
      // Example: "é" is C3 A9, giving cp = (0x03 << 6) | 0x29 = 0xE9, emitted as one unit.
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // On a bad or truncated sequence only the lead byte is consumed. The following bytes are
    // examined again as possible lead bytes.
    if (!ok) {
      f(uint16_t(c));
      ++i;
      continue;
    }
    // Code points from 0x10000 become a surrogate pair. U+1F600 gives 0xF600 after the
    // subtraction, so the units are 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      f(uint16_t(0xD800 + (cp >> 10)));
      f(uint16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      f(uint16_t(cp));
    }
    i += size_t(len);
  }
}

}  // namespace

int32_t LibMaterialNameHash(const std::string& utf8Name) {
  // Two passes: the first counts the UTF-16 units to seed the hash, the second folds in the low
  // byte of each unit. Example: "ab" gives 2, then 2·2+0x61 = 101, then 101·2+0x62 = 300. The sum
  // wraps modulo 2^32.
  uint32_t length = 0;
  ForEachUtf16Unit(utf8Name, [&](uint16_t) { ++length; });
  uint32_t hash = length;
  ForEachUtf16Unit(utf8Name, [&](uint16_t unit) { hash = hash * 2 + (unit & 0xFF); });
  return int32_t(hash);
}

// ---- TGLLibMaterial ----------------------------------------------------------------------

TGLLibMaterial::TGLLibMaterial(TGLMaterialLibrary* library, const std::string& name)
    : TGLUpdateAbleObject(library),
      FLibrary(library),
      FMaterial(std::make_unique<TGLMaterial>(this)) {
  // Every library material starts with a texture already created.
  FMaterial->Texture();
  // Passing `this` as `except` makes the lookup ignore this material. It is not yet in FByName, so
  // any holder of the name is another material.
  FName = library ? library->MakeUniqueName(name, this) : name;
  FNameHashKey = LibMaterialNameHash(FName);
}

TGLLibMaterial::~TGLLibMaterial() {
  // Linked materials fall back to their own properties in Apply once the pointer is cleared.
  for (TGLMaterial* user : FUsers) user->currentLibMaterial = nullptr;
  FUsers.clear();
}

void TGLLibMaterial::SetName(const std::string& name) {
  if (name == FName) return;
  const std::string old = FName;
  FName = FLibrary ? FLibrary->MakeUniqueName(name, this) : name;
  FNameHashKey = LibMaterialNameHash(FName);
  // Renamed updates the library's name index; the old name is needed to remove its entry.
  if (FLibrary) FLibrary->Renamed(this, old);
  NotifyChange(this);
}

void TGLLibMaterial::SetTexture2Name(const std::string& name) {
  if (name == FTexture2Name) return;
  FTexture2Name = name;
  NotifyChange(this);
}

// Without a shader or a second texture (which need multitexturing and texture upload), a
// library material is its own material.
void TGLLibMaterial::Apply(TGLRenderContextInfo& rci) {
  FMaterial->Apply(rci);
}

bool TGLLibMaterial::UnApply(TGLRenderContextInfo& rci) {
  FMaterial->UnApply(rci);
  return false;
}

void TGLLibMaterial::NotifyChange(TPersistent* sender) {
  // Nothing is forwarded while an update is in progress.
  if (FUpdating != 0) return;
  // Copied: a user's reaction may relink it.
  const std::vector<TGLMaterial*> users = FUsers;
  for (TGLMaterial* user : users) user->NotifyChange(this);
  TGLUpdateAbleObject::NotifyChange(sender);
}

// ---- TGLMaterialLibrary ------------------------------------------------------------------

TGLMaterialLibrary::TGLMaterialLibrary(TComponent* owner) : TComponent(owner) {}

TGLMaterialLibrary::~TGLMaterialLibrary() {
  // Users keep their stored name. Destroying FMaterials next also clears their links through
  // ~TGLLibMaterial.
  for (TGLMaterial* user : FMaterialUsers) user->FMaterialLibrary = nullptr;
  FMaterialUsers.clear();
  FMaterials.clear();
}

TGLLibMaterial& TGLMaterialLibrary::AddMaterial(const std::string& name) {
  FMaterials.push_back(std::make_unique<TGLLibMaterial>(this, name));
  TGLLibMaterial& added = *FMaterials.back();
  // The constructor already made the name unique, so this emplace always inserts.
  FByName.emplace(added.FName, &added);
  return added;
}

void TGLMaterialLibrary::DeleteMaterial(TGLLibMaterial* material) {
  auto it = std::find_if(FMaterials.begin(), FMaterials.end(),
                         [&](const auto& m) { return m.get() == material; });
  if (it == FMaterials.end()) return;
  FByName.erase(material->FName);
  // The numbering memo is cleared because the freed name may lie below a stored counter.
  FNextNumber.clear();
  FMaterials.erase(it);
}

void TGLMaterialLibrary::Renamed(TGLLibMaterial* material, const std::string& oldName) {
  // The old entry is erased only if it still points at this material.
  if (auto it = FByName.find(oldName); it != FByName.end() && it->second == material)
    FByName.erase(it);
  FByName[material->FName] = material;
  FNextNumber.clear();
}

void TGLMaterialLibrary::DestroyHandles() {
  for (const auto& m : FMaterials) m->Material().DestroyHandles();
}

TGLLibMaterial* TGLMaterialLibrary::GetLibMaterialByName(const std::string& name) const {
  const auto it = FByName.find(name);
  return it == FByName.end() ? nullptr : it->second;
}

std::string TGLMaterialLibrary::MakeUniqueName(const std::string& name,
                                               const TGLLibMaterial* except) const {
  auto taken = [&](const std::string& candidate) {
    const auto it = FByName.find(candidate);
    return it != FByName.end() && it->second != except;
  };
  if (!taken(name)) return name;
  // The memo skips only names that are taken by others than `except`; a name `except` holds
  // is free for it, so it starts from 1.
  int& next = FNextNumber[name];
  // Example: "Mat" and "Mat1" are taken and the memo is 0. The search starts at 1, finds "Mat1"
  // taken, returns "Mat2" and stores 2 for the next lookup of "Mat".
  const int from = except ? 1 : std::max(next, 1);
  for (int i = from;; ++i) {
    std::string candidate = name + std::to_string(i);
    if (!taken(candidate)) {
      if (!except) next = i;
      return candidate;
    }
  }
}

}  // namespace ukh
