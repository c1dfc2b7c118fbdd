// Modules: the program and RESTEST.DLL (res_test_library.cpp), each with its
// own resources, loaded by file name as the player loads its control library.
#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "res_ids.h"
#include "runtime/gdi.h"
#include "runtime/memory.h"
#include "runtime/module.h"
#include "runtime/resource.h"
#include "runtime/testing.h"
#include "runtime/window.h"
#include "support/TempDir.h"

namespace {

std::string Str(HINSTANCE inst, UINT id) {
  char buf[64];
  LoadString(inst, id, buf, sizeof buf);
  return buf;
}

std::string FileName(HINSTANCE inst) {
  char buf[4096];
  GetModuleFileName(inst, buf, sizeof buf);
  return buf;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Takes a trace atom away, answering whether it was there.
bool TakeAtom(const char* name) {
  ATOM a = GlobalFindAtom(name);
  if (!a) return false;
  GlobalDeleteAtom(a);
  return true;
}

using AddProc = int (*)(int, int);
using SelfProc = HINSTANCE (*)();

TEST(Program, IsAModuleOfItsOwnFoundFromAnyOfItsAddresses) {
  static const int here = 0;
  char arg0[] = "res_module_test", arg1[] = "/R";
  char* argv[] = {arg0, arg1, nullptr};
  HINSTANCE self = rt::InitProgram(2, argv);
  EXPECT_GE(self, 32);
  EXPECT_EQ(rt::ProgramInstance(), self);
  EXPECT_EQ(GetModuleHandle(nullptr), self);
  EXPECT_EQ(rt::ModuleFromAddress(&here), self);
  EXPECT_EQ(rt::ModuleFromAddress(reinterpret_cast<const void*>(&Str)), self);
  ASSERT_EQ(rt::ProgramArguments().size(), 1u);
  EXPECT_EQ(rt::ProgramArguments()[0], "/R");
  EXPECT_TRUE(EndsWith(rt::ProgramPath(), "/res_module_test"));
  EXPECT_EQ(FileName(0), rt::ProgramPath());
  EXPECT_EQ(FileName(self), rt::ProgramPath());

  HINSTANCE runtime = rt::RuntimeInstance();
  EXPECT_GE(runtime, 32);
  EXPECT_NE(runtime, self);
  EXPECT_TRUE(EndsWith(FileName(runtime), "/libruntime.so")) << FileName(runtime);
  EXPECT_EQ(rt::ModuleFromAddress(reinterpret_cast<const void*>(&GlobalAlloc)), runtime);
  EXPECT_EQ(Str(runtime, IDS_GREETING), "");   // the runtime's resources are not the program's
}

TEST(Library, LoadedByFileNameRunsItsInitWithItsOwnInstance) {
  HINSTANCE lib = LoadLibrary("restest.dll");   // the file is RESTEST.DLL
  ASSERT_GE(lib, 32) << "LoadLibrary answered " << lib;
  EXPECT_NE(lib, rt::ProgramInstance());
  EXPECT_TRUE(GlobalFindAtom("RESTEST_INIT"));
  auto self = reinterpret_cast<SelfProc>(GetProcAddress(lib, "RESTESTSELF"));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self(), lib);
  EXPECT_TRUE(EndsWith(FileName(lib), "/tests/RESTEST.DLL")) << FileName(lib);
  EXPECT_EQ(FileName(lib)[0], '/');
  EXPECT_EQ(GetModuleHandle("RESTEST"), lib);
  EXPECT_EQ(GetModuleHandle("restest.dll"), lib);
  EXPECT_EQ(GetModuleUsage(lib), 1);

  // Each module has its own resources under the same numbers.
  EXPECT_EQ(Str(lib, 1), "Bibliothek");
  EXPECT_EQ(Str(0, 1), "Programm");
  EXPECT_EQ(Str(GetModuleHandle(nullptr), 1), "Programm");
  HBITMAP pic = LoadBitmap(lib, "idb_library_only");
  EXPECT_NE(pic, 0);
  DeleteObject(pic);
  EXPECT_EQ(LoadBitmap(0, "IDB_LIBRARY_ONLY"), 0);
  EXPECT_EQ(FindResource(lib, "BMP_TOPDOWN", RT_BITMAP), 0);
  rt::DialogTemplate t;
  ASSERT_TRUE(rt::LoadDialogTemplate(lib, "dlg_library", &t));
  EXPECT_EQ(t.items.at(0).className, "ResTestClass");
  // A resource handle of one module means nothing in another.
  HRSRC r = FindResource(lib, "IDB_LIBRARY_ONLY", RT_BITMAP);
  ASSERT_NE(r, 0);
  EXPECT_EQ(LoadResource(0, r), 0);
  HGLOBAL data = LoadResource(lib, r);
  EXPECT_NE(data, 0);
  FreeResource(data);

  ASSERT_TRUE(FreeLibrary(lib));
  EXPECT_TRUE(TakeAtom("RESTEST_EXIT_FREE"));
  EXPECT_TRUE(TakeAtom("RESTEST_INIT"));
}

TEST(Library, ExportsByNameWithoutCaseAndByOrdinal) {
  HINSTANCE lib = LoadLibrary("RESTEST.DLL");
  ASSERT_GE(lib, 32);
  auto byName = reinterpret_cast<AddProc>(GetProcAddress(lib, "restestadd"));
  auto byOrdinal = reinterpret_cast<AddProc>(GetProcAddress(lib, MAKEINTRESOURCE(3)));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName, byOrdinal);
  EXPECT_EQ(byOrdinal(2, 3), 5);
  EXPECT_EQ(reinterpret_cast<SelfProc>(GetProcAddress(lib, MAKEINTRESOURCE(2)))(), lib);
  EXPECT_NE(GetProcAddress(lib, MAKEINTRESOURCE(1)), nullptr);   // WEP
  EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(4)), nullptr);
  // Outside the ordinal table, the library's own symbol of exactly that name.
  auto plain = reinterpret_cast<int (*)()>(GetProcAddress(lib, "NotInTheTable"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain(), 7);
  EXPECT_EQ(GetProcAddress(lib, "GlobalAlloc"), nullptr);   // a symbol of the runtime, not of the library
  EXPECT_EQ(GetProcAddress(lib, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetProcAddress(lib, nullptr), nullptr);
  FreeLibrary(lib);
  TakeAtom("RESTEST_EXIT_FREE");
  TakeAtom("RESTEST_INIT");
}

TEST(Library, UsesAreCountedAndTheLastFreeEndsIt) {
  HINSTANCE first = LoadLibrary("RESTEST.DLL");
  HINSTANCE second = LoadLibrary("restest");   // ".DLL" is added
  ASSERT_GE(first, 32);
  EXPECT_EQ(second, first);
  EXPECT_EQ(GetModuleUsage(first), 2);
  EXPECT_TRUE(TakeAtom("RESTEST_INIT"));
  EXPECT_FALSE(TakeAtom("RESTEST_INIT")) << "the initialisation ran twice";

  ASSERT_TRUE(FreeLibrary(first));
  EXPECT_FALSE(GlobalFindAtom("RESTEST_EXIT_FREE"));
  EXPECT_EQ(Str(first, 1), "Bibliothek");
  ASSERT_TRUE(FreeLibrary(first));
  EXPECT_TRUE(TakeAtom("RESTEST_EXIT_FREE"));
  // The module is gone: its handle finds nothing any more.
  EXPECT_EQ(Str(first, 1), "");
  EXPECT_EQ(FileName(first), "");
  EXPECT_EQ(GetProcAddress(first, "RESTESTADD"), nullptr);
  EXPECT_EQ(GetModuleHandle("RESTEST"), 0);
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_FALSE(FreeLibrary(rt::ProgramInstance()));   // the program is not a loaded library

  HINSTANCE again = LoadLibrary("RESTEST.DLL");   // loads afresh, initialises again
  ASSERT_GE(again, 32);
  EXPECT_TRUE(TakeAtom("RESTEST_INIT"));
  FreeLibrary(again);
  TakeAtom("RESTEST_EXIT_FREE");
}

TEST(Library, FailuresAnswerClassicCodesBelow32) {
  struct Case { const char* name; HINSTANCE want; };
  const Case cases[] = {
      {"MISSING.DLL", LOADLIBRARY_FILE_NOT_FOUND},
      {"", LOADLIBRARY_FILE_NOT_FOUND},
      {"/no/such/directory/RESTEST.DLL", LOADLIBRARY_PATH_NOT_FOUND},
      {"BADLIB.DLL", LOADLIBRARY_INVALID_FORMAT},   // a text file
      {"badlib", LOADLIBRARY_INVALID_FORMAT},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadLibrary(c.name), c.want) << c.name;
  EXPECT_EQ(LoadLibrary(nullptr), LOADLIBRARY_FILE_NOT_FOUND);

  setenv("RESTEST_FAIL_INIT", "1", 1);
  EXPECT_EQ(LoadLibrary("RESTEST.DLL"), LOADLIBRARY_INIT_FAILED);
  unsetenv("RESTEST_FAIL_INIT");
  EXPECT_EQ(GetModuleHandle("RESTEST"), 0);
  EXPECT_FALSE(GlobalFindAtom("RESTEST_EXIT_FREE")) << "no termination without an initialisation";
}

// A cut-off copy (a broken download, a full disk) must fail like any bad file
// rather than be mapped: the loader would map the missing tail and the first
// touch of it ends the program. So must a library for another machine.
TEST(Library, TruncatedOrForeignCopiesAreRefusedAsInvalid) {
  testsupport::TempDir tmp("res_module");
  const std::string& dir = tmp.path();
  std::ifstream src(FileName(0).substr(0, FileName(0).find_last_of('/')) + "/RESTEST.DLL", std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(src)), std::istreambuf_iterator<char>());
  // Cuts at fractions of the library, whatever its build made of its size.
  ASSERT_GT(whole.size(), 4096u);
  std::string foreign = whole;
  foreign[18] = static_cast<char>(foreign[18] ^ 0x55);   // e_machine
  struct Case { const char* name; std::string bytes; };
  const Case cases[] = {
      {"CUTQUART.DLL", whole.substr(0, whole.size() / 4)},
      {"CUT3QUAR.DLL", whole.substr(0, whole.size() * 3 / 4)},
      {"CUTHALF.DLL", whole.substr(0, whole.size() / 2)},
      {"CUTLAST.DLL", whole.substr(0, whole.size() - 1)},
      {"CUTHEAD.DLL", whole.substr(0, 64)},
      {"CUTMAGIC.DLL", whole.substr(0, 3)},
      {"FOREIGN.DLL", foreign},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/" + c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_EQ(LoadLibrary(path.c_str()), LOADLIBRARY_INVALID_FORMAT) << c.name;
  }
  std::string copy = dir + "/WHOLE.DLL";
  std::ofstream(copy, std::ios::binary) << whole;
  HINSTANCE lib = LoadLibrary(copy.c_str());   // the check refuses nothing sound
  EXPECT_GE(lib, 32);
  FreeLibrary(lib);
  TakeAtom("RESTEST_INIT");
  TakeAtom("RESTEST_EXIT_FREE");
}

