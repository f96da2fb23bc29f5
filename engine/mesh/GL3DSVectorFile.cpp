// The 3DS import: mesh records become mesh objects of the owner mesh.
#include "engine/mesh/GL3DSVectorFile.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <istream>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "engine/formats/File3DS.h"
#include "engine/formats/StreamBytes.h"
#include "engine/gl/GLMaterialLibrary.h"
#include "engine/gl/GLTexture.h"
#include "engine/mesh/FGVertexIndexList.h"
#include "engine/mesh/GLBaseMesh.h"
#include "engine/mesh/GLFile3DSCamera.h"
#include "engine/mesh/GLFile3DSLight.h"
#include "engine/mesh/GLMeshObjectList.h"

namespace ukh {

namespace {

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

TMatrix4f ReferenceMatrix(const TMesh3DS* mesh) {
  if (!mesh) return IdentityHmgMatrix;
  const TMeshMatrix& l = mesh->LocMatrix;
  TMatrix4f m;
  m.X = {l[0], l[1], l[2], 0};
  m.Y = {l[3], l[4], l[5], 0};
  m.Z = {l[6], l[7], l[8], 0};
  m.W = {l[9], l[10], l[11], 1};
  // Mirrored axes: the 3x3 part has a negative determinant.
  const float det = l[0] * (l[4] * l[8] - l[5] * l[7]) - l[1] * (l[3] * l[8] - l[5] * l[6]) +
                    l[2] * (l[3] * l[7] - l[4] * l[6]);
  InvertMatrix(m);
  if (det < 0) {
    // Half a turn about y.
    for (TVector4f* row : {&m.X, &m.Y, &m.Z, &m.W}) {
      row->X = -row->X;
      row->Z = -row->Z;
    }
  }
  return m;
}

// Smoothing-group splitting of one mesh, written straight into the mesh object's lists:
// they are sized once for the most vertices splitting can make (a new vertex per corner, up
// to the limit), which the file's face count bounds, and trimmed at the end.
// The vertex standing for (v, smoothing group b) is found through a short chain per vertex:
// most vertices meet one or two groups, and a table of 32 slots per vertex touched a page of
// memory for every 32 vertices, several times the file's size on a large model.
struct TSplitter {
  struct TSlot {
    int32_t Vertex;
    int32_t Next;
    int32_t Bit;
  };
  TVector3f *P = nullptr, *N = nullptr, *T = nullptr;
  std::unique_ptr<uint8_t[]> Used;
  std::unique_ptr<uint32_t[]> SlotMask;  // bit b: slot (v, b) holds a vertex
  std::unique_ptr<int32_t[]> FirstSlot;  // read only where the mask is not empty
  std::unique_ptr<TSlot[]> SlotStore;    // appended to, each slot set once
  int SlotCount = 0;
  int Counter = 0;

  // Every vertex gets one slot when first used and a split two: twice the vertices at most.
  // Without smoothing groups there are no slots.
  TSplitter(int cap, bool smoothing) : Used(new uint8_t[size_t(cap)]) {
    if (!smoothing) return;
    SlotMask.reset(new uint32_t[size_t(cap)]);
    FirstSlot.reset(new int32_t[size_t(cap)]);
    SlotStore.reset(new TSlot[size_t(cap) * 2]);
  }

