// A cue sheet as rippers write them, read into what the image reader needs:
// the files in order, and for each track its file, mode, indexes, gaps and
// CD-Text. The rules are written at the top of CueSheet.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt::mm {

struct CueFile {
  enum class Type { kBinary, kMotorola, kWave, kAiff, kFlac, kMp3, kOther };
  int line = 0;          // of its FILE line, 1-based
  std::string name;      // as the sheet writes it
  std::string path;      // resolved on disk; empty when not found
  Type type = Type::kBinary;
  // What the sheet's indexes want of it: sectors up to and with the last
  // index's, and the line of that index.
  int32_t needs = 0;
  int needsLine = 0;
};

struct CueTrack {
  int line = 0;              // of its TRACK line
  int file = 0;              // index into CueSheet::files
  bool audio = true;
  int sectorBytes = 2352;    // bytes a sector takes in a BINARY file
  int32_t index0 = -1;       // sectors from the start of the file; -1: none
  int32_t index1 = -1;
  int index1Line = 0;
  int32_t pregap = 0;        // sectors of silence not in the file
  int32_t postgap = 0;
  std::string title, performer;   // CD-Text, UTF-8
};

struct CueSheet {
  std::vector<CueFile> files;
  std::vector<CueTrack> tracks;
  std::string title, performer;   // of the disc, UTF-8
};

// The sheet with the tolerated variations made into the form the library
// parses (see the top of CueSheet.cpp). Line numbers stay as they were.
std::string NormaliseCueSheet(std::string_view text);

// Reads and checks `path`. On failure gives false and one line in *error
// naming the sheet and, where there is one, the line.
bool ReadCueSheet(const std::string& path, CueSheet* sheet, std::string* error);

// Parses sheet text; FILE names are resolved against `directory`. `name` is
// used in messages.
bool ParseCueSheet(std::string_view text, const std::string& directory, const std::string& name, CueSheet* sheet,
                   std::string* error);

}  // namespace rt::mm
