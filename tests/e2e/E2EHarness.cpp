// The end-to-end harness: child process, window watching, input and screenshots.
#include "tests/e2e/E2EHarness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Exception.h"

namespace ukh::test {

namespace fs = std::filesystem;

// Integer division rounds down. A screen 1024 wide and a window 641 wide give x = 383 / 2 = 191.
TRect CentredWindow(int w, int h) {
  return {(cScreenW - w) / 2, (cScreenH - h) / 2, w, h};
}

// Pixels are 4 bytes each, row-major, and the fourth byte is ignored. A point outside the image
// reads as a default TRGB8, so comparisons can run past the edges.
platform::TRGB8 TShot::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Image.Width || y >= Image.Height) return {};
  const uint8_t* p = &Image.Pixels[(size_t(y) * Image.Width + x) * 4];
  return {p[0], p[1], p[2]};
}

// The fraction of the rectangle's area whose pixels equal c exactly. Outside points count as the
// default colour.
double TShot::Share(TRect r, platform::TRGB8 c) const {
  return double(Count(r, [c](platform::TRGB8 p) { return p == c; })) / (double(r.W) * r.H);
}

// The fraction of pixels in r that differ between the two shots. A point outside one image
// compares as the default colour.
double Difference(const TShot& a, const TShot& b, TRect r) {
  int n = 0;
  for (int y = r.Y; y < r.Y + r.H; ++y)
    for (int x = r.X; x < r.X + r.W; ++x) n += a.Pixel(x, y) == b.Pixel(x, y) ? 0 : 1;
  return double(n) / (double(r.W) * r.H);
}

namespace {
// The program destroys a window when it hides it, so one listed a moment ago may be gone
// when its attributes are read: that window is simply not mapped.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}
}  // namespace

// The order matters: the X error handler, a fresh artefact folder and run folder, the child's
// environment and argv, the display, and only then the fork.
TGameProcess::TGameProcess(const std::string& program, const std::string& artefacts,
                           const TEnvironment& environment,
                           const std::vector<std::string>& arguments)
    : FArtefacts(artefacts) {
  XSetErrorHandler(&IgnoreXError);
  std::error_code ec;
  // Removal errors are ignored through ec, but create_directories throws if the folder cannot be
  // made.
  fs::remove_all(FArtefacts, ec);
  fs::create_directories(FArtefacts);
  const fs::path run = fs::path(FArtefacts) / "run";
  fs::create_directories(run);
  const fs::path errors = fs::path(FArtefacts) / "stderr.txt";
  const fs::path output = fs::path(FArtefacts) / "stdout.txt";
  // The child's environment, made before the fork: after it only async-signal-safe calls.
  std::vector<std::string> variables;
  // Inherited variables whose name is a key of environment are dropped. The key is then added back
  // only when its value tests true, so a key with an empty value unsets the variable.
  for (char** v = environ; *v; ++v) {
    const std::string entry = *v;
    if (!environment.count(entry.substr(0, entry.find('=')))) variables.push_back(entry);
  }
  for (const auto& [name, value] : environment)
    if (value) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  // envp and argv point into variables and words. These live in this frame, which the child copies
  // at the fork, so they are valid at execve.
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  FDisplay = XOpenDisplay(nullptr);
  if (!FDisplay) throw Exception("cannot open the X display");
  const fs::path exe = fs::absolute(program);
  std::vector<std::string> words{exe.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  FStart = std::chrono::steady_clock::now();
  FPid = fork();
  if (FPid < 0) throw Exception("cannot fork");
  if (FPid == 0) {
    // Has the kernel kill the child if the harness process dies first.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The child reports setup failures with 126 and a failed execve with 127, which WaitForExit
    // returns as the exit status.
    if (chdir(run.c_str()) != 0) _exit(126);
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
}

// Kills and reaps a child that WaitForExit has not already reaped; by then FPid is -1.
TGameProcess::~TGameProcess() {
  if (FPid > 0) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
  if (FDisplay) XCloseDisplay(FDisplay);
}

double TGameProcess::SecondsSinceStart() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
}

// XQueryTree lists the root's children bottom to top. Only viewable windows with a UTF-8
// _NET_WM_NAME are kept. The length of 256 is in 32-bit units, so at most 1024 bytes of title are
// read.
std::vector<TTopWindow> TGameProcess::WindowStack() {
  std::vector<TTopWindow> stack;
  Window root = DefaultRootWindow(FDisplay), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(FDisplay, root, &root, &parent, &children, &count)) return stack;
  const Atom netName = XInternAtom(FDisplay, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(FDisplay, "UTF8_STRING", False);
  for (unsigned i = 0; i < count; ++i) {  // bottom to top
    XWindowAttributes a;
    if (!XGetWindowAttributes(FDisplay, children[i], &a) || a.map_state != IsViewable) continue;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(FDisplay, children[i], netName, 0, 256, False, utf8, &type, &format,
                           &items, &after, &data) == Success &&
        data) {
      stack.push_back(
          {std::string(reinterpret_cast<char*>(data), items), {a.x, a.y, a.width, a.height}});
      XFree(data);
    }
  }
  if (children) XFree(children);
  return stack;
}

// A set, so windows that share a title count once.
std::set<std::string> TGameProcess::MappedWindows() {
  std::set<std::string> titles;
  for (const TTopWindow& w : WindowStack()) titles.insert(w.Title);
  return titles;
}

// Needs exact equality, so an extra window keeps it waiting. seen gathers every title observed on
// any poll, even briefly. It polls every half millisecond and returns false at the deadline.
bool TGameProcess::WaitForWindows(const std::set<std::string>& titles, double seconds,
                                  std::set<std::string>* seen) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const std::set<std::string> now = MappedWindows();
    if (seen) seen->insert(now.begin(), now.end());
    if (now == titles) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

