// Reading and writing Wavefront OBJ and MTL text.
#include "engine/formats/ObjFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace ukh {

namespace {

// The statements of a text, one logical line at a time: comments cut, a line ending in a
// backslash joined to the next, words split at spaces and tabs.
class TLineReader {
 public:
  // The reader keeps a view of the text and a reference to the file name, so both must outlive it.
  TLineReader(std::string_view text, const std::string& fileName)
      : FText(text), FFileName(fileName) {}

  // Returns false at the end of the text; blank and comment-only lines are skipped by the outer
  // loop. The views from Words() point into FLine, which each call rebuilds, so views from an
  // earlier call must not be kept.
  bool Next() {
    FWords.clear();
    while (FPos < FText.size()) {
      // FLineNumber is the first physical line of a joined statement, and it is the number errors
      // report. FNextLineNumber has already counted every line consumed.
      FLineNumber = FNextLineNumber;
      FLine.clear();
      for (;;) {
        size_t end = FText.find('\n', FPos);
        if (end == std::string_view::npos) end = FText.size();
        std::string_view part = FText.substr(FPos, end - FPos);
        FPos = end + 1;
        ++FNextLineNumber;
        if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
        if (const size_t hash = part.find('#'); hash != std::string_view::npos)
          part = part.substr(0, hash);
        const bool continued = !part.empty() && part.back() == '\\';
        if (continued) part.remove_suffix(1);
        FLine.append(part);
        // The end-of-text test stops a final backslash from waiting for a line that never comes.
        // Joined parts get a space between them, so "v 1 2\" followed by "3" reads as the four
        // words "v 1 2 3".
        if (!continued || FPos >= FText.size()) break;
        FLine.push_back(' ');
      }
      Split();
      if (!FWords.empty()) return true;
    }
    return false;
  }

  const std::vector<std::string_view>& Words() const { return FWords; }
  // The rest of the line after the keyword, spaces around it trimmed (names may hold spaces).
  std::string Rest() const {
    // For "usemtl  Red Paint " the result is "Red Paint", and a keyword alone gives an empty
    // string. Next only yields lines with words, so start is never npos here.
    const size_t start = FLine.find_first_not_of(" \t");
    size_t from = FLine.find_first_of(" \t", start);
    if (from == std::string::npos) return {};
    from = FLine.find_first_not_of(" \t", from);
    if (from == std::string::npos) return {};
    const size_t to = FLine.find_last_not_of(" \t");
    return FLine.substr(from, to - from + 1);
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw EObjError("\"" + FFileName + "\", line " + std::to_string(FLineNumber) + ": " + what);
  }

  // A word is accepted only when all of it parses and the value is finite. from_chars reads "inf"
  // and "nan", which the isfinite test then rejects.
  float Number(std::string_view word) const {
    const char* end = word.data() + word.size();
    const char* first = word.data();
    if (first != end && *first == '+') ++first;  // from_chars takes no plus sign
    float value = 0;
    auto [ptr, ec] = std::from_chars(first, end, value);
    // "1e-50" overflows a float but parses as a double below 1, so it becomes float(1e-50), which
    // is 0. "1e-400" fails even as a double and counts as tiny only because it holds "e-", so it
    // gives 0. "1e40" is a double of 1 or more and is an error. A leading '-' makes the zero
    // negative.
    if (ec == std::errc::result_out_of_range) {
      // Too small for a float is zero (or a subnormal); too large is a fault.
      double wide = 0;
      const auto [wptr, wec] = std::from_chars(first, end, wide);
      const bool tiny = wec == std::errc()
                            ? std::fabs(wide) < 1
                            : word.find("e-") != word.npos || word.find("E-") != word.npos;
      if (!tiny) Fail("number out of range \"" + std::string(word) + "\"");
      value = wec == std::errc() ? float(wide) : 0.0f;
      if (first != end && *first == '-') value = std::copysign(value, -1.0f);
      ptr = wec == std::errc() ? wptr : end;
      ec = std::errc();
    }
    if (ec != std::errc() || ptr != end) Fail("bad number \"" + std::string(word) + "\"");
    if (!std::isfinite(value)) Fail("number out of range \"" + std::string(word) + "\"");
    return value;
  }

