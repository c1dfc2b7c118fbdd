// Shell services: starting programs, the Windows and system directories,
// help, and Program Manager.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/export.h"
#include "runtime/types.h"

RT_API_BEGIN

// ---- Starting programs ----
// Starts the program a command line names, with the arguments that follow it.
// The line is split into words as a POSIX shell splits them (blanks, '...',
// "...", backslash) but never goes to a shell: no variables, no wildcards, no
// second command. The program is looked up on PATH unless it contains a '/'.
// Answers 33 or more when it started; 2 when it was not found (or the line is
// empty or has an unclosed quote), 3 for a missing directory on the way, 5
// when it may not be run, 11 when it is no program, 8 when memory ran out.
// The show command reaches programs of this runtime as DISKORA_CMDSHOW.
// "progman.exe" (or "progman") starts the runtime's Program Manager service
// in this process.
UINT WinExec(LPCSTR cmdLine, UINT show);

// ---- Directories ----
// The "Windows directory" is the runtime's home, the system directory a
// folder in it. Both answer the length copied (without the terminating zero),
// or, when `size` is too small, the size needed including it and an empty
// buffer.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

namespace rt {
// SYSTEM.INI in the runtime's home: the runtime's own settings.
std::string SystemIniPath();
}  // namespace rt

// ---- Help ----
constexpr UINT HELP_CONTEXT = 0x0001;      // data: a topic's context number
constexpr UINT HELP_QUIT = 0x0002;         // close the help window of the file (all when file is null)
constexpr UINT HELP_INDEX = 0x0003;        // the file's index
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_SETINDEX = 0x0005;
constexpr UINT HELP_SETCONTENTS = 0x0005;
constexpr UINT HELP_CONTEXTPOPUP = 0x0008;
constexpr UINT HELP_FORCEFILE = 0x0009;
constexpr UINT HELP_KEY = 0x0101;          // data: pointer to a keyword of the index
constexpr UINT HELP_COMMAND = 0x0102;
constexpr UINT HELP_PARTIALKEY = 0x0105;   // data: pointer to the start of a keyword
constexpr UINT HELP_MULTIKEY = 0x0201;
constexpr UINT HELP_SETWINPOS = 0x0203;

// Opens `helpFile` (found without regard to case) in the runtime's help
// window of class "RtHelpWindow", one window per file, and shows what
// `command` asks for. The file format is described in runtime/shell/HelpFile.h.
// Answers FALSE when the file cannot be read or is refused (the help window
// then says why) and for commands it does not know. `data` is pointer-sized
// so HELP_KEY can pass its text.
BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, uintptr_t data);

// ---- Program Manager ----
namespace rt {

// Carries out Program Manager command text such as
//   [CreateGroup(Diskora)][AddItem(/opt/d/DISKORAX,Diskora 1.0,/opt/d/DISKORAX)]
// in the user's desktop menu: a group is a menu folder, an item a launcher.
// Commands: CreateGroup(name[,file]), ShowGroup(name[,show]),
// AddItem(command line[,title[,icon file[,icon index[,x,y[,directory...]]]]]),
// DeleteGroup(name). Arguments may be quoted "..." to hold commas and
// parentheses. The whole text is checked before anything is done; a command
// that fails stops the rest. Answers false when the text was refused or a
// command failed. The files go under $XDG_DATA_HOME and $XDG_CONFIG_HOME.
bool ExecuteProgmanCommands(const std::string& commands);

}  // namespace rt

RT_API_END
