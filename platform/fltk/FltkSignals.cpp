// Signals to FLTK's loop through a self-pipe.
#include "platform/fltk/FltkSignals.h"

#include <FL/Fl.H>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace ukh::platform {

namespace {

// One pipe for the process: signal dispositions are process-wide too.
int gPipe[2] = {-1, -1};

void WriteSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // A full pipe already holds a signal the loop has yet to read: nothing is lost that counts.
  [[maybe_unused]] ssize_t n = write(gPipe[1], &number, 1);
  errno = saved;
}

}  // namespace

TFltkSignalWatch::TFltkSignalWatch(THandler handler) : FHandler(std::move(handler)) {
  if (gPipe[0] >= 0) throw std::logic_error("only one signal watch at a time");
  if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "signal pipe");
  Fl::add_fd(gPipe[0], FL_READ, &OnPipe, this);
  struct sigaction action = {};
  action.sa_handler = &WriteSignal;
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(cSignals); ++i) sigaction(cSignals[i], &action, &FPrevious[i]);
}

TFltkSignalWatch::~TFltkSignalWatch() {
  for (size_t i = 0; i < std::size(cSignals); ++i) sigaction(cSignals[i], &FPrevious[i], nullptr);
  Fl::remove_fd(gPipe[0]);
  close(gPipe[0]);
  close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
}

void TFltkSignalWatch::OnPipe(int fd, void* self) {
  unsigned char number = 0;
  while (read(fd, &number, 1) == 1) static_cast<TFltkSignalWatch*>(self)->FHandler(number);
}

}  // namespace ukh::platform