  // Words 1 .. n as numbers, at least `min` of them and at most `max`.
  TVector3f Vector(int min, int max, const char* what) const {
    // n counts the numbers after the keyword. "v 1 2 3 1 0 0" has n = 6, passes the 3..7 range and
    // keeps 1 2 3. Components past n keep TVector3f's default, so "vt 0.5" sets only X.
    const int n = int(FWords.size()) - 1;
    if (n < min || n > max)
      Fail(std::string(what) + " needs " +
           (min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max)) +
           " numbers, not " + std::to_string(n));
    TVector3f v;
    for (int i = 0; i < n; ++i) {
      const float x = Number(FWords[size_t(i) + 1]);  // the ones past three checked too
      if (i < 3) v[i] = x;
    }
    return v;
  }

 private:
  // FLine is cut at runs of spaces and tabs into views of FLine, which are appended to the FWords
  // that Next cleared.
  void Split() {
    size_t i = 0;
    while (i < FLine.size()) {
      while (i < FLine.size() && (FLine[i] == ' ' || FLine[i] == '\t')) ++i;
      size_t j = i;
      while (j < FLine.size() && FLine[j] != ' ' && FLine[j] != '\t') ++j;
      if (j > i) FWords.emplace_back(FLine.data() + i, j - i);
      i = j;
    }
  }

  std::string_view FText;
  const std::string& FFileName;
  size_t FPos = 0;
  int FLineNumber = 0, FNextLineNumber = 1;
  std::string FLine;
  std::vector<std::string_view> FWords;
};

// Text formats hold no NUL byte: a binary file (or UTF-16 text) is named as such rather than
// read as lines of unknown statements.
void RequireText(std::string_view text, const std::string& fileName) {
  const size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return;
  const auto line = std::count(text.begin(), text.begin() + std::ptrdiff_t(nul), '\n') + 1;
  throw EObjError("\"" + fileName + "\", line " + std::to_string(line) +
                  ": a NUL byte, so not a text file");
}

// An index as written (1-based, or negative from the end) into a 0-based one.
int32_t ResolveIndex(const TLineReader& in, std::string_view word, size_t count, const char* what,
                     const char* whats) {
  // With 5 positions defined, "1" gives 0, "-1" gives 4 and "-5" gives 0, while "6" and "-6" fail.
  // from_chars takes no '+' and fails on overflow, so "+1" and values beyond long long are bad
  // indices. Only elements before the face line count.
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || ptr != word.data() + word.size())
    in.Fail(std::string("bad ") + what + " index \"" + std::string(word) + "\"");
  if (value == 0) in.Fail(std::string(what) + " index 0 (indices count from 1)");
  const long long resolved = value > 0 ? value - 1 : (long long)count + value;
  if (resolved < 0 || resolved >= (long long)count)
    in.Fail(std::string(what) + " index " + std::string(word) + " is outside the " +
            std::to_string(count) + " " + (count == 1 ? what : whats) + " defined so far");
  return int32_t(resolved);
}

std::string NumberText(float v) {
  char text[32];
  const auto [ptr, ec] = std::to_chars(text, text + sizeof text, v);
  return std::string(text, ec == std::errc() ? ptr : text);
}

}  // namespace

std::string ObjName(const std::string& name) {
  std::string out;
  // For example, " a#b " becomes "a_b".
  for (const char c : name) out += (c == '#' || c == '\n') ? '_' : c;
  const size_t first = out.find_first_not_of(" \t"), last = out.find_last_not_of(" \t");
  if (first == std::string::npos) return {};
  return out.substr(first, last - first + 1);
}

