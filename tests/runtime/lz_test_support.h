// Small helpers shared by the LZ tests: a scratch directory, whole-file I/O,
// test data and running an outside tool with its standard streams on files.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace lztest {

using Bytes = std::vector<uint8_t>;

class ScratchDir : public testsupport::TempDir {
 public:
  ScratchDir() : TempDir("diskora-lz") {}
};

inline void WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// German-looking text with plenty of repeats at all distances.
inline Bytes Text(size_t n, unsigned seed) {
  static const char* words[] = {"Diskora ", "Titel ", "Interpret ", "CD-Spieler ", "\r\n", "Programmgruppe ",
                                "wurde ", "erfolgreich ", "durchgef\xFChrt. ", "Verzeichnis "};
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const char* w = words[rng() % 10];
    b.insert(b.end(), w, w + std::char_traits<char>::length(w));
  }
  b.resize(n);
  return b;
}

// Runs argv[0] (found on PATH) with stdin and stdout on the given files.
// Answers the exit status, or -1 when it could not be started.
inline int RunTool(const std::vector<std::string>& args, const std::string& in, const std::string& out) {
  return testsupport::RunProcess(args, {in, out});
}

}  // namespace lztest
