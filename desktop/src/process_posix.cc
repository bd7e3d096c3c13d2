/*
 * Runs the browser command as a child process and blocks until it ends, turning the wait status
 * into the MaybeError of process.h. The child gets /dev/null on its three standard streams, the
 * launcher's environment and default SIGPIPE handling.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "process.h"

extern char** environ;

namespace korvadelo {

MaybeError startAndWait(const BrowserCommand& command) {
  std::vector<char*> argv;
  // posix_spawn takes non-const pointers; the strings belong to command, which outlives the call.
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const auto& arg : command.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  for (int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  // The launcher ignores SIGPIPE for its sockets; the browser must get the default back.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  // posix_spawn does not search PATH, so program must be a path, and it returns the error number
  // itself instead of setting errno.
  const int started =
      posix_spawn(&pid, command.program.c_str(), &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) {
    return Error{"no se pudo iniciar " + command.program + ": " + std::strerror(started)};
  }
  int status = 0;
  // A wait interrupted by a signal is retried, not reported.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Error{std::string("wait: ") + std::strerror(errno)};
  }
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return std::nullopt;
    return Error{"exit status " + std::to_string(WEXITSTATUS(status))};
  }
  if (WIFSIGNALED(status)) return Error{std::string("signal: ") + ::strsignal(WTERMSIG(status))};
  // The child neither exited nor was killed by a signal: the raw status number is reported.
  return Error{"exit status " + std::to_string(status)};
}

}  // namespace korvadelo