  int Split(int v, const TVector3f& n) {
    const int d = Counter++;
    P[d] = P[v];
    N[d] = n;
    if (T) T[d] = T[v];
    Used[size_t(d)] = 1;
    SlotMask[size_t(d)] = 0;
    return d;
  }
  void SetSlot(int v, int b, int d) {
    const int32_t next = SlotMask[size_t(v)] != 0 ? FirstSlot[size_t(v)] : -1;
    SlotStore[size_t(SlotCount)] = {d, next, b};
    FirstSlot[size_t(v)] = SlotCount++;
    SlotMask[size_t(v)] |= 1u << b;
  }
  // The slot (v, b), which the mask says is set.
  int Slot(int v, int b) const {
    int e = FirstSlot[size_t(v)];
    while (SlotStore[size_t(e)].Bit != b) e = SlotStore[size_t(e)].Next;
    return SlotStore[size_t(e)].Vertex;
  }
};

// l x r in single precision, as the import's face normals are taken.
TVector3f FaceCross(TVector3f l, TVector3f r) {
  return {l.Y * r.Z - l.Z * r.Y, l.Z * r.X - l.X * r.Z, l.X * r.Y - l.Y * r.X};
}

float Square(const TVector3f& u) {
  return u.X * u.X + u.Y * u.Y + u.Z * u.Z;
}
void Scale(TVector3f& u, float n2, float f) {
  if (n2 > 0) u = {u.X * f, u.Y * f, u.Z * f};
}

// `u` scaled to unit length, a zero vector left zero: what NormalizeAll does to each vector.
TVector3f Unit(TVector3f u) {
  const float n2 = Square(u);
  Scale(u, n2, 1.0f / std::sqrt(n2));
  return u;
}

// Every vector scaled to unit length; zero vectors stay zero. Single precision, as the one
// pass over the normals is a fair share of the import; the square roots and divisions four at
// a time (the same operations lane by lane), as one after the other they wait on each other.
void NormalizeAll(TVector3f* v, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const simd::TF4 n2{Square(v[i]), Square(v[i + 1]), Square(v[i + 2]), Square(v[i + 3])};
    const simd::TF4 f = simd::TF4{1, 1, 1, 1} / simd::Sqrt(n2);
    for (int k = 0; k < 4; ++k) Scale(v[i + k], n2[k], f[k]);
  }
  for (; i < count; ++i) v[i] = Unit(v[i]);
}

// Room for `cap` items, the count left as it is; the storage is written through List().
void Reserve(TGLBaseList& list, int cap) {
  list.Clear();
  list.SetCapacity(cap);
}
void Finish(TGLBaseList& list, int count) {
  list.SetOption(TGLBaseListOption::bloSetCountResetsMemory, false);
  list.SetCount(count);
  list.SetOption(TGLBaseListOption::bloSetCountResetsMemory, true);
  list.SetCapacity(count);
  list.IncRevision();
}

}  // namespace