namespace {

// A name as the writer puts it on a line: ObjName's, with a space after a final backslash or
// carriage return, which the reader trims again, so the line is neither continued nor cut.
std::string NameText(const std::string& name) {
  std::string out = ObjName(name);
  if (!out.empty() && (out.back() == '\\' || out.back() == '\r')) out += ' ';
  return out;
}

// Only the first `count` components are written. A count of 2 for a vt whose w is 0 reads back
// with w 0.
void AppendVector(std::string& out, const char* keyword, const TVector3f& v, int count) {
  out += keyword;
  for (int i = 0; i < count; ++i) {
    out += ' ';
    out += NumberText(v[i]);
  }
  out += '\n';
}

}  // namespace

TObjDocument ReadObj(std::string_view text, const std::string& fileName) {
  RequireText(text, fileName);
  TObjDocument doc;
  TLineReader in(text, fileName);
  TObjObject current;
  bool haveCurrent = false;
  // Per object, the group of each material, so that faces of one material stay together.
  std::unordered_map<std::string, size_t> groupOf;
  // group and haveGroup track the group that faces go into. closeObject resets them, so each
  // object starts with no material chosen.
  size_t group = 0;
  bool haveGroup = false;
  // The counts are whatever was added since the object began, so elements defined between o lines
  // belong to the earlier object whether its faces use them or not. Groups without faces are
  // dropped, and an object is kept only when faces remain. The next object's First fields start at
  // the current list sizes.
  auto closeObject = [&] {
    current.PositionCount = int32_t(doc.Positions.size()) - current.FirstPosition;
    current.TexCoordCount = int32_t(doc.TexCoords.size()) - current.FirstTexCoord;
    current.NormalCount = int32_t(doc.Normals.size()) - current.FirstNormal;
    std::erase_if(current.Groups, [](const TObjFaceGroup& g) { return g.FaceSizes.empty(); });
    if (haveCurrent && !current.Groups.empty()) doc.Objects.push_back(std::move(current));
    current = TObjObject{};
    current.FirstPosition = int32_t(doc.Positions.size());
    current.FirstTexCoord = int32_t(doc.TexCoords.size());
    current.FirstNormal = int32_t(doc.Normals.size());
    groupOf.clear();
    haveGroup = false;
  };
  // The faces without a material come first in an object, as the writer puts them.
  auto useMaterial = [&](const std::string& name) {
    // A named material gets the next index, while an empty name takes index 0 and shifts the
    // existing groups up one. With A at 0 and B at 1, a bare "usemtl" moves A to 1 and B to 2. A
    // name seen before reuses its group, so "usemtl A", "usemtl B", "usemtl A" puts the third
    // run's faces back into A.
    const auto [it, added] = groupOf.emplace(name, name.empty() ? 0 : current.Groups.size());
    if (added && name.empty()) {
      for (auto& [other, index] : groupOf)
        if (!other.empty()) ++index;
      current.Groups.insert(current.Groups.begin(), {name, {}, {}});
    } else if (added) {
      current.Groups.push_back({name, {}, {}});
    }
    group = it->second;
    haveGroup = true;
  };
  while (in.Next()) {
    const auto& w = in.Words();
    const std::string_view key = w[0];
    if (key == "v") {
      doc.Positions.push_back(in.Vector(3, 7, "v"));  // x y z, then w or r g b
    } else if (key == "vt") {
      doc.TexCoords.push_back(in.Vector(1, 3, "vt"));
    } else if (key == "vn") {
      doc.Normals.push_back(in.Vector(3, 3, "vn"));
    } else if (key == "f") {
      if (w.size() < 4)
        in.Fail("a face needs 3 corners or more, not " + std::to_string(w.size() - 1));
      // Setting haveCurrent lets faces that come before any o or g form an object with an empty
      // name.
      haveCurrent = true;
      if (!haveGroup) useMaterial(std::string());
      TObjFaceGroup& g = current.Groups[group];
      for (size_t i = 1; i < w.size(); ++i) {
        std::string_view c = w[i];
        std::string_view parts[3];
        int n = 0;
        // A corner is cut at its slashes into at most three parts, and a third slash fails. "7//2"
        // gives "7", "" and "2": vertex 6, no texture coordinate, normal 1.
        for (;;) {
          const size_t slash = c.find('/');
          if (n == 2 && slash != std::string_view::npos)
            in.Fail("bad face corner \"" + std::string(w[i]) + "\"");
          parts[n++] = c.substr(0, slash);
          if (slash == std::string_view::npos) break;
          c = c.substr(slash + 1);
        }
        TObjCorner corner;
        corner.Vertex = ResolveIndex(in, parts[0], doc.Positions.size(), "vertex", "vertices");
        if (n > 1 && !parts[1].empty())
          corner.TexCoord = ResolveIndex(in, parts[1], doc.TexCoords.size(), "texture coordinate",
                                         "texture coordinates");
        if (n > 2 && !parts[2].empty())
          corner.Normal = ResolveIndex(in, parts[2], doc.Normals.size(), "normal", "normals");
        g.Corners.push_back(corner);
      }
      // FaceSizes records each face's corner count, so the flat Corners list can be cut back into
      // faces.
      g.FaceSizes.push_back(int32_t(w.size() - 1));
    } else if (key == "o" || key == "g") {
      // Both o and g close the current object, so "g" starts a new object rather than a group
      // within one.
      closeObject();
      current.Name = in.Rest();
      haveCurrent = true;
    } else if (key == "usemtl") {
      haveCurrent = true;
      useMaterial(in.Rest());
    } else if (key == "mtllib") {
      // Each word counts as one library, so a library name holding spaces becomes several entries.
      for (size_t i = 1; i < w.size(); ++i) doc.MaterialLibraries.emplace_back(w[i]);
    }
    // Anything else (s, l, p, curves, ...) has no place in a polygon mesh.
  }
  closeObject();
  return doc;
}

