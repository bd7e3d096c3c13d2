/*
 * Starts child programs with posix_spawn and gathers their standard output and error through pipes
 * for tests. BackgroundProcess owns the child. pump reads whatever either pipe holds into out_ and
 * err_, and readLine and waitExit call pump while they wait. The first successful waitpid caches
 * the status in status_, after which terminate does nothing. The destructor kills and reaps a
 * child that has not been seen to exit. runProcess is the blocking form, and environmentWith
 * builds the environment list passed to either.
 */
#include "subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

extern char** environ;

namespace korvadelo::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Returns pointers into the strings' own storage, ending in nullptr as posix_spawn expects. They
// stay valid only while strings lives unchanged.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Maps a wait status to a shell-style number: the exit code, or 128 plus the signal number, so a
// SIGKILL gives 137.
int toStatus(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  return 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
}

}  // namespace

std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // A change names the variable it affects by the text before its "=", or by the whole text when
    // there is none. So both "PATH=/x" and a bare "PATH" drop the inherited PATH.
    for (const auto& c : changes) replaced = replaced || c.substr(0, c.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  // Only changes that contain "=" are added back, which is how a bare name removes a variable.
  for (const auto& c : changes) {
    if (c.find('=') != std::string::npos) env.push_back(c);
  }
  return env;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& env) {
  int out[2], err[2];
  // O_CLOEXEC keeps these pipe ends out of the child, except where dup2 copies them onto 1 and 2.
  // It also keeps them out of any other child this process spawns.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  posix_spawn_file_actions_adddup2(&files, err[1], 2);
  auto args = pointers(argv);
  auto envp = pointers(env);
  // argv[0] must be a path, because posix_spawn, unlike posix_spawnp, does not search PATH.
  const int started =
      ::posix_spawn(&pid_, argv[0].c_str(), &files, nullptr, args.data(), envp.data());
  // The parent then closes its copies of the write ends, so a read sees end of file once the child
  // closes its own.
  posix_spawn_file_actions_destroy(&files);
  ::close(out[1]);
  ::close(err[1]);
  outFd_ = out[0];
  errFd_ = err[0];
  if (started != 0) throw std::runtime_error("no se pudo iniciar " + argv[0]);
}

BackgroundProcess::~BackgroundProcess() {
  // Without a known status the child may still be running, so it is killed and then reaped to
  // leave no zombie.
  if (!status_) {
    ::kill(pid_, SIGKILL);
    int raw;
    ::waitpid(pid_, &raw, 0);
  }
  ::close(outFd_);
  ::close(errFd_);
}

bool BackgroundProcess::pump(int timeoutMs) {
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (::poll(fds, 2, timeoutMs) <= 0) return false;
  bool any = false;
  char chunk[4096];
  for (int i = 0; i < 2; ++i) {
    // POLLHUP is included so a closed pipe is read too; that read returns 0 and adds nothing.
    if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
    const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
    if (n > 0) {
      (i == 0 ? out_ : err_).append(chunk, static_cast<std::size_t>(n));
      any = true;
    }
  }
  // Returns false on timeout, and also when every ready pipe gave end of file. Callers use this to
  // tell that nothing more is coming.
  return any;
}

std::optional<std::string> BackgroundProcess::readLine(int timeoutMs) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out_.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    // A pump that read nothing is followed by an exit check with zero timeout. Once the child has
    // ended and no newline is pending, waiting longer cannot produce a line.
    if (!pump(static_cast<int>(left.count())) && waitExit(0)) return std::nullopt;
  }
  // The line is returned without its newline and stays in out_, so a second call returns the same
  // first line.
  return out_.substr(0, out_.find('\n'));
}

std::optional<int> BackgroundProcess::waitExit(int timeoutMs) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!status_) {
    int raw;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
      status_ = toStatus(raw);
      // After the exit is seen, output still in the pipes is drained until a 50 ms poll brings
      // nothing more.
      while (pump(50)) {
      }
      break;
    }
    if (Clock::now() >= until) return std::nullopt;
    pump(20);
  }
  return status_;
}

void BackgroundProcess::terminate() {
  if (!status_) ::kill(pid_, SIGTERM);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         int timeoutMs) {
  BackgroundProcess p(argv, env);
  ProcessResult r;
  // On timeout, status stays -1 and the destructor of p kills the child.
  if (auto status = p.waitExit(timeoutMs)) r.status = *status;
  r.out = p.out();
  r.err = p.err();
  return r;
}

}  // namespace korvadelo::testing
