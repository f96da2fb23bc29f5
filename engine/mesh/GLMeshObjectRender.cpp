// Drawing of the mesh model: mesh objects declare their lists once per BuildList, from buffer
// objects where the driver has them (uploaded only when stale), else as client arrays (locked
// where compiled arrays exist); each face group issues one glDrawElements over them.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/gl/GLApi.h"
#include "engine/gl/GLMaterialLibrary.h"
#include "engine/gl/GLRenderContextInfo.h"
#include "engine/gl/GLStateCache.h"
#include "engine/gl/GLTexture.h"
#include "engine/mesh/FGVertexIndexList.h"
#include "engine/mesh/GLMeshObject.h"
#include "engine/mesh/GLMeshObjectList.h"

namespace ukh {

namespace {

// Flat triangles are drawn as plain triangles; a mode not listed throws.
GLenum Primitive(TGLFaceGroupMeshMode mode) {
  switch (mode) {
    case TGLFaceGroupMeshMode::fgmmTriangles:
    case TGLFaceGroupMeshMode::fgmmFlatTriangles:
      return GL_TRIANGLES;
    case TGLFaceGroupMeshMode::fgmmTriangleStrip:
      return GL_TRIANGLE_STRIP;
    case TGLFaceGroupMeshMode::fgmmTriangleFan:
      return GL_TRIANGLE_FAN;
    case TGLFaceGroupMeshMode::fgmmQuads:
      return GL_QUADS;
  }
  throw EAssertionFailed();
}

// A run of groups with one library material, drawn between its Apply and UnApply.
void DrawWithMaterial(TGLLibMaterial* material, TGLRenderContextInfo& rci,
                      const std::function<void()>& draw) {
  // Without a material the draw runs once. Otherwise it repeats for as long as UnApply asks for
  // another pass, which multipass materials do.
  if (!material) {
    draw();
    return;
  }
  material->Apply(rci);
  do {
    draw();
  } while (material->UnApply(rci));
}

// Each grouped BuildList takes a fresh ID, so groups carrying an older ID count as not yet drawn
// without being reset.
int32_t gRenderGroupCounter = 0;  // process-wide, main thread only

}  // namespace

// ---- face groups ------------------------------------------------------------------------

TGLMeshObject* TGLFaceGroup::MeshObject() {
  // A face group's owner is its face-group list, whose owner is the mesh object.
  return FOwner ? FOwner->Owner() : nullptr;
}

void TGLFaceGroup::PrepareMaterialLibraryCache(TGLMaterialLibrary* library) {
  // Null when there is no library or the name is empty, so the group is drawn without a library
  // material.
  FMaterialCache =
      (library && !FMaterialName.empty()) ? library->GetLibMaterialByName(FMaterialName) : nullptr;
}

void TGLFaceGroups::PrepareMaterialLibraryCache(TGLMaterialLibrary* library) {
  for (auto& g : FList) g->PrepareMaterialLibraryCache(library);
}

void TFGVertexIndexList::CheckIndices(int vertexCount) {
  // Skipped while neither the index list's revision nor the vertex count has changed since the
  // last passing check. A failing check records nothing, so it runs again on the next draw. With 8
  // vertices, index 8 throws.
  if (FCheckedRevision == FVertexIndices.Revision() && FCheckedVertexCount == vertexCount) return;
  const int32_t* p = FVertexIndices.List();
  for (int i = 0; i < FVertexIndices.Count(); ++i)
    if (p[i] < 0 || p[i] >= vertexCount)
      throw EAssertionFailed("Vertex index " + std::to_string(p[i]) +
                             " of a face group is outside the " + std::to_string(vertexCount) +
                             " vertices of its mesh object");
  FCheckedRevision = FVertexIndices.Revision();
  FCheckedVertexCount = vertexCount;
}

void TFGVertexIndexList::BuildList(TGLRenderContextInfo& rci) {
  if (FVertexIndices.Count() == 0) return;
  TGLMeshObject* mo = MeshObject();
  if (!mo) return;
  CheckIndices(mo->Vertices().Count());
  // Only the first face group of a BuildList declares; the rest find the arrays already declared.
  mo->DeclareArraysToOpenGL(rci, false);
  if (rci.LightMapLibrary && gl::CurrentFeatures().ARB_multitexture)
    mo->SwitchLightMap(rci, LightMapIndex());
  if (mo->BufferObjectsInUse()) {
    // The index buffer is bound with the list's revision. DrawElements then reads the indices from
    // offset 0 of that buffer, and unbinding afterwards stops later draws from taking their index
    // pointer as an offset into it.
    FIndexVBO.Bind(GL_ELEMENT_ARRAY_BUFFER, FVertexIndices.List(),
                   size_t(FVertexIndices.Count()) * sizeof(int32_t), GL_STATIC_DRAW,
                   FVertexIndices.Revision());
    gl::DrawElements(Primitive(FMode), FVertexIndices.Count(), GL_UNSIGNED_INT, nullptr);
    TGLBufferObject::Unbind(GL_ELEMENT_ARRAY_BUFFER);
  } else {
    gl::DrawElements(Primitive(FMode), FVertexIndices.Count(), GL_UNSIGNED_INT,
                     FVertexIndices.List());
  }
}

void TFGVertexNormalTexIndexList::BuildList(TGLRenderContextInfo& rci) {
  const TGLMeshObject* mo = MeshObject();
  // Draws in immediate mode. A normal or texture index list is either empty, falling back to the
  // vertex indices, or at least as long as the vertex indices; quads are rejected.
  if (!mo || VertexIndices().Count() == 0) return;
  const int n = VertexIndices().Count();
  if ((FNormalIndices.Count() > 0 && FNormalIndices.Count() < n) ||
      (FTexCoordIndices.Count() > 0 && FTexCoordIndices.Count() < n))
    throw EAssertionFailed();
  const GLenum prim = Primitive(Mode());
  if (prim == GL_QUADS) throw EAssertionFailed();
  const TGLIntegerList& nIdx = FNormalIndices.Count() ? FNormalIndices : VertexIndices();
  const TGLIntegerList& tIdx = FTexCoordIndices.Count() ? FTexCoordIndices : VertexIndices();
  const bool colors = mo->Colors().Count() > 0;
  const TGLMultitexture& multitexture = rci.GLStates->Multitexture();
  gl::Begin(prim);
  for (int i = 0; i < n; ++i) {
    const int v = VertexIndices()[i];
    // Checked reads: these indices are not tied to the vertex list.
    if (mo->Normals().Count() > 0) {
      const TVector3f n = mo->Normals().Get(nIdx[i]);
      gl::Normal3fv(&n.X);
    }
    if (colors) {
      // Colours follow the vertex index, not a separate one.
      const TVector4f c = mo->Colors().Get(v);
      gl::Color4fv(&c.X);
    }
    if (mo->TexCoords().Count() > 0) {
      const TVector3f t = mo->TexCoords().Get(tIdx[i]);
      multitexture.TexCoord2fv(&t.X);
    }
    const TVector3f p = mo->Vertices().Get(v);
    gl::Vertex3fv(&p.X);
  }
  gl::End();
}

// ---- mesh objects -------------------------------------------------------------------------

void TGLMeshObject::PrepareBuildList(TGLRenderContextInfo& rci) {
  // Only face-group mode with a material library has library materials to prepare.
  if (FMode != TGLMeshObjectMode::momFaceGroups || !rci.MaterialLibrary) return;
  for (int i = 0; i < FFaceGroups.Count(); ++i)
    if (TGLLibMaterial* m = FFaceGroups[i]->MaterialCache()) m->Material().PrepareBuildList();
}

// With buffer objects, each array is uploaded into its own buffer (when stale) and declared at
// offset 0 of it; otherwise it is declared where it lies in memory.
const void* TGLMeshObject::ArrayData(TGLBufferObject& buffer, const TGLBaseList& list,
                                     TGLVBOBuffers bit) {
  // In client memory the pointer is the list itself. With buffer objects the returned null is
  // offset 0 in the buffer just bound, and the array's bit is marked valid.
  if (!FVBOInUse) return list.BaseList();
  buffer.Bind(GL_ARRAY_BUFFER, list.BaseList(), size_t(list.Count()) * size_t(list.ItemSize()),
              GL_DYNAMIC_DRAW, list.Revision());
  FValidBuffers = TGLVBOBuffers(FValidBuffers | bit);
  return nullptr;
}

void TGLMeshObject::DeclareArraysToOpenGL(TGLRenderContextInfo& rci, bool force) {
  const bool picking = rci.DrawState == TGLDrawState::dsPicking;
  const TGLMultitexture& multitexture = rci.GLStates->Multitexture();
  const int n = Vertices().Count();
  // An array shorter than the vertex list would have GL read past its end.
  const bool texCoords = FTexCoords.Count() > 0 && FTexCoords.Count() >= n;
  // A repeat declaration only points the texture coordinates again, and only if the multitexture
  // mapping changed since the last one.
  if (FArraysDeclared && !force) {
    if (!rci.IgnoreMaterials && !picking && texCoords &&
        multitexture.Mapping() != FLastXOpenGLTexMapping) {
      FTexCoordUnits |= multitexture.EnableTexCoordArray();
      multitexture.TexCoordPointer(2, GL_FLOAT, sizeof(TVector3f),
                                   ArrayData(FTexCoordsVBO, FTexCoords, vbTexCoords));
      FLastXOpenGLTexMapping = multitexture.Mapping();
    }
    return;
  }
  const gl::TGLFeatures& features = gl::CurrentFeatures();
  // Once false, FUseVBO stays false: a single declaration inside a display list, or without the
  // extension, switches buffer objects off for good.
  FUseVBO = FUseVBO && features.ARB_vertex_buffer_object && !rci.GLStates->InsideList();
  FVBOInUse = FUseVBO;
  FNormalsArray = FColorsArray = FLightMapArray = false;
  FTexCoordUnits = 0;
  FTexCoordsExArrays = 0;
  if (!rci.IgnoreMaterials) {
    if (Normals().Count() > 0 && Normals().Count() >= n) {
      gl::EnableClientState(GL_NORMAL_ARRAY);
      gl::NormalPointer(GL_FLOAT, 0, ArrayData(FNormalsVBO, Normals(), vbNormals));
      FNormalsArray = true;
    } else {
      gl::DisableClientState(GL_NORMAL_ARRAY);
    }
    if (FColors.Count() > 0 && FColors.Count() >= n) {
      gl::EnableClientState(GL_COLOR_ARRAY);
      gl::ColorPointer(4, GL_FLOAT, 0, ArrayData(FColorsVBO, FColors, vbColors));
      FColorsArray = true;
    } else {
      gl::DisableClientState(GL_COLOR_ARRAY);
    }
    // Picking sends no texture coordinates.
    if (texCoords && !picking) {
      // Only s and t of each stored triple.
      FTexCoordUnits = multitexture.EnableTexCoordArray();
      multitexture.TexCoordPointer(2, GL_FLOAT, sizeof(TVector3f),
                                   ArrayData(FTexCoordsVBO, FTexCoords, vbTexCoords));
    } else {
      gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (features.ARB_multitexture) {
      // Lightmap coordinates go to client unit 1.
      if (FLightMapTexCoords.Count() > 0 && FLightMapTexCoords.Count() >= n) {
        gl::ClientActiveTexture(GL_TEXTURE1);
        gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl::TexCoordPointer(
            2, GL_FLOAT, sizeof(TVector3f),
            ArrayData(FLightmapTexCoordsVBO, FLightMapTexCoords, vbLightMapTexCoords));
        FLightMapArray = true;
      }
      // Extra set i goes to unit i, and a set shorter than the vertex list is skipped. All extra
      // sets share the single vbTexCoordsEx bit.
      for (int i = 0; i < int(FTexCoordsEx.size()) && i < cMaxTextureUnits; ++i) {
        const TGLVectorList& set = *FTexCoordsEx[size_t(i)];
        if (set.Count() == 0 || set.Count() < n) continue;
        gl::ClientActiveTexture(GLenum(GL_TEXTURE0 + i));
        gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl::TexCoordPointer(4, GL_FLOAT, sizeof(TVector4f),
                            ArrayData(*FTexCoordsExVBO[size_t(i)], set, vbTexCoordsEx));
        FTexCoordsExArrays |= 1 << i;
      }
      // The client unit is returned to 0; DisableOpenGLArrays relies on this.
      if (FLightMapArray || FTexCoordsExArrays) gl::ClientActiveTexture(GL_TEXTURE0);
    }
  } else {
    gl::DisableClientState(GL_NORMAL_ARRAY);
    gl::DisableClientState(GL_COLOR_ARRAY);
    gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (n > 0) {
    gl::EnableClientState(GL_VERTEX_ARRAY);
    gl::VertexPointer(3, GL_FLOAT, 0, ArrayData(FVerticesVBO, Vertices(), vbVertices));
  } else {
    gl::DisableClientState(GL_VERTEX_ARRAY);
  }
  // Locking applies only to client arrays without lightmap coordinates and with at least one
  // vertex.
  FArraysLocked =
      features.EXT_compiled_vertex_array && FLightMapTexCoords.Count() == 0 && !FVBOInUse && n > 0;
  if (FArraysLocked) gl::LockArraysEXT(0, n);
  // The lightmap tracking is reset, so the first SwitchLightMap of this declaration acts and the
  // unit state is known.
  FLastLightMapIndex = -1;
  FArraysDeclared = true;
  FLightMapArrayEnabled = false;
  if (!picking) FLastXOpenGLTexMapping = multitexture.Mapping();
}

void TGLMeshObject::SwitchLightMap(TGLRenderContextInfo& rci, int32_t lightMapIndex) {
  // Consecutive face groups with the same lightmap index change no state.
  if (lightMapIndex == FLastLightMapIndex) return;
  FLastLightMapIndex = lightMapIndex;
  TGLStateCache& states = *rci.GLStates;
  if (lightMapIndex < 0) {
    SetLightMapUnit(states, false);
    return;
  }
  const auto& lightmaps = rci.LightMapLibrary->Materials();
  // The index is checked against the library before it is used.
  if (size_t(lightMapIndex) >= lightmaps.size())
    throw EAssertionFailed("Lightmap index " + std::to_string(lightMapIndex) +
                           " past the end of the lightmap library");
  TGLTexture& texture = lightmaps[size_t(lightMapIndex)]->Material().Texture();
  // Binds the texture on unit 1 with modulate, then makes unit 0 active again, which later state
  // changes expect.
  states.SetActiveTexture(1);
  const GLuint handle = texture.Handle();
  Assert(texture.Image().NativeTextureTarget() == ttTexture2D, "A lightmap must be a 2D texture");
  states.SetTextureBinding(1, ttTexture2D, handle);
  states.SetTextureEnvMode(GL_MODULATE);
  states.SetActiveTexture(0);
  SetLightMapUnit(states, true);
}

void TGLMeshObject::SetLightMapUnit(TGLStateCache& states, bool on) {
  // Touches GL only when the wanted state differs from the recorded one.
  if (FLightMapArrayEnabled == on) return;
  states.SetActiveTexture(1);
  states.SetActiveTextureEnabled(ttTexture2D, on);
  states.SetActiveTexture(0);
  FLightMapArrayEnabled = on;
}

void TGLMeshObject::DisableOpenGLArrays(TGLRenderContextInfo& rci) {
  // Undoes exactly what the last declaration recorded in its flags, then clears FArraysDeclared so
  // the next BuildList declares again.
  if (!FArraysDeclared) return;
  if (gl::CurrentFeatures().ARB_multitexture) SetLightMapUnit(*rci.GLStates, false);
  if (FArraysLocked) gl::UnlockArraysEXT();
  FArraysLocked = false;
  if (Vertices().Count() > 0) gl::DisableClientState(GL_VERTEX_ARRAY);
  if (!rci.IgnoreMaterials) {
    if (FNormalsArray) gl::DisableClientState(GL_NORMAL_ARRAY);
    if (FColorsArray) gl::DisableClientState(GL_COLOR_ARRAY);
    if (FTexCoordUnits) TGLMultitexture::DisableTexCoordArrays(FTexCoordUnits);
    // The client unit is at 0 between calls, so unit 0 alone needs no switch either.
    const uint32_t others = uint32_t(FTexCoordsExArrays) | (FLightMapArray ? 2u : 0u);
    if (others) TGLMultitexture::DisableTexCoordArrays(others);
  }
  if (FVBOInUse) TGLBufferObject::Unbind(GL_ARRAY_BUFFER);
  FArraysDeclared = false;
}

void TGLMeshObject::BuildList(TGLRenderContextInfo& rci) {
  // Cleared so the first draw below declares afresh instead of trusting a declaration left from an
  // earlier list.
  FArraysDeclared = false;
  TGLStateCache& states = *rci.GLStates;
  // Colours are used only when there is exactly one per vertex. The material colours then get
  // fixed values, so colour material tracks vertex colours over a known base.
  const bool colorsInUse = FColors.Count() == Vertices().Count();
  if (colorsInUse) {
    states.Enable(stColorMaterial);
    states.SetColorMaterial(cmFrontAndBack, GL_AMBIENT_AND_DIFFUSE);
    const TVector4f emission{0, 0, 0, 1}, ambient{0.2f, 0.2f, 0.2f, 1},
        diffuse{0.8f, 0.8f, 0.8f, 1}, specular{0, 0, 0, 1};
    states.SetGLMaterialColors(cmFront, emission, ambient, diffuse, specular, 0);
    states.SetGLMaterialColors(cmBack, emission, ambient, diffuse, specular, 0);
  }
  switch (FMode) {
    case TGLMeshObjectMode::momTriangles:
    case TGLMeshObjectMode::momTriangleStrip:
      if (Vertices().Count() > 0) {
        DeclareArraysToOpenGL(rci, false);
        const int n = Vertices().Count();
        const bool normals = Normals().Count() == n;
        const bool tex = FTexCoords.Count() == n;
        const bool colors = FColors.Count() == n;
        const TGLMultitexture& multitexture = states.Multitexture();
        // Extra sets go to their own units, given multitexturing; else the regular one.
        std::vector<const TGLVectorList*> extra;
        // When multitexturing yields any extra-set slots, those slots are sent and the regular set
        // is not; the regular set is sent only when there are none.
        if (gl::CurrentFeatures().ARB_multitexture)
          for (size_t u = 0; u < FTexCoordsEx.size() && u < size_t(cMaxTextureUnits); ++u)
            extra.push_back(FTexCoordsEx[u]->Count() == n ? FTexCoordsEx[u].get() : nullptr);
        gl::Begin(FMode == TGLMeshObjectMode::momTriangles ? GL_TRIANGLES : GL_TRIANGLE_STRIP);
        for (int i = 0; i < n; ++i) {
          if (normals) gl::Normal3fv(&Normals()[i].X);
          if (colors) gl::Color4fv(&FColors[i].X);
          if (!extra.empty()) {
            for (size_t u = 0; u < extra.size(); ++u)
              if (extra[u]) gl::MultiTexCoord4fv(GLenum(GL_TEXTURE0 + u), &(*extra[u])[i].X);
          } else if (tex) {
            multitexture.TexCoord2fv(&FTexCoords[i].X);
          }
          gl::Vertex3fv(&Vertices()[i].X);
        }
        gl::End();
      }
      break;
    case TGLMeshObjectMode::momFaceGroups:
      if (!rci.MaterialLibrary) {
        for (int i = 0; i < FFaceGroups.Count(); ++i) FFaceGroups[i]->BuildList(rci);
      } else if (!GroupByMaterial()) {
        // Consecutive groups sharing a non-null material form one run; groups without a material
        // run alone. With materials A, A, B, none, none, the runs are groups 0–1, 2, 3 and 4.
        int i = 0;
        while (i < FFaceGroups.Count()) {
          TGLLibMaterial* m = FFaceGroups[i]->MaterialCache();
          int j = i + 1;
          if (m)
            while (j < FFaceGroups.Count() && FFaceGroups[j]->MaterialCache() == m) ++j;
          DrawWithMaterial(m, rci, [&] {
            for (int k = i; k < j; ++k) FFaceGroups[k]->BuildList(rci);
          });
          i = j;
        }
        // The face-culling state is restored from the context, since materials may have changed
        // it.
        states.SetEnabled(stCullFace, rci.BufferFaceCull);
      } else {
        // Each pass starts at the first group not yet drawn and draws every later group with the
        // same material, marking it. With materials A, B, A: the pass for A draws groups 0 and 2,
        // the pass for B draws group 1, and group 2 is then skipped.
        const int32_t id = ++gRenderGroupCounter;
        for (int i = 0; i < FFaceGroups.Count(); ++i) {
          TGLFaceGroup* g = FFaceGroups[i];
          if (g->RenderGroupID() == id) continue;
          TGLLibMaterial* m = g->MaterialCache();
          DrawWithMaterial(m, rci, [&] {
            for (int k = i; k < FFaceGroups.Count(); ++k) {
              TGLFaceGroup* h = FFaceGroups[k];
              if (h->RenderGroupID() == id || h->MaterialCache() != m) continue;
              h->SetRenderGroupID(id);
              h->BuildList(rci);
            }
          });
        }
        states.SetEnabled(stCullFace, rci.BufferFaceCull);
      }
      break;
    default:
      throw EAssertionFailed();
  }
  // Runs in every mode, releasing whatever the draw declared.
  DisableOpenGLArrays(rci);
}

// ---- mesh object list -------------------------------------------------------------------

void TGLMeshObjectList::PrepareMaterialLibraryCache(TGLMaterialLibrary* library) {
  // Each mesh object passes the library on to its face groups.
  for (auto& mo : FList) mo->PrepareMaterialLibraryCache(library);
}

void TGLMeshObjectList::PrepareBuildList(TGLRenderContextInfo& rci) {
  // Hidden mesh objects are skipped, as in BuildList.
  for (auto& mo : FList)
    if (mo->Visible()) mo->PrepareBuildList(rci);
}

void TGLMeshObjectList::BuildList(TGLRenderContextInfo& rci) {
  for (auto& mo : FList)
    if (mo->Visible()) mo->BuildList(rci);
}

}  // namespace ukh