// Headers that hold their bounds yet lead the system's loader astray end the
// process that loads them; LoadLibrary must refuse them instead, and no damage
// to the headers may end the program.
TEST(Library, DamagedHeadersAreRefusedAndNeverEndTheProgram) {
  testsupport::TempDir tmp("res_module");
  std::ifstream src(FileName(0).substr(0, FileName(0).find_last_of('/')) + "/RESTEST.DLL", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(src)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), sizeof(ElfW(Ehdr)));
  ElfW(Ehdr) eh;
  std::memcpy(&eh, whole.data(), sizeof eh);
  auto header = [&](const std::string& bytes, int i) {
    ElfW(Phdr) ph;
    std::memcpy(&ph, bytes.data() + eh.e_phoff + static_cast<size_t>(i) * sizeof ph, sizeof ph);
    return ph;
  };
  auto put = [&](std::string& bytes, int i, const ElfW(Phdr)& ph) {
    std::memcpy(&bytes[eh.e_phoff + static_cast<size_t>(i) * sizeof ph], &ph, sizeof ph);
  };
  int firstLoad = -1;
  for (int i = 0; i < eh.e_phnum && firstLoad < 0; ++i)
    if (header(whole, i).p_type == PT_LOAD) firstLoad = i;
  ASSERT_GE(firstLoad, 0);
  int n = 0;
  auto load = [&](const std::string& bytes) {
    std::string path = tmp.path() + "/DAMAGED" + std::to_string(n++) + ".DLL";
    std::ofstream(path, std::ios::binary) << bytes;
    return LoadLibrary(path.c_str());
  };

  // Its first loadable header no longer loadable, or its code placed over
  // nothing the file has: refused.
  struct Case {
    const char* what;
    void (*change)(ElfW(Phdr)&);
  };
  const Case refused[] = {
      {"first load header made PT_NULL", [](ElfW(Phdr)& ph) { ph.p_type = PT_NULL; }},
      {"first load header made a note", [](ElfW(Phdr)& ph) { ph.p_type = PT_NOTE; }},
      {"first load header without its bytes", [](ElfW(Phdr)& ph) { ph.p_filesz = 0; ph.p_memsz = 0; }},
  };
  for (const Case& c : refused) {
    std::string bytes = whole;
    ElfW(Phdr) ph = header(bytes, firstLoad);
    c.change(ph);
    put(bytes, firstLoad, ph);
    EXPECT_EQ(load(bytes), LOADLIBRARY_INVALID_FORMAT) << c.what;
  }

  // Every byte of the ELF header and of the program headers changed in turn:
  // LoadLibrary answers (refused, or loaded), it never ends the program. Each
  // try runs in a process of its own, so that a copy that loads, damaged as
  // it is, leaves this one alone.
  const size_t end = eh.e_phoff + static_cast<size_t>(eh.e_phnum) * sizeof(ElfW(Phdr));
  for (size_t at = 0; at < end && at < whole.size(); ++at) {
    if (at >= sizeof eh && at < eh.e_phoff) continue;
    std::string bytes = whole;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      HINSTANCE h = load(bytes);
      _exit(h == LOADLIBRARY_INVALID_FORMAT || h == LOADLIBRARY_INIT_FAILED || h >= 32 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "byte " << at << " ended the program with signal " << WTERMSIG(status);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : 0, 0) << "byte " << at << ": an answer LoadLibrary does not give";
  }
}

