// OBJ documents into mesh objects and back, and their MTL materials into the mesh's library.
#include "engine/mesh/GLFileOBJ.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <unordered_map>

#include "engine/formats/ObjFile.h"
#include "engine/formats/StreamBytes.h"
#include "engine/gl/GLMaterialLibrary.h"
#include "engine/gl/GLTexture.h"
#include "engine/mesh/FGVertexIndexList.h"
#include "engine/mesh/GLBaseMesh.h"

namespace ukh {

namespace {

namespace fs = std::filesystem;

// The position, texture and normal indices of one corner; a negative index marks an element the
// corner lacks.
struct TCornerKey {
  int32_t V, T, N;
  friend bool operator==(const TCornerKey&, const TCornerKey&) = default;
};
struct TCornerHash {
  size_t operator()(const TCornerKey& k) const {
    // Each index goes through uint32_t first, so a negative index such as -1 hashes to a defined
    // value.
    return (size_t(uint32_t(k.V)) * 0x9E3779B97F4A7C15ull) ^ (size_t(uint32_t(k.T)) << 21) ^
           size_t(uint32_t(k.N)) * 0xC2B2AE3D27D4EB4Full;
  }
};

// Whether the object's corners use its own elements in step: corner vertex i of the object
// with its texture coordinate i and normal i (as this file writes them).
bool InStep(const TObjObject& o, bool& tex, bool& nrm) {
  // The first corner decides whether texture coordinates and normals are used, and every later
  // corner must agree with it.
  bool first = true;
  for (const TObjFaceGroup& g : o.Groups)
    for (const TObjCorner& c : g.Corners) {
      // Indices are taken relative to the object's first element: with FirstPosition 10, corner
      // vertex 12 gives i = 2, and its texture coordinate must then be FirstTexCoord + 2.
      const int32_t i = c.Vertex - o.FirstPosition;
      if (i < 0 || i >= o.PositionCount) return false;
      if (first) {
        tex = c.TexCoord >= 0, nrm = c.Normal >= 0;
        first = false;
      }
      if ((c.TexCoord >= 0) != tex || (c.Normal >= 0) != nrm) return false;
      if (tex && (c.TexCoord - o.FirstTexCoord != i || o.TexCoordCount != o.PositionCount))
        return false;
      if (nrm && (c.Normal - o.FirstNormal != i || o.NormalCount != o.PositionCount)) return false;
    }
  // An object with no corners passes, and tex and nrm keep the values the caller passed in.
  return true;
}

class TImport {
 public:
  TImport(TGLOBJVectorFile& file, TGLBaseMesh& owner) : FFile(file), FOwner(owner) {}

  void Run(std::string_view text) {
    // The material libraries are read before any object is imported, so LibMaterialName can find
    // their definitions when face groups name them.
    const TObjDocument doc = ReadObj(text, FFile.ResourceName());
    // Without a material library on the owner, no MTL file is opened at all.
    if (FOwner.MaterialLibrary()) ReadMaterialLibraries(doc);
    for (const TObjObject& o : doc.Objects) ImportObject(doc, o);
  }

 private:
  void ImportObject(const TObjDocument& doc, const TObjObject& o);
  void ReadMaterialLibraries(const TObjDocument& doc);
  std::string LibMaterialName(const std::string& name);
  void LoadTexture(TGLTexture& texture, const std::string& fileName);
  fs::path Folder() const { return fs::path(FFile.ResourceName()).parent_path(); }

