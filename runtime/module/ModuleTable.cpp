// The module table.
//
// Two maps: what each loaded ELF object registered (by the object's base
// address, filled and emptied by the objects' own static constructors and
// destructors), and the modules (by instance handle), each naming its object.
// A module made for the program, the runtime or a library linked at build
// time is permanent; one made by LoadLibrary lives until its last FreeLibrary.
#include "module/ModuleTable.h"
#include "module/ElfCheck.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "runtime/console.h"
#include "runtime/filename.h"
#include "runtime/module.h"
#include "runtime/profile.h"
#include "runtime/resource.h"
#include "runtime/text.h"

namespace rt {

void InstallCursorLoader();   // resource/IconLoader.cpp

namespace {

struct Export {
  std::string name;
  WORD ordinal;
  const void* proc;
  const void* anchor;
};

struct ObjectRecords {
  std::vector<std::pair<modules::BlockRef, const void*>> blocks;   // with the anchor
  std::vector<Export> exports;
  LibraryInitProc init = nullptr;
  const void* initAnchor = nullptr;
  LibraryExitProc exit = nullptr;
  const void* exitAnchor = nullptr;
  bool Empty() const { return blocks.empty() && exports.empty() && !init && !exit; }
};

struct Module {
  HINSTANCE handle = 0;
  const void* base = nullptr;
  std::string path;
  void* dl = nullptr;          // while LoadLibrary uses are outstanding
  int loads = 0;
  bool permanent = false;
  bool initialised = false;
};

struct Table {
  std::recursive_mutex mutex;
  std::map<const void*, ObjectRecords> objects;
  std::map<HINSTANCE, Module> modules;
  HINSTANCE next = 0x0100;
  std::vector<std::string> arguments;
};

Table& T() {
  static Table* t = new Table;   // never destroyed: objects unregister during exit
  return *t;
}

const void* ObjectBase(const void* address) {
  Dl_info info;
  if (!address || dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

const void* BaseOfHandle(void* dl) {
  link_map* map = nullptr;
  if (!dl || dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  return ObjectBase(map->l_ld);
}

const void* ProgramBase() {
  static const void* base = [] {
    void* self = dlopen(nullptr, RTLD_NOW);
    const void* b = BaseOfHandle(self);
    return b;
  }();
  return base;
}

// The executable's path as the file system spells it. Module paths are kept so,
// for dlopen; they reach the programs through ProgramPath and GetModuleFileName.
std::string DiskProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<size_t>(n));
}

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A library already loaded from that file gains one more load; 0 when none is.
// The caller holds the table's lock.
HINSTANCE LoadAgain(Table& t, const std::string& path) {
  for (auto& [h, m] : t.modules) {
    if (m.loads > 0 && m.path == path) {
      ++m.loads;
      return h;
    }
  }
  return 0;
}

Module* FindByBase(Table& t, const void* base) {
  for (auto& [h, m] : t.modules)
    if (m.base == base) return &m;
  return nullptr;
}

Module* Find(Table& t, HINSTANCE h) {
  auto it = t.modules.find(h);
  return it == t.modules.end() ? nullptr : &it->second;
}

Module& NewModule(Table& t, const void* base, const std::string& path, bool permanent) {
  while (t.modules.count(t.next) || t.next < 32) ++t.next;
  HINSTANCE h = t.next++;
  Module& m = t.modules[h];
  m.handle = h;
  m.base = base;
  m.path = path;
  m.permanent = permanent;
  return m;
}

// The module of a loaded object, made (permanent) when it has none yet.
Module* ModuleForBase(Table& t, const void* base, const char* knownPath) {
  if (!base) return nullptr;
  if (Module* m = FindByBase(t, base)) return m;
  std::string path;
  if (base == ProgramBase()) {
    path = DiskProgramPath();
  } else if (knownPath) {
    path = RealPath(knownPath);
  } else {
    Dl_info info;
    if (dladdr(base, &info) && info.dli_fname) path = RealPath(info.dli_fname);
  }
  return &NewModule(t, base, path, true);
}

Module* Program(Table& t) { return ModuleForBase(t, ProgramBase(), nullptr); }

// 0 stands for the program.
Module* Lookup(Table& t, HINSTANCE h) { return h == 0 ? Program(t) : Find(t, h); }

}  // namespace

// ---- Registrations made by the objects themselves ----

void RegisterResourceBlock(const void* block, std::size_t size) {
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  const void* base = ObjectBase(block);
  if (!base) base = ProgramBase();
  t.objects[base].blocks.push_back({{static_cast<const uint8_t*>(block), size}, block});
}

void UnregisterResourceBlock(const void* block) {
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  for (auto it = t.objects.begin(); it != t.objects.end(); ++it) {
    auto& blocks = it->second.blocks;
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [&](auto& b) { return b.second == block; }),
                 blocks.end());
    if (it->second.Empty()) {
      t.objects.erase(it);
      return;
    }
  }
}

