// SZDD files checked against tools nobody here wrote: msexpand must expand our
// packer's files, and ours must expand what mscompress makes.
#include <gtest/gtest.h>

#include "SzddEncoder.h"
#include "lz_test_support.h"
#include "runtime/lzexpand.h"

using namespace lztest;

namespace {

std::vector<Bytes> Inputs() {
  Bytes all;
  for (int r = 0; r < 40; ++r)
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  // mscompress 0.4 writes a wrong stream for inputs under 16 bytes, so the
  // inputs it gets start at 16; our packer is checked on small ones as well.
  return {Text(16, 11), Text(4095, 12), Text(4097, 13), Text(200000, 14), RandomBytes(30000, 15),
          Bytes(9000, 0), all};
}

}  // namespace

TEST(LzInterop, MsexpandExpandsOurPackerOutput) {
  ScratchDir dir;
  std::vector<Bytes> inputs = Inputs();
  inputs.push_back({});
  inputs.push_back({'Q'});
  inputs.push_back(Text(9, 16));
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    WriteFile(dir / "in.tx_", szdd::Pack(inputs[i].data(), inputs[i].size(), 't'));
    ASSERT_EQ(RunTool({"msexpand"}, dir / "in.tx_", dir / "out.txt"), 0)
        << "msexpand (Debian package mscompress) must be installed";
    EXPECT_TRUE(ReadFile(dir / "out.txt") == inputs[i]);
  }
}

TEST(LzInterop, WeExpandMscompressOutput) {
  ScratchDir dir;
  std::vector<Bytes> inputs = Inputs();
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    std::string original = dir / ("f" + std::to_string(i) + ".dat");
    WriteFile(original, inputs[i]);
    ASSERT_EQ(RunTool({"mscompress", original}, "", ""), 0) << "mscompress must be installed";
    // mscompress appends the '_' to the whole name.
    OFSTRUCT of{};
    HFILE src = LZOpenFile((original + "_").c_str(), &of, OF_READ);
    ASSERT_GE(src, LZ_MIN_HANDLE);
    HFILE dst = LZOpenFile((dir / "out.dat").c_str(), &of, OF_CREATE);
    EXPECT_EQ(CopyLZFile(src, dst), static_cast<LONG>(inputs[i].size()));
    LZClose(src);
    LZClose(dst);
    EXPECT_TRUE(ReadFile(dir / "out.dat") == inputs[i]);
  }
}

TEST(LzInterop, PackerToolNamesItsOutputTheClassicWay) {
  ScratchDir dir;
  Bytes text = Text(5000, 17);
  WriteFile(dir / "bestell.txt", text);
  WriteFile(dir / "DISKORAX", text);
  ASSERT_EQ(RunTool({SZDD_PACK, dir / "bestell.txt"}, "", ""), 0);
  ASSERT_EQ(RunTool({SZDD_PACK, "-m", "e", dir / "DISKORAX", dir / "diskorax.ex_"}, "", ""), 0);
  EXPECT_NE(RunTool({SZDD_PACK, dir / "missing.txt"}, "", ""), 0);

  struct Case {
    const char* packed;
    const char* expanded;
  } cases[] = {{"bestell.tx_", "bestell.txt"}, {"diskorax.ex_", "diskorax.exe"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    std::string path = dir / c.packed;
    std::vector<char> name(path.size() + 1);
    ASSERT_EQ(GetExpandedName(path.c_str(), name.data()), 1);
    EXPECT_EQ(std::string(name.data()), dir / c.expanded);
    ASSERT_EQ(RunTool({"msexpand"}, path, dir / "check"), 0);
    EXPECT_TRUE(ReadFile(dir / "check") == text);
  }
}
