#include "MappedCopy.h"

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

namespace tables {
namespace {

// The copy under way on this thread, if any. sigsetjmp without the signal mask
// costs no system call; the handler runs with SA_NODEFER, so SIGBUS is not left
// blocked after the jump.
thread_local sigjmp_buf* t_guard = nullptr;
struct sigaction g_previous;

void OnBusError(int signal, siginfo_t* info, void* context) {
  if (sigjmp_buf* guard = t_guard) {
    t_guard = nullptr;
    siglongjmp(*guard, 1);
  }
  // Not ours: as if this handler had never been installed.
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction) {
      g_previous.sa_sigaction(signal, info, context);
      return;
    }
  } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(signal);
    return;
  }
  // The default action: the faulting access runs again and ends the program.
  std::signal(SIGBUS, SIG_DFL);
}

void InstallHandler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &g_previous);
}

// Kept out of line so that nothing the copy touches lives in registers across
// the jump back.
[[gnu::noinline]] void Copy(void* to, const void* from, size_t n) { std::memcpy(to, from, n); }

void EnsureHandler() {
  static std::once_flag installed;
  std::call_once(installed, InstallHandler);
}

// The guard of an enclosing read, put back however this one ends (a jump back, a return,
// an exception out of the work).
struct OuterGuard {
  sigjmp_buf* outer = t_guard;
  ~OuterGuard() { t_guard = outer; }
};

}  // namespace

bool CopyFromMapping(void* to, const void* from, size_t n) {
  EnsureHandler();
  OuterGuard restore;
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) return false;
  t_guard = &guard;
  Copy(to, from, n);
  return true;
}

bool ReadMappingInPlace(void (*work)(void*), void* context) {
  EnsureHandler();
  OuterGuard restore;
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) return false;
  t_guard = &guard;
  work(context);
  return true;
}

}  // namespace tables
