// The distribution's manifest: any bytes are refused or read; a manifest that
// is read, written out again in its format, reads back to the same entries;
// and no name it takes can leave the distribution's folder.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "setup/Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<setup::Manifest> m = setup::Manifest::Parse(text);
  if (!m) return 0;
  std::string again = "Diskora manifest 1\n";
  for (const auto& [name, entry] : m->Entries()) {
    FUZZ_CHECK(!name.empty() && name[0] != '/', "an absolute name");
    std::string wrapped = "/" + name + "/";
    FUZZ_CHECK(wrapped.find("/../") == std::string::npos && wrapped.find("/./") == std::string::npos &&
                   wrapped.find("//") == std::string::npos,
               "a name going up or standing still");
    again += entry.sum + "  " + std::to_string(entry.size) + "  " + name + "\n";
  }
  std::optional<setup::Manifest> back = setup::Manifest::Parse(again);
  FUZZ_CHECK(back && back->Entries().size() == m->Entries().size(), "written out, it does not read back");
  for (const auto& [name, entry] : m->Entries()) {
    const setup::ManifestEntry* e = back->Find(name);
    FUZZ_CHECK(e && e->size == entry.size && e->sum == entry.sum, "an entry changed on the way");
  }
  return 0;
}
