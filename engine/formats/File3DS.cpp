// Loading a 3DS file into memory and the record caches over its chunk tree.
#include "engine/formats/File3DS.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <new>

#include "engine/formats/KeyFramerReader3DS.h"
#include "engine/formats/MaterialReader3DS.h"
#include "engine/formats/ObjectReader3DS.h"
#include "engine/formats/StreamBytes.h"

namespace ukh {

using namespace tag3ds;

namespace {

// The cached record of slot `index`, decoded by `read` on the first request.
template <class R, class F>
R* Cached(std::vector<std::unique_ptr<R>>& slots, const std::vector<TChunkIndex>& chunks, int index,
          F read) {
  // Any negative or too-large index yields nullptr rather than an error, and an empty chunk list
  // makes every index out of range.
  if (index < 0 || size_t(index) >= chunks.size()) return nullptr;
  // The cache grows to the chunk list's size on first use. Resizing keeps records that were
  // already decoded.
  if (slots.size() != chunks.size()) slots.resize(chunks.size());
  if (!slots[index]) {
    // Only bad_alloc is translated, into the no-memory text. Any other exception from `read`
    // passes through and leaves the slot empty, so the next request decodes again.
    try {
      slots[index] = read(chunks[index]);
    } catch (const std::bad_alloc&) {
      throw E3DSError(cErr3DSNoMemory);
    }
  }
  return slots[index].get();
}

// Only ASCII letters fold; other bytes compare as they are.
std::string UpperASCII(std::string_view s) {
  // Subtracting 32 maps 'a'..'z' onto 'A'..'Z', so "Wood_2" becomes "WOOD_2". Digits, punctuation
  // and bytes above 127 are left untouched.
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return u;
}

// A version value of 1, 2 or 3 maps to its release level. Anything else, such as 0, a negative
// value or 4, is reported as not known rather than as an error.
TReleaseLevel Release(int32_t v) {
  switch (v) {
    case 1:
      return TReleaseLevel::rlRelease1;
    case 2:
      return TReleaseLevel::rlRelease2;
    case 3:
      return TReleaseLevel::rlRelease3;
    default:
      return TReleaseLevel::rlReleaseNotKnown;
  }
}

}  // namespace

// ---- materials -----------------------------------------------------------------------------

int TMaterialList::Count() {
  // The count comes from the database's name list, so it is known without decoding any material.
  return int(FOwner->Database().MatList().Count);
}

TMaterial3DS* TMaterialList::Material(int index) {
  TDatabase3DS& db = FOwner->Database();
  const TChunkList3DS& list = db.MatList();
  if (index < 0 || uint32_t(index) >= list.Count) return nullptr;
  if (FLocalList.size() != list.Count) FLocalList.resize(list.Count);
  if (!FLocalList[index]) {
    // The top chunk's tag is checked only when a record is first decoded. Mesh, project and
    // material-library files pass; any other top chunk raises the wrong-database error.
    const uint16_t top = db.Chunk(0).Tag;
    if (top != M3DMAGIC && top != CMAGIC && top != MLIBMAGIC) throw E3DSError(cErr3DSWrongDatabase);
    FLocalList[index] = ReadMaterialRecord(db, list.List[index].Chunk);
  }
  return FLocalList[index].get();
}

TMaterial3DS* TMaterialList::MaterialByName(std::string_view name) {
  const TChunkList3DS& list = FOwner->Database().MatList();
  // The name index is built once per load. emplace keeps the first entry for a repeated name, so
  // "Wood" at 2 and "WOOD" at 5 both resolve to entry 2.
  if (FByName.empty())
    for (uint32_t i = 0; i < list.Count; ++i) FByName.emplace(UpperASCII(list.List[i].NameStr), i);
  // Every entry up to the match is read, in order: a broken entry before it fails the lookup,
  // as the import expects. The cache and FReadUpTo keep repeated lookups cheap.
  const auto it = FByName.find(UpperASCII(name));
  // For a match at entry 3 with FReadUpTo at 0, entries 0 to 3 are read. When nothing matches, all
  // Count entries are read before nullptr is returned.
  const uint32_t last = it == FByName.end() ? list.Count : it->second + 1;
  // FReadUpTo advances only after Material returns. A broken entry therefore stays unmarked, and
  // every later lookup reaching it throws again.
  for (; FReadUpTo < last; ++FReadUpTo) Material(int(FReadUpTo));
  return it == FByName.end() ? nullptr : Material(int(it->second));
}

// ---- named objects -------------------------------------------------------------------------

void TObjectList::Count() {
  // Classification runs once per load, and ClearList clears FCounted.
  if (FCounted) return;
  TDatabase3DS& db = FOwner->Database();
  // Without a tree nothing is recorded and FCounted stays false, so the first call after a load
  // does the work.
  if (!db.HasTree()) return;
  for (const TChunkListEntry3DS& e : db.ObjList().List) {
    // FindChunk searches the whole subtree of the entry. One named object can fall into several
    // lists; for example, an entry holding both a triangle object and a camera counts as a mesh
    // and as a camera.
    if (db.FindChunk(e.Chunk, N_TRI_OBJECT) != cNoChunk) FMeshChunks.push_back(e.Chunk);
    if (const TChunkIndex dl = db.FindChunk(e.Chunk, N_DIRECT_LIGHT); dl != cNoChunk)
      (db.FindChunk(dl, DL_SPOTLIGHT) != cNoChunk ? FSpotChunks : FOmniChunks).push_back(e.Chunk);
    if (db.FindChunk(e.Chunk, N_CAMERA) != cNoChunk) FCameraChunks.push_back(e.Chunk);
  }
  FCounted = true;
}

void TObjectList::ClearList() {
  FCounted = false;
  FMeshChunks.clear();
  FOmniChunks.clear();
  FSpotChunks.clear();
  FCameraChunks.clear();
  FMeshList.clear();
  FOmniList.clear();
  FSpotList.clear();
  FCameraList.clear();
}

int TObjectList::MeshCount() {
  Count();
  return int(FMeshChunks.size());
}
int TObjectList::OmniLightCount() {
  Count();
  return int(FOmniChunks.size());
}
int TObjectList::SpotLightCount() {
  Count();
  return int(FSpotChunks.size());
}
int TObjectList::CameraCount() {
  Count();
  return int(FCameraChunks.size());
}

TMesh3DS* TObjectList::Mesh(int index) {
  Count();
  TDatabase3DS& db = FOwner->Database();
  return Cached(FMeshList, FMeshChunks, index, [&db](TChunkIndex c) {
    const uint16_t top = db.Chunk(0).Tag;
    // Only meshes require a mesh or project file here; lights and cameras are read whatever the
    // top chunk is.
    if (top != M3DMAGIC && top != CMAGIC) throw E3DSError(cErr3DSWrongDatabase);
    return ReadMeshRecord(db, c);
  });
}

TLight3DS* TObjectList::OmniLight(int index) {
  Count();
  TDatabase3DS& db = FOwner->Database();
  return Cached(FOmniList, FOmniChunks, index,
                [&db](TChunkIndex c) { return ReadLightRecord(db, c, false); });
}

TLight3DS* TObjectList::SpotLight(int index) {
  Count();
  TDatabase3DS& db = FOwner->Database();
  return Cached(FSpotList, FSpotChunks, index,
                [&db](TChunkIndex c) { return ReadLightRecord(db, c, true); });
}

TCamera3DS* TObjectList::Camera(int index) {
  Count();
  TDatabase3DS& db = FOwner->Database();
  return Cached(FCameraList, FCameraChunks, index,
                [&db](TChunkIndex c) { return ReadCameraRecord(db, c); });
}

// ---- keyframer -----------------------------------------------------------------------------

void TKeyFramer::Count() {
  if (FCounted) return;
  TDatabase3DS& db = FOwner->Database();
  if (!db.HasTree()) return;
  for (const TChunkListEntry3DS& e : db.NodeList().List) {
    // Nodes are sorted by their own tag in list order. Tags other than these five are skipped.
    switch (db.Chunk(e.Chunk).Tag) {
      case OBJECT_NODE_TAG:
        FMeshNodes.push_back(e.Chunk);
        break;
      case LIGHT_NODE_TAG:
        FOmniNodes.push_back(e.Chunk);
        break;
      case SPOTLIGHT_NODE_TAG:
        FSpotNodes.push_back(e.Chunk);
        break;
      case CAMERA_NODE_TAG:
        FCameraNodes.push_back(e.Chunk);
        break;
      case AMBIENT_NODE_TAG:
        // Only the first ambient node is kept, and later ones are ignored.
        if (FAmbientNode == cNoChunk) FAmbientNode = e.Chunk;
        break;
      default:
        break;
    }
  }
  FCounted = true;
}

void TKeyFramer::ClearList() {
  FCounted = false;
  FAmbientRead = false;
  FSettings.reset();
  FMeshNodes.clear();
  FOmniNodes.clear();
  FSpotNodes.clear();
  FCameraNodes.clear();
  FAmbientNode = cNoChunk;
  FMeshMotionList.clear();
  FOmniMotionList.clear();
  FSpotMotionList.clear();
  FCameraMotionList.clear();
  FAmbientMotion.reset();
}

const TKFSets3DS& TKeyFramer::Settings() {
  // If ReadKFSettings throws, FSettings stays empty, so the next call reads again.
  if (!FSettings) FSettings = std::make_unique<TKFSets3DS>(ReadKFSettings(FOwner->Database()));
  return *FSettings;
}

int TKeyFramer::MeshMotionCount() {
  Count();
  return int(FMeshNodes.size());
}
int TKeyFramer::OmniLightMotionCount() {
  Count();
  return int(FOmniNodes.size());
}
int TKeyFramer::SpotLightMotionCount() {
  Count();
  return int(FSpotNodes.size());
}
int TKeyFramer::CameraMotionCount() {
  Count();
  return int(FCameraNodes.size());
}

TKFMesh3DS* TKeyFramer::MeshMotion(int index) {
  Count();
  TDatabase3DS& db = FOwner->Database();
  return Cached(FMeshMotionList, FMeshNodes, index,
                [&db](TChunkIndex c) { return ReadMeshMotion(db, c); });
}

TKFOmni3DS* TKeyFramer::OmniLightMotion(int index) {
  Count();
  TDatabase3DS& db = FOwner->Database();
  return Cached(FOmniMotionList, FOmniNodes, index,
                [&db](TChunkIndex c) { return ReadOmniMotion(db, c); });
}

TKFSpot3DS* TKeyFramer::SpotLightMotion(int index) {
  Count();
  TDatabase3DS& db = FOwner->Database();
  return Cached(FSpotMotionList, FSpotNodes, index,
                [&db](TChunkIndex c) { return ReadSpotMotion(db, c); });
}

TKFCamera3DS* TKeyFramer::CameraMotion(int index) {
  Count();
  TDatabase3DS& db = FOwner->Database();
  return Cached(FCameraMotionList, FCameraNodes, index,
                [&db](TChunkIndex c) { return ReadCameraMotion(db, c); });
}

TKFAmbient3DS* TKeyFramer::AmbientLightMotion() {
  Count();
  // FAmbientRead is set only after a successful read. With no ambient node, every call returns
  // nullptr without reading anything.
  if (!FAmbientRead && FAmbientNode != cNoChunk) {
    FAmbientMotion = ReadAmbientMotion(FOwner->Database(), FAmbientNode);
    FAmbientRead = true;
  }
  return FAmbientMotion.get();
}

// ---- the file ------------------------------------------------------------------------------

TFile3DS::TFile3DS() = default;
TFile3DS::~TFile3DS() = default;

// The cached chunk indexes point into the tree being released, so every list is reset together
// with the database.
void TFile3DS::ClearLists() {
  FMaterialList.ClearList();
  FObjectList.ClearList();
  FKeyFramer.ClearList();
  FDatabase.Clear();
}

void TFile3DS::Load(TByteBuffer bytes, const std::string& label) {
  ClearLists();
  // FFileName is emptied before loading, so a failed load leaves it empty. Only LoadFromFile sets
  // it, and only after Load succeeds; the label passed on serves error messages.
  FFileName.clear();
  FDatabase.Load(std::move(bytes), label, OnLoadProgress);
}

void TFile3DS::LoadFromStream(std::istream& stream) {
  Load(ReadStreamBytes(stream), "(stream)");
}

void TFile3DS::LoadFromFile(const std::string& fileName) {
  std::FILE* f = std::fopen(fileName.c_str(), "rb");
  // errno is read right after fopen fails, before another call can change it.
  if (!f) throw E3DSError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
  TByteBuffer bytes;
  // The size is found by seeking to the end. A failed seek, an ftell of -1 or a short read all end
  // in the same read error, and the file is closed on every path before throwing.
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(size_t(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  if (!ok) throw E3DSError("Cannot read file \"" + fileName + "\"");
  Load(std::move(bytes), fileName);
  FFileName = fileName;
}

void TFile3DS::LoadFromMemory(const void* data, size_t size, const std::string& name) {
  // The caller's `size` bytes are copied into a new buffer, so `data` must hold at least that
  // many.
  const auto* p = static_cast<const uint8_t*>(data);
  LoadFromBytes(TByteBuffer(p, p + size), name);
}

void TFile3DS::LoadFromBytes(TByteBuffer bytes, const std::string& name) {
  Load(std::move(bytes), name.empty() ? "(memory)" : name);
}

TDBType3DS TFile3DS::DatabaseType() const {
  if (!FDatabase.HasTree()) return TDBType3DS::dbUnknown;
  switch (FDatabase.Chunk(0).Tag) {
    case M3DMAGIC:
      return TDBType3DS::dbMeshFile;
    case CMAGIC:
      return TDBType3DS::dbProjectFile;
    case MLIBMAGIC:
      return TDBType3DS::dbMaterialFile;
    default:
      return TDBType3DS::dbUnknown;
  }
}

TReleaseLevel TFile3DS::DatabaseRelease() {
  // The release is read only from an M3D_VERSION that is a direct child of the top chunk. Value
  // throws when that chunk's payload is not an int32_t.
  const TChunkIndex v = FDatabase.FindChild(FDatabase.TopChunk(), M3D_VERSION);
  return v == cNoChunk ? TReleaseLevel::rlReleaseNotKnown : Release(FDatabase.Value<int32_t>(v));
}

TReleaseLevel TFile3DS::MeshRelease() {
  // MeshRelease searches the whole tree for the first MDATA, then takes only a direct MESH_VERSION
  // child of it.
  const TChunkIndex md = FDatabase.HasTree() ? FDatabase.FindChunk(0, MDATA) : cNoChunk;
  const TChunkIndex v = FDatabase.FindChild(md, MESH_VERSION);
  return v == cNoChunk ? TReleaseLevel::rlReleaseNotKnown : Release(FDatabase.Value<int32_t>(v));
}

}  // namespace ukh
