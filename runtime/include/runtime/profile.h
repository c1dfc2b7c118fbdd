// Settings files (private profile files and WIN.INI) and the runtime's home.
//
// The classic semantics: sections and keys are found without regard to case;
// blanks around keys and values are trimmed; an absent key gives the default;
// a NULL section (or key) fills the buffer with the section (or key) names,
// each zero-terminated, with one more zero at the end; writing a NULL value
// deletes the key and a NULL key deletes the section. The file is created on
// the first write; everything else in it (other sections and keys, comments,
// blank lines, lines we cannot read, their order and line endings) is kept.
// A damaged file is read as far as it goes. Writes go to a temporary file in
// the same directory that is then renamed over the old one, so a crash leaves
// the old file or the new one, never half of one.
//
// A file name without a directory means the file in the runtime's home (the
// "Windows directory"); the last component of a path is matched without regard
// to case. Writes whose section, key or value would break the file's structure
// (a line break anywhere, "]" in a section, "=" in a key, a key starting with
// "[" or ";") are refused with FALSE and change nothing.
#pragma once

#include <string>

#include "runtime/export.h"
#include "runtime/types.h"

RT_API_BEGIN

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName);
// The value's leading decimal number (an optional sign, then digits); 0 for a
// value that does not start with one; `defaultValue` when the key is absent.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The same on WIN.INI in the runtime's home.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

namespace rt {

// The runtime's home, standing in for the Windows directory:
// $XDG_DATA_HOME/diskora-runtime ($XDG_DATA_HOME defaults to ~/.local/share),
// created on demand. No trailing slash.
std::string RuntimeHome();
// "system" in the home, created on demand: the system directory.
std::string SystemDirectory();
// The full path a profile call uses for `fileName`.
std::string ProfilePath(const char* fileName);

}  // namespace rt

RT_API_END