namespace {

// Where a texture named in a model is looked for: a relative name is opened from the working
// directory.
std::string TextureFolder(const std::string& fileName) {
  std::error_code ec;
  const std::filesystem::path p(fileName);
  const std::filesystem::path folder =
      p.is_absolute() ? p.parent_path() : std::filesystem::current_path(ec) / p.parent_path();
  std::string text = folder.lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The reader takes a file of any first chunk as an empty database; importing one is a
// mistake worth naming (a material library, or not 3DS at all).
void RequireModelFile(TFile3DS& reader, const std::string& name) {
  const TDBType3DS kind = reader.DatabaseType();
  if (kind == TDBType3DS::dbMeshFile || kind == TDBType3DS::dbProjectFile) return;
  char tag[16];
  std::snprintf(tag, sizeof tag, "0x%04X",
                reader.Database().HasTree() ? unsigned(reader.Database().Chunk(0).Tag) : 0u);
  throw EGLFile3DS("\"" + name + "\" is not a 3DS file of a model: its first chunk is " + tag +
                   (kind == TDBType3DS::dbMaterialFile ? " (MLIBMAGIC, a material library)" : "") +
                   ", where a model starts with 0x4D4D (M3DMAGIC) or 0xC23D (CMAGIC)");
}

// Empty morph targets per import, shared by its objects.
constexpr int64_t cMorphTargetBudget = 65536;
// Objects per import. The keyframer numbers its nodes with signed 16-bit IDs, so a scene the
// format can animate has no more; the cap keeps a small file of empty objects from taking
// hundreds of megabytes (each object costs a few kilobytes, with its library material).
constexpr int64_t cMaxImportObjects = 32768;

class TImport {
 public:
  TImport(TGL3DSVectorFile& file, TGLBaseMesh& owner, TFile3DS& reader)
      : FFile(file), FOwner(owner), FReader(reader) {}
  void Run();

 private:
  std::string Where() const { return " in " + FFile.ResourceName(); }
  void ImportMesh(TMesh3DS& mesh, int meshIndex);
  void AddMorphTargets(TGLMorphableMeshObject& mo) const {
    for (int i = 0; i < FMorphTargets; ++i) TGLMeshMorphTarget::CreateOwned(mo.MorphTargets());
  }
  std::string LibMaterialName(const std::string& name);
  int LightmapIndex(const std::string& name, bool& found);
  void LoadTexture(TGLTexture& texture, const std::string& fileName, const char* kind);

  TGL3DSVectorFile& FFile;
  TGLBaseMesh& FOwner;
  TFile3DS& FReader;
  int FMorphTargets = 0;
  bool FInvertNormals = false;
  std::unordered_map<const TGLLibMaterial*, int> FLightmapIndex;
};

void TImport::LoadTexture(TGLTexture& texture, const std::string& fileName, const char* kind) {
  std::string error;
  if (!TryLoadTexture(texture, fileName, error) && !FOwner.IgnoreMissingTextures())
    throw EGLFile3DS(std::string("Loading ") + kind + " map texture failed: " + error + " in " +
                     TextureFolder(fileName));
}

std::string TImport::LibMaterialName(const std::string& name) {
  TMaterial3DS* mat = FReader.Materials().MaterialByName(name);
  if (!mat)
    throw EAssertionFailed("Material \"" + name + "\" used by a mesh is not defined" + Where());
  TGLMaterialLibrary* lib = FOwner.MaterialLibrary();
  if (!lib) return {};
  if (lib->GetLibMaterialByName(name)) return name;
  TGLLibMaterial& lm = lib->AddMaterial(name);
  TGLFaceProperties& front = lm.Material().FrontProperties();
  front.Ambient().SetColor({mat->Ambient.R, mat->Ambient.G, mat->Ambient.B, 1});
  front.Diffuse().SetColor(
      {mat->Diffuse.R, mat->Diffuse.G, mat->Diffuse.B, 1 - std::fabs(mat->Transparency)});
  const float ss = mat->ShinStrength;
  front.Specular().SetColor(
      {mat->Specular.R * ss, mat->Specular.G * ss, mat->Specular.B * ss, 1 * ss});
  const double shin = std::max(0.0, std::nearbyint(double(mat->Shininess) * 128.0));
  front.SetShininess(TGLShininess(uint32_t(std::min(shin, 4294967295.0)) & 0xFF));
  if (mat->Transparency != 0) lm.Material().SetBlendingMode(bmTransparency);
  const std::string tex = Trim(mat->Texture.Map.NameStr);
  if (!tex.empty()) {
    TGLTexture& t = lm.Material().Texture();
    LoadTexture(t, tex, "diffuse");
    t.SetEnabled(true);
    t.SetTextureMode(tmModulate);
  }
  const std::string opa = Trim(mat->Opacity.Map.NameStr);
  if (!opa.empty()) {
    TGLLibMaterial& om = lib->AddMaterial(opa);
    TGLTexture& t = om.Material().Texture();
    LoadTexture(t, opa, "opacity");
    t.SetEnabled(true);
    t.SetImageAlpha(tiaAlphaFromIntensity);
    t.SetTextureMode(tmModulate);
    lm.SetTexture2Name(om.Name());
    lm.Material().Texture().SetEnabled(true);
  }
  const std::string bump = Trim(mat->Bump.Map.NameStr);
  if (!bump.empty()) {
    TGLLibMaterial& bm = lib->AddMaterial(bump);
    TGLTexture& t = bm.Material().Texture();
    LoadTexture(t, bump, "bump");
    t.SetEnabled(true);
    t.SetImageAlpha(tiaAlphaFromIntensity);
    t.SetTextureMode(tmModulate);
    lm.Material().Texture().SetEnabled(true);
  }
  return name;
}

int TImport::LightmapIndex(const std::string& name, bool& found) {
  TGLMaterialLibrary* lib = FOwner.LightmapLibrary();
  if (!lib) return -1;
  TMaterial3DS* mat = FReader.Materials().MaterialByName(name);
  if (!mat) return -1;
  const std::string map = Trim(mat->IllumMap.Map.NameStr);
  if (map.empty()) return -1;
  // The index of every library material, kept as materials are added, so that each group
  // costs a lookup rather than a scan of the library.
  const auto& all = lib->Materials();
  if (FLightmapIndex.empty())
    for (size_t i = 0; i < all.size(); ++i) FLightmapIndex.emplace(all[i].get(), int(i));
  TGLLibMaterial* lm = lib->GetLibMaterialByName(map);
  if (!lm) {
    lm = &lib->AddMaterial(map);
    FLightmapIndex.emplace(lm, int(all.size()) - 1);
    TGLTexture& t = lm->Material().Texture();
    LoadTexture(t, map, "light");
    t.SetEnabled(true);
    t.SetTextureMode(tmModulate);
  }
  found = true;
  if (const auto it = FLightmapIndex.find(lm); it != FLightmapIndex.end()) return it->second;
  // Added behind the index's back: the lightmap library is also the material library.
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].get() == lm) return FLightmapIndex.emplace(lm, int(i)).first->second;
  return -1;
}