namespace {

// Runs `drop` on each object's records until one answers that it held the
// registration, and forgets an object that is left with nothing.
template <typename F>
void Forget(F&& drop) {
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  for (auto it = t.objects.begin(); it != t.objects.end(); ++it) {
    if (drop(it->second)) {
      if (it->second.Empty()) t.objects.erase(it);
      return;
    }
  }
}

}  // namespace

ExportRegistration::ExportRegistration(const char* name, WORD ordinal, const void* proc) {
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  t.objects[ObjectBase(this)].exports.push_back({name, ordinal, proc, this});
}

ExportRegistration::~ExportRegistration() {
  Forget([this](ObjectRecords& r) {
    auto it = std::find_if(r.exports.begin(), r.exports.end(), [this](const Export& e) { return e.anchor == this; });
    if (it == r.exports.end()) return false;
    r.exports.erase(it);
    return true;
  });
}

LibraryInitRegistration::LibraryInitRegistration(LibraryInitProc init) {
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  ObjectRecords& r = t.objects[ObjectBase(this)];
  r.init = init;
  r.initAnchor = this;
}

LibraryInitRegistration::~LibraryInitRegistration() {
  Forget([this](ObjectRecords& r) {
    if (r.initAnchor != this) return false;
    r.init = nullptr;
    r.initAnchor = nullptr;
    return true;
  });
}

LibraryExitRegistration::LibraryExitRegistration(LibraryExitProc exit) {
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  ObjectRecords& r = t.objects[ObjectBase(this)];
  r.exit = exit;
  r.exitAnchor = this;
}

LibraryExitRegistration::~LibraryExitRegistration() {
  Forget([this](ObjectRecords& r) {
    if (r.exitAnchor != this) return false;
    r.exit = nullptr;
    r.exitAnchor = nullptr;
    return true;
  });
}

// ---- For the resource loader ----

namespace modules {

std::vector<BlockRef> ResourceBlocks(HINSTANCE h) {
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  std::vector<BlockRef> out;
  Module* m = Lookup(t, h);
  if (!m) return out;
  auto it = t.objects.find(m->base);
  if (it == t.objects.end()) return out;
  for (auto& b : it->second.blocks) out.push_back(b.first);
  return out;
}

HINSTANCE Resolve(HINSTANCE h) {
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Module* m = Lookup(t, h);
  return m ? m->handle : 0;
}

}  // namespace modules

// ---- Programs and paths ----

std::string ProgramPath() { return InsideNameOrReport(DiskProgramPath(), "the program's path"); }

HINSTANCE InitProgram(int argc, char** argv) {
  Table& t = T();
  {
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    t.arguments.clear();
    // The console's arguments are UTF-8 like every name typed there.
    for (int i = 1; i < argc && argv; ++i) t.arguments.push_back(Utf8ToAnsi(argv[i] ? argv[i] : ""));
  }
  InstallCursorLoader();
  CloseMainWindowsOnSignals();
  return ProgramInstance();
}

HINSTANCE ProgramInstance() {
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Module* m = Program(t);
  return m ? m->handle : 0;
}

const std::vector<std::string>& ProgramArguments() { return T().arguments; }

HINSTANCE ModuleFromAddress(const void* address) {
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Module* m = ModuleForBase(t, ObjectBase(address), nullptr);
  return m ? m->handle : 0;
}

