// Running the voroveze program as a child, as a user's shell would: in a folder of
// its own, with standard input fed from a string (through a pipe, or a terminal in
// its normal line mode), both output streams collected until it ends, and a time
// limit after which it is killed. The test runners of the transcript sessions and
// of the language files share it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace vz::testing {

struct ChildRun {
  std::vector<std::string> argv; // the program first
  std::filesystem::path folder;  // its working folder
  std::string input;             // standard input, all of it
  bool terminal = false;         // standard input is a terminal
  int timeoutSeconds = 10;
};

struct RunResult {
  std::string output;
  std::string errors;
  int status = -1;
  std::string failure; // the run itself went wrong (hang, signal, spawn)
};

// A terminal for standard input: fds[0] the program's side, fds[1] the runner's.
inline bool OpenTerminal(int fds[2]) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    ::close(master);
    return false;
  }
  const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    ::close(master);
    return false;
  }
  fds[0] = slave;
  fds[1] = master;
  return true;
}

// The environment without a display, so that the program stays headless.
inline std::vector<char*> ChildEnvironment() {
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) == 0 || std::strncmp(*e, "WAYLAND_DISPLAY=", 16) == 0) continue;
    env.push_back(*e);
  }
  env.push_back(nullptr);
  return env;
}

inline RunResult RunChild(const ChildRun& run) {
  RunResult result;
  int in[2], out[2], err[2];
  const bool madeInput = run.terminal ? OpenTerminal(in) : pipe2(in, O_CLOEXEC) == 0;
  if (!madeInput || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    result.failure = "cannot make pipes";
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
  std::vector<std::string> words = run.argv;
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<char*> env = ChildEnvironment();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    for (int fd : {in[1], out[0], err[0]}) ::close(fd);
    result.failure = "cannot start " + words[0] + ": " + std::strerror(spawned);
    return result;
  }

  // A terminal's input ends with its end-of-file character at a line start; what
  // it echoes is read and dropped, and it stays open until the program is done.
  std::string input = run.input;
  int echoFd = -1;
  if (run.terminal) {
    input += input.empty() || input.back() == '\n' ? "\x04" : "\x04\x04";
    echoFd = fcntl(in[1], F_DUPFD_CLOEXEC, 0);
  }
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  int inFd = in[1];
  std::size_t written = 0;
  if (input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  int outFd = out[0], errFd = err[0];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
  bool hung = false;
  while (outFd >= 0 || errFd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      hung = true;
      break;
    }
    std::vector<pollfd> fds;
    if (inFd >= 0) fds.push_back({inFd, POLLOUT, 0});
    if (echoFd >= 0) fds.push_back({echoFd, POLLIN, 0});
    if (outFd >= 0) fds.push_back({outFd, POLLIN, 0});
    if (errFd >= 0) fds.push_back({errFd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      if (p.fd == inFd) {
        const ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if ((n < 0 && errno != EAGAIN) || written == input.size()) {
          ::close(inFd);
          inFd = -1;
        }
      } else if (p.fd == echoFd) {
        char echo[4096];
        if (::read(echoFd, echo, sizeof echo) <= 0) {
          ::close(echoFd);
          echoFd = -1;
        }
      } else {
        char buffer[65536];
        const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
        if (n > 0) {
          (p.fd == outFd ? result.output : result.errors).append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EAGAIN) {
          ::close(p.fd);
          (p.fd == outFd ? outFd : errFd) = -1;
        }
      }
    }
  }
  for (int fd : {inFd, outFd, errFd, echoFd}) {
    if (fd >= 0) ::close(fd);
  }
  if (hung) {
    ::kill(pid, SIGKILL);
    result.failure = "no end within " + std::to_string(run.timeoutSeconds) + " s (killed)";
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
  if (WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus) && result.failure.empty()) {
    result.failure = "ended by signal " + std::to_string(WTERMSIG(wstatus));
  }
  return result;
}

// A test name made of the letters and digits of `text`, the rest as underscores.
inline std::string TestNameOf(const std::string& text) {
  std::string name;
  for (char c : text) name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return name.empty() ? "_" : name;
}

} // namespace vz::testing
