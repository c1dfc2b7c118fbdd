// Resource scripts: the compiler refuses what it cannot compile with a
// message and never crashes, and what it does compile the runtime loads: every
// bitmap, icon, cursor, dialog template, string and accelerator table of the
// block it writes. Pictures the script names by a relative path are the
// project's fixtures, copied beside it.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ResourceBlock.h"
#include "ScriptLexer.h"
#include "ScriptParser.h"
#include "runtime/windows.h"
#include "runtime/testing.h"

namespace {

// Blocks are compiled into one buffer: the runtime's icon cache keys on the
// block's address, and a fresh address each run would grow it for ever.
constexpr size_t kMaxBlock = 1u << 20;
alignas(8) uint8_t g_block[kMaxBlock];

LPCSTR Name(const rc::ResId& id) { return id.IsNumber() ? MAKEINTRESOURCE(id.number) : id.name.c_str(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  rt::testing::Init();
  rt::InitProgram(*argc, *argv);
  for (const char* f : {"res_pattern.bmp", "res_mono.bmp", "res_disc.ico", "res_hand.cur"})
    fuzz::WriteFile(fuzz::ScratchDir() + "/" + f, fuzz::ReadFile(std::string(DISKORA_FIXTURES) + "/" + f));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string script = fuzz::ScratchDir() + "/fuzz.rc";
  fuzz::WriteFile(script, data, size);
  std::vector<rc::Resource> resources;
  std::vector<uint8_t> block;
  try {
    rc::ScriptLexer lexer(script, {});
    rc::ScriptParser parser(lexer);
    resources = parser.Parse();
    block = rc::BuildResourceBlock(resources);
  } catch (const rc::ScriptError& e) {
    FUZZ_CHECK(std::strstr(e.what(), ": error: ") != nullptr, "errors name the file and line");
    return 0;
  }
  if (block.size() > kMaxBlock) return 0;
  std::memcpy(g_block, block.data(), block.size());
  rt::RegisterResourceBlock(g_block, block.size());
  for (const rc::Resource& r : resources) {
    if (!r.type.IsNumber()) continue;
    LPCSTR name = Name(r.name);
    switch (r.type.number) {
      case rc::kRtBitmap: {
        HBITMAP b = LoadBitmap(0, name);
        FUZZ_CHECK(b, "a compiled bitmap loads");
        DeleteObject(b);
        break;
      }
      case rc::kRtGroupIcon:
        FUZZ_CHECK(LoadIcon(rt::ProgramInstance(), name), "a compiled icon loads");
        break;
      case rc::kRtGroupCursor:
        FUZZ_CHECK(LoadCursor(rt::ProgramInstance(), name), "a compiled cursor loads");
        break;
      case rc::kRtDialog: {
        rt::DialogTemplate t;
        FUZZ_CHECK(rt::LoadDialogTemplate(0, name, &t), "a compiled dialog template reads");
        break;
      }
      case rc::kRtAccelerator:
        FUZZ_CHECK(LoadAccelerators(0, name), "a compiled accelerator table loads");
        break;
      case rc::kRtString: {
        // Slot by slot: each string of the table reads back as compiled.
        const std::vector<uint8_t>& d = r.data;
        size_t at = 0;
        for (UINT slot = 0; slot < 16 && at + 2 <= d.size(); ++slot) {
          size_t len = d[at] | (d[at + 1] << 8);
          std::string want(reinterpret_cast<const char*>(d.data() + at + 2), len);
          at += 2 + len;
          char buf[4096];
          int n = LoadString(0, (r.name.number - 1u) * 16 + slot, buf, sizeof buf);
          if (len > 0 && len < sizeof buf && want.find('\0') == std::string::npos)
            FUZZ_CHECK(n == static_cast<int>(len) && want == buf, "a compiled string reads back");
        }
        break;
      }
      default:
        break;
    }
  }
  rt::UnregisterResourceBlock(g_block);
  return 0;
}
