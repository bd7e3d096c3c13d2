#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace korvadelo::testing {

struct ProcessResult {
  int status = -1;  // exit status; -1 when it did not end in time (it is then killed)
  std::string out;
  std::string err;
};

// Runs a program to its end with the given environment ("NAME=value") and collects its output.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         int timeoutMs = 30000);

// A program left running, with its standard output and error read through pipes.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // The first line of standard output, as soon as it is complete.
  std::optional<std::string> readLine(int timeoutMs);
  // Exit status once it ends within timeoutMs (output gathered meanwhile), else nullopt.
  std::optional<int> waitExit(int timeoutMs);
  void terminate();
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  bool pump(int timeoutMs);
  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;
  std::string err_;
  std::optional<int> status_;
};

// The environment of this test process with some variables replaced or removed (empty value
// after "=" keeps the variable, a bare "NAME" removes it).
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

}  // namespace korvadelo::testing