  TGLOBJVectorFile& FFile;
  TGLBaseMesh& FOwner;
  // Each material is stored with the folder of the MTL file that defined it, so its texture paths
  // resolve relative to that file.
  std::unordered_map<std::string, TMtlMaterial> FMaterials;
  std::unordered_map<std::string, fs::path> FMaterialFolder;
};

void TImport::ReadMaterialLibraries(const TObjDocument& doc) {
  for (const std::string& name : doc.MaterialLibraries) {
    // Library names are taken relative to the folder of the OBJ's resource name.
    const fs::path path = Folder() / name;
    // A library that is not there leaves its materials at their defaults, as most readers do;
    // only a plain file is read (a name may point anywhere, a pipe or a device among them).
    std::error_code error;
    if (!fs::is_regular_file(path, error)) continue;
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    const TByteBuffer bytes = ReadStreamBytes(in);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (TMtlMaterial& m : ReadMtl(text, path.string())) {
      // emplace keeps the first definition of a name in both maps, so a duplicate in a later
      // library is ignored.
      FMaterialFolder.emplace(m.Name, path.parent_path());
      FMaterials.emplace(m.Name, std::move(m));
    }
  }
}

void TImport::LoadTexture(TGLTexture& texture, const std::string& fileName) {
  std::string error;
  // A texture that fails to load throws, unless the owner ignores missing textures; in that case
  // the material keeps whatever state the texture was left in.
  if (!TryLoadTexture(texture, fileName, error) && !FOwner.IgnoreMissingTextures())
    throw EGLFileOBJ("Loading diffuse map texture failed: " + error + " in " +
                     FFile.ResourceName());
}

std::string TImport::LibMaterialName(const std::string& name) {
  TGLMaterialLibrary* lib = FOwner.MaterialLibrary();
  // A material already in the library is reused untouched, and an empty name means no material is
  // set.
  if (!lib || name.empty() || lib->GetLibMaterialByName(name)) return name;
  // The library entry is added even when no MTL file defines the name, so the face group's name
  // still resolves, with default settings.
  TGLLibMaterial& lm = lib->AddMaterial(name);
  const auto it = FMaterials.find(name);
  if (it == FMaterials.end()) return name;
  const TMtlMaterial& m = it->second;
  TGLFaceProperties& front = lm.Material().FrontProperties();
  front.Ambient().SetColor({m.Ambient.X, m.Ambient.Y, m.Ambient.Z, 1});
  front.Diffuse().SetColor({m.Diffuse.X, m.Diffuse.Y, m.Diffuse.Z, m.Dissolve});
  front.Specular().SetColor({m.Specular.X, m.Specular.Y, m.Specular.Z, 1});
  // MTL's exponent runs to 1000, GL's to 128.
  front.SetShininess(TGLShininess(std::lround(std::clamp(m.Shininess, 0.0f, 1000.0f) * 0.128f)));
  // The shininess line above maps 500 to 64 and clamps 2000 to 128; a dissolve below 1 also turns
  // on transparency blending, with the dissolve already placed in the diffuse alpha.
  if (m.Dissolve < 1) lm.Material().SetBlendingMode(bmTransparency);
  if (!m.DiffuseMap.empty()) {
    TGLTexture& t = lm.Material().Texture();
    // The folder entry exists because both maps were filled together for this name.
    LoadTexture(t, (FMaterialFolder[name] / m.DiffuseMap).string());
    t.SetEnabled(true);
    t.SetTextureMode(tmModulate);
  }
  return name;
}

void TImport::ImportObject(const TObjDocument& doc, const TObjObject& o) {
  TGLMeshObject* mo = TGLMeshObject::CreateOwned(FOwner.MeshObjects());
  mo->SetName(o.Name);
  mo->SetMode(TGLMeshObjectMode::momFaceGroups);
  bool tex = false, nrm = false;
  // Mesh vertex of every corner, in the order of the groups' corners.
  std::vector<int32_t> vertexOf;
  std::vector<bool> hasNormal;
  // In the in-step case the object's elements are copied one to one, unused ones included, and
  // each corner maps straight to its own index.
  if (InStep(o, tex, nrm)) {
    for (int32_t i = 0; i < o.PositionCount; ++i) {
      mo->Vertices().Add(doc.Positions[size_t(o.FirstPosition + i)]);
      if (tex) mo->TexCoords().Add(doc.TexCoords[size_t(o.FirstTexCoord + i)]);
      if (nrm) mo->Normals().Add(doc.Normals[size_t(o.FirstNormal + i)]);
    }
    // In the in-step case every vertex either has a file normal or none does.
    hasNormal.assign(size_t(o.PositionCount), nrm);
    for (const TObjFaceGroup& g : o.Groups)
      for (const TObjCorner& c : g.Corners) vertexOf.push_back(c.Vertex - o.FirstPosition);
  } else {
    // Otherwise texture coordinates or normals are kept if any corner has one, and corners that
    // lack them get a zero vector as filler.
    for (const TObjFaceGroup& g : o.Groups)
      for (const TObjCorner& c : g.Corners) tex |= c.TexCoord >= 0, nrm |= c.Normal >= 0;
    std::unordered_map<TCornerKey, int32_t, TCornerHash> vertices;
    for (const TObjFaceGroup& g : o.Groups)
      for (const TObjCorner& c : g.Corners) {
        // Each distinct index triple becomes one mesh vertex: corners (1,2,3) and (1,2,3) share a
        // vertex, while (1,2,4) gets a new one.
        const auto [it, added] =
            vertices.emplace(TCornerKey{c.Vertex, c.TexCoord, c.Normal}, mo->Vertices().Count());
        if (added) {
          mo->Vertices().Add(doc.Positions[size_t(c.Vertex)]);
          if (tex)
            mo->TexCoords().Add(c.TexCoord >= 0 ? doc.TexCoords[size_t(c.TexCoord)] : TVector3f{});
          if (nrm) mo->Normals().Add(c.Normal >= 0 ? doc.Normals[size_t(c.Normal)] : TVector3f{});
          // hasNormal is indexed by mesh vertex, in step with Vertices.
          hasNormal.push_back(c.Normal >= 0);
        }
        vertexOf.push_back(it->second);
      }
  }
  // Fans of triangles, one face group per material; corners without a normal gather their
  // faces' normals (length by area), normalised at the end.
  const bool computeNormals =
      std::find(hasNormal.begin(), hasNormal.end(), false) != hasNormal.end();
  // If no normals were read at all, a list of zero vectors is made for accumulating; otherwise the
  // zero fillers from above serve the same purpose.
  if (computeNormals && mo->Normals().Count() == 0) mo->Normals().AddNulls(mo->Vertices().Count());
  size_t corner = 0;
  for (const TObjFaceGroup& g : o.Groups) {
    auto* fg = TFGVertexIndexList::CreateOwned(mo->FaceGroups());
    fg->SetMaterialName(LibMaterialName(g.Material));
    TGLIntegerList& indices = fg->VertexIndices();
    for (const int32_t size : g.FaceSizes) {
      // vertexOf follows the groups' corners in order, so `corner` advances by each face's size to
      // stay in step with FaceSizes.
      const int32_t* v = &vertexOf[corner];
      // A face with corners v0..v3 becomes the fan (v0,v1,v2) and (v0,v2,v3); a face with fewer
      // than 3 corners adds nothing, but its corners are still skipped.
      for (int32_t k = 1; k + 1 < size; ++k) {
        indices.Add(v[0], v[k], v[k + 1]);
        if (!computeNormals) continue;
        const TVector3f& a = mo->Vertices()[v[0]];
        // The cross product is not normalised: its length is twice the triangle's area, so larger
        // faces weigh more in the sum.
        const TVector3f n = CrossProduct(SubtractVector(mo->Vertices()[v[k]], a),
                                         SubtractVector(mo->Vertices()[v[k + 1]], a));
        for (const int32_t i : {v[0], v[k], v[k + 1]})
          if (!hasNormal[size_t(i)]) mo->Normals().Set(i, AddVector(mo->Normals()[i], n));
      }
      corner += size_t(size);
    }
  }
  // Normalising happens only after every face has been summed.
  if (computeNormals)
    for (int32_t i = 0; i < mo->Normals().Count(); ++i)
      if (!hasNormal[size_t(i)]) mo->Normals().Set(i, Normalized(mo->Normals()[i]));
}

// ---- writing ---------------------------------------------------------------------------------

TObjDocument Export(const TGLBaseMesh& mesh) {
  TObjDocument doc;
  for (int m = 0; m < mesh.MeshObjects().Count(); ++m) {
    const TGLMeshObject& mo = *mesh.MeshObjects()[m];
    // Mesh objects without triangles are left out of the document.
    if (mo.TriangleCount() == 0) continue;
    const int n = mo.Vertices().Count();
    TObjObject o;
    o.Name = mo.Name();
    // The First* offsets point into the document-wide lists, which every object appends to.
    o.FirstPosition = int32_t(doc.Positions.size());
    o.FirstTexCoord = int32_t(doc.TexCoords.size());
    o.FirstNormal = int32_t(doc.Normals.size());
    // Texture coordinates or normals are written only when their list matches the vertex count;
    // otherwise every corner of the object goes without them.
    const bool tex = mo.TexCoords().Count() == n, nrm = mo.Normals().Count() == n;
    for (int i = 0; i < n; ++i) {
      doc.Positions.push_back(mo.Vertices()[i]);
      if (tex) doc.TexCoords.push_back(mo.TexCoords()[i]);
      if (nrm) doc.Normals.push_back(mo.Normals()[i]);
    }
    o.PositionCount = n;
    o.TexCoordCount = tex ? n : 0;
    o.NormalCount = nrm ? n : 0;
    std::unordered_map<std::string, size_t> groupOf;
    auto group = [&](const std::string& material) -> TObjFaceGroup& {
      // There is one group per material name, in order of first use, so face groups that share a
      // material are merged into one.
      const auto [it, added] = groupOf.emplace(material, o.Groups.size());
      if (added) o.Groups.push_back({material, {}, {}});
      return o.Groups[it->second];
    };
    auto corner = [&](TObjFaceGroup& g, int32_t v, int32_t nn, int32_t t) {
      Assert(v >= 0 && v < n, "A face group index is outside its mesh object's vertices");
      g.Corners.push_back(
          {o.FirstPosition + v, tex ? o.FirstTexCoord + t : -1, nrm ? o.FirstNormal + nn : -1});
      // Every third corner completes a triangle, so FaceSizes holds one 3 for each triangle.
      if (g.Corners.size() % 3 == 0) g.FaceSizes.push_back(3);
    };
    if (mo.Mode() == TGLMeshObjectMode::momFaceGroups) {
      for (int i = 0; i < mo.FaceGroups().Count(); ++i) {
        // Face groups that are not TFGVertexIndexList are skipped.
        const auto* fg = dynamic_cast<const TFGVertexIndexList*>(mo.FaceGroups()[i]);
        if (!fg) continue;
        TObjFaceGroup& g = group(fg->MaterialName());
        fg->ForEachTriangleCorner([&](int32_t v, int32_t nn, int32_t t) {
          // Separate normal and texture indices must stay within their lists too.
          Assert((!nrm || (nn >= 0 && nn < n)) && (!tex || (t >= 0 && t < n)),
                 "A face group index is outside its mesh object's lists");
          corner(g, v, nn, t);
        });
      }
    } else {
      // The other modes put all their triangles in a single group with no material name.
      TObjFaceGroup& g = group(std::string());
      const bool strip = mo.Mode() == TGLMeshObjectMode::momTriangleStrip;
      // A strip advances one vertex at a time and a triangle list three; odd strip triangles swap
      // their first two vertices, so i = 1 gives (2, 1, 3).
      for (int i = 0; i + 2 < n; i += strip ? 1 : 3) {
        const int32_t tri[3] = {strip && (i & 1) ? i + 1 : i, strip && (i & 1) ? i : i + 1, i + 2};
        for (const int32_t v : tri) corner(g, v, v, v);
      }
    }
    // Groups that received no corners, such as face groups without triangles, are removed.
    std::erase_if(o.Groups, [](const TObjFaceGroup& g) { return g.Corners.empty(); });
    doc.Objects.push_back(std::move(o));
  }
  return doc;
}

// The materials the document's faces name, from the mesh's library where it has them.
std::vector<TMtlMaterial> UsedMaterials(const TGLBaseMesh& mesh, const TObjDocument& doc) {
  std::vector<TMtlMaterial> out;
  std::unordered_map<std::string, bool> seen;
  for (const TObjObject& o : doc.Objects)
    for (const TObjFaceGroup& g : o.Groups) {
      // Each material name is listed once; faces without a material name are skipped.
      if (g.Material.empty() || !seen.emplace(g.Material, true).second) continue;
      TMtlMaterial m;
      m.Name = g.Material;
      // A name the library lacks keeps the default values of TMtlMaterial.
      if (const TGLMaterialLibrary* lib = mesh.MaterialLibrary())
        if (const TGLLibMaterial* lm = lib->GetLibMaterialByName(g.Material)) {
          const TGLFaceProperties& front = lm->Material().FrontProperties();
          const TVector4f& a = front.Ambient().Color();
          const TVector4f& d = front.Diffuse().Color();
          const TVector4f& s = front.Specular().Color();
          m.Ambient = {a.X, a.Y, a.Z};
          m.Diffuse = {d.X, d.Y, d.Z};
          m.Specular = {s.X, s.Y, s.Z};
          // This reverses the import's scaling: a shininess of 64 becomes 500.
          m.Shininess = float(front.Shininess()) * 7.8125f;  // 1000 / 128
          // Dissolve is read back from the diffuse alpha, where the import placed it.
          m.Dissolve = d.W;
        }
      out.push_back(std::move(m));
    }
  return out;
}

}  // namespace

void TGLOBJVectorFile::LoadFromStream(std::istream& stream) {
  const TByteBuffer bytes = ReadStreamBytes(stream);
  // The whole stream is read into memory before parsing.
  LoadFromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void TGLOBJVectorFile::LoadFromText(std::string_view text) {
  // TImport only borrows the file and the owner for this one call; Owner() is dereferenced without
  // a check.
  TImport(*this, *Owner()).Run(text);
}

void TGLOBJVectorFile::SaveToStream(std::ostream& stream) {
  // Only the OBJ text is written here, without an MTL reference or an MTL file.
  stream << WriteObj(Export(*Owner()));
  // The stream's state is checked only after the whole text has been written.
  if (!stream) throw Exception("Cannot write \"" + ResourceName() + "\"");
}

void TGLOBJVectorFile::SaveToFile(const std::string& fileName) {
  const TObjDocument doc = Export(*Owner());
  const std::vector<TMtlMaterial> materials = UsedMaterials(*Owner(), doc);
  // The MTL name comes from the OBJ's file name: "model/car.obj" gives "car.mtl", written into
  // "model" and referenced by its bare name.
  fs::path mtl = fs::path(fileName).filename();
  mtl.replace_extension(".mtl");
  // When no face names a material, no MTL file is written and the OBJ gets an empty library name.
  if (!materials.empty())
    WriteFileReplacing((fs::path(fileName).parent_path() / mtl).string(),
                       [&](std::ostream& out) { out << WriteMtl(materials); });
  // The MTL file is written before the OBJ that refers to it.
  WriteFileReplacing(fileName, [&](std::ostream& out) {
    out << WriteObj(doc, materials.empty() ? std::string() : mtl.string());
  });
}

void RegisterOBJVectorFileFormats(TGLVectorFileFormatsList& list) {
  TGLVectorFileClass cls{"TGLOBJVectorFile",
                         [](TGLBaseMesh* owner) -> std::unique_ptr<TGLVectorFile> {
                           return std::make_unique<TGLOBJVectorFile>(owner);
                         },
                         {"TGLVectorFile", "TGLDataFile"}};
  list.Add("obj", "Wavefront OBJ files", cls);
}

}  // namespace ukh
