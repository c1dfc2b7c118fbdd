// Cue sheets: any bytes are read without harm, and a sheet that is accepted
// holds what the image reader relies on: 1 to 99 tracks, each in a file the
// sheet names and that was found, each with its start, a gap before it only
// where it may have one, and tracks of one file in the order they start. A
// refused sheet says why in one line that names it.
#include <string>

#include "FuzzSupport.h"
#include "mm/CueSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Files a sheet can name beside it.
  static const bool made = [] {
    fuzz::WriteFile(fuzz::ScratchDir() + "/a.bin", std::string(2352 * 4, '\0'));
    fuzz::WriteFile(fuzz::ScratchDir() + "/Disc One.wav", std::string(64, '\0'));
    return true;
  }();
  (void)made;
  const std::string text(reinterpret_cast<const char*>(data), size);
  rt::mm::CueSheet sheet;
  std::string error;
  if (!rt::mm::ParseCueSheet(text, fuzz::ScratchDir(), "fuzz.cue", &sheet, &error)) {
    FUZZ_CHECK(!error.empty(), "a refused sheet says why");
    FUZZ_CHECK(error.find("fuzz.cue") != std::string::npos, "the message names the sheet");
    FUZZ_CHECK(error.find('\n') == std::string::npos, "the message is one line");
    return 0;
  }
  FUZZ_CHECK(!sheet.tracks.empty() && sheet.tracks.size() <= 99, "1 to 99 tracks");
  int32_t lastStart = -1;
  int lastFile = -1;
  for (const rt::mm::CueTrack& t : sheet.tracks) {
    FUZZ_CHECK(t.file >= 0 && static_cast<size_t>(t.file) < sheet.files.size(), "a track lies in a named file");
    FUZZ_CHECK(!sheet.files[static_cast<size_t>(t.file)].path.empty(), "its file was found");
    FUZZ_CHECK(t.index1 >= 0, "every track has its start");
    FUZZ_CHECK(t.index0 < 0 || t.index0 <= t.index1, "the gap comes before the start");
    FUZZ_CHECK(t.pregap >= 0 && t.postgap >= 0, "gaps are not negative");
    FUZZ_CHECK(t.file >= lastFile, "files come in the sheet's order");
    if (t.file != lastFile) lastStart = -1;
    FUZZ_CHECK(t.index1 >= lastStart, "tracks of one file in the order they start");
    lastStart = t.index1;
    lastFile = t.file;
  }
  return 0;
}
