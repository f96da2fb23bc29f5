// TGL3DSVectorFile: the 3DS importer. It reads a file with TFile3DS and turns each 3DS mesh
// into a mesh object of its owner (vertices split by smoothing group, per-corner normals, one
// face group per material group), and makes objects for keyframer nodes, lights and cameras
// (GLFile3DSMeshObject.h, GLFile3DSLight.h, GLFile3DSCamera.h).
#pragma once

#include <cstddef>
#include <string>

#include "engine/mesh/GLVectorFile.h"

namespace ukh {

class TGLBaseMesh;
class TGLVectorFileFormatsList;

class EGLFile3DS : public Exception {
 public:
  explicit EGLFile3DS(const std::string& message) : Exception(message) {}
};

class TGL3DSVectorFile : public TGLVectorFile {
 public:
  explicit TGL3DSVectorFile(TPersistent* owner) : TGLVectorFile(owner) {}
  std::string ClassName() const override { return "TGL3DSVectorFile"; }
  TGLDataFileCapabilities Capabilities() const override { return dfcRead; }
  void LoadFromStream(std::istream& stream) override;
  // The import from bytes already in memory; `LoadFromStream` reads the stream and calls it.
  void LoadFromMemory(const void* data, size_t size);
};

// Registers "3ds" and "prj" for TGL3DSVectorFile.
void Register3DSVectorFileFormats(TGLVectorFileFormatsList& list);

// The vertex limit of one mesh: indices are 16-bit in the file.
inline constexpr int cMax3DSVertices = 65535;

}  // namespace ukh