std::vector<TMtlMaterial> ReadMtl(std::string_view text, const std::string& fileName) {
  RequireText(text, fileName);
  std::vector<TMtlMaterial> out;
  TLineReader in(text, fileName);
  // Every statement except newmtl needs a material already open; the lambda fails otherwise.
  auto material = [&]() -> TMtlMaterial& {
    if (out.empty()) in.Fail("\"" + std::string(in.Words()[0]) + "\" before any newmtl");
    return out.back();
  };
  while (in.Next()) {
    const auto& w = in.Words();
    const std::string_view key = w[0];
    if (key == "newmtl") {
      const std::string name = in.Rest();
      if (name.empty()) in.Fail("newmtl without a name");
      out.push_back({});
      out.back().Name = name;
    } else if (key == "Ka") {
      material().Ambient = in.Vector(3, 3, "Ka");
    } else if (key == "Kd") {
      material().Diffuse = in.Vector(3, 3, "Kd");
    } else if (key == "Ks") {
      material().Specular = in.Vector(3, 3, "Ks");
    } else if (key == "Ns") {
      material().Shininess = in.Vector(1, 1, "Ns").X;
    } else if (key == "d") {
      material().Dissolve = in.Vector(1, 1, "d").X;
    } else if (key == "Tr") {
      // Tr is the complement of d, so "Tr 0.25" stores 0.75. Whichever of d and Tr comes later
      // wins.
      material().Dissolve = 1 - in.Vector(1, 1, "Tr").X;
    } else if (key == "map_Kd") {
      // Options (-bm 1, -o u v ...) come before the file name; the name is the last word.
      if (w.size() < 2) in.Fail("map_Kd without a file name");
      material().DiffuseMap = std::string(w.back());
    }
  }
  return out;
}

