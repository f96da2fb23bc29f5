// The OBJ and MTL reader and writer: what each statement gives, faults named by file and line,
// and text written from a document read back to the same document.
#include "engine/formats/ObjFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ukh {
namespace {

// Runs the OBJ or MTL reader under a fixed name and returns the EObjError text, or "no error";
// every expected message below therefore quotes "dir/car.obj" or "m.mtl".
std::string Message(const std::string& text, bool mtl = false) {
  try {
    if (mtl)
      ReadMtl(text, "m.mtl");
    else
      ReadObj(text, "dir/car.obj");
  } catch (const EObjError& e) {
    return e.what();
  }
  return "no error";
}

TEST(ObjFileTest, StatementsGiveTheDocument) {
  const std::string text =
      "# a comment\n"
      "mtllib a.mtl b.mtl\n"
      "v 0 0 0\nv 1 0 0\nv 1 1 0\r\nv 0 1 0 1.0\n"  // CR LF, and a w that is skipped
      "vt 0 0\nvt 1 0 0.5\nvt 1 \\\n 1\n"           // a continued line
      "vn 0 0 1\n"
      "f 1/1/1 2/2/1 3/3/1 4//1\n"  // a quad, its last corner without texture coordinates
      "o second part\n"
      "usemtl red\n"
      "f -4 -3 -2\n"  // relative to the end
      "usemtl blue\n"
      "f 1 2 3   # trailing comment\n"
      "usemtl red\n"
      "f 2 3 4\n"
      "s off\nl 1 2\n"  // skipped
      "g empty\n";
  const TObjDocument doc = ReadObj(text, "t.obj");
  ASSERT_EQ(doc.Positions.size(), 4u);
  // A third vt number is kept. The continued "vt 1 \" line joins the next one into "vt 1 1", and
  // its missing third number reads as 0.
  EXPECT_EQ(doc.TexCoords[1], (TVector3f{1, 0, 0.5f}));
  EXPECT_EQ(doc.TexCoords[2], (TVector3f{1, 1, 0}));
  EXPECT_EQ(doc.MaterialLibraries, (std::vector<std::string>{"a.mtl", "b.mtl"}));
  ASSERT_EQ(doc.Objects.size(), 2u) << "the empty g is left out";
  const TObjObject& first = doc.Objects[0];
  // Faces before any o statement go to an object with an empty name.
  EXPECT_EQ(first.Name, "");
  ASSERT_EQ(first.Groups.size(), 1u);
  EXPECT_EQ(first.Groups[0].FaceSizes, std::vector<int32_t>{4});
  // Document indices count from 0 and an absent index is -1: "4//1" gives position 3, no texture
  // coordinate and normal 0.
  EXPECT_EQ(first.Groups[0].Corners[0], (TObjCorner{0, 0, 0}));
  EXPECT_EQ(first.Groups[0].Corners[3], (TObjCorner{3, -1, 0}));
  // The first object's ranges take every position and texture coordinate read before the o
  // statement.
  EXPECT_EQ(first.PositionCount, 4);
  EXPECT_EQ(first.TexCoordCount, 3);
  const TObjObject& second = doc.Objects[1];
  EXPECT_EQ(second.Name, "second part");
  // The second object's range starts after the 4 positions already read, and none follow, so its
  // count is 0.
  EXPECT_EQ(second.FirstPosition, 4);
  EXPECT_EQ(second.PositionCount, 0);
  // Both usemtl red runs land in one group, the first one, so red holds two faces and blue the
  // single face between them.
  ASSERT_EQ(second.Groups.size(), 2u) << "the faces of red kept together";
  EXPECT_EQ(second.Groups[0].Material, "red");
  EXPECT_EQ(second.Groups[0].FaceSizes.size(), 2u);
  // Negative indices count back from the 4 positions read so far: -4 becomes index 0, and the
  // missing texture and normal indices become -1.
  EXPECT_EQ(second.Groups[0].Corners[0], (TObjCorner{0, -1, -1}));
  EXPECT_EQ(second.Groups[1].Material, "blue");
}

TEST(ObjFileTest, FaultsNameFileAndLine) {
  // Lines are counted from 1, and blank and comment lines count. A count of 1 takes the singular
  // noun, and index 0 gets its own message.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"v 0 0\n", "\"dir/car.obj\", line 1: v needs 3 to 7 numbers, not 2"},
      {"v 0 0 x\n", "\"dir/car.obj\", line 1: bad number \"x\""},
      {"v 0 0 1e99\n", "\"dir/car.obj\", line 1: number out of range \"1e99\""},
      {"v 0 0 -1e-99\nv 0 0 1 x\n", "\"dir/car.obj\", line 2: bad number \"x\""},  // tiny is 0
      {"v 0 0 nan\n", "\"dir/car.obj\", line 1: number out of range \"nan\""},
      {"vn 0 0\n", "\"dir/car.obj\", line 1: vn needs 3 numbers, not 2"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n",
       "\"dir/car.obj\", line 3: a face needs 3 corners or more, not 2"},
      {"v 0 0 0\nv 1 0 0\n\n# x\nf 1 2 3\n",
       "\"dir/car.obj\", line 5: vertex index 3 is outside the 2 vertices defined so far"},
      {"v 0 0 0\nf 1 1 -2\n",
       "\"dir/car.obj\", line 2: vertex index -2 is outside the 1 vertex defined so far"},
      {"v 0 0 0\nf 0 1 1\n", "\"dir/car.obj\", line 2: vertex index 0 (indices count from 1)"},
      {"v 0 0 0\nf 1/1 1 1\n",
       "\"dir/car.obj\", line 2: texture coordinate index 1 is outside the 0 texture coordinates "
       "defined so far"},
      {"v 0 0 0\nvn 0 0 1\nf 1//2 1 1\n",
       "\"dir/car.obj\", line 3: normal index 2 is outside the 1 normal defined so far"},
      {"v 0 0 0\nf 1/a 1 1\n", "\"dir/car.obj\", line 2: bad texture coordinate index \"a\""},
      {"v 0 0 0\nf 1/1/1/1 1 1\n", "\"dir/car.obj\", line 2: bad face corner \"1/1/1/1\""},
      {"v 0 0 0\nf 99999999999999999999 1 1\n",
       "\"dir/car.obj\", line 2: bad vertex index \"99999999999999999999\""},
      {"v 1 \\\n 2 3\nv 1 2 3 4 5 6 7 8\n",
       "\"dir/car.obj\", line 3: v needs 3 to 7 numbers, not 8"},  // a continued line counts twice
  };
  // Each message must match in full, not just contain the expected text.
  for (const auto& c : cases) EXPECT_EQ(Message(c.text), c.message) << c.text;
  EXPECT_EQ(Message(std::string("v 0 0 0\nv 1 0 0\n\0\x01", 18)),
            "\"dir/car.obj\", line 3: a NUL byte, so not a text file");
  EXPECT_EQ(Message("Kd 1 1 1\n", true), "\"m.mtl\", line 1: \"Kd\" before any newmtl");
  EXPECT_EQ(Message("newmtl a\nKd 1 1\n", true), "\"m.mtl\", line 2: Kd needs 3 numbers, not 2");
  EXPECT_EQ(Message("newmtl\n", true), "\"m.mtl\", line 1: newmtl without a name");
}

