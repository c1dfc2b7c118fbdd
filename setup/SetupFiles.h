// The setup's own calls of the file system, all in one place: probing,
// making and removing directories, and opening the files it copies. Paths
// come in the runtime's code page and are turned into the file system's
// UTF-8 names here, as the runtime does at its boundary; except the
// distribution's, which are the file system's own names ("native"), since the
// folder it was copied to may have a name the code page cannot write.
#pragma once

#include <string>

namespace setup {

enum class PathKind { kMissing, kDirectory, kFile, kOther };

PathKind Probe(const std::string& path);
bool MakeDirectory(const std::string& path);     // one level; false when it was not made
bool RemoveDirectory(const std::string& path);   // an empty one
bool SameFile(const std::string& a, const std::string& b);

// A descriptor for reading, -1 on failure.
int OpenForReading(const std::string& path);
int OpenNativeForReading(const std::string& nativePath);
// The folder of the running program as the file system names it; empty when
// the system cannot tell.
std::string OwnFolderNative();
// The data folder of the user, where the icon theme lies, in the code page:
// $XDG_DATA_HOME when it is absolute, else ~/.local/share; empty when neither
// is known.
std::string DataHome();
// Whether files can be made in the existing directory `path`.
bool CanWriteIn(const std::string& path);
// Renames within one file system; false when it could not be done.
bool MoveFile(const std::string& from, const std::string& to);
bool SameFileSystem(const std::string& a, const std::string& b);
// A new file beside `path` (in the same directory, so that it can replace
// `path` at once), with its name in *tempPath; -1 on failure. A program is
// made executable.
int CreateBeside(const std::string& path, bool program, std::string* tempPath);
// Closes `fd`; false when the last writes did not make it to the file.
bool CloseWritten(int fd);
// Puts the file made beside in place of `path` (whole, never half).
bool ReplaceWith(const std::string& tempPath, const std::string& path);
void RemoveFile(const std::string& path);

}  // namespace setup
