// TFltkSignalWatch: SIGINT, SIGTERM and SIGHUP (Ctrl+C, kill and a session's logout, a closed
// terminal) delivered to FLTK's loop instead of handled inside the signal.
//
// The signal handler only writes the signal's number into a pipe; FLTK watches the pipe and
// calls the handler given here between two events, where everything may be done. Each
// disposition is reset once it has fired, so a second signal of the same kind ends the
// process at once should the first one's handler hang.
#pragma once

#include <csignal>
#include <functional>

namespace ukh::platform {

class TFltkSignalWatch {
 public:
  using THandler = std::function<void(int signal)>;
  explicit TFltkSignalWatch(THandler handler);
  // Restores the dispositions found at construction.
  ~TFltkSignalWatch();
  TFltkSignalWatch(const TFltkSignalWatch&) = delete;
  TFltkSignalWatch& operator=(const TFltkSignalWatch&) = delete;

  static constexpr int cSignals[] = {SIGINT, SIGTERM, SIGHUP};

 private:
  static void OnPipe(int fd, void* self);

  THandler FHandler;
  struct sigaction FPrevious[std::size(cSignals)] = {};
};

}  // namespace ukh::platform
