// Importer base classes and the model-format registry.
#include "engine/mesh/GLVectorFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "engine/formats/Picture.h"
#include "engine/gl/GLTexture.h"
#include "engine/gl/GLTextureImage.h"
#include "engine/mesh/GL3DSVectorFile.h"
#include "engine/mesh/GLBaseMesh.h"
#include "engine/mesh/GLFileOBJ.h"

namespace ukh {

namespace {

std::string Lower(std::string s) {
  // The cast to unsigned char avoids passing a negative char to tolower, which is undefined.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string ExtractFileExtNoDot(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of("/\\");
  // "dir.v2/model" has its last dot before the last slash and gives ""; "a/b.3ds" gives "3ds";
  // "name." gives "".
  if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return {};
  return fileName.substr(dot + 1);
}

void TGLDataFile::LoadFromFile(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  FResourceName = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw Exception("Cannot open file \"" + fileName + "\"");
  LoadFromStream(in);
}

void TGLDataFile::SaveToFile(const std::string& fileName) {
  // Capabilities are checked before the file is touched, so no ".part" file is left behind.
  if (!(Capabilities() & dfcWrite)) ThrowExportNotAvailable();
  WriteFileReplacing(fileName, [this](std::ostream& out) { SaveToStream(out); });
}

void TGLDataFile::ThrowExportNotAvailable() const {
  throw EAssertionFailed("Export for " + ClassName() + " to TStream not available.");
}

void TGLDataFile::LoadFromStream(std::istream&) {
  throw EAssertionFailed("Import for " + ClassName() + " to TStream not available.");
}

void TGLDataFile::SaveToStream(std::ostream&) {
  ThrowExportNotAvailable();
}

void WriteFileReplacing(const std::string& fileName,
                        const std::function<void(std::ostream&)>& write) {
  const std::string part = fileName + ".part";
  try {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) throw Exception("Cannot create file \"" + fileName + "\"");
    write(out);
    out.close();
    // close flushes the stream, so write errors that appear only at the flush are caught here.
    if (!out) throw Exception("Cannot write file \"" + fileName + "\"");
    if (std::rename(part.c_str(), fileName.c_str()) != 0)
      throw Exception("Cannot create file \"" + fileName + "\"");
  } catch (...) {
    // Any failure, including one thrown inside `write`, removes the partial file and rethrows,
    // leaving the target as it was.
    std::remove(part.c_str());
    throw;
  }
}

TGLVectorFile::TGLVectorFile(TPersistent* owner)
    : TGLDataFile(owner), FMeshOwner(dynamic_cast<TGLBaseMesh*>(owner)) {
  Assert(FMeshOwner != nullptr);
}

bool TGLVectorFileClass::InheritsFrom(const std::string& name) const {
  return ClassName == name || std::find(Bases.begin(), Bases.end(), name) != Bases.end();
}

void TGLVectorFileFormatsList::Add(const std::string& ext, const std::string& desc,
                                   const TGLVectorFileClass& cls, int32_t descResID) {
  // Extensions are stored lower-cased, so FindExt only needs to lower its argument.
  FRows.push_back({cls, Lower(ext), desc, descResID});
}

const TGLVectorFileClass* TGLVectorFileFormatsList::FindExt(const std::string& ext) const {
  const std::string e = Lower(ext);
  // The search runs from the back, so a later registration for the same extension wins over an
  // earlier one.
  for (auto it = FRows.rbegin(); it != FRows.rend(); ++it)
    if (it->Extension == e) return &it->VectorFileClass;
  return nullptr;
}

const TGLVectorFileClass& TGLVectorFileFormatsList::FindFromFileName(
    const std::string& fileName) const {
  const std::string ext = ExtractFileExtNoDot(fileName);
  if (const TGLVectorFileClass* c = FindExt(ext)) return *c;
  // The hint upper-cases the extension: "obj" gives "GLFileOBJ?", and a name without an extension
  // gives "()" and "GLFile?".
  throw EInvalidVectorFile("Unknown file extension (" + ext +
                           "), maybe you forgot to add the support unit to your uses? (GLFile" +
                           Upper(ext) + "?)");
}

bool TryLoadTexture(TGLTexture& texture, const std::string& fileName, std::string& error) {
  try {
    texture.Image().LoadFromFile(fileName);
    return true;
  } catch (const ETexture& e) {
    error = e.what();
  } catch (const EPictureError& e) {
    error = e.what();
  }
  return false;
}

void TGLVectorFileFormatsList::Remove(const std::string& className) {
  // Rows are matched through Bases as well as the class name, so removing a base class also
  // removes every registered subclass.
  std::erase_if(FRows, [&](const TGLVectorFileFormat& r) {
    return r.VectorFileClass.InheritsFrom(className);
  });
}

TGLVectorFileFormatsList& GetVectorFileFormats() {
  static TGLVectorFileFormatsList list;
  // A function-local static runs the registrations once on first use. 3DS is registered before
  // OBJ, so for a shared extension the OBJ row would win in FindExt.
  static const bool registered =
      (Register3DSVectorFileFormats(list), RegisterOBJVectorFileFormats(list), true);
  (void)registered;
  return list;
}

}  // namespace ukh
