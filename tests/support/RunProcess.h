// Runs a program for a test without a shell, so no argument is ever parsed
// again: argv[0] is looked up on PATH, the standard streams go where asked.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

struct Streams {
  std::string in;          // file for standard input, empty: inherited
  std::string out;         // file for standard output, empty: inherited
  bool errToOut = false;   // standard error joins standard output
};

namespace detail {

inline int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace detail

// The exit status, or -1 when the program could not be started or did not
// end by itself.
inline int RunProcess(const std::vector<std::string>& args, const Streams& streams = {}) {
  if (args.empty()) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!streams.in.empty()) posix_spawn_file_actions_addopen(&fa, 0, streams.in.c_str(), O_RDONLY, 0);
  if (!streams.out.empty())
    posix_spawn_file_actions_addopen(&fa, 1, streams.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (streams.errToOut) posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<char*> argv = detail::Argv(args);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? detail::WaitFor(pid) : -1;
}

// As RunProcess, with both output streams collected into `output`.
inline int RunProcessCapture(const std::vector<std::string>& args, std::string* output) {
  output->clear();
  if (args.empty()) return -1;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 2);
  std::vector<char*> argv = detail::Argv(args);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return -1;
  }
  // Read to the end before waiting, so a child with much to say never blocks.
  char buffer[4096];
  for (;;) {
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0) output->append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  close(pipeFds[0]);
  return detail::WaitFor(pid);
}

}  // namespace testsupport
