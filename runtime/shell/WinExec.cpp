// WinExec: a command line started as a process of its own, never through a
// shell. "progman.exe" is the runtime's Program Manager and starts in-process.
// The words are Windows-1252 like every text inside; the program and its
// arguments get them as the file system spells names, UTF-8.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "runtime/filename.h"
#include "runtime/shell.h"
#include "shell/CommandLine.h"
#include "shell/ProgramManager.h"

extern char** environ;

namespace {

bool NamesProgramManager(const std::string& program) {
  size_t slash = program.rfind('/');
  std::string base = slash == std::string::npos ? program : program.substr(slash + 1);
  return strcasecmp(base.c_str(), "progman.exe") == 0 || strcasecmp(base.c_str(), "progman") == 0;
}

UINT ClassicError(int err) {
  switch (err) {
    case ENOENT: return 2;    // file not found
    case ENOTDIR: return 3;   // path not found
    case EACCES:
    case EPERM: return 5;
    case ENOEXEC: return 11;  // not a program
    case ENOMEM:
    case EAGAIN: return 8;    // out of memory
    default: return 2;
  }
}

// A program named with a folder that does not exist: "path not found", as the
// classic answer tells it apart from a missing file in an existing folder.
bool FolderMissing(const std::string& diskProgram) {
  size_t slash = diskProgram.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  struct stat st;
  return stat(diskProgram.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

}  // namespace

UINT WinExec(LPCSTR cmdLine, UINT show) {
  if (!cmdLine) return 2;
  std::optional<std::vector<std::string>> words = rt::SplitCommandLine(cmdLine);
  if (!words || words->empty() || (*words)[0].empty()) return 2;
  if (NamesProgramManager((*words)[0])) return rt::ProgramManager::Start(static_cast<int>(show)) ? 33 : 8;

  for (std::string& w : *words) w = rt::DiskName(w);
  std::vector<char*> argv;
  for (std::string& w : *words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // Programs of this runtime take their first show command from here.
  std::string showVar = "DISKORA_CMDSHOW=" + std::to_string(show);
  std::vector<char*> envp;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "DISKORA_CMDSHOW=", 16) != 0) envp.push_back(*e);
  }
  envp.push_back(showVar.data());
  envp.push_back(nullptr);

  // The child starts with default signal handling and nothing blocked,
  // whatever this process has set up for itself.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, reset;
  sigemptyset(&none);
  sigemptyset(&reset);
  for (int sig = 1; sig < 32; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) sigaddset(&reset, sig);
  }
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &reset);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return rc == ENOENT && FolderMissing(argv[0]) ? 3 : ClassicError(rc);

  // Nobody waits for a started program; a watcher reaps it so no zombie stays.
  std::thread([pid] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 33;
}
