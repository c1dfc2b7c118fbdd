// Libraries loaded by name: the check made before the loader maps a file
// accepts no file whose headers promise more than it holds (what the loader
// would map is checked against the file here, independently), and the load
// of an accepted file, tried in a child process as LoadLibrary tries it,
// never ends this one, whatever the loader makes of the bytes.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "module/ElfCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::ScratchDir() + "/FUZZ.DLL";
  fuzz::WriteFile(path, data, size);
  if (!rt::modules::ElfHoldsItsSegments(path)) return 0;
  FUZZ_CHECK(size >= sizeof(ElfW(Ehdr)), "an accepted file holds its header");
  ElfW(Ehdr) eh;
  std::memcpy(&eh, data, sizeof eh);
  FUZZ_CHECK(eh.e_phoff <= size && eh.e_phnum * sizeof(ElfW(Phdr)) <= size - eh.e_phoff,
             "an accepted file holds its program headers");
  for (int i = 0; i < eh.e_phnum; ++i) {
    ElfW(Phdr) ph;
    std::memcpy(&ph, data + eh.e_phoff + i * sizeof ph, sizeof ph);
    if (ph.p_type != PT_LOAD) continue;
    FUZZ_CHECK(ph.p_offset <= size && ph.p_filesz <= size - ph.p_offset, "an accepted file holds what is mapped");
  }
  // The loader's part: only the child may die of it.
  rt::modules::SurvivesInAChild([&] { dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); });
  return 0;
}
