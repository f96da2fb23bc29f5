// Parsing the viewer's command line and the text of a file drop.
#include "tools/viewer/ViewerArguments.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "tools/viewer/ModelView.h"

namespace ukh {

const char* const cViewerUsage =
    "usage: ukhabitsa-view [FILE.3ds ...]\n"
    "       ukhabitsa-view --snapshot OUT.png [--size WxH] [--yaw DEG] [--pitch DEG] FILE.3ds\n";

namespace {

// Parses the whole of `text` as a float, or throws naming the option. "12abc" stops early (ptr !=
// end), a value out of float range sets ec, and "inf" or "nan" parse but fail the isfinite test.
float Number(const std::string& option, const std::string& text) {
  float value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value))
    throw EViewerUsage(option + " wants a number of degrees, not \"" + text + "\"");
  return value;
}

// Splits at the first 'x': "800x600" gives 800 and 600. "800x600x2" fails because "600x2" is not
// wholly digits, and "0x600" fails the lower bound of 1.
void Size(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  auto part = [&](const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 1 && out <= 8192;
  };
  if (x == std::string::npos || !part(text.substr(0, x), width) ||
      !part(text.substr(x + 1), height))
    throw EViewerUsage("--size wants WIDTHxHEIGHT in pixels (1 to 8192 each), not \"" + text +
                       "\"");
}

// The value of one hexadecimal digit of either case, or -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TViewerArguments ParseViewerArguments(const std::vector<std::string>& arguments) {
  TViewerArguments result;
  bool sizeGiven = false, angleGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Takes the argument after the option and moves i past it, so the loop never reads a value as
    // an option. A value starting with '-' is taken as it is, as in "--pitch -10". An option given
    // last, such as "--size", throws.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw EViewerUsage(a + " wants a value");
      return arguments[++i];
    };
    if (a == "--help" || a == "-h") {
      result.Help = true;
    } else if (a == "--snapshot") {
      result.Snapshot = value();
    } else if (a == "--size") {
      Size(value(), result.Width, result.Height);
      sizeGiven = true;
    } else if (a == "--yaw") {
      result.Yaw = Number(a, value());
      angleGiven = true;
    } else if (a == "--pitch") {
      result.Pitch = Number(a, value());
      // Only the pitch is bounded: 89.5 is refused, while any finite yaw passes.
      if (std::fabs(result.Pitch) > TModelView::cMaxPitch)
        throw EViewerUsage("--pitch must lie between -89 and 89 degrees");
      angleGiven = true;
    } else if (a == "--") {
      result.Files.insert(result.Files.end(), arguments.begin() + long(i) + 1, arguments.end());
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      throw EViewerUsage("unknown option " + a);
    } else {
      result.Files.push_back(a);
    }
  }
  // With --help nothing else is checked, so "--help --yaw 10" returns without the --snapshot
  // error.
  if (result.Help) return result;
  if (result.Snapshot) {
    if (result.Files.size() != 1) throw EViewerUsage("--snapshot renders exactly one FILE.3ds");
  } else if (sizeGiven || angleGiven) {
    throw EViewerUsage("--size, --yaw and --pitch go with --snapshot");
  }
  return result;
}

std::vector<std::string> DroppedFiles(const std::string& text) {
  std::vector<std::string> files;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string path;
    if (line.rfind("file://", 0) == 0) {
      // file:///path or file://localhost/path; another host's file is not ours to open.
      std::string rest = line.substr(7);
      if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
      if (rest.empty() || rest[0] != '/') continue;
      for (size_t i = 0; i < rest.size(); ++i) {
        // Only a '%' followed by two hex digits is decoded, so "%20" gives a space. A "%zz", or a
        // '%' within two characters of the end, is copied as it is.
        const bool escape = rest[i] == '%' && i + 2 < rest.size() && HexDigit(rest[i + 1]) >= 0 &&
                            HexDigit(rest[i + 2]) >= 0;
        if (escape) {
          path += char(HexDigit(rest[i + 1]) * 16 + HexDigit(rest[i + 2]));
          i += 2;
        } else {
          path += rest[i];
        }
      }
    } else if (line.find("://") != std::string::npos) {
      continue;
    } else {
      path = line;
    }
    // A decoded "%00" would put a NUL inside the path, so such a line is left out.
    if (path.find('\0') == std::string::npos) files.push_back(path);
  }
  return files;
}

}  // namespace ukh
