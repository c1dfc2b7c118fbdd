/*
 * Copies one distribution file through the LZ library, which expands packed files. The data goes
 * from the source into a temporary file beside the target, and that file takes the target's name
 * only after the length and the close are checked. Each failure returns the path to blame, source
 * or target.
 */
#include "setup/DistributionFiles.h"

#include "runtime/lzexpand.h"
#include "runtime/window.h"
#include "setup/CopyProgressDialog.h"
#include "setup/SetupFiles.h"

namespace setup {

std::string JoinPath(const std::string& directory, const char* name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

namespace {

CopyResult Failed(const std::string& file) { return CopyResult{false, file}; }

}  // namespace

CopyResult CopyDistributionFile(const std::string& source, const std::string& target, int percent, bool program,
                                CopyProgressDialog* progress) {
  auto finish = [&] {
    if (!progress) return;
    progress->ShowCopyPercent(percent);
    UpdateWindow(progress->Handle());
  };
  if (SameFile(source, target)) {
    if (progress) progress->ShowCopyNames(source.c_str(), target.c_str());
    finish();
    return {};
  }

  // From here each early return must release what is already open.
  int fd = OpenForReading(source);
  if (fd < 0) return Failed(source);
  HFILE in = LZInit(fd);
  if (in < 0) {
    CloseWritten(fd);
    return Failed(source);
  }
  // What the source holds: the length its header gives for a packed file.
  LONG expected = LZSeek(in, 0, 2);
  // The seek to the end gave the length; without the rewind the copy would start there.
  if (expected < 0 || LZSeek(in, 0, 0) != 0) {
    LZClose(in);
    return Failed(source);
  }
  std::string temp;
  int out = CreateBeside(target, program, &temp);
  if (out < 0) {
    LZClose(in);
    return Failed(target);
  }
  // Shown before the copy, which may take a while, not after it.
  if (progress) {
    progress->ShowCopyNames(source.c_str(), target.c_str());
    UpdateWindow(progress->Handle());
  }

  LONG copied = CopyLZFile(in, out);
  LZClose(in);
  // Closed before the result is judged, since a write error may show up only at the close.
  bool closed = CloseWritten(out);
  CopyResult result;
  // Write errors are tested first: their negative codes also differ from `expected` and would
  // blame the source.
  if (copied == LZERROR_WRITE || copied == LZERROR_BADOUTHANDLE || !closed) {
    result = Failed(target);
  } else if (copied != expected) {
    result = Failed(source);   // damaged or cut short
  } else if (!ReplaceWith(temp, target)) {
    result = Failed(target);
  }
  if (!result.ok) {
    RemoveFile(temp);
    return result;
  }
  finish();
  return result;
}

}  // namespace setup