HINSTANCE RuntimeInstance() {
  static const int anchor = 0;
  return ModuleFromAddress(&anchor);
}

std::string FindFileNoCase(const std::string& path) {
  if (path.empty()) return path;
  struct stat st;
  if (lstat(DiskName(path).c_str(), &st) == 0) return path;
  std::string dir = DirName(path), base = BaseName(path);
  if (base.empty()) return path;
  DIR* d = opendir(DiskName(dir).c_str());
  if (!d) return path;
  std::string best;
  while (dirent* e = readdir(d)) {
    // An entry the code page cannot write matches no inside name. Several
    // spellings can only come from outside; take the first in byte order, so
    // the choice does not depend on the directory's order.
    std::optional<std::string> entry = InsideName(e->d_name);
    if (entry && lstrcmpi(entry->c_str(), base.c_str()) == 0 && (best.empty() || best > *entry)) best = *entry;
  }
  closedir(d);
  if (best.empty()) return path;
  return (path.find('/') == std::string::npos ? std::string() : dir == "/" ? "/" : dir + "/") + best;
}

}  // namespace rt

namespace rt {
HINSTANCE LoadFound(const std::string& found);
}  // namespace rt

// ---- The classic calls ----

HINSTANCE LoadLibrary(LPCSTR fileName) {
  using namespace rt;
  if (!fileName || (reinterpret_cast<uintptr_t>(fileName) >> 16) == 0 || !*fileName)
    return LOADLIBRARY_FILE_NOT_FOUND;
  std::string name(fileName);
  if (BaseName(name).find('.') == std::string::npos) name += ".DLL";

  std::vector<std::string> candidates;
  bool hasDirectory = name.find('/') != std::string::npos;
  if (hasDirectory) {
    if (!IsDirectory(DiskName(DirName(name)))) return LOADLIBRARY_PATH_NOT_FOUND;
    candidates.push_back(name);
  } else {
    // Not the current directory: a library is code, and the working directory
    // is whatever the user started the program in.
    // A program folder without an inside name has no candidate here, rather
    // than "." standing in for it.
    if (std::string program = ProgramPath(); !program.empty()) candidates.push_back(DirName(program) + "/" + name);
    candidates.push_back(SystemDirectory() + "/" + name);
  }
  std::string found;
  for (const std::string& c : candidates) {
    std::string p = DiskName(FindFileNoCase(c));
    if (IsRegularFile(p)) {
      found = RealPath(p);
      break;
    }
  }
  if (found.empty()) return LOADLIBRARY_FILE_NOT_FOUND;

  {
    Table& t = T();
    std::unique_lock<std::recursive_mutex> lock(t.mutex);
    if (HINSTANCE h = LoadAgain(t, found)) return h;  // already loaded: no trial
  }
  if (!modules::ElfHoldsItsSegments(found)) return LOADLIBRARY_INVALID_FORMAT;
  // The whole load, its initialisation too, is tried in a child first: the
  // loader, or the library's first steps, may end the process on a damaged
  // file. Before the table is locked, since the child takes that lock.
  if (!modules::SurvivesInAChild([&] { LoadFound(found); })) return LOADLIBRARY_INVALID_FORMAT;
  return LoadFound(found);
}

