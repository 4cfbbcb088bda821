// Runs one command once and reports its whole-process wall time, its peak
// resident set and its exit status on one line:
//   SECONDS MAX_RSS_KIB STATUS
// The clock starts just before the fork and stops when the child has been
// reaped, so the time includes the loader and the process's own start-up but
// not this program's. Standard input and output are files (default /dev/null);
// standard error is kept, so that a failing benchmark still says why.
//
//   measure [--in FILE] [--out FILE] [--dir DIR] -- PROGRAM [ARGS...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

struct Options {
  std::string input = "/dev/null";
  std::string output = "/dev/null";
  std::string directory;
  std::vector<char*> command; // null-terminated for execvp
};

[[noreturn]] void Usage() {
  std::fputs("usage: measure [--in FILE] [--out FILE] [--dir DIR] -- PROGRAM [ARGS...]\n", stderr);
  std::exit(2);
}

Options Parse(std::span<char*> args) {
  Options options;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (i + 1 >= args.size()) Usage();
    if (arg == "--in")
      options.input = args[++i];
    else if (arg == "--out")
      options.output = args[++i];
    else if (arg == "--dir")
      options.directory = args[++i];
    else
      Usage();
  }
  for (; i < args.size(); ++i) options.command.push_back(args[i]);
  if (options.command.empty()) Usage();
  options.command.push_back(nullptr);
  return options;
}

// In the child: redirect, change directory, exec. Never returns.
[[noreturn]] void Exec(const Options& options) {
  const int in = open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) {
    std::perror("measure: redirect");
    _exit(127);
  }
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
    std::perror("measure: chdir");
    _exit(127);
  }
  execvp(options.command[0], options.command.data());
  std::perror("measure: exec");
  _exit(127);
}

} // namespace

int main(int argc, char** argv) {
  const Options options = Parse(std::span(argv + 1, static_cast<std::size_t>(argc - 1)));

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("measure: fork");
    return 2;
  }
  if (child == 0) Exec(options);

  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("measure: wait4");
    return 2;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f %ld %d\n", elapsed.count(), usage.ru_maxrss, code);
  return 0;
}