void TImport::ImportMesh(TMesh3DS& mesh, int meshIndex) {
  const int nv = int(std::min<size_t>(mesh.NVertices, mesh.VertexArray.size()));
  const int nf = int(mesh.FaceArray.size());
  // Faces and material groups are checked before anything is built from them: the largest
  // corner first, in a loop without branches, and the first bad face only when there is one.
  int largest = -1;
  for (const TFace3DS& face : mesh.FaceArray)
    largest = std::max(largest, int(std::max({face.V1, face.V2, face.V3})));
  for (int f = 0; f < nf && largest >= nv; ++f) {
    const TFace3DS& face = mesh.FaceArray[size_t(f)];
    for (uint16_t c : {face.V1, face.V2, face.V3})
      if (c >= nv)
        throw EGLFile3DS("Face " + std::to_string(f) + " of mesh \"" + mesh.NameStr +
                         "\" uses vertex " + std::to_string(c) + ", but the mesh has " +
                         std::to_string(nv) + " vertices" + Where());
  }
  for (const TObjMat3DS& g : mesh.MatArray)
    for (uint16_t fn : g.FaceIndex)
      if (fn >= nf)
        throw EGLFile3DS("Material group \"" + g.NameStr + "\" of mesh \"" + mesh.NameStr +
                         "\" lists face " + std::to_string(fn) + ", but the mesh has " +
                         std::to_string(nf) + " faces" + Where());

  auto moOwned = std::make_unique<TGLFile3DSMeshObject>();
  TGLFile3DSMeshObject& mo = *FOwner.MeshObjects().Add(std::move(moOwned));
  mo.SetName(mesh.NameStr);
  AddMorphTargets(mo);
  mo.SetMode(TGLMeshObjectMode::momFaceGroups);
  (void)meshIndex;

  const bool hasTex = mesh.NTextVerts > 0;
  const bool smoothing = !mesh.SmoothArray.empty();
  const int cap = std::max(nv, std::min(cMax3DSVertices, nv + 3 * nf));
  TSplitter s(cap, smoothing);
  Reserve(mo.Vertices(), cap);
  Reserve(mo.Normals(), cap);
  s.P = mo.Vertices().List();
  s.N = mo.Normals().List();
  if (hasTex) {
    Reserve(mo.TexCoords(), cap);
    s.T = mo.TexCoords().List();
  }
  if (nv > 0) {
    std::memcpy(s.P, mesh.VertexArray.data(), size_t(nv) * sizeof(TVector3f));
    std::memset(s.Used.get(), 0, size_t(nv));  // a vertex's slots are cleared at its first use
  }
  if (hasTex) {
    // Missing texture vertices are taken as (0, 0).
    const int nt = int(std::min(size_t(nv), mesh.TextArray.size()));
    for (int j = 0; j < nt; ++j)
      s.T[j] = {mesh.TextArray[size_t(j)].U, mesh.TextArray[size_t(j)].V, 0};
    for (int j = nt; j < nv; ++j) s.T[j] = {0, 0, 0};
  }
  s.Counter = nv;

  const uint32_t* smooth = mesh.SmoothArray.data();
  const size_t nSmooth = mesh.SmoothArray.size();
  TFace3DS* faces = mesh.FaceArray.data();
  for (int f = 0; f < nf; ++f) {
    TFace3DS& face = faces[f];
    const TVector3f p1 = s.P[face.V1], p2 = s.P[face.V2], p3 = s.P[face.V3];
    const TVector3f a{p1.X - p2.X, p1.Y - p2.Y, p1.Z - p2.Z};
    const TVector3f b{p3.X - p2.X, p3.Y - p2.Y, p3.Z - p2.Z};
    // By value: through a reference the vectors go to memory and are read back across two
    // stores, which the processor cannot forward.
    const TVector3f n = FInvertNormals ? FaceCross(a, b) : FaceCross(b, a);
    // Each corner in turn, kept in a register: written to a small array, the corners would be
    // read back wider than they were stored, which stalls the processor.
    if (!smoothing) {
      // Each vertex ends with the normal of one face: normalised here once for the face's
      // three corners rather than once per vertex afterwards.
      const TVector3f u = Unit(n);
      auto place = [&](int v) -> uint16_t {
        if (s.Used[size_t(v)] && s.Counter < cMax3DSVertices) {
          // No face refers to the copy by its original index, so it needs no flags.
          const int d = s.Counter++;
          s.P[d] = s.P[v];
          s.N[d] = u;
          if (s.T) s.T[d] = s.T[v];
          return uint16_t(d);
        }
        s.N[v] = u;
        s.Used[size_t(v)] = 1;
        return uint16_t(v);
      };
      face.V1 = place(face.V1);
      face.V2 = place(face.V2);
      face.V3 = place(face.V3);
    } else {
      const uint32_t g = size_t(f) < nSmooth ? smooth[f] : 0;
      const int bit = g ? std::countr_zero(g) : 0;
      auto place = [&](int v) -> uint16_t {
        if (!s.Used[size_t(v)]) {
          s.N[v] = n;
          s.SlotMask[size_t(v)] = 0;
          if (g != 0) s.SetSlot(v, bit, v);
          s.Used[size_t(v)] = 1;
        } else if (g != 0) {
          if (s.SlotMask[size_t(v)] & (1u << bit)) {
            const int t = s.Slot(v, bit);
            TVector3f& sum = s.N[t];
            sum = {sum.X + n.X, sum.Y + n.Y, sum.Z + n.Z};
            return uint16_t(t);
          }
          if (s.Counter < cMax3DSVertices) {
            const int d = s.Split(v, n);
            s.SetSlot(v, bit, d);
            s.SetSlot(d, bit, d);
            return uint16_t(d);
          }
        } else if (s.Counter < cMax3DSVertices) {
          return uint16_t(s.Split(v, n));
        }
        return uint16_t(v);
      };
      face.V1 = place(face.V1);
      face.V2 = place(face.V2);
      face.V3 = place(face.V3);
    }
  }
  if (s.Counter > cap) throw EAssertionFailed();
  // A vertex's normal is set when a face first uses it: only the vertices of no face are left
  // to their zero normal, rather than zeroing all of them before the faces overwrite most.
  for (int v = 0; v < nv; ++v)
    if (!s.Used[size_t(v)]) s.N[v] = {0, 0, 0};
  const int count = s.Counter;
  Finish(mo.Vertices(), count);
  if (smoothing) NormalizeAll(s.N, count);
  Finish(mo.Normals(), count);
  if (hasTex) Finish(mo.TexCoords(), count);

  bool lightmaps = false;
  if (!mesh.MatArray.empty()) {
    for (const TObjMat3DS& g : mesh.MatArray) {
      TFGVertexIndexList* fg = TFGVertexIndexList::CreateOwned(mo.FaceGroups());
      fg->SetMode(TGLFaceGroupMeshMode::fgmmTriangles);
      fg->SetMaterialName(LibMaterialName(g.NameStr));
      fg->SetLightMapIndex(LightmapIndex(g.NameStr, lightmaps));
      TGLIntegerList& list = fg->VertexIndices();
      Reserve(list, int(g.FaceIndex.size()) * 3);
      int32_t* out = list.List();
      for (uint16_t fn : g.FaceIndex) {
        const TFace3DS& face = faces[fn];
        *out++ = face.V1;
        *out++ = face.V2;
        *out++ = face.V3;
      }
      Finish(list, int(g.FaceIndex.size()) * 3);
    }
  } else {
    TFGVertexIndexList* fg = TFGVertexIndexList::CreateOwned(mo.FaceGroups());
    if (TGLMaterialLibrary* lib = FOwner.MaterialLibrary())
      fg->SetMaterialName(lib->AddMaterial(lib->MakeUniqueName("LibMaterial", nullptr)).Name());
    TGLIntegerList& list = fg->VertexIndices();
    Reserve(list, nf * 3);
    int32_t* out = list.List();
    for (int f = 0; f < nf; ++f) {
      *out++ = faces[f].V1;
      *out++ = faces[f].V2;
      *out++ = faces[f].V3;
    }
    Finish(list, nf * 3);
  }
  if (lightmaps) mo.LightMapTexCoords().Assign(mo.TexCoords());
}

