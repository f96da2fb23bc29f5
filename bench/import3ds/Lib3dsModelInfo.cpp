// lib3ds-model-info FILE.3ds: the peer of ukhabitsa-model-info in the whole-process benchmark,
// written as a user of lib3ds would: load the file, compute every mesh's vertex normals (one
// per face corner), print the counts. A file lib3ds cannot read: a message, exit 1.
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lib3ds-model-info FILE.3ds\n");
    return 2;
  }
  Lib3dsFile* file = lib3ds_file_load(argv[1]);
  if (!file) {
    std::fprintf(stderr, "%s: lib3ds cannot read the file\n", argv[1]);
    return 1;
  }
  long meshes = 0, vertices = 0, faces = 0;
  std::vector<float> normals;  // three Lib3dsVector per face
  for (Lib3dsMesh* m = file->meshes; m; m = m->next) {
    normals.resize(size_t(9) * m->faces);
    lib3ds_mesh_calculate_normals(m, reinterpret_cast<Lib3dsVector*>(normals.data()));
    std::printf("%s: %u vertices, %u faces\n", m->name, m->points, m->faces);
    ++meshes;
    vertices += m->points;
    faces += m->faces;
  }
  std::printf("%ld meshes, %ld vertices, %ld faces\n", meshes, vertices, faces);
  lib3ds_file_free(file);
  return 0;
}