TEST(Library, NotLookedForInTheCurrentDirectory) {
  testsupport::TempDir tmp("res_module");
  const std::string& dir = tmp.path();
  std::string copy = dir + "/ELSEWHERE.DLL";
  std::ifstream src(FileName(0).substr(0, FileName(0).find_last_of('/')) + "/RESTEST.DLL", std::ios::binary);
  std::ofstream(copy, std::ios::binary) << src.rdbuf();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(LoadLibrary("ELSEWHERE.DLL"), LOADLIBRARY_FILE_NOT_FOUND);
  ASSERT_EQ(chdir(cwd), 0);
  HINSTANCE byPath = LoadLibrary(copy.c_str());   // a path names the file itself
  EXPECT_GE(byPath, 32);
  FreeLibrary(byPath);
  TakeAtom("RESTEST_INIT");
  TakeAtom("RESTEST_EXIT_FREE");
}

// Last: the class it registers may outlive the library here, as it should.
TEST(Library, ItsLoadStepRegistersAGlobalClassThatOutlivesItWhileWindowsUseIt) {
  rt::testing::Init();
  HINSTANCE lib = LoadLibrary("RESTEST.DLL");
  ASSERT_GE(lib, 32);
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(rt::ProgramInstance(), "restestclass", &wc));   // seen from the program
  EXPECT_EQ(wc.hInstance, lib);
  EXPECT_TRUE(wc.style & CS_GLOBALCLASS);
  HWND w = CreateWindow("ResTestClass", "", WS_POPUP, 0, 0, 10, 10, 0, 0, rt::ProgramInstance(), nullptr);
  ASSERT_NE(w, 0);
  EXPECT_EQ(SendMessage(w, WM_USER + 7, 0, 0), 0x5151);

  // Freed while the window lives: the class stays, and so does the code behind it.
  ASSERT_TRUE(FreeLibrary(lib));
  EXPECT_TRUE(TakeAtom("RESTEST_EXIT_FREE"));
  EXPECT_EQ(SendMessage(w, WM_USER + 7, 0, 0), 0x5151);
  DestroyWindow(w);
  HINSTANCE again = LoadLibrary("RESTEST.DLL");
  EXPECT_GE(again, 32);
  FreeLibrary(again);
  TakeAtom("RESTEST_INIT");
  TakeAtom("RESTEST_INIT");
  TakeAtom("RESTEST_EXIT_FREE");
}

TEST(Files, LastComponentMatchesWithoutCase) {
  testsupport::TempDir tmp("res_nocase");
  const std::string& dir = tmp.path();
  std::ofstream(dir + "/Diskorax.Ini") << "x";
  EXPECT_EQ(rt::FindFileNoCase(dir + "/DISKORAX.INI"), dir + "/Diskorax.Ini");
  EXPECT_EQ(rt::FindFileNoCase(dir + "/Diskorax.Ini"), dir + "/Diskorax.Ini");
  EXPECT_EQ(rt::FindFileNoCase(dir + "/OTHER.INI"), dir + "/OTHER.INI");
  EXPECT_EQ(rt::FindFileNoCase(dir + "/nodir/DISKORAX.INI"), dir + "/nodir/DISKORAX.INI");
  std::ofstream(dir + "/diskorax.ini") << "y";   // two spellings: the exact one, else the first
  EXPECT_EQ(rt::FindFileNoCase(dir + "/DISKORAX.INI"), dir + "/Diskorax.Ini");
}

}  // namespace
