// Modules: every program and every library is a module with a 16-bit instance
// handle (32 or more) and resources of its own.
//
// A module is one ELF object: the program's executable, or a shared library
// that LoadLibrary opens. What a module brings with it (its compiled resource
// blocks, its export table, its initialisation and termination) it registers
// from static objects while the object is being loaded; the runtime tells the
// objects apart by the addresses of those registrations. So a library built
// with diskora_add_resources finds its own resources through its own instance,
// and the program finds its resources through its instance.
//
// A library declares, at namespace scope in one of its sources:
//
//   EXPORT_C int WEP(int);         RT_EXPORT(WEP, 1)
//   EXPORT_C WORD LISTCLASSES(...); RT_EXPORT(LISTCLASSES, 2)
//   BOOL InitLibrary(HINSTANCE self) { ...RegisterClass (CS_GLOBALCLASS)...; return TRUE; }
//   RT_LIBRARY_INIT(InitLibrary)
//   RT_LIBRARY_EXIT(WEP)            // int (int): called with WEP_FREE_DLL
//
// The initialisation runs once, when LoadLibrary first opens the library, with
// the library's own instance; a FALSE answer unloads it again and LoadLibrary
// fails. The termination runs when FreeLibrary releases the last use; then the
// instance and its resources are gone, but the code stays mapped, so that a
// window class or procedure id left pointing into it does not crash the
// program. Loading it again makes a new instance and initialises it again.
//
// Names the programs open with a fixed spelling ("KORACTLS.DLL") are found in
// their directory without regard to case, as the classic file system did.
#pragma once

#include <string>
#include <vector>

#include "runtime/export.h"
#include "runtime/memory.h"
#include "runtime/types.h"

RT_API_BEGIN

constexpr int WEP_FREE_DLL = 0;
constexpr int WEP_SYSTEM_EXIT = 1;

// LoadLibrary answers a handle of 32 or more, or one of these.
constexpr HINSTANCE LOADLIBRARY_FILE_NOT_FOUND = 2;
constexpr HINSTANCE LOADLIBRARY_PATH_NOT_FOUND = 3;
constexpr HINSTANCE LOADLIBRARY_OUT_OF_MEMORY = 8;
constexpr HINSTANCE LOADLIBRARY_INVALID_FORMAT = 11;   // not a library of this system
constexpr HINSTANCE LOADLIBRARY_INIT_FAILED = 20;      // its initialisation said no

// Loads a library by file name: a name without a directory is looked for in the
// program's directory, then in the system directory; a name without an
// extension gets ".DLL". The file name is matched without regard to case.
// Loading a library again counts one more use and answers the same handle.
HINSTANCE LoadLibrary(LPCSTR fileName);
BOOL FreeLibrary(HINSTANCE module);
// By name (without regard to case; then the object's own symbol of exactly
// that name) or by ordinal (MAKEINTRESOURCE(n)). 0 when there is none.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// The full path; 0 stands for the program. Answers the characters copied.
int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size);
// 0 gives the program; otherwise a loaded module by its name ("KORACTLS") or
// file name ("KORACTLS.DLL"), without regard to case.
HMODULE GetModuleHandle(LPCSTR name);
int GetModuleUsage(HINSTANCE module);

namespace rt {

// A program's main calls this first: it makes the program a module and keeps
// its arguments. Calling it is optional (the program module is made on first
// use otherwise) and may be repeated.
// It also connects the window manager's LoadCursor to the program's cursors.
HINSTANCE InitProgram(int argc, char** argv);
HINSTANCE ProgramInstance();
const std::vector<std::string>& ProgramArguments();   // argv[1..]
std::string ProgramPath();                             // absolute path of the executable
// The module whose object holds `address` (code or data), 0 if none.
HINSTANCE ModuleFromAddress(const void* address);
// The runtime's own module.
HINSTANCE RuntimeInstance();

// A path whose last component is matched without regard to case in its
// directory: the existing entry's path when there is exactly one spelling that
// matches (or the exact spelling exists), else `path` unchanged.
std::string FindFileNoCase(const std::string& path);

// ---- What modules register at load (used through the macros below) ----
using LibraryInitProc = BOOL (*)(HINSTANCE self);
using LibraryExitProc = int (*)(int reason);

struct ExportRegistration {
  ExportRegistration(const char* name, WORD ordinal, const void* proc);
  ~ExportRegistration();
  ExportRegistration(const ExportRegistration&) = delete;
  ExportRegistration& operator=(const ExportRegistration&) = delete;
};
struct LibraryInitRegistration {
  explicit LibraryInitRegistration(LibraryInitProc init);
  ~LibraryInitRegistration();
  LibraryInitRegistration(const LibraryInitRegistration&) = delete;
  LibraryInitRegistration& operator=(const LibraryInitRegistration&) = delete;
};
struct LibraryExitRegistration {
  explicit LibraryExitRegistration(LibraryExitProc exit);
  ~LibraryExitRegistration();
  LibraryExitRegistration(const LibraryExitRegistration&) = delete;
  LibraryExitRegistration& operator=(const LibraryExitRegistration&) = delete;
};

}  // namespace rt

#define RT_EXPORT(function, ordinal)                                                   \
  static const ::rt::ExportRegistration rt_export_registration_##function{            \
      #function, static_cast<WORD>(ordinal), reinterpret_cast<const void*>(&function)};
#define RT_LIBRARY_INIT(function) \
  static const ::rt::LibraryInitRegistration rt_library_init_registration{&function};
#define RT_LIBRARY_EXIT(function) \
  static const ::rt::LibraryExitRegistration rt_library_exit_registration{&function};

RT_API_END