TEST(ObjFileTest, MaterialLibraries) {
  const std::vector<TMtlMaterial> m = ReadMtl(
      "newmtl paint red\nKa 0.1 0.2 0.3\nKd 1 0 0\nKs 0.5 0.5 0.5\nNs 250\nd 0.75\n"
      "map_Kd -bm 1 tex/red.bmp\n"
      "newmtl glass\nTr 0.9\nillum 2\n",
      "m.mtl");
  ASSERT_EQ(m.size(), 2u);
  // A material name keeps its inner space.
  EXPECT_EQ(m[0].Name, "paint red");
  EXPECT_EQ(m[0].Ambient, (TVector3f{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(m[0].Diffuse, (TVector3f{1, 0, 0}));
  EXPECT_EQ(m[0].Shininess, 250);
  EXPECT_EQ(m[0].Dissolve, 0.75f);
  // The -bm option and its value are passed over; the path after them is the map.
  EXPECT_EQ(m[0].DiffuseMap, "tex/red.bmp");
  // Tr is read as the complement of d, so 0.9 gives 0.1; that is compared with a tolerance because
  // the float subtraction is not exact.
  EXPECT_NEAR(m[1].Dissolve, 0.1f, 1e-6);
  // A material without Kd gets 0.8 in each channel.
  EXPECT_EQ(m[1].Diffuse, (TVector3f{0.8f, 0.8f, 0.8f})) << "defaults";
  const std::vector<TMtlMaterial> again = ReadMtl(WriteMtl(m), "again.mtl");
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].Name, m[0].Name);
  EXPECT_EQ(again[0].Ambient, m[0].Ambient);
  // Dissolve must come back exactly, so the writer has to print enough digits for an exact float
  // round trip.
  EXPECT_EQ(again[1].Dissolve, m[1].Dissolve);
  EXPECT_EQ(again[0].DiffuseMap, m[0].DiffuseMap);
}

// Compares what writing and reading back must keep. Per-object counts and the first texture
// coordinate and normal are not compared.
void ExpectSame(const TObjDocument& a, const TObjDocument& b) {
  EXPECT_EQ(a.Positions, b.Positions);
  EXPECT_EQ(a.TexCoords, b.TexCoords);
  EXPECT_EQ(a.Normals, b.Normals);
  ASSERT_EQ(a.Objects.size(), b.Objects.size());
  for (size_t i = 0; i < a.Objects.size(); ++i) {
    const TObjObject &p = a.Objects[i], &q = b.Objects[i];
    EXPECT_EQ(p.Name, q.Name);
    // Elements of a left-out (faceless) object may join the object before it.
    EXPECT_EQ(p.FirstPosition, q.FirstPosition);
    ASSERT_EQ(p.Groups.size(), q.Groups.size());
    for (size_t g = 0; g < p.Groups.size(); ++g) {
      EXPECT_EQ(p.Groups[g].Material, q.Groups[g].Material);
      EXPECT_EQ(p.Groups[g].Corners, q.Groups[g].Corners);
      EXPECT_EQ(p.Groups[g].FaceSizes, q.Groups[g].FaceSizes);
    }
  }
}

TEST(ObjFileTest, WrittenTextReadsBackToTheSameDocument) {
  TObjDocument doc;
  // The tiny negative value checks that small exponents survive printing and parsing exactly.
  doc.Positions = {{0.1f, -2.5e-7f, 3}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
  doc.TexCoords = {{0.25f, 0.75f, 0}, {1, 0, 0.5f}, {0, 1, 0}};
  doc.Normals = {{0, 0, 1}, {0.6f, 0.8f, 0}, {0, 0, -1}};
  TObjObject a;
  a.Name = "body";
  a.PositionCount = 3, a.TexCoordCount = 3, a.NormalCount = 3;
  // Groups are built as material, corners and face sizes; an empty material name is allowed.
  a.Groups.push_back({"", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {3}});
  a.Groups.push_back({"chrome", {{2, 2, 2}, {1, 1, 1}, {0, 0, 0}}, {3}});
  TObjObject b;
  b.Name = "wheel";
  b.FirstPosition = 3, b.PositionCount = 3, b.FirstTexCoord = 3, b.FirstNormal = 3;
  // The last corner reaches back to position 0 and texture coordinate 0, outside wheel's own
  // range, and it is the only corner of the quad with a texture coordinate.
  b.Groups.push_back({"rubber", {{3, -1, -1}, {4, -1, -1}, {5, -1, -1}, {0, 0, -1}}, {4}});
  doc.Objects = {a, b};
  const std::string text = WriteObj(doc, "car.mtl");
  // WriteObj's second argument becomes the mtllib line.
  EXPECT_NE(text.find("mtllib car.mtl\n"), std::string::npos);
  const TObjDocument back = ReadObj(text, "back.obj");
  ExpectSame(back, doc);
  EXPECT_EQ(back.Objects[0].PositionCount, 3);
  EXPECT_EQ(back.Objects[1].PositionCount, 3);
  EXPECT_EQ(back.Objects[1].NormalCount, 0);
  EXPECT_EQ(back.MaterialLibraries, std::vector<std::string>{"car.mtl"});
}

// Names as the reader gives them come back exactly, however odd: a backslash or a carriage
// return at the end (followed by spaces in the file, so neither continued nor cut), one inside.
// Changing them in the writer once merged "a\\" and "a_" into one material group.
TEST(ObjFileTest, NamesTheReaderGaveWriteBackUnchanged) {
  const std::string text =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
      "o odd\\ \n"
      "usemtl a\\ \nf 1 2 3\n"
      "usemtl a_\nf 3 2 1\n"
      "usemtl b\r \nf 1 2 3\n"
      "usemtl b_\nf 1 3 2\n"
      "usemtl c\rd\nf 2 1 3\n";
  const TObjDocument doc = ReadObj(text, "odd.obj");
  ASSERT_EQ(doc.Objects.size(), 1u);
  EXPECT_EQ(doc.Objects[0].Name, "odd\\");
  std::vector<std::string> names;
  for (const TObjFaceGroup& g : doc.Objects[0].Groups) names.push_back(g.Material);
  EXPECT_EQ(names, (std::vector<std::string>{"a\\", "a_", "b\r", "b_", "c\rd"}));
  // WriteObj is given no library name here.
  const TObjDocument back = ReadObj(WriteObj(doc), "back.obj");
  ExpectSame(back, doc);
  EXPECT_EQ(back.Objects[0].Name, "odd\\");
}

TEST(ObjFileTest, RealFilesReadWithoutFault) {
  // Every OBJ that assimp's test models and glmark2 ship reads, or is refused with a message
  // (assimp's folder keeps some broken ones on purpose); the writer's text reads back the same.
  namespace fs = std::filesystem;
  int read = 0;
  for (const char* dir : {"/usr/share/assimp/models/OBJ", "/usr/share/glmark2/models"}) {
    // Folders that are not installed are skipped, not treated as failures.
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() != ".obj") continue;
      // Binary mode keeps CR LF line ends as they are, so the reader sees them.
      std::ifstream in(e.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      SCOPED_TRACE(e.path().string());
      try {
        const TObjDocument doc = ReadObj(text, e.path().string());
        ExpectSame(ReadObj(WriteObj(doc), "again.obj"), doc);
        ++read;
      } catch (const EObjError& error) {
        // A refusal must still carry the path, closed by its quote, and a line number.
        EXPECT_NE(std::string(error.what()).find(e.path().string() + "\", line "),
                  std::string::npos);
      }
    }
  }
  // Skips when neither folder yielded a readable file; otherwise at least ten must read and
  // round-trip.
  if (read == 0) GTEST_SKIP() << "assimp-testmodels and glmark2-data are not installed";
  EXPECT_GE(read, 10);
}

}  // namespace
}  // namespace ukh
