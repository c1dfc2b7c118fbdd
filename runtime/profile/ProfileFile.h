// A settings file held as its lines, so that a change touches one line and
// leaves the rest byte for byte as it was.
//
// The file, as read here:
//   Lines end in LF or CR LF; the last may have no ending. A line's readable
//   text ends at its first NUL byte (a damaged file).
//   "[name]" opens a section (blanks around the name trimmed, text after "]"
//   ignored; a "[" line without "]" names the section with the rest of the
//   line). "key=value" in a section is an entry: the first "=" splits it and
//   blanks (space, tab) around key and value are trimmed, then one pair of
//   matching quotes ("..." or '...') around the value. Lines starting with
//   ";", lines without "=", blank lines and lines before the first section
//   carry nothing and are kept as they are.
//   Names compare without regard to case (Windows-1252 letters). When a
//   section or a key appears twice, the first counts.
//   A UTF-8 byte-order mark at the start is skipped.
//   A rewrite keeps every byte outside the lines it changes: the mark, each
//   line's own ending, a last line without one or ending in a CR alone. New
//   lines get the ending of the file's first line (LF for a new file), and a
//   line that is rewritten, or that had none and is followed by a new one,
//   gets a whole ending (CR LF after a lone CR).
#pragma once

#include <string>
#include <vector>

namespace rt {

class ProfileFile {
 public:
  // A file bigger than this is read only this far, and never rewritten.
  static constexpr size_t kMaxSize = 64u << 20;

  enum class LoadResult { Ok, Missing, Unreadable, TooBig };
  LoadResult Load(const std::string& path);

  std::vector<std::string> SectionNames() const;
  // false when the section is absent.
  bool KeyNames(const std::string& section, std::vector<std::string>* keys) const;
  // false when the key is absent.
  bool Value(const std::string& section, const std::string& key, std::string* value) const;

  // Each answers whether the file changed.
  bool Set(const std::string& section, const std::string& key, const std::string& value);
  bool DeleteKey(const std::string& section, const std::string& key);
  bool DeleteSection(const std::string& section);

  // Through a temporary file in the same directory and a rename.
  bool Save(const std::string& path) const;

  static bool SameName(const std::string& a, const std::string& b);
  static std::string Trim(const std::string& s);

 private:
  enum class Kind { Other, Section, Entry };
  struct Line {
    std::string raw;     // as in the file, without its line ending
    std::string ending;  // "\n", "\r\n", or for a last line "\r" or none
    Kind kind = Kind::Other;
    std::string name;    // section name or key, trimmed
    std::string value;   // entries: the value, trimmed
  };
  static Line Parse(std::string raw);
  Line NewLine(const std::string& raw) const;   // with the file's line ending
  // Index of the first header of `section`, or npos.
  size_t FindSection(const std::string& section) const;
  size_t SectionEnd(size_t header) const;   // index of the next header, or lines_.size()
  size_t FindKey(size_t header, const std::string& key) const;

  std::vector<Line> lines_;
  std::string eol_ = "\n";
  std::string bom_;    // the UTF-8 byte-order mark the file began with, if any
};

}  // namespace rt