namespace rt {

// The load of a library file that passed the checks, under the table's lock.
HINSTANCE LoadFound(const std::string& found) {
  Table& t = T();
  std::unique_lock<std::recursive_mutex> lock(t.mutex);
  if (HINSTANCE h = LoadAgain(t, found)) return h;
  // The code stays mapped after the last FreeLibrary: window classes and
  // procedure ids may still point into it.
  void* dl = dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!dl) return LOADLIBRARY_INVALID_FORMAT;
  const void* base = BaseOfHandle(dl);
  if (!base) {
    dlclose(dl);
    return LOADLIBRARY_INVALID_FORMAT;
  }
  Module* m = FindByBase(t, base);
  if (m && m->loads > 0) {   // the same object under another name
    dlclose(dl);
    ++m->loads;
    return m->handle;
  }
  if (!m) m = &NewModule(t, base, found, false);
  m->dl = dl;
  m->loads = 1;
  HINSTANCE h = m->handle;
  LibraryInitProc init = nullptr;
  auto rec = t.objects.find(base);
  if (rec != t.objects.end()) init = rec->second.init;
  if (init && !m->initialised) {
    m->initialised = true;
    // The initialisation may call back into the runtime (RegisterClass,
    // LoadString, even LoadLibrary); the table lock is recursive.
    if (!init(h)) {
      m = Find(t, h);
      if (m) {
        m->initialised = false;
        m->loads = 0;
        m->dl = nullptr;
        if (!m->permanent) t.modules.erase(h);
      }
      dlclose(dl);
      return LOADLIBRARY_INIT_FAILED;
    }
  }
  return h;
}

}  // namespace rt

BOOL FreeLibrary(HINSTANCE module) {
  using namespace rt;
  Table& t = T();
  std::unique_lock<std::recursive_mutex> lock(t.mutex);
  Module* m = Find(t, module);
  if (!m || m->loads == 0) return FALSE;
  if (--m->loads > 0) return TRUE;
  if (m->initialised) {
    m->initialised = false;
    auto rec = t.objects.find(m->base);
    LibraryExitProc exit = rec != t.objects.end() ? rec->second.exit : nullptr;
    if (exit) exit(WEP_FREE_DLL);
    m = Find(t, module);
    if (!m) return TRUE;
  }
  void* dl = m->dl;
  m->dl = nullptr;
  if (!m->permanent) t.modules.erase(module);
  if (dl) dlclose(dl);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  using namespace rt;
  if (!name) return nullptr;
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Module* m = Lookup(t, module);
  if (!m) return nullptr;
  bool byOrdinal = (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
  auto rec = t.objects.find(m->base);
  if (rec != t.objects.end()) {
    for (const Export& e : rec->second.exports) {
      if (byOrdinal ? e.ordinal == LOWORD(reinterpret_cast<uintptr_t>(name)) : strcasecmp(e.name.c_str(), name) == 0)
        return reinterpret_cast<FARPROC>(const_cast<void*>(e.proc));
    }
  }
  if (byOrdinal) return nullptr;
  void* dl = m->dl;
  bool opened = false;
  if (!dl) {
    dl = m->base == ProgramBase() ? dlopen(nullptr, RTLD_NOW) : dlopen(m->path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    opened = dl != nullptr;
  }
  if (!dl) return nullptr;
  void* sym = dlsym(dl, name);
  // dlsym searches the object's dependencies too; only the module's own symbol counts.
  if (sym && ObjectBase(sym) != m->base) sym = nullptr;
  if (opened) dlclose(dl);
  return reinterpret_cast<FARPROC>(sym);
}

int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size) {
  using namespace rt;
  if (!buffer || size <= 0) return 0;
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Module* m = Lookup(t, module);
  std::string path = m ? InsideNameOrReport(m->path, "a module's path") : std::string();
  size_t n = std::min(path.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

HMODULE GetModuleHandle(LPCSTR name) {
  using namespace rt;
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  if (!name) {
    Module* m = Program(t);
    return m ? m->handle : 0;
  }
  if ((reinterpret_cast<uintptr_t>(name) >> 16) == 0) {   // an instance handle given as a name
    Module* m = Find(t, static_cast<HINSTANCE>(reinterpret_cast<uintptr_t>(name)));
    return m ? m->handle : 0;
  }
  Program(t);
  std::string want = DiskName(name);
  for (auto& [h, m] : t.modules) {
    std::string file = BaseName(m.path);
    std::string stem = file.substr(0, file.find_last_of('.'));
    if (strcasecmp(file.c_str(), want.c_str()) == 0 || strcasecmp(stem.c_str(), want.c_str()) == 0 ||
        m.path == want)
      return h;
  }
  return 0;
}

int GetModuleUsage(HINSTANCE module) {
  using namespace rt;
  Table& t = T();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Module* m = Lookup(t, module);
  if (!m) return 0;
  return m->loads > 0 ? m->loads : 1;
}
