// ukh_include_check <build dir> <source dir>: fails when a file includes a header of a library
// its own target does not link. The targets, the folders of their sources and what they link
// come from target-graph.txt, written at configure time; what each object file included,
// directly or through other headers, comes from `ninja -t deps`. A header belongs to the
// library whose sources share its folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Splits `s` at each `by` and drops empty parts, so "a;;b;" gives {"a", "b"} and an empty string
// gives an empty list.
std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, by))
    if (!part.empty()) out.push_back(part);
  return out;
}

// Type and Links come from a target's own line of target-graph.txt; Closure is filled only after
// every line has been read.
struct TTarget {
  std::string Type;
  std::vector<std::string> Links;
  std::set<std::string> Closure;  // every target reachable through what it links
};

// Runs ninja in the build folder, discards its stderr and reads all of its stdout in 64 KiB blocks
// through a pipe that pclose closes.
std::string RunNinjaDeps(const fs::path& build) {
  const std::string command = "ninja -C '" + build.string() + "' -t deps 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string out;
  char block[65536];
  size_t n;
  while ((n = fread(block, 1, sizeof block, pipe.get())) > 0) out.append(block, n);
  return out;
}

}  // namespace

// Exit status: 0 when no include goes against the link graph, 1 when some do, 2 on bad arguments
// or any thrown error.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: ukh_include_check <build dir> <source dir>\n";
    return 2;
  }
  const fs::path build = fs::absolute(argv[1]), source = fs::canonical(argv[2]);
  try {
    std::ifstream graph(build / "target-graph.txt");
    if (!graph) throw std::runtime_error("no target-graph.txt in " + build.string());
    std::map<std::string, TTarget> targets;
    std::map<fs::path, std::set<std::string>> libraryOfFolder;
    std::string line;
    while (std::getline(graph, line)) {
      std::vector<std::string> f;
      std::istringstream in(line);
      for (std::string field; std::getline(in, field, '\t');) f.push_back(field);
      // Short lines are padded to four fields so that missing ones read as empty. A repeated
      // target name overwrites the earlier Type and Links.
      f.resize(4);
      TTarget& t = targets[f[0]];
      t.Type = f[1];
      t.Links = Split(f[3], ';');
      // Only types containing "LIBRARY" claim folders, and one folder may hold several libraries.
      if (t.Type.find("LIBRARY") != std::string::npos)
        for (const std::string& folder : Split(f[2], ';'))
          libraryOfFolder[fs::path(folder).lexically_normal()].insert(f[0]);
    }
    // Builds each target's transitive links with a worklist. insert().second stops at names
    // already seen, so link cycles end, and names with no line of their own are skipped. For
    // example, if A links B and B links C, then A's closure is {B, C}.
    for (auto& [name, t] : targets) {
      std::vector<std::string> todo = t.Links;
      while (!todo.empty()) {
        const std::string d = todo.back();
        todo.pop_back();
        const auto dep = targets.find(d);
        if (dep != targets.end() && t.Closure.insert(d).second)
          todo.insert(todo.end(), dep->second.Links.begin(), dep->second.Links.end());
      }
    }

    // "<object>: #deps N, ..." then one indented header per line.
    std::istringstream deps(RunNinjaDeps(build));
    std::string target, object;
    std::set<std::string> problems;
    size_t objects = 0, includes = 0;
    while (std::getline(deps, line)) {
      if (line.empty()) continue;
      // An unindented line names an object. Its target lies between "CMakeFiles/" (11 characters)
      // and ".dir/", so "src/CMakeFiles/foo.dir/a.o" gives "foo".
      if (line[0] != ' ') {
        object = line.substr(0, line.find(':'));
        const size_t at = object.find("CMakeFiles/");
        const size_t end = object.find(".dir/", at);
        target = at == std::string::npos || end == std::string::npos
                     ? std::string()
                     : object.substr(at + 11, end - at - 11);
        // Headers listed under objects of unknown targets are skipped until the next object line.
        if (!targets.count(target)) target.clear();
        if (!target.empty()) ++objects;
        continue;
      }
      if (target.empty()) continue;
      fs::path header = line.substr(line.find_first_not_of(' '));
      // Relative paths are resolved against the build folder and normalised so that they compare
      // equal to the folder keys.
      if (header.is_relative()) header = build / header;
      header = header.lexically_normal();
      // Only a header's own folder is matched, so a header in a subfolder of a library's folder is
      // not counted.
      const auto owner = libraryOfFolder.find(header.parent_path());
      if (owner == libraryOfFolder.end()) continue;  // not in a library's folder
      ++includes;
      const TTarget& self = targets.at(target);
      bool linked = false;
      for (const std::string& lib : owner->second)
        linked = linked || lib == target || self.Closure.count(lib);
      // The set drops duplicate messages; the message names the first library of the folder in
      // name order.
      if (!linked)
        problems.insert(target + ": " + object + " includes " +
                        header.lexically_relative(source).string() + " of " +
                        *owner->second.begin() + ", which " + target + " does not link");
    }
    // An empty or unparsable deps listing counts as an error rather than a pass.
    if (objects == 0) throw std::runtime_error("ninja -t deps listed no object of a target");
    for (const std::string& p : problems) std::cout << p << "\n";
    std::cout << objects << " objects, " << includes << " includes of library headers, "
              << problems.size() << " against the link graph\n";
    return problems.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "ukh_include_check: " << e.what() << "\n";
    return 2;
  }
}