// Captures the whole root window. The file name is single-quoted for the shell.
TShot TGameProcess::Shot(const std::string& name) {
  TShot shot;
  shot.File = (fs::path(FArtefacts) / (name + ".png")).string();
  // PNG24: plain 8-bit RGB whatever the number of colours.
  const std::string command = "import -window root PNG24:'" + shot.File + "'";
  if (std::system(command.c_str()) != 0) throw Exception("import failed: " + command);
  shot.Image = LoadPicture(shot.File);
  return shot;
}

// Writes the crop to an artefact named after `name`, then reads it with tesseract from standard
// output.
std::string TGameProcess::ReadText(const std::string& name, TRect r) {
  const std::string file = (fs::path(FArtefacts) / (name + ".png")).string();
  // Three times the size: tesseract reads 14-pixel text far more surely so.
  const std::string shot = "import -window root -crop " + std::to_string(r.W) + "x" +
                           std::to_string(r.H) + "+" + std::to_string(r.X) + "+" +
                           std::to_string(r.Y) + " +repage -resize 300% PNG24:'" + file + "'";
  if (std::system(shot.c_str()) != 0) throw Exception("import failed: " + shot);
  // One block of text: the default page analysis splits a short notice into columns and
  // may read a line twice or drop its first letter.
  const std::string ocr = "tesseract '" + file + "' - --psm 6 2>/dev/null";
  FILE* pipe = popen(ocr.c_str(), "r");
  if (!pipe) throw Exception("cannot run: " + ocr);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  if (pclose(pipe) != 0) throw Exception("tesseract failed: " + ocr);
  // Curly quotes read for straight ones, and line breaks where the text wrapped, are not what
  // a test means to check.
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // Each curly quote is 3 bytes in UTF-8, so the two bytes after i are skipped as well.
    if (text.compare(i, 3, "\u201c") == 0 || text.compare(i, 3, "\u201d") == 0) {
      plain += '"';
      i += 2;
    } else if (text[i] == '\n') {
      plain += ' ';
    } else {
      plain += text[i];
    }
  }
  return plain;
}

// Any nonzero exit of xdotool is thrown as an Exception.
void TGameProcess::Xdotool(const std::string& arguments) {
  const std::string command = "xdotool " + arguments;
  if (std::system(command.c_str()) != 0) throw Exception("xdotool failed: " + command);
}

void TGameProcess::Click(int x, int y) {
  Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}
void TGameProcess::KeyDown(const std::string& key) {
  Xdotool("keydown " + key);
}
void TGameProcess::KeyUp(const std::string& key) {
  Xdotool("keyup " + key);
}
void TGameProcess::Key(const std::string& key) {
  Xdotool("key " + key);
}
// Eight intermediate moves 20 ms apart with integer steps. From x 0 to 100, they land on 12, 25,
// 37, 50, 62, 75, 87 and 100.
void TGameProcess::Drag(int x0, int y0, int x1, int y1) {
  std::string moves = "mousemove " + std::to_string(x0) + " " + std::to_string(y0) + " mousedown 1";
  constexpr int cSteps = 8;
  for (int i = 1; i <= cSteps; ++i)
    moves += " sleep 0.02 mousemove " + std::to_string(x0 + (x1 - x0) * i / cSteps) + " " +
             std::to_string(y0 + (y1 - y0) * i / cSteps);
  Xdotool(moves + " mouseup 1");
}

// Does nothing once the child has been reaped.
void TGameProcess::Signal(int signal) {
  if (FPid > 0) kill(FPid, signal);
}

namespace {
// Reads the whole file; a file that cannot be opened gives empty text.
std::string FileText(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

std::string TGameProcess::Stderr() const {
  return FileText(fs::path(FArtefacts) / "stderr.txt");
}
std::string TGameProcess::Stdout() const {
  return FileText(fs::path(FArtefacts) / "stdout.txt");
}

// Polls every 5 ms. It returns the exit status, or -1 on a timeout or a death by signal. Reaping
// sets FPid to -1, so the destructor sends nothing more.
int TGameProcess::WaitForExit(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    const pid_t r = waitpid(FPid, &status, WNOHANG);
    if (r == FPid) {
      FPid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

// Skips the test when a tool is missing. The X server is started only after every check passes.
void TE2ETest::SetUp() {
  for (const char* tool : {"xdotool", "import"})
    if (!platform::ProgramAvailable(tool))
      GTEST_SKIP() << tool << " is not installed (scripts/deps.sh --test installs it)";
  if (!platform::TXvfbServer::Available())
    GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh --test installs it)";
  Server = std::make_unique<platform::TXvfbServer>();
}

void TE2ETest::Start(const std::string& program, const TGameProcess::TEnvironment& environment,
                     const std::vector<std::string>& arguments) {
  Game = std::make_unique<TGameProcess>(program, Artefacts(), environment, arguments);
}

// One folder per test. Slashes in parametrised names become dots so the name stays a single
// folder.
std::string TE2ETest::Artefacts() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(name.begin(), name.end(), '/', '.');
  return std::string(UKH_E2E_ARTEFACTS) + "/" + name;
}

void TE2ETest::TearDown() {
  if (!Game) return;
  const std::string folder = Game->Artefacts();
  // The game is killed and reaped before its folder is kept or removed. The folder stays on
  // failure or when UKH_E2E_KEEP is set; otherwise it is removed along with its "-program"
  // sibling.
  Game.reset();
  if (HasFailure() || std::getenv("UKH_E2E_KEEP")) {
    std::printf("screenshots of the failed run: %s\n", folder.c_str());
  } else {
    fs::remove_all(folder);
    fs::remove_all(folder + "-program");
  }
}

}  // namespace ukh::test
