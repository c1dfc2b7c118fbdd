/*
 * Converts between a file's name and its packed form by editing only the end of the path string,
 * with no file access. Packing can lose the replaced character, so the way back needs the one kept
 * in the header.
 */
#include "lz/LzNames.h"

#include <cctype>

namespace rt {
namespace {

size_t BaseStart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string LzCompressedName(const std::string& path) {
  size_t base = BaseStart(path);
  if (base == path.size()) return path;
  size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory, so "a.d/readme" becomes "a.d/readme._".
  if (dot == std::string::npos || dot < base) return path + "._";
  size_t extLen = path.size() - dot - 1;
  if (extLen < 3) return path + "_";
  std::string packed = path;
  packed.back() = '_';
  return packed;
}

std::string LzExpandedName(const std::string& path, uint8_t missingChar) {
  size_t base = BaseStart(path);
  if (path.size() <= base || path.back() != '_') return path;
  std::string name = path.substr(0, path.size() - 1);
  bool usable = missingChar > 0x20 && missingChar < 0x7F && missingChar != '/';
  if (!usable) {
    // A dropped character may leave "readme." behind: the packer added "._".
    if (name.size() > base + 1 && name.back() == '.') name.pop_back();
    return name;
  }
  char c = static_cast<char>(missingChar);
  // The letter's case follows the name only when its letters agree: "README.TX_" with 't' gives
  // "README.TXT", while "Readme.tx_" keeps the 't'.
  if (std::isalpha(static_cast<unsigned char>(c))) {
    bool lower = false, upper = false;
    for (size_t i = base; i < name.size(); ++i) {
      unsigned char ch = static_cast<unsigned char>(name[i]);
      lower |= std::islower(ch) != 0;
      upper |= std::isupper(ch) != 0;
    }
    if (lower && !upper) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (upper && !lower) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name + c;
}

}  // namespace rt