std::string WriteObj(const TObjDocument& doc, const std::string& mtlLibrary) {
  std::string out = "# Wavefront OBJ written by Ukhabitsa\n";
  if (!mtlLibrary.empty()) out += "mtllib " + NameText(mtlLibrary) + "\n";
  // p, t and n are cursors shared by all objects. elementsUpTo writes from each cursor up to the
  // given end, clamped to the list size, and never moves back, so each element is written once.
  size_t p = 0, t = 0, n = 0;
  auto elementsUpTo = [&](size_t pEnd, size_t tEnd, size_t nEnd) {
    for (; p < pEnd && p < doc.Positions.size(); ++p) AppendVector(out, "v", doc.Positions[p], 3);
    for (; t < tEnd && t < doc.TexCoords.size(); ++t)
      AppendVector(out, "vt", doc.TexCoords[t], doc.TexCoords[t].Z == 0 ? 2 : 3);
    for (; n < nEnd && n < doc.Normals.size(); ++n) AppendVector(out, "vn", doc.Normals[n], 3);
  };
  for (const TObjObject& o : doc.Objects) {
    // Elements lying before this object's range belong to no object. They go out ahead of its o
    // line, so the reader does not count them in this object.
    elementsUpTo(size_t(o.FirstPosition), size_t(o.FirstTexCoord), size_t(o.FirstNormal));
    const std::string name = NameText(o.Name);
    // An unnamed object still gets a bare o, which ReadObj reads back as a new object with an
    // empty name.
    out += name.empty() ? std::string("o\n") : "o " + name + "\n";
    elementsUpTo(size_t(o.FirstPosition) + size_t(o.PositionCount),
                 size_t(o.FirstTexCoord) + size_t(o.TexCoordCount),
                 size_t(o.FirstNormal) + size_t(o.NormalCount));
    // Faces before any usemtl have no material: those come first, so no usemtl is needed.
    std::vector<const TObjFaceGroup*> groups;
    for (const TObjFaceGroup& g : o.Groups)
      if (g.Material.empty()) groups.push_back(&g);
    for (const TObjFaceGroup& g : o.Groups)
      if (!g.Material.empty()) groups.push_back(&g);
    for (const TObjFaceGroup* g : groups) {
      if (!g->Material.empty()) out += "usemtl " + NameText(g->Material) + "\n";
      size_t c = 0;
      for (const int32_t size : g->FaceSizes) {
        out += 'f';
        // The test against Corners.size() stops at the end of the list if FaceSizes asks for more
        // corners than exist. Corners are written as "v", "v/t", "v//n" or "v/t/n"; Vertex 0 with
        // Normal 4 and no TexCoord writes "1//5".
        for (int32_t k = 0; k < size && c < g->Corners.size(); ++k, ++c) {
          const TObjCorner& corner = g->Corners[c];
          out += ' ' + std::to_string(corner.Vertex + 1);
          if (corner.TexCoord >= 0 || corner.Normal >= 0) out += '/';
          if (corner.TexCoord >= 0) out += std::to_string(corner.TexCoord + 1);
          if (corner.Normal >= 0) out += '/' + std::to_string(corner.Normal + 1);
        }
        out += '\n';
      }
    }
  }
  // Any elements after the last object's range are written at the end.
  elementsUpTo(doc.Positions.size(), doc.TexCoords.size(), doc.Normals.size());
  return out;
}

std::string WriteMtl(const std::vector<TMtlMaterial>& materials) {
  std::string out = "# Wavefront MTL written by Ukhabitsa\n";
  // Every colour, Ns and d is written even at default values. The diffuse map is written as
  // stored, without NameText.
  for (const TMtlMaterial& m : materials) {
    out += "\nnewmtl " + NameText(m.Name) + "\n";
    AppendVector(out, "Ka", m.Ambient, 3);
    AppendVector(out, "Kd", m.Diffuse, 3);
    AppendVector(out, "Ks", m.Specular, 3);
    out += "Ns " + NumberText(m.Shininess) + "\n";
    out += "d " + NumberText(m.Dissolve) + "\n";
    if (!m.DiffuseMap.empty()) out += "map_Kd " + m.DiffuseMap + "\n";
  }
  return out;
}

}  // namespace ukh