void TImport::Run() {
  FInvertNormals = FFile.NormalsOrientation() != TGLMeshNormalsOrientation::mnoDefault;
  TObjectList& objects = FReader.Objects();
  TKeyFramer& kf = FReader.KeyFramer();
  const TKFSets3DS& sets = kf.Settings();
  const int64_t targets = int64_t(sets.Seg.SegEnd) - int64_t(sets.Seg.SegBegin) + 1;
  const int meshCount = objects.MeshCount();
  // The objects the import makes: one per mesh, per keyframer object node that names no mesh,
  // per light and per camera.
  int64_t objectCount = int64_t(meshCount) + objects.OmniLightCount() + objects.SpotLightCount() +
                        objects.CameraCount();
  {
    std::unordered_set<std::string> names;
    for (int i = 0; i < meshCount; ++i) names.insert(objects.Mesh(i)->NameStr);
    for (int i = 0; i < kf.MeshMotionCount(); ++i)
      objectCount += names.insert(kf.MeshMotion(i)->NameStr).second ? 1 : 0;
  }
  if (objectCount > cMaxImportObjects)
    throw EGLFile3DS("\"" + FFile.ResourceName() + "\" holds " + std::to_string(objectCount) +
                     " objects (meshes, keyframer nodes, lights and cameras); a model may have " +
                     std::to_string(cMaxImportObjects));
  // The targets stay empty (playback is off) but each costs an allocation. The segment comes
  // from the file, so both the count per object and the total are capped; a model of up to
  // cMorphTargetBudget / 31 objects keeps the default segment's 31 targets per object.
  const int64_t share = objectCount > 0 ? cMorphTargetBudget / objectCount : cMorphTargetBudget;
  FMorphTargets = int(std::clamp<int64_t>(targets, 0, std::min<int64_t>(1024, share)));

  for (int i = 0; i < meshCount; ++i) ImportMesh(*objects.Mesh(i), i);

  TGLMeshObjectList& list = FOwner.MeshObjects();
  const int motions = kf.MeshMotionCount();
  std::unordered_map<std::string, bool> meshNames;
  for (int i = 0; i < list.Count(); ++i) meshNames.emplace(list[i]->Name(), true);
  for (int i = 0; i < motions; ++i) {
    TKFMesh3DS* m = kf.MeshMotion(i);
    if (meshNames.count(m->NameStr)) continue;
    auto mo = std::make_unique<TGLFile3DSMeshObject>();
    mo->SetName(m->NameStr);
    TGLFile3DSMeshObject* p = list.Add(std::move(mo));
    AddMorphTargets(*p);
    p->LoadAnimation(m);
    meshNames.emplace(m->NameStr, true);
  }

  std::unordered_map<std::string, int> firstMesh, firstMotion;
  for (int i = 0; i < meshCount; ++i) firstMesh.emplace(Upper(objects.Mesh(i)->NameStr), i);
  for (int i = 0; i < motions; ++i) firstMotion.emplace(Upper(kf.MeshMotion(i)->NameStr), i);
  for (int i = 0; i < meshCount; ++i) {
    const std::string& name = objects.Mesh(i)->NameStr;
    auto* mo = dynamic_cast<TGLFile3DSMeshObject*>(list.FindMeshByName(name));
    if (!mo) continue;
    const std::string key = Upper(name);
    const auto mi = firstMesh.find(key);
    mo->RefTransf().ModelMatrix = ReferenceMatrix(objects.Mesh(mi->second));
    const auto ki = firstMotion.find(key);
    if (ki != firstMotion.end()) mo->LoadAnimation(kf.MeshMotion(ki->second));
  }

  for (int i = 0; i < objects.OmniLightCount(); ++i) {
    auto* lo = list.Add(std::make_unique<TGLFile3DSOmniLightObject>());
    AddMorphTargets(*lo);
    lo->LoadData(FOwner, *objects.OmniLight(i));
    if (i < kf.OmniLightMotionCount()) lo->LoadAnimation(kf.OmniLightMotion(i));
  }
  for (int i = 0; i < objects.SpotLightCount(); ++i) {
    auto* lo = list.Add(std::make_unique<TGLFile3DSSpotLightObject>());
    AddMorphTargets(*lo);
    lo->LoadData(FOwner, *objects.SpotLight(i));
    if (i < kf.SpotLightMotionCount()) lo->LoadAnimation(kf.SpotLightMotion(i));
  }
  for (int i = 0; i < objects.CameraCount(); ++i) {
    auto* co = list.Add(std::make_unique<TGLFile3DSCameraObject>());
    AddMorphTargets(*co);
    co->LoadData(FOwner, *objects.Camera(i));
    if (i < kf.CameraMotionCount()) co->LoadAnimation(kf.CameraMotion(i));
  }
}

}  // namespace

