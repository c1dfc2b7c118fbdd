// The distribution's manifest, "manifest.txt" beside the setup program: what
// each file of the distribution must expand to. The dist target writes it
// (WriteManifest.cmake); the setup reads it before it writes anything.
//
// Format: lines of ASCII text, each ended by LF.
//
//   line 1    "Diskora manifest 1"
//   then      <sum> SP SP <size> SP SP <name>    one line per file
//
//   sum    64 lower-case hex digits: the SHA-256 of the file's expanded
//          contents (for a packed "*._" file what it expands to, for any
//          other file its bytes as they are)
//   size   decimal, no leading zeros: the length of those contents in bytes
//   name   the file's path in the distribution folder, relative, with '/'
//          between folders; no "." or ".." component, no blank at either end
//
// Rules: a name appears once; every line has this shape (a manifest with one
// line that does not is damaged as a whole, since a cut or edited manifest
// cannot vouch for anything). Files the distribution holds beyond the
// manifest (the demo disc) are not the setup's business.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace setup {

inline constexpr const char* kManifestName = "manifest.txt";

struct ManifestEntry {
  uint64_t size = 0;
  std::string sum;   // 64 lower-case hex digits
};

class Manifest {
 public:
  // Nothing when the text breaks the format anywhere.
  static std::optional<Manifest> Parse(const std::string& text);
  // The entry of `name`, or null when the manifest does not list it.
  const ManifestEntry* Find(const std::string& name) const;
  const std::map<std::string, ManifestEntry>& Entries() const { return entries_; }

 private:
  std::map<std::string, ManifestEntry> entries_;
};

}  // namespace setup
