#include "module/ElfCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace rt::modules {
namespace {

// The header fields this machine's own objects carry.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kData = ELFDATA2LSB;
#else
constexpr unsigned char kData = ELFDATA2MSB;
#endif
#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t kMachine = EM_ARM;
#elif defined(__riscv)
constexpr uint16_t kMachine = EM_RISCV;
#else
#define DISKORA_ANY_MACHINE 1
#endif

// A sound load takes milliseconds; a child still at it after this long is
// stuck, and the program should not stand still longer at its start.
constexpr int kChildPatienceMs = 3000;

bool ReadAt(int fd, void* to, size_t n, uint64_t at) {
  auto* p = static_cast<unsigned char*>(to);
  while (n > 0) {
    ssize_t got = pread(fd, p, n, static_cast<off_t>(at));
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
    at += static_cast<uint64_t>(got);
  }
  return true;
}

// [offset, offset + size) inside a file of `fileSize` bytes, without overflow.
bool Inside(uint64_t offset, uint64_t size, uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace

bool ElfHoldsItsSegments(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const uint64_t size = static_cast<uint64_t>(st.st_size);

  ElfW(Ehdr) eh;
  if (size < sizeof eh || !ReadAt(fd, &eh, sizeof eh, 0)) return false;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) return false;
  if (eh.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)) return false;
  if (eh.e_ident[EI_DATA] != kData || eh.e_ident[EI_VERSION] != EV_CURRENT) return false;
  if (eh.e_type != ET_DYN) return false;
#ifndef DISKORA_ANY_MACHINE
  if (eh.e_machine != kMachine) return false;
#endif
  if (eh.e_ehsize < sizeof eh) return false;

  // Program headers: the loader reads them and maps what they promise.
  if (eh.e_phnum == 0 || eh.e_phentsize != sizeof(ElfW(Phdr))) return false;
  uint64_t phBytes = static_cast<uint64_t>(eh.e_phnum) * eh.e_phentsize;
  if (!Inside(eh.e_phoff, phBytes, size)) return false;
  std::vector<ElfW(Phdr)> ph(eh.e_phnum);
  if (!ReadAt(fd, ph.data(), phBytes, eh.e_phoff)) return false;
  bool loads = false;
  for (const ElfW(Phdr)& p : ph) {
    if (p.p_type == PT_LOAD) {
      loads = true;
      if (p.p_filesz > p.p_memsz) return false;
    }
    // Every segment with bytes in the file must have them there: loadable
    // ones are mapped, the dynamic, note and interpreter ones are read.
    if (p.p_type != PT_NULL && p.p_type != PT_GNU_STACK && !Inside(p.p_offset, p.p_filesz, size)) return false;
  }
  if (!loads) return false;

  // Section headers are not mapped, but a copy that lost them lost its end.
  if (eh.e_shoff != 0 || eh.e_shnum != 0) {
    if (eh.e_shentsize != sizeof(ElfW(Shdr))) return false;
    if (!Inside(eh.e_shoff, static_cast<uint64_t>(eh.e_shnum) * eh.e_shentsize, size)) return false;
  }
  return true;
}

bool SurvivesInAChild(const std::function<void()>& step) {
  std::fflush(nullptr);   // nothing buffered is written twice
  const pid_t pid = fork();
  if (pid < 0) return true;   // no child to try it in: the load itself decides
  if (pid == 0) {
    // A child stuck on a lock goes with its parent, whatever ends the parent.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) _exit(0);
    // A fault ends the child plainly, not through a handler of the program's
    // (or a sanitizer's or fuzzer's) that would report it as its own.
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP}) std::signal(sig, SIG_DFL);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) {
      dup2(quiet, 1);
      dup2(quiet, 2);
    }
    step();
    _exit(0);
  }
  // A child stuck on a lock another thread of ours held at the fork says
  // nothing about the file: after a while it is ended and the load decides.
  int status = 0;
  for (int waited = 0;; ++waited) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return true;
    if (waited >= kChildPatienceMs) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return true;
    }
    usleep(1000);
  }
  return !WIFSIGNALED(status);
}

}  // namespace rt::modules