namespace {

void ImportFrom(TFile3DS& reader, TGL3DSVectorFile& file, TGLBaseMesh& owner) {
  RequireModelFile(reader, file.ResourceName());
  TImport(file, owner, reader).Run();
}

}  // namespace

// The bytes go to the reader as they are: a second copy of the file would live through the
// whole import.
void TGL3DSVectorFile::LoadFromStream(std::istream& stream) {
  TFile3DS reader;
  reader.LoadFromBytes(ReadStreamBytes(stream), ResourceName());
  ImportFrom(reader, *this, *Owner());
}

void TGL3DSVectorFile::LoadFromMemory(const void* data, size_t size) {
  TFile3DS reader;
  reader.LoadFromMemory(data, size, ResourceName());
  ImportFrom(reader, *this, *Owner());
}

void Register3DSVectorFileFormats(TGLVectorFileFormatsList& list) {
  TGLVectorFileClass cls{"TGL3DSVectorFile",
                         [](TGLBaseMesh* owner) -> std::unique_ptr<TGLVectorFile> {
                           return std::make_unique<TGL3DSVectorFile>(owner);
                         },
                         {"TGLVectorFile", "TGLDataFile"}};
  list.Add("3ds", "3D Studio files", cls);
  list.Add("prj", "3D Studio project files", cls);
}

}  // namespace ukh
