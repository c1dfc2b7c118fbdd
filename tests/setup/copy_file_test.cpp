// The distribution the build makes, checked with a tool nobody here wrote
// (msexpand), and the directory chain's clean-up after a level it cannot make.
#include <cstdlib>

#include "SetupTestSupport.h"
#include "setup/CreateDirectoryChain.h"

namespace setup_test {
namespace {

#ifdef DIST_DIR
TEST(Distribution, HoldsThePackedFilesThatExpandToTheBuildsOwn) {
  EXPECT_EQ(ListDir(DIST_DIR), (std::vector<std::string>{"bestell.tx_", "ctl3dv2.dl_", "demo", "diskora-catalogue",
                                                         "diskorax.ex_", "diskorax.hl_", "icons", "install",
                                                         "koractls.dl_", "libruntime.so", "manifest.txt",
                                                         "readme.txt"}));
  if (std::system("command -v msexpand >/dev/null 2>&1") != 0) GTEST_SKIP() << "msexpand is not installed";
  struct Case {
    const char* packed;
    const char* original;
  } cases[] = {{"diskorax.ex_", DISKORAX_FILE}, {"koractls.dl_", KORACTLS_FILE}, {"ctl3dv2.dl_", CTL3D_FILE},
               {"diskorax.hl_", HELP_FILE},     {"bestell.tx_", ORDER_FORM}};
  TempDir out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    std::string expanded = out / c.packed;
    std::string command = std::string("msexpand < '") + DIST_DIR + "/" + c.packed + "' > '" + expanded + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string want = ReadFile(c.original);
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(ReadFile(expanded) == want);
  }
  EXPECT_TRUE(ReadFile(std::string(DIST_DIR) + "/libruntime.so") == ReadFile(RUNTIME_FILE));
}
#endif

TEST(CreateDirectoryChain, MakesEachLevelOnceAndTakesBackWhatItMadeWhenALevelFails) {
  TempDir base;
  EXPECT_TRUE(setup::CreateDirectoryChain(base / "a//b/c"));
  EXPECT_TRUE(IsDirectory(base / "a/b/c"));
  EXPECT_TRUE(setup::CreateDirectoryChain(base / "a/b/c")) << "levels that exist are fine";
  // A name longer than the file system takes fails below two new levels.
  EXPECT_FALSE(setup::CreateDirectoryChain(base / ("x/y/" + std::string(300, 'z'))));
  EXPECT_FALSE(Exists(base / "x"));
  EXPECT_FALSE(setup::CreateDirectoryChain("relative/path"));
}

}  // namespace
}  // namespace setup_test
