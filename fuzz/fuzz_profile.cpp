// Settings files: any bytes are read without harm, and a write of one key
// keeps every byte outside the line it changes. The first input byte picks
// the key to write (an existing one or a new one); the rest is the file.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "profile/ProfileFile.h"

using rt::ProfileFile;

namespace {

size_t CountOf(const std::string& s, char c, size_t from, size_t to) {
  size_t n = 0;
  for (size_t i = from; i < to; ++i) n += s[i] == c;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string path = fuzz::ScratchDir() + "/FUZZ.INI";
  const std::string before(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::WriteFile(path, before);

  ProfileFile file;
  if (file.Load(path) != ProfileFile::LoadResult::Ok) return 0;
  std::vector<std::string> sections = file.SectionNames();
  struct Entry { std::string section, key, value; };
  std::vector<Entry> entries;
  for (const std::string& s : sections) {
    std::vector<std::string> keys;
    FUZZ_CHECK(file.KeyNames(s, &keys), "a listed section has keys to list");
    for (const std::string& k : keys) {
      std::string v;
      FUZZ_CHECK(file.Value(s, k, &v), "a listed key has a value");
      entries.push_back({s, k, v});
    }
  }

  // The key written: one the file has, or a new one in a section it has or not.
  size_t pick = data[0];
  Entry target;
  if (!entries.empty() && pick < 0xC0) {
    target = entries[pick % entries.size()];
  } else if (!sections.empty() && pick < 0xE0) {
    target = {sections[pick % sections.size()], "FuzzNewKey", ""};
  } else {
    target = {"FuzzNewSection", "FuzzNewKey", ""};
  }
  // Section and key names that would not survive a write as such are not
  // what a caller may write (the profile calls refuse them).
  for (const std::string* n : {&target.section, &target.key})
    if (n->empty() || n->find_first_of("\r\n\0[]=;", 0, 7) != std::string::npos ||
        ProfileFile::Trim(*n) != *n)
      return 0;
  const std::string value = "fuzz written";
  if (target.value == value) return 0;
  bool changed = file.Set(target.section, target.key, value);
  FUZZ_CHECK(changed, "a new value changes the file");
  FUZZ_CHECK(file.Save(path), "the file is written");
  const std::string after = fuzz::ReadFile(path);

  // Outside one stretch, every byte is where it was; the stretch that changed
  // lies within one line of the old file (plus, for a new line, the line
  // ending the old last line may have lacked).
  size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  size_t removedNewlines = CountOf(before, '\n', prefix, before.size() - suffix);
  FUZZ_CHECK(removedNewlines == 0, "only one line of the old file changed");
  size_t addedNewlines = CountOf(after, '\n', prefix, after.size() - suffix);
  FUZZ_CHECK(addedNewlines <= 4, "the write adds at most a section, its key and line endings");

  // Read back: the new value, and every other entry as it was.
  ProfileFile again;
  FUZZ_CHECK(again.Load(path) == ProfileFile::LoadResult::Ok, "the written file reads");
  std::string v;
  FUZZ_CHECK(again.Value(target.section, target.key, &v) && v == value, "the written value reads back");
  for (const Entry& e : entries) {
    if (ProfileFile::SameName(e.section, target.section) && ProfileFile::SameName(e.key, target.key)) continue;
    FUZZ_CHECK(again.Value(e.section, e.key, &v) && v == e.value, "other entries keep their values");
  }
  return 0;
}
